// Every kind of whole-file save, with the disk refusing for real: the work
// runs in a child process whose files may not grow past a limit below the
// new file's size (RLIMIT_FSIZE, SIGXFSZ ignored), so a write or the final
// flush fails as on a full disk. Each save must then leave the earlier file
// byte for byte, nothing of its own in the folder, and a failure that names
// the file.

#include "builder/distribution/BuildLayouts.h"
#include "builder/distribution/CabinetDirectives.h"
#include "builder/workspace/transfer/ItemTransfer.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "catalogue-db/SaverSettings.h"
#include "platform/cabinet/CabinetWriter.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/install/DesktopEntry.h"
#include "platform/printing/PageSinks.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/ScriptedUi.h"
#include "web/TemplatePages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kv;

namespace {

// Writes a fixture file, making its folder first; a failed open or short write aborts the whole
// run with qFatal, as every later comparison depends on the earlier file.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("fixture file %s", qPrintable(path));
}

// A file that cannot be opened reads as the text "(missing)", so a save that removes its target
// shows as changed contents, not as an empty file.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList entriesOf(const QString &folder)
{
    return kv::test::rawEntriesOf(folder);
}

// Bytes no compressor shrinks, so a file of them is as large as they are.
QByteArray noise(int size)
{
    // The generator is seeded with the size, so the same size gives the same bytes on every run.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(size);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// One save: where it writes, what is there before, the limit that cuts the
// new file, and the work, which reports its failure's text.
struct Save {
    // The file the save replaces; its folder is the one whose entries must come out unchanged.
    QString target;
    // The byte limit on files in the child, chosen below the size of what the save writes.
    qint64 limit = 0;
    // Passed to runWithFileSizeLimit with the work; only the export case sets it, so the others
    // leave it empty.
    std::function<void()> prepare;
    // 0 for a save that succeeded, 1 for one that failed with its text put into report.
    std::function<int(QString &report)> work;
};

// Turns a result into the child's status: 0 on success; on failure 1, with the error's description
// as the report that the test searches for the target's file name.
int reported(const Result<void> &done, QString &report)
{
    if (done)
        return 0;
    report = done.error().description;
    return 1;
}

} // namespace

// Each row builds one save in a fresh temporary folder and runs it in a child under the file-size
// limit. The test then checks that the child exited with status 1, named the target, and left both
// the target's bytes and the folder's entries as they were.
class TestRefusedSaves : public QObject
{
    Q_OBJECT

private slots:
    // A new temporary folder for every row, so each save's folder holds only its own fixtures; the
    // previous folder is deleted when its QTemporaryDir is replaced.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Each row name must match a branch in saveOf word for word; a name with no branch yields an
    // empty target.
    void refusedSaveKeepsTheEarlierFile_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"settings", "picture", "export", "site template copy", "build layout",
                                 "cabinet", "cabinet of a limited set", "PDF", "desktop entry",
                                 "cabinet directives"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void refusedSaveKeepsTheEarlierFile()
    {
        QFETCH(QString, kind);
        const Save save = saveOf(kind);
        // An empty target means saveOf knew no such kind.
        QVERIFY(!save.target.isEmpty());
        const QString folder = QFileInfo(save.target).absolutePath();
        // The earlier bytes and the listing are taken after saveOf has put the earlier file in
        // place and before the child runs.
        const QByteArray earlier = read(save.target);
        const QStringList before = entriesOf(folder);

        const test::LimitedRun run = test::runWithFileSizeLimit(save.limit, save.work, save.prepare);

        // What the save left, told with any failure below.
        const QByteArray left = read(save.target);
        const QStringList after = entriesOf(folder);
        const QString outcome = QStringLiteral("status %1, \"%2\"; the file %3 bytes (was %4)%5; the folder: %6")
                                    .arg(run.status)
                                    .arg(run.report)
                                    .arg(left.size())
                                    .arg(earlier.size())
                                    .arg(left == earlier ? QStringLiteral(", unchanged") : QString())
                                    .arg(after.join(QLatin1String(", ")));
        QVERIFY2(run.exited, qPrintable(outcome));
        // Status 1 is what reported and the export work return for a refused save; 0 means the
        // save claimed success under the limit.
        QVERIFY2(run.status == 1, qPrintable(outcome));
        QVERIFY2(run.report.contains(QFileInfo(save.target).fileName()), qPrintable(outcome));
        // A truncated or replaced target fails the first check; a temporary or partial file left
        // beside it fails the second.
        QVERIFY2(left == earlier, qPrintable(outcome));
        QVERIFY2(after == before, qPrintable(outcome));
    }

private:
    Save saveOf(const QString &kind)
    {
        const QString root = m_dir->path();
        Save save;
        if (kind == QLatin1String("settings")) {
            // The screen saver's settings dialog saving RevOriro.ini.
            save.target = root + QStringLiteral("/saver/RevOriro.ini");
            // These are the same settings the save will write, formatted here only to size the
            // limit; the earlier file holds other values, so any change to it shows.
            const QString text = saver::FormatSaverSettings(QStringLiteral("/home/ann/Catalogues/main.mdb"), 1,
                                                            QStringLiteral("5"), true);
            put(save.target, saver::FormatSaverSettings(QStringLiteral("/home/ann/Catalogue/main.mdb"), 2,
                                                        QStringLiteral("8"), false)
                                 .toUtf8());
            // Twelve bytes short of the new text, so the write cannot complete.
            save.limit = text.toUtf8().size() - 12;
            save.work = [target = save.target](QString &report) {
                return reported(saver::WriteSaverSettings(target, QStringLiteral("/home/ann/Catalogues/main.mdb"), 1,
                                                          QStringLiteral("5"), true),
                                report);
            };
        } else if (kind == QLatin1String("picture")) {
            // The image editor saving over the user's picture.
            save.target = root + QStringLiteral("/pictures/photo.bmp");
            put(save.target, QByteArrayLiteral("the user's earlier picture"));
            // 1000 bytes is below what a 40 by 40 picture needs uncompressed even at one byte per
            // pixel (1600 bytes).
            save.limit = 1000;
            save.work = [target = save.target](QString &report) {
                QImage picture(40, 40, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                return reported(imaging::savePicture(picture, target), report);
            };
        } else if (kind == QLatin1String("export")) {
            // A category's items exported over an earlier export.
            const QString data = root + QStringLiteral("/data");
            QDir().mkpath(data);
            {
                BuilderState state;
                test::makeTransferFixture(state, data);
            }
            save.target = root + QStringLiteral("/export/Tools.txt");
            put(save.target, QByteArrayLiteral("the earlier export\r\n"));
            // 40 bytes, for a limit on the export file itself.
            save.limit = 40;
            // Shared pointers make the state and fixture that prepare creates the same ones the
            // work reads, though each lambda holds its own copies of the pointers.
            auto state = std::make_shared<std::unique_ptr<BuilderState>>();
            auto fixture = std::make_shared<test::TransferFixture>();
            save.prepare = [state, fixture, data] {
                *state = std::make_unique<BuilderState>();
                *fixture = test::makeTransferFixture(**state, data);
            };
            save.work = [state, fixture, folder = QFileInfo(save.target).absolutePath()](QString &report) {
                test::ScriptedUi ui;
                // Scripts a Yes tied to the text Overwrite, so the question about the existing
                // export is answered Yes and the export goes on to write.
                ui.answer(ui::Answer::Yes, QStringLiteral("Overwrite"));
                const auto result = transfer::runExport(*(*state)->catalogue.gDB, fixture->tools,
                                                        QStringLiteral("Tools"), folder, QLatin1Char('|'),
                                                        transfer::allChecked());
                // The last message shown becomes the report, which must name Tools.txt.
                if (!ui.messages.isEmpty())
                    report = ui.messages.last().text;
                // The status is 1 only when the export did not finish and the last message begins
                // with "Error:"; every other outcome gives 0, which fails the status check.
                return result == transfer::ExportResult::Done || !report.startsWith(QLatin1String("Error:")) ? 0 : 1;
            };
        } else if (kind == QLatin1String("site template copy")) {
            // The site run copying a template over the one a run before published.
            const QString data = root + QStringLiteral("/Data");
            // 3000 random bytes, three times the 1000-byte limit, so the copy cannot finish.
            put(data + QStringLiteral("/viewcart.html"), noise(3000));
            save.target = root + QStringLiteral("/site/viewcart.html");
            put(save.target, QByteArrayLiteral("<html>the published cart</html>"));
            save.limit = 1000;
            save.work = [data, folder = QFileInfo(save.target).absolutePath()](QString &report) {
                return reported(web::CopyTemplate(data, QStringLiteral("viewcart.html"), folder), report);
            };
        } else if (kind == QLatin1String("build layout")) {
            // A rebuild for My Computer copying the viewer over the last build's.
            build::LayoutInputs in;
            in.binFolder = root + QStringLiteral("/bin");
            in.buildFolder = root + QStringLiteral("/out/CAT0007");
            in.workingDatabase = root + QStringLiteral("/work/main.mdb");
            // The viewer is 3000 random bytes against a 1000-byte limit; the small libraries, the
            // working database and the last build's copy give the layout its other inputs.
            put(in.binFolder + QStringLiteral("/KestovarViewer"), noise(3000));
            put(in.binFolder + QStringLiteral("/libKVOItem.so"), "item card library");
            put(in.binFolder + QStringLiteral("/libKVOPlay.so"), "media player library");
            put(in.workingDatabase, "working copy");
            put(in.buildFolder + QStringLiteral("/main.mdb"), "the last build's copy");
            save.target = in.buildFolder + QStringLiteral("/KestovarViewer");
            put(save.target, QByteArrayLiteral("the last build's viewer"));
            save.limit = 1000;
            save.work = [in](QString &report) { return reported(build::LayOutMyComputer(in), report); };
        } else if (kind == QLatin1String("cabinet") || kind == QLatin1String("cabinet of a limited set")) {
            // The build's cabinet over the last build's: one with no size
            // limit goes straight into its file, one of a limited set
            // through a spill file first.
            const QString source = root + QStringLiteral("/files/KestovarViewer");
            // 5000 random bytes that no compressor shrinks, so the cabinet is at least that large.
            put(source, noise(5000));
            save.target = root + QStringLiteral("/cabinets/KestovarViewer1.CAB");
            put(save.target, QByteArrayLiteral("MSCF the last build's cabinet"));
            // The plain cabinet gets 2000 bytes. The limited set gets 5040, 40 above the 5000-byte
            // source. A maxBytes of 0 is the case with no size limit; 1 << 20 is 1048576 bytes.
            save.limit = kind == QLatin1String("cabinet") ? 2000 : 5040;
            const qint64 maxBytes = kind == QLatin1String("cabinet") ? 0 : 1 << 20;
            save.work = [source, target = save.target, maxBytes](QString &report) {
                cabinet::CabinetSetLayout layout;
                // Only cabinet number 1 maps to a path, the target; any other number gets an empty
                // path.
                layout.cabinetPath = [target](int n) { return n == 1 ? target : QString(); };
                layout.diskName = [](int n) { return QStringLiteral("Disk%1").arg(n); };
                layout.maxCabinetBytes = maxBytes;
                // No compression, so the random payload is stored as it is.
                layout.compression = cabinet::Compression::None;
                const auto written = cabinet::writeCabinets({{source, QStringLiteral("KestovarViewer")}}, layout);
                // The written value itself is dropped; only its error, if any, is passed on.
                return reported(written ? Result<void>() : Result<void>(written.error()), report);
            };
        } else if (kind == QLatin1String("PDF")) {
            // A print to a PDF file over an earlier one.
            save.target = root + QStringLiteral("/prints/order.pdf");
            put(save.target, QByteArrayLiteral("%PDF-1.4 the earlier order"));
            save.limit = 300;
            save.work = [target = save.target](QString &report) {
                print::PageSetup setup;
                setup.width = 12240;
                setup.height = 15840;
                print::PdfFileSink sink(target, setup);
                // The sink is finished with nothing drawn; result() then gives the outcome that
                // reported turns into the status.
                sink.finish();
                return reported(sink.result(), report);
            };
        } else if (kind == QLatin1String("desktop entry")) {
            // The setup program's menu entry, written again over its own.
            install::DesktopEntry entry;
            entry.name = QStringLiteral("Spring Catalogue");
            entry.comment = QStringLiteral("The spring catalogue of Acme Toys, with every item and its picture");
            entry.program = QStringLiteral("/opt/Acme/KestovarViewer");
            entry.workingFolder = QStringLiteral("/opt/Acme");
            const QString folder = root + QStringLiteral("/applications");
            // The target's file name comes from desktopEntryFileName for the entry's name and 1.
            save.target = QDir(folder).filePath(install::desktopEntryFileName(entry.name, 1));
            const QByteArray text = install::desktopEntryText(entry).toUtf8();
            // The earlier entry is the new text plus one more line, so a completed save would also
            // change it.
            put(save.target, text + "# the earlier entry\n");
            // Half the new text's UTF-8 size, so the write is cut midway.
            save.limit = text.size() / 2;
            save.work = [entry, folder](QString &report) {
                const auto written = install::writeDesktopEntry(folder, entry);
                return reported(written ? Result<void>() : Result<void>(written.error()), report);
            };
        } else if (kind == QLatin1String("cabinet directives")) {
            // The build's directive file for the cabinet maker.
            build::DirectiveInputs in;
            in.binFolder = root + QStringLiteral("/bin");
            in.buildFolder = root + QStringLiteral("/out/CD0007/setup");
            // Twenty packed-file paths lengthen the directive text whose UTF-8 size sets the limit
            // at half.
            for (int i = 0; i < 20; ++i)
                in.packedFiles << root + QStringLiteral("/work/file%1.bin").arg(i);
            save.target = root + QStringLiteral("/work/KestovarViewer.ddf");
            // The earlier directive file differs from the new text, so any partial write to it
            // shows.
            put(save.target, QByteArrayLiteral(".Set CabinetName1=earlier.cab\r\n"));
            save.limit = build::directiveFileText(in).toUtf8().size() / 2;
            save.work = [in, target = save.target](QString &report) {
                return reported(build::writeDirectiveFile(target, in), report);
            };
        }
        return save;
    }

    // Replaced in init for each row; saveOf builds every path under it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestRefusedSaves)
#include "tst_refusedsaves.moc"
