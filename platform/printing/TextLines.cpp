#include "platform/printing/TextLines.h"

#include <QTextLayout>
#include <QTextOption>

namespace kv::print {

namespace {

// One line of `text` without its own line breaks.
void breakSegment(const QString &segment, const QFont &font, double width, bool wrap, std::vector<TextLine> &lines)
{
    if (segment.isEmpty()) {
        lines.push_back({});
        return;
    }
    QTextLayout layout(segment, font);
    QTextOption option;
    option.setWrapMode(wrap && width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (wrap && width > 0)
            line.setLineWidth(width);
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int start = line.textStart();
        int end = start + line.textLength();
        while (end > start && segment.at(end - 1).isSpace())
            --end;
        // The width up to the last visible character: a line's natural width
        // counts the blanks that end the last line.
        const double measured = line.cursorToX(end) - line.cursorToX(start);
        lines.push_back({segment.mid(start, end - start), measured});
    }
}

} // namespace

std::vector<TextLine> BreakLines(const QString &text, const QFont &font, double width, bool wrap)
{
    std::vector<TextLine> lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\n' && text.at(i) != u'\r')
            continue;
        breakSegment(text.mid(from, i - from), font, width, wrap, lines);
        if (i + 1 < text.size() && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            ++i;
        from = i + 1;
    }
    return lines;
}

} // namespace kv::print
