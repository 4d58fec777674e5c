/*
 * Lays out an order document as one printed form, top to bottom in the order of the calls between
 * StartDoc and EndDoc. Captions come from o.captions, and field texts from order::FieldText for
 * every form field. The heading lines pair caption[i] with text[i], while the totals table pairs
 * them through its own index table. Each table is opened, filled row by row with AddTable or cell
 * by cell with setTableCell, bolded while still open and then ended.
 */
#include "viewer/print/OrderPrint.h"

#include "catalogue-db/Numbers.h"

namespace kv::viewer {

namespace {

// An argument the layout leaves out, and the sixth argument that is never
// given a value.
const QVariant kOmitted;

} // namespace

void BuildOrderPrint(print::PrintEngine &vp, const order::OrderDocument &o)
{
    const auto &caption = o.captions;
    // Every field's text is computed once up front, so the layout below can index any field
    // without calling FieldText again.
    std::array<QString, order::kFormFieldCount> text;
    for (int i = 0; i < order::kFormFieldCount; ++i)
        text[std::size_t(i)] = order::FieldText(o, i);
    const QString bar = QStringLiteral("|");

    vp.StartDoc();
    vp.setFontName(QStringLiteral("Arial"));
    vp.setFontSize(14);
    vp.setFontBold(true);
    vp.setTextAlign(1);
    vp.Paragraph(o.company.name);

    // The company lines stay bold, at the smaller size.
    vp.setFontSize(10);
    for (const QString &line : {o.company.address, o.company.telephone, o.company.fax, o.company.email, o.company.internet})
        vp.Paragraph(line);
    // The rule ends at seven inches whatever the paper.
    vp.DrawLine(vp.MarginLeft(), vp.CurrentY(), 7 * print::kTwipsPerInch, vp.CurrentY());
    vp.Paragraph(QString());

    vp.setFontSize(14);
    vp.setFontBold(true);
    vp.Paragraph(o.orderFormTitle);
    vp.setFontBold(false);

    vp.setFontSize(10);
    vp.setFontBold(false);
    vp.setTextAlign(0);
    vp.Paragraph(QString());
    vp.Paragraph(QString());
    vp.Paragraph(caption[3] + QLatin1Char(' ') + text[3]);
    vp.Paragraph(caption[6] + QLatin1Char(' ') + text[6]);

    // Addresses, then the telephone and fax rows under the same heads.
    const QString halves = QStringLiteral("<3in|<3in;");
    const QString addressHeads = caption[0] + bar + caption[1] + QLatin1Char(';');
    vp.StartTable();
    // Only the first row passes the three arguments; the telephone and fax rows below add the
    // omitted fourth and fifth arguments and an empty sixth.
    vp.AddTable(halves, addressHeads, text[0] + bar + text[1]);
    // The left column gets the caption and text, and the right column gets a single blank.
    vp.AddTable(halves, addressHeads, caption[4] + QLatin1Char(' ') + text[4] + bar + QLatin1Char(' '), kOmitted,
                kOmitted, QVariant());
    vp.AddTable(halves, addressHeads, caption[5] + QLatin1Char(' ') + text[5] + bar + QLatin1Char(' '), kOmitted,
                kOmitted, QVariant());
    // The bolding is set after all three rows are added, while the table is still open.
    vp.setTableCell(print::tcFontBold, 0, 0, 0, 2, true);
    vp.EndTable();
    vp.Paragraph(QString());

    vp.StartTable();
    vp.AddTable(halves, caption[7] + bar + caption[2] + QLatin1Char(';'), o.shipVia + bar + text[2]);
    vp.setTableCell(print::tcFontBold, 0, 0, 0, 2, true);
    vp.EndTable();
    vp.Paragraph(QString());

    // The lines; with fewer than five, blank rows fill the table to sixteen.
    const QString lineFormat = QStringLiteral("<0.3in|<0.75in|<2.5in|>0.75in|>0.75in|>0.95in;");
    const QString heads = caption[8] + bar + caption[9] + bar + caption[10] + bar + caption[11] + bar + caption[12]
                          + QLatin1Char(';');
    // Rows for real lines are headed "No"; the blank filler rows below use "Sr." in its place.
    const QString lineHeads = QStringLiteral("No|") + heads;
    const QString currency = o.currency + QLatin1Char(' ');
    // The unit price and the amount both carry the currency and a blank in front, e.g. "$ 12.50".
    const auto rowOf = [&](const order::OrderLine &l) -> QString {
        return QString::number(l.no) + bar + l.itemNo + bar + l.description + bar + currency
               + FormatMoney(l.unitPrice) + bar + order::QuantityText(l) + bar + currency + FormatMoney(l.amount)
               + QLatin1Char(';');
    };
    vp.StartTable();
    int counter = 0;
    // As in the address table, only the first row is added with three arguments, and every later
    // row passes the extra ones.
    if (!o.lines.empty()) {
        vp.AddTable(lineFormat, lineHeads, rowOf(o.lines.front()));
        counter = 1;
        for (size_t i = 1; i < o.lines.size(); ++i) {
            vp.AddTable(lineFormat, lineHeads, rowOf(o.lines[i]), kOmitted, kOmitted, QVariant());
            ++counter;
        }
    }
    // The filler runs k from counter to 15 inclusive. With 3 lines it adds 13 blank rows, making
    // 16; with none it adds 16; with 5 or more lines it adds no blank rows at all.
    if (counter < 5) {
        const QString blankHeads = QStringLiteral("Sr.|") + heads;
        const QString blankRow = QStringLiteral(" | | | | | ;");
        for (int k = counter; k <= 15; ++k)
            vp.AddTable(lineFormat, blankHeads, blankRow, kOmitted, kOmitted, QVariant());
    }
    vp.setTableCell(print::tcFontBold, 0, 0, 0, 6, true);
    vp.EndTable();

    // Totals under the quantity and amount columns, the payment beside them.
    vp.StartTable();
    // Three columns of 4.3 + 0.75 + 0.95 inches. The first spans the line table's first four
    // columns (0.3 + 0.75 + 2.5 + 0.75), so the other two sit under quantity and amount.
    vp.setTable(print::tcCols, 3);
    vp.setTable(print::tcRows, 6);
    vp.setTableColumn(print::tcColWidth, 1, QStringLiteral("4.3in"));
    vp.setTableColumn(print::tcColWidth, 2, QStringLiteral("0.75in"));
    vp.setTableColumn(print::tcColWidth, 3, QStringLiteral("0.95in"));
    // Each pair is a caption index and a field index for rows 1 to 6 in turn, so the third row
    // shows caption 22 with field 15.
    const std::pair<int, int> totals[] = {{17, 10}, {18, 11}, {22, 15}, {19, 12}, {20, 13}, {21, 14}};
    for (int r = 1; r <= 6; ++r) {
        const auto [label, field] = totals[r - 1];
        vp.setTableCell(print::tcText, r, 2, caption[size_t(label)]);
        vp.setTableCell(print::tcFontBold, r, 2, true);
        vp.setTableCell(print::tcAlign, r, 2, 8);
        // Like the line amounts, each total is prefixed with the currency and a blank.
        vp.setTableCell(print::tcText, r, 3, QString(currency + text[size_t(field)]));
        vp.setTableCell(print::tcAlign, r, 3, 8);
    }
    // Only the last row's amount is bold; every label in column 2 is bold.
    vp.setTableCell(print::tcFontBold, 6, 3, true);
    // Payment details fill column 1 of rows 1 to 4 only, and rows 5 and 6 leave it empty.
    vp.setTableCell(print::tcText, 1, 1, QString(caption[13] + QLatin1Char(' ') + o.paymentMethod));
    vp.setTableCell(print::tcText, 2, 1, QString(caption[14] + QLatin1Char(' ') + text[7]));
    vp.setTableCell(print::tcText, 3, 1, QString(caption[15] + QLatin1Char(' ') + text[8]));
    vp.setTableCell(print::tcText, 4, 1, QString(caption[16] + QLatin1Char(' ') + text[9]));
    vp.EndTable();

    vp.Paragraph(QString());
    vp.setFontBold(true);
    // The button's access-key markers are not printed.
    vp.Paragraph(QString(o.termsCaption).remove(QLatin1Char('&')));
    vp.setFontBold(false);
    vp.Paragraph(o.terms);

    vp.Paragraph(QString());
    vp.Paragraph(QString());
    vp.Paragraph(QStringLiteral("I/We hereby confirm the above order and agree to the Terms."));
    vp.Paragraph(QString());
    vp.Paragraph(QString());

    vp.setFontBold(true);
    vp.Paragraph(QStringLiteral("Customer's Signature"));
    vp.setFontBold(false);
    // Four empty paragraphs follow the signature heading before the document ends.
    for (int i = 0; i < 4; ++i)
        vp.Paragraph(QString());
    vp.EndDoc();
}

} // namespace kv::viewer
