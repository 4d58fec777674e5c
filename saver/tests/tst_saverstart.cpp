#include "saver/logic/SaverStart.h"

#include "catalogue-db/SlideShow.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/FakeDrives.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::saver;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kv::saver::SaverMode)
Q_DECLARE_METATYPE(kv::saver::SaverStep)
Q_DECLARE_METATYPE(kv::slideshow::IntervalCheck)

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The screen saver's decisions without a window: its command line, its
// settings files, the interval, the database it shows and how it opens it.
class TestSaverStart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program; // the folder the saver is installed in
    QString m_user;    // the suite's per-user folder
    SaverSettingsFiles files() const { return LocateSaverSettings(m_program, m_user); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_program = m_dir->filePath(QStringLiteral("program"));
        m_user = m_dir->filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(m_program) && QDir().mkpath(m_user));
    }

    void modeFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<SaverMode>("mode");
        QTest::newRow("show") << QStringList{u"/s"_s} << SaverMode::Show;
        QTest::newRow("settings") << QStringList{u"/c"_s} << SaverMode::Configure;
        QTest::newRow("settings with a window handle") << QStringList{u"/c:4321"_s} << SaverMode::Configure;
        QTest::newRow("long show") << QStringList{u"--show"_s} << SaverMode::Show;
        QTest::newRow("long settings") << QStringList{u"--configure"_s} << SaverMode::Configure;
        QTest::newRow("show wins over settings") << QStringList{u"/c"_s, u"/s"_s} << SaverMode::Show;
        QTest::newRow("none") << QStringList{} << SaverMode::Nothing;
        QTest::newRow("a path containing /s") << QStringList{u"/srv/shows/catalogue"_s} << SaverMode::Nothing;
        QTest::newRow("a path ending in /s") << QStringList{u"/home/ann/s"_s} << SaverMode::Nothing;
        QTest::newRow("a path containing /c") << QStringList{u"/c/config"_s} << SaverMode::Nothing;
        QTest::newRow("upper case") << QStringList{u"/S"_s} << SaverMode::Nothing;
        QTest::newRow("preview") << QStringList{u"/p"_s, u"1234"_s} << SaverMode::Nothing;
        QTest::newRow("unknown") << QStringList{u"--slides"_s} << SaverMode::Nothing;
        QTest::newRow("show among others") << QStringList{u"-x"_s, u"/s"_s} << SaverMode::Show;
    }
    void modeFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(SaverMode, mode);
        QCOMPARE(SaverModeFromArguments(arguments), mode);
    }

    // Read, written back by the dialog's rule, read again: the same
    // settings, in eleven CR LF lines; the interval as typed on line 8.
    void settingsRoundTrip()
    {
        const QByteArray original = "[Database Path]\r\n/srv/catalogues/spring/main.mdb\r\n\r\n[Catalog Code]\r\n"
                                    "42\r\n\r\n[Time Interval]\r\n 7 \r\n\r\n[Show Item Label]\r\nFalse\r\n";
        QVERIFY(writeBytes(files().beside, original));
        const LoadedSaverSettings loaded = LoadSaverSettings(files(), m_program);
        QVERIFY2(!loaded.problem, qPrintable(loaded.problem.value_or(QString())));
        QCOMPARE(loaded.settings.databasePath, u"/srv/catalogues/spring/main.mdb"_s);
        QCOMPARE(loaded.settings.catalogCode, 42);
        QCOMPARE(loaded.settings.intervalSeconds, 7);
        QCOMPARE(loaded.settings.showItemLabel, false);

        QVERIFY(WriteSaverSettings(files().own, DatabasePathToWrite(loaded, files().own), loaded.settings.catalogCode,
                                   u" 7 "_s, true));
        const QByteArray written = fileBytes(files().own);
        QCOMPARE(written.count("\r\n"), 11);
        QVERIFY(written.endsWith("True\r\n"));
        QCOMPARE(written.count('\n'), written.count("\r\n"));
        QCOMPARE(written, QByteArray(original).replace(" 7 ", "7").replace("False", "True"));
        // The program's folder can be written: the file beside it is the one
        // rewritten.
        QCOMPARE(files().own, files().beside);
        QCOMPARE(fileBytes(files().beside), written);

        const LoadedSaverSettings again = LoadSaverSettings(files(), m_program);
        QVERIFY(!again.problem);
        SaverSettings expected = loaded.settings;
        expected.showItemLabel = true;
        QCOMPARE(again.settings, expected);
        QCOMPARE(again.folder, QFileInfo(files().own).absolutePath());
    }

    // The file is replaced by a new one renamed into place: a link to the old
    // file keeps the old bytes, and nothing of a longer old file is left at
    // the end of the new one.
    void writtenThroughTemporaryFile()
    {
        const QByteArray longer = QByteArray(4000, 'z');
        QVERIFY(writeBytes(files().own, longer));
        const QString link = m_dir->filePath(u"old-settings"_s);
        QVERIFY(::link(QFile::encodeName(files().own).constData(), QFile::encodeName(link).constData()) == 0);
        QVERIFY(WriteSaverSettings(files().own, u"/a/main.mdb"_s, 9, u"5"_s, true));
        QCOMPARE(fileBytes(link), longer);
        QCOMPARE(fileBytes(files().own), FormatSaverSettings(u"/a/main.mdb"_s, 9, u"5"_s, true).toUtf8());
        QCOMPARE(QDir(QFileInfo(files().own).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"RevOriro.ini"_s});
    }

    // The settings dialog writes the file beside the program while that
    // folder can be written, so the installed file is the one kept up to
    // date; only a folder the user cannot write sends it to the per-user
    // folder, leaving the installed copy as it was.
    void settingsWrittenBesideTheProgramWhileItsFolderIsWritable_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("program folder writable") << true;
        QTest::newRow("program folder read-only") << false;
    }
    void settingsWrittenBesideTheProgramWhileItsFolderIsWritable()
    {
        QFETCH(bool, writable);
        const QString beside = QDir(m_program).filePath(u"RevOriro.ini"_s);
        const QByteArray original = FormatSaverSettings(u"/opt/spring/main.mdb"_s, 3, u"5"_s, false).toUtf8();
        QVERIFY(writeBytes(beside, original));
        if (!writable)
            QVERIFY(QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([this] {
            QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QString program = m_program;
        const QString user = m_user;
        const QStringList seen = test::inChildThatObeysFolderModes([program, user] {
            const SaverSettingsFiles files = LocateSaverSettings(program, user);
            const LoadedSaverSettings loaded = LoadSaverSettings(files, program);
            const bool written = bool(WriteSaverSettings(files.own, DatabasePathToWrite(loaded, files.own),
                                                         loaded.settings.catalogCode, u"9"_s, true));
            return QStringList{files.own, written ? u"written"_s : u"not written"_s};
        });
        const QString expectedOwn = writable ? beside : QDir(m_user).filePath(u"RevOriro.ini"_s);
        QCOMPARE(seen, (QStringList{expectedOwn, u"written"_s}));
        const QByteArray expected = FormatSaverSettings(u"/opt/spring/main.mdb"_s, 3, u"9"_s, true).toUtf8();
        QCOMPARE(fileBytes(expectedOwn), expected);
        QCOMPARE(fileBytes(beside), writable ? expected : original);
    }

    // The show asks nothing: settings that cannot be used give it on the
    // defaults. Their message, and the dialog on the defaults, come only
    // with the settings; no mode at all does nothing.
    void nextStep_data()
    {
        QTest::addColumn<SaverMode>("mode");
        QTest::addColumn<QByteArray>("file"); // "(none)": no settings file at all
        QTest::addColumn<bool>("fileUsable");
        QTest::addColumn<SaverStep>("step");
        QTest::addColumn<QString>("inMessage"); // "": no message
        const QByteArray usable("[Database Path]\r\n/a/main.mdb\r\n\r\n[Catalog Code]\r\n0\r\n\r\n"
                                "[Time Interval]\r\n5\r\n\r\n[Show Item Label]\r\nTrue\r\n");
        const QByteArray none("(none)");
        const QByteArray damaged("[Database Path]\r\n");
        QTest::newRow("show") << SaverMode::Show << usable << true << SaverStep::Show << QString();
        QTest::newRow("show, file missing") << SaverMode::Show << none << false << SaverStep::Show << QString();
        QTest::newRow("show, file damaged") << SaverMode::Show << damaged << false << SaverStep::Show << QString();
        QTest::newRow("settings") << SaverMode::Configure << usable << true << SaverStep::Settings << QString();
        QTest::newRow("settings, file missing")
            << SaverMode::Configure << none << false << SaverStep::Settings << u"not found"_s;
        QTest::newRow("settings, file damaged")
            << SaverMode::Configure << damaged << false << SaverStep::Settings << u"line"_s;
        QTest::newRow("nothing") << SaverMode::Nothing << usable << true << SaverStep::Nothing << QString();
        QTest::newRow("nothing, file missing")
            << SaverMode::Nothing << none << false << SaverStep::Nothing << QString();
    }
    void nextStep()
    {
        QFETCH(SaverMode, mode);
        QFETCH(QByteArray, file);
        QFETCH(bool, fileUsable);
        QFETCH(SaverStep, step);
        QFETCH(QString, inMessage);
        if (file != "(none)")
            QVERIFY(writeBytes(files().own, file));
        const LoadedSaverSettings loaded = LoadSaverSettings(files(), m_program);
        QCOMPARE(bool(loaded.problem), !fileUsable);
        const SaverStartPlan plan = NextSaverStep(mode, loaded);
        QCOMPARE(plan.step, step);
        QCOMPARE(bool(plan.message), !inMessage.isEmpty());
        if (plan.message)
            QVERIFY2(plan.message->contains(inMessage), qPrintable(*plan.message));
    }

    // A relative database path read beside the program still names the
    // same file once the settings are written to the per-user folder (the
    // program's folder cannot be written).
    void relativePathKeepsItsFile()
    {
        const SaverSettingsFiles files{QDir(m_user).filePath(u"RevOriro.ini"_s),
                                       QDir(m_program).filePath(u"RevOriro.ini"_s)};
        QVERIFY(writeBytes(files.beside, fileBytes(QString::fromLatin1(kBuiltInSaverSettings))));
        const LoadedSaverSettings loaded = LoadSaverSettings(files, m_program);
        QVERIFY(!loaded.problem);
        QCOMPARE(loaded.settings.databasePath, u"main.mdb"_s);
        const QString path = DatabasePathToWrite(loaded, files.own);
        QCOMPARE(path, QDir(m_program).absoluteFilePath(u"main.mdb"_s));
        // Read from the file that is written, the path stays as it is.
        QVERIFY(WriteSaverSettings(files.own, u"main.mdb"_s, 0, u"5"_s, true));
        const LoadedSaverSettings own = LoadSaverSettings(files, m_program);
        QCOMPARE(DatabasePathToWrite(own, files.own), u"main.mdb"_s);
    }

    // The dialog's rule for the typed interval, and the seconds the show
    // then waits once the file is read back: never 0.
    void intervalValidation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<slideshow::IntervalCheck>("check");
        QTest::addColumn<int>("showSeconds");
        QTest::newRow("0") << u"0"_s << slideshow::IntervalCheck::OutOfRange << 0;
        QTest::newRow("0.4") << u"0.4"_s << slideshow::IntervalCheck::Ok << 1;
        QTest::newRow("0.5") << u"0.5"_s << slideshow::IntervalCheck::Ok << 1;
        QTest::newRow("1") << u"1"_s << slideshow::IntervalCheck::Ok << 1;
        QTest::newRow("2.5 rounds to even") << u"2.5"_s << slideshow::IntervalCheck::Ok << 2;
        QTest::newRow("3.5 rounds to even") << u"3.5"_s << slideshow::IntervalCheck::Ok << 4;
        QTest::newRow("100") << u"100"_s << slideshow::IntervalCheck::Ok << 100;
        QTest::newRow("101") << u"101"_s << slideshow::IntervalCheck::OutOfRange << 0;
        QTest::newRow("text") << u"five"_s << slideshow::IntervalCheck::NotNumeric << 0;
    }
    void intervalValidation()
    {
        QFETCH(QString, typed);
        QFETCH(slideshow::IntervalCheck, check);
        QFETCH(int, showSeconds);
        QCOMPARE(slideshow::ReadInterval(typed).check, check);
        if (check != slideshow::IntervalCheck::Ok)
            return;
        QVERIFY(WriteSaverSettings(files().own, u"/x/main.mdb"_s, 3, typed, true));
        const LoadedSaverSettings loaded = LoadSaverSettings(files(), m_program);
        QVERIFY(!loaded.problem);
        QCOMPARE(ShowIntervalSeconds(loaded.settings), showSeconds);
        QCOMPARE(ShowIntervalMilliseconds(loaded.settings), showSeconds * 1000);
    }

    // A file that is missing, short or damaged gives the built-in defaults
    // and a message naming what was wrong, never nothing.
    void unusableFileGivesDefaultsAndMessage_data()
    {
        QTest::addColumn<QByteArray>("content"); // "(none)": no file at all
        QTest::addColumn<QString>("inMessage");
        QTest::newRow("missing") << QByteArray("(none)") << u"not found"_s;
        QTest::newRow("empty") << QByteArray() << u"line 1"_s;
        QTest::newRow("ten lines") << QByteArray("[Database Path]\r\n/a/main.mdb\r\n\r\n[Catalog Code]\r\n1\r\n\r\n"
                                                 "[Time Interval]\r\n5\r\n\r\n[Show Item Label]\r\n")
                                   << u"line 11"_s;
        QTest::newRow("interval not a number")
            << QByteArray("[Database Path]\r\n/a/main.mdb\r\n\r\n[Catalog Code]\r\n1\r\n\r\n[Time Interval]\r\n"
                          "soon\r\n\r\n[Show Item Label]\r\nTrue\r\n")
            << u"line 8"_s;
    }
    void unusableFileGivesDefaultsAndMessage()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, inMessage);
        if (content != "(none)")
            QVERIFY(writeBytes(files().beside, content));
        const LoadedSaverSettings loaded = LoadSaverSettings(files(), m_program);
        QVERIFY(loaded.problem);
        QVERIFY2(loaded.problem->contains(inMessage), qPrintable(*loaded.problem));
        const auto defaults = DefaultSaverSettings();
        QVERIFY(defaults);
        QCOMPARE(loaded.settings, defaults.value());
        QCOMPARE(loaded.settings.databasePath, u"main.mdb"_s);
        QVERIFY(ShowIntervalSeconds(loaded.settings) >= 1);
        QCOMPARE(loaded.folder, m_program);
    }

    // Which file the show opens, and the banner when there is none.
    void databaseChoice_data()
    {
        QTest::addColumn<bool>("namedExists");
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<QString>("disc"); // the CD-ROM drives: "" none, "no disc", "catalogue", "other disc"
        QTest::addColumn<QString>("chosen"); // "named", "beside", "disc" or "" for the banner
        QTest::newRow("the named file") << true << true << u"catalogue"_s << u"named"_s;
        QTest::newRow("main.mdb beside the program") << false << true << QString() << u"beside"_s;
        QTest::newRow("beside the program before the CD-ROM") << false << true << u"catalogue"_s << u"beside"_s;
        QTest::newRow("neither: the CD-ROM's") << false << false << u"catalogue"_s << u"disc"_s;
        QTest::newRow("neither: the second CD-ROM's") << false << false << u"other disc"_s << u"disc"_s;
        QTest::newRow("neither, no disc: the banner") << false << false << u"no disc"_s << QString();
        QTest::newRow("neither, no CD-ROM: the banner") << false << false << QString() << QString();
    }
    void databaseChoice()
    {
        QFETCH(bool, namedExists);
        QFETCH(bool, besideExists);
        QFETCH(QString, disc);
        QFETCH(QString, chosen);
        const QString named = m_dir->filePath(u"elsewhere/shop.mdb"_s);
        const QString beside = QDir(m_program).filePath(u"main.mdb"_s);
        if (namedExists)
            QVERIFY(QDir().mkpath(QFileInfo(named).path()) && writeBytes(named, "x"));
        if (besideExists)
            QVERIFY(writeBytes(beside, "x"));
        // The drives as the viewer's start-up sees them: a hard disk, then
        // the CD-ROM drives in their order.
        test::FakeDrives drives;
        drives.entries.push_back({Drive{m_dir->path(), DriveType::Other}, Volume{}, 0, QString()});
        QString onDisc;
        const auto cdRom = [&](const QString &name, bool holdsCatalogue) {
            const QString root = m_dir->filePath(name);
            QVERIFY(QDir().mkpath(root));
            if (holdsCatalogue) {
                QVERIFY(writeBytes(QDir(root).filePath(u"main.mdb"_s), "x"));
                if (onDisc.isEmpty())
                    onDisc = QDir(root).filePath(u"main.mdb"_s);
            }
            drives.entries.push_back({Drive{root, DriveType::CdRom}, Volume{true, 0, true}, 0, QString()});
        };
        if (disc == u"no disc"_s) {
            drives.entries.push_back({Drive{QString(), DriveType::CdRom}, Volume{true, 0, true}, 0, QString()});
        } else if (disc == u"catalogue"_s) {
            cdRom(u"cdrom0"_s, true);
            cdRom(u"cdrom1"_s, true);
        } else if (disc == u"other disc"_s) {
            cdRom(u"cdrom0"_s, false);
            cdRom(u"cdrom1"_s, true);
        }
        QVERIFY(WriteSaverSettings(files().own, named, 0, u"5"_s, true));
        const LoadedSaverSettings loaded = LoadSaverSettings(files(), m_program);
        const auto file = ChooseSaverDatabase(loaded, m_program, drives);
        if (chosen.isEmpty()) {
            QVERIFY(!file);
        } else {
            QVERIFY(file);
            QCOMPARE(*file, chosen == u"named"_s ? named : chosen == u"beside"_s ? beside : onDisc);
        }
    }

    // Without settings of its own, the show and the settings written name
    // the catalogue folder's database: beside the program in a portable
    // install, the builder's per-user database when installed beside it
    // (the program's main.mdb is then the shipped template).
    void noSettingsNameTheCatalogueFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("written");
        QTest::newRow("portable") << false << u"main.mdb"_s;
        QTest::newRow("installed beside the builder") << true << u"main.mdb"_s;
    }
    void noSettingsNameTheCatalogueFolder()
    {
        QFETCH(bool, installed);
        QFETCH(QString, written);
        QVERIFY(writeBytes(QDir(m_program).filePath(u"main.mdb"_s), "template"));
        QVERIFY(writeBytes(QDir(m_user).filePath(u"main.mdb"_s), "the builder's catalogues"));
        const QString catalogueFolder = installed ? m_user : m_program;
        // Installed beside the builder, the program's folder cannot be
        // written: the settings go to the per-user folder.
        const SaverSettingsFiles files = installed ? SaverSettingsFiles{QDir(m_user).filePath(u"RevOriro.ini"_s),
                                                                         QDir(m_program).filePath(u"RevOriro.ini"_s)}
                                                   : this->files();

        const LoadedSaverSettings loaded = LoadSaverSettings(files, catalogueFolder);
        QVERIFY(loaded.problem);
        const test::FakeDrives noDrives;
        const auto file = ChooseSaverDatabase(loaded, catalogueFolder, noDrives);
        QVERIFY(file);
        QCOMPARE(*file, QDir(catalogueFolder).filePath(u"main.mdb"_s));
        // Relative in the user's own file when it lies beside it, so the
        // settings keep naming that database.
        const QString expected = written.contains(u'/') ? m_dir->filePath(written) : written;
        QCOMPARE(DatabasePathToWrite(loaded, files.own), expected);
    }

    // The saver opens the catalogue for reading only: a write is refused
    // and the file's bytes stay as they were.
    void databaseOpensReadOnly()
    {
        const QString path = test::makeTemplate(m_program);
        int catalog = 0;
        {
            auto db = test::openKeyed(path);
            QVERIFY(db);
            catalog = test::addCatalog(*db, u"Spring"_s);
            test::addItem(*db, test::addCategory(*db, catalog, u"Hats"_s), u"Cap"_s);
        }
        const QByteArray before = fileBytes(path);
        auto opened = OpenSaverDatabase(path);
        QVERIFY2(opened, qPrintable(opened.error().description));
        QVERIFY(opened.value()->isReadOnly());
        const auto codes = slideshow::ReadSlideCodes(*opened.value(), slideshow::Scope::Catalogue, catalog);
        QVERIFY(codes);
        QCOMPARE(codes.value().size(), size_t(1));
        QVERIFY(!opened.value()->execute(u"DELETE FROM ItemMaster"_s));
        opened.value().reset();
        QCOMPARE(fileBytes(path), before);
    }

    // A catalogue the show cannot open is said in the viewer's words, with
    // the file's name, as the user meets it (the modes bind even for root):
    // no catalogue, however it looks, or a file this user may not read.
    void unopenableCatalogueInTheViewersWords_data()
    {
        QTest::addColumn<QString>("file"); // "random pages", "text" or "unreadable"
        QTest::addColumn<QString>("said"); // %1: the file
        const QString damaged = u"The file '%1' is damaged or is not a catalogue database."_s;
        // Whole pages of random bytes look like a file keyed with another key.
        QTest::newRow("random bytes in whole pages") << u"random pages"_s << damaged;
        QTest::newRow("a text file") << u"text"_s << damaged;
        QTest::newRow("a catalogue it may not read") << u"unreadable"_s
                                                     << u"You do not have permission to read '%1'."_s;
    }
    void unopenableCatalogueInTheViewersWords()
    {
        QFETCH(QString, file);
        QFETCH(QString, said);
        QString path = QDir(m_program).filePath(u"main.mdb"_s);
        if (file == u"random pages"_s) {
            QByteArray bytes(8192, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            QVERIFY(writeBytes(path, bytes));
        } else if (file == u"text"_s) {
            QVERIFY(writeBytes(path, "[Database Path]\r\nC:\\main.mdb\r\n"));
        } else {
            path = test::makeTemplate(m_program);
            QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        }
        const auto restore = qScopeGuard([path] { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner); });
        const QStringList seen = test::inChildThatObeysFolderModes([path] {
            const auto opened = OpenSaverDatabase(path);
            return QStringList{opened ? u"opened"_s : opened.error().description};
        });
        QCOMPARE(seen, QStringList{said.arg(QDir::toNativeSeparators(path))});
    }

    // One instance at a time, told by a lock the system holds for a live
    // instance only. What else keeps the lock from being taken is a failure
    // that names the lock's file (or folder) and the cause, never another
    // instance; the lock's file goes with the instance that held it.
    void theOneInstance_data()
    {
        QTest::addColumn<QString>("before"); // what is there, or what the system does, as the instance starts
        QTest::addColumn<QString>("outcome"); // "held", "another" or "failed"
        QTest::addColumn<QString>("said");    // the failure's cause, %1 the lock file, %2 its folder
        QTest::newRow("nothing there") << u"nothing"_s << u"held"_s << QString();
        QTest::newRow("another instance holds it") << u"another"_s << u"another"_s << QString();
        QTest::newRow("a lock a killed instance left") << u"killed"_s << u"held"_s << QString();
        // What a start killed between making the file and writing in it
        // left, for a lock that needed words in it.
        QTest::newRow("an empty lock file") << u"empty"_s << u"held"_s << QString();
        QTest::newRow("a file-size limit of 50 bytes") << u"limit"_s << u"held"_s << QString();
        QTest::newRow("its folder is a file") << u"folder is a file"_s << u"failed"_s
                                              << u"'%2' could not be written: Not a directory."_s;
        QTest::newRow("its name is a folder") << u"name is a folder"_s << u"failed"_s
                                              << u"'%1' is a folder, not a file."_s;
        QTest::newRow("a file system that cannot lock") << u"no locks"_s << u"failed"_s
                                                        << u"'%1' could not be written: No locks available."_s;
    }
    void theOneInstance()
    {
        QFETCH(QString, before);
        QFETCH(QString, outcome);
        QFETCH(QString, said);
        const QString folder = m_dir->filePath(u"runtime"_s);
        const QString lock = QDir(folder).filePath(u"Panoscreen.lock"_s);
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<SingleInstance> first;
        if (before == u"another"_s) {
            first = std::make_unique<SingleInstance>(folder);
            QVERIFY(first->acquired());
        } else if (before == u"killed"_s) {
            // Ended with _exit: nothing of the instance's own ending runs.
            const pid_t child = ::fork();
            if (child == 0) {
                const SingleInstance killed(folder);
                ::_exit(killed.acquired() ? 0 : 1);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QVERIFY(QFileInfo::exists(lock));
        } else if (before == u"empty"_s) {
            QVERIFY(writeBytes(lock, QByteArray()));
        } else if (before == u"folder is a file"_s) {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(writeBytes(folder, "not a folder"));
        } else if (before == u"name is a folder"_s) {
            QVERIFY(QDir().mkpath(lock));
        } else if (before == u"no locks"_s) {
            platform::foldercalls::setHook([](const platform::foldercalls::Attempt &attempt) {
                return attempt.call == platform::foldercalls::Call::Lock ? ENOLCK : 0;
            });
        }
        const auto unhook = qScopeGuard([] { platform::foldercalls::setHook({}); });

        QString seen;
        QString failure;
        if (before == u"limit"_s) {
            const auto run = test::runWithFileSizeLimit(50, [folder](QString &report) {
                const SingleInstance instance(folder);
                report = instance.acquired() ? u"held"_s : instance.anotherRuns() ? u"another"_s : u"failed"_s;
                return 0;
            });
            QVERIFY2(run.exited, qPrintable(run.report));
            seen = run.report;
        } else {
            const SingleInstance instance(folder);
            seen = instance.acquired() ? u"held"_s : instance.anotherRuns() ? u"another"_s : u"failed"_s;
            failure = instance.failure().description;
            QCOMPARE(bool(instance.failure()), outcome == u"failed"_s);
        }
        QCOMPARE(seen, outcome);
        if (outcome == u"failed"_s) {
            said.replace(u"%1"_s, QDir::toNativeSeparators(lock)).replace(u"%2"_s, QDir::toNativeSeparators(folder));
            QVERIFY2(failure.endsWith(said), qPrintable(failure));
            QVERIFY2(failure.startsWith(u"Panoscreen cannot tell whether it is running already"_s),
                     qPrintable(failure));
        }
        first.reset();
        // Held or not, nothing of the lock stays once its holder has ended.
        if (QFileInfo(folder).isDir() && before != u"name is a folder"_s)
            QCOMPARE(kv::test::rawEntriesOf(folder), QStringList());
    }

    // A start that does not hold the lock ends: quietly with 0 while another
    // instance runs; else with 1, said in a message for the settings and on
    // the error output for the show, which nobody may be there to answer.
    void aStartWithoutTheLockEnds_data()
    {
        QTest::addColumn<bool>("anotherRuns");
        QTest::addColumn<SaverMode>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("message");
        QTest::newRow("the settings, another instance running") << true << SaverMode::Configure << 0 << false;
        QTest::newRow("the show, another instance running") << true << SaverMode::Show << 0 << false;
        QTest::newRow("the settings, the lock refused") << false << SaverMode::Configure << 1 << true;
        QTest::newRow("the show, the lock refused") << false << SaverMode::Show << 1 << false;
    }
    void aStartWithoutTheLockEnds()
    {
        QFETCH(bool, anotherRuns);
        QFETCH(SaverMode, mode);
        QFETCH(int, exitCode);
        QFETCH(bool, message);
        const QString folder = m_dir->filePath(u"runtime"_s);
        const SingleInstance first(folder);
        QVERIFY(first.acquired());
        test::ScriptedUi ui;
        if (!anotherRuns)
            platform::foldercalls::setHook([](const platform::foldercalls::Attempt &attempt) {
                return attempt.call == platform::foldercalls::Call::Lock ? EACCES : 0;
            });
        const auto unhook = qScopeGuard([] { platform::foldercalls::setHook({}); });
        const SingleInstance second(folder);
        const QString lock = QDir::toNativeSeparators(QDir(folder).filePath(u"Panoscreen.lock"_s));
        const QString why = u"Panoscreen cannot tell whether it is running already: its lock could not be taken. "
                            u"You do not have permission to write '%1'."_s.arg(lock);
        if (!anotherRuns && mode == SaverMode::Show)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(why));
        const std::optional<int> end = EndUnlessOneInstance(second, mode);
        QVERIFY(end);
        QCOMPARE(*end, exitCode);
        QCOMPARE(ui.messages.size(), message ? 1 : 0);
        if (message) {
            QCOMPARE(ui.messages[0].text, why);
            QCOMPARE(ui.messages[0].icon, ui::Icon::Critical);
        }
        // The one that holds the lock goes on.
        QVERIFY(!EndUnlessOneInstance(first, mode));
    }
};

QTEST_GUILESS_MAIN(TestSaverStart)
#include "tst_saverstart.moc"
