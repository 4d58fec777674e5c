#pragma once

// Checks of what windows show of texts read from files, for tests of
// windows: no text is laid out as markup, and no text is longer than a
// window could show. Not for the logic-only build.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kv::test {

// A text that, read as HTML, shows a picture read from the endless
// /dev/zero in the largest font: what every text of a catalogue holds in the
// tests of plain text.
inline constexpr char kMarkup[] = "<img src=\"/dev/zero\"><font size=7>X";

// Every place in `window` (its own window and the windows it holds) that
// would lay out a text holding `marker` as markup: a label not in plain
// text, a tooltip of a widget or of an entry of a list that Qt would take
// for rich text, a text box showing HTML. Each named by its class and
// object name, with the window's name first.
QStringList markupShown(const QWidget *window, const QString &marker);

// How many labels, text boxes, buttons and list entries of `window` (and
// the windows it holds) show a text holding `marker`: what tells that a
// window had texts to show.
int textsHolding(const QWidget *window, const QString &marker);

// Every label, button, window title, list entry and combo box entry of
// `window` (and the windows it holds) whose text is longer than `limit`.
QStringList overlongTexts(const QWidget *window, qsizetype limit);

// Runs `walk`, which opens windows one from another and hands each to the
// visitor it is given, then checks every window handed over and `home`, the
// window the walk started from: none lays out a text holding kMarkup as
// markup, at least one shows such a text, and the walk made the process's
// peak memory grow by less than 256 MiB. The walk runs under an
// AddressSpaceCeiling, so a text read as HTML that would read /dev/zero
// whole ends at once rather than when the machine's memory is gone. Returns
// what failed, one line each; empty when nothing did.
QString markupWalkFailures(const QWidget *home,
                           const std::function<void(const std::function<void(QWidget *window)> &visit)> &walk);

// The most memory this process has held at once (VmHWM), in bytes; 0 when
// it cannot be read.
qint64 peakMemoryBytes();

// While it lives, this process cannot take more than `bytes` of address
// space beyond what it has now, so a test that would read an endless file
// whole fails at once instead of filling the machine's memory.
class AddressSpaceCeiling
{
public:
    explicit AddressSpaceCeiling(qint64 bytes);
    ~AddressSpaceCeiling();
    AddressSpaceCeiling(const AddressSpaceCeiling &) = delete;
    AddressSpaceCeiling &operator=(const AddressSpaceCeiling &) = delete;

private:
    bool m_set = false;
    unsigned long long m_soft = 0;
};

} // namespace kv::test
