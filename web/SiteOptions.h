#pragma once

// What one generation of a catalogue's web site is asked to do: the wizard's
// choices, gathered so the run needs no window.

#include "web/Page.h"

#include <QImage>
#include <QString>

#include <array>

namespace kv::web {

enum class MailMode { Client, Server }; // "Local Client - TEXT", "Server Side HTML "

inline constexpr int kButtonPictures = 14;

struct SiteOptions {
    int catalogCode = 0;
    QString catalogName;      // the catalogue's name as the wizard lists it
    QString baseFolder;       // the folder chosen in the wizard (absolute)
    QString siteFolder;       // SiteFolderFor(baseFolder, catalogCode) unless the user typed another
    QString itemsPerPageText; // as typed; ItemsPerPage() reads it
    MailMode mail = MailMode::Client;
    QString companyName;      // the top frame's company name, as typed
    QString welcomeText;      // as typed: escaped, then its line breaks become <BR>
    QImage companyLogo;       // the logo the wizard shows; null for none
    std::array<QString, kButtonPictures> buttonImages; // source files of the 14 buttons, in the site's order
    std::array<Page, 6> pages; // top, left, catalogue, category, item, other (PageType set)
    QString dataFolder;       // the templates and images/noitemimage.jpg (names found without regard to case)
    int pictureThreads = 0;   // worker threads making the item pictures; 0: as many as suit the machine
};

// The base folder, "/", "HTML" and the catalogue's code in four digits.
QString SiteFolderFor(const QString &baseFolder, int catalogCode);

// The items per page the text gives: its leading number rounded half to
// even; an error ("Items per page must be a whole number from 1 to 32767.")
// when that is below 1 or above 32767.
Result<int> ItemsPerPage(const QString &text);

} // namespace kv::web
