#pragma once

// The web catalogue wizard's rules, without its window: the ten steps and
// their captions, the defaults of the six page kinds and of the fourteen site
// buttons, the wallpaper preview's tiling, the items-per-page key filter, the
// logo and company defaults, the site folder the wizard shows, the gathering
// of the choices into web::SiteOptions, the two folder questions asked before
// the run (and the answers the run then gets), and the run itself on a
// connection of its own for the task runner's worker thread.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "platform/widgets/NumberKeys.h"
#include "web/SiteOptions.h"
#include "web/SiteRun.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

namespace kv::ui {
class UserInterface;
}

namespace kv::htmlwizard {

inline constexpr int kStepCount = 10;
inline constexpr int kLastStep = kStepCount - 1;
inline constexpr int kHelpTopic = 9;
inline constexpr int kPageKinds = 6;
inline constexpr int kDefaultItemsPerPage = 10;

// The window's caption on each step, 0 to 9; empty outside them.
QString StepCaption(int step);

// The step that edits page kind `index` of the six, in the order of the
// wizard's previews (top, left, catalogue, category, item, other): index + 2.
int StepOfPageKind(int index);
// The page kind a step edits, or -1 for a step without one.
int PageKindOfStep(int step);

// The six page kinds as a new wizard starts them: their kind set, the top
// and left frames white on (102, 153, 204), the others black on white with
// blue links, red active links and purple visited links; no wallpaper.
std::array<web::Page, kPageKinds> DefaultPages();

// Which of a page kind's colours a click on the preview chooses.
enum class ColourPart { Text, Link, ActiveLink, VisitedLink, Background };
qint64 ColourOf(const web::Page &page, ColourPart part);
void SetColour(web::Page &page, ColourPart part, qint64 value);

// The site's buttons: the caption the wizard lists and the picture a new
// wizard starts with, in the site's order.
struct SiteButton {
    QString caption;
    QString defaultFile;
};
const std::array<SiteButton, web::kButtonPictures> &SiteButtons();
// Each button's default picture: `programFolder`/data/images/<file>.
std::array<QString, web::kButtonPictures> DefaultButtonImages(const QString &programFolder);

// The wallpaper preview: a picture smaller than the box in at least one
// direction is repeated at its own size from the top left, columns 0 to
// round(W / w) and rows 0 to round(H / h), halves to even; a picture with no
// size, or at least as large as the box both ways, draws nothing.
struct TileGrid {
    int columns = 0;
    int rows = 0;
    int copies() const { return columns * rows; }
};
TileGrid WallpaperTiles(QSize picture, QSize box);
// Where each copy is drawn, row by row.
QList<QPoint> WallpaperTilePositions(QSize picture, QSize box);

// The keys of the items-per-page box, a number box's (NumberKeys.h): a typed
// digit, the decimal point, Esc, Enter and Backspace; any other typed
// character and every shortcut is dropped. A key that types nothing (an
// arrow, Delete, Tab) passes.
inline constexpr NumberKeys kItemsPerPageKeys{.minus = false, .enter = true, .shortcuts = false};

// The logo path step 1 starts with: the company defaults' LogoImage, or the
// splash picture beside the program for the exact marker "$$KVOLOGO$$".
QString LogoDefault(const QString &storedLogoImage, const QString &programFolder);

// What step 1 takes from the database: the catalogue's company name and the
// company defaults' logo (Null reads as empty; no row, empty).
struct CompanyDefaults {
    QString companyName;
    QString logoImage;
};
Result<CompanyDefaults> ReadStepOneDefaults(db::Database &db, int catalogCode);

// The base folder a site goes under: the one chosen, or the data folder the
// picker starts on when none was chosen (never an empty path). The data
// folder, not the program's: installed, the program's cannot be written.
QString BaseFolder(const QString &chosen, const QString &dataFolder);
// The site folder the wizard shows for that base folder and catalogue.
QString SiteFolderShown(const QString &chosenBase, const QString &dataFolder, int catalogCode);

// The folder of the site templates beside the program: "Data", or a folder
// whose name differs from it only in case.
QString TemplateFolder(const QString &programFolder);

// Everything the wizard holds when Finish is pressed.
struct WizardChoices {
    int catalogCode = 0;
    QString catalogName;
    web::MailMode mail = web::MailMode::Client;
    QString companyName;
    QString logoPath;    // the logo file; empty for none
    QString welcomeText; // as typed
    std::array<web::Page, kPageKinds> pages = DefaultPages();
    std::array<QString, web::kButtonPictures> buttonImages;
    QString itemsPerPageText = QString::number(kDefaultItemsPerPage);
    QString chosenBaseFolder; // empty until a folder was chosen
};

// The options of the run, with the logo loaded from its file. A logo that
// cannot be loaded leaves the site without one and is told in `logoFailure`.
// The templates come from the program's folder; a site with no folder
// chosen goes under the data folder.
web::SiteOptions GatherSiteOptions(const WizardChoices &choices, const QString &programFolder,
                                   const QString &dataFolder, QString *logoFailure = nullptr);

// The folder questions asked before the run, in order: the base folder is
// missing; the site folder exists already.
QList<web::SiteQuestion> FolderQuestions(const web::SiteOptions &options);

// The answers the run's own questions get: Yes for a question the user
// answered Yes before it started, No for anything else.
struct FolderAnswers {
    QList<web::SiteQuestion> yes;
    bool answer(web::SiteQuestion question) const { return yes.contains(question); }
};

// The checks and questions before the run, on the window's thread: the
// items per page and the site folder's refusals are told as critical
// messages; each folder question is asked Yes/No without icon under the
// program's title. Nothing when the run must not start.
std::optional<FolderAnswers> PrepareRun(const web::SiteOptions &options, ui::UserInterface &ui);

// The run on a database connection of its own (opened read-only from
// `databasePath`, with the key when the file needs it), for the task runner's
// worker thread.
Result<web::SiteReport> RunOnOwnConnection(const web::SiteOptions &options, const QString &databasePath,
                                           const FolderAnswers &answers,
                                           const std::function<void(const web::SiteProgress &)> &progress,
                                           const std::atomic<bool> *cancel);

// The closing question and its title.
QString FinishedQuestion();
QString FinishedTitle();
// "There are no catalogue created..." and "Please Select Catalogue".
QString NoCatalogueMessage();
QString SelectCatalogueMessage();
// The pictures that could not be made (the run's lines, each saying what
// the site shows instead, and a logo that could not be read), for the
// message after the run; empty when there are none.
QString PictureFailuresText(const QStringList &failures);

// Opens the finished site's index page in the desktop's browser; tests
// replace it to record the page instead.
using PageOpener = std::function<bool(const QUrl &page)>;
PageOpener &SitePageOpener();
// Opens `indexPage`; when nothing could open it the user is told where it is.
void OpenSitePage(const QString &indexPage, ui::UserInterface &ui);

} // namespace kv::htmlwizard
