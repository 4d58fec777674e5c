#pragma once

// The print engine the viewer's prints are built on: a flowing document of
// paragraphs, ruled tables, lines, boxes, pictures and text boxes, laid out
// in twips (1440 to the inch) as the calls arrive, so a caller can read the
// current position and page number between calls. Finished pages go to a
// PageSink: a PDF file written page by page (nothing of a page is kept once
// it is written, so memory does not grow with the page count), or a
// recorded document that a preview window paints as often as it likes.
//
// The calls keep the roles and arguments the prints pass; the meanings of
// the codes they pass are this engine's own:
// - text alignment: 0 and 6 left, 1 and 7 centred; any other code left;
// - table cell alignment (setting 19): 6 left, 8 right; others left;
// - page border: 0 none, 1 a rule above the footer, 7 a frame around the
//   printable area (margins); border style 1 draws it in a thin solid line;
// - table border: by default a frame around the table and a rule under its
//   header; 7 rules every cell;
// - picture code 10: the picture fitted into the box keeping its shape,
//   centred in it (other codes draw the same); the last argument true also
//   frames the box;
// - text box: the text word-wrapped into the box and clipped to it;
// - add table: the fourth and fifth arguments (shades) are not used; the
//   sixth, true, continues the previous table (same columns, its header not
//   repeated); empty or false starts a new table, unless a table was started
//   with StartTable, into which every call adds its rows: there the first
//   call's header heads the table and a later call's header adds no row;
// - table setting 7 (table-wide): the least height of every row.
// Of one text (a paragraph, a text box, a cell) at most what a window shows
// of a text is laid out (kMostLaidOut characters, TextLines.h).
// A paragraph that does not fit above the bottom margin starts a new page;
// a table breaks between rows and repeats its header on the new page.
// Pages are the default paper of the system's locale (Letter where the
// measurement system is US, A4 elsewhere) with margins of one inch.
// Nothing is drawn before StartDoc or after EndDoc; the settings still take.
// Lines, rectangles and table rules are half a point wide; the footer sits
// in the middle of the bottom margin.

#include "platform/StopCheck.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::print {

inline constexpr double kTwipsPerInch = 1440;

// A length as the prints write it: "7in", "0.75in", or a bare number of
// twips ("1440"); nothing for anything else.
std::optional<double> TwipsOfLength(const QString &length);

struct PageSetup {
    double width = 0; // twips
    double height = 0;
    double marginLeft = kTwipsPerInch;
    double marginRight = kTwipsPerInch;
    double marginTop = kTwipsPerInch;
    double marginBottom = kTwipsPerInch;
    // The locale's default paper with one-inch margins.
    static PageSetup systemDefault();
};

class PageContent; // one laid-out page: what the engine painted on it

// Where finished pages go, one at a time and in order.
class PageSink
{
public:
    virtual ~PageSink() = default;
    virtual void addPage(std::unique_ptr<PageContent> page) = 0;
    // The document is complete (after the last page).
    virtual void finish() {}
};

// Table settings the prints set through TableCell.
enum TableSetting {
    tcRows = 1,
    tcCols = 2,
    tcRowHeight = 7, // table-wide: the least height of a row
    tcColWidth = 13,
    tcText = 18,
    tcAlign = 19,
    tcFontBold = 25,
};

class PrintEngine
{
public:
    explicit PrintEngine(PageSink &sink, PageSetup setup = PageSetup::systemDefault());
    ~PrintEngine();
    PrintEngine(const PrintEngine &) = delete;
    PrintEngine &operator=(const PrintEngine &) = delete;

    void StartDoc();
    // Ends the document: the last page goes to the sink and the sink is told
    // the document is complete. Without StartDoc no page was made.
    void EndDoc();
    void NewPage();
    bool documentStarted() const;

    // One paragraph at the current position in the current font and
    // alignment, wrapped between the margins (whatever the current X); the
    // position moves below it, to the left margin.
    // An empty text is an empty line. Line breaks ("\n" or "\r\n") break
    // lines within the paragraph.
    void Paragraph(const QString &text);

    void setFontName(const QString &name);
    void setFontSize(double points);
    void setFontBold(bool bold);
    void setTextAlign(int code);

    double CurrentX() const;
    double CurrentY() const;
    void setCurrentX(double twips);
    void setCurrentY(double twips);
    double PageWidth() const;
    double PageHeight() const;
    double MarginLeft() const;
    double MarginRight() const;

    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRectangle(double x1, double y1, double x2, double y2);
    // The box is filled with the fill colour first. A null picture draws
    // nothing but the box's fill (and its frame when asked).
    void DrawPicture(const QImage &picture, double x, double y, double width, double height, int code = 10,
                     bool frame = false);
    // In the current font and alignment; the current position stays.
    void TextBox(const QString &text, double x, double y, double width, double height, bool wrap = true);

    void StartTable();
    void EndTable();
    // format: column specifications separated by "|", each "<" or ">" and a
    // length (a trailing ";" is ignored); header: the heads separated by
    // "|", ended by ";"; body: cells separated by "|", rows ended by ";"
    // (a body without ";" is one row).
    void AddTable(const QString &format, const QString &header, const QString &body,
                  const QVariant &headerShade = {}, const QVariant &bodyShade = {},
                  const QVariant &addToPrevious = {});
    // The table being started (between StartTable and EndTable). Row 0 is
    // the header row, body rows count from 1; columns count from 1. A range
    // is clamped to the table (column 0 reads as 1). Setting rows or
    // columns grows or shrinks the table.
    void setTableCell(int setting, int row1, int col1, int row2, int col2, const QVariant &value);
    void setTableCell(int setting, int row, int col, const QVariant &value);
    // A column's setting (tcColWidth), every row.
    void setTableColumn(int setting, int col, const QVariant &value);
    // A table-wide setting (tcRows, tcCols, tcRowHeight, tcAlign).
    void setTable(int setting, const QVariant &value);

    // A stored colour value (red lowest) or a QColor.
    void setFillColour(const QColor &colour);
    void setPageBorder(int code);
    void setBorderStyle(int style);
    void setTableBorder(int code);
    // "left|centre|right", "%d" standing for the page number.
    void setFooter(const QString &footer);
    void setHeaderFooterFont(const QString &name, double points);

    // The number of the page being laid out, from 1.
    int CurrentPage() const;

    // Asked before each line the engine lays out: true stops the document
    // (a print being cancelled), even within one long text. From then on
    // nothing more is laid out or drawn, and EndDoc neither hands over the
    // last page nor tells the sink the document is complete.
    void setStopCheck(StopCheck stop);
    // Asks the stop check now, as before a line: for the caller's own steps
    // between layouts. True once the document is stopped.
    bool checkStop();
    // Whether the check has stopped the document.
    bool stopped() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kv::print
