// Imports 10,000 items (no pictures) from an item text file into a keyed
// catalogue database and times it against the sqlcipher shell importing the
// same rows, as tab-separated text, into a keyed table with the same columns,
// collations and indexes. Like is compared with like:
// - whole runs: each side a fresh process that opens its file with the key
//   (deriving it, as a user's run does) and imports, timed from its start to
//   its end; ours is this program started again to open the database as the
//   builder does and run the import. It links only what the import needs
//   (Qt Core and the database layer), as the shell has only what it needs;
// - the imports alone, the same span on both sides: from the opened, keyed
//   database (the key derived, the schema read) to the committed rows, in the
//   same fresh runs. Ours is timed around the import in its process; the
//   shell's between two clock readings it makes itself just before and just
//   after its .import (the engine's clock, whole milliseconds).
// Both sides import into an empty category (an empty table), and again with
// 50,000 items already there (the same rows already in the shell's table).
// Each run's processor time (user and system, all its threads) is printed
// beside its wall time, being less moved by other work on the machine.
// `--beside PROGRAM` times another build's kv-bench-import (its --child, on
// the same catalogues) in the same rounds, for ours against an earlier
// commit's. Runs alternate their order; ratios are taken pair by pair and
// their median printed, over 9 repeats unless told otherwise.
//
//   kv-bench-import [--beside PROGRAM] [items] [existing] [repeats]

#include "bench/support/BenchCatalogue.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Median.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "platform/AppPaths.h"
#include "builder/state/BuilderState.h"
#include "builder/workspace/transfer/ItemTransfer.h"
#include "platform/db/DatabaseKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kv;

namespace {

// The fields the import stores, in table order, besides CategoryCode.
struct Row {
    QString name, details, text, partNo;
    double price, shipping;
    int discount;
};

Row makeRow(int i)
{
    return Row{QStringLiteral("Item %1").arg(i),
               QStringLiteral("Details of item %1: sturdy, light and made to last. ").repeated(2).arg(i),
               QStringLiteral("Longer text about item %1 for its page. ").repeated(5).arg(i),
               QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0')),
               (i % 1000) + 0.25,
               (i % 7) + 0.5,
               i % 20};
}

// Code, then fields 3 to 28; blobs, DisplayOption and the type fields blank.
QByteArray itemFile(int count)
{
    QString out = QStringLiteral("Category Name = Bench\r\nDelimiter = TAB\r\nCode\tnames\r\n");
    for (int i = 0; i < count; ++i) {
        const Row r = makeRow(i);
        const QStringList cells{QString::number(i + 1), r.name, r.details, r.text, r.partNo,
                                QString::number(r.price), QStringLiteral("1"), QStringLiteral(" "),
                                QStringLiteral(" "), QString::number(r.shipping), QString::number(r.discount),
                                QStringLiteral("Title"), QStringLiteral("Description"), QStringLiteral("Keywords"),
                                QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("sound.wav"),
                                QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Listen"),
                                QStringLiteral("True"), QStringLiteral("film.mp4"), QStringLiteral(" "),
                                QStringLiteral(" "), QStringLiteral("Watch"), QStringLiteral("False"),
                                QStringLiteral("False")};
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// The same stored values: CategoryCode and the 22 fields of the range that
// are not long binary, with the item table's types and collations.
constexpr auto kShellColumns =
    "CategoryCode INTEGER, ItemName TEXT COLLATE NOCASE, ItemDetails CLOB COLLATE NOCASE, "
    "itemtext CLOB COLLATE NOCASE, PartNo TEXT COLLATE NOCASE, Price DOUBLE, imgoption SMALLINT, "
    "imagefile TEXT COLLATE NOCASE, DisplayOption SMALLINT, Shipping DOUBLE, Discount INTEGER, "
    "HTMLPageTitle TEXT COLLATE NOCASE, HTMLPageDesc TEXT COLLATE NOCASE, HTMLPageKeywords TEXT COLLATE NOCASE, "
    "mmaudiofilename TEXT COLLATE NOCASE, mmaudioType TEXT COLLATE NOCASE, mmaudiobuttonlabel TEXT COLLATE NOCASE, "
    "mmaudioshowplayer BOOLEAN, mmvideofilename TEXT COLLATE NOCASE, mmvideoType TEXT COLLATE NOCASE, "
    "mmvideobuttonlabel TEXT COLLATE NOCASE, mmvideoshowplayer BOOLEAN, mmvideofullscreen BOOLEAN";

// The item table's indexes (catalogue-db/Schema.cpp) on a shell table.
QByteArray shellTable(const QByteArray &name)
{
    return "CREATE TABLE " + name + " (" + QByteArray(kShellColumns) + ");\nCREATE INDEX " + name
           + "_CategoryCode ON " + name + "(CategoryCode);\nCREATE INDEX " + name + "_CategoryList ON " + name
           + "(CategoryCode, ItemName, imagefile);\n";
}

QByteArray tsvFile(int count, int categoryCode)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        const Row r = makeRow(i);
        const QStringList cells{QString::number(categoryCode), r.name, r.details.trimmed(), r.text.trimmed(),
                                r.partNo, QString::number(r.price), QStringLiteral("1"), QString(),
                                QStringLiteral("0"), QString::number(r.shipping), QString::number(r.discount),
                                QStringLiteral("Title"), QStringLiteral("Description"), QStringLiteral("Keywords"),
                                QStringLiteral("sound.wav"), QString(), QStringLiteral("Listen"),
                                QStringLiteral("-1"), QStringLiteral("film.mp4"), QString(), QStringLiteral("Watch"),
                                QStringLiteral("0"), QStringLiteral("0")};
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

using kv::bench::median;

// A fresh keyed catalogue with one category holding `existing` items; returns
// the category's code, 0 on a failure.
int prepareCatalogue(const QString &folder, int existing)
{
    const bench::BenchCatalogue made = bench::makeBenchCatalogue(QDir(folder).filePath(QStringLiteral("main.mdb")));
    if (!made.db)
        return 0;
    db::Database *const db = made.db.get();
    const int category = made.category;
    db::Transaction tx(*db);
    for (int i = 0; i < existing; ++i) {
        if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price) VALUES (?, ?, ?)"),
                         {category, QStringLiteral("Existing %1").arg(i), double(i)}))
            return 0;
    }
    return tx.commit() ? category : 0;
}

// One timed run of a side.
struct Run {
    double whole = 0;  // the fresh process from its start to its end (ours: opening the database as the builder
                       // does, the key's derivation included, the import, its end)
    double import = 0; // the import alone, from the opened, keyed database to the committed rows
    double cpu = 0;    // the process's processor time, all its threads, user and system
};

// The import as a user's run does it, in this (fresh) process: prints the
// import's own nanoseconds; exit code 0 only when the import reports every
// item stored (the parent counts the rows afterwards, outside the timed run,
// as it does the shell's).
int childRun(const QString &folder, const QString &file, int category, int items)
{
    AppPaths::setProgramFolder(folder);
    AppPaths::setDataFolder(folder);
    BuilderState s;
    if (!OpenMainDatabase(s.catalogue, false)) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto report = transfer::runImport(s.catalogue, s.selection, s.explorerLink, category, file,
                                            transfer::allChecked(), {});
    const qint64 imported = timer.nsecsElapsed();
    if (report.result != transfer::ImportResult::Imported || report.count != items) {
        std::fprintf(stderr, "the import did not store every item\n");
        return 1;
    }
    CloseMainDatabase(s.catalogue);
    std::printf("%lld\n", imported);
    return 0;
}

// The items the category holds, read by a connection of this process.
int storedItems(const QString &folder, int category)
{
    auto opened = db::Database::open(QDir(folder).filePath(QStringLiteral("main.mdb")),
                                     db::OpenOptions{false, true, db::databaseKey()});
    if (!opened)
        return -1;
    const auto n = opened.value()->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"),
                                          {category});
    return n ? n->toInt() : -1;
}

// Runs `program --child` (ours, or another build's) on a fresh catalogue.
Run timeOurImport(const QString &program, const QString &folder, const QString &file, int items, int existing)
{
    const int category = prepareCatalogue(folder, existing);
    if (category == 0) {
        std::fprintf(stderr, "cannot prepare the catalogue\n");
        std::exit(1);
    }
    // Its messages (a failure's among them) go where ours go.
    const bench::ChildRun run = bench::runChild(
        program, {QStringLiteral("--child"), folder, file, QString::number(category), QString::number(items)});
    if (run.exitCode != 0) {
        std::fprintf(stderr, "the import of %s failed\n", qPrintable(program));
        std::exit(1);
    }
    if (storedItems(folder, category) != items + existing) {
        std::fprintf(stderr, "the import did not store every item\n");
        std::exit(1);
    }
    return Run{run.ms / 1e3, run.output.trimmed().split('\n').last().toDouble() / 1e9, run.cpuMs / 1e3};
}

// The engine's clock in whole milliseconds since 1970, read by the shell.
constexpr auto kShellClock = "SELECT CAST(ROUND((julianday('now') - 2440587.5) * 86400000) AS INTEGER);\n";

// Runs the shell on a fresh keyed file holding one like table, empty or with
// `existing` rows like our catalogue's existing items; times the run from the
// shell's start to its end, and the import between the clock readings around
// it.
Run timeShell(const QString &shell, const QString &folder, const QString &tsv, int rows, int existing)
{
    const QString path = QDir(folder).filePath(QStringLiteral("shell.db"));
    QFile::remove(path);
    const QByteArray key = db::databaseKey();
    QByteArray setup = shellTable("ItemImport");
    if (existing > 0) {
        setup += "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                 + QByteArray::number(existing - 1)
                 + ")\nINSERT INTO ItemImport (CategoryCode, ItemName, Price, imgoption, DisplayOption, Shipping, "
                   "Discount, mmaudioshowplayer, mmvideoshowplayer, mmvideofullscreen)\n"
                   "SELECT 1, 'Existing ' || i, i, 0, 0, 0, 0, 0, 0, 0 FROM n;\n";
    }
    bench::runKeyedShell(shell, path, key, setup);

    // The first read derives the key and reads the schema, as our opening
    // does before its import starts.
    const QByteArray script = "PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\n"
                              "SELECT count(*) FROM sqlite_master;\n" + QByteArray(kShellClock) + ".mode tabs\n.import "
                              + QFile::encodeName(tsv) + " ItemImport\n" + kShellClock;
    const bench::ChildRun run = bench::runChild(shell, {path}, script);
    const QList<QByteArray> out = run.output.trimmed().split('\n');
    if (run.exitCode != 0 || out.size() != 3) {
        std::fprintf(stderr, "the sqlcipher shell failed\n");
        std::exit(1);
    }
    const double imported = double(out.at(2).trimmed().toLongLong() - out.at(1).trimmed().toLongLong()) / 1e3;

    if (bench::runKeyedShell(shell, path, key, "SELECT count(*) FROM ItemImport;\n").output.trimmed().toInt()
        != rows + existing) {
        std::fprintf(stderr, "the shell did not import every row\n");
        std::exit(1);
    }
    return Run{run.ms / 1e3, std::max(imported, 1e-3), run.cpuMs / 1e3};
}

// A case's runs and their ratios to the reference's runs of the same round.
struct Series {
    std::vector<double> whole, import, cpu;
    std::vector<double> wholeRatio, importRatio, cpuRatio;
    void add(const Run &run, const Run &reference)
    {
        whole.push_back(run.whole);
        import.push_back(run.import);
        cpu.push_back(run.cpu);
        wholeRatio.push_back(run.whole / reference.whole);
        importRatio.push_back(run.import / reference.import);
        cpuRatio.push_back(run.cpu / reference.cpu);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return childRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]), atoi(argv[5]));
    }
    kv::bench::useThrowawayKey();

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString beside;
    if (const qsizetype b = args.indexOf(QStringLiteral("--beside")); b > 0 && b + 1 < args.size()) {
        beside = QFileInfo(args.at(b + 1)).absoluteFilePath();
        args.remove(b, 2);
    }
    const int items = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int existing = args.size() > 2 ? args.at(2).toInt() : 50000;
    const int repeats = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 9;

    const QString shell = bench::requiredSqlcipherShell();
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString itemPath = dir.filePath(QStringLiteral("items.txt"));
    const QString tsvPath = dir.filePath(QStringLiteral("items.tsv"));
    if (!writeFile(itemPath, itemFile(items)) || !writeFile(tsvPath, tsvFile(items, 1)))
        return 1;

    // Ours and the shell's (and the other build's), each into an empty
    // category and with `existing` items present.
    Series ours[2], theirs[2], other[2], oursToOther[2];
    std::vector<double> shellWhole[2], shellImport[2], shellCpu[2], flat;
    for (int r = 0; r < repeats; ++r) {
        Run o[2], s[2], b[2];
        const std::function<void()> sides[3] = {
            [&] {
                for (int k = 0; k < 2; ++k)
                    o[(r + k) % 2] = timeOurImport(program, dir.path(), itemPath, items, (r + k) % 2 ? existing : 0);
            },
            [&] {
                for (int k = 0; k < 2; ++k)
                    s[(r + k) % 2] = timeShell(shell, dir.path(), tsvPath, items, (r + k) % 2 ? existing : 0);
            },
            [&] {
                for (int k = 0; beside.size() && k < 2; ++k)
                    b[(r + k) % 2] = timeOurImport(beside, dir.path(), itemPath, items, (r + k) % 2 ? existing : 0);
            },
        };
        // Each side goes first in turn.
        for (int k = 0; k < 3; ++k)
            sides[(r + k) % 3]();
        for (int c = 0; c < 2; ++c) {
            ours[c].add(o[c], s[c]);
            shellWhole[c].push_back(s[c].whole);
            shellImport[c].push_back(s[c].import);
            shellCpu[c].push_back(s[c].cpu);
            if (!beside.isEmpty()) {
                other[c].add(b[c], s[c]);
                oursToOther[c].add(o[c], b[c]);
            }
        }
        flat.push_back(o[1].import / o[0].import);
    }
    using kv::bench::median;
    const QByteArray present = QByteArray::number(existing) + " items present";
    const char *const cases[2] = {"empty category", present.constData()};
    std::printf("items per run: %d, repeats: %d (medians; ratios are medians of the pairs)\n", items, repeats);
    std::printf("whole runs, each a fresh process (start, key derivation, import), wall and processor seconds:\n");
    for (int c = 0; c < 2; ++c) {
        std::printf("  %-22s sqlcipher shell .import %6.3f s (cpu %6.3f); item import %6.3f s (cpu %6.3f)   "
                    "ratio %.2f (cpu %.2f)\n",
                    cases[c], median(shellWhole[c]), median(shellCpu[c]), median(ours[c].whole),
                    median(ours[c].cpu), median(ours[c].wholeRatio), median(ours[c].cpuRatio));
    }
    std::printf("imports alone, in the same runs: from the opened, keyed database to the committed rows:\n");
    for (int c = 0; c < 2; ++c) {
        std::printf("  %-22s sqlcipher shell .import %6.3f s; item import %6.3f s   ratio %.2f\n", cases[c],
                    median(shellImport[c]), median(ours[c].import), median(ours[c].importRatio));
    }
    std::printf("  our import with %s, against the empty category: %.2f\n", present.constData(), median(flat));
    if (!beside.isEmpty()) {
        std::printf("beside %s, in the same rounds:\n", qPrintable(beside));
        for (int c = 0; c < 2; ++c) {
            std::printf("  %-22s its whole run %6.3f s (cpu %6.3f), to the shell %.2f; ours to its: whole %.2f, "
                        "cpu %.2f, import alone %.2f\n",
                        cases[c], median(other[c].whole), median(other[c].cpu), median(other[c].wholeRatio),
                        median(oursToOther[c].wholeRatio), median(oursToOther[c].cpuRatio),
                        median(oursToOther[c].importRatio));
        }
    }
    std::printf("targets: whole run at most 1.00 (1.10 with %s), import alone at most 1.20\n", present.constData());
    return 0;
}
