/*
 * Generates a catalogue's web site in one run. generateSite checks the site folder and the items
 * per page, asks the user about a missing base folder or an existing site folder through the
 * callbacks, prepares a SiteMove and hands the work to Run. Run first reads the catalogue, its
 * categories and every template, so a missing one changes nothing on disk. It then writes each
 * part into the move's work folder and finally has the move put the whole site in place. Step
 * failures are named through stepFailed, unreadable pictures become report lines, and cancellation
 * is checked between steps and between categories until the move begins.
 */
#include "web/SiteRun.h"

#include "catalogue-db/FileHelpers.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "web/CategoryPages.h"
#include "web/Page.h"
#include "web/PictureFileNames.h"
#include "web/SiteMove.h"
#include "web/SitePictures.h"
#include "web/TemplatePages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace kv::web {

namespace {

// Ends each category's row in the menu page.
const QString kCrLf = QStringLiteral("\r\n");

// Each refusal carries kErrSiteFolderRefused and the folder as the user typed it, shown with
// native separators, followed by the rule it broke.
Error refused(const QString &folder, const QString &rule)
{
    return Error{kErrSiteFolderRefused,
                 QStringLiteral("The web site cannot be written into the folder \"%1\": %2")
                     .arg(QDir::toNativeSeparators(folder), rule)};
}

Error cancelledError()
{
    return Error{kErrSiteCancelled, QStringLiteral("The web site generation was cancelled.")};
}

// A failure of one step, named for the user; a cancel passes as it is.
Error stepFailed(const QString &step, const Error &error)
{
    // Passed unchanged, so the caller still sees kErrSiteCancelled with its fixed message rather
    // than one wrapped in a step name.
    if (error.number == kErrSiteCancelled)
        return error;
    // The number is kept and only the description gains the step, for example "Writing the index
    // page failed: " followed by the cause.
    return Error{error.number, QStringLiteral("%1 failed: %2").arg(step, error.description)};
}

// Makes exactly one level with mode 0755, through the opened parent. A parent that cannot be
// opened, including a missing one, is a write error, so no missing levels above are made.
Result<void> makeFolder(const QString &path)
{
    const QFileInfo info(path);
    const platform::Folder parent(info.path());
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    // An existing entry is not an error here. The check below still requires it to be a folder, so
    // a file of that name gives ENOTDIR.
    if (const platform::Done made = parent.makeFolder(QFile::encodeName(info.fileName()).constData(), 0755);
        !made && made.cause() != EEXIST)
        return made.error(path);
    if (!QFileInfo(path).isDir())
        return fileError(path, ENOTDIR, FileAccess::Write);
    return {};
}

// The site's files are many and are made again by the next run: written
// whole through a renamed temporary file, without a flush per file.
Result<void> writeSiteText(const QString &path, const QString &text)
{
    // Written as UTF-8 bytes.
    return platform::writeFileUnsynced(path, text.toUtf8());
}

// The texts of the run's fixed files, kept until the page is filled.
struct Templates {
    // Filled during the reading phase of run(), before any writing. main stays empty when its
    // template is missing.
    QString index, top, contact, main, showFull;
    QString mailer; // filled already: the recipient is known before anything is deleted
};

// Holds one generation's state. The options, database, callbacks and move are held by reference
// and must outlive the Run. m_report gathers counts and failure lines across every step and is
// returned by run().
class Run
{
public:
    // Writes the site into the move's folder for it and, once it is whole,
    // has the move put it in place of `siteFolder`.
    Run(const SiteOptions &options, db::Database &db, const SiteCallbacks &callbacks, SiteMove &move,
        QString siteFolder)
        : m_options(options), m_db(db), m_callbacks(callbacks), m_move(move), m_site(move.newSite()),
          m_target(std::move(siteFolder))
    {
    }

    Result<SiteReport> run(int itemsPerPage);

private:
    // Every path is built under m_site, the move's work folder, and never under m_target. Nothing
    // the steps write touches the live site before moveIntoPlace.
    QString sitePath(const QString &name) const { return m_site + QLatin1Char('/') + name; }

    // The cancel flag is optional. With no atomic given, the run cannot be cancelled.
    bool cancelled() const { return m_callbacks.cancel && m_callbacks.cancel->load(); }

    void step(const QString &label)
    {
        m_progress.step = label;
        report();
    }
    void report() const
    {
        // The callback is optional, and when present it receives the whole counters each time, not
        // only the one that changed.
        if (m_callbacks.progress)
            m_callbacks.progress(m_progress);
    }

    // The template's text; an error naming it when it is missing.
    Result<QString> readTemplate(const QString &name) const
    {
        // TemplatePath finds the file whatever the case of its name. Its error is passed on with
        // its number, which lets run() treat ErrFileMissing for main.html apart from other
        // failures.
        const auto path = TemplatePath(m_options.dataFolder, name);
        if (!path)
            return path.error();
        return ReadTextFile(path.value());
    }

    Result<void> prepareFolder();
    Result<void> moveIntoPlace();
    Result<void> indexPage(const SiteCatalogue &catalogue, const QString &templ, const QString &mailer);
    Result<void> styleSheets();
    Result<void> categories(const std::vector<SiteCategory> &categories, const QString &showFull, int itemsPerPage);
    Result<QString> pictureTag(const QString &file, const QByteArray &bytes, const QString &target,
                               const QString &tag, const QString &what);

    const SiteOptions &m_options;
    db::Database &m_db;
    const SiteCallbacks &m_callbacks;
    SiteMove &m_move;
    const QString m_site;   // the folder every step writes the new site into
    const QString m_target; // the site folder
    SiteProgress m_progress;
    SiteReport m_report;
    QString m_searchScript;
    CatalogueTags m_tags; // what the banner and logo pictures made
};

Result<void> Run::prepareFolder()
{
    // Only the images folder is made. Its parent m_site must already exist, since makeFolder makes
    // a single level.
    return makeFolder(sitePath(QStringLiteral("images")));
}

Result<void> Run::moveIntoPlace()
{
    // The move's tidy-up notes land in the report's failures, and the placed callback is told of
    // each rename.
    return m_move.putInPlace(m_callbacks.placed, &m_report.failures);
}

// The tag of a catalogue picture, or nothing (with a note) when its source
// cannot be read; an error when the picture cannot be written.
Result<QString> Run::pictureTag(const QString &file, const QByteArray &bytes, const QString &target,
                                const QString &tag, const QString &what)
{
    // A blank or whitespace-only path with no stored bytes means no picture: an empty tag and no
    // note.
    if (file.trimmed().isEmpty() && bytes.isEmpty())
        return QString();
    if (auto saved = SaveAsJpeg(file, bytes, target); !saved) {
        // Any error other than an unreadable source, such as a write failure, ends the run.
        if (saved.error().number != kErrSitePictureUnread)
            return saved.error();
        // An unreadable source only drops the tag, so the pages that use it leave the picture out,
        // and the report gets a line.
        m_report.failures << QStringLiteral("%1: %2").arg(what, saved.error().description);
        return QString();
    }
    return tag;
}

Result<void> Run::indexPage(const SiteCatalogue &catalogue, const QString &templ, const QString &mailer)
{
    // The mailer, already filled with the recipient, is written first, then del.gif is copied.
    // Either failure ends the step before any picture is made.
    if (auto written = writeSiteText(sitePath(QStringLiteral("emailscript.asp")), mailer); !written)
        return written;
    if (auto copied = CopyTemplate(m_options.dataFolder, QStringLiteral("images/del.gif"), m_site); !copied)
        return copied;
    CatalogueTags &tags = m_tags;
    auto banner = pictureTag(catalogue.bannerImage, catalogue.bannerBytes, sitePath(QStringLiteral("images/catalogbanner.jpg")),
                             QStringLiteral("<img src='./images/catalogbanner.jpg' border=1>"),
                             QStringLiteral("The catalogue's banner"));
    if (!banner)
        return banner.error();
    // Kept in m_tags as well, because FillMainPage in a later step needs the same banner and logo
    // tags.
    tags.banner = std::move(banner).value();
    auto logo = pictureTag(catalogue.logoImage, catalogue.logoBytes, sitePath(QStringLiteral("images/cataloglogo.jpg")),
                           QStringLiteral("<img src='./images/cataloglogo.jpg' border=1>"),
                           QStringLiteral("The catalogue's logo"));
    if (!logo)
        return logo.error();
    tags.logo = std::move(logo).value();
    return writeSiteText(sitePath(QStringLiteral("index.html")),
                         FillIndexPage(templ, m_options.catalogName, catalogue, m_options.mail, tags));
}

Result<void> Run::styleSheets()
{
    // Returns the first page whose PageType matches, as a pointer into m_options.pages, which
    // stays valid while the options do. It returns null when no page matches.
    const auto pageOf = [this](PageKind kind) -> const Page * {
        for (const Page &page : m_options.pages)
            if (page.PageType == int(kind))
                return &page;
        return nullptr;
    };
    const Page *left = pageOf(PageKind::Left);
    // The style sheets are written in this order. A kind with no page ends the run with an
    // unnumbered error, and the sheets after it are not written.
    for (const PageKind kind : {PageKind::Top, PageKind::Left, PageKind::Category, PageKind::Catalogue, PageKind::Item,
                                PageKind::Other}) {
        const Page *found = pageOf(kind);
        if (!found)
            return Error{Error::kUnnumbered, QStringLiteral("No colours were given for the style sheet %1.")
                                                 .arg(StyleSheetName(int(kind)))};
        // A copy, so overriding the heading colours below leaves the options unchanged.
        Page page = *found;
        if (kind == PageKind::Other && left) {
            // The other pages' headings take the menu frame's colours.
            page.Heading = left->Background;
            page.HeadingColor = left->TextColor;
        }
        if (auto written = page.WritePage(m_site); !written) {
            // A wallpaper that cannot be read only leaves the page without
            // its background; anything that could not be written ends the run.
            if (written.error().number != kErrSitePictureUnread)
                return written;
            m_report.failures << QStringLiteral("The wallpaper of %1: %2")
                                     .arg(StyleSheetName(int(kind)), written.error().description);
        }
    }
    return {};
}

Result<void> Run::categories(const std::vector<SiteCategory> &categories, const QString &showFull, int itemsPerPage)
{
    QString menu;
    // Space is reserved for the fixed markup plus about 200 characters per category row, so the
    // menu is not reallocated in the loop.
    menu.reserve(1024 + qsizetype(categories.size()) * 200);
    menu += QLatin1String("<html><head><base target=main><LINK REL=stylesheet HREF='left.css' TYPE='text/css'></head>"
                          "<body class=menu><table align='left' width='100%'>");
    m_progress.categories = int(categories.size());
    m_progress.categoriesDone = 0;
    // The home and categories buttons appear only when there are categories. An empty catalogue
    // gets a menu with an empty table.
    if (!categories.empty()) {
        menu += QLatin1String("<tr><td><a href='main.html' ><img src='./images/home.gif' border=0 ></a></td></tr>"
                              "<tr><td><a href='javascript:void(0)' onclick=\"alert('Please browse through categories "
                              "shown below')\" ><img src='./images/categories.gif' border=0 ></a></td></tr>");
    }
    // One CategoryPagesRun serves every category. Through the pointers, its search script and
    // failures accumulate across categories into this Run's members.
    CategoryPagesRun pages;
    pages.siteFolder = m_site;
    pages.showFullTemplate = showFull;
    pages.itemsPerPage = itemsPerPage;
    pages.searchScript = &m_searchScript;
    pages.failures = &m_report.failures;
    pages.cancel = m_callbacks.cancel;
    // Set only when positive, so 0 leaves CategoryPagesRun's own default number of threads.
    if (m_options.pictureThreads > 0)
        pages.pictureThreads = m_options.pictureThreads;
    pages.itemProgress = [this](int done, int total) {
        m_progress.itemsDone = done;
        m_progress.items = total;
        report();
    };
    // run() already checked that this file exists. Its error is still returned here instead of
    // going on without a default picture.
    if (const auto picture = TemplatePath(m_options.dataFolder, QStringLiteral("images/noitemimage.jpg")))
        pages.defaultPicture = picture.value();
    else
        return picture.error();

    for (const SiteCategory &category : categories) {
        // Checked before each category, so a cancel leaves the pages of the categories already
        // written in the work folder and puts nothing in place.
        if (cancelled())
            return cancelledError();
        menu += QLatin1String("<tr><td noWrap>&nbsp;&nbsp;<img src = ./images/ctgbullet.gif>&nbsp;<a href='");
        // The link leads to the category's first page, named Code7 of its code followed by
        // "_1.html".
        menu += Code7(category.code);
        menu += QLatin1String("_1.html' target='main'><b><i>");
        menu += HtmlText(category.name);
        menu += QLatin1String("</i></b></a></td></tr>");
        menu += kCrLf;
        // The item counters are cleared before each category, so the progress never shows the
        // previous category's items under the new label.
        m_progress.itemsDone = 0;
        m_progress.items = 0;
        step(QStringLiteral("Writing the pages of the category %1").arg(category.name));
        auto done = PrepareCtgHTML(m_db, category, pages);
        if (!done)
            return done.error();
        // Totals are added only after a category succeeds. A failed category ends the run, and its
        // counts are not added.
        m_report.pages += done->pages;
        m_report.items += done->items;
        ++m_report.categories;
        ++m_progress.categoriesDone;
        report();
    }
    if (!categories.empty()) {
        menu += QLatin1String("<tr><td><a href='contactus.html' ><img src='./images/contactus.gif' border=0 ></a></td></tr>"
                              "<tr><td><a href='viewcart.html' ><img src='./images/order.gif' border=0 ></a></td></tr>");
    }
    menu += QLatin1String("</table></body></html>");
    // The menu is written after every category's pages, so each link it holds leads to a page
    // already in the work folder.
    return writeSiteText(sitePath(QStringLiteral("menu.html")), menu);
}

Result<SiteReport> Run::run(int itemsPerPage)
{
    // Everything read before anything is deleted: a missing catalogue or
    // template leaves an earlier site as it was.
    QString label = QStringLiteral("Reading the catalogue");
    step(label);
    auto catalogue = ReadSiteCatalogue(m_db, m_options.catalogCode);
    if (!catalogue)
        return stepFailed(label, catalogue.error());
    // The read succeeded, but no row has this code. It is reported under the same reading step
    // with an unnumbered error.
    if (!catalogue->has_value())
        return stepFailed(label, Error{Error::kUnnumbered, QStringLiteral("The catalogue %1 is not in the database.")
                                                               .arg(m_options.catalogCode)});
    auto categoryRows = ReadSiteCategories(m_db, m_options.catalogCode);
    if (!categoryRows)
        return stepFailed(label, categoryRows.error());
    label = QStringLiteral("Reading the templates");
    Templates templates;
    // Five templates are required. The first one that cannot be found or read ends the run under
    // "Reading the templates", before anything is written.
    for (const auto &[name, text] : {std::pair{QStringLiteral("index.html"), &templates.index},
                                     std::pair{QStringLiteral("top.html"), &templates.top},
                                     std::pair{QStringLiteral("contactus.html"), &templates.contact},
                                     std::pair{QStringLiteral("showfull.html"), &templates.showFull},
                                     std::pair{QStringLiteral("emailscript.asp"), &templates.mailer}}) {
        auto read = readTemplate(name);
        if (!read)
            return stepFailed(label, read.error());
        *text = std::move(read).value();
    }
    // The main page's template alone may be missing: the page is then
    // empty. One that is there but cannot be read fails the run, as any
    // other template does, rather than pass for missing.
    if (auto main = readTemplate(QStringLiteral("main.html")))
        templates.main = std::move(main).value();
    else if (main.error().number != ErrFileMissing)
        return stepFailed(label, main.error());
    // These are only checked for presence here; they are copied later. A missing one still fails
    // the run before the work folder gets any file.
    for (const QString &name : {QStringLiteral("images/del.gif"),
                                QStringLiteral("images/ctgbullet.gif"), QStringLiteral("viewcart.html"),
                                QStringLiteral("images/noitemimage.jpg")}) {
        if (auto path = TemplatePath(m_options.dataFolder, name); !path)
            return stepFailed(label, path.error());
    }
    label = QStringLiteral("Writing the recipient into the order mailer");
    // The recipient is written into the mailer now, so a catalogue address the mailer cannot take
    // also fails before any writing.
    if (auto mailer = FillMailer(templates.mailer, catalogue->value().emailAddress))
        templates.mailer = std::move(mailer).value();
    else
        return stepFailed(label, mailer.error());
    if (cancelled())
        return cancelledError();

    m_searchScript.reserve(4096);
    // The search script is opened here, the category pages append their entries through
    // pages.searchScript, and the "Writing the search script" step closes it with '}'.
    m_searchScript = QStringLiteral("function buildsearch(){\r\n   var s=0;\r\n   searchme=new Array();\r\n");

    // Each step is skipped on a cancel, announced with its label, and has any failure renamed with
    // that label. A cancel raised inside the work passes through stepFailed unchanged.
    const auto attempt = [this](const QString &label, const auto &work) -> Result<void> {
        if (cancelled())
            return cancelledError();
        step(label);
        if (auto done = work(); !done)
            return stepFailed(label, done.error());
        return {};
    };

    if (auto r = attempt(QStringLiteral("Preparing the site folder"), [&] { return prepareFolder(); }); !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Writing the index page"), [&] { return indexPage(catalogue->value(), templates.index, templates.mailer); });
        !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Making the buttons"),
                         [&] { return MakeButtonPictures(m_options.buttonImages, m_site, m_report.failures); });
        !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Copying the templates"),
                         [&]() -> Result<void> {
                             for (const QString &name : {QStringLiteral("images/ctgbullet.gif"),
                                                         QStringLiteral("viewcart.html"), QStringLiteral("showfull.html")})
                                 if (auto copied = CopyTemplate(m_options.dataFolder, name, m_site); !copied)
                                     return copied;
                             return {};
                         });
        !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Writing the style sheets"), [&] { return styleSheets(); }); !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Writing the top page"),
                         [&]() -> Result<void> {
                             if (auto logo = MakeCompanyLogo(m_options.companyLogo, m_site); !logo)
                                 return logo.error();
                             return writeSiteText(sitePath(QStringLiteral("top.html")),
                                                  FillTopPage(templates.top, m_options.companyName));
                         });
        !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Writing the category pages"),
                         [&] { return categories(categoryRows.value(), templates.showFull, itemsPerPage); });
        !r)
        return r.error();
    const SiteCatalogue &row = catalogue->value();
    if (auto r = attempt(QStringLiteral("Writing the main page"),
                         [&] {
                             return writeSiteText(sitePath(QStringLiteral("main.html")),
                                                  FillMainPage(templates.main, m_options.catalogName,
                                                               m_options.welcomeText, row.keywords, m_tags));
                         });
        !r)
        return r.error();
    // After the category pages, the item counters are zeroed, so the later steps report no items.
    m_progress.itemsDone = m_progress.items = 0;
    if (auto r = attempt(QStringLiteral("Writing the search script"),
                         [&] {
                             m_searchScript += QLatin1Char('}');
                             auto written = writeSiteText(sitePath(QStringLiteral("search.js")), m_searchScript);
                             // A line or two an item: not kept while the site moves in.
                             m_searchScript = QString();
                             return written;
                         });
        !r)
        return r.error();
    if (auto r = attempt(QStringLiteral("Writing the contact page"),
                         [&] {
                             return writeSiteText(sitePath(QStringLiteral("contactus.html")),
                                                  FillContactPage(templates.contact, row));
                         });
        !r)
        return r.error();
    // No cancel from here on: the site goes in whole.
    step(QStringLiteral("Putting the site into its folder"));
    // From here on, cancellation is no longer checked; the move's own result decides the outcome.
    if (auto moved = moveIntoPlace(); !moved)
        return stepFailed(QStringLiteral("Putting the site into its folder"), moved.error());
    m_report.outcome = SiteOutcome::Written;
    // The index page is reported at the site folder, where the move has put it, not in the work
    // folder.
    m_report.indexPage = m_target + QStringLiteral("/index.html");
    step(QStringLiteral("Finished"));
    return m_report;
}

} // namespace

QString SiteQuestionText(SiteQuestion question)
{
    switch (question) {
    case SiteQuestion::CreateBaseFolder:
        return QStringLiteral("Folder Does not exist\n\nDo you want to create?");
    case SiteQuestion::OverwriteSiteFolder:
        return QStringLiteral("Build Folder Already Exist\n\nAny Existing Files will be overwritten\n\nDo You Want to Continue?");
    }
    // Reached only for a value outside the two cases, which gives an empty text.
    return {};
}

// The rules are checked in order, and only the first one broken is reported. Nothing on disk is
// changed.
Result<void> CheckSiteFolder(const SiteOptions &options)
{
    const QString site = options.siteFolder;
    const QString base = options.baseFolder;
    if (site.trimmed().isEmpty())
        return refused(site, QStringLiteral("no site folder is given."));
    if (base.trimmed().isEmpty())
        return refused(site, QStringLiteral("no base folder is given."));
    if (QDir::isRelativePath(site))
        return refused(site, QStringLiteral("the folder must be given in full, from the root folder."));
    if (QDir::isRelativePath(base))
        return refused(site, QStringLiteral("the base folder \"%1\" must be given in full, from the root folder.")
                                 .arg(QDir::toNativeSeparators(base)));
    // cleanPath drops trailing slashes and resolves "." and "..", so the comparisons below work on
    // normalised paths.
    const QString cleanSite = QDir::cleanPath(site);
    const QString cleanBase = QDir::cleanPath(base);
    if (QDir(cleanSite).isRoot())
        return refused(site, QStringLiteral("it is the root folder."));
    if (cleanSite == cleanBase)
        return refused(site, QStringLiteral("it is the base folder itself; the site goes into a folder of its own inside it."));
    const QFileInfo info(cleanSite);
    static const QRegularExpression siteName(QStringLiteral("^HTML[0-9]{4}$"));
    // A catalogue code above 9999 names its folder with more digits.
    if (!siteName.match(info.fileName()).hasMatch()
        && info.fileName() != QFileInfo(SiteFolderFor(cleanBase, options.catalogCode)).fileName())
        return refused(site, QStringLiteral("its name must be HTML followed by four digits, as HTML0001."));
    // The parent must equal the base exactly. For base "/srv", "/srv/x/HTML0001" is refused.
    if (info.path() != cleanBase)
        return refused(site, QStringLiteral("it must be directly inside the base folder \"%1\".")
                                 .arg(QDir::toNativeSeparators(base)));
    // The entry itself is examined, not what it leads to. A link named as the site folder is
    // refused even when it points to a folder.
    if (platform::entryKind(cleanSite) == S_IFLNK)
        return refused(site, QStringLiteral("it is a link; the site is written only into a folder itself."));
    // Only a non-folder that exists is refused. A missing site folder passes, because the move
    // makes one.
    if (platform::entryExists(cleanSite) && !info.isDir())
        return refused(site, QStringLiteral("it is a file, not a folder."));
    const QString images = cleanSite + QStringLiteral("/images");
    if (platform::entryKind(images) == S_IFLNK)
        return refused(site, QStringLiteral("its images folder is a link; the site is written only into folders themselves."));
    if (platform::entryExists(images) && !QFileInfo(images).isDir())
        return refused(site, QStringLiteral("its images folder is a file, not a folder."));
    return {};
}

Result<SiteReport> generateSite(const SiteOptions &options, db::Database &db, const SiteCallbacks &callbacks)
{
    if (auto checked = CheckSiteFolder(options); !checked)
        return checked.error();
    const QString base = QDir::cleanPath(options.baseFolder);
    const QString site = QDir::cleanPath(options.siteFolder);
    // With no ask callback, every question is answered no. A missing base folder or an existing
    // site folder then ends in Declined, with nothing changed.
    const auto ask = [&](SiteQuestion question) { return callbacks.ask ? callbacks.ask(question) : false; };
    SiteReport declined;
    declined.outcome = SiteOutcome::Declined;

    // A number the pages cannot take is refused before any question, so a
    // refusal leaves the disk as it was.
    const auto itemsPerPage = ItemsPerPage(options.itemsPerPageText);
    if (!itemsPerPage)
        return itemsPerPage.error();
    if (!FolderExists(base)) {
        if (!ask(SiteQuestion::CreateBaseFolder))
            return declined;
        // One level only, as asked: a base folder whose parent is missing is an error.
        if (auto made = makeFolder(base); !made)
            return stepFailed(QStringLiteral("Creating the base folder"), made.error());
    }
    // The question is asked only when the site folder is there. A new site folder is written
    // without asking.
    if (FolderExists(site) && !ask(SiteQuestion::OverwriteSiteFolder))
        return declined;
    // The site is written whole into a work folder on the site folder's file
    // system and only then put in place (SiteMove); what killed runs left
    // is cleared first.
    auto move = SiteMove::prepare(base, site);
    if (!move)
        return stepFailed(QStringLiteral("Preparing the site folder"), move.error());
    // Run keeps a reference to the move. The move's unique_ptr lives until this function returns,
    // and its destructor then starts removing the work folder.
    Run run(options, db, callbacks, *move.value(), site);
    auto ran = run.run(itemsPerPage.value());
    // Entries of the user's that wait in a work folder are said by every
    // run until they are back, whatever else it did.
    if (const QStringList waiting = move.value()->waiting(); !waiting.isEmpty()) {
        if (!ran) {
            Error error = ran.error();
            for (const QString &line : waiting)
                if (!error.description.contains(line))
                    error.description += QLatin1Char('\n') + line;
            return error;
        }
        ran->failures << waiting;
    }
    return ran;
}

void waitForWorkFoldersRemoved()
{
    // Delegates to SiteMove, whose removal threads belong to every run so far.
    SiteMove::waitForRemovals();
}

} // namespace kv::web
