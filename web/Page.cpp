/*
 * Builds one kind of page's style sheet from its colours and writes it into the site folder, then
 * copies the wallpaper into the images folder. StyleSheetName maps the kind code to the sheet's
 * file name. WritePage checks the folder and the kind, writes the UTF-8 of StyleSheet(), and only
 * then reads and copies the wallpaper. A sheet can therefore be left on disk without its picture.
 */
#include "web/Page.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "web/Colours.h"
#include "web/PictureFileNames.h"
#include "web/SiteErrors.h"

#include <QDir>
#include <QFileInfo>

namespace kv::web {

namespace {

// Each rule of the sheet is followed by this CR LF, so every line of the sheet ends the same way.
const QLatin1String kLineEnd("\r\n");

// The wallpaper's name in the site's images folder; empty for none.
QString wallPaperFileName(const QString &wallPaper)
{
    if (wallPaper.isEmpty())
        return {};
    // Only the last path component is used, e.g. "/home/pics/sky (1).jpg" gives "sky _1_.jpg".
    // StyleSheet and WritePage both go through here, so the url and the copied file agree.
    return SafePictureFileName(QFileInfo(wallPaper).fileName());
}

} // namespace

QString StyleSheetName(int pageType)
{
    // A code equal to no enumerator, such as 60, falls out of the switch and gets the empty name.
    switch (PageKind(pageType)) {
    case PageKind::Top: return QStringLiteral("top.css");
    case PageKind::Left: return QStringLiteral("left.css");
    case PageKind::Catalogue: return QStringLiteral("catalog.css");
    case PageKind::Category: return QStringLiteral("category.css");
    case PageKind::Item: return QStringLiteral("item.css");
    case PageKind::Other: return QStringLiteral("other.css");
    }
    return {};
}

QString Page::StyleSheet() const
{
    QString css;
    css += QLatin1String("A:link{ color: ") + ColorToHTML(LinkColor) + QLatin1String(";}") + kLineEnd;
    css += QLatin1String("A:visited{ color: ") + ColorToHTML(PrevLinkColor) + QLatin1String(";}") + kLineEnd;
    css += QLatin1String(" A:active { color: ") + ColorToHTML(SelectedLinkColor) + QLatin1String(";}") + kLineEnd;
    css += QLatin1String(" BODY,TD,TH,DIV,P { color: ") + ColorToHTML(TextColor)
           + QLatin1String("; font-family: arial,vardana,sans-serif; font-size: 10pt;}") + kLineEnd;
    // The url is a path relative to the sheet: the safe name is also
    // percent-encoded there, so a blank or a letter beyond ASCII reaches the
    // file it names and the sheet stays plain ASCII.
    css += QLatin1String(" BODY {background-color: ") + ColorToHTML(Background)
           + QLatin1String("; background-image:url(\"images/") + PercentEncode(wallPaperFileName(WallPaper))
           + QLatin1String("\"); }") + kLineEnd;
    // Only the Other kind gets these three extra rules, making eight lines instead of five.
    if (PageType == int(PageKind::Other)) {
        css += QLatin1String(" .heading { background-color:") + ColorToHTML(Heading) + QLatin1String("; color:")
               + ColorToHTML(HeadingColor) + QLatin1String("}") + kLineEnd;
        // Both row colours come from Background through Darker, with 10 and 12, so changing
        // Background changes them too.
        css += QLatin1String(" .alter0 { background-color:") + ColorToHTML(Darker(Background, 10))
               + QLatin1String("}") + kLineEnd;
        css += QLatin1String(" .alter1 { background-color:") + ColorToHTML(Darker(Background, 12))
               + QLatin1String("}") + kLineEnd;
    }
    return css;
}

Result<void> Page::WritePage(const QString &dir) const
{
    // A folder that is empty or only blanks is refused before anything is written.
    if (dir.trimmed().isEmpty())
        return Error{ErrFilePathNotFound,
                     QStringLiteral("The style sheet cannot be written: no site folder was given.")};
    const QString sheet = StyleSheetName(PageType);
    // A code with no sheet name writes nothing at all.
    if (sheet.isEmpty())
        return Error{Error::kUnnumbered,
                     QStringLiteral("The style sheet cannot be written: %1 is not a kind of page.").arg(PageType)};

    const QString sheetPath = QDir(dir).filePath(sheet);
    // The sheet is written before the wallpaper is read; a failure keeps the file error's number
    // and adds the sheet's name.
    if (auto written = platform::writeFileUnsynced(sheetPath, StyleSheet().toUtf8()); !written)
        return Error{written.error().number,
                     QStringLiteral("Writing the style sheet %1: %2").arg(sheet, written.error().description)};

    // With no wallpaper nothing is copied, and the sheet's url is just "images/".
    if (!WallPaper.isEmpty()) {
        const QString target = QDir(dir).filePath(QStringLiteral("images/") + wallPaperFileName(WallPaper));
        // Read whole first, so that what could not be read (the user's
        // picture) and what could not be written (the site) are told apart.
        auto bytes = platform::readWholeFile(WallPaper);
        // The sheet is already written here; this number lets the run note the unreadable picture
        // and go on.
        if (!bytes)
            return Error{kErrSitePictureUnread, QStringLiteral("Copying the wallpaper %1 of %2: %3")
                                                    .arg(QDir::toNativeSeparators(WallPaper), sheet,
                                                         bytes.error().description)};
        if (auto written = platform::writeFileUnsynced(target, bytes.value()); !written)
            return Error{written.error().number, QStringLiteral("Copying the wallpaper %1 of %2: %3")
                                                     .arg(QDir::toNativeSeparators(WallPaper), sheet,
                                                          written.error().description)};
    }
    // Success: the sheet, and the wallpaper if any, are both written.
    return {};
}

} // namespace kv::web
