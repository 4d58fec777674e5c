// The whole generation of a site: the guard on the site folder, the two
// questions, the items per page, the clearing of an earlier site, the menu
// and the search script, the file tree of a run, a cancel, a failure in the
// middle, and hostile texts that must leave every script parseable.

#include "catalogue-db/testsupport/Fixtures.h"
#include "web/CategoryPages.h"
#include "web/Page.h"
#include "web/SitePictures.h"
#include "web/SiteRun.h"
#include "web/TemplatePages.h"
#include "web/testsupport/SiteFixtures.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/WriteFaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <unistd.h>
#include <memory>

using namespace kv;
using namespace kv::web;

namespace {

const QString kNode = QStringLiteral("/usr/bin/node");
const QString kSearchHead = QStringLiteral("function buildsearch(){\r\n   var s=0;\r\n   searchme=new Array();\r\n");
const QString kMenuHead = QStringLiteral("<html><head><base target=main><LINK REL=stylesheet HREF='left.css' TYPE='text/css'>"
                                         "</head><body class=menu><table align='left' width='100%'>");

using webtest::contentOf;
using webtest::put;
using webtest::treeOf;

// `node --check` on a file; the empty text when it parses, else what node said.
QString nodeCheck(const QString &file)
{
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(kNode, {QStringLiteral("--check"), file});
    if (!node.waitForFinished(60000))
        return QStringLiteral("node did not finish");
    if (node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0)
        return {};
    return QString::fromUtf8(node.readAll());
}

// Many scripts parsed in one node process, each compiled as the classic
// script a browser runs (never run); what node said of those that fail.
QString nodeParse(const QStringList &files)
{
    static const QString parse = QStringLiteral(
        "const fs = require('fs'), vm = require('vm'); let bad = 0;"
        "for (const f of process.argv.slice(1)) {"
        "  try { new vm.Script(fs.readFileSync(f, 'latin1'), {filename: f}); }"
        "  catch (e) { bad++; console.log(f + ': ' + e.message); } }"
        "process.exit(bad ? 1 : 0);");
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(kNode, QStringList{QStringLiteral("-e"), parse} + files);
    if (!node.waitForFinished(60000))
        return QStringLiteral("node did not finish");
    if (node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0)
        return {};
    return QString::fromUtf8(node.readAll());
}

// The bodies of a page's <script> elements.
QStringList scriptsOf(const QString &page)
{
    static const QRegularExpression script(QStringLiteral("<script[^>]*>(.*?)</script>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    QStringList bodies;
    for (auto it = script.globalMatch(page); it.hasNext();)
        bodies << it.next().captured(1);
    return bodies;
}

struct Asked {
    QList<int> questions; // SiteQuestion values, in the order asked
};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromLatin1(name);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(SiteQuestion)

class TestSiteRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void questionTexts_data();
    void questionTexts();
    void itemsPerPage_data();
    void itemsPerPage();
    void guard_data();
    void guard();
    void questions_data();
    void questions();
    void earlierSiteCleared();
    void noCategories();
    void menuAndSearchScript();
    void wholeTree();
    void cancel_data();
    void cancel();
    void moveIntoPlace_data();
    void moveIntoPlace();
    void failures_data();
    void failures();
    void mainPageTemplate_data();
    void mainPageTemplate();
    void hostileTexts_data();
    void hostileTexts();
    void mailerRecipient_data();
    void mailerRecipient();
    void shippedTemplates();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString base() const { return path(QStringLiteral("web")); }
    // Runs with `answer` to every question, recording them.
    Result<SiteReport> run(const SiteOptions &options, bool answer = true, Asked *asked = nullptr,
                           const std::function<void(const SiteProgress &)> &progress = {},
                           const std::atomic<bool> *cancel = nullptr);
    SiteOptions options(int catalog, const QString &name = QStringLiteral("Garden Shop")) const
    {
        return webtest::fixtureOptions(catalog, name, base(), m_data, path(QStringLiteral("pictures")));
    }

    // A failures() row that makes one step of writing one file fail.
    void failedWrite(const SiteOptions &o, const webtest::FixtureCatalogue &f, QStringList fault,
                     const QString &step);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    QString m_data;
};

void TestSiteRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_data = webtest::writeTemplates(path(QStringLiteral("data")));
}

void TestSiteRun::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

Result<SiteReport> TestSiteRun::run(const SiteOptions &options, bool answer, Asked *asked,
                                    const std::function<void(const SiteProgress &)> &progress,
                                    const std::atomic<bool> *cancel)
{
    SiteCallbacks callbacks;
    callbacks.ask = [&](SiteQuestion q) {
        if (asked)
            asked->questions << int(q);
        return answer;
    };
    callbacks.progress = progress;
    callbacks.cancel = cancel;
    auto ran = generateSite(options, *m_db, callbacks);
    waitForWorkFoldersRemoved();
    return ran;
}

void TestSiteRun::questionTexts_data()
{
    QTest::addColumn<SiteQuestion>("question");
    QTest::addColumn<QString>("text");
    QTest::newRow("base folder") << SiteQuestion::CreateBaseFolder
                                 << QStringLiteral("Folder Does not exist\n\nDo you want to create?");
    QTest::newRow("site folder") << SiteQuestion::OverwriteSiteFolder
                                 << QStringLiteral("Build Folder Already Exist\n\nAny Existing Files will be overwritten"
                                                   "\n\nDo You Want to Continue?");
}

void TestSiteRun::questionTexts()
{
    QFETCH(SiteQuestion, question);
    QFETCH(QString, text);
    QCOMPARE(SiteQuestionText(question), text);
}

void TestSiteRun::itemsPerPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0: refused

    QTest::newRow("whole") << "3" << 3;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("half up to even") << "7.5" << 8;
    QTest::newRow("half down to even") << "8.5" << 8;
    QTest::newRow("leading number") << " 12 items" << 12;
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("half rounds to zero") << "0.5" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("letters") << "many" << 0;
    QTest::newRow("above the range") << "32768" << 0;
    QTest::newRow("far above the range") << "99999999999999999999" << 0;
}

void TestSiteRun::itemsPerPage()
{
    QFETCH(QString, text);
    QFETCH(int, expected);

    const auto read = ItemsPerPage(text);
    if (expected > 0) {
        QVERIFY2(read, qPrintable(read.error().description));
        QCOMPARE(read.value(), expected);
        return;
    }
    QVERIFY(!read);
    QCOMPARE(read.error().description, QStringLiteral("Items per page must be a whole number from 1 to 32767."));

    // The run refuses it before asking anything or touching the disk.
    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    SiteOptions o = options(f.catalog);
    o.itemsPerPageText = text;
    const QStringList before = treeOf(m_dir->path());
    Asked asked;
    const auto ran = run(o, true, &asked);
    QVERIFY(!ran);
    QCOMPARE(ran.error().description, read.error().description);
    QVERIFY(asked.questions.isEmpty());
    QCOMPARE(treeOf(m_dir->path()), before);
}

void TestSiteRun::guard_data()
{
    QTest::addColumn<QString>("baseFolder");   // relative to the temporary folder unless absolute
    QTest::addColumn<QString>("siteFolder");   // the same
    QTest::addColumn<QString>("prepare");      // "link", "images link", "file" or ""
    QTest::addColumn<QString>("rule");         // a part of the refusal; "" when accepted

    QTest::newRow("accepted") << "web" << "web/HTML0007" << "" << "";
    QTest::newRow("accepted with a closing slash") << "web/" << "web/HTML0123/" << "" << "";
    QTest::newRow("relative site folder") << "web" << "=web/HTML0007" << "" << "in full";
    QTest::newRow("relative base folder") << "=web" << "web/HTML0007" << "" << "in full";
    QTest::newRow("empty site folder") << "web" << "=" << "" << "no site folder";
    QTest::newRow("blank site folder") << "web" << "=  " << "" << "no site folder";
    QTest::newRow("root") << "=/" << "=/" << "" << "root folder";
    QTest::newRow("the base folder itself") << "web" << "web" << "" << "base folder itself";
    QTest::newRow("the base folder through ..") << "web" << "web/HTML0007/.." << "" << "base folder itself";
    QTest::newRow("three digits") << "web" << "web/HTML007" << "" << "four digits";
    QTest::newRow("five digits") << "web" << "web/HTML00007" << "" << "four digits";
    QTest::newRow("small letters") << "web" << "web/html0007" << "" << "four digits";
    QTest::newRow("other name") << "web" << "web/site" << "" << "four digits";
    QTest::newRow("not under the base") << "web" << "other/HTML0007" << "" << "directly inside";
    QTest::newRow("two levels down") << "web" << "web/deeper/HTML0007" << "" << "directly inside";
    QTest::newRow("out through ..") << "web" << "web/../HTML0007" << "" << "directly inside";
    QTest::newRow("a link") << "web" << "web/HTML0007" << "link" << "is a link";
    QTest::newRow("images a link") << "web" << "web/HTML0007" << "images link" << "images folder is a link";
    QTest::newRow("a file") << "web" << "web/HTML0007" << "file" << "not a folder";
}

void TestSiteRun::guard()
{
    QFETCH(QString, baseFolder);
    QFETCH(QString, siteFolder);
    QFETCH(QString, prepare);
    QFETCH(QString, rule);

    const auto resolve = [this](const QString &p) { return p.startsWith(QLatin1Char('=')) ? p.mid(1) : path(p); };
    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    SiteOptions o = options(f.catalog);
    o.baseFolder = resolve(baseFolder);
    o.siteFolder = resolve(siteFolder);
    QVERIFY(QDir().mkpath(path(QStringLiteral("web"))));
    // What a link leads to, with a file that must survive.
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    put(elsewhere + QStringLiteral("/keep.html"), "kept");
    put(elsewhere + QStringLiteral("/images/keep.jpg"), "kept");
    if (prepare == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, o.siteFolder));
    if (prepare == QLatin1String("images link")) {
        QVERIFY(QDir().mkpath(o.siteFolder));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/images"), o.siteFolder + QStringLiteral("/images")));
    }
    if (prepare == QLatin1String("file"))
        put(o.siteFolder, "a file");

    const auto checked = CheckSiteFolder(o);
    if (rule.isEmpty()) {
        QVERIFY2(checked, qPrintable(checked.error().description));
        return;
    }
    QVERIFY(!checked);
    QCOMPARE(checked.error().number, kErrSiteFolderRefused);
    QVERIFY2(checked.error().description.contains(rule), qPrintable(checked.error().description));

    const QStringList before = treeOf(m_dir->path());
    Asked asked;
    const auto ran = run(o, true, &asked);
    QVERIFY(!ran);
    QCOMPARE(ran.error().number, kErrSiteFolderRefused);
    QVERIFY(asked.questions.isEmpty());
    QCOMPARE(treeOf(m_dir->path()), before);
    QCOMPARE(contentOf(elsewhere + QStringLiteral("/keep.html")), QByteArray("kept"));
}

void TestSiteRun::questions_data()
{
    QTest::addColumn<bool>("baseExists");
    QTest::addColumn<bool>("siteExists");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<bool>("written");

    const QList<int> create{int(SiteQuestion::CreateBaseFolder)};
    const QList<int> overwrite{int(SiteQuestion::OverwriteSiteFolder)};
    QTest::newRow("no base folder, No") << false << false << false << create << false;
    QTest::newRow("no base folder, Yes") << false << false << true << create << true;
    QTest::newRow("site folder there, No") << true << true << false << overwrite << false;
    QTest::newRow("site folder there, Yes") << true << true << true << overwrite << true;
    QTest::newRow("nothing to ask") << true << false << false << QList<int>() << true;
}

void TestSiteRun::questions()
{
    QFETCH(bool, baseExists);
    QFETCH(bool, siteExists);
    QFETCH(bool, answer);
    QFETCH(QList<int>, asked);
    QFETCH(bool, written);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    if (baseExists)
        QVERIFY(QDir().mkpath(base()));
    if (siteExists)
        put(o.siteFolder + QStringLiteral("/old.html"), "an earlier site");
    const QStringList before = treeOf(m_dir->path());

    Asked seen;
    const auto ran = run(o, answer, &seen);
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(seen.questions, asked);
    QCOMPARE(ran->outcome, written ? SiteOutcome::Written : SiteOutcome::Declined);
    if (!written) {
        QCOMPARE(treeOf(m_dir->path()), before);
        return;
    }
    QCOMPARE(ran->indexPage, o.siteFolder + QStringLiteral("/index.html"));
    QVERIFY(QFileInfo(ran->indexPage).isFile());
    QVERIFY(!QFileInfo::exists(o.siteFolder + QStringLiteral("/old.html")));
}

void TestSiteRun::earlierSiteCleared()
{
    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    const QString site = o.siteFolder;
    const QString outside = path(QStringLiteral("outside.txt"));
    put(outside, "not the site's");
    for (const char *name : {"/stale.html", "/.hidden", "/images/stale.jpg", "/images/.hidden", "/sub/keep.txt",
                             "/images/sub/keep.txt", "/.hidden folder/keep.txt"})
        put(site + QLatin1String(name), "earlier");
    QVERIFY(QFile::link(outside, site + QStringLiteral("/link.txt")));
    QVERIFY(QFile::link(path(QStringLiteral("data")), site + QStringLiteral("/linked folder")));

    const auto ran = run(o);
    QVERIFY2(ran, qPrintable(ran.error().description));
    const QStringList tree = treeOf(site);
    for (const char *gone : {"stale.html", "images/stale.jpg", "link.txt -> link"})
        QVERIFY2(!tree.contains(QLatin1String(gone)), gone);
    // What a listing of files does not show stays: folders with what they
    // hold, hidden files; and a link's target is never touched.
    for (const char *kept : {"sub/", "sub/keep.txt", "images/sub/", "images/sub/keep.txt", "linked folder -> link",
                             ".hidden", "images/.hidden", ".hidden folder/", ".hidden folder/keep.txt"}) {
        QVERIFY2(tree.contains(QLatin1String(kept)), kept);
        if (!QByteArray(kept).endsWith('/') && !QByteArray(kept).endsWith("link"))
            QCOMPARE(contentOf(site + QLatin1Char('/') + QLatin1String(kept)), QByteArray("earlier"));
    }
    QCOMPARE(contentOf(outside), QByteArray("not the site's"));
    QCOMPARE(treeOf(path(QStringLiteral("data"))).size(), webtest::templateNames().size() + 1); // and its images/
}

void TestSiteRun::noCategories()
{
    const int catalog = kv::test::addCatalog(*m_db, QStringLiteral("Bare"));
    QVERIFY(catalog);
    const SiteOptions o = options(catalog, QStringLiteral("Bare"));
    const auto ran = run(o);
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(ran->categories, 0);
    QCOMPARE(QString::fromLatin1(contentOf(o.siteFolder + QStringLiteral("/menu.html"))),
             kMenuHead + QStringLiteral("</table></body></html>"));
    QCOMPARE(QString::fromLatin1(contentOf(o.siteFolder + QStringLiteral("/search.js"))), kSearchHead + QLatin1Char('}'));
    // The four filled pages are there all the same.
    for (const char *page : {"/index.html", "/top.html", "/main.html", "/contactus.html"})
        QVERIFY2(QFileInfo(o.siteFolder + QLatin1String(page)).size() > 0, page);
}

void TestSiteRun::menuAndSearchScript()
{
    // Two categories, one item a page; the second category's name needs escaping.
    const int catalog = kv::test::addCatalog(*m_db, QStringLiteral("Small"));
    const int first = kv::test::addCategory(*m_db, catalog, QStringLiteral("Tools"));
    const int second = kv::test::addCategory(*m_db, catalog, QStringLiteral("Pots & <Pans>"));
    const int spade = kv::test::addItem(*m_db, first, QStringLiteral("Spade"), 12.5);
    const int rake = kv::test::addItem(*m_db, first, QStringLiteral("Rake"), 7);
    const int pot = kv::test::addItem(*m_db, second, QStringLiteral("Pot"), 3);
    QVERIFY(first && second && spade && rake && pot);
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 2, ItemDetails = 'Sharp', itemtext = 'Strong'")));
    SiteOptions o = options(catalog, QStringLiteral("Small"));
    o.itemsPerPageText = QStringLiteral("1");

    const auto ran = run(o);
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(ran->categories, 2);
    QCOMPARE(ran->items, 3);
    QCOMPARE(ran->pages, 3);

    const auto row = [](int code, const QString &name) -> QString {
        return QStringLiteral("<tr><td noWrap>&nbsp;&nbsp;<img src = ./images/ctgbullet.gif>&nbsp;<a href='%1_1.html' "
                              "target='main'><b><i>%2</i></b></a></td></tr>\r\n")
            .arg(Code7(code), name);
    };
    const QString menu = kMenuHead
                         + QStringLiteral("<tr><td><a href='main.html' ><img src='./images/home.gif' border=0 ></a></td></tr>"
                                          "<tr><td><a href='javascript:void(0)' onclick=\"alert('Please browse through "
                                          "categories shown below')\" ><img src='./images/categories.gif' border=0 ></a>"
                                          "</td></tr>")
                         + row(first, QStringLiteral("Tools")) + row(second, QStringLiteral("Pots &amp; &lt;Pans&gt;"))
                         + QStringLiteral("<tr><td><a href='contactus.html' ><img src='./images/contactus.gif' border=0 >"
                                          "</a></td></tr><tr><td><a href='viewcart.html' ><img src='./images/order.gif' "
                                          "border=0 ></a></td></tr></table></body></html>");
    QCOMPARE(QString::fromLatin1(contentOf(o.siteFolder + QStringLiteral("/menu.html"))), menu);

    const auto entries = [](int item, int category, int page, const QString &name) -> QString {
        const QString tail = QStringLiteral("\",\" %1\",\"SharpStrong\");\r\n").arg(name);
        return QStringLiteral("searchme[s++]=new searchthing(\"itm%1.html").arg(Code7(item)) + tail
               + QStringLiteral("searchme[s++]=new searchthing(\"%1_%2.html#itm%3").arg(Code7(category)).arg(page).arg(Code7(item))
               + tail;
    };
    const QString search = kSearchHead + entries(spade, first, 1, QStringLiteral("Spade"))
                           + entries(rake, first, 2, QStringLiteral("Rake")) + entries(pot, second, 1, QStringLiteral("Pot"))
                           + QLatin1Char('}');
    QCOMPARE(QString::fromLatin1(contentOf(o.siteFolder + QStringLiteral("/search.js"))), search);
    if (QFileInfo::exists(kNode))
        QCOMPARE(nodeCheck(o.siteFolder + QStringLiteral("/search.js")), QString());
}

void TestSiteRun::wholeTree()
{
    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    QList<SiteProgress> steps;
    const auto ran = run(o, true, nullptr, [&](const SiteProgress &p) { steps << p; });
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(ran->categories, 3);
    QCOMPARE(ran->items, 6);
    QCOMPARE(ran->pages, 4);

    // The trowel's picture file is missing and the hose's picture option is
    // none of 0 to 2: one line each, and the default picture under their names.
    QCOMPARE(ran->failures.size(), 2);
    for (const auto &[line, item] : {std::pair{ran->failures.at(0), f.missingPictureItem},
                                     std::pair{ran->failures.at(1), f.items[4]}})
        QVERIFY2(line.contains(Code7(item)), qPrintable(line));

    // Progress never passes its ends, and reaches them.
    for (const SiteProgress &p : steps) {
        QVERIFY(p.categoriesDone <= p.categories);
        QVERIFY(p.itemsDone <= p.items);
    }
    QCOMPARE(steps.last().categoriesDone, 3);
    QCOMPARE(steps.last().categories, 3);

    // Each kind's sheet with its own colours; the other pages' headings take
    // the menu frame's background and text colours.
    for (Page page : o.pages) {
        if (page.PageType == int(PageKind::Other)) {
            const Page &left = o.pages[1];
            QCOMPARE(left.PageType, int(PageKind::Left));
            QVERIFY(page.Heading != left.Background && page.HeadingColor != left.TextColor);
            page.Heading = left.Background;
            page.HeadingColor = left.TextColor;
        }
        QCOMPARE(QString::fromLatin1(contentOf(o.siteFolder + QLatin1Char('/') + StyleSheetName(page.PageType))),
                 page.StyleSheet());
    }

    // Each file described by what can be told of it without its exact bytes:
    // a picture by its size, a copy by the template it copies, a category
    // page by the products it carries, a style sheet by its lines.
    QHash<QByteArray, QString> templates;
    for (const QString &name : webtest::templateNames()) {
        QDirIterator it(m_data, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QDir(m_data).relativeFilePath(file).compare(name, Qt::CaseInsensitive) == 0)
                templates.insert(contentOf(file), name);
        }
    }
    const QString site = o.siteFolder;
    QStringList described;
    for (const QString &name : treeOf(site)) {
        const QString file = site + QLatin1Char('/') + name;
        const QByteArray bytes = contentOf(file);
        QString what;
        if (name.endsWith(QLatin1Char('/')))
            what = QStringLiteral("folder");
        else if (templates.contains(bytes))
            what = QStringLiteral("copy of ") + templates.value(bytes);
        else if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".gif"))) {
            QImageReader reader(file);
            what = QStringLiteral("%1 %2x%3").arg(QString::fromLatin1(reader.format())).arg(reader.size().width()).arg(reader.size().height());
        } else if (name.endsWith(QLatin1String(".css")))
            what = QStringLiteral("%1 lines").arg(bytes.count("\r\n"));
        else if (name.endsWith(QLatin1String(".html")) && bytes.contains("function buildcategory()"))
            what = QStringLiteral("%1 products").arg(bytes.count("products[p++] = new parent.product("));
        else if (name.startsWith(QLatin1String("itm")))
            what = QStringLiteral("item page of %1")
                       .arg(bytes.contains(QByteArray("new parent.product(\"" + name.left(10).toLatin1() + "\""))
                                ? name.left(10)
                                : QStringLiteral("?"));
        else
            what = QStringLiteral("text");
        described << name + QStringLiteral(": ") + what;
        // Every text the run wrote is plain ASCII with no token left.
        if (!what.startsWith(QLatin1String("copy of")) && !name.endsWith(QLatin1String(".jpg"))
            && !name.endsWith(QLatin1String(".gif")) && !name.endsWith(QLatin1Char('/'))) {
            for (const char c : bytes)
                QVERIFY2(uchar(c) < 0x80, qPrintable(name));
            QVERIFY2(!bytes.contains("$$") && !bytes.contains("$CompanyName$"), qPrintable(name));
        }
    }

    const QString tools = Code7(f.tools), empty = Code7(f.empty), stored = Code7(f.stored);
    const auto item = [&](size_t i) { return Code7(f.items[i]); };
    QStringList expected{
        tools + QStringLiteral("_1.html: 3 products"),
        tools + QStringLiteral("_2.html: 2 products"),
        empty + QStringLiteral("_1.html: 0 products"),
        stored + QStringLiteral("_1.html: 1 products"),
        QStringLiteral("catalog.css: 5 lines"),
        QStringLiteral("category.css: 5 lines"),
        QStringLiteral("contactus.html: text"),
        QStringLiteral("emailscript.asp: copy of emailscript.asp"),
        QStringLiteral("images/: folder"),
        QStringLiteral("images/catalogbanner.jpg: jpeg 120x30"),
        QStringLiteral("images/companylogo.gif: gif 90x68"),
        QStringLiteral("images/ctg%1_1.jpg: jpeg 60x40").arg(tools),
        QStringLiteral("images/ctg%1_2.jpg: jpeg 60x40").arg(tools),
        QStringLiteral("images/ctg%1_1.jpg: jpeg 50x20").arg(stored),
        QStringLiteral("images/ctgbullet.gif: copy of images/del.gif"), // the two bullets are the same pixel
        QStringLiteral("images/del.gif: copy of images/del.gif"),
        QStringLiteral("images/paper.jpg: jpeg 64x64"),
        // Spade 300 x 200 from its file, Rake 100 x 300 stored, the others the default picture.
        QStringLiteral("images/%1.jpg: jpeg 400x267").arg(item(0)),
        QStringLiteral("images/1%1.jpg: jpeg 200x133").arg(item(0)),
        QStringLiteral("images/%1.jpg: jpeg 133x400").arg(item(1)),
        QStringLiteral("images/1%1.jpg: jpeg 67x200").arg(item(1)),
        QStringLiteral("index.html: text"),
        QStringLiteral("item.css: 5 lines"),
        QStringLiteral("left.css: 5 lines"),
        QStringLiteral("main.html: text"),
        QStringLiteral("menu.html: text"),
        QStringLiteral("other.css: 8 lines"),
        QStringLiteral("search.js: text"),
        QStringLiteral("showfull.html: copy of showfull.html"),
        QStringLiteral("top.css: 5 lines"),
        QStringLiteral("top.html: text"),
        QStringLiteral("viewcart.html: copy of viewcart.html"),
    };
    for (const char *button : {"addtocart", "back", "close", "emptycart", "mailorder", "viewcart", "viewdetails", "search",
                               "home", "categories", "contactus", "order", "next", "prev"})
        expected << QStringLiteral("images/%1.gif: gif 81x21").arg(QLatin1String(button));
    for (size_t i = 0; i < f.items.size(); ++i) {
        expected << QStringLiteral("itm%1.html: item page of itm%1").arg(item(i));
        if (i >= 2) {
            expected << QStringLiteral("images/%1.jpg: copy of images/noitemimage.jpg").arg(item(i));
            expected << QStringLiteral("images/1%1.jpg: copy of images/noitemimage.jpg").arg(item(i));
        }
    }
    // The bullet and the del picture are byte for byte the same fixture;
    // whichever name the copy was matched by, it is a template's copy.
    described.replaceInStrings(QStringLiteral("copy of images/ctgbullet.gif"), QStringLiteral("copy of images/del.gif"));
    expected.sort();
    described.sort();
    QCOMPARE(described, expected);
}

void TestSiteRun::cancel_data()
{
    QTest::addColumn<QString>("when");  // the step at whose start the run stops, or "item"
    QTest::addColumn<bool>("killed");   // killed there, else cancelled
    QTest::addColumn<bool>("earlier");  // an earlier site is in the folder

    QTest::newRow("cancelled while the folder is prepared") << "Preparing the site folder" << false << true;
    QTest::newRow("cancelled at the first item") << "item" << false << true;
    QTest::newRow("cancelled at the main page") << "Writing the main page" << false << true;
    QTest::newRow("cancelled at the first item, no earlier site") << "item" << false << false;
    // A killed run cleans nothing up: what it leaves must show that it is
    // unfinished, and the next run must make the site whole.
    QTest::newRow("killed at the first item") << "item" << true << false;
    QTest::newRow("killed at the main page") << "Writing the main page" << true << true;
}

void TestSiteRun::cancel()
{
    QFETCH(QString, when);
    QFETCH(bool, killed);
    QFETCH(bool, earlier);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    if (earlier) {
        put(o.siteFolder + QStringLiteral("/index.html"), "earlier");
        put(o.siteFolder + QStringLiteral("/images/earlier.jpg"), "earlier");
    }
    const QStringList before = treeOf(o.siteFolder);
    const auto stopsHere = [when](const SiteProgress &p) {
        return when == QLatin1String("item") ? p.itemsDone == 1 : p.step == when;
    };

    if (killed) {
        // The child ends on the spot, as a killed program does.
        const QStringList told = kv::test::inChildThatObeysFolderModes([&] {
            const auto ran = run(o, true, nullptr, [&](const SiteProgress &p) {
                if (stopsHere(p))
                    _exit(0);
            });
            return QStringList{ran ? QStringLiteral("finished") : ran.error().description};
        });
        QCOMPARE(told, QStringList{QString()});
    } else {
        std::atomic<bool> cancel{false};
        int itemsAfterCancel = 0;
        const auto ran = run(o, true, nullptr,
                             [&](const SiteProgress &p) {
                                 if (cancel)
                                     itemsAfterCancel += p.itemsDone > 1 ? 1 : 0;
                                 if (stopsHere(p))
                                     cancel = true;
                             },
                             &cancel);
        QVERIFY(!ran);
        QCOMPARE(ran.error().number, kErrSiteCancelled);
        // Between items: the item after the cancel is never made.
        QCOMPARE(itemsAfterCancel, 0);
    }

    // The site folder holds what it held before, never a site that looks
    // whole but is not.
    QCOMPARE(treeOf(o.siteFolder), before);
    if (earlier)
        QCOMPARE(contentOf(o.siteFolder + QStringLiteral("/index.html")), QByteArray("earlier"));
    // Beside it: the killed run's work folder, named as unfinished; a
    // cancelled run removes its own.
    const QString siteName = QFileInfo(o.siteFolder).fileName();
    const QStringList beside = QDir(base()).entryList({siteName + QStringLiteral(".unfinished-*")},
                                                      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(beside.size(), killed ? 1 : 0);

    // The next run makes the site whole and leaves nothing beside it.
    const auto again = run(o);
    QVERIFY2(again, qPrintable(again.error().description));
    for (const QString &name : names({"index.html", "menu.html", "main.html", "search.js", "contactus.html", "top.html"}))
        QVERIFY2(QFileInfo::exists(o.siteFolder + QLatin1Char('/') + name), qPrintable(name));
    QVERIFY(contentOf(o.siteFolder + QStringLiteral("/index.html")) != QByteArray("earlier"));
    QVERIFY(!QFileInfo::exists(o.siteFolder + QStringLiteral("/images/earlier.jpg")));
    QCOMPARE(QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{siteName});
}

void TestSiteRun::moveIntoPlace_data()
{
    QTest::addColumn<bool>("earlier"); // an earlier site is in the folder

    QTest::newRow("a new site") << false;
    QTest::newRow("over an earlier site") << true;
}

// The finished site goes in whole: renamed to be the site folder when there
// is none yet, exchanged with the earlier one in one step when there is, so
// that no index page ever leads into a site that is only partly there.
void TestSiteRun::moveIntoPlace()
{
    QFETCH(bool, earlier);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    const QString site = o.siteFolder;
    if (earlier) {
        for (const char *name : {"/index.html", "/menu.html", "/stale.html", "/images/earlier.jpg", "/sub/keep.txt"})
            put(site + QLatin1String(name), "earlier");
        // Modes of the user's choosing, which the new site's folders take.
        QVERIFY(QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup));
        QVERIFY(QFile::setPermissions(site + QStringLiteral("/images"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QFileDevice::Permissions siteMode = QFileInfo(site).permissions();
    const QFileDevice::Permissions imagesMode = QFileInfo(site + QStringLiteral("/images")).permissions();
    const QString siteName = QFileInfo(site).fileName();

    QStringList placed;    // relative to the site folder
    QStringList indexSeen; // the placements at which an index page was there
    SiteCallbacks callbacks;
    callbacks.ask = [](SiteQuestion) { return true; };
    callbacks.placed = [&](const QString &path) {
        const QString name = QDir(site).relativeFilePath(path);
        if (QFileInfo::exists(site + QStringLiteral("/index.html")))
            indexSeen << name;
        placed << name;
    };
    const auto ran = generateSite(o, *m_db, callbacks);
    QVERIFY2(ran, qPrintable(ran.error().description));
    waitForWorkFoldersRemoved();
    // Nothing beside it, and nothing of the work folder's own in it.
    QCOMPARE(QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{siteName});
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("/.lock")));
    // One rename or exchange, everything at once.
    QCOMPARE(placed, QStringList{QStringLiteral(".")});
    QCOMPARE(indexSeen, placed);
    QVERIFY(contentOf(site + QStringLiteral("/index.html")).startsWith("<"));
    if (!earlier) {
        QCOMPARE(QFileInfo(site).permissions(), QFileInfo(site + QStringLiteral("/images")).permissions());
        return;
    }
    QCOMPARE(QFileInfo(site).permissions(), siteMode);
    QCOMPARE(QFileInfo(site + QStringLiteral("/images")).permissions(), imagesMode);
    for (const char *gone : {"/stale.html", "/images/earlier.jpg"})
        QVERIFY2(!QFileInfo::exists(site + QLatin1String(gone)), gone);
    QCOMPARE(contentOf(site + QStringLiteral("/sub/keep.txt")), QByteArray("earlier"));
}

void TestSiteRun::failures_data()
{
    // "catalogue", "folder menu.html", "address <text>", "bannerimage <file>" or "LogoImage <file>", or a
    // template to remove
    QTest::addColumn<QString>("breakWhat");
    QTest::addColumn<QString>("step");      // what the error names first ("": the site is made, the picture left out)
    QTest::addColumn<QString>("named");     // and the file it names
    QTest::addColumn<bool>("cleared");      // whether the earlier site was already cleared

    QTest::newRow("catalogue gone") << "catalogue" << "Reading the catalogue failed" << "not in the database" << false;
    // A folder where a page goes stops the run before the earlier site is
    // touched.
    QTest::newRow("menu cannot be put in place") << "folder menu.html" << "Putting the site into its folder failed"
                                                 << "menu.html" << false;
    QTest::newRow("item page template missing") << "ShowFull.html" << "Reading the templates failed" << "showfull.html"
                                                 << false;
    QTest::newRow("default picture missing") << "Images/NoItemImage.JPG" << "Reading the templates failed"
                                             << "noitemimage.jpg" << false;
    QTest::newRow("bullet missing") << "Images/CtgBullet.gif" << "Reading the templates failed" << "ctgbullet.gif" << false;
    QTest::newRow("mailer missing") << "EmailScript.ASP" << "Reading the templates failed" << "emailscript.asp" << false;
    QTest::newRow("order address with a line break")
        << "address orders@shop.test\r\nBcc: x@y.test" << "Writing the recipient into the order mailer failed"
        << "a line break" << false;
    QTest::newRow("order address with a NUL")
        << QStringLiteral("address orders@shop.test") + QChar(0) << "Writing the recipient into the order mailer failed"
        << "a NUL character" << false;
    // A catalogue picture that cannot be made is reported, and no page links it.
    QTest::newRow("banner file missing") << "bannerimage gone/banner.png" << "" << "catalogbanner.jpg" << true;
    QTest::newRow("logo file missing") << "LogoImage gone/logo.png" << "" << "cataloglogo.jpg" << true;

    // One step of one file of the site failing as a full disk or a failing
    // device would ("fault <open|write> <ENOSPC|EIO> <name>"; * and ? in the
    // name stand for any letters, <itemN> for the Nth item's code):
    // the run fails before anything is put in place, naming the file, and a
    // good earlier site stays as it was.
    const QString buttons = QStringLiteral("Making the buttons failed");
    for (const QString &button : ButtonFileNames()) {
        for (const char *cause : {"ENOSPC", "EIO"})
            QTest::addRow("%s writing %s", cause, qPrintable(button))
                << QStringLiteral("fault write %1 images/%2").arg(QLatin1String(cause), button) << buttons
                << QStringLiteral("images/") + button << false;
    }
    const struct {
        const char *fault, *step, *file;
    } faults[] = {
        {"open EIO", "Making the buttons", "images/home.gif"},
        {"open ENOSPC", "Making the buttons", "images/close.gif"},
        {"write ENOSPC", "Writing the index page", "emailscript.asp"},
        {"open EIO", "Writing the index page", "images/del.gif"},
        {"write EIO", "Writing the index page", "images/catalogbanner.jpg"},
        {"write ENOSPC", "Writing the index page", "index.html"},
        {"open ENOSPC", "Copying the templates", "viewcart.html"},
        {"write EIO", "Writing the style sheets", "item.css"},
        {"write ENOSPC", "Writing the style sheets", "images/paper.jpg"},
        {"write EIO", "Writing the top page", "images/companylogo.gif"},
        {"open ENOSPC", "Writing the top page", "top.html"},
        {"write ENOSPC", "Writing the category pages", "???????_2.html"},
        {"write EIO", "Writing the category pages", "images/ctg???????_1.jpg"},
        {"write ENOSPC", "Writing the category pages", "itm*.html"},
        // The spade's picture from its file, the rake's stored one, the
        // default picture standing in for the third item.
        {"write EIO", "Writing the category pages", "images/<item0>.jpg"},
        {"open ENOSPC", "Writing the category pages", "images/1<item1>.jpg"},
        {"write ENOSPC", "Writing the category pages", "images/<item2>.jpg"},
        {"write EIO", "Writing the category pages", "menu.html"},
        {"write ENOSPC", "Writing the main page", "main.html"},
        {"open EIO", "Writing the search script", "search.js"},
        {"write EIO", "Writing the contact page", "contactus.html"},
    };
    for (const auto &f : faults)
        QTest::addRow("%s at %s", f.fault, f.file)
            << QStringLiteral("fault %1 %2").arg(QLatin1String(f.fault), QLatin1String(f.file))
            << QLatin1String(f.step) + QStringLiteral(" failed") << QString::fromLatin1(f.file) << false;
}

void TestSiteRun::failures()
{
    QFETCH(QString, breakWhat);
    QFETCH(QString, step);
    QFETCH(QString, named);
    QFETCH(bool, cleared);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    SiteOptions o = options(f.catalog);
    put(o.siteFolder + QStringLiteral("/earlier.html"), "earlier");
    if (breakWhat.startsWith(QLatin1String("fault ")))
        return failedWrite(o, f, breakWhat.split(u' '), step);
    if (breakWhat == QLatin1String("catalogue"))
        o.catalogCode = f.catalog + 1000;
    else if (breakWhat.startsWith(QLatin1String("folder ")))
        QVERIFY(QDir().mkpath(o.siteFolder + QLatin1Char('/') + breakWhat.mid(7)));
    else if (breakWhat.startsWith(QLatin1String("address ")))
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = ? WHERE Code = ?"),
                              {breakWhat.mid(8), f.catalog}));
    else if (breakWhat.startsWith(QLatin1String("bannerimage ")) || breakWhat.startsWith(QLatin1String("LogoImage ")))
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET %1 = ? WHERE Code = ?").arg(breakWhat.section(u' ', 0, 0)),
                              {path(breakWhat.section(u' ', 1)), f.catalog}));
    else
        QVERIFY(QFile::remove(m_data + QLatin1Char('/') + breakWhat));

    const auto ran = run(o);
    if (step.isEmpty()) {
        QVERIFY2(ran, qPrintable(ran.error().description));
        const QString missing = path(breakWhat.section(u' ', 1));
        QVERIFY2(ran->failures.filter(missing).size() == 1, qPrintable(ran->failures.join(u'\n')));
        QVERIFY(!QFileInfo::exists(o.siteFolder + QStringLiteral("/images/") + named));
        for (const QString &page : QDir(o.siteFolder).entryList({QStringLiteral("*.html")}, QDir::Files))
            QVERIFY2(!contentOf(o.siteFolder + QLatin1Char('/') + page).contains(named.toLatin1()), qPrintable(page));
        return;
    }
    QVERIFY(!ran);
    QVERIFY2(ran.error().description.startsWith(step), qPrintable(ran.error().description));
    QVERIFY2(ran.error().description.contains(named), qPrintable(ran.error().description));
    // What was written before the failure stays; nothing is touched before
    // the templates are all found.
    QCOMPARE(QFileInfo::exists(o.siteFolder + QStringLiteral("/earlier.html")), !cleared);
    QCOMPARE(QFileInfo::exists(o.siteFolder + QStringLiteral("/index.html")), cleared);
}

namespace {

// The files and folders under `root`, each with a hash of its bytes.
QStringList filesWithContents(const QString &root)
{
    QStringList out;
    for (const QString &name : treeOf(root))
        out << name + QStringLiteral(": ")
                   + QString::fromLatin1(QCryptographicHash::hash(contentOf(root + QLatin1Char('/') + name),
                                                                  QCryptographicHash::Sha1)
                                             .toHex());
    return out;
}

} // namespace

void TestSiteRun::failedWrite(const SiteOptions &o, const webtest::FixtureCatalogue &f, QStringList fault,
                              const QString &step)
{
    QCOMPARE(fault.size(), 4);
    for (size_t i = 0; i < f.items.size(); ++i)
        fault[3].replace(QStringLiteral("<item%1>").arg(i), Code7(f.items[i]));
    const auto earlier = run(o);
    QVERIFY2(earlier, qPrintable(earlier.error().description));
    const QStringList before = filesWithContents(base());

    const auto step0 = fault.at(1) == QLatin1String("open") ? platform::writecalls::Step::Open
                                                           : platform::writecalls::Step::Write;
    const int cause = fault.at(2) == QLatin1String("EIO") ? EIO : ENOSPC;
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(fault.at(3)));
    QVERIFY(pattern.isValid());
    // Only the first step that matches fails; the item pictures are written
    // on worker threads.
    std::atomic<bool> fired{false};
    QMutex mutex;
    QString hit;
    platform::writecalls::setHook([&](platform::writecalls::Step step, const QString &file) {
        const QFileInfo info(file);
        const QString name = fault.at(3).contains(u'/') ? info.dir().dirName() + QLatin1Char('/') + info.fileName()
                                                        : info.fileName();
        // The default picture's later names are links to its first copy,
        // and which item's copy is first depends on the workers: a refused
        // link makes the writer write the file, so the fault meets a write
        // whichever item came first.
        if (step == platform::writecalls::Step::Link && pattern.match(name).hasMatch())
            return EXDEV;
        if (step != step0 || !pattern.match(name).hasMatch() || fired.exchange(true))
            return 0;
        QMutexLocker lock(&mutex);
        hit = name;
        return cause;
    });
    const auto ran = run(o);
    platform::writecalls::setHook({});

    QVERIFY2(fired, "the fault was never reached");
    QVERIFY2(!ran, qPrintable(ran ? ran->failures.join(u'\n') : QString()));
    const QString said = ran.error().description;
    QVERIFY2(said.startsWith(step), qPrintable(said));
    QVERIFY2(said.contains(hit), qPrintable(said));
    // In the words of FileErrors for the cause.
    QVERIFY2(said.contains(cause == EIO ? QStringLiteral("The disk reported an error") : QStringLiteral("space")),
             qPrintable(said));
    // The earlier site as it was, and nothing of the run's left beside it.
    QCOMPARE(filesWithContents(base()), before);
}

void TestSiteRun::mainPageTemplate_data()
{
    QTest::addColumn<QString>("how"); // what becomes of the main page's template
    QTest::addColumn<bool>("fails");
    // Missing, it leaves the main page empty.
    QTest::newRow("missing") << "removed" << false;
    // There but not readable, it fails the run, naming it, and the earlier
    // site stays as it was.
    QTest::newRow("unreadable") << "mode 000" << true;
    QTest::newRow("a folder in its place") << "folder" << true;
}

void TestSiteRun::mainPageTemplate()
{
    QFETCH(QString, how);
    QFETCH(bool, fails);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    const SiteOptions o = options(f.catalog);
    const auto earlier = run(o);
    QVERIFY2(earlier, qPrintable(earlier.error().description));
    QVERIFY(!contentOf(o.siteFolder + QStringLiteral("/main.html")).isEmpty());
    const QStringList before = filesWithContents(base());

    const QString templ = m_data + QStringLiteral("/MAIN.html");
    if (how == QLatin1String("mode 000")) {
        QVERIFY(QFile::setPermissions(templ, {}));
    } else {
        QVERIFY(QFile::remove(templ));
        if (how == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(templ));
    }
    // In a child that gives up its capabilities, so that the mode binds
    // when the tests run as root too.
    const QStringList told = kv::test::inChildThatObeysFolderModes([&] {
        const auto ran = run(o);
        return QStringList{ran ? QStringLiteral("made") : ran.error().description};
    });
    QCOMPARE(told.size(), 1);
    const QString said = told.front();
    if (!fails) {
        QCOMPARE(said, QStringLiteral("made"));
        QVERIFY(QFileInfo(o.siteFolder + QStringLiteral("/main.html")).isFile());
        QCOMPARE(contentOf(o.siteFolder + QStringLiteral("/main.html")), QByteArray());
        return;
    }
    QVERIFY2(said.startsWith(QStringLiteral("Reading the templates failed")), qPrintable(said));
    QVERIFY2(said.contains(QDir::toNativeSeparators(templ)), qPrintable(said));
    QCOMPARE(filesWithContents(base()), before);
}

void TestSiteRun::hostileTexts_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("quotes") << QStringLiteral("O'Brien's \"best\" spade");
    QTest::newRow("backslash") << QStringLiteral("C:\\tools\\ and a lone \\");
    QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
    QTest::newRow("markup") << QStringLiteral("<b>bold</b> & <i onclick='x()'>");
    QTest::newRow("line breaks") << QStringLiteral("first\r\nsecond\nthird\rfourth");
    QTest::newRow("separators") << QStringLiteral("para\u2029line\u2028end");
    QTest::newRow("beyond ASCII") << QStringLiteral("Grüße, 日本, \U0001F600");
    QTest::newRow("token-like") << QStringLiteral("$$KEYWORDS$$ $$PRODUCTDATA$$ $CompanyName$");
}

void TestSiteRun::hostileTexts()
{
    QFETCH(QString, text);
    if (!QFileInfo::exists(kNode))
        QSKIP("node is not installed (Debian package nodejs)");

    // The text everywhere a catalogue's text reaches the site.
    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    for (const auto &[table, fields] :
         {std::pair{QStringLiteral("CatalogMaster"),
                    names({"compname", "address", "telephone", "fax", "email", "internetaddress", "EmailAddress",
                           "EmailSubject", "Emailtext", "HTMLPageKeywords"})},
          std::pair{QStringLiteral("CategoryMaster"),
                    names({"CategoryName", "CategoryDetails", "HTMLPageTitle", "HTMLPageDesc", "HTMLPageKeywords"})},
          std::pair{QStringLiteral("ItemMaster"), names({"ItemName", "ItemDetails", "itemtext", "PartNo", "HTMLPageTitle",
                                                         "HTMLPageDesc", "HTMLPageKeywords"})},
          std::pair{QStringLiteral("WebOrderLabel"), names({"LabelName"})},
          std::pair{QStringLiteral("ShipChoices"), names({"Name"})},
          std::pair{QStringLiteral("PaymentChoices"), names({"Name"})},
          std::pair{QStringLiteral("SetMaster"), names({"SetName"})},
          std::pair{QStringLiteral("SetDetail"), names({"SetElement"})},
          std::pair{QStringLiteral("DiscountMaster"), names({"DiscountLabel"})}}) {
        for (const QString &field : fields)
            QVERIFY(m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, field), {text}));
    }
    SiteOptions o = options(f.catalog, text);
    o.companyName = text;
    o.welcomeText = text;

    // An order address with a line break cannot go into the mailer: the run
    // refuses it before writing anything; the rest of the texts are then
    // tried with the fixture's address.
    if (!FillMailer(QString(), text)) {
        const auto refused = run(o);
        QVERIFY(!refused);
        QVERIFY2(refused.error().description.startsWith(QStringLiteral("Writing the recipient into the order mailer failed")),
                 qPrintable(refused.error().description));
        QVERIFY(!QFileInfo::exists(o.siteFolder + QStringLiteral("/index.html")));
        QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = 'orders@shop.test'")));
    }
    const auto ran = run(o);
    QVERIFY2(ran, qPrintable(ran.error().description));

    QTemporaryDir scripts;
    QStringList bodyFiles;
    QDirIterator it(o.siteFolder, {QStringLiteral("*.html"), QStringLiteral("*.js")}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        const QByteArray bytes = contentOf(file);
        for (const char c : bytes)
            QVERIFY2(uchar(c) < 0x80, qPrintable(file));
        // Not one of the hostile characters arrives as it is, where it could
        // end a tag, an attribute or a script.
        if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\'')))
            QVERIFY2(!bytes.contains(text.toUtf8()), qPrintable(file));
        if (file.endsWith(QLatin1String(".js"))) {
            const QString said = nodeCheck(file);
            QVERIFY2(said.isEmpty(), qPrintable(file + QStringLiteral(": ") + said));
            bodyFiles << file;
            continue;
        }
        const QString page = QString::fromLatin1(bytes);
        QCOMPARE(page.count(QStringLiteral("<script"), Qt::CaseInsensitive),
                 page.count(QStringLiteral("</script>"), Qt::CaseInsensitive));
        const QStringList bodies = scriptsOf(page);
        for (qsizetype i = 0; i < bodies.size(); ++i) {
            const QString js = scripts.filePath(QStringLiteral("%1-%2.js").arg(QFileInfo(file).completeBaseName()).arg(i));
            put(js, bodies[i].toLatin1());
            bodyFiles << js;
        }
    }
    // search.js, index.html's, each category page's two and each item page's script.
    QVERIFY2(bodyFiles.size() >= 1 + 1 + 2 * 4 + 6, qPrintable(QString::number(bodyFiles.size())));
    const QString said = nodeParse(bodyFiles);
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

void TestSiteRun::mailerRecipient_data()
{
    QTest::addColumn<QString>("address");  // the catalogue's EmailAddress
    QTest::addColumn<QString>("constant"); // the mailer's line that names the recipient

    QTest::newRow("plain") << "orders@shop.test" << R"(Const RECIPIENT = "orders@shop.test")";
    QTest::newRow("quoted name") << R"("Green" <orders@shop.test>)" << R"(Const RECIPIENT = """Green"" <orders@shop.test>")";
    QTest::newRow("none") << "" << R"(Const RECIPIENT = "")";
}

// The mailer the site gets is its template with the catalogue's order
// address written in, in either mail mode.
void TestSiteRun::mailerRecipient()
{
    QFETCH(QString, address);
    QFETCH(QString, constant);

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = ? WHERE Code = ?"), {address, f.catalog}));
    put(m_data + QStringLiteral("/EmailScript.ASP"),
        "<%\r\nConst RECIPIENT = \"$$RECIPIENT$$\"\r\nIf Len(RECIPIENT) = 0 Then Response.End\r\n%>\r\n");
    SiteOptions o = options(f.catalog);
    for (const MailMode mode : {MailMode::Client, MailMode::Server}) {
        o.mail = mode;
        const auto ran = run(o);
        QVERIFY2(ran, qPrintable(ran.error().description));
        QCOMPARE(QString::fromUtf8(contentOf(o.siteFolder + QStringLiteral("/emailscript.asp"))),
                 QStringLiteral("<%\r\n%1\r\nIf Len(RECIPIENT) = 0 Then Response.End\r\n%>\r\n").arg(constant));
    }
}

// The run on the template set the build ships in bin/Data, with the
// wizard's default buttons from there: every name the run asks for is found
// in that one folder, no token is left on a page, the mailer names the
// catalogue's order address, the items without a picture carry the shipped
// no-item picture, and every script parses.
void TestSiteRun::shippedTemplates()
{
    const QString bin = QStringLiteral(KV_BIN_DIR);
    const QString data = bin + QStringLiteral("/Data");
    // One data folder: no second one whose name differs only in case.
    const QStringList twins = QDir(bin).entryList({QStringLiteral("data")}, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(twins, QStringList{QStringLiteral("Data")});

    const webtest::FixtureCatalogue f = webtest::addFixtureCatalogue(*m_db, path(QStringLiteral("pictures")));
    SiteOptions o = webtest::fixtureOptions(f.catalog, QStringLiteral("Garden Shop"), base(), data,
                                            path(QStringLiteral("pictures")));
    o.buttonImages = DefaultButtonPictures(data);
    o.mail = MailMode::Server;
    const auto ran = run(o);
    QVERIFY2(ran, qPrintable(ran.error().description));

    const QDir site(o.siteFolder);
    for (const QString &button : ButtonFileNames()) {
        QImageReader reader(site.filePath(QStringLiteral("images/") + button));
        QCOMPARE(reader.format(), QByteArray("gif"));
        QCOMPARE(reader.size(), QSize(81, 21));
    }
    const auto noItem = TemplatePath(data, QStringLiteral("images/noitemimage.jpg"));
    QVERIFY2(noItem, qPrintable(noItem.error().description));
    QCOMPARE(noItem.value(), data + QStringLiteral("/images/noitemimage.jpg"));
    QVERIFY(!contentOf(noItem.value()).isEmpty());
    for (size_t i = 2; i < f.items.size(); ++i)
        QCOMPARE(contentOf(site.filePath(QStringLiteral("images/1%1.jpg").arg(Code7(f.items[i])))), contentOf(noItem.value()));

    const QByteArray mailer = contentOf(site.filePath(QStringLiteral("emailscript.asp")));
    QCOMPARE(mailer.count("Const RECIPIENT = \"orders@shop.test\""), 1);
    QStringList scripts;
    for (const QString &name : site.entryList({QStringLiteral("*.html"), QStringLiteral("*.js"), QStringLiteral("*.asp")},
                                              QDir::Files)) {
        // showfull.html is copied as the item pages' template; no page links it.
        if (name == QLatin1String("showfull.html"))
            continue;
        const QByteArray bytes = contentOf(site.filePath(name));
        QVERIFY2(!bytes.contains("$$") && !bytes.contains("$CompanyName$"), qPrintable(name));
        if (name.endsWith(QLatin1String(".js"))) {
            scripts << site.filePath(name);
            continue;
        }
        if (!name.endsWith(QLatin1String(".html")))
            continue;
        const QStringList bodies = scriptsOf(QString::fromUtf8(bytes));
        for (qsizetype b = 0; b < bodies.size(); ++b) {
            const QString file = path(QStringLiteral("scripts/%1.%2.js").arg(name).arg(b));
            put(file, bodies.at(b).toUtf8());
            scripts << file;
        }
    }
    QVERIFY(scripts.size() > 5);
    const QString said = nodeParse(scripts);
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestSiteRun)
#include "tst_siterun.moc"
