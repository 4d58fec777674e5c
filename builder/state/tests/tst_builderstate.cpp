/*
 * Checks how OpenMainDatabase finds, opens and prepares the builder's database under a scripted
 * user interface. The cases are the template beside the program, a missing file the user locates
 * or gives up on, a file another opener holds exclusively, a plain file, and files that are no
 * catalogue at all. Each test starts from a fresh BuilderState and an emptied temporary folder, so
 * no path found by one test carries into the next. ScriptedUi records every message shown and
 * whether the program was ended, and hands out the answers and file choices queued on it before
 * the call.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/Upgrade.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/Results.h"

#include <QTest>

using namespace kv;
using ui::Answer;

class TestBuilderState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensTemplateBesideProgramWithoutQuestion();
    void missingFileChosenByUser();
    void missingFileAndNo();
    void missingFileDialogCancelled();
    void lockedFileEndsProgram();
    void plaintextFileNeedsUpgrade();
    void openDatabaseWithPassword();
    void unusableFileIsNamed_data();
    void unusableFileIsNamed();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
};

// A new BuilderState has an empty gDBPath, so each test makes OpenMainDatabase search again;
// removing every file keeps a main.mdb or mainback.mdb from an earlier test from being found.
void TestBuilderState::init()
{
    m_state = std::make_unique<kv::BuilderState>();
    kv::test::useFolder(m_dir.path());
    for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(f));
}

void TestBuilderState::opensTemplateBesideProgramWithoutQuestion()
{
    // With no file name given, makeTemplate writes main.mdb, the name the search expects, as the
    // path check below shows.
    test::makeTemplate(m_dir.path());
    test::ScriptedUi ui;
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    auto &s = *m_state;
    QCOMPARE(s.catalogue.gDBPath, m_dir.filePath(QStringLiteral("main.mdb")));
    QVERIFY(s.catalogue.gDBUsePassword); // refused without the key, then opened with it
    QVERIFY(s.catalogue.gDBHasPassword);
    // All four shared recordsets are open, and the template's catalogue table has no rows, so
    // rsCatalog starts at eof.
    QVERIFY(s.catalogue.rsCatalog && s.catalogue.rsCategory && s.catalogue.rsItem && s.catalogue.rsCompany);
    QVERIFY(!s.catalogue.rsSpare);
    QVERIFY(s.catalogue.rsCatalog->eof());
    // The template needs no upgrade, and the whole open passes without a message or an ending.
    QVERIFY(!catalogue::DatabaseNeedsUpgrade(*s.catalogue.gDB).value());
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(!ui.ended);

    CloseMainDatabase(m_state->catalogue);
    // Closing releases the database and its recordsets, but gDBPath stays set, so the next open
    // reuses it.
    QVERIFY(!s.catalogue.gDB && !s.catalogue.rsCatalog);
    // Later opens of the run go straight to the key, and may be exclusive.
    QVERIFY(OpenMainDatabase(m_state->catalogue, true));
    // With the builder holding the file exclusively, a second open with default options must fail
    // with ErrLocked; take yields the opened database or nothing and fills error on failure.
    db::Error error;
    QVERIFY(!kv::test::take(db::Database::open(s.catalogue.gDBPath, db::OpenOptions{}), &error));
    QCOMPARE(error.number, int(db::ErrLocked));
    CloseMainDatabase(m_state->catalogue);
}

void TestBuilderState::missingFileChosenByUser()
{
    // The template sits in a subfolder under another name, so the search beside the program finds
    // nothing and the user is asked.
    QDir(m_dir.path()).mkpath(QStringLiteral("elsewhere"));
    const QString other = test::makeTemplate(m_dir.filePath(QStringLiteral("elsewhere")), QStringLiteral("shop.mdb"));
    test::ScriptedUi ui;
    // The Yes answer is queued for this exact question, and choose gives the path the file dialog
    // returns.
    ui.answer(Answer::Yes, QStringLiteral("Database File Not Found Do you want to set Manually ?"));
    ui.choose(other);
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    QCOMPARE(ui.messages.first().title, QStringLiteral("File Not Found"));
    QCOMPARE(ui.messages.first().icon, ui::Icon::Critical);
    // The chosen file becomes gDBPath, which keeps it for the reopen that follows.
    QCOMPARE(m_state->catalogue.gDBPath, other);
    // The chosen file stays the database for the rest of the run.
    CloseMainDatabase(m_state->catalogue);
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    QCOMPARE(m_state->catalogue.gDBPath, other);
    CloseMainDatabase(m_state->catalogue);
}

void TestBuilderState::missingFileAndNo()
{
    test::ScriptedUi ui;
    // Nothing is in the folder and the user declines to look for the file, so the open fails and
    // ends the program.
    ui.answer(Answer::No);
    QVERIFY(!OpenMainDatabase(m_state->catalogue, false));
    QVERIFY(ui.ended);
    // Two messages are recorded, and the last, a critical File Open Error, names main.mdb.
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.last().title, QStringLiteral("File Open Error"));
    QCOMPARE(ui.messages.last().icon, ui::Icon::Critical);
    QVERIFY(ui.messages.last().text.contains(QStringLiteral("main.mdb")));
    // Nothing is left open after the failure.
    QVERIFY(!m_state->catalogue.gDB);
}

void TestBuilderState::missingFileDialogCancelled()
{
    test::ScriptedUi ui;
    ui.answer(Answer::Yes);
    // An empty path is what a cancelled file dialog returns; the error text then names no file.
    ui.choose(QString());
    QVERIFY(!OpenMainDatabase(m_state->catalogue, false));
    QVERIFY(ui.ended);
    QCOMPARE(ui.messages.last().text, QStringLiteral("Error Opening Database"));
    QCOMPARE(ui.messages.last().title, QStringLiteral("File Open Error"));
}

void TestBuilderState::lockedFileEndsProgram()
{
    const QString path = test::makeTemplate(m_dir.path());
    // With true, openKeyed holds the template exclusively, so the builder's shared open is
    // refused.
    auto holder = test::openKeyed(path, true);
    QVERIFY(holder);
    test::ScriptedUi ui;
    // The expected text ends with the application title, so the title has to be set on ScriptedUi
    // before the open.
    ui.setApplicationTitle(QStringLiteral("Kestovar Builder"));
    QVERIFY(!OpenMainDatabase(m_state->catalogue, false));
    QVERIFY(ui.ended);
    QCOMPARE(ui.messages.last().text,
             QStringLiteral("Database is Read only or Exclusively opened by another application\n"
                            "Please change read only mode or close the application using the database. \n"
                            "Restart Kestovar Builder."));
    QCOMPARE(ui.messages.last().title, QStringLiteral("File Open Error"));
}

void TestBuilderState::plaintextFileNeedsUpgrade()
{
    // A file created with an empty key but holding the four tables the shared recordsets read.
    const QString path = m_dir.filePath(QStringLiteral("main.mdb"));
    db::Error error;
    {
        // The inner scope closes this plain database before the builder opens the same file.
        auto plain = kv::test::take(db::Database::create(path, QByteArray()), &error);
        QVERIFY(plain);
        QVERIFY(plain->execute(QStringLiteral("CREATE TABLE CatalogMaster (Code INTEGER PRIMARY KEY AUTOINCREMENT)")));
        QVERIFY(plain->execute(QStringLiteral("CREATE TABLE CategoryMaster (Code INTEGER PRIMARY KEY AUTOINCREMENT)")));
        QVERIFY(plain->execute(QStringLiteral("CREATE TABLE ItemMaster (Code INTEGER PRIMARY KEY AUTOINCREMENT)")));
        QVERIFY(plain->execute(QStringLiteral("CREATE TABLE CompanyDefault (Code INTEGER PRIMARY KEY AUTOINCREMENT)")));
    }
    test::ScriptedUi ui;
    QVERIFY(OpenMainDatabase(m_state->catalogue, false));
    // The plain file opens without the key, and both flags record that.
    QVERIFY(!m_state->catalogue.gDBUsePassword);
    QVERIFY(!m_state->catalogue.gDBHasPassword);
    QVERIFY(catalogue::DatabaseNeedsUpgrade(*m_state->catalogue.gDB).value()); // no LabelMaster, no key
    CloseMainDatabase(m_state->catalogue);

    // A file lacking one of the four tables cannot be the builder's database.
    {
        // The file is reopened plainly with default options only to drop one table; the builder's
        // next open must then fail and end the program.
        auto plain = kv::test::take(db::Database::open(path, db::OpenOptions{}), &error);
        QVERIFY(plain->execute(QStringLiteral("DROP TABLE CompanyDefault")));
    }
    QVERIFY(!OpenMainDatabase(m_state->catalogue, false));
    QVERIFY(ui.ended);
    QCOMPARE(ui.messages.last().title, QStringLiteral("File Open Error"));
}

void TestBuilderState::openDatabaseWithPassword()
{
    const QString path = test::makeTemplate(m_dir.path());
    db::Error error;
    // OpenDatabaseWithPassword returns its own keyed, shared database and leaves the builder's
    // OpenCatalogue alone.
    auto copy = kv::test::take(OpenDatabaseWithPassword(path), &error);
    QVERIFY(copy);
    QVERIFY(copy->isKeyed());
    QVERIFY(!copy->isExclusive());
    QVERIFY(!m_state->catalogue.gDB); // the builder's state is not touched
    // A path with no file behind it fails with ErrFileNotFound.
    QVERIFY(!kv::test::take(OpenDatabaseWithPassword(path + QStringLiteral(".missing")), &error));
    QCOMPARE(error.number, int(db::ErrFileNotFound));
}

void TestBuilderState::unusableFileIsNamed_data()
{
    // The four rows cross an empty file or a database without the catalogue tables with the
    // presence or absence of a mainback.mdb beside it.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("zero-length file") << true << false;
    QTest::newRow("zero-length file, backup beside it") << true << true;
    QTest::newRow("database without the catalogue tables") << false << false;
    QTest::newRow("database without the catalogue tables, backup beside it") << false << true;
}

void TestBuilderState::unusableFileIsNamed()
{
    QFETCH(bool, empty);
    QFETCH(bool, withBackup);
    const QString path = m_dir.filePath(QStringLiteral("main.mdb"));
    if (empty) {
        // Opening for writing and closing at the end of the scope leaves a zero-length file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        db::Error error;
        auto plain = kv::test::take(db::Database::create(path, QByteArray()), &error);
        QVERIFY(plain);
        // A real database, but its only table is Notes, none of the four the builder needs.
        QVERIFY(plain->execute(QStringLiteral("CREATE TABLE Notes (Code INTEGER PRIMARY KEY, Text TEXT)")));
    }
    const QString backup = m_dir.filePath(QStringLiteral("mainback.mdb"));
    // The backup is a usable template, yet the open still fails: the backup is only named to the
    // user, not opened in the file's place.
    if (withBackup)
        test::makeTemplate(m_dir.path(), QStringLiteral("mainback.mdb"));

    test::ScriptedUi ui;
    ui.setApplicationTitle(QStringLiteral("Kestovar Builder"));
    QVERIFY(!OpenMainDatabase(m_state->catalogue, false));
    QVERIFY(ui.ended);
    // Exactly one message, so an unusable file is reported without first asking for another file.
    QCOMPARE(ui.messages.size(), 1);
    const auto &shown = ui.messages.last();
    QCOMPARE(shown.title, QStringLiteral("File Open Error"));
    QCOMPARE(shown.icon, ui::Icon::Critical);
    // The file must be named in native separators inside single quotes; the text is printed if the
    // check fails.
    QVERIFY2(shown.text.contains(QStringLiteral("'%1'").arg(QDir::toNativeSeparators(path))), qPrintable(shown.text));
    QVERIFY(shown.text.contains(empty ? QStringLiteral("is empty") : QStringLiteral("not a catalogue database")));
    QCOMPARE(shown.text.contains(QDir::toNativeSeparators(backup)), withBackup);
    // The backup path and the File > Restore hint appear together, and only when the backup
    // exists.
    QCOMPARE(shown.text.contains(QStringLiteral("File > Restore")), withBackup);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the scripted user interface stands
// in for all dialogs.
QTEST_GUILESS_MAIN(TestBuilderState)
#include "tst_builderstate.moc"
