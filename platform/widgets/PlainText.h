#pragma once

// Labels and tooltips that show a text as it is typed. A label's automatic
// format takes a text that starts with a tag for HTML, and a tooltip is HTML
// whenever its text looks like it: a catalogue name such as
// `<img src="/dev/zero">` would be laid out as markup, its picture read from
// the disk. Every label of the suite shows plain text, and a text from a
// file is clipped to what a window could show (platform/text/ShownText.h).

#include <QString>

class QLabel;
class QWidget;

namespace kv {

// A label that shows its text as plain text.
QLabel *PlainLabel(const QString &text = {}, QWidget *parent = nullptr);
// `label` shows `text` from a file as plain text, clipped to a line.
void SetPlainText(QLabel *label, const QString &text);
// A tooltip that shows `text` as typed, clipped to a line: escaped into the
// rich text Qt takes it for, so it never depends on how the text looks.
QString PlainToolTip(const QString &text);

} // namespace kv
