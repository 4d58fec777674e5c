#pragma once

// The text of a rich-text (RTF) or plain text file, which the item text, the
// item wizard's text and the order form's terms import into their boxes. Only the characters are kept (the editor hands back plain text
// only): paragraphs and line breaks become line ends, tabs stay tabs, and
// the document's tables of fonts, colours and styles, its information
// block, pictures and other destinations are skipped. Characters come from
// \uN escapes or from \'hh bytes in the document's code page (\ansicpgN,
// Windows-1252 when none is named).

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

// Whether `bytes` look like an RTF document ("{\rtf" after any blanks).
bool IsRtf(const QByteArray &bytes);

// The plain text of an RTF document. Unbalanced braces and unknown control
// words are tolerated: what cannot be read is skipped.
QString RtfToPlainText(const QByteArray &rtf);

// A text file's characters: UTF-8 when it reads as UTF-8, otherwise the
// Windows code page older text files were written in. Line ends of either
// kind become "\n".
QString DecodeTextFile(const QByteArray &bytes);

// The plain text of an imported file: an RTF document's characters, or the
// file read as text.
QString ImportedText(const QByteArray &bytes);

struct ImportedTextFile {
    QString path;
    QString text; // ImportedText of the file's bytes
};

// The text boxes' Import File: asks for a text file through the user
// interface ("Select Text File to Import", *.txt) and reads it. Nothing when
// the user cancels or the file cannot be read: the import ends silently and
// the box keeps what it held.
std::optional<ImportedTextFile> ImportTextFile();

} // namespace kv
