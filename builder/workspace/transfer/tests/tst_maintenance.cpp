#include "AppPaths.h"
#include "Maintenance.h"
#include "Schema.h"
#include "TransferFixtures.h"
#include "db/DatabaseKey.h"
#include "testsupport/ScriptedUi.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::transfer;

namespace {

QStringList texts(const test::ScriptedUi &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.text;
    return list;
}

QStringList categoryNames()
{
    QStringList names;
    auto rs = builderState().gDB->openRecordset(QStringLiteral("SELECT CategoryName FROM CategoryMaster ORDER BY Code"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        names << rs->value(0).toString();
    return names;
}

// A backup as an older version wrote it: no key and "Part Number" for "Item No".
QString makeOldBackup(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    db::Error error;
    auto db = db::Database::create(path, QByteArray(), &error);
    if (!db || !catalogue::createSchema(*db))
        qFatal("old backup");
    for (QString label : catalogue::orderLabelNames()) {
        if (label == QLatin1String("Item No"))
            label = QStringLiteral("Part Number");
        if (!db->execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {label}))
            qFatal("old backup labels");
    }
    const int catalog = test::addCatalog(*db, QStringLiteral("Old"));
    test::addCategory(*db, catalog, QStringLiteral("Old category"));
    return path;
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void compactKeepsDataAndKey();
    void compactRemovesStaleWorkFile();
    void backupCopiesAndAsksBeforeReplacing();
    void backupRefusesMissingFolder();
    void backupFailureIsReported();
    void restoreOldPlaintextBackup();
    void restoreRefusesNonDatabase_data();
    void restoreRefusesNonDatabase();
    void restoreWrongNameThenCancel();
    void restoreAnsweredNo();

private:
    QString live() const { return m_dir.filePath(QStringLiteral("main.mdb")); }
    QTemporaryDir m_dir;
    test::TransferFixture m_f;
};

void TestMaintenance::init()
{
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_f = test::makeTransferFixture(m_dir.path());
}

void TestMaintenance::compactKeepsDataAndKey()
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(live(), ownerOnly));
    test::ScriptedUi ui;
    QVERIFY(CompactMainDatabase());
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Database Compacted...")});
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Compact & Repair Database"));
    QCOMPARE(ui.busyDepth, 0);
    QVERIFY(builderState().gDB && builderState().rsItem);
    QCOMPARE(test::itemCount(m_f.tools), 2);
    QVERIFY(!db::isPlaintextDatabaseFile(live()));
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kCompactFileName))));
    // Owner bits as before, nothing for group or others.
    QCOMPARE(QFileInfo(live()).permissions() & QFileDevice::Permissions(0x7077), ownerOnly);
}

void TestMaintenance::compactRemovesStaleWorkFile()
{
    const QString stale = m_dir.filePath(QString::fromLatin1(kCompactFileName));
    {
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left over from a failed run");
    }
    test::ScriptedUi ui;
    QVERIFY(CompactMainDatabase());
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Database Compacted...")});
    QVERIFY(!QFile::exists(stale));
    QCOMPARE(categoryNames(), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
}

void TestMaintenance::backupCopiesAndAsksBeforeReplacing()
{
    const QString folder = m_dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = backupFilePath(folder);
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older backup");
    }
    test::ScriptedUi ui;
    ui.answer(ui::Answer::No, QStringLiteral("Do You Want to Overwrite"));
    QVERIFY(!BackupMainDatabase(folder));
    QCOMPARE(QFileInfo(target).size(), qint64(12));
    QVERIFY(builderState().gDB);

    ui.answer(ui::Answer::Yes, QStringLiteral("Do You Want to Overwrite"));
    QVERIFY(BackupMainDatabase(folder));
    QCOMPARE(ui.messages.last().text, QStringLiteral("Backup Process Complete..."));
    QCOMPARE(ui.messages.last().title, QStringLiteral("Backup"));
    QVERIFY(isCatalogueDatabase(target));
    QFile a(live()), b(target);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    QVERIFY(builderState().gDB);
}

void TestMaintenance::backupRefusesMissingFolder()
{
    test::ScriptedUi ui;
    QVERIFY(!BackupMainDatabase(m_dir.filePath(QStringLiteral("nowhere"))));
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Please Select Valid Path")});
}

void TestMaintenance::backupFailureIsReported()
{
    const QString folder = m_dir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/mainback.mdb")));
    test::ScriptedUi ui;
    ui.answer(ui::Answer::Yes);
    QVERIFY(BackupMainDatabase(folder));
    QVERIFY(ui.messages.last().text.startsWith(QStringLiteral("Error:")));
    QVERIFY(builderState().gDB);
    QCOMPARE(test::itemCount(m_f.tools), 2);
}

void TestMaintenance::restoreOldPlaintextBackup()
{
    // The builder works on a file elsewhere; the restore puts "main.mdb" in its folder.
    const QString elsewhere = m_dir.filePath(QStringLiteral("other/work.mdb"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("other"))));
    QVERIFY(QFile::copy(live(), elsewhere));
    CloseMainDatabase();
    builderState().gDBPath = elsewhere;
    QVERIFY(OpenMainDatabase(false));

    // A journal left beside the old "main.mdb" by a crash must not be played
    // back into the restored file.
    {
        QFile journal(live() + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(4096, '\x11'));
    }
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    test::ScriptedUi ui;
    test::RecordingExplorer explorer;
    ui.choose(backup);
    ui.answer(ui::Answer::Yes, QStringLiteral("Do you want to restore?"));
    QVERIFY(RestoreMainDatabase());
    QCOMPARE(texts(ui), (QStringList{QStringLiteral("Do you want to restore?"), QStringLiteral("Restore Complete")}));
    QCOMPARE(explorer.calls, (QStringList{QStringLiteral("RefreshExplorer(1,0)"), QStringLiteral("Tree1_Click")}));

    auto &s = builderState();
    QCOMPARE(s.gDBPath, live());
    QVERIFY(s.gDB && !s.gDB->isExclusive());
    QCOMPARE(categoryNames(), QStringList{QStringLiteral("Old category")});
    // Upgraded: keyed, and the label renamed.
    QVERIFY(!db::isPlaintextDatabaseFile(live()));
    QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT count(*) FROM LabelMaster WHERE LabelName = 'Item No'"))->toInt(), 1);
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
    QVERIFY(!QFile::exists(live() + QStringLiteral("-journal")));
    QVERIFY(QFile::exists(elsewhere));
    QVERIFY(db::isPlaintextDatabaseFile(backup));
}

void TestMaintenance::restoreRefusesNonDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("Category Name = not a database\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << QByteArray(8192, '\x5a');
}

void TestMaintenance::restoreRefusesNonDatabase()
{
    QFETCH(QByteArray, content);
    const QString folder = m_dir.filePath(QStringLiteral("junk"));
    QVERIFY(QDir().mkpath(folder));
    const QString junk = QDir(folder).filePath(QStringLiteral("mainback.mdb"));
    {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QFile before(live());
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray liveBytes = before.readAll();
    before.close();

    test::ScriptedUi ui;
    test::RecordingExplorer explorer;
    ui.choose(junk);
    ui.answer(ui::Answer::Yes);
    QVERIFY(!RestoreMainDatabase());
    QVERIFY(ui.messages.last().text.contains(QStringLiteral("is not a catalogue database")));
    QCOMPARE(ui.messages.last().icon, ui::Icon::Critical);
    QVERIFY(!texts(ui).contains(QStringLiteral("Restore Complete")));
    QVERIFY(explorer.calls.isEmpty());
    QVERIFY(!ui.ended);
    QVERIFY(builderState().gDB);
    QCOMPARE(builderState().gDBPath, live());
    QCOMPARE(categoryNames(), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
    QVERIFY(!QFile::exists(m_dir.filePath(QString::fromLatin1(kRestoreWorkFileName))));
    CloseMainDatabase();
    QFile after(live());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), liveBytes);
}

void TestMaintenance::restoreWrongNameThenCancel()
{
    test::ScriptedUi ui;
    ui.choose(m_dir.filePath(QStringLiteral("MainBack.mdb")));
    ui.choose(QString());
    QVERIFY(!RestoreMainDatabase());
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Plese Select 'mainback.mdb'")});
    QVERIFY(builderState().gDB);
}

void TestMaintenance::restoreAnsweredNo()
{
    const QString backup = makeOldBackup(m_dir.filePath(QStringLiteral("saved")));
    test::ScriptedUi ui;
    test::RecordingExplorer explorer;
    ui.choose(backup);
    ui.answer(ui::Answer::No);
    QVERIFY(!RestoreMainDatabase());
    QVERIFY(builderState().gDB);
    QVERIFY(explorer.calls.isEmpty());
    QCOMPARE(categoryNames(), (QStringList{QStringLiteral("Tools"), QStringLiteral("Empty")}));
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
