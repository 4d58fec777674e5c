// The viewer's start-up without a window: where it finds the catalogue, when
// it opens it read-only, how it opens, upgrades and keys it, and what the
// user is told and offered when it cannot. Drives and answers are scripted;
// the files are real.

#include "platform/testsupport/FakeDrives.h"

#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/PrivateFolder.h"
#include "platform/ProgramNames.h"
#include "platform/db/DatabaseKey.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/ScriptedUi.h"
#include "viewer/logic/StartUp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>


using namespace kv;
using namespace kv::viewer;
using kv::test::FakeDrives;

namespace {

// SHA-256 of a file's whole contents; an unreadable or missing file gives an empty array, so
// opening() compares before and after by these digests.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Truncates any earlier contents, so a fixture written over a file replaces it whole.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A plain SQLite file of another program: a database, but no catalogue.
QString foreignDatabase(const QString &folder)
{
    // Named like the catalogue, so the start-up code finds it where it looks, yet it holds only an
    // unrelated table.
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    auto made = db::Database::create(path, QByteArray());
    // A helper returning a path cannot use QVERIFY, so failure to build the fixture aborts the
    // whole run with qFatal.
    if (!made || !made.value()->execute(QStringLiteral("CREATE TABLE Notes (Text TEXT)"))
        || !made.value()->execute(QStringLiteral("INSERT INTO Notes VALUES ('mine')")))
        qFatal("cannot write the other program's database");
    return path;
}

// Counts LabelMaster rows with the given label; −1 when the query fails, so a caller's "> 0" check
// reads false both for a missing label and for an unreadable table.
int labelCount(db::Database &db, const char *label)
{
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = ?"),
                             {QString::fromLatin1(label)});
    return n ? n->toInt() : -1;
}

} // namespace

class TestViewerStartUp : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets its own temporary folder with a "program" subfolder and a fresh scripted UI,
    // so no test sees another's files, answers or messages.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_program = m_dir->filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(m_program));
        m_ui = std::make_unique<kv::test::ScriptedUi>();
    }
    // Every scripted answer must have been used; the current folder is put back before the
    // temporary folder goes, since search() moves into it.
    void cleanup()
    {
        QVERIFY2(!m_ui->unanswered(), "a scripted answer was never asked for");
        m_ui.reset();
        QDir::setCurrent(m_startFolder);
        m_dir.reset();
    }

    // Installed with the builder where neither may write: the builder's
    // per-user database once there is one, else the template beside them.
    void installedBesideTheBuilder_data()
    {
        // Whether the per-user folder already holds a catalogue when the viewer starts.
        QTest::addColumn<bool>("perUserDatabase");
        QTest::addColumn<bool>("opensPerUser");
        QTest::newRow("the builder has made its database") << true << true;
        QTest::newRow("the builder never ran") << false << false;
    }

    // Both the builder and a template catalogue sit in a program folder that is then made
    // unwritable, so the search must choose between that template and the per-user copy.
    void installedBesideTheBuilder()
    {
        QFETCH(bool, perUserDatabase);
        QFETCH(bool, opensPerUser);
        writeFile(QDir(m_program).filePath(QString(programs::Builder)), "builder");
        writeFile(QDir(m_program).filePath(QStringLiteral("main.mdb")), "template");
        const QString dataHome = m_dir->filePath(QStringLiteral("xdg-data"));
        const QString perUser = QDir(dataHome).filePath(QStringLiteral("Kestovar"));
        if (perUserDatabase) {
            QVERIFY(QDir().mkpath(perUser));
            writeFile(QDir(perUser).filePath(QStringLiteral("main.mdb")), "the builder's catalogues");
        }
        // Read and execute only: the folder can be listed but not written.
        QVERIFY(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Write permission is given back when the test ends, so the temporary folder can be
        // removed.
        const auto writable = qScopeGuard([this] {
            QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        const QString program = m_program;
        // The environment and program folder are set inside the lambda, so FindDatabase sees them
        // for this run only.
        const QStringList seen = kv::test::inChildThatObeysFolderModes([&] {
            qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
            AppPaths::setProgramFolder(program);
            // No drives at all, so only the folder rules decide the result.
            FakeDrives none;
            const auto found = FindDatabase(AppPaths::catalogueFolder(), none);
            // The fallback text can never equal a path, so a failed search fails the comparison.
            return QStringList{found.value_or(QStringLiteral("nothing found"))};
        });
        // Expected: the per-user copy when it exists, else the template beside the program.
        const QString expected = QDir(opensPerUser ? perUser : m_program).filePath(QStringLiteral("main.mdb"));
        QCOMPARE(seen, QStringList{expected});
    }

    // Where the search ends, with which questions on the way.
    void search_data()
    {
        // Whether a catalogue lies beside the program before the search starts.
        QTest::addColumn<bool>("beside");
        // "cd:db" a CD-ROM drive whose disc holds main.mdb, "cd:empty" one
        // whose disc does not, "cd:nodisc" an optical drive with nothing
        // mounted, "cd:later" one whose disc (holding main.mdb) goes in after
        // the first question, "disk:db" a hard disk holding main.mdb at its
        // root (never searched).
        QTest::addColumn<QStringList>("drives");
        // Scripted answers, used in order, to each question the search asks.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("choice"); // "file", "missing", "cancel" or none
        QTest::addColumn<QString>("found");  // "beside", "cd1", "cd2", "chosen" or none
        QTest::addColumn<QStringList>("told"); // messages and questions, by their first words

        using A = ui::Answer;
        const QList<int> none;
        // The file beside the program wins, and the search asks nothing.
        QTest::newRow("beside the program, though a CD holds one too")
            << true << QStringList{QStringLiteral("cd:db")} << none << QString() << QStringLiteral("beside") << QStringList();
        // cdPaths lists CD drives only, so here "cd2" is the second CD drive (the first is empty);
        // the hard disk is skipped even though it holds a file.
        QTest::newRow("the first of two CD-ROM drives that hold one")
            << false << QStringList{QStringLiteral("disk:db"), QStringLiteral("cd:empty"), QStringLiteral("cd:db"), QStringLiteral("cd:db")}
            << none << QString() << QStringLiteral("cd2") << QStringList();
        QTest::newRow("no CD-ROM drive: the manual question at once, No")
            << false << QStringList{QStringLiteral("disk:db")} << QList<int>{int(A::No)} << QString() << QString()
            << QStringList{QStringLiteral("Database File Not Found"), QStringLiteral("Database File not found.")};
        // Two Retries and then Cancel give three "Please Insert CD" questions, then the manual
        // question, answered No.
        QTest::newRow("a drive without a disc: asked until Cancel")
            << false << QStringList{QStringLiteral("cd:nodisc")} << QList<int>{int(A::Retry), int(A::Retry), int(A::Cancel), int(A::No)}
            << QString() << QString()
            << QStringList{QStringLiteral("Please Insert CD"), QStringLiteral("Please Insert CD"), QStringLiteral("Please Insert CD"),
                           QStringLiteral("Database File Not Found"), QStringLiteral("Database File not found.")};
        // The disc appears once its drive has been looked at twice, so a single Retry finds it as
        // the first CD drive.
        QTest::newRow("the disc goes in while the question waits")
            << false << QStringList{QStringLiteral("cd:later")} << QList<int>{int(A::Retry)} << QString()
            << QStringLiteral("cd1") << QStringList{QStringLiteral("Please Insert CD")};
        // Yes to the manual question and a real chosen file: that path is the result, with nothing
        // else said.
        QTest::newRow("chosen by the user")
            << false << QStringList() << QList<int>{int(A::Yes)} << QStringLiteral("file") << QStringLiteral("chosen")
            << QStringList{QStringLiteral("Database File Not Found")};
        // The user picks a path that does not exist, so an error follows and nothing is returned.
        QTest::newRow("a choice of a file that is not there")
            << false << QStringList() << QList<int>{int(A::Yes)} << QStringLiteral("missing") << QString()
            << QStringList{QStringLiteral("Database File Not Found"), QStringLiteral("Error Opening Database")};
        // Never the main.mdb that happens to lie in the current folder.
        QTest::newRow("a cancelled choice is no file")
            << false << QStringList() << QList<int>{int(A::Yes)} << QStringLiteral("cancel") << QString()
            << QStringList{QStringLiteral("Database File Not Found"), QStringLiteral("Error Opening Database")};
    }

    void search()
    {
        QFETCH(bool, beside);
        QFETCH(QStringList, drives);
        QFETCH(QList<int>, answers);
        QFETCH(QString, choice);
        QFETCH(QString, found);
        QFETCH(QStringList, told);

        const auto place = [&](const QString &folder) {
            QDir().mkpath(folder);
            writeFile(QDir(folder).filePath(QStringLiteral("main.mdb")), "catalogue");
            return QDir(folder).filePath(QStringLiteral("main.mdb"));
        };
        // Worked out even when nothing is placed there, for rows that expect "beside".
        QString besidePath = QDir(m_program).filePath(QStringLiteral("main.mdb"));
        if (beside)
            place(m_program);
        FakeDrives fake;
        QStringList cdPaths;
        // Each drive gets its own folder; "cd:nodisc" gets no root, so it looks like a drive with
        // nothing mounted.
        for (int i = 0; i < drives.size(); ++i) {
            const QString root = m_dir->filePath(QStringLiteral("drive%1").arg(i));
            const QString kind = drives[i];
            FakeDrives::Entry e;
            e.drive.type = kind.startsWith(QLatin1String("cd")) ? DriveType::CdRom : DriveType::Other;
            if (kind.endsWith(QLatin1String(":db"))) {
                place(root);
                e.drive.root = root;
            } else if (kind == QLatin1String("cd:empty")) {
                QDir().mkpath(root);
                e.drive.root = root;
            } else if (kind == QLatin1String("cd:later")) {
                place(root);
                // The root stays hidden for the first two looks and then becomes laterRoot.
                e.rootAfterLooks = 2;
                e.laterRoot = root;
            }
            // Only CD drives are listed, so "cd1" and "cd2" count CD drives, not all drives.
            if (e.drive.type == DriveType::CdRom)
                cdPaths << QDir(root).filePath(QStringLiteral("main.mdb"));
            fake.entries.push_back(e);
        }
        // The current folder holds a catalogue of its own.
        const QString current = m_dir->filePath(QStringLiteral("current"));
        // A decoy: a result pointing into the current folder would show the search fell back on a
        // relative path.
        place(current);
        QDir::setCurrent(current);
        // The file a "file" choice points at, away from both the program and the current folder.
        const QString chosen = place(m_dir->filePath(QStringLiteral("elsewhere")));

        // Questions are answered in the order queued; cleanup() fails the test if any answer is
        // left over.
        for (int a : answers)
            m_ui->answer(ui::Answer(a));
        if (choice == QLatin1String("file"))
            m_ui->choose(chosen);
        else if (choice == QLatin1String("missing"))
            m_ui->choose(m_dir->filePath(QStringLiteral("nowhere/main.mdb")));
        else if (choice == QLatin1String("cancel"))
            m_ui->choose(QString());

        // The program folder is searched first, then the fake drives, then the user is asked.
        const auto path = FindDatabase(m_program, fake);
        QString expected;
        if (found == QLatin1String("beside"))
            expected = besidePath;
        else if (found == QLatin1String("cd1"))
            expected = cdPaths.value(0);
        else if (found == QLatin1String("cd2"))
            expected = cdPaths.value(1);
        else if (found == QLatin1String("chosen"))
            expected = chosen;
        // No result compares as an empty string, which rows with no "found" value expect.
        QCOMPARE(path.value_or(QString()), expected);

        QStringList shown;
        for (const auto &m : std::as_const(m_ui->messages))
            shown << m.text;
        // The number of messages must match exactly, and each is checked by its opening words
        // only.
        QCOMPARE(shown.size(), told.size());
        for (int i = 0; i < told.size(); ++i)
            QVERIFY2(shown[i].startsWith(told[i]), qPrintable(shown[i]));
    }

    // Each row changes one condition against a writable file on a disk with room, so each reason
    // is tied to a single cause.
    void readOnlyDecision_data()
    {
        QTest::addColumn<bool>("cdRom");
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<bool>("readOnlyMount");
        QTest::addColumn<bool>("readOnlyFile");
        QTest::addColumn<int>("reason");
        QTest::newRow("a writable file on a disk with room") << false << qint64(1 << 20) << false << false << int(ReadOnlyReason::None);
        // −1 means free space is not known, and unknown is not taken as full.
        QTest::newRow("free space not known") << false << qint64(-1) << false << false << int(ReadOnlyReason::None);
        QTest::newRow("on a CD-ROM") << true << qint64(1 << 20) << false << false << int(ReadOnlyReason::CdRom);
        // Exactly zero bytes free counts as no free space.
        QTest::newRow("no free space") << false << qint64(0) << false << false << int(ReadOnlyReason::NoFreeSpace);
        QTest::newRow("mounted read-only") << false << qint64(1 << 20) << true << false << int(ReadOnlyReason::ReadOnlyVolume);
        QTest::newRow("the file is read-only") << false << qint64(1 << 20) << false << true << int(ReadOnlyReason::ReadOnlyFile);
    }
    void readOnlyDecision()
    {
        QFETCH(bool, cdRom);
        QFETCH(qint64, freeBytes);
        QFETCH(bool, readOnlyMount);
        QFETCH(bool, readOnlyFile);
        QFETCH(int, reason);
        const QString root = m_dir->filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(root));
        const QString path = QDir(root).filePath(QStringLiteral("main.mdb"));
        writeFile(path, "catalogue");
        if (readOnlyFile)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        FakeDrives fake;
        // The drive, then the volume's CD flag, free bytes and read-only mount; zero looks and no
        // later root, so the root is visible from the start.
        fake.entries.push_back({Drive{root, cdRom ? DriveType::CdRom : DriveType::Other},
                                Volume{cdRom, freeBytes, readOnlyMount}, 0, QString()});
        QCOMPARE(int(ReadOnlyReasonFor(path, fake)), reason);
    }

    // Opening: the upgrade of a writable older file, the key when the file
    // needs it, and nothing ever written to a file opened read-only or to a
    // file that is no catalogue.
    void opening_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("usePassword"); // gDBUsePassword afterwards
        QTest::addColumn<bool>("keyedAfter");  // the file carries the key afterwards
        QTest::addColumn<bool>("upgraded");    // "Item No" and "Other Discount" afterwards
        QTest::addColumn<bool>("unchanged");   // the file's bytes as they were

        // Column order: opens, usePassword, keyedAfter, upgraded, unchanged.
        QTest::newRow("keyed and current, writable") << "template" << false << true << true << true << true << true;
        QTest::newRow("keyed and current, read-only") << "template" << true << true << true << true << true << true;
        QTest::newRow("older without the key, writable: upgraded and keyed")
            << "old plaintext" << false << true << false << true << true << false;
        QTest::newRow("older with the key, writable: upgraded") << "old keyed" << false << true << true << true << true << false;
        // Read-only wins over the upgrade: the file stays plaintext and its bytes are untouched.
        QTest::newRow("older without the key, read-only: never upgraded")
            << "old plaintext" << true << true << false << false << false << true;
        // The check cannot be made: as for a need, the upgrade is tried
        // (its label steps fail) and the file gets the key all the same.
        QTest::newRow("upgrade check fails, writable: tried and keyed")
            << "unreadable labels" << false << true << false << true << false << false;
        QTest::newRow("damaged") << "damaged" << false << false << true << false << false << true;
        // An empty file does not open and leaves usePassword false, as for the foreign database
        // below.
        QTest::newRow("empty") << "empty" << false << false << false << false << false << true;
        QTest::newRow("another program's database: never upgraded nor keyed")
            << "foreign" << false << false << false << false << false << true;
    }

    void opening()
    {
        QFETCH(QString, file);
        QFETCH(bool, readOnly);
        QFETCH(bool, opens);
        QFETCH(bool, usePassword);
        QFETCH(bool, keyedAfter);
        QFETCH(bool, upgraded);
        QFETCH(bool, unchanged);
        const QString folder = m_dir->filePath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(folder));
        QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
        if (file == QLatin1String("template"))
            kv::test::makeTemplate(folder);
        else if (file == QLatin1String("old plaintext"))
            kv::test::makeOldFormatFile(folder, true, false, 2, false);
        else if (file == QLatin1String("old keyed"))
            kv::test::makeOldFormatFile(folder, true, false, 2, true);
        else if (file == QLatin1String("unreadable labels")) {
            // An older plaintext file whose LabelMaster is replaced by a table without the label
            // column, so the query that checks for the upgrade fails.
            kv::test::makeOldFormatFile(folder, true, false, 2, false);
            // Default options with no key, which a plaintext file allows.
            auto plain = db::Database::open(path, db::OpenOptions{});
            QVERIFY(plain);
            QVERIFY(plain.value()->execute(QStringLiteral("DROP TABLE LabelMaster")));
            QVERIFY(plain.value()->execute(QStringLiteral("CREATE TABLE LabelMaster (Code INTEGER)")));
        } else if (file == QLatin1String("damaged"))
            writeFile(path, QByteArray(8192, '\x5a'));
        else if (file == QLatin1String("empty"))
            writeFile(path, QByteArray());
        else
            foreignDatabase(folder);
        // Taken before opening, so any write the open makes shows as a changed digest.
        const QByteArray before = digest(path);

        // A fresh state, so gDB and the flags show only what this open did.
        ViewerState s;
        const auto opened = OpenViewerDatabase(s, path, readOnly);
        QCOMPARE(opened.ok(), opens);
        QCOMPARE(bool(s.gDB), opens);
        QCOMPARE(s.gDBUsePassword, usePassword);
        if (opens) {
            // A file that was written is reopened read-only; only a current,
            // writable one stays open for writing.
            QCOMPARE(s.gDB->isReadOnly(), readOnly || !unchanged);
            QCOMPARE(s.gDBHasPassword, keyedAfter);
            QCOMPARE(labelCount(*s.gDB, "Item No") > 0, upgraded);
            QCOMPARE(labelCount(*s.gDB, "Other Discount") > 0, upgraded);
            // A read-only handle must refuse writes as well as claim it.
            if (s.gDB->isReadOnly())
                QVERIFY(!s.gDB->execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = 'x'")));
        } else {
            // A failure must carry a non-zero number and text describing it.
            QVERIFY(opened.error().number != 0);
            QVERIFY(!opened.error().description.isEmpty());
        }
        // The database is let go before the file is hashed again.
        s.gDB.reset();
        QCOMPARE(digest(path) == before, unchanged);
        if (opens)
            QCOMPARE(!db::isPlaintextDatabaseFile(path), keyedAfter);
    }

    // The whole start-up, up to the main window or to the user told why not.
    void startUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("setupBeside");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("setupStarted");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("tempMade");

        // The message text a failure starts with, shared by the rows that expect one.
        const QStringList error{QStringLiteral("Error Opening Database")};
        QTest::newRow("a catalogue beside the program") << "template" << true << true << false << QStringList() << true;
        // Only the template with no catalogue added: an empty catalogue list does not stop the
        // viewer.
        QTest::newRow("a catalogue without catalogues still opens") << "empty catalogue" << false << true << false << QStringList() << true;
        // A damaged file with the setup program beside it: setup is started and nothing is said.
        QTest::newRow("damaged, setup started without a word") << "damaged" << true << false << true << QStringList() << true;
        QTest::newRow("damaged, no setup beside") << "damaged" << false << false << false << error << true;
        QTest::newRow("a text file, no setup beside") << "text" << false << false << false << error << true;
        QTest::newRow("random bytes, no setup beside") << "random" << false << false << false << error << true;
        QTest::newRow("a catalogue without a table, no setup beside") << "no OrderLabel" << false << false << false << error << true;
        QTest::newRow("a catalogue without a table, setup started") << "no OrderLabel" << true << false << true << QStringList() << true;
        // Another open handle holds the file; even with setup beside, it is not started, and the
        // user gets an error.
        QTest::newRow("held by another program: no setup started") << "held" << true << false << false << error << true;
        // Pictures and the order (card data) would go into the working
        // folder: the viewer refuses to start and says why.
        QTest::newRow("no private temporary folder") << "template" << true << false << false
                                                     << QStringList{QStringLiteral("No private folder could be made")}
                                                     << false;
    }

    void startUp()
    {
        QFETCH(QString, file);
        QFETCH(bool, setupBeside);
        QFETCH(bool, ready);
        QFETCH(bool, setupStarted);
        QFETCH(QStringList, told);
        QFETCH(bool, tempMade);
        const QString path = QDir(m_program).filePath(QStringLiteral("main.mdb"));
        // Kept until the test ends, so the "held" row's lock lasts through StartViewer.
        std::unique_ptr<db::Database> holder;
        if (file == QLatin1String("damaged")) {
            writeFile(path, QByteArray(8192, '\x5a'));
        } else if (file == QLatin1String("text")) {
            writeFile(path, "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n");
        } else if (file == QLatin1String("random")) {
            QByteArray bytes(5000, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            writeFile(path, bytes);
        } else {
            // Rows not handled above start from the template, which the branches below change.
            kv::test::makeTemplate(m_program);
            if (file == QLatin1String("template")) {
                auto db = kv::test::openKeyed(path);
                QVERIFY(db);
                QVERIFY(kv::test::addCatalog(*db, QStringLiteral("Toys")) > 0);
            } else if (file == QLatin1String("held")) {
                holder = kv::test::openKeyed(path, true);
                QVERIFY(holder);
            } else if (file == QLatin1String("no OrderLabel")) {
                auto db = kv::test::openKeyed(path);
                QVERIFY(db);
                QVERIFY(kv::test::addCatalog(*db, QStringLiteral("Toys")) > 0);
                QVERIFY(db->execute(QStringLiteral("DROP TABLE OrderLabel")));
            }
        }
        // A small shell script made executable at the path the viewer would start.
        if (setupBeside) {
            const QString setup = SetupProgramPath(m_program);
            QVERIFY(QDir().mkpath(QFileInfo(setup).absolutePath()));
            writeFile(setup, "#!/bin/sh\nexit 0\n");
            QVERIFY(QFile::setPermissions(setup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        FakeDrives drives;
        QStringList started;
        QList<QStringList> arguments;
        // A file where the folder for temporary files should be: making the
        // private folder fails as it does on a read-only or full disk.
        const QString notAFolder = m_dir->filePath(QStringLiteral("not-a-folder"));
        // A plain file where a folder should be, so making the private folder under it fails.
        writeFile(notAFolder, "a file");
        // The real failure from PrivateFolder::make is what start-up receives when the folder
        // cannot be made.
        auto made = PrivateFolder::make(notAFolder, QStringLiteral("kestovar-"));
        QCOMPARE(made.ok(), false);
        // The folder field is either a working path or that failure, as the row's tempMade says.
        const StartUpEnvironment env{m_program, m_program,
                                     tempMade ? Result<QString>(m_dir->filePath(QStringLiteral("tmp")))
                                              : Result<QString>(made.error()),
                                     drives,
                                     [&](const QString &program, const QStringList &args) {
                                         // Records the program and its arguments and reports
                                         // success without running anything.
                                         started << program;
                                         arguments << args;
                                         return true;
                                     }};
        ViewerState s;
        const StartUpEnd end = StartViewer(s, env);
        QCOMPARE(end.ready, ready);
        QCOMPARE(bool(s.gDB), ready);
        QCOMPARE(bool(s.rsCompany), ready);
        // A ready viewer has read the company row, so its currency symbol is known.
        if (ready) {
            QCOMPARE(s.gDBPath, path);
            QCOMPARE(s.gCurrencySymbol, QStringLiteral("Rs"));
            // The temporary folder in use is exactly the one handed in.
            QCOMPARE(s.gTempPath, env.tempFolder.value());
        } else {
            // A viewer that does not start must exit with a non-zero code.
            QVERIFY(end.exitCode != 0);
        }
        // Setup is started at most once, at SetupProgramPath, with no arguments.
        QCOMPARE(started, setupStarted ? QStringList{SetupProgramPath(m_program)} : QStringList());
        if (setupStarted)
            QCOMPARE(arguments.value(0), QStringList());
        QStringList shown;
        for (const auto &m : std::as_const(m_ui->messages))
            shown << m.text;
        QCOMPARE(shown.size(), told.size());
        for (int i = 0; i < told.size(); ++i)
            QVERIFY2(shown[i].startsWith(told[i]), qPrintable(shown[i]));
        if (!told.isEmpty()) {
            // The first message is always shown with the critical icon.
            QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
            // The reason is told with the message, not only that it failed.
            QVERIFY(shown[0].size() > QStringLiteral("Error Opening Database").size() + 4);
            // A file that is no catalogue is named and called so, never a
            // wrong password, nor in the engine's words.
            QVERIFY2(!shown[0].contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(shown[0]));
            QVERIFY2(!shown[0].contains(QStringLiteral("no such table")), qPrintable(shown[0]));
            // For a held file or a missing temporary folder the message names another cause, so
            // the path and "damaged" wording are checked only for the other rows.
            if (file != QLatin1String("held") && tempMade) {
                QVERIFY2(shown[0].contains(QDir::toNativeSeparators(path)), qPrintable(shown[0]));
                QVERIFY2(shown[0].contains(QStringLiteral("damaged or is not a catalogue")), qPrintable(shown[0]));
            }
        }
    }

    // A file the viewer holds read-only is held exclusively: no other open
    // gets it while the viewer runs.
    void readOnlyOpenIsExclusive()
    {
        // A template in the temporary folder, opened through the viewer's own path for read-only
        // files.
        const QString path = kv::test::makeTemplate(m_dir->path());
        ViewerState s;
        QVERIFY(OpenViewerDatabase(s, path, true));
        QVERIFY(s.gDB->isExclusive());
        QVERIFY(s.gDB->isReadOnly());
        // A second open with the right key must still be refused, with the lock error.
        const auto other = db::Database::open(path, db::OpenOptions{false, true, db::databaseKey()});
        QVERIFY(!other);
        QCOMPARE(other.error().number, int(db::ErrLocked));
    }

    // A catalogue this user may not read is said so, with its name, not
    // called missing (the modes bind even for root in the child).
    void unreadableCatalogueIsSaidSo()
    {
        // The template beside the program, then every permission taken away.
        const QString path = kv::test::makeTemplate(m_program);
        QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        // Permissions are given back afterwards so the file can be removed with the folder.
        const auto restore = qScopeGuard([path] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
        // Run in the child, where cleared permissions stop the read.
        const QStringList seen = kv::test::inChildThatObeysFolderModes([path] {
            ViewerState s;
            const auto opened = OpenViewerCatalogue(s, path, true);
            // On failure the text the user would see is returned, so the exact wording can be
            // compared.
            return QStringList{opened ? QStringLiteral("opened") : CatalogueOpenFailureText(opened.error(), path)};
        });
        QCOMPARE(seen, QStringList{QStringLiteral("You do not have permission to read '%1'.")
                                       .arg(QDir::toNativeSeparators(path))});
    }

private:
    // Recreated in init() for every test and removed in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;
    QString m_program;
    // Taken when the object is built, before any test changes folder, and restored in cleanup().
    const QString m_startFolder = QDir::currentPath();
};

QTEST_GUILESS_MAIN(TestViewerStartUp)
#include "tst_viewerstartup.moc"
