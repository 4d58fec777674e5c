/*
 * Tests the screen saver's settings dialog as the saver opens it: a form filled from what
 * LoadSaverSettings read, with a store callback that writes the saver's own settings file. Each
 * test gets a fresh temporary folder with a program folder and a user folder, a settings file
 * naming /srv/spring/main.mdb with catalogue code 17 and interval 3.5, and a scripted user
 * interface. That interface records the dialog's messages and supplies the browse answers. Tests
 * drive the boxes and buttons, then check the messages or read the file back through
 * LoadSaverSettings.
 */
#include "saver/logic/SaverStart.h"
#include "windows/slideshow/frmSlideShowConfig.h"

#include "platform/testsupport/BoxInput.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::saver;
using namespace Qt::StringLiterals;

// The screen saver's settings dialog: the shared settings dialog with the
// saver's database row, writing the saver's own settings file.
class TestSaverSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // Recreated in init, so each test starts on its own files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Collects the dialog's messages and hands out queued browse answers; cleanup fails the test
    // if an answer was left unused.
    std::unique_ptr<test::ScriptedUi> m_ui;
    SaverSettingsFiles m_files;
    // Also passed to LoadSaverSettings as the catalogue folder.
    QString m_program;

    // The dialog as the saver opens it on what LoadSaverSettings found.
    SaverSettingsForm form(const LoadedSaverSettings &loaded)
    {
        SaverSettingsForm f;
        f.databasePath = DatabasePathToWrite(loaded, m_files.own);
        f.intervalSeconds = ShowIntervalSeconds(loaded.settings);
        f.showItemLabel = loaded.settings.showItemLabel;
        // Like the saver's own store, but without creating the folder, which init has already
        // made; the catalogue code read is written back unchanged.
        f.store = [own = m_files.own, code = loaded.settings.catalogCode](const QString &path, const QString &interval,
                                                                         bool label) {
            return WriteSaverSettings(own, path, code, interval, label);
        };
        return f;
    }
    LoadedSaverSettings load() { return LoadSaverSettings(m_files, m_program); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = m_dir->filePath(u"program"_s);
        QVERIFY(QDir().mkpath(m_program) && QDir().mkpath(m_dir->filePath(u"user"_s)));
        m_files = LocateSaverSettings(m_program, m_dir->filePath(u"user"_s));
        m_ui = std::make_unique<test::ScriptedUi>();
        // The interval is stored as the text 3.5 and only turned into whole seconds when read.
        QVERIFY(WriteSaverSettings(m_files.own, u"/srv/spring/main.mdb"_s, 17, u"3.5"_s, false));
    }
    void cleanup()
    {
        // An unused scripted answer means the dialog never reached a step the test expected.
        QVERIFY(!m_ui->unanswered());
        m_ui.reset();
    }

    void loadsTheFile()
    {
        frmSlideShowConfig dialog(nullptr, form(load()), ConfigLook::saver());
        QCOMPARE(dialog.windowTitle(), u"Configure Slide Show"_s);
        QVERIFY(dialog.txtDatabasePath && dialog.Command1);
        QCOMPARE(dialog.txtDatabasePath->text(), u"/srv/spring/main.mdb"_s);
        QVERIFY(dialog.txtDatabasePath->isReadOnly());
        QCOMPARE(dialog.txtInterval->text(), u"4"_s); // 3.5 read as whole seconds, halves to even
        QVERIFY(!dialog.chkFileTitle->isChecked());
        // The saver's look hides the category choice.
        QVERIFY(dialog.chkSelCategory->isHidden());
    }

    // The interval as it reaches the box: set, typed or pasted, kept as it
    // is until OK checks it. Refused with the dialog's messages (the box
    // keeps the text and the focus, the dialog stays open, the file as it
    // was), or written as typed and read back as the seconds the show
    // waits, never 0.
    void intervalOnOk_data()
    {
        QTest::addColumn<QString>("how"); // "set", "typed" or "pasted"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<int>("showSeconds");
        // showSeconds is checked only for accepted rows; refused rows carry 0.
        QTest::newRow("0") << u"set"_s << u"0"_s << u"Invalid Value...."_s << 0;
        // 0.4 passes the range check, yet the show waits 1 second, never 0.
        QTest::newRow("0.4") << u"set"_s << u"0.4"_s << QString() << 1;
        QTest::newRow("1") << u"set"_s << u"1"_s << QString() << 1;
        // Surrounding spaces are accepted, and the file gets the trimmed text.
        QTest::newRow("100") << u"set"_s << u" 100 "_s << QString() << 100;
        QTest::newRow("101") << u"set"_s << u"101"_s << u"Invalid Value...."_s << 0;
        QTest::newRow("text") << u"set"_s << u"soon"_s << u"Please Enter Numeric Value..."_s << 0;
        QTest::newRow("typed -5") << u"typed"_s << u"-5"_s << u"Invalid Value...."_s << 0;
        QTest::newRow("typed abc") << u"typed"_s << u"abc"_s << u"Please Enter Numeric Value..."_s << 0;
        // Rejected as non-numeric rather than out of range, although its digits alone would be
        // 101.
        QTest::newRow("typed abc after 101") << u"typed"_s << u"101abc"_s << u"Please Enter Numeric Value..."_s << 0;
        QTest::newRow("typed 0") << u"typed"_s << u"0"_s << u"Invalid Value...."_s << 0;
        QTest::newRow("typed 101") << u"typed"_s << u"101"_s << u"Invalid Value...."_s << 0;
        QTest::newRow("typed 100") << u"typed"_s << u"100"_s << QString() << 100;
        // Stored as typed; read back as whole seconds, halves to even.
        QTest::newRow("typed 2.5") << u"typed"_s << u"2.5"_s << QString() << 2;
        QTest::newRow("pasted text") << u"pasted"_s << u"ten seconds"_s << u"Please Enter Numeric Value..."_s << 0;
        QTest::newRow("pasted -5") << u"pasted"_s << u"-5"_s << u"Invalid Value...."_s << 0;
    }
    void intervalOnOk()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, showSeconds);
        QFile file(m_files.own);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Kept so that a refused OK can be shown to have left the file byte for byte as it was.
        const QByteArray original = file.readAll();
        file.close();

        frmSlideShowConfig dialog(nullptr, form(load()), ConfigLook::saver());
        dialog.show();
        // Focus can only be seen returning to the box once the dialog is the active window.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == u"set"_s)
            dialog.txtInterval->setText(typed);
        else
            test::putIntoBox(dialog.txtInterval, how == u"typed"_s ? test::BoxInput::Typed : test::BoxInput::Pasted,
                             typed);
        QCOMPARE(dialog.txtInterval->text(), typed);
        // A changed label lets an accepted OK be seen to write the dialog's values, not the old
        // ones.
        dialog.chkFileTitle->setChecked(true);
        // OK holds the focus first, so a refusal has to move it back to the interval box.
        dialog.cmdOK->setFocus();
        dialog.cmdOK->click();
        if (!message.isEmpty()) {
            QCOMPARE(m_ui->messages.size(), 1);
            QCOMPARE(m_ui->messages.front().text, message);
            QCOMPARE(m_ui->messages.front().icon, ui::Icon::Critical);
            QCOMPARE(m_ui->messages.front().title, QString()); // the program's title
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.txtInterval->text(), typed);
            QTRY_COMPARE(QApplication::focusWidget(), dialog.txtInterval);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), original);
            return;
        }
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const LoadedSaverSettings again = load();
        QVERIFY(!again.problem);
        QCOMPARE(again.settings.databasePath, u"/srv/spring/main.mdb"_s);
        QCOMPARE(again.settings.catalogCode, 17);
        QVERIFY(again.settings.showItemLabel);
        QCOMPARE(ShowIntervalSeconds(again.settings), showSeconds);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The interval's block as the file holds it: " 100 " is written as 100, and 2.5 stays 2.5
        // though the show waits 2 seconds.
        const QByteArray line = QByteArray("\r\n[Time Interval]\r\n") + typed.trimmed().toUtf8() + QByteArray("\r\n");
        QVERIFY(file.readAll().contains(line));
    }

    // Only the browse button changes the path; cancelling it changes nothing.
    void browseChangesThePath()
    {
        frmSlideShowConfig dialog(nullptr, form(load()), ConfigLook::saver());
        dialog.show();
        // An empty choice stands for cancelling the browse.
        m_ui->choose(QString());
        dialog.Command1->click();
        QCOMPARE(dialog.txtDatabasePath->text(), u"/srv/spring/main.mdb"_s);
        const QString chosen = m_dir->filePath(u"autumn/main.mdb"_s);
        m_ui->choose(chosen);
        dialog.Command1->click();
        QCOMPARE(dialog.txtDatabasePath->text(), chosen);
        dialog.cmdOK->click();
        // A fresh load reads back the path that OK wrote.
        QCOMPARE(load().settings.databasePath, chosen);
    }

    // A file that cannot be written is said, and the dialog stays open with
    // the old file whole.
    void failedWriteKeepsTheDialog()
    {
        LoadedSaverSettings loaded = load();
        SaverSettingsForm f = form(loaded);
        const QString blocked = m_dir->filePath(u"no-such-folder/RevOriro.ini"_s);
        // Writes into a folder that does not exist and that nothing creates, so the store fails.
        f.store = [blocked](const QString &path, const QString &interval, bool label) {
            return WriteSaverSettings(blocked, path, 0, interval, label);
        };
        frmSlideShowConfig dialog(nullptr, f, ConfigLook::saver());
        dialog.show();
        dialog.cmdOK->click();
        QCOMPARE(m_ui->messages.size(), 1);
        // The failure message names the file that could not be written.
        QVERIFY2(m_ui->messages.front().text.contains(u"RevOriro.ini"_s), qPrintable(m_ui->messages.front().text));
        QVERIFY(dialog.isVisible());
        // A failed write leaves no file at the blocked path.
        QVERIFY(!QFile::exists(blocked));
    }
};

// The dialog needs a full widget application, so this uses QTEST_MAIN rather than the guiless
// main.
QTEST_MAIN(TestSaverSettingsDialog)
#include "tst_saversettingsdialog.moc"
