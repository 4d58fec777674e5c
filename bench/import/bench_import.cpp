// Imports 10,000 items (no pictures) from an item text file into a keyed
// catalogue database and times it against the sqlcipher shell importing the
// same rows, as tab-separated text, into a keyed table with the same columns.
// Like is compared with like: both whole runs (each opening its file with the
// key, then importing), and both imports alone. Also times the import into a
// category that already holds 50,000 items. Ratios are taken pair by pair and
// their median printed, over 9 repeats unless told otherwise.
//
//   kv-bench-import [items] [existing] [repeats]

#include "bench/support/ThrowawayKey.h"
#include "platform/AppPaths.h"
#include "builder/state/BuilderState.h"
#include "builder/workspace/transfer/ItemTransfer.h"
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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
// are not long binary.
constexpr auto kShellColumns =
    "CategoryCode INTEGER, ItemName TEXT, ItemDetails CLOB, itemtext CLOB, PartNo TEXT, Price DOUBLE, "
    "imgoption SMALLINT, imagefile TEXT, DisplayOption SMALLINT, Shipping DOUBLE, Discount INTEGER, "
    "HTMLPageTitle TEXT, HTMLPageDesc TEXT, HTMLPageKeywords TEXT, mmaudiofilename TEXT, mmaudioType TEXT, "
    "mmaudiobuttonlabel TEXT, mmaudioshowplayer BOOLEAN, mmvideofilename TEXT, mmvideoType TEXT, "
    "mmvideobuttonlabel TEXT, mmvideoshowplayer BOOLEAN, mmvideofullscreen BOOLEAN";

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A fresh keyed catalogue with one category holding `existing` items; returns
// the category's code, 0 on a failure.
int prepareCatalogue(const QString &folder, int existing)
{
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    QFile::remove(path);
    if (!catalogue::createTemplateDatabase(path, db::databaseKey()))
        return 0;
    auto opened = db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()});
    if (!opened)
        return 0;
    const std::unique_ptr<db::Database> db = std::move(opened).value();
    if (!db->execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES ('Bench')"))
        || !db->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (?, 'Bench')"),
                        {db->lastInsertRowId()}))
        return 0;
    const int category = int(db->lastInsertRowId());
    db::Transaction tx(*db);
    for (int i = 0; i < existing; ++i) {
        if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price) VALUES (?, ?, ?)"),
                         {category, QStringLiteral("Existing %1").arg(i), double(i)}))
            return 0;
    }
    return tx.commit() ? category : 0;
}

struct OurTimes {
    double whole;  // opening the database as the builder does (its key included), then the import
    double import; // the import alone, on the open database
};

OurTimes timeOurImport(const QString &folder, const QString &file, int items, int existing)
{
    const int category = prepareCatalogue(folder, existing);
    if (category == 0) {
        std::fprintf(stderr, "cannot prepare the catalogue\n");
        std::exit(1);
    }
    AppPaths::setProgramFolder(folder);
    AppPaths::setDataFolder(folder);
    BuilderState s;
    QElapsedTimer timer;
    timer.start();
    if (!OpenMainDatabase(s, false)) {
        std::fprintf(stderr, "cannot open the catalogue\n");
        std::exit(1);
    }
    const qint64 opened = timer.nsecsElapsed();
    const auto report = transfer::runImport(s, category, file, transfer::allChecked(), {});
    const qint64 done = timer.nsecsElapsed();
    const auto stored = s.gDB->scalar(
        QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"), {category});
    if (report.result != transfer::ImportResult::Imported || report.count != items || !stored
        || stored->toInt() != items + existing) {
        std::fprintf(stderr, "the import did not store every item\n");
        std::exit(1);
    }
    CloseMainDatabase(s);
    return OurTimes{double(done) / 1e9, double(done - opened) / 1e9};
}

// Runs the shell on a fresh keyed file with the script on standard input, so
// the key never appears on a command line.
double timeShell(const QString &shell, const QString &folder, const QString &script, bool check = false, int rows = 0)
{
    const QString path = QDir(folder).filePath(QStringLiteral("shell.db"));
    QFile::remove(path);
    const QByteArray key = db::databaseKey();
    QByteArray setup = "PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\nCREATE TABLE ItemImport ("
                       + QByteArray(kShellColumns) + ");\n";
    QProcess prepare;
    prepare.start(shell, {path});
    prepare.write(setup);
    prepare.closeWriteChannel();
    prepare.waitForFinished(-1);

    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(shell, {path});
    process.write("PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\n" + script.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitCode() != 0 || !process.readAllStandardError().isEmpty()) {
        std::fprintf(stderr, "the sqlcipher shell failed\n");
        std::exit(1);
    }
    if (check) {
        QProcess count;
        count.start(shell, {path});
        count.write("PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\nSELECT count(*) FROM ItemImport;\n");
        count.closeWriteChannel();
        count.waitForFinished(-1);
        if (count.readAllStandardOutput().trimmed().split('\n').last().toInt() != rows) {
            std::fprintf(stderr, "the shell did not import every row\n");
            std::exit(1);
        }
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray benchKey = kv::bench::useThrowawayKey();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int items = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int existing = args.size() > 2 ? args.at(2).toInt() : 50000;
    const int repeats = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 9;

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "the sqlcipher shell is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString itemPath = dir.filePath(QStringLiteral("items.txt"));
    const QString tsvPath = dir.filePath(QStringLiteral("items.tsv"));
    if (!writeFile(itemPath, itemFile(items)) || !writeFile(tsvPath, tsvFile(items, 1)))
        return 1;

    // Like with like, pair by pair: our whole run (opening the database with
    // its key, then the import) against the shell's whole run (its start, its
    // key, its .import); and the two imports alone (ours on the open database,
    // the shell's run less a run that only opens the file with its key).
    std::vector<double> whole, net, fullWhole, flat, oursWhole, oursNet, shellWhole, shellNet;
    for (int r = 0; r < repeats; ++r) {
        const OurTimes ours = timeOurImport(dir.path(), itemPath, items, 0);
        const OurTimes full = timeOurImport(dir.path(), itemPath, items, existing);
        const double base = timeShell(shell, dir.path(), QStringLiteral("SELECT count(*) FROM ItemImport;\n"));
        const double run = timeShell(shell, dir.path(),
                                     QStringLiteral(".mode tabs\n.import %1 ItemImport\n").arg(tsvPath), true, items);
        const double runNet = std::max(run - base, 1e-6);
        oursWhole.push_back(ours.whole);
        oursNet.push_back(ours.import);
        shellWhole.push_back(run);
        shellNet.push_back(runNet);
        whole.push_back(ours.whole / run);
        net.push_back(ours.import / runNet);
        fullWhole.push_back(full.whole / run);
        flat.push_back(full.import / ours.import);
    }
    std::printf("items per run: %d, repeats: %d (medians; ratios are medians of the pairs)\n", items, repeats);
    std::printf("whole runs, start and key included:\n");
    std::printf("  sqlcipher shell .import           %8.3f s\n", median(shellWhole));
    std::printf("  item import, empty category       %8.3f s   ratio %.2f\n", median(oursWhole), median(whole));
    std::printf("  item import, %d items present  ratio %.2f\n", existing, median(fullWhole));
    std::printf("imports alone, on an open database:\n");
    std::printf("  sqlcipher shell .import           %8.3f s\n", median(shellNet));
    std::printf("  item import, empty category       %8.3f s   ratio %.2f\n", median(oursNet), median(net));
    std::printf("  with %d items present, against the empty category: %.2f\n", existing, median(flat));
    return 0;
}
