/*
 * Rules behind the HTML wizard: step captions and the mapping between steps and page kinds,
 * default page colours and button pictures, wallpaper tiling, defaults read from the database, and
 * the gathering of choices into site options. A run goes through GatherSiteOptions, then
 * PrepareRun, then RunOnOwnConnection. PrepareRun checks the options and asks the folder
 * questions. RunOnOwnConnection opens its own read-only connection and replays the recorded
 * answers to generateSite. OpenSitePage then shows the index through a local preview that lives
 * until the program quits.
 */
#include "builder/website/HtmlWizardRules.h"

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/Rounding.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/ui/UserInterface.h"
#include "web/SitePictures.h"
#include "web/preview/SitePreview.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace kv::htmlwizard {

namespace {

// Packs red into the low byte, green above it and blue above that; for example rgb(102,153,204) =
// 102 + 153*256 + 204*65536 = 13408614.
constexpr qint64 rgb(int red, int green, int blue)
{
    return qint64(red) + 256 * qint64(green) + 65536 * qint64(blue);
}

constexpr qint64 kFrameBlue = rgb(102, 153, 204);
constexpr qint64 kWhite = rgb(255, 255, 255);
constexpr qint64 kBlack = rgb(0, 0, 0);
constexpr qint64 kBlue = rgb(0, 0, 255);
constexpr qint64 kRed = rgb(255, 0, 0);
constexpr qint64 kPurple = rgb(128, 0, 128);

// Index order of the page steps: page index i is shown at step i + 2, and the first two entries
// get the frame colours in DefaultPages.
constexpr web::PageKind kKinds[kPageKinds] = {web::PageKind::Top,      web::PageKind::Left,
                                              web::PageKind::Catalogue, web::PageKind::Category,
                                              web::PageKind::Item,     web::PageKind::Other};

} // namespace

QString StepCaption(int step)
{
    static const QStringList captions = {
        QStringLiteral("Internet HTML Wizard"),
        QStringLiteral("Internet HTML Wizard - Page Format "),
        QStringLiteral("Internet HTML Wizard - Top Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Left Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Catalogue Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Category Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Item Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Other Page Configuration"),
        QStringLiteral("Internet HTML Wizard - Button's Image Configuration"),
        QStringLiteral("Internet HTML Wizard"),
    };
    // Steps outside 0 to 9 give an empty caption.
    return step >= 0 && step < captions.size() ? captions[step] : QString();
}

int StepOfPageKind(int index)
{
    // Page kind index i is shown at step i + 2, after the two opening steps; PageKindOfStep undoes
    // this.
    return index + 2;
}

int PageKindOfStep(int step)
{
    // Steps before 2 or past the page steps give -1; for example step 4 gives index 2, the
    // Catalogue page.
    return step >= 2 && step < 2 + kPageKinds ? step - 2 : -1;
}

std::array<web::Page, kPageKinds> DefaultPages()
{
    std::array<web::Page, kPageKinds> pages;
    for (int i = 0; i < kPageKinds; ++i) {
        web::Page &p = pages[i];
        p.PageType = int(kKinds[i]);
        // The first two pages get the frame colours: blue background, with text and every link
        // white. The rest are white with black text and blue, red and purple links.
        const bool frame = i < 2;
        p.Background = frame ? kFrameBlue : kWhite;
        p.TextColor = frame ? kWhite : kBlack;
        p.LinkColor = frame ? kWhite : kBlue;
        p.SelectedLinkColor = frame ? kWhite : kRed;
        p.PrevLinkColor = frame ? kWhite : kPurple;
        p.WallPaper.clear();
    }
    return pages;
}

qint64 ColourOf(const web::Page &page, ColourPart part)
{
    switch (part) {
    case ColourPart::Text:
        return page.TextColor;
    case ColourPart::Link:
        return page.LinkColor;
    case ColourPart::ActiveLink:
        return page.SelectedLinkColor;
    case ColourPart::VisitedLink:
        return page.PrevLinkColor;
    case ColourPart::Background:
        return page.Background;
    }
    // A part value outside the listed ones gives 0.
    return 0;
}

void SetColour(web::Page &page, ColourPart part, qint64 value)
{
    switch (part) {
    case ColourPart::Text:
        page.TextColor = value;
        break;
    case ColourPart::Link:
        page.LinkColor = value;
        break;
    case ColourPart::ActiveLink:
        page.SelectedLinkColor = value;
        break;
    case ColourPart::VisitedLink:
        page.PrevLinkColor = value;
        break;
    case ColourPart::Background:
        page.Background = value;
        break;
    }
}

const std::array<SiteButton, web::kButtonPictures> &SiteButtons()
{
    // Each button's caption paired with its picture's file name.
    static const std::array<SiteButton, web::kButtonPictures> buttons = {{
        {QStringLiteral("Add To Cart"), QStringLiteral("addtocart.gif")},
        {QStringLiteral("Back"), QStringLiteral("back.gif")},
        {QStringLiteral("Close"), QStringLiteral("close.gif")},
        {QStringLiteral("Empty Cart"), QStringLiteral("emptycart.gif")},
        {QStringLiteral("E-Mail Order"), QStringLiteral("mailorder.gif")},
        {QStringLiteral("View Cart"), QStringLiteral("viewcart.gif")},
        {QStringLiteral("View Details"), QStringLiteral("viewdetails.gif")},
        {QStringLiteral("Search"), QStringLiteral("search.gif")},
        {QStringLiteral("Home"), QStringLiteral("home.gif")},
        {QStringLiteral("Categories"), QStringLiteral("categories.gif")},
        {QStringLiteral("Contact Us"), QStringLiteral("contactus.gif")},
        {QStringLiteral("Order"), QStringLiteral("order.gif")},
        {QStringLiteral("Next"), QStringLiteral("next.gif")},
        {QStringLiteral("Previous"), QStringLiteral("prev.gif")},
    }};
    return buttons;
}

std::array<QString, web::kButtonPictures> DefaultButtonImages(const QString &programFolder)
{
    // The default pictures are looked up in the template folder beside the program.
    return web::DefaultButtonPictures(TemplateFolder(programFolder));
}

TileGrid WallpaperTiles(QSize picture, QSize box)
{
    const int w = picture.width(), h = picture.height();
    // No tiling for a picture with no area, or for one that already covers the box in both
    // directions.
    if (w <= 0 || h <= 0 || (w >= box.width() && h >= box.height()))
        return {};
    // The last index is the quotient rounded, so a column or row may hang
    // past the box's edge; the box clips it.
    const auto last = [](int outer, int inner) { return int(RoundHalfEven(double(std::max(outer, 0)) / inner)); };
    // Example: a 30-wide picture in a 100-wide box gives 100/30 = 3.33, rounded to 3, so 4 columns
    // at x 0, 30, 60 and 90. A 45-wide picture gives 2.22, rounded to 2, so 3 columns reaching x
    // 135.
    return {last(box.width(), w) + 1, last(box.height(), h) + 1};
}

QList<QPoint> WallpaperTilePositions(QSize picture, QSize box)
{
    // Row by row, left to right, each copy at its column and row times the picture's width and
    // height.
    const TileGrid grid = WallpaperTiles(picture, box);
    QList<QPoint> at;
    at.reserve(grid.copies());
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            at << QPoint(c * picture.width(), r * picture.height());
    return at;
}

QString LogoDefault(const QString &storedLogoImage, const QString &programFolder)
{
    // The stored value $$KVOLOGO$$ stands for splash.jpg in the program's folder; any other value
    // is returned as it is.
    if (storedLogoImage == QLatin1String("$$KVOLOGO$$"))
        return QDir(programFolder).filePath(QStringLiteral("splash.jpg"));
    return storedLogoImage;
}

Result<CompanyDefaults> ReadStepOneDefaults(db::Database &db, int catalogCode)
{
    CompanyDefaults defaults;
    // A catalogue with no company is not an error; the name then stays empty.
    const auto company = catalogue::ReadCatalogueCompany(db, catalogCode, false);
    if (!company)
        return company.error();
    if (company.value())
        defaults.companyName = company.value()->name;
    // The company default with the lowest Code supplies the logo; an empty table leaves it empty.
    const auto rs = db.openRecordset(QStringLiteral("SELECT LogoImage FROM CompanyDefault ORDER BY Code LIMIT 1"),
                                     {}, db::RecordsetType::Snapshot);
    // A failed query returns the database's last error, not partly filled defaults.
    if (!rs)
        return db.lastError();
    if (rs->hasCurrent())
        defaults.logoImage = rs->text(QStringLiteral("LogoImage"));
    return defaults;
}

QString BaseFolder(const QString &chosen, const QString &dataFolder)
{
    // An empty choice means the data folder.
    return chosen.isEmpty() ? dataFolder : chosen;
}

QString SiteFolderShown(const QString &chosenBase, const QString &dataFolder, int catalogCode)
{
    return web::SiteFolderFor(BaseFolder(chosenBase, dataFolder), catalogCode);
}

QString TemplateFolder(const QString &programFolder)
{
    // "Data" beside the program, found without regard to case.
    const QDir dir(programFolder);
    const QString designed = QStringLiteral("Data");
    // The exact name is tried first. Otherwise the first directory in the listing whose name
    // matches without regard to case is used. With neither, the Data path is returned although it
    // does not exist.
    if (QFileInfo(dir.filePath(designed)).isDir())
        return dir.filePath(designed);
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.compare(designed, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(designed);
}

web::SiteOptions GatherSiteOptions(const WizardChoices &choices, const QString &programFolder,
                                   const QString &dataFolder, QString *logoFailure)
{
    web::SiteOptions o;
    o.catalogCode = choices.catalogCode;
    o.catalogName = choices.catalogName;
    // Made absolute and cleaned, so the site folder derived from it and the folder questions see
    // one form of the path.
    o.baseFolder = QDir::cleanPath(QFileInfo(BaseFolder(choices.chosenBaseFolder, dataFolder)).absoluteFilePath());
    o.siteFolder = web::SiteFolderFor(o.baseFolder, choices.catalogCode);
    o.itemsPerPageText = choices.itemsPerPageText;
    o.mail = choices.mail;
    o.companyName = choices.companyName;
    o.welcomeText = choices.welcomeText;
    // A logo that fails to load leaves companyLogo unset. When the caller passed logoFailure, the
    // failure is also described there, naming the path; gathering goes on either way.
    if (!choices.logoPath.isEmpty()) {
        auto logo = imaging::loadPicture(choices.logoPath);
        if (logo)
            o.companyLogo = std::move(logo).value();
        else if (logoFailure)
            *logoFailure = QStringLiteral("Company logo %1: %2")
                               .arg(QDir::toNativeSeparators(choices.logoPath), logo.error().description);
    }
    o.buttonImages = choices.buttonImages;
    o.pages = choices.pages;
    // Page types are set from kKinds whatever the choices hold, so each position keeps its own
    // kind.
    for (int i = 0; i < kPageKinds; ++i)
        o.pages[i].PageType = int(kKinds[i]);
    o.dataFolder = TemplateFolder(programFolder);
    return o;
}

QList<web::SiteQuestion> FolderQuestions(const web::SiteOptions &options)
{
    QList<web::SiteQuestion> asked;
    // A missing base folder is asked about first, then an existing site folder that would be
    // overwritten.
    if (!QFileInfo(options.baseFolder).isDir())
        asked << web::SiteQuestion::CreateBaseFolder;
    if (QFileInfo(options.siteFolder).isDir())
        asked << web::SiteQuestion::OverwriteSiteFolder;
    return asked;
}

std::optional<FolderAnswers> PrepareRun(const web::SiteOptions &options, ui::UserInterface &ui)
{
    // Items per page and the site folder are checked before any question is asked; a failure is
    // shown as critical and ends with nullopt.
    if (const auto perPage = web::ItemsPerPage(options.itemsPerPageText); !perPage) {
        ui.message(perPage.error().description, ui::Icon::Critical);
        return std::nullopt;
    }
    if (const auto folder = web::CheckSiteFolder(options); !folder) {
        ui.message(folder.error().description, ui::Icon::Critical);
        return std::nullopt;
    }
    FolderAnswers answers;
    // Any answer but Yes ends with nullopt. Each Yes is recorded so the run can answer the same
    // question later without the interface.
    for (const web::SiteQuestion question : FolderQuestions(options)) {
        if (ui.ask(web::SiteQuestionText(question), ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes)
            return std::nullopt;
        answers.yes << question;
    }
    return answers;
}

Result<web::SiteReport> RunOnOwnConnection(const web::SiteOptions &options, const QString &databasePath,
                                           const FolderAnswers &answers,
                                           const std::function<void(const web::SiteProgress &)> &progress,
                                           const std::atomic<bool> *cancel)
{
    // A connection belongs to the thread that opened it; the builder's own
    // stays with its window.
    CatalogueOpening opening = OpenCatalogueDatabase(databasePath, Sharing::Shared, false, Access::ReadOnly, true);
    // The database is opened shared and read only; a failure to open it is returned as the run's
    // error.
    if (!opening.database)
        return opening.database.error();
    // Owned here, so the connection is released when the function returns, after generateSite has
    // finished.
    const std::unique_ptr<db::Database> database = std::move(opening.database).value();
    web::SiteCallbacks callbacks;
    // The lambda holds a copy of the answers, so questions from generateSite are answered without
    // the interface.
    callbacks.ask = [answers](web::SiteQuestion question) { return answers.answer(question); };
    callbacks.progress = progress;
    callbacks.cancel = cancel;
    return web::generateSite(options, *database, callbacks);
}

QString FinishedQuestion()
{
    return QStringLiteral("HTML Creation Finished \r\nDo you want to open HTML Catalogue in your browser?");
}

QString FinishedTitle()
{
    return QStringLiteral("Brindlo HTML Wizard");
}

QString NoCatalogueMessage()
{
    return QStringLiteral("There are no catalogue created...");
}

QString SelectCatalogueMessage()
{
    return QStringLiteral("Please Select Catalogue");
}

QString PictureFailuresText(const QStringList &failures)
{
    // No failures give an empty text, so the caller can skip the message.
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Some pictures of the site could not be made:\r\n\r\n")
           + failures.join(QStringLiteral("\r\n"));
}

PageOpener &SitePageOpener()
{
    // Returned by reference, so it can be replaced; by default it opens the URL with the desktop's
    // handler.
    static PageOpener opener = [](const QUrl &page) { return QDesktopServices::openUrl(page); };
    return opener;
}

namespace {

// The preview of the last site opened. It serves while the builder runs, as
// the browser keeps reading the site's pages and pictures after the wizard
// has closed, and goes when the program ends.
web::SitePreview &sitePreview()
{
    // Made once on first use and deleted at aboutToQuit rather than at static destruction; the
    // application object must exist at first use for that deletion to be connected.
    static web::SitePreview *preview = [] {
        auto *made = new web::SitePreview;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [made] { delete made; });
        return made;
    }();
    return *preview;
}

} // namespace

void OpenSitePage(const QString &indexPage, ui::UserInterface &ui)
{
    // Browsers refuse a page from the disk its frames' calls to their parent,
    // which every page of the site makes, so the site is shown served from
    // this machine; a preview that cannot start leaves the file itself.
    const QFileInfo index(indexPage);
    // The file URL is the fallback; a preview that starts replaces it with its URL for the index's
    // file name.
    QUrl page = QUrl::fromLocalFile(indexPage);
    // The preview serves the folder holding the index page.
    if (auto served = sitePreview().start(index.absolutePath()))
        page = sitePreview().urlOf(index.fileName());
    // An opener that returns false leads to the critical message naming the local file.
    if (SitePageOpener()(page))
        return;
    ui.message(QStringLiteral("No program to show the web page was found. The page is '%1'.")
                   .arg(QDir::toNativeSeparators(indexPage)),
               ui::Icon::Critical);
}

} // namespace kv::htmlwizard
