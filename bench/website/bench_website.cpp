// A catalogue's whole web site against Hugo, in one run, in two cases: 100
// items a page, so each category of 100 is one list page, and the wizard's
// starting 10 items a page, ten list pages a category:
//  - ours: generateSite on a catalogue of 10,000 items in 100 categories,
//    in a fresh process that opens the keyed database, writes the whole site
//    and ends (it prints its own peak memory);
//  - Hugo (Debian `hugo`): the same 10,000 item pages and list pages from
//    equivalent content files (one markdown file per item with its name, part
//    number, price, details and text; one section per category with its name
//    and details), through a minimal layout of our own (single.html and
//    list.html listing a page of the section's items, Hugo's paginator set
//    to the same items a page), in a fresh process.
// The items have no picture (imgoption 2). The site still carries the
// default picture under each item's two picture names, as every site without
// item pictures does; ours writes it once and links it under the other
// names, which Hugo cannot do. So the headline is like with like on the
// pages: ours (its pages, its pictures linked) against Hugo making the pages
// alone, with no picture at all; and ours against Hugo making the pages and
// copying the same 20,000 picture files as static files, the site a user of
// Hugo gets with those pictures.
// Both sides run pinned to cores 6 and 7 (taskset) with the same number of
// threads (Go's GOMAXPROCS and Hugo's worker multiplier set to ours), each a
// fresh process timed from its start to its end by this one, each writing
// into a fresh folder (Hugo with a fresh cache folder), the sides alternated
// round by round; medians of the rounds.
// Beside them, ours over an earlier site: the same run in a fresh process
// into a base folder where an untimed run of its own has just written the
// site, against ours into an empty folder, the ratios taken round by round:
// of the runs themselves (until the site is in place, what the wizard waits
// for) and of the whole processes (which end when the earlier site, put
// aside by the exchange, is removed as well). What the runs before wrote is
// flushed to the disk before each timed process, so the earlier site is on
// the disk as a user's is, and no run pays for another's writing.
//
//   kv-bench-website [--ours-only [--overwrite]] [rounds] [items] [categories] [items a page...]
// (--ours-only: our side alone, for its time and peak memory at a size where
// Hugo's runs would take too long; --overwrite: each of our runs writes over
// the site of a first run in the same process, and the run itself and the
// peak memory printed are the second run's.)

#include "bench/support/Median.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/ThrowawayKey.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "web/SiteRun.h"
#include "web/testsupport/SiteFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

using namespace kv;

namespace {

// Our run makes its pages on its own thread and the item pictures on this
// many workers; Go runs Hugo's work on as many.
constexpr int kThreads = 2;
const QStringList kCores{QStringLiteral("-c"), QStringLiteral("6,7")};

QString itemName(int i) { return QStringLiteral("Garden item %1").arg(i); }
QString partNo(int i) { return QStringLiteral("GI-%1").arg(i, 6, 10, QLatin1Char('0')); }
double price(int i) { return 2.5 + i % 500; }
QString details(int i) { return QStringLiteral("Size %1 cm, weight %2 g, in three colours.").arg(10 + i % 40).arg(100 + i); }
QString text(int i)
{
    return QStringLiteral("A sturdy item for the garden, number %1, made to last and easy to clean. "
                          "Delivered in a box of its own.")
        .arg(i);
}
QString categoryName(int c) { return QStringLiteral("Category %1").arg(c); }
QString categoryDetails(int c) { return QStringLiteral("Everything of kind %1 for the garden.").arg(c); }

void must(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "cannot make the benchmark's %s\n", what);
        std::exit(1);
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    must(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), "files");
}

struct Fixture {
    QString database;
    int catalog = 0;
};

Fixture makeDatabase(const QString &folder, int items, int categories)
{
    Fixture f;
    f.database = kv::test::makeTemplate(folder);
    auto db = kv::test::openKeyed(f.database);
    must(db != nullptr, "database");
    f.catalog = kv::test::addCatalog(*db, QStringLiteral("Bench Garden"));
    must(f.catalog != 0, "catalogue");
    must(kv::test::addOrderLabels(*db, f.catalog), "labels");
    db::Transaction tx(*db);
    auto insert = db->prepare(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, PartNo, Price, ItemDetails, "
                                             "itemtext, imgoption, Shipping) VALUES (?, ?, ?, ?, ?, ?, 2, 1.5)"));
    must(bool(insert), "statement");
    int item = 0;
    for (int c = 0; c < categories; ++c) {
        const int category = kv::test::addCategory(*db, f.catalog, categoryName(c));
        must(category != 0 && db->execute(QStringLiteral("UPDATE CategoryMaster SET CategoryDetails = ? WHERE Code = ?"),
                                          {categoryDetails(c), category}),
             "category");
        const int count = items / categories + (c < items % categories ? 1 : 0);
        for (int i = 0; i < count; ++i, ++item) {
            insert->bindInteger(1, category);
            insert->bindText(2, itemName(item).toUtf8());
            insert->bindText(3, partNo(item).toUtf8());
            insert->bindDouble(4, price(item));
            insert->bindText(5, details(item).toUtf8());
            insert->bindText(6, text(item).toUtf8());
            must(insert->run(), "item");
        }
    }
    must(tx.commit(), "commit");
    return f;
}

// The Hugo project: config, layouts, one section per category and one
// markdown file per item, `perPage` items on a list page; with `pictures`,
// the same 20,000 picture files our site carries, as static files.
void makeHugoProject(const QString &root, int items, int categories, int perPage, const QByteArray &picture,
                     bool pictures)
{
    QDir dir(root);
    must(dir.mkpath(QStringLiteral("layouts/_default")) && dir.mkpath(QStringLiteral("content")), "Hugo folders");
    writeFile(dir.filePath(QStringLiteral("config.toml")),
              "baseURL = 'http://localhost/'\n"
              "title = 'Bench Garden'\n"
              "disableKinds = ['home', 'taxonomy', 'term', 'RSS', 'sitemap', 'robotsTXT', '404']\n"
              "enableGitInfo = false\n"
              "paginate = " + QByteArray::number(perPage) + "\n");
    writeFile(dir.filePath(QStringLiteral("layouts/_default/single.html")),
              "<html><head><title>{{ .Title }}</title><link rel=stylesheet href=\"/item.css\"></head><body>\n"
              "<h1>{{ .Title }}</h1><p>{{ .Params.partno }}</p><p>{{ .Params.price }}</p><p>{{ .Params.shipping }}</p>\n"
              "{{ .Content }}\n"
              "<p><a href=\"{{ .Parent.RelPermalink }}\">{{ .Parent.Title }}</a></p></body></html>\n");
    writeFile(dir.filePath(QStringLiteral("layouts/_default/list.html")),
              "<html><head><title>{{ .Title }}</title><link rel=stylesheet href=\"/category.css\"></head><body>\n"
              "<h1>{{ .Title }}</h1>{{ .Content }}\n<table>\n"
              "{{ range .Paginator.Pages }}<tr><td><a href=\"{{ .RelPermalink }}\">{{ .Title }}</a></td><td>{{ .Params.partno }}</td>"
              "<td>{{ .Params.price }}</td><td>{{ .Summary }}</td></tr>\n{{ end }}</table></body></html>\n");
    int item = 0;
    for (int c = 0; c < categories; ++c) {
        const QString section = QStringLiteral("content/c%1").arg(c);
        must(dir.mkpath(section), "Hugo section");
        writeFile(dir.filePath(section + QStringLiteral("/_index.md")),
                  QStringLiteral("---\ntitle: \"%1\"\n---\n%2\n").arg(categoryName(c), categoryDetails(c)).toUtf8());
        const int count = items / categories + (c < items % categories ? 1 : 0);
        for (int i = 0; i < count; ++i, ++item)
            writeFile(dir.filePath(section + QStringLiteral("/i%1.md").arg(item)),
                      QStringLiteral("---\ntitle: \"%1\"\npartno: \"%2\"\nprice: %3\nshipping: 1.5\n---\n%4\n\n%5\n")
                          .arg(itemName(item), partNo(item))
                          .arg(price(item))
                          .arg(details(item), text(item))
                          .toUtf8());
    }
    if (pictures) {
        must(dir.mkpath(QStringLiteral("static/images")), "Hugo static folder");
        for (int i = 0; i < items; ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
            writeFile(dir.filePath(QStringLiteral("static/images/%1.jpg").arg(code)), picture);
            writeFile(dir.filePath(QStringLiteral("static/images/1%1.jpg").arg(code)), picture);
        }
    }
}

// In a fresh process: the whole site of the catalogue into `base`.
int child(const QString &database, int catalog, const QString &data, const QString &pictures, const QString &base,
          int perPage)
{
    auto db = kv::test::openKeyed(database);
    if (!db)
        return 1;
    web::SiteOptions options = webtest::fixtureOptions(catalog, QStringLiteral("Bench Garden"), base, data, pictures);
    options.itemsPerPageText = QString::number(perPage);
    options.pictureThreads = kThreads;
    web::SiteCallbacks callbacks;
    callbacks.ask = [](web::SiteQuestion) { return true; };
    if (qEnvironmentVariableIsSet("KV_BENCH_WEBSITE_OVERWRITE")) {
        // The site once first: the figures are those of the run over it.
        if (!web::generateSite(options, *db, callbacks))
            return 1;
        web::waitForWorkFoldersRemoved();
        bench::resetPeak();
    }
    QElapsedTimer timer;
    timer.start();
    const auto report = web::generateSite(options, *db, callbacks);
    if (!report) {
        std::fprintf(stderr, "%s\n", qPrintable(report.error().description));
        return 1;
    }
    // The run is over when the site is in place; its work folder (with the
    // earlier site, over one) goes after, and the process waits for it.
    const double run = double(timer.nsecsElapsed()) / 1e6;
    web::waitForWorkFoldersRemoved();
    std::printf("%.1f %d %d %d %.1f %.1f\n", run, report->items, report->pages, int(report->failures.size()),
                double(bench::statusKb("VmHWM:")) / 1024.0, double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

struct Files {
    int count = 0;
    qint64 bytes = 0;
};

Files filesUnder(const QString &root)
{
    Files f;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++f.count;
        f.bytes += it.fileInfo().size();
    }
    return f;
}

// Runs `program` pinned to the benchmark's cores; the milliseconds from its
// start to its end. What the runs before it wrote is flushed first, so that
// no run pays for the writing of another (our earlier site's above all).
double timed(const QString &program, const QStringList &args, const QProcessEnvironment &env, QByteArray *output)
{
    ::sync();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("taskset"), kCores + QStringList{program} + args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s\n%s\n", qPrintable(program), process.readAllStandardOutput().constData(),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (output)
        *output = process.readAllStandardOutput();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 8 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]),
                     QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]), atoi(argv[7]));
    }
    kv::bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool oursOnly = args.size() > 1 && args.at(1) == QLatin1String("--ours-only");
    if (oursOnly)
        args.removeAt(1);
    const bool overwrite = oursOnly && args.size() > 1 && args.at(1) == QLatin1String("--overwrite");
    if (overwrite)
        args.removeAt(1);
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    const int items = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 10000;
    const int categories = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 100;
    std::vector<int> perPages;
    for (qsizetype i = 4; i < args.size(); ++i)
        perPages.push_back(std::max(1, args.at(i).toInt()));
    if (perPages.empty())
        perPages = {100, 10}; // one list page a category, and the wizard's starting number
    const QString program = QCoreApplication::applicationFilePath();
    const QString hugo = oursOnly ? QString() : QStandardPaths::findExecutable(QStringLiteral("hugo"));
    if (QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty()) {
        std::printf("kv-bench-website: skipped, taskset (util-linux) is missing\n");
        return 0;
    }

    QTemporaryDir dir;
    const QDir root(dir.path());
    QElapsedTimer made;
    made.start();
    const Fixture fixture = makeDatabase(dir.path(), items, categories);
    const QString data = webtest::writeTemplates(root.filePath(QStringLiteral("data")));
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    QByteArray picture;
    {
        QFile f(data + QStringLiteral("/Images/NoItemImage.JPG"));
        must(f.open(QIODevice::ReadOnly), "default picture");
        picture = f.readAll();
    }
    const auto project = [&](int perPage, bool withPictures) {
        return root.filePath(
            QStringLiteral("hugo-%1-%2").arg(perPage).arg(QLatin1String(withPictures ? "pictures" : "pages")));
    };
    if (!hugo.isEmpty()) {
        for (const int perPage : perPages)
            for (const bool withPictures : {true, false})
                makeHugoProject(project(perPage, withPictures), items, categories, perPage, picture, withPictures);
    }
    std::printf("made %d items in %d categories in %.1f s; the items have no picture (imgoption 2), so our site\n"
                "carries the default picture under each item's two names, written once and linked\n",
                items, categories, made.elapsed() / 1000.0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GOMAXPROCS"), QString::number(kThreads));
    env.insert(QStringLiteral("HUGO_NUMWORKERMULTIPLIER"), QStringLiteral("1"));
    if (overwrite)
        env.insert(QStringLiteral("KV_BENCH_WEBSITE_OVERWRITE"), QStringLiteral("1"));
    int serial = 0;
    const auto fresh = [&](const char *what) {
        return root.filePath(QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(++serial));
    };

    struct Case {
        int perPage = 0;
        std::vector<double> ours, hugoPictures, hugoPages, toPages, toPictures, peakMb;
        std::vector<double> over, overPeakMb, runs, overRuns, overAll; // ours over an earlier site
        std::vector<double> overToFreshRun, overToFresh;
        QString lastOurs, lastHugoPictures, lastHugoPages;
        QByteArray oursSaid, overSaid;
    };
    std::vector<Case> cases(perPages.size());
    for (size_t i = 0; i < perPages.size(); ++i)
        cases[i].perPage = perPages[i];

    const auto runOurs = [&](Case &c) {
        const QString base = fresh("ours");
        must(QDir().mkpath(base), "output folder");
        const double ms = timed(program,
                                {QStringLiteral("--child"), fixture.database, QString::number(fixture.catalog), data,
                                 pictures, base, QString::number(c.perPage)},
                                env, &c.oursSaid);
        // Only the last site of each kind is kept, for its file count.
        if (!c.lastOurs.isEmpty())
            QDir(QFileInfo(c.lastOurs).path()).removeRecursively();
        c.lastOurs = web::SiteFolderFor(base, fixture.catalog);
        c.peakMb.push_back(c.oursSaid.trimmed().split(' ').value(4).toDouble());
        c.runs.push_back(c.oursSaid.trimmed().split(' ').value(0).toDouble());
        return ms;
    };
    const auto runOursOver = [&](Case &c) {
        const QString base = fresh("over");
        must(QDir().mkpath(base), "output folder");
        const QStringList args{QStringLiteral("--child"), fixture.database, QString::number(fixture.catalog), data,
                               pictures, base, QString::number(c.perPage)};
        timed(program, args, env, nullptr); // the earlier site, not counted
        const double ms = timed(program, args, env, &c.overSaid);
        const QList<QByteArray> said = c.overSaid.trimmed().split(' ');
        c.overPeakMb.push_back(said.value(4).toDouble());
        c.overRuns.push_back(said.value(0).toDouble());
        c.overAll.push_back(said.value(5).toDouble());
        QDir(base).removeRecursively();
        return ms;
    };
    const auto runHugo = [&](Case &c, bool withPictures) {
        const QString out = fresh("hugo-out");
        const QString cache = fresh("hugo-cache");
        const double ms = timed(hugo,
                                {QStringLiteral("--quiet"), QStringLiteral("--noBuildLock"), QStringLiteral("--source"),
                                 project(c.perPage, withPictures), QStringLiteral("--destination"), out,
                                 QStringLiteral("--cacheDir"), cache},
                                env, nullptr);
        QDir(cache).removeRecursively();
        QString &last = withPictures ? c.lastHugoPictures : c.lastHugoPages;
        if (!last.isEmpty())
            QDir(last).removeRecursively();
        last = out;
        return ms;
    };

    // Round by round, each case in turn; within a case the sides run in one
    // order in even rounds and in the other in odd ones.
    for (int r = 0; r < rounds; ++r) {
        for (Case &c : cases) {
            double ours = 0, over = 0, withPictures = 0, pages = 0;
            if (r % 2 == 0) {
                ours = runOurs(c);
                over = runOursOver(c);
                if (!hugo.isEmpty()) {
                    withPictures = runHugo(c, true);
                    pages = runHugo(c, false);
                }
            } else {
                if (!hugo.isEmpty()) {
                    pages = runHugo(c, false);
                    withPictures = runHugo(c, true);
                }
                over = runOursOver(c);
                ours = runOurs(c);
            }
            c.ours.push_back(ours);
            c.over.push_back(over);
            c.overToFresh.push_back(over / ours);
            c.overToFreshRun.push_back(c.overRuns.back() / c.runs.back());
            if (hugo.isEmpty())
                continue;
            c.hugoPictures.push_back(withPictures);
            c.hugoPages.push_back(pages);
            c.toPages.push_back(ours / pages);
            c.toPictures.push_back(ours / withPictures);
        }
    }

    for (const Case &c : cases) {
        const QList<QByteArray> said = c.oursSaid.trimmed().split(' ');
        const Files oursFiles = filesUnder(c.lastOurs);
        std::printf("a web site of %d items in %d categories, %d items a page, %d threads a side, cores 6-7, "
                    "median of %d%s:\n",
                    items, categories, c.perPage, kThreads, rounds,
                    overwrite ? ", each over an earlier site (the process makes both; the run itself and its peak "
                                "are the second's)"
                              : "");
        std::printf("  ours (generateSite, fresh process)     %9.1f ms   %d files, %.1f MB   (the run itself %.1f ms, "
                    "%s items, %s category pages; peak memory %.1f MB)\n",
                    bench::median(c.ours), oursFiles.count, oursFiles.bytes / 1048576.0, bench::median(c.runs),
                    said.value(1).constData(), said.value(2).constData(), bench::median(c.peakMb));
        std::printf("  ours over an earlier site (fresh process) %9.1f ms   (the run itself %.1f ms against %.1f ms into "
                    "an empty folder; the earlier site removed at %.1f ms; peak memory %.1f MB)\n",
                    bench::median(c.over), bench::median(c.overRuns), bench::median(c.runs), bench::median(c.overAll),
                    bench::median(c.overPeakMb));
        std::printf("    over an earlier site against into an empty folder: the run itself %.2f (goal at most 1.2), "
                    "the whole process %.2f\n",
                    bench::median(c.overToFreshRun), bench::median(c.overToFresh));
        if (hugo.isEmpty()) {
            std::printf("  hugo: skipped, %s\n", oursOnly ? "--ours-only" : "not installed (Debian package hugo)");
            continue;
        }
        const Files pagesFiles = filesUnder(c.lastHugoPages);
        const Files picturesFiles = filesUnder(c.lastHugoPictures);
        std::printf("  hugo, the pages alone                  %9.1f ms   %d files, %.1f MB   ours against it %.2f\n",
                    bench::median(c.hugoPages), pagesFiles.count, pagesFiles.bytes / 1048576.0,
                    bench::median(c.toPages));
        std::printf("  hugo, the pages and the same %d picture files   %9.1f ms   %d files, %.1f MB   ours against it "
                    "%.2f (goal at most 0.5)\n",
                    2 * items, bench::median(c.hugoPictures), picturesFiles.count, picturesFiles.bytes / 1048576.0,
                    bench::median(c.toPictures));
    }
    return 0;
}
