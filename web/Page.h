#pragma once

// The colours and wallpaper of one kind of generated page, and the style
// sheet it writes into the site folder. The wizard holds six, one per kind.

#include "platform/Result.h"

#include <QString>

namespace kv::web {

enum class PageKind : int {
    Top = 10,      // "top.css"
    Left = 20,     // "left.css"
    Catalogue = 30, // "catalog.css"
    Category = 40, // "category.css"
    Item = 50,     // "item.css"
    Other = 80,    // "other.css": also the heading and alternating row colours
};

// The style sheet's file name of a kind; empty for a code that is none.
QString StyleSheetName(int pageType);

class Page
{
public:
    qint64 LinkColor = 0;         // A:link
    qint64 PrevLinkColor = 0;     // A:visited
    qint64 SelectedLinkColor = 0; // A:active
    qint64 TextColor = 0;
    qint64 Background = 0;        // also the base of the other kind's row colours
    QString WallPaper;            // full path of the background picture; empty for none
    int PageType = 0;             // a PageKind code
    qint64 Heading = 0;           // the other kind's .heading background
    qint64 HeadingColor = 0;      // and its text colour

    // The style sheet's text, CR LF lines: five, or eight for the other kind.
    // The wallpaper is named by its file name made safe for url()
    // (SafePictureFileName) and percent-encoded as a URL path part, so the
    // sheet is plain ASCII; "images/" alone when there is none.
    QString StyleSheet() const;

    // Writes StyleSheet() as `dir`/<the kind's sheet> and copies the
    // wallpaper to `dir`/images/<its safe name>, each whole through
    // platform::writeFileUnsynced. Refuses a blank `dir` or a kind without a
    // sheet, writing nothing. A wallpaper that cannot be read is an error
    // naming it numbered kErrSitePictureUnread (the sheet is still written
    // first); a file that cannot be written is an error with its file
    // error's number, naming the file.
    Result<void> WritePage(const QString &dir) const;
};

} // namespace kv::web
