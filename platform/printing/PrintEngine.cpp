/*
 * Lays out a document's paragraphs, text boxes, pictures, lines and tables on pages measured in
 * twips, and hands each finished page to a PageSink. Each public PrintEngine call forwards to a
 * State that holds the page being built, the cursor (x, y), the font, alignment and border
 * settings, and the shape of the last table laid out. StartDoc must come first: before it, after
 * EndDoc, or once the stop check has fired, the calls that draw do nothing. Fonts are measured
 * once and cached. The border and footer are added to a page just before it goes to the sink, and
 * EndDoc sends the last page and then calls finish, except when stopped.
 */
#include "platform/printing/PrintEngine.h"

#include "platform/printing/PageContent.h"
#include "platform/printing/PagePictures.h"
#include "platform/printing/TableModel.h"
#include "platform/printing/TextLines.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::print {

namespace {

// All lengths in this file are twips, so a 10-twip line is 1/144 inch.
constexpr double kLineWidth = 10; // lines, rectangles, frames and table rules
constexpr double kThinBorder = 10;
constexpr double kBorder = 30;
constexpr double kBorderGap = 90;  // between the printable area and its frame
constexpr double kRuleGap = 90;    // between the rule above the footer and the footer
constexpr double kCellPadX = 60;
constexpr double kCellPadY = 40;
// Example: a box one inch (kTwipsPerInch) wide keeps a picture at most 300 pixels across.
constexpr double kPictureDpi = 300; // the most a picture keeps of its box
constexpr double kSlack = 0.5;      // twips a layout comparison forgives

// Alignment codes 1 and 7 centre a line of text; any other code puts it at the left edge. Only
// paragraphs and text boxes use this; table cells align on their own.
bool centres(int code)
{
    return code == 1 || code == 7;
}

} // namespace

std::optional<double> TwipsOfLength(const QString &length)
{
    QString number = length.trimmed();
    double unit = 1;
    if (number.endsWith(QLatin1String("in"), Qt::CaseInsensitive)) {
        number.chop(2);
        number = number.trimmed();
        unit = kTwipsPerInch;
    }
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value * unit;
}

// The US imperial locale gets 8.5 x 11 inch paper; every other locale gets A4, converted from
// millimetres and rounded to whole twips. The margins keep their PageSetup defaults.
PageSetup PageSetup::systemDefault()
{
    PageSetup setup;
    if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem) {
        setup.width = 8.5 * kTwipsPerInch;
        setup.height = 11 * kTwipsPerInch;
    } else {
        const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        setup.width = std::round(mm.width() / 25.4 * kTwipsPerInch);
        setup.height = std::round(mm.height() / 25.4 * kTwipsPerInch);
    }
    return setup;
}

namespace {

// A font the engine has measured, with where the current page keeps it.
struct MeasuredFont {
    FontKey key;
    QFont font;
    double ascent = 0;
    double lineSpacing = 0;
    // The font's index in the current page's font table. It is valid only while pageSerial equals
    // State::pageSerial.
    quint64 pageSerial = 0;
    int pageIndex = -1;
};

// One cell of a row being laid out.
struct CellLayout {
    std::vector<TextLine> lines;
    // Points into State::fonts, which owns each font through a unique_ptr, so the pointer stays
    // valid as that vector grows.
    MeasuredFont *font = nullptr;
    bool right = false;
};

} // namespace

// All of the engine's state. The limits lambda captures this, so a State must stay where it was
// built; it lives behind PrintEngine's d.
struct PrintEngine::State {
    State(PageSink &s, PageSetup p) : sink(s), setup(p) {}

    PageSink &sink;
    PageSetup setup;
    bool started = false;
    bool ended = false;
    bool halted = false; // the stop check said so
    std::function<bool()> stop;
    // Lets BreakLines poll stopNow during long breaking, so a stop takes effect in the middle of a
    // paragraph.
    BreakLimits limits{[this] { return stopNow(); }};

    std::unique_ptr<PageContent> page;
    // Goes up at each startPage, so each cached font index can tell that the page has changed.
    quint64 pageSerial = 0;
    // Counts from 1 and replaces "%d" in the footer.
    int pageNumber = 1;
    double x = 0;
    double y = 0;

    QString fontName = QStringLiteral("Arial");
    double fontPoints = 10;
    bool bold = false;
    int align = 0;
    // Owns every font measured so far. current caches the one for fontName, fontPoints and bold,
    // and each font setter clears it.
    std::vector<std::unique_ptr<MeasuredFont>> fonts;
    MeasuredFont *current = nullptr;

    // One picture for the equal pictures the document draws.
    SharedPictures pictures;

    QColor fill = Qt::white;
    int pageBorder = 0;
    int borderStyle = 0;
    int tableBorder = 0;
    QString footer;
    QString footerFontName = QStringLiteral("Arial");
    double footerPoints = 10;

    std::optional<TableModel> table; // between StartTable and EndTable
    // The table laid out last, which a continuing add-table call extends.
    bool haveLastTable = false;
    std::vector<TableColumn> lastColumns;
    std::optional<TableRow> lastHeading;
    double lastLeastHeight = 0;
    // Its closing rule, which a continuation right below it replaces.
    quint64 lastBottomSerial = 0;
    // The page's item count just before the closing rule was added, which is that rule's position
    // on the page. lastBottomY is -1 until a table has been closed.
    std::size_t lastBottomItem = 0;
    double lastBottomY = -1;

    bool active() const { return started && !ended && !halted; }

    // Latches: once the check returns true, halted stays set and the check is not called again.
    bool stopNow()
    {
        if (!halted && stop && stop())
            halted = true;
        return halted;
    }

    // Sets the line cap on the shared limits before every call, so one caller's cap never carries
    // over to the next. The default is no cap.
    std::vector<TextLine> breakLines(const QString &text, const QFont &font, double width, bool wrap = true,
                                     std::size_t mostLines = std::numeric_limits<std::size_t>::max())
    {
        limits.mostLines = mostLines;
        return BreakLines(text, font, width, wrap, limits);
    }
    double bottom() const { return setup.height - setup.marginBottom; }
    double textWidth() const { return setup.width - setup.marginLeft - setup.marginRight; }
    // Counts the cursor as at the top of the page if it is within kSlack of the top margin. A
    // block taller than a page is placed from the top instead of forcing new pages without end.
    bool atTop() const { return y <= setup.marginTop + kSlack; }

    // Fonts are keyed by name, size in twentieths of a point, and weight. Example: 10.5 pt becomes
    // 210, so sizes that round the same share one entry. A new font is measured once, and its
    // ascent and line spacing are kept.
    MeasuredFont &measured(const QString &name, double points, bool isBold)
    {
        const FontKey key{name, int(std::lround(points * 20)), isBold};
        for (auto &font : fonts) {
            if (font->key == key)
                return *font;
        }
        auto font = std::make_unique<MeasuredFont>();
        font->key = key;
        font->font = fontOf(key);
        const QFontMetricsF metrics(font->font);
        font->ascent = metrics.ascent();
        font->lineSpacing = metrics.lineSpacing();
        fonts.push_back(std::move(font));
        return *fonts.back();
    }

    MeasuredFont &currentFont()
    {
        if (!current)
            current = &measured(fontName, fontPoints, bold);
        return *current;
    }

    // Asks the page for the font's index only once per page for each font.
    int indexOnPage(MeasuredFont &font)
    {
        if (font.pageSerial != pageSerial) {
            font.pageIndex = page->fontIndex(font.key);
            font.pageSerial = pageSerial;
        }
        return font.pageIndex;
    }

    void startPage()
    {
        page = std::make_unique<PageContent>();
        ++pageSerial;
        x = setup.marginLeft;
        y = setup.marginTop;
    }

    // The page is decorated before it is moved into the sink. After that, page is null until
    // startPage runs.
    void finishPage()
    {
        decoratePage();
        sink.addPage(std::move(page));
    }

    void newPage()
    {
        finishPage();
        ++pageNumber;
        startPage();
    }

    // The page border and the footer, drawn once the page is complete.
    void decoratePage()
    {
        MeasuredFont &font = measured(footerFontName, footerPoints, false);
        // Centres one footer line in the bottom margin. Example: marginBottom 1440 and lineSpacing
        // 240 put its top 600 twips below bottom().
        const double footerTop = setup.height - setup.marginBottom
                                 + (setup.marginBottom - font.lineSpacing) / 2;
        const double borderWidth = borderStyle == 1 ? kThinBorder : kBorder;
        const double left = setup.marginLeft;
        const double right = setup.width - setup.marginRight;
        // Border code 1 draws a rule kRuleGap above the footer. Code 7 frames the margins' area,
        // widened by kBorderGap on every side. Any other code draws nothing. Style 1 is thin; any
        // other style is thick.
        if (pageBorder == 1) {
            const double ruleY = footerTop - kRuleGap;
            page->addLine(QLineF(left, ruleY, right, ruleY), borderWidth);
        } else if (pageBorder == 7) {
            page->addFrame(QRectF(QPointF(left, setup.marginTop), QPointF(right, bottom()))
                               .adjusted(-kBorderGap, -kBorderGap, kBorderGap, kBorderGap),
                           borderWidth);
        }
        if (footer.isEmpty())
            return;
        // Split on '|' into left, centre and right parts. Parts after the third are ignored, and
        // an empty part is skipped.
        const QStringList parts = footer.split(u'|');
        const int fontIndex = indexOnPage(font);
        const double baseline = footerTop + font.ascent;
        for (int part = 0; part < 3 && part < parts.size(); ++part) {
            QString text = parts.at(part);
            text.replace(QLatin1String("%d"), QString::number(pageNumber));
            if (text.isEmpty())
                continue;
            // Width 0 without wrapping measures the part as one line. An empty result, such as
            // after a stop, ends the footer.
            const std::vector<TextLine> lines = breakLines(text, font.font, 0, false);
            if (lines.empty())
                return;
            const TextLine &line = lines.front();
            double at = left;
            if (part == 1)
                at = left + (right - left - line.width) / 2;
            else if (part == 2)
                at = right - line.width;
            page->addText(QPointF(at, baseline), line.text, fontIndex);
        }
    }

    // Lines of text placed from `top` between `left` and `left + width`,
    // in the current alignment.
    void placeLine(const TextLine &line, MeasuredFont &font, double left, double width, double top,
                   const QRectF &clip = {})
    {
        if (line.text.isEmpty())
            return;
        // The baseline is top plus the ascent, so `top` is the top of the line box.
        const double at = centres(align) ? left + (width - line.width) / 2 : left;
        page->addText(QPointF(at, top + font.ascent), line.text, indexOnPage(font), clip);
    }

    void paragraph(const QString &text)
    {
        MeasuredFont &font = currentFont();
        const double width = textWidth();
        const std::vector<TextLine> lines = breakLines(text, font.font, width);
        if (halted)
            return;
        const double height = double(lines.size()) * font.lineSpacing;
        // A paragraph that fits on a page is kept together.
        if (y + height > bottom() + kSlack && !atTop() && height <= bottom() - setup.marginTop)
            newPage();
        for (const TextLine &line : lines) {
            if (y + font.lineSpacing > bottom() + kSlack && !atTop())
                newPage();
            placeLine(line, font, setup.marginLeft, width, y);
            y += font.lineSpacing;
        }
        // After a paragraph the cursor returns to the left margin, and y is left below the last
        // line.
        x = setup.marginLeft;
    }

    void textBox(const QString &text, const QRectF &box, bool wrap)
    {
        MeasuredFont &font = currentFont();
        // Only the lines the box holds are laid out.
        const double room = std::max(0.0, std::floor((box.height() + kSlack) / font.lineSpacing));
        const std::vector<TextLine> lines = breakLines(text, font.font, box.width(), wrap,
                                                       room < 1e9 ? std::size_t(room) : std::size_t(1e9));
        if (halted)
            return;
        double top = box.top();
        for (const TextLine &line : lines) {
            if (top + font.lineSpacing > box.bottom() + kSlack)
                break;
            // A line wider than the box, such as an unbreakable word, is clipped to the box.
            placeLine(line, font, box.left(), box.width(), top, line.width > box.width() ? box : QRectF());
            top += font.lineSpacing;
        }
    }

    void picture(const QImage &image, const QRectF &box, bool frame)
    {
        // The fill goes under the picture and covers the whole box whenever the colour is not
        // fully transparent.
        if (fill.alpha() > 0)
            page->addFill(box, fill);
        if (!image.isNull() && !box.isEmpty()) {
            // The picture is fitted inside the box with its aspect kept, then centred.
            const QSizeF size = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
            const int mostWide = std::max(1, int(std::ceil(target.width() / kTwipsPerInch * kPictureDpi)));
            const int mostHigh = std::max(1, int(std::ceil(target.height() / kTwipsPerInch * kPictureDpi)));
            // Pictures above kPictureDpi are scaled down. Example: a 1200x800 image in a one-inch
            // square box gets a target of 1 x 2/3 inch, a limit of 300x200 pixels, and is scaled
            // to 300x200. Equal pictures are shared through `pictures`.
            if (image.width() > mostWide || image.height() > mostHigh)
                page->addPicture(target, pictures.share(image.scaled(mostWide, mostHigh, Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation)));
            else
                page->addPicture(target, pictures.share(image));
        }
        // The frame is added after the picture, so it is drawn on top.
        if (frame)
            page->addFrame(box, kLineWidth);
    }

    // Tables.

    double layoutRow(const TableRow &row, const std::vector<TableColumn> &columns, double leastHeight,
                     std::vector<CellLayout> &cells)
    {
        MeasuredFont &regular = measured(fontName, fontPoints, false);
        MeasuredFont &heavy = measured(fontName, fontPoints, true);
        cells.resize(columns.size());
        double height = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const TableCell cell = c < row.cells.size() ? row.cells[c] : TableCell{};
            CellLayout &layout = cells[c];
            layout.font = cell.bold ? &heavy : &regular;
            layout.right = cell.align < 0 ? columns[c].right : AlignsRight(cell.align);
            layout.lines = breakLines(cell.text, layout.font->font, std::max(1.0, columns[c].width - 2 * kCellPadX));
            height = std::max(height, double(layout.lines.size()) * layout.font->lineSpacing);
        }
        return std::max(height + 2 * kCellPadY, leastHeight);
    }

    // Columns start at the left margin and sit side by side. Right-aligned text ends kCellPadX
    // before the column's right edge. Empty lines still move the next line down.
    void drawRow(const std::vector<TableColumn> &columns, const std::vector<CellLayout> &cells, double top)
    {
        double left = setup.marginLeft;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const CellLayout &cell = cells[c];
            const int fontIndex = indexOnPage(*cell.font);
            double lineTop = top + kCellPadY;
            for (const TextLine &line : cell.lines) {
                if (!line.text.isEmpty()) {
                    const double at = cell.right ? left + columns[c].width - kCellPadX - line.width
                                                 : left + kCellPadX;
                    page->addText(QPointF(at, lineTop + cell.font->ascent), line.text, fontIndex);
                }
                lineTop += cell.font->lineSpacing;
            }
            left += columns[c].width;
        }
    }

    // The rules of the part of a table on one page.
    struct Slice {
        double top = 0;
        bool joined = false; // continues the table right above: no top rule
        std::vector<double> rowBottoms;
        std::vector<double> headingBottoms;
    };

    // Draws nothing for a slice without rows. Table border 7 draws a full grid. Otherwise only the
    // outer box and the rules under heading rows are drawn, leaving out a heading rule that falls
    // on the bottom. The closing rule's position is recorded before the rule is added, so a
    // continuation can remove it.
    void closeSlice(const Slice &slice, const std::vector<TableColumn> &columns)
    {
        if (slice.rowBottoms.empty())
            return;
        const double left = setup.marginLeft;
        double right = left;
        for (const TableColumn &column : columns)
            right += column.width;
        const double top = slice.top;
        const double end = slice.rowBottoms.back();
        if (!slice.joined)
            page->addLine(QLineF(left, top, right, top), kLineWidth);
        page->addLine(QLineF(left, top, left, end), kLineWidth);
        page->addLine(QLineF(right, top, right, end), kLineWidth);
        if (tableBorder == 7) {
            double at = left;
            for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
                at += columns[c].width;
                page->addLine(QLineF(at, top, at, end), kLineWidth);
            }
            for (std::size_t r = 0; r + 1 < slice.rowBottoms.size(); ++r)
                page->addLine(QLineF(left, slice.rowBottoms[r], right, slice.rowBottoms[r]), kLineWidth);
        } else {
            for (double ruleY : slice.headingBottoms) {
                if (ruleY < end - kSlack)
                    page->addLine(QLineF(left, ruleY, right, ruleY), kLineWidth);
            }
        }
        lastBottomSerial = pageSerial;
        lastBottomItem = page->itemCount();
        lastBottomY = end;
        page->addLine(QLineF(left, end, right, end), kLineWidth);
    }

    // Lays out `rows` (a heading row first when the table has one) from the
    // current position, breaking between rows and repeating the heading in
    // force at the top of each new page.
    void layoutTable(const std::vector<TableColumn> &columns, const std::vector<const TableRow *> &rows,
                     std::optional<TableRow> heading, double leastHeight, bool continuing)
    {
        if (columns.empty())
            return;
        Slice slice;
        slice.top = y;
        // A continuation joins the last table only when it starts on the same page exactly at that
        // table's closing rule. It then draws no top rule of its own, and without a full grid it
        // removes the old closing rule.
        if (continuing && lastBottomSerial == pageSerial && std::abs(lastBottomY - y) < kSlack) {
            slice.joined = true;
            if (tableBorder != 7)
                page->erase(lastBottomItem);
        }
        std::vector<CellLayout> cells;
        std::vector<CellLayout> nextCells;
        // A table continued on a later page shows its heading there first.
        const bool headFirst = continuing && heading && lastBottomSerial != pageSerial && !rows.empty();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const TableRow &row = *rows[r];
            const double height = layoutRow(row, columns, leastHeight, cells);
            double needed = height;
            // A heading stays with the row below it.
            if (row.heading && r + 1 < rows.size())
                needed += layoutRow(*rows[r + 1], columns, leastHeight, nextCells);
            // When a table continues on a new page, the repeated heading's height is counted with
            // the first row.
            if (headFirst && r == 0 && !row.heading)
                needed += layoutRow(*heading, columns, leastHeight, nextCells);
            if (halted)
                return;
            // A row that does not fit breaks to a new page unless the cursor is already at the
            // top; a row taller than a page is placed anyway.
            const bool breaks = y + needed > bottom() + kSlack && !atTop();
            if (breaks) {
                closeSlice(slice, columns);
                newPage();
                slice = Slice{};
                slice.top = y;
            }
            // After a break, and at the head of a continuation on a new page, the heading in force
            // is drawn first unless the row is a heading itself.
            if (breaks || (headFirst && r == 0)) {
                if (!row.heading && heading) {
                    std::vector<CellLayout> headingCells;
                    const double headingHeight = layoutRow(*heading, columns, leastHeight, headingCells);
                    if (halted)
                        return;
                    drawRow(columns, headingCells, y);
                    y += headingHeight;
                    slice.rowBottoms.push_back(y);
                    slice.headingBottoms.push_back(y);
                }
            }
            drawRow(columns, cells, y);
            y += height;
            slice.rowBottoms.push_back(y);
            if (row.heading) {
                slice.headingBottoms.push_back(y);
                // The latest heading row becomes the one repeated on later pages and kept for
                // continuations.
                heading = row;
            }
        }
        closeSlice(slice, columns);
        x = setup.marginLeft;
        haveLastTable = true;
        lastColumns = columns;
        lastHeading = heading;
        lastLeastHeight = leastHeight;
    }

    void layoutModel(const TableModel &model)
    {
        std::vector<const TableRow *> rows;
        // A copy of the header marked as a heading, so a header is kept with the next row and
        // repeated on later pages. The row pointers live only for this call.
        TableRow header = model.header;
        header.heading = true;
        if (model.hasHeader)
            rows.push_back(&header);
        for (const TableRow &row : model.body)
            rows.push_back(&row);
        layoutTable(model.columns, rows, std::nullopt, model.leastRowHeight, false);
    }
};

// Only the cursor is set here. The first page is made by StartDoc.
PrintEngine::PrintEngine(PageSink &sink, PageSetup setup) : d(std::make_unique<State>(sink, setup))
{
    d->x = setup.marginLeft;
    d->y = setup.marginTop;
}

PrintEngine::~PrintEngine() = default;

// Calls after the first do nothing, so the page count restarts only once.
void PrintEngine::StartDoc()
{
    if (d->started)
        return;
    d->started = true;
    d->pageNumber = 1;
    d->startPage();
}

// A stopped document drops any open table and never calls sink.finish. Otherwise an open table is
// laid out, the last page is sent, and finish is called, even for a document that was never
// started.
void PrintEngine::EndDoc()
{
    if (d->ended)
        return;
    if (d->halted) {
        // A stopped document is not complete: its sink keeps no file.
        d->table.reset();
        d->ended = true;
        return;
    }
    if (d->active()) {
        if (d->table)
            EndTable();
        d->finishPage();
    }
    d->ended = true;
    d->sink.finish();
}

void PrintEngine::NewPage()
{
    if (d->active())
        d->newPage();
}

bool PrintEngine::documentStarted() const
{
    return d->started;
}

void PrintEngine::Paragraph(const QString &text)
{
    if (d->active())
        d->paragraph(text);
}

void PrintEngine::setFontName(const QString &name)
{
    d->fontName = name;
    d->current = nullptr;
}

void PrintEngine::setFontSize(double points)
{
    // Sizes of 0 or less are ignored.
    if (points > 0) {
        d->fontPoints = points;
        d->current = nullptr;
    }
}

void PrintEngine::setFontBold(bool bold)
{
    d->bold = bold;
    d->current = nullptr;
}

void PrintEngine::setTextAlign(int code)
{
    d->align = code;
}

double PrintEngine::CurrentX() const
{
    return d->x;
}

double PrintEngine::CurrentY() const
{
    return d->y;
}

void PrintEngine::setCurrentX(double twips)
{
    d->x = twips;
}

void PrintEngine::setCurrentY(double twips)
{
    d->y = twips;
}

double PrintEngine::PageWidth() const
{
    return d->setup.width;
}

double PrintEngine::PageHeight() const
{
    return d->setup.height;
}

double PrintEngine::MarginLeft() const
{
    return d->setup.marginLeft;
}

double PrintEngine::MarginRight() const
{
    return d->setup.marginRight;
}

void PrintEngine::DrawLine(double x1, double y1, double x2, double y2)
{
    if (d->active())
        d->page->addLine(QLineF(x1, y1, x2, y2), kLineWidth);
}

void PrintEngine::DrawRectangle(double x1, double y1, double x2, double y2)
{
    if (d->active())
        d->page->addFrame(QRectF(QPointF(x1, y1), QPointF(x2, y2)), kLineWidth);
}

void PrintEngine::DrawPicture(const QImage &picture, double x, double y, double width, double height, int code,
                              bool frame)
{
    // The rectangle is normalized, so a negative width or height mirrors the box instead of
    // emptying it.
    Q_UNUSED(code) // every code fits the picture into its box
    if (d->active())
        d->picture(picture, QRectF(x, y, width, height).normalized(), frame);
}

void PrintEngine::TextBox(const QString &text, double x, double y, double width, double height, bool wrap)
{
    if (d->active())
        d->textBox(text, QRectF(x, y, width, height).normalized(), wrap);
}

// A table still open is ended, and so laid out, before the new one starts.
void PrintEngine::StartTable()
{
    if (d->table)
        EndTable();
    d->table.emplace();
}

void PrintEngine::EndTable()
{
    if (!d->table)
        return;
    // The model is moved out first, so the table is closed even when nothing is drawn. An inactive
    // engine discards it.
    const TableModel model = std::move(*d->table);
    if (d->active())
        d->layoutModel(model);
    d->table.reset();
}

// The shade arguments are ignored. While a table is open, the rows are added to it. A continuing
// call after an earlier table lays out only the body, with that table's columns, heading and least
// height. Otherwise a new table is laid out at once.
void PrintEngine::AddTable(const QString &format, const QString &header, const QString &body,
                           const QVariant &headerShade, const QVariant &bodyShade, const QVariant &addToPrevious)
{
    Q_UNUSED(headerShade)
    Q_UNUSED(bodyShade)
    const bool continuing = addToPrevious.isValid() && addToPrevious.toBool();
    if (d->table) {
        d->table->addRows(format, header, body, d->bold);
        return;
    }
    if (!d->active())
        return;
    if (continuing && d->haveLastTable) {
        TableModel rows;
        rows.columns = d->lastColumns;
        rows.addRows(QString(), QString(), body, d->bold);
        std::vector<const TableRow *> pointers;
        for (const TableRow &row : rows.body)
            pointers.push_back(&row);
        d->layoutTable(d->lastColumns, pointers, d->lastHeading, d->lastLeastHeight, true);
        return;
    }
    TableModel model;
    model.addRows(format, header, body, d->bold);
    d->layoutModel(model);
}

void PrintEngine::setTableCell(int setting, int row1, int col1, int row2, int col2, const QVariant &value)
{
    // Cell settings are ignored when no table is open.
    if (d->table)
        d->table->set(setting, row1, col1, row2, col2, value, d->bold);
}

void PrintEngine::setTableCell(int setting, int row, int col, const QVariant &value)
{
    setTableCell(setting, row, col, row, col, value);
}

void PrintEngine::setTableColumn(int setting, int col, const QVariant &value)
{
    // Covers rows 0 through bodyRowCount in column `col`.
    if (d->table)
        d->table->set(setting, 0, col, d->table->bodyRowCount(), col, value, d->bold);
}

void PrintEngine::setTable(int setting, const QVariant &value)
{
    // Covers rows 0 through bodyRowCount and columns 1 through the column count.
    if (d->table)
        d->table->set(setting, 0, 1, d->table->bodyRowCount(), int(d->table->columns.size()), value, d->bold);
}

void PrintEngine::setFillColour(const QColor &colour)
{
    d->fill = colour;
}

void PrintEngine::setPageBorder(int code)
{
    d->pageBorder = code;
}

void PrintEngine::setBorderStyle(int style)
{
    d->borderStyle = style;
}

void PrintEngine::setTableBorder(int code)
{
    d->tableBorder = code;
}

void PrintEngine::setFooter(const QString &footer)
{
    d->footer = footer;
}

void PrintEngine::setHeaderFooterFont(const QString &name, double points)
{
    d->footerFontName = name;
    if (points > 0)
        d->footerPoints = points;
}

int PrintEngine::CurrentPage() const
{
    return d->pageNumber;
}

void PrintEngine::setStopCheck(StopCheck stop)
{
    // The check is polled through stopNow, both by checkStop and while lines are broken.
    d->stop = std::move(stop);
}

bool PrintEngine::checkStop()
{
    return d->stopNow();
}

bool PrintEngine::stopped() const
{
    return d->halted;
}

} // namespace kv::print
