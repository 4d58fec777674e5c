#include "platform/printing/TextLines.h"

#include <QTextLayout>
#include <QTextOption>

namespace kv::print {

namespace {

// The characters laid out at once when a line of text is wrapped. Laid
// out whole, a run without blanks takes Qt's layout a time that grows with
// the square of its length (each line it makes looks on through the rest
// of the run); a window of this size holds several lines at any font a
// print uses.
constexpr qsizetype kWindow = 4096;

struct Breaker {
    const QFont &font;
    double width = 0;
    bool wrap = false;
    const BreakLimits &limits;
    std::vector<TextLine> &lines;
    bool stopped = false;

    bool full() const { return lines.size() >= limits.mostLines; }

    bool stopNow()
    {
        if (!stopped && limits.stop && limits.stop())
            stopped = true;
        return stopped;
    }

    // Lays out `piece` and appends its lines: all of them when it ends the
    // text, else all but the last two, and none when it made fewer than
    // three. Returns the number of lines it made; `next` is where in `piece`
    // the first line it did not keep starts.
    int layOut(const QString &piece, bool ends, qsizetype *next = nullptr)
    {
        QTextLayout layout(piece, font);
        QTextOption option;
        option.setWrapMode(wrap && width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        for (;;) {
            if (stopNow())
                break;
            // Lines past what the caller can use are not made (two more for
            // a window whose last two are laid out again).
            const std::size_t again = ends ? 0 : 2;
            const auto count = std::size_t(layout.lineCount());
            if (count >= again && lines.size() + (count - again) >= limits.mostLines)
                break;
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            if (wrap && width > 0)
                line.setLineWidth(width);
        }
        layout.endLayout();
        const int made = layout.lineCount();
        const int kept = ends || stopped ? made : made < 3 ? 0 : made - 2;
        for (int i = 0; i < kept && !full(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const int start = line.textStart();
            int end = start + line.textLength();
            while (end > start && piece.at(end - 1).isSpace())
                --end;
            // The width up to the last visible character: a line's natural
            // width counts the blanks that end the last line.
            const double measured = line.cursorToX(end) - line.cursorToX(start);
            lines.push_back({piece.mid(start, end - start), measured});
        }
        if (next)
            *next = kept < made ? layout.lineAt(kept).textStart() : piece.size();
        return made;
    }

    // One line of the text without its own line breaks.
    void segment(const QString &text)
    {
        if (text.isEmpty()) {
            if (!stopNow())
                lines.push_back({});
            return;
        }
        if (!wrap || width <= 0) {
            layOut(text, true);
            return;
        }
        qsizetype from = 0;
        qsizetype window = kWindow;
        while (from < text.size() && !full() && !stopped) {
            qsizetype end = std::min(text.size(), from + window);
            if (end < text.size() && text.at(end - 1).isHighSurrogate())
                --end;
            if (end == text.size()) {
                layOut(from == 0 ? text : text.mid(from), true);
                return;
            }
            // The last two lines of a window are laid out again with what
            // follows them: a word the window cuts may be longer in truth
            // than the room, which decides whether the line before it takes
            // its beginning. Every earlier line ends as it would in the
            // whole text.
            qsizetype next = 0;
            if (layOut(text.mid(from, end - from), false, &next) < 3)
                window *= 2; // a few lines filled the window: take more of the text
            else
                from += next;
        }
    }
};

} // namespace

std::vector<TextLine> BreakLines(const QString &whole, const QFont &font, double width, bool wrap,
                                 const BreakLimits &limits)
{
    const QString text = text::Clipped(whole, kMostLaidOut);
    std::vector<TextLine> lines;
    Breaker breaker{font, width, wrap, limits, lines};
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size() && !breaker.full() && !breaker.stopped; ++i) {
        if (i < text.size() && text.at(i) != u'\n' && text.at(i) != u'\r')
            continue;
        breaker.segment(text.mid(from, i - from));
        if (i + 1 < text.size() && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    return lines;
}

} // namespace kv::print
