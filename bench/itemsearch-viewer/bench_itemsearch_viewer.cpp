// The viewer's Find Item over the open category of 100,000 items, against
// the sqlcipher shell running the same query on the same keyed file: the
// items of the category whose name, details, text or item number contain a
// word (every box ticked, as the dialog opens; the word is no number, so no
// price term), their codes in code order. A second category of the same
// catalogue carries the word too and must not be counted.
//
// Ours: a fresh process opens the file as the viewer does, fills the search
// dialog and times from Search to the first hit handed to the item viewer
// (the hits found and counted). The shell: K fresh processes on the keyed
// file, each first reading the schema (so the key is derived, as the
// viewer's open has done before its search), then running the query once
// under its own timer (".timer on"); its time is the median of those K, so
// neither side pays the start or the key's derivation, and both time their
// process's first query (a later query in the same process finds its page
// cache's memory already allocated and runs about a third faster, which the
// viewer's search does not). The sides alternate from round to round;
// medians, and the median of the pairwise ratios.
//
//   kv-bench-itemsearch-viewer [rounds] [items]

#include "bench/support/Median.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"
#include "platform/ui/UserInterface.h"
#include "viewer/find/FindItem.h"
#include "viewer/find/frmFindItem.h"
#include "viewer/logic/StartUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

const char *const kWords[] = {"oak",   "table", "chair", "shelf", "garden", "brass", "copper", "linen",
                              "stool", "desk",  "rug",   "vase",  "cabinet", "mirror", "clock", "bench"};
const char *const kWord = "lantern";
const char *const kWordForms[] = {"lantern", "Lantern", "LANTERN"};
constexpr int kWordEvery = 250;
constexpr int kOtherItems = 2000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

using kv::bench::median;

QString words(int i, QRandomGenerator &random)
{
    QStringList out;
    for (int w = 0; w < 3; ++w)
        out << QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    return out.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(i);
}

// The catalogue: the large category (its code returned) and the other one;
// every 250th item carries the word, in one of its fields and in one of
// three cases.
qint64 prepare(const QString &path, int items, qint64 *expected)
{
    if (!catalogue::createTemplateDatabase(path, db::databaseKey()))
        fail("cannot make the catalogue");
    auto opened = db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()});
    if (!opened)
        fail("cannot open the catalogue");
    const std::unique_ptr<db::Database> db = std::move(opened).value();
    if (!db->execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES ('Bench')")))
        fail("cannot add the catalogue");
    const qint64 catalog = db->lastInsertRowId();
    QList<qint64> categories;
    for (const char *name : {"Large", "Other"}) {
        if (!db->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (?, ?)"),
                         {catalog, QLatin1String(name)}))
            fail("cannot add a category");
        categories << db->lastInsertRowId();
    }
    QRandomGenerator random(11);
    db::Transaction tx(*db);
    *expected = 0;
    // The other category's items come between the large one's, as items added over time do.
    for (int i = 0; i < items + kOtherItems; ++i) {
        const bool other = i % ((items + kOtherItems) / kOtherItems) == 7;
        QString name = words(i, random), details = QStringLiteral("Sturdy, light and made to last."),
                text = QStringLiteral("Ships in two days."),
                partNo = QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0'));
        if (i % kWordEvery == 0) {
            const QString word = QString::fromLatin1(kWordForms[(i / kWordEvery) % 3]);
            QString *fields[] = {&name, &details, &text, &partNo};
            *fields[(i / kWordEvery) % 4] += QLatin1Char(' ') + word;
            if (!other)
                ++*expected;
        }
        if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails, itemtext, PartNo, "
                                        "Price) VALUES (?, ?, ?, ?, ?, ?)"),
                         {other ? categories[1] : categories[0], name, details, text, partNo, double(i % 1000) + 0.25}))
            fail("cannot add an item");
    }
    if (!tx.commit())
        fail("cannot commit the items");
    return categories[0];
}

// In a fresh process: the viewer's state on the file, the search dialog
// filled with the word, then Search timed to the first hit shown. Prints the
// milliseconds, the hits and the first hit's code.
int childSearch(const QString &path, qint64 category)
{
    viewer::ViewerState s;
    if (!viewer::OpenViewerDatabase(s, path, false))
        return 1;
    s.gCategoryCode = category;
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Bench"));
    QElapsedTimer timer;
    double ms = -1;
    qint64 first = 0, count = 0;
    viewer::ItemFinder finder(s, [&](QWidget *, qint64 code, const std::vector<qint64> &hits, qint64) {
        ms = double(timer.nsecsElapsed()) / 1e6;
        first = code;
        count = qint64(hits.size());
    });
    viewer::frmFindItem dialog(mainWindow.windowTitle(), &mainWindow);
    dialog.findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(QString::fromLatin1(kWord));
    timer.start();
    dialog.cmdSearch_Click();
    finder.Search(&mainWindow, dialog.criteria());
    if (ms < 0)
        return 1;
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(count), static_cast<long long>(first));
    return 0;
}

struct Ours {
    double ms;
    qint64 count, first;
};

Ours runOurs(const QString &program, const QString &path, qint64 category)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--child"), path, QString::number(category)});
    process.waitForFinished(-1);
    const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || f.size() < 3)
        fail("the viewer's search failed");
    return {f[0].toDouble(), f[1].toLongLong(), f[2].toLongLong()};
}

// The shell's query, each time in a fresh process after the key is in use
// (its first query, as the viewer's search is its process's first), `times`
// times; the median of the times its own timer gives the query, in
// milliseconds, and the lines of the last run's output.
double runShell(const QString &shell, const QString &path, qint64 category, int times, QList<QByteArray> *lines)
{
    const QByteArray like = QByteArray(" LIKE '%") + kWord + "%' ESCAPE '\\'";
    const QByteArray query = "SELECT Code FROM ItemMaster WHERE CategoryCode = " + QByteArray::number(category)
                             + " AND (ItemName" + like + " OR ItemDetails" + like + " OR itemtext" + like
                             + " OR PartNo" + like + ") ORDER BY Code;\n";
    // The key's derivation and the schema read first, untimed.
    const QByteArray script = "SELECT count(*) FROM sqlite_master;\n.timer on\n" + query;
    std::vector<double> queryMs;
    for (int t = 0; t < times; ++t) {
        const bench::ShellRun run = bench::runKeyedShell(shell, path, db::databaseKey(), script);
        lines->clear();
        bool first = true;
        for (const QByteArray &line : run.output.trimmed().split('\n')) {
            if (line.startsWith("Run Time: real "))
                queryMs.push_back(line.split(' ').value(3).toDouble() * 1000);
            else if (first)
                first = false; // the schema read's count
            else
                lines->append(line);
        }
    }
    return median(queryMs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return childSearch(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }
    kv::bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 7;
    const int items = args.size() > 2 ? std::max(1000, args.at(2).toInt()) : 100000;
    constexpr int kShellRuns = 7; // K

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        fail("the sqlcipher shell is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.mdb"));
    qint64 expected = 0;
    const qint64 category = prepare(path, items, &expected);
    const QString program = QCoreApplication::applicationFilePath();

    // Warm the page cache first, as a search in a category just opened finds it.
    const Ours warm = runOurs(program, path, category);
    QList<QByteArray> lines;
    runShell(shell, path, category, 1, &lines);
    if (warm.count != expected || qint64(lines.size()) != expected || lines.value(0).toLongLong() != warm.first)
        fail("the viewer and the shell found different items");

    std::vector<double> ours, theirs, ratios;
    for (int r = 0; r < rounds; ++r) {
        double o = 0, perQuery = 0;
        const auto runO = [&] {
            const Ours run = runOurs(program, path, category);
            if (run.count != expected)
                fail("the viewer's count changed");
            o = run.ms;
        };
        const auto runT = [&] {
            perQuery = std::max(runShell(shell, path, category, kShellRuns, &lines), 1e-3);
            if (qint64(lines.size()) != expected)
                fail("the shell's count changed");
        };
        if (r % 2 == 0) {
            runO();
            runT();
        } else {
            runT();
            runO();
        }
        ours.push_back(o);
        theirs.push_back(perQuery);
        ratios.push_back(o / perQuery);
    }
    std::printf("category of %d items (and %d in another), %lld hits of \"%s\" in name, details, text or item "
                "number, any case; median of %d rounds:\n",
                items, kOtherItems, static_cast<long long>(expected), kWord, rounds);
    std::printf("  viewer, Search to the first hit shown   %8.1f ms\n", median(ours));
    std::printf("  sqlcipher shell, the same query         %8.1f ms\n", median(theirs));
    std::printf("  ratio %.2f (goal at most 2)\n", median(ratios));
    return 0;
}
