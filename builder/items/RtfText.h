#pragma once

// The text of a rich-text (RTF) file, which the item text editor loads into
// its box. Only the characters are kept (the editor hands back plain text
// only): paragraphs and line breaks become line ends, tabs stay tabs, and
// the document's tables of fonts, colours and styles, its information
// block, pictures and other destinations are skipped. Characters come from
// \uN escapes or from \'hh bytes in the document's code page (\ansicpgN,
// Windows-1252 when none is named).

#include <QByteArray>
#include <QString>

namespace kv::items {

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

} // namespace kv::items
