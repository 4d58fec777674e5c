#pragma once

// The small rules of the main window's lists and captions, as values in and
// values out: the price on a card, the open catalogue's order-form title,
// the window's captions from the company row and where each colour of the
// scheme goes (a category's items per page is catalogue-db/PrintSettings').

#include "catalogue-db/ColourScheme.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace kv::viewer {

// The currency text, a blank and the price as money text: "Rs 5.00".
QString PriceText(const QString &currency, double price);
// The catalogue's OFTitle; "Order Form" when it is empty or Null.
QString OrderFormTitle(const QVariant &ofTitle);

// The window's caption and the two ownership lines of the footer.
struct CompanyCaptions {
    QString caption = QStringLiteral("Kestovar Viewer");
    QString line1 = QStringLiteral("Your Company Title1");
    QString line2 = QStringLiteral("Your Company Title2");
    bool operator==(const CompanyCaptions &) const = default;
};
// From the first CompanyDefault row's PGItemName, Title1 and Title2 (a Null
// as empty); without a row the design texts stay. An empty caption becomes
// "Kestovar Viewer".
struct CompanyRow {
    QVariant pgItemName;
    QVariant title1;
    QVariant title2;
};
CompanyCaptions CaptionsOf(const std::optional<CompanyRow> &row);

// Where the colour scheme's colours go. A part left empty keeps its design
// colour.
struct WindowColours {
    std::optional<qint64> bannerBack; // the banner strip and the logo box
    std::optional<qint64> headerText;
    std::optional<qint64> header1Text;
    std::optional<qint64> sideBarBack;
    std::optional<qint64> contentBack; // the item area and the banner box in it
    std::optional<qint64> cardBack;
    std::optional<qint64> cardSel;
    std::optional<qint64> footerBack; // the footer, the option frame and its buttons
    std::optional<qint64> name1, name1Shadow, name2, name2Shadow;
    qint64 viewBack = 0;
    qint64 viewFont = 0;
    qint64 slideShowBack = 0;
    qint64 slideShowFont = 0;
    // back, selected back, text, selected text
    std::optional<std::array<qint64, 4>> catalogueButtons;
    std::optional<std::array<qint64, 4>> categoryButtons;
};
// The first row of Colors, or the built-in scheme without one, which takes
// the side bar's design colour for the banner strip, the footer, the cards'
// pressed colour and the item viewer's background.
WindowColours ColoursOf(const std::optional<colours::ColourScheme> &scheme, qint64 sideBarDesignColour);

} // namespace kv::viewer
