// What each target of the distributable build leaves in its build folder,
// from files laid out as the cabinet maker and the working database leave
// them: folder names, the diskette and CD-ROM layouts with their setup
// lists, and the failures that stop a layout.

#include "builder/distribution/BuildLayouts.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/Results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::build;
namespace foldercalls = kv::platform::foldercalls;

// On failure, the error description becomes the test's failure message; the expression is
// evaluated only once.
#define KV_VERIFY_OK(expr)                                                                                             \
    do {                                                                                                               \
        const auto outcome_ = (expr);                                                                                  \
        QVERIFY2(bool(outcome_), qPrintable(outcome_.error().description));                                            \
    } while (false)

namespace {

// The setup list as the cabinet maker leaves it: five cabinets, a default setup title, and the
// database line disabled by a leading semicolon. Lines end in CR LF, and the checks below match
// values together with those endings.
const QString kSetupListTemplate = QStringLiteral(
    "[Setup]\r\nSetupTitle=Install\r\nTitle=Kestovar Viewer\r\nDefaultDir=$(ProgramFiles)\\KestovarViewer\r\n"
    "Cabs=5\r\nCabFile=KestovarViewer1.CAB\r\n[Files]\r\nFile1=@KestovarViewer,$(AppPath),$(Program)\r\n"
    ";File31=@main.mdb\r\n[IconGroups]\r\nGroup0=Kestovar Viewer\r\n[Kestovar Viewer]\r\n"
    "Icon1=KestovarViewer\r\nTitle1=Kestovar Viewer\r\n");

// Makes the parent folders first, so paths inside Disk or set folders can be written directly.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file reads as empty bytes, so content comparisons fail instead of
// aborting.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists only files, sorted by name. The expected lists are therefore in name order and leave out
// the Disk and set folders.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The setup company name is padded with spaces; the lists are expected to carry it trimmed.
install::OwnershipTexts acme()
{
    install::OwnershipTexts owner;
    owner.setupCompany = QStringLiteral("  Acme Toys  ");
    return owner;
}

} // namespace

class TestBuildLayouts : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary folder. bin holds the viewer, its two libraries and the
    // autorun.lst template, work holds a 5000-byte database, and out/CD0007 is an empty build
    // folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_bin = m_dir->filePath(QStringLiteral("bin"));
        m_build = m_dir->filePath(QStringLiteral("out/CD0007"));
        // Stand-ins: this test runs in the logic-only build too, which makes
        // no programs; the whole build's test copies the real ones.
        write(m_bin + QStringLiteral("/KestovarViewer"), "viewer program");
        // Owner read, write and execute, so later checks can tell whether a copy kept the execute
        // bit.
        QVERIFY(QFile::setPermissions(m_bin + QStringLiteral("/KestovarViewer"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        write(m_bin + QStringLiteral("/libKVOItem.so"), "item card library");
        write(m_bin + QStringLiteral("/libKVOPlay.so"), "media player library");
        write(m_bin + QStringLiteral("/autorun.lst"), kSetupListTemplate.toUtf8());
        m_database = m_dir->filePath(QStringLiteral("work/main.mdb"));
        // 5000 bytes: the size that the diskette list must carry on its database line.
        write(m_database, QByteArray(5000, 'd'));
        QDir().mkpath(m_build);
    }

    void folderNames_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // Codes are padded to four digits and longer codes keep every digit: 7 gives CD0007, 42
        // gives CAT0042 and 12345 gives CAT12345.
        QTest::newRow("CD-ROM 7") << int(BuildTarget::CdRom) << 7 << "CD0007";
        QTest::newRow("diskette 7") << int(BuildTarget::Diskette) << 7 << "DSK0007";
        QTest::newRow("My Computer 12345") << int(BuildTarget::MyComputer) << 12345 << "CAT12345";
        QTest::newRow("My Computer 42") << int(BuildTarget::MyComputer) << 42 << "CAT0042";
    }

    void folderNames()
    {
        QFETCH(int, target);
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(buildFolderName(BuildTarget(target), code), name);
        // The base folder gets its one closing separator, typed or not.
        QCOMPARE(buildFolderPath(QStringLiteral("/srv/out"), BuildTarget(target), code), QStringLiteral("/srv/out/") + name);
        QCOMPARE(buildFolderPath(QStringLiteral("/srv/out/"), BuildTarget(target), code), QStringLiteral("/srv/out/") + name);
    }

    void deeperFoldersAreCreatedWhole()
    {
        const QString deep = m_dir->filePath(QStringLiteral("a/b/c/DSK0001"));
        // All three missing parent folders are made in one call.
        KV_VERIFY_OK(CreateFolderWhole(deep));
        QVERIFY(QFileInfo(deep).isDir());
        // A path through a file cannot become a folder: said, not ignored.
        write(m_dir->filePath(QStringLiteral("plain")), "x");
        // plain is a file, so nothing can be made below it, and the failure must describe why.
        const auto refused = CreateFolderWhole(m_dir->filePath(QStringLiteral("plain/below")));
        QVERIFY(!refused);
        QVERIFY(refused.error().description.contains(QStringLiteral("could not be created")));
    }

    // The working copy goes into the build folder (moved: it is the build's
    // own), the viewer and the libraries it loads from its own folder are
    // copied; a second build replaces them.
    void myComputerPlacesDatabaseAndViewer()
    {
        const QByteArray working = read(m_database);
        KV_VERIFY_OK(LayOutMyComputer(inputs()));
        // The exact list also proves that nothing else is placed for this target, such as
        // autorun.lst.
        QCOMPARE(filesIn(m_build), QStringList({QStringLiteral("KestovarViewer"), QStringLiteral("libKVOItem.so"),
                                                QStringLiteral("libKVOPlay.so"), QStringLiteral("main.mdb")}));
        QCOMPARE(read(m_build + QStringLiteral("/libKVOItem.so")), QByteArray("item card library"));
        // The copied viewer is still a program.
        QVERIFY(QFileInfo(m_build + QStringLiteral("/KestovarViewer")).isExecutable());
        QCOMPARE(read(m_build + QStringLiteral("/main.mdb")), working);
        // The viewer is still in bin, so it was copied rather than moved.
        QVERIFY(QFileInfo::exists(m_bin + QStringLiteral("/KestovarViewer")));
        // A changed working copy laid out again must replace the earlier main.mdb.
        write(m_database, "newer");
        KV_VERIFY_OK(LayOutMyComputer(inputs()));
        QCOMPARE(read(m_build + QStringLiteral("/main.mdb")), QByteArray("newer"));
    }

    void missingViewerIsReported_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("the viewer") << QStringLiteral("KestovarViewer");
        QTest::newRow("its item card library") << QStringLiteral("libKVOItem.so");
        QTest::newRow("its media player library") << QStringLiteral("libKVOPlay.so");
    }
    void missingViewerIsReported()
    {
        QFETCH(QString, missing);
        // One required file is taken out of bin, and the failure must name that file.
        QVERIFY(QFile::remove(m_bin + QLatin1Char('/') + missing));
        const auto failed = LayOutMyComputer(inputs());
        QVERIFY(!failed);
        QVERIFY2(failed.error().description.contains(missing), qPrintable(failed.error().description));
    }

    // The cabinet maker's files moved into their disks; Disk1's list counts
    // the cabinets and carries the database line with the copy's size.
    void disketteLayout()
    {
        // Three cabinets are left loose in the build folder beside setup, its window library and
        // Setup.Lst.
        makecabLeftDiskettes(3);
        const auto cabinets = LayOutDiskettes(inputs(acme()));
        KV_VERIFY_OK(cabinets);
        // The layout's value is the number of cabinets it found, which is also the number of
        // disks.
        QCOMPARE(cabinets.value(), 3);
        // Nothing stays loose: every file moved into a disk folder.
        QCOMPARE(filesIn(m_build), QStringList());
        // Disk1 gets the first cabinet as lower-case .cab, the setup program, its library and the
        // list renamed to setup.lst.
        QCOMPARE(filesIn(m_build + QStringLiteral("/Disk1")),
                 QStringList({QStringLiteral("KestovarViewer1.cab"), QStringLiteral("libKVSetupWindow.so"),
                              QStringLiteral("setup"), QStringLiteral("setup.lst")}));
        QCOMPARE(filesIn(m_build + QStringLiteral("/Disk2")), QStringList({QStringLiteral("KestovarViewer2.cab")}));
        QCOMPARE(filesIn(m_build + QStringLiteral("/Disk3")), QStringList({QStringLiteral("KestovarViewer3.cab")}));
        QCOMPARE(read(m_build + QStringLiteral("/Disk3/KestovarViewer3.cab")), QByteArray("cab 3"));
        const QString list = QString::fromUtf8(read(m_build + QStringLiteral("/Disk1/setup.lst")));
        // The template's Cabs=5 becomes the counted 3, and the setup title is the padded owner
        // name trimmed.
        QVERIFY(list.contains(QStringLiteral("Cabs=3\r\n")));
        QVERIFY(list.contains(QStringLiteral("SetupTitle=Acme Toys\r\n")));
        // The database line carries the copy's 5000 bytes and a version, and the semicolon that
        // disabled File31 is gone.
        QVERIFY(list.contains(QStringLiteral(",5000,1.0.0.0 \r\n")));
        QVERIFY(list.contains(QStringLiteral("File31=@main.mdb,$(AppPath),,,")));
        QVERIFY(!list.contains(QStringLiteral(";File31")));
    }

    // A rebuild that needs fewer disks: the preparation empties every disk
    // folder, the surplus one stays, empty; the loose files go.
    void disketteRebuildWithFewerDisks()
    {
        makecabLeftDiskettes(3);
        KV_VERIFY_OK(LayOutDiskettes(inputs(acme())));
        // A loose file that the preparation must remove.
        write(m_build + QStringLiteral("/stray.txt"), "x");
        KV_VERIFY_OK(PrepareDisketteFolder(m_build));
        QCOMPARE(filesIn(m_build), QStringList());
        for (const char *disk : {"/Disk1", "/Disk2", "/Disk3"}) {
            QVERIFY(QFileInfo(m_build + QLatin1StringView(disk)).isDir());
            QCOMPARE(filesIn(m_build + QLatin1StringView(disk)), QStringList());
        }
        // The rebuild needs only two cabinets.
        makecabLeftDiskettes(2);
        const auto cabinets = LayOutDiskettes(inputs(acme()));
        KV_VERIFY_OK(cabinets);
        QCOMPARE(cabinets.value(), 2);
        // Disk3 is kept as an empty folder rather than removed.
        QCOMPARE(filesIn(m_build + QStringLiteral("/Disk3")), QStringList());
    }

    // Without the preparation a disk folder still holds its file: the move
    // is refused and named, and the layout goes no further.
    void moveOntoAnExistingFileStops()
    {
        makecabLeftDiskettes(1);
        // An old list already in Disk1 blocks the move of the new one.
        write(m_build + QStringLiteral("/Disk1/setup.lst"), "old list");
        const auto failed = LayOutDiskettes(inputs(acme()));
        QVERIFY(!failed);
        QVERIFY2(failed.error().description.contains(QStringLiteral("setup.lst")), qPrintable(failed.error().description));
        // The old list is untouched and no cabinet reached Disk1, so the layout stopped at the
        // refused move.
        QCOMPARE(read(m_build + QStringLiteral("/Disk1/setup.lst")), QByteArray("old list"));
        QVERIFY(!QFileInfo::exists(m_build + QStringLiteral("/Disk1/KestovarViewer1.cab")));
    }

    void cdRomLayout()
    {
        // Preparation comes before the cabinet maker's files, because preparing afterwards clears
        // the sets, as cdRomRebuildReplacesTheSets shows.
        KV_VERIFY_OK(PrepareCdFolders(m_build));
        makecabLeftCdRom();
        // The autorun text is handed in and must come out byte for byte as autorun.inf.
        const QString autorunText = QStringLiteral("[autorun]\r\n");
        KV_VERIFY_OK(LayOutCdRom(inputs(acme()), autorunText));

        // The top of the build folder gets the viewer, both libraries, the database and
        // autorun.inf.
        QCOMPARE(filesIn(m_build), QStringList({QStringLiteral("KestovarViewer"), QStringLiteral("autorun.inf"),
                                                QStringLiteral("libKVOItem.so"), QStringLiteral("libKVOPlay.so"),
                                                QStringLiteral("main.mdb")}));
        QVERIFY(QFileInfo(m_build + QStringLiteral("/KestovarViewer")).isExecutable());
        QCOMPARE(read(m_build + QStringLiteral("/autorun.inf")), autorunText.toUtf8());
        // One list in each set, whatever the cabinet maker's spelling was.
        QCOMPARE(filesIn(m_build + QStringLiteral("/setup")),
                 QStringList({QStringLiteral("KestovarViewer1.CAB"), QStringLiteral("libKVSetupWindow.so"),
                              QStringLiteral("setup"), QStringLiteral("setup.lst")}));
        QCOMPARE(filesIn(m_build + QStringLiteral("/autorun")),
                 QStringList({QStringLiteral("KestovarViewer1.CAB"), QStringLiteral("libKVSetupWindow.so"),
                              QStringLiteral("setup"), QStringLiteral("setup.lst")}));
        // The autorun set holds copies of the setup set's files, the cabinet included.
        QCOMPARE(read(m_build + QStringLiteral("/autorun/KestovarViewer1.CAB")), QByteArray("cab 1"));

        const QString setupList = QString::fromUtf8(read(m_build + QStringLiteral("/setup/setup.lst")));
        // The setup set's list counts its single cabinet and has no File31 line at all, unlike the
        // diskette list.
        QVERIFY(setupList.contains(QStringLiteral("Cabs=1\r\n")));
        QVERIFY(setupList.contains(QStringLiteral("Title=Acme Toys\r\n")));
        QVERIFY(!setupList.contains(QStringLiteral("File31")));
        // The autorun set's list comes from the builder's template and keeps
        // its cabinet count.
        const QString autorunList = QString::fromUtf8(read(m_build + QStringLiteral("/autorun/setup.lst")));
        QVERIFY(autorunList.contains(QStringLiteral("Cabs=5\r\n")));
        // The owner's trimmed name reaches the autorun list's SetupTitle line.
        QVERIFY(autorunList.contains(QStringLiteral("SetupTitle=Acme Toys\r\n")));
        QVERIFY(!autorunList.contains(QStringLiteral("File31")));
    }

    // A second CD-ROM build replaces "setup" and "autorun" entirely.
    void cdRomRebuildReplacesTheSets()
    {
        KV_VERIFY_OK(PrepareCdFolders(m_build));
        makecabLeftCdRom();
        // No owner texts are given, and the layout must still succeed.
        KV_VERIFY_OK(LayOutCdRom(inputs(), QStringLiteral("[autorun]\r\n")));
        // A file left in autorun that the next preparation must not keep.
        write(m_build + QStringLiteral("/autorun/leftover"), "x");
        KV_VERIFY_OK(PrepareCdFolders(m_build));
        QCOMPARE(filesIn(m_build + QStringLiteral("/setup")), QStringList());
        QCOMPARE(filesIn(m_build + QStringLiteral("/autorun")), QStringList());
    }

    void cdRomWithoutASetupListStops()
    {
        KV_VERIFY_OK(PrepareCdFolders(m_build));
        // A cabinet with no Setup.Lst beside it, so the layout must stop and report that there is
        // no setup list.
        write(m_build + QStringLiteral("/setup/KestovarViewer1.CAB"), "cab 1");
        const auto failed = LayOutCdRom(inputs(), QStringLiteral("[autorun]\r\n"));
        QVERIFY(!failed);
        QVERIFY(failed.error().description.contains(QStringLiteral("no setup list")));
    }

    // Every folder made, file moved or removed and set cleared goes through
    // the folder calls: refused there, the step fails and says so, the
    // folder not made, the file left where it was.
    void folderWorkGoesThroughTheSeam_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("call");    // the call refused
        QTest::addColumn<QString>("entry"); // what it is about, in the build folder
        using foldercalls::Call;
        // Each row gives the work run, the folder call to refuse and the path it must target,
        // relative to the build folder. The path must be spelled as the layout passes it, such as
        // Setup.Lst in the cabinet maker's spelling.
        QTest::newRow("a disk folder made") << "diskettes" << int(Call::MakeFolder) << "Disk1";
        QTest::newRow("a cabinet moved into its disk") << "diskettes" << int(Call::Rename) << "KestovarViewer2.CAB";
        QTest::newRow("the cabinet maker's list removed") << "CD-ROM" << int(Call::Remove) << "setup/Setup.Lst";
        QTest::newRow("the copied list removed") << "CD-ROM" << int(Call::Remove) << "autorun/Setup.Lst";
        QTest::newRow("a loose file cleared") << "prepare diskettes" << int(Call::Remove) << "stray.txt";
        QTest::newRow("a disk's file cleared") << "prepare diskettes" << int(Call::Remove) << "Disk2/stray.txt";
        QTest::newRow("an earlier set removed") << "prepare CD-ROM" << int(Call::Remove) << "autorun/leftover";
        QTest::newRow("a set's folder made") << "prepare CD-ROM" << int(Call::MakeFolder) << "setup";
        QTest::newRow("a folder made whole") << "make whole" << int(Call::MakeFolder) << "deeper/still";
    }
    void folderWorkGoesThroughTheSeam()
    {
        QFETCH(QString, work);
        QFETCH(int, call);
        QFETCH(QString, entry);
        // The hook compares whole paths, so at has to match the layout's own path exactly.
        const QString at = m_build + QLatin1Char('/') + entry;
        // The files each kind of work needs are written before the hook is installed.
        if (work == QLatin1String("diskettes")) {
            makecabLeftDiskettes(2);
        } else if (work == QLatin1String("prepare diskettes")) {
            write(m_build + QStringLiteral("/stray.txt"), "x");
            write(m_build + QStringLiteral("/Disk1/stray.txt"), "x");
            write(m_build + QStringLiteral("/Disk2/stray.txt"), "x");
        } else if (work == QLatin1String("prepare CD-ROM")) {
            write(m_build + QStringLiteral("/autorun/leftover"), "x");
        } else if (work == QLatin1String("CD-ROM")) {
            KV_VERIFY_OK(PrepareCdFolders(m_build));
            makecabLeftCdRom();
        }
        bool met = false;
        // Returning 0 lets every other call through. EACCES refuses only the chosen call on the
        // chosen path, and met records that this happened.
        foldercalls::setHook([&](const foldercalls::Attempt &step) {
            if (step.call != foldercalls::Call(call) || step.path != at)
                return 0;
            met = true;
            return EACCES;
        });
        Result<void> done;
        if (work == QLatin1String("diskettes")) {
            auto cabinets = LayOutDiskettes(inputs(acme()));
            // The cabinet count is dropped, because only success or the error matters here.
            done = cabinets ? Result<void>() : Result<void>(cabinets.error());
        } else if (work == QLatin1String("prepare diskettes")) {
            done = PrepareDisketteFolder(m_build);
        } else if (work == QLatin1String("prepare CD-ROM")) {
            done = PrepareCdFolders(m_build);
        } else if (work == QLatin1String("CD-ROM")) {
            done = LayOutCdRom(inputs(acme()), QStringLiteral("[autorun]\r\n"));
        } else {
            // The refused path deeper/still is a parent of the requested DSK0001, so the failure
            // must arise while the intermediate folders are made.
            done = CreateFolderWhole(at + QStringLiteral("/DSK0001"));
        }
        // The hook is removed before any check, so a failing check cannot leave it installed for
        // later tests.
        foldercalls::setHook({});
        // met proves that the refused call was really attempted on that path.
        QVERIFY2(met, qPrintable(at));
        QVERIFY(!done);
        QVERIFY2(!done.error().description.isEmpty(), qPrintable(work));
        // A folder not made is not there; a file not moved or removed stays.
        QCOMPARE(QFileInfo::exists(at), call != int(foldercalls::Call::MakeFolder));
    }

private:
    // Inputs in order: the build folder, the program folder, the working database and the optional
    // owner texts.
    LayoutInputs inputs(std::optional<install::OwnershipTexts> owner = std::nullopt) const
    {
        return {m_build, m_bin, m_database, std::move(owner)};
    }

    // The files the cabinet maker writes for diskettes, spelled as it spells them.
    void makecabLeftDiskettes(int cabinets)
    {
        // Written loose in the build folder with the cabinet maker's spellings, Setup.Lst and
        // upper-case .CAB.
        write(m_build + QStringLiteral("/setup"), "setup program");
        write(m_build + QStringLiteral("/libKVSetupWindow.so"), "setup window");
        write(m_build + QStringLiteral("/Setup.Lst"), kSetupListTemplate.toUtf8());
        for (int n = 1; n <= cabinets; ++n)
            write(m_build + QStringLiteral("/KestovarViewer%1.CAB").arg(n), QStringLiteral("cab %1").arg(n).toUtf8());
    }

    // For the CD-ROM, the same files go into the setup folder, with a single cabinet.
    void makecabLeftCdRom()
    {
        write(m_build + QStringLiteral("/setup/setup"), "setup program");
        write(m_build + QStringLiteral("/setup/libKVSetupWindow.so"), "setup window");
        write(m_build + QStringLiteral("/setup/Setup.Lst"), kSetupListTemplate.toUtf8());
        write(m_build + QStringLiteral("/setup/KestovarViewer1.CAB"), "cab 1");
    }

    // Held through a pointer so that init can replace it for each test; replacing it destroys the
    // previous QTemporaryDir, which removes that test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_build;
    QString m_database;
};

QTEST_GUILESS_MAIN(TestBuildLayouts)
#include "tst_buildlayouts.moc"
