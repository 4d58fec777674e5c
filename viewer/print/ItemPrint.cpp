/*
 * Lays out one item as a single printed page between StartDoc and EndDoc: the company block, a
 * rule, the catalogue and category line, the picture, the item's name, part number and price, and
 * then its text. The picture box is a fixed 6000 by 4000 twips. ItemPrintPictureSize turns those
 * same two constants into pixels, so a picture decoded at that size matches the box the layout
 * draws it in.
 */
#include "viewer/print/ItemPrint.h"

#include "viewer/print/PrintPictures.h"
#include "viewer/print/PrintTexts.h"

namespace kv::viewer {

namespace {
constexpr double kPictureWidth = 6000;
constexpr double kPictureHeight = 4000;
} // namespace

QSize ItemPrintPictureSize()
{
    return PrintPixels(kPictureWidth, kPictureHeight);
}

void BuildItemPrint(print::PrintEngine &vp, const ItemPrintData &item)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString threeBlanks = QStringLiteral("   ");

    vp.StartDoc();
    // Without PrintBorder no border is set at all.
    if (item.printBorder) {
        vp.setBorderStyle(1);
        vp.setPageBorder(7);
    }
    vp.setTextAlign(1);
    vp.setFontName(QStringLiteral("Arial"));
    vp.setFontSize(12);
    vp.setFontBold(true);
    vp.Paragraph(item.companyName);

    vp.setFontSize(10);
    vp.setFontBold(false);
    // Stored line breaks become single blanks, so the whole address prints as one paragraph.
    vp.Paragraph(QString(item.address).replace(crlf, QStringLiteral(" ")));
    vp.Paragraph(item.telephone + threeBlanks + item.fax);
    vp.Paragraph(item.email + threeBlanks + item.internetAddress);
    vp.Paragraph(QString());

    vp.DrawLine(vp.MarginLeft(), vp.CurrentY(), vp.PageWidth() - vp.MarginRight(), vp.CurrentY());
    vp.Paragraph(QString());
    vp.Paragraph(item.catalogueName + QStringLiteral(" - ") + item.categoryName);
    vp.Paragraph(QString());

    vp.setFillColour(QColor(Qt::white));
    // The box is centred across the page width: a page 12240 wide puts its left edge at (12240 -
    // 6000) / 2 = 3120.
    vp.DrawPicture(item.picture, (vp.PageWidth() - kPictureWidth) / 2, vp.CurrentY(), kPictureWidth, kPictureHeight, 10,
                   false);
    // CurrentY is moved past the full box height, so the paragraphs that follow start below the
    // picture.
    vp.setCurrentY(vp.CurrentY() + kPictureHeight);

    vp.Paragraph(QString());
    vp.setFontSize(12);
    vp.setFontBold(true);
    vp.Paragraph(item.itemName);
    vp.setFontSize(10);
    vp.setFontBold(false);
    // With an empty part number, "" plus five blanks plus "9.99" trims to "9.99", so no stray
    // padding is printed.
    vp.Paragraph(TrimBlanks(item.partNo + QStringLiteral("     ") + item.price));

    vp.setTextAlign(0);
    vp.Paragraph(QString());
    vp.Paragraph(item.itemText);
    vp.EndDoc();
}

} // namespace kv::viewer
