/*
 * Turns the prints' table texts into a TableModel and applies later settings to it. The parsers
 * split "|" and ";" texts into columns, heads and rows. addRows takes the columns from a format
 * only while the table has none, fits the header and earlier rows to them, and appends body rows.
 * m_called limits the header to the first call. set handles counts and the least row height
 * table-wide, and clamps row and column ranges before it touches any cell, with row 0 the header.
 */
#include "platform/printing/TableModel.h"

#include <algorithm>

namespace kv::print {

namespace {

// Only one trailing ";" is dropped, so "a|b;;" keeps one and yields a last column or head from
// "b;".
QString withoutEnd(QString text)
{
    if (text.endsWith(u';'))
        text.chop(1);
    return text;
}

// Only numeric variant types are taken as twips; a string such as "1440" or "0.75in" goes through
// TwipsOfLength instead.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<TableColumn> ParseTableFormat(const QString &format)
{
    std::vector<TableColumn> columns;
    const QString text = withoutEnd(format.trimmed());
    if (text.isEmpty())
        return columns;
    // "<3in|>1440" gives two columns: left 4320 twips and right 1440 twips. A part without "<" or
    // ">" stays left, and a part with no valid length keeps the one-inch default.
    for (QString described : text.split(u'|')) {
        described = described.trimmed();
        TableColumn column;
        if (described.startsWith(u'<') || described.startsWith(u'>')) {
            column.right = described.startsWith(u'>');
            described.remove(0, 1);
        }
        if (const auto width = TwipsOfLength(described))
            column.width = *width;
        columns.push_back(column);
    }
    return columns;
}

QStringList ParseTableHeader(const QString &header)
{
    const QString text = withoutEnd(header);
    if (text.isEmpty())
        return {};
    return text.split(u'|');
}

std::vector<QStringList> ParseTableBody(const QString &body)
{
    std::vector<QStringList> rows;
    if (body.isEmpty())
        return rows;
    // "a|b;c|d;" splits into three texts, the last empty, so it makes two rows. "a|b" makes one
    // row, and "a;;b" makes three, the middle one a single empty cell.
    const QStringList texts = body.split(u';');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // What follows the last ";" is a row only when it holds something.
        if (i == texts.size() - 1 && texts.size() > 1 && texts.at(i).isEmpty())
            break;
        rows.push_back(texts.at(i).split(u'|'));
    }
    return rows;
}

std::optional<double> LengthOfValue(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble() >= 0 ? std::optional<double>(value.toDouble()) : std::nullopt;
    return TwipsOfLength(value.toString());
}

bool AlignsRight(int code)
{
    return code == 8;
}

TableRow TableModel::newRow(bool bold) const
{
    TableRow row;
    // New cells start empty, with the caller's boldness and alignment -1 (the column's).
    row.cells.resize(columns.size(), TableCell{QString(), bold, -1});
    return row;
}

void TableModel::fitCells(TableRow &row, bool bold) const
{
    row.cells.resize(columns.size(), TableCell{QString(), bold, -1});
}

void TableModel::addRows(const QString &format, const QString &headerText, const QString &bodyText, bool bold)
{
    // The format counts only while there are no columns. Rows made earlier by settings while the
    // table had no columns get their cells here.
    if (columns.empty()) {
        columns = ParseTableFormat(format);
        fitCells(header, bold);
        for (TableRow &row : body)
            fitCells(row, bold);
    }
    const QStringList heads = ParseTableHeader(headerText);
    auto filled = [&](const QStringList &texts, bool heading) {
        TableRow row = newRow(bold);
        row.heading = heading;
        // Texts beyond the column count are dropped, and missing ones stay empty.
        for (qsizetype c = 0; c < texts.size() && c < qsizetype(row.cells.size()); ++c)
            row.cells[std::size_t(c)].text = texts.at(c);
        return row;
    };
    // Only the first call's header heads the table: rows added under another
    // header (an order's blank rows under "Sr." after its lines under "No")
    // are rows of the same table, not a second header amid its rows.
    if (!m_called && !heads.isEmpty()) {
        const TableRow made = filled(heads, false);
        // Only the text is copied, so boldness or alignment set earlier on header cells stays.
        for (std::size_t c = 0; c < header.cells.size(); ++c)
            header.cells[c].text = made.cells[c].text;
        hasHeader = true;
    }
    m_called = true;
    for (const QStringList &cells : ParseTableBody(bodyText))
        body.push_back(filled(cells, false));
}

void TableModel::setColumnCount(int count, bool bold)
{
    // A negative count gives no columns; each row is then cut or padded to the new count.
    columns.resize(std::size_t(std::max(0, count)));
    fitCells(header, bold);
    for (TableRow &row : body)
        fitCells(row, bold);
}

void TableModel::setBodyRowCount(int count, bool bold)
{
    const std::size_t wanted = std::size_t(std::max(0, count));
    while (body.size() < wanted)
        body.push_back(newRow(bold));
    // Grown rows are already appended above, so this resize can only shrink.
    body.resize(wanted);
}

void TableModel::set(int setting, int row1, int col1, int row2, int col2, const QVariant &value, bool bold)
{
    switch (setting) {
    case tcRows:
        setBodyRowCount(value.toInt(), bold);
        return;
    case tcCols:
        setColumnCount(value.toInt(), bold);
        return;
    case tcRowHeight:
        if (const auto height = LengthOfValue(value))
            leastRowHeight = *height;
        return;
    default:
        break;
    }

    const int lastColumn = int(columns.size());
    // For example col1 = 0 and col2 = 5 with three columns gives 1..3, and reversed ranges are put
    // in order. With no columns lastCol is 0 and no cell is touched.
    const int firstCol = std::max(1, std::min(col1, col2));
    const int lastCol = std::min(lastColumn, std::max(col1, col2));
    if (setting == tcColWidth) {
        if (const auto width = LengthOfValue(value)) {
            for (int c = firstCol; c <= lastCol; ++c)
                columns[std::size_t(c - 1)].width = *width;
        }
        return;
    }
    const int firstRow = std::max(0, std::min(row1, row2));
    // The row range is clamped to 0..bodyRowCount, where row 0 is the header and r - 1 indexes
    // body.
    const int lastRow = std::min(bodyRowCount(), std::max(row1, row2));
    for (int r = firstRow; r <= lastRow; ++r) {
        TableRow &row = r == 0 ? header : body[std::size_t(r - 1)];
        for (int c = firstCol; c <= lastCol; ++c) {
            TableCell &cell = row.cells[std::size_t(c - 1)];
            switch (setting) {
            case tcText:
                cell.text = value.toString();
                // Clearing header text never resets hasHeader; only non-empty text sets it.
                if (r == 0 && !cell.text.isEmpty())
                    hasHeader = true;
                break;
            case tcAlign:
                cell.align = value.toInt();
                break;
            case tcFontBold:
                cell.bold = value.toBool();
                break;
            default:
                break;
            }
        }
    }
}

} // namespace kv::print
