// Exports a category of 10,000 and of 100,000 items to an item text file and
// times it against the sqlcipher shell writing the same columns of the same
// rows with `.mode csv` into a file. Like is compared with like:
// - each side is a fresh process that opens the keyed file, deriving its
//   key (ours opens it as the builder does), and writes the file; timed
//   from its start to its end, with its peak resident memory;
// - both files reach the disk before the side's time ends: ours is flushed
//   by the export itself (its writer syncs the file and its folder before
//   and after the rename), the shell's by this program right after the
//   shell ends (the file, then its folder), inside the shell's time;
// - the same rows in the same order (the category's, by rowid) and the same
//   twenty columns: the code and the fields of the range that can hold a
//   value. Our file has blank cells for the other seven fields and three
//   head lines; the shell's quotes what needs quoting. Both sizes are
//   printed.
// Sizes and sides alternate round by round; figures are medians, ratios
// the medians of the pairs' ratios. `--keep DIR` makes the catalogues in
// DIR and leaves them there (items<N>.mdb, one category), for a profile of
// one side; they are keyed with KESTOVAR_DB_KEY when it is set.
//
//   kv-bench-export [--keep DIR] [rounds] [items...]

#include "bench/support/BenchCatalogue.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Median.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "builder/workspace/transfer/ItemTransfer.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"
#include "platform/ui/UserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

// The columns the export reads, in its order.
constexpr auto kColumns = "Code, ItemName, ItemDetails, itemtext, PartNo, Price, imgoption, imagefile, Shipping, "
                          "Discount, HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords, mmaudiofilename, "
                          "mmaudiobuttonlabel, mmaudioshowplayer, mmvideofilename, mmvideobuttonlabel, "
                          "mmvideoshowplayer, mmvideofullscreen";

// A keyed catalogue at `path` with one category of `items` items; returns
// the category's code, 0 on a failure.
int prepareCatalogue(const QString &path, int items)
{
    const bench::BenchCatalogue made = bench::makeBenchCatalogue(path);
    if (!made.db)
        return 0;
    db::Database *const db = made.db.get();
    const int category = made.category;
    db::Transaction tx(*db);
    auto insert = db->prepare(QStringLiteral(
        "INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails, itemtext, PartNo, Price, imgoption, Shipping, "
        "Discount, HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords, mmaudiofilename, mmaudiobuttonlabel, "
        "mmaudioshowplayer, mmvideofilename, mmvideobuttonlabel, mmvideoshowplayer, mmvideofullscreen) "
        "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 'tools, garden', 'sound.wav', 'Listen', -1, 'film.mp4', 'Watch', "
        "0, 0)"));
    if (!insert)
        return 0;
    for (int i = 0; i < items; ++i) {
        insert->bindInteger(1, category);
        insert->bindText(2, QStringLiteral("Item %1").arg(i).toUtf8());
        insert->bindText(3, QStringLiteral("Sturdy, light and made to last: item %1, a café classic.").arg(i).toUtf8());
        insert->bindText(4, QStringLiteral("Longer text about item %1 for its page.\r\nA second line.").arg(i).toUtf8());
        insert->bindText(5, QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8());
        insert->bindDouble(6, (i % 1000) + 0.25);
        insert->bindDouble(7, (i % 7) + 0.5);
        insert->bindInteger(8, i % 20);
        insert->bindText(9, QStringLiteral("Title %1").arg(i).toUtf8());
        insert->bindText(10, QStringLiteral("Description of item %1").arg(i).toUtf8());
        if (!insert->run())
            return 0;
    }
    return tx.commit() ? category : 0;
}

// Takes the export's messages: success is its closing message.
class RecordingUi final : public ui::UserInterface
{
public:
    QStringList messages;
    void message(const QString &text, ui::Icon, const QString &) override { messages << text; }
    ui::Answer ask(const QString &, ui::Buttons, ui::Icon, const QString &, ui::Answer) override
    {
        return ui::Answer::Yes;
    }
    QString openFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    std::optional<quint32> chooseColour(const QString &, quint32) override { return std::nullopt; }
    std::unique_ptr<ui::Progress> startProgress(const QString &, int, bool) override { return nullptr; }
    void setBusy(bool) override {}
    void endProgram(int) override {}
};

// Our side, in this fresh process: the database opened as the builder opens
// it, then the export; prints the export's own nanoseconds.
int childRun(const QString &database, int category, const QString &folder)
{
    auto opening = OpenCatalogueDatabase(database, Sharing::Shared, true);
    if (!opening.database) {
        std::fprintf(stderr, "cannot open the catalogue: %s\n", qPrintable(opening.database.error().description));
        return 1;
    }
    RecordingUi ui;
    ui::install(&ui);
    QElapsedTimer timer;
    timer.start();
    const auto result = transfer::runExport(*opening.database.value(), category, QStringLiteral("Bench"), folder,
                                            QLatin1Char('\t'), transfer::allChecked());
    const qint64 ns = timer.nsecsElapsed();
    ui::install(nullptr);
    if (result != transfer::ExportResult::Done) {
        std::fprintf(stderr, "the export failed: %s\n", qPrintable(ui.messages.join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("%lld\n", ns);
    return 0;
}

struct Side {
    double ms = 0;
    double peakMb = 0;
    qint64 bytes = 0;
};

Side runOurs(const QString &program, const QString &database, int category, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Bench.txt"));
    QFile::remove(file);
    const bench::ChildRun run = bench::runChild(program, {QStringLiteral("--child"), database, QString::number(category),
                                                   folder});
    if (run.exitCode != 0) {
        std::fprintf(stderr, "our export failed\n");
        std::exit(1);
    }
    return {run.ms, run.peakKb / 1024.0, QFileInfo(file).size()};
}

// Flushes a file, then its folder, as the export's writer does.
void flushFileAndFolder(const QString &file)
{
    for (const QString &path : {file, QFileInfo(file).absolutePath()}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            std::fprintf(stderr, "cannot flush %s\n", qPrintable(path));
            std::exit(1);
        }
        ::close(fd);
    }
}

Side runShell(const QString &shell, const QString &database, int category, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("shell.csv"));
    QFile::remove(file);
    const QByteArray script = "PRAGMA key = '" + db::databaseKey() + "';\nPRAGMA cipher_page_size = 4096;\n"
                              ".headers off\n.mode csv\n.output " + QFile::encodeName(file) + "\nSELECT "
                              + QByteArray(kColumns) + " FROM ItemMaster WHERE CategoryCode = "
                              + QByteArray::number(category) + " ORDER BY rowid;\n";
    QElapsedTimer timer;
    timer.start();
    const bench::ChildRun run = bench::runChild(shell, {database}, script);
    flushFileAndFolder(file);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (run.exitCode != 0) {
        std::fprintf(stderr, "the sqlcipher shell failed\n");
        std::exit(1);
    }
    return {ms, run.peakKb / 1024.0, QFileInfo(file).size()};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return childRun(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString keep;
    if (const qsizetype k = args.indexOf(QStringLiteral("--keep")); k > 0 && k + 1 < args.size()) {
        keep = args.at(k + 1);
        args.remove(k, 2);
    }
    if (keep.isEmpty() || qEnvironmentVariableIsEmpty("KESTOVAR_DB_KEY"))
        kv::bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 7;
    std::vector<int> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes.push_back(args.at(i).toInt());
    if (sizes.empty())
        sizes = {10000, 100000};

    const QString shell = bench::requiredSqlcipherShell();
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    std::vector<QString> databases;
    std::vector<int> categories;
    for (const int items : sizes) {
        databases.push_back(QDir(keep.isEmpty() ? dir.path() : keep).filePath(QStringLiteral("items%1.mdb").arg(items)));
        categories.push_back(prepareCatalogue(databases.back(), items));
        if (categories.back() == 0) {
            std::fprintf(stderr, "cannot prepare the catalogue of %d items\n", items);
            return 1;
        }
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    struct Figures {
        std::vector<double> ours, shell, ratio, oursPeak, shellPeak;
        qint64 oursBytes = 0, shellBytes = 0;
    };
    std::vector<Figures> figures(sizes.size());
    long floorKb = 0; // the anonymous memory of this process at a fork, which a child's peak cannot read below
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            floorKb = std::max(floorKb, bench::statusKb("RssAnon:"));
            // The sizes' order and the sides' order both alternate.
            const std::size_t s = r % 2 == 0 ? k : sizes.size() - 1 - k;
            Side ours, theirs;
            if ((r + int(k)) % 2 == 0) {
                ours = runOurs(program, databases[s], categories[s], out);
                theirs = runShell(shell, databases[s], categories[s], out);
            } else {
                theirs = runShell(shell, databases[s], categories[s], out);
                ours = runOurs(program, databases[s], categories[s], out);
            }
            Figures &f = figures[s];
            f.ours.push_back(ours.ms);
            f.shell.push_back(theirs.ms);
            f.ratio.push_back(ours.ms / theirs.ms);
            f.oursPeak.push_back(ours.peakMb);
            f.shellPeak.push_back(theirs.peakMb);
            f.oursBytes = ours.bytes;
            f.shellBytes = theirs.bytes;
        }
    }
    std::printf("item export to a text file against the sqlcipher shell's .mode csv of the same columns;\n"
                "each a fresh process deriving its key, its file flushed; %d rounds (medians, ratios of pairs)\n",
                rounds);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const Figures &f = figures[s];
        std::printf("%7d items: ours %8.1f ms, shell %8.1f ms, ratio %.2f; peak ours %6.1f MB, shell %6.1f MB; "
                    "file ours %.1f MB, shell %.1f MB\n",
                    sizes[s], bench::median(f.ours), bench::median(f.shell), bench::median(f.ratio),
                    bench::median(f.oursPeak), bench::median(f.shellPeak), f.oursBytes / 1e6, f.shellBytes / 1e6);
    }
    std::printf("(a peak cannot read below %.1f MB, the memory of this process a side shares until its exec)\n",
                floorKb / 1024.0);
    std::printf("goals: at most 1.5 times the shell; our peak flat from the smallest count to the largest\n");
    return 0;
}
