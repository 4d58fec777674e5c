#pragma once

// A table as the prints describe it before it is laid out: columns from a
// format text, a header row, body rows from body texts, and the settings
// that change cells, widths and counts afterwards.

#include "platform/printing/PrintEngine.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace kv::print {

struct TableColumn {
    double width = kTwipsPerInch;
    bool right = false;
};

struct TableCell {
    QString text;
    bool bold = false;
    int align = -1; // a cell alignment code; -1: the column's
};

struct TableRow {
    std::vector<TableCell> cells;
    bool heading = false; // a header row: it stays with the row below it
};

// "<3in|>1440;": each column "<" left or ">" right and its width; a column
// without a valid width gets one inch.
std::vector<TableColumn> ParseTableFormat(const QString &format);
// "a|b;": the heads; nothing for an empty header.
QStringList ParseTableHeader(const QString &header);
// "a|b;c|d;": the rows' cells; a text without ";" is one row, an empty text none.
std::vector<QStringList> ParseTableBody(const QString &body);

// A length setting's value: a number of twips, or a length text.
std::optional<double> LengthOfValue(const QVariant &value);

// Whether a cell's alignment code puts its text on the right.
bool AlignsRight(int code);

class TableModel
{
public:
    std::vector<TableColumn> columns;
    TableRow header;
    bool hasHeader = false;
    std::vector<TableRow> body;
    double leastRowHeight = 0;

    // The rows one add-table call brings. The first call's format gives the
    // columns when the table has none yet and its header the header row; a
    // later call's header adds nothing.
    void addRows(const QString &format, const QString &header, const QString &body, bool bold);

    int bodyRowCount() const { return int(body.size()); }
    void setColumnCount(int count, bool bold);
    void setBodyRowCount(int count, bool bold);
    // Row 0 the header, body rows from 1; columns from 1; ranges clamped to
    // the table. `bold` is what new cells start with.
    void set(int setting, int row1, int col1, int row2, int col2, const QVariant &value, bool bold);

private:
    TableRow newRow(bool bold) const;
    void fitCells(TableRow &row, bool bold) const;

    bool m_called = false;
};

} // namespace kv::print
