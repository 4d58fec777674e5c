// Searches 100,000 items for a word in their names, without regard to case,
// and times it against the sqlcipher shell running the same LIKE on the same
// keyed file. Two figures each: the first match in code order, and the full
// count. The runs alternate, ours then the shell's, for every repeat; each
// run does the query `loops` times, so the shell's start and key derivation
// (timed alone and taken off) weigh little. Medians are printed, and the
// ratio of the medians.
//
//   kv-bench-itemsearch [items] [repeats] [loops]

#include "bench/support/Median.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "catalogue-db/ItemSearch.h"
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

const char *const kWords[] = {"oak",   "table", "chair", "shelf", "garden", "brass", "copper", "linen",
                              "stool", "desk",  "rug",   "vase",  "cabinet", "mirror", "clock", "bench"};

// Every 250th item, from the 40,000th on, carries the word in one of three
// cases, so the first match lies well inside the table.
const QString kWord = QStringLiteral("lantern");
const char *const kWordForms[] = {"lantern", "Lantern", "LANTERN"};
constexpr int kFirstWithWord = 40000;
constexpr int kWordEvery = 250;

QString itemName(int i, QRandomGenerator &random)
{
    QStringList words;
    for (int w = 0; w < 3; ++w)
        words << QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
    if (i >= kFirstWithWord && i % kWordEvery == 0)
        words.insert(1, QString::fromLatin1(kWordForms[(i / kWordEvery) % 3]));
    return words.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(i);
}

bool prepare(const QString &path, int items)
{
    QFile::remove(path);
    if (!catalogue::createTemplateDatabase(path, db::databaseKey()))
        return false;
    auto opened = db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()});
    if (!opened)
        return false;
    const std::unique_ptr<db::Database> db = std::move(opened).value();
    if (!db->execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES ('Bench')"))
        || !db->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (?, 'Bench')"),
                        {db->lastInsertRowId()}))
        return false;
    const qint64 category = db->lastInsertRowId();
    QRandomGenerator random(7);
    db::Transaction tx(*db);
    for (int i = 0; i < items; ++i) {
        if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails, PartNo, Price) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {category, itemName(i, random), QStringLiteral("Sturdy, light and made to last."),
                          QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0')), double(i % 1000) + 0.25}))
            return false;
    }
    return tx.commit();
}

using kv::bench::median;

// Runs the shell on the file; returns the seconds and the output.
double runShell(const QString &shell, const QString &path, const QByteArray &script, QByteArray *out)
{
    const bench::ShellRun run = bench::runKeyedShell(shell, path, db::databaseKey(), script);
    *out = run.output;
    return run.ms / 1e3;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray benchKey = kv::bench::useThrowawayKey();

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int items = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int repeats = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 7;
    const int loops = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 10;

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        fail("the sqlcipher shell is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.mdb"));
    if (!prepare(path, items))
        fail("cannot prepare the catalogue");

    auto opened = db::Database::open(path, db::OpenOptions{false, true, db::databaseKey()});
    if (!opened)
        fail("cannot open the catalogue");
    const std::unique_ptr<db::Database> db = std::move(opened).value();
    auto rsItem = db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
    if (!rsItem)
        fail("cannot open the item recordset");

    catalogue::ItemSearchFields nameOnly{true, false, false, false, false};
    const catalogue::ItemQuery query = catalogue::buildItemQuery(kWord, nameOnly);

    // The shell's query is the plain one a user of the shell would write.
    const QByteArray like = "ItemName LIKE '%" + kWord.toUtf8() + "%'";
    QByteArray firstScript, countScript;
    for (int l = 0; l < loops; ++l) {
        firstScript += "SELECT Code FROM ItemMaster WHERE " + like + " ORDER BY Code LIMIT 1;\n";
        countScript += "SELECT count(*) FROM ItemMaster WHERE " + like + ";\n";
    }
    const QByteArray baseScript = "SELECT count(*) FROM sqlite_master;\n";

    const qint64 expectedCount = (items - 1) / kWordEvery - (kFirstWithWord - 1) / kWordEvery;
    std::vector<double> oursFirst, oursCount, shellFirst, shellCount;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;

        // Ours: the find the search dialog and the item editor's stepping use.
        timer.start();
        qint64 firstCode = 0;
        for (int l = 0; l < loops; ++l) {
            rsItem->moveLast();
            if (!rsItem->findFirst(query.condition, query.params) || rsItem->noMatch())
                fail("our search found nothing");
            firstCode = rsItem->value(QStringLiteral("Code")).toLongLong();
        }
        oursFirst.push_back(double(timer.nsecsElapsed()) / 1e9 / loops);

        timer.start();
        qint64 count = 0;
        for (int l = 0; l < loops; ++l) {
            const auto n = catalogue::countItemMatches(*db, query);
            if (!n)
                fail("our count failed");
            count = n.value();
        }
        oursCount.push_back(double(timer.nsecsElapsed()) / 1e9 / loops);

        // The shell: its start and key alone, then the same queries.
        QByteArray out;
        const double base = runShell(shell, path, baseScript, &out);
        const double first = runShell(shell, path, firstScript, &out);
        if (out.trimmed().split('\n').last().toLongLong() != firstCode)
            fail("the shell's first match differs from ours");
        const double counted = runShell(shell, path, countScript, &out);
        if (out.trimmed().split('\n').last().toLongLong() != count || count != expectedCount)
            fail("the counts differ");
        shellFirst.push_back(std::max(first - base, 1e-9) / loops);
        shellCount.push_back(std::max(counted - base, 1e-9) / loops);
    }

    const double of = median(oursFirst), oc = median(oursCount), sf = median(shellFirst), sc = median(shellCount);
    std::printf("items: %d, matches: %lld (the first at item %d), repeats: %d of %d queries each (medians)\n", items,
                static_cast<long long>(expectedCount), kFirstWithWord, repeats, loops);
    std::printf("name contains \"%s\", without regard to case:\n", qPrintable(kWord));
    std::printf("                     item search    sqlcipher shell   ratio\n");
    std::printf("  first match       %9.2f ms     %9.2f ms     %5.2f\n", of * 1e3, sf * 1e3, of / sf);
    std::printf("  full count        %9.2f ms     %9.2f ms     %5.2f\n", oc * 1e3, sc * 1e3, oc / sc);
    return 0;
}
