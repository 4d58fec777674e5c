/*
 * Turns rows and settings read elsewhere into the texts and colours the main window shows: a
 * card's price, the order form's title, the window caption with its footer lines, and the part of
 * the window each scheme colour paints. Each function takes values and returns a value. They share
 * no state, so they can be called in any order.
 */
#include "viewer/logic/BrowseRules.h"

#include "catalogue-db/Numbers.h"

namespace kv::viewer {

QString PriceText(const QString &currency, double price)
{
    return currency + QLatin1Char(' ') + FormatMoney(price);
}

QString OrderFormTitle(const QVariant &ofTitle)
{
    // Null is tested before toString(), so a Null title and an empty one both fall through to the
    // default below.
    const QString title = ofTitle.isNull() ? QString() : ofTitle.toString();
    return title.isEmpty() ? QStringLiteral("Order Form") : title;
}

CompanyCaptions CaptionsOf(const std::optional<CompanyRow> &row)
{
    // The caption and both footer lines start from the struct's design texts, so with no row all
    // three stay as designed.
    CompanyCaptions captions;
    if (row) {
        const auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
        // With a row, a Null field becomes an empty string that replaces the design text. Title1
        // and Title2 can end up blank this way, while an empty caption is restored just below.
        captions.caption = text(row->pgItemName);
        captions.line1 = text(row->title1);
        captions.line2 = text(row->title2);
    }
    // This covers both a Null and an empty PGItemName; with no row the caption already holds the
    // same default.
    if (captions.caption.isEmpty())
        captions.caption = QStringLiteral("Kestovar Viewer");
    return captions;
}

WindowColours ColoursOf(const std::optional<colours::ColourScheme> &scheme, qint64 sideBarDesignColour)
{
    WindowColours c;
    // The built-in scheme sets only these fields. sideBarBack, contentBack, the name colours and
    // both button groups stay empty, so those parts keep their design colours.
    if (!scheme) {
        constexpr qint64 white = 0xFFFFFF;
        c.bannerBack = sideBarDesignColour;
        c.footerBack = sideBarDesignColour;
        c.headerText = white;
        c.header1Text = white;
        // Red C0, green C0, blue FF.
        c.cardBack = 0xFFC0C0;
        c.cardSel = sideBarDesignColour;
        c.viewBack = sideBarDesignColour;
        c.viewFont = white;
        c.slideShowBack = 0;
        c.slideShowFont = white;
        return c;
    }
    // In the order of the Colors table's fields (ColourFieldNames()).
    const colours::ColourScheme &s = *scheme;
    c.bannerBack = s[0];
    c.headerText = s[1];
    c.header1Text = s[2];
    c.sideBarBack = s[3];
    c.contentBack = s[4];
    c.cardBack = s[5];
    c.cardSel = s[6];
    c.footerBack = s[7];
    c.name1 = s[8];
    c.name1Shadow = s[9];
    c.name2 = s[10];
    c.name2Shadow = s[11];
    c.viewBack = s[12];
    c.viewFont = s[13];
    c.slideShowBack = s[14];
    c.slideShowFont = s[15];
    c.catalogueButtons = std::array<qint64, 4>{s[16], s[17], s[18], s[19]};
    c.categoryButtons = std::array<qint64, 4>{s[20], s[21], s[22], s[23]};
    return c;
}

} // namespace kv::viewer
