/*
 * Widget tests for SetupWindow that work it only through its named child widgets. Each test builds
 * a one-cabinet set in a fresh temporary folder, loads it, opens the window and clicks its
 * buttons. It then checks the dialog result, whether the window is visible, and the messages the
 * scripted user interface recorded. init gives every test a new ScriptedUi and QTemporaryDir;
 * cleanup checks that scripted state and then drops both.
 */
#include "setupkit/setup/SetupWindow.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "setupkit/setup/tests/SetFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using kv::test::child;
using kv::test::fileBytes;

class TestSetupWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void installsFromTheWindow();
    void missingCabinetLeavesWindowOpen();
    void browseSetsFolder();

private:
    setup::LoadedSetup loadedSet(const QString &source, bool withCabinet);
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSetupWindow::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSetupWindow::cleanup()
{
    // A test that queued an answer with choose which no dialog consumed fails here instead of
    // passing.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Every busy mark taken during the test must have been released, even on a failed install.
    QCOMPARE(m_ui->busyDepth, 0);
    m_ui.reset();
    m_dir.reset();
}

// Returns a default LoadedSetup when the set cannot be made or loaded, so the caller's check of
// the cabinet count fails instead of the test going on with nothing.
setup::LoadedSetup TestSetupWindow::loadedSet(const QString &source, bool withCabinet)
{
    if (!test::makeOneCabinetSet(source, test::setFiles()))
        return {};
    // The cabinet file goes after the set is written and before it is loaded, so the loaded list
    // still counts one cabinet whose file is missing.
    if (!withCabinet)
        QFile::remove(QDir(source).filePath(QStringLiteral("KestovarViewer1.CAB")));
    auto loaded = setup::loadSetup(source);
    return loaded ? loaded.value() : setup::LoadedSetup{};
}

void TestSetupWindow::installsFromTheWindow()
{
    const setup::LoadedSetup set = loadedSet(m_dir->filePath(QStringLiteral("setup")), true);
    QCOMPARE(set.list.cabinets, 1);
    const QString offered = m_dir->filePath(QStringLiteral("share/AcmeToys"));
    const QString applications = m_dir->filePath(QStringLiteral("applications"));
    // The offered folder only fills the text field; the folder typed there is where the install
    // must go.
    SetupWindow window(set, offered, applications);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Acme Toys"));
    QVERIFY(child<QLabel>(&window, "lblTitle")->text().contains(QStringLiteral("Acme Toys")));
    auto *folder = child<QLineEdit>(&window, "txtFolder");
    QCOMPARE(folder->text(), QDir::toNativeSeparators(offered));
    const QString target = m_dir->filePath(QStringLiteral("chosen folder"));
    folder->setText(target);

    QTest::mouseClick(child<QPushButton>(&window, "cmdInstall"), Qt::LeftButton);
    // A successful install accepts the dialog, which hides the window.
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.first().text, QStringLiteral("Acme Toys has been installed in \"%1\".").arg(target));
    QCOMPARE(m_ui->messages.first().icon, ui::Icon::Information);
    QVERIFY(m_ui->progressSteps > 0);
    // The installed library must match the fixture's bytes exactly.
    QCOMPARE(fileBytes(QDir(target).filePath(QStringLiteral("libKVOPlay.so"))),
             test::setFiles().value(QStringLiteral("libKVOPlay.so")));
    QVERIFY(QFileInfo::exists(window.outcome().desktopEntry));
    // The offered folder is never created, which shows the typed folder replaced it.
    QVERIFY(!QFileInfo::exists(offered));
}

void TestSetupWindow::missingCabinetLeavesWindowOpen()
{
    const setup::LoadedSetup set = loadedSet(m_dir->filePath(QStringLiteral("Disk1")), false);
    QCOMPARE(set.list.cabinets, 1);
    const QString target = m_dir->filePath(QStringLiteral("target"));
    const QString applications = m_dir->filePath(QStringLiteral("applications"));
    SetupWindow window(set, target, applications);
    window.show();
    QTest::mouseClick(child<QPushButton>(&window, "cmdInstall"), Qt::LeftButton);
    // A failed install keeps the window open, with Install still enabled, so the user can correct
    // things and try again.
    QVERIFY(window.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.first().icon, ui::Icon::Critical);
    QVERIFY2(m_ui->messages.first().text.contains(QStringLiteral("KestovarViewer1.CAB\" was not found")),
             qPrintable(m_ui->messages.first().text));
    QVERIFY(child<QPushButton>(&window, "cmdInstall")->isEnabled());
    // The failure comes before anything is created, neither the target nor the applications
    // folder.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(applications));

    // Cancel closes it without installing.
    QTest::mouseClick(child<QPushButton>(&window, "cmdCancel"), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void TestSetupWindow::browseSetsFolder()
{
    const setup::LoadedSetup set = loadedSet(m_dir->filePath(QStringLiteral("setup")), true);
    // No applications folder is needed, as this test never installs.
    SetupWindow window(set, QStringLiteral("/offered"), {});
    window.show();
    // The answer is queued before the click, because the folder dialog it answers opens during the
    // click.
    m_ui->choose(QStringLiteral("/home/u/Catalogues"));
    QTest::mouseClick(child<QPushButton>(&window, "cmdBrowse"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&window, "txtFolder")->text(), QStringLiteral("/home/u/Catalogues"));
    // A choice cancelled keeps the folder.
    m_ui->choose(QString());
    QTest::mouseClick(child<QPushButton>(&window, "cmdBrowse"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&window, "txtFolder")->text(), QStringLiteral("/home/u/Catalogues"));
}

QTEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"
