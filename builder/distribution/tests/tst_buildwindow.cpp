// The build window on a builder database: its captions and build folder,
// the questions about missing and existing folders, a whole build to this
// computer, and a failing cabinet maker, after which the builder's database
// is still open.

#include "builder/distribution/frmBuild2MyComputer.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/db/Database.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/FolderPicker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The window's controls, found by their object names.
using kv::test::button;

QLineEdit *buildPath(QWidget *w)
{
    return test::child<QLineEdit>(w, "lblBuildPath");
}

FolderPicker *folderPicker(QWidget *w)
{
    return test::child<FolderPicker>(w, "arFolder1");
}

} // namespace

class TestBuildWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_ui = std::make_unique<test::ScriptedUi>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<BuilderState>();
        QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
        m_catalog = test::addCatalog(*m_state->catalogue.gDB, QStringLiteral("Toys"));
        test::addItem(*m_state->catalogue.gDB,
                      test::addCategory(*m_state->catalogue.gDB, m_catalog, QStringLiteral("Trains")),
                      QStringLiteral("Engine"));
        m_state->selection.gCatalogCode = m_catalog;
        for (const char *name : {"KestovarViewer", "libKVOItem.so", "libKVOPlay.so"})
            copyBuilt(name);
    }

    void cleanup()
    {
        QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
        QCOMPARE(m_ui->busyDepth, 0);
        m_state.reset();
        m_dir.reset();
        m_ui.reset();
    }

    void captionAndBuildFolder_data()
    {
        QTest::addColumn<QString>("buildTo");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("My Computer") << "My Computer" << "Build Catalogue To My Computer" << "CAT";
        QTest::newRow("CDROM") << "CDROM" << "Build Catalogue To CDROM" << "CD";
        QTest::newRow("Diskette") << "Diskette" << "Build Catalogue To Diskette" << "DSK";
    }

    void captionAndBuildFolder()
    {
        QFETCH(QString, buildTo);
        QFETCH(QString, caption);
        QFETCH(QString, prefix);
        // A data folder apart from the builder's, as installed where the
        // builder's folder cannot be written.
        const QString data = m_dir->filePath(QStringLiteral("user data"));
        QVERIFY(QDir().mkpath(data));
        AppPaths::setDataFolder(data);
        const auto restoreData = qScopeGuard([] { AppPaths::setDataFolder({}); });
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = buildTo;
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            QCOMPARE(window.windowTitle(), caption);
            QCOMPARE(test::child<QLabel>(&window, "lblCatalogName")->text(), QStringLiteral("Toys"));
            const QString code = QStringLiteral("%1").arg(m_catalog, 4, 10, QLatin1Char('0'));
            // Opened on the data folder; every change of folder shows at once.
            QCOMPARE(buildPath(&window)->text(), QDir::toNativeSeparators(QDir(data).filePath(prefix + code)));
            folderPicker(&window)->setFolder(QStringLiteral("/srv/out"));
            QCOMPARE(buildPath(&window)->text(), QDir::toNativeSeparators(QStringLiteral("/srv/out/") + prefix + code));
            QVERIFY(test::child<QLabel>(&window, "lblPB")->isHidden());
            QVERIFY(test::child<QProgressBar>(&window, "pb")->isHidden());
            QVERIFY(test::child<QLabel>(&window, "lblWait")->isHidden());
            button(&window, "cmdCancel")->click();
        });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
    }

    void unknownCatalogue()
    {
        m_state->selection.gCatalogCode = m_catalog + 100;
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = QStringLiteral("CDROM");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            QCOMPARE(test::child<QLabel>(&window, "lblCatalogName")->text(), QString());
            button(&window, "cmdCancel")->click();
        });
        window.exec();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.front().text, QStringLiteral("Can't Build... Internal Error..."));
        QCOMPARE(m_ui->messages.front().icon, ui::Icon::Critical);
    }

    // No to "Do you want to create?": nothing made, the window stays open.
    void noToCreatingTheBaseFolder()
    {
        const QString base = m_dir->filePath(QStringLiteral("new/deeper"));
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = QStringLiteral("My Computer");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            folderPicker(&window)->setFolder(base);
            m_ui->answer(ui::Answer::No, QStringLiteral("Do you want to create?"));
            button(&window, "cmdBuild")->click();
            QVERIFY(window.isVisible());
            QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("new"))));
            // Shown with its closing separator once Build was pressed.
            QVERIFY(folderPicker(&window)->folder().endsWith(QLatin1Char('/')));
            button(&window, "cmdCancel")->click();
        });
        window.exec();
    }

    // A whole build to this computer: the base folder made whole on Yes,
    // the catalogue copied, the window closed after the closing message and
    // the builder's database still in use.
    void buildToMyComputer()
    {
        const QString base = m_dir->filePath(QStringLiteral("out/deeper"));
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = QStringLiteral("My Computer");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            folderPicker(&window)->setFolder(base);
            m_ui->answer(ui::Answer::Yes, QStringLiteral("Do you want to create?"));
            button(&window, "cmdBuild")->click();
        });
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        QCOMPARE(m_ui->messages.last().text, QStringLiteral("Build Catalogue Complete"));
        QCOMPARE(m_ui->messages.last().icon, ui::Icon::Information);
        const QString folder = base + QStringLiteral("/CAT%1").arg(m_catalog, 4, 10, QLatin1Char('0'));
        QVERIFY(QFileInfo(folder + QStringLiteral("/main.mdb")).isFile());
        QVERIFY(QFileInfo(folder + QStringLiteral("/KestovarViewer")).isFile());
        QVERIFY(
            m_state->catalogue.gDB->execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = ? WHERE Code = ?"),
                                            {QStringLiteral("Toys and games"), m_catalog}));

        // A second build into the same folder asks before it overwrites.
        frmBuild2MyComputer again(m_state->catalogue, m_state->selection);
        again.BuildTo = QStringLiteral("My Computer");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            folderPicker(&again)->setFolder(base);
            m_ui->answer(ui::Answer::No, QStringLiteral("Build Folder Already Exist"));
            button(&again, "cmdBuild")->click();
            QVERIFY(again.isVisible());
            button(&again, "cmdCancel")->click();
        });
        again.exec();
    }

    // The checks come before the questions: a CD-ROM build without the
    // programs it packs names them, asks nothing and makes no folder.
    void failedChecksMakeNoFolder()
    {
        const QString base = m_dir->filePath(QStringLiteral("out"));
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = QStringLiteral("CDROM");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            folderPicker(&window)->setFolder(base);
            button(&window, "cmdBuild")->click();
            QVERIFY(window.isVisible());
            button(&window, "cmdCancel")->click();
        });
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        QVERIFY(m_ui->questions.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages.front().text.contains(QStringLiteral("Panoscreen")),
                 qPrintable(m_ui->messages.front().text));
        QCOMPARE(m_ui->messages.front().icon, ui::Icon::Critical);
        QVERIFY(!QFileInfo::exists(base));
    }

    // The cabinet maker fails: "Error Creating Setup" with its words, the
    // window closes, and the builder's database is open and usable.
    void failingCabinetMaker()
    {
        // The screen saver's settings come from the built-in template.
        for (const char *name : {"setup", "libKVSetupWindow.so", "Setup.Lst", "autorun.lst", "Panoscreen"})
            copyBuilt(name);
        write(m_dir->filePath(QStringLiteral("makecab")), "#!/bin/sh\necho 'cannot write the cabinet' >&2\nexit 2\n");
        QFile::setPermissions(m_dir->filePath(QStringLiteral("makecab")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        frmBuild2MyComputer window(m_state->catalogue, m_state->selection);
        window.BuildTo = QStringLiteral("CDROM");
        test::whenModal(QStringLiteral("frmBuild2MyComputer"), [&](QWidget *) {
            folderPicker(&window)->setFolder(m_dir->filePath(QStringLiteral("out")));
            m_ui->answer(ui::Answer::Yes, QStringLiteral("Do you want to create?"));
            button(&window, "cmdBuild")->click();
        });
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        QVERIFY(m_ui->messages.last().text.startsWith(QStringLiteral("Error Creating Setup")));
        QVERIFY(m_ui->messages.last().text.contains(QStringLiteral("cannot write the cabinet")));
        QCOMPARE(m_ui->messages.last().icon, ui::Icon::None);
        auto rs = m_state->catalogue.gDB->openRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ItemMaster"));
        QVERIFY(rs);
        QCOMPARE(rs->value(QStringLiteral("n")).toInt(), 1);
    }

private:
    // A file of the builder's folder as the build makes it.
    void copyBuilt(const char *name)
    {
        const QString from = qEnvironmentVariable("KV_BIN_DIR") + QLatin1Char('/') + QLatin1StringView(name);
        QVERIFY2(QFile::copy(from, m_dir->filePath(QLatin1StringView(name))), name);
    }

    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    int m_catalog = 0;
};

QTEST_MAIN(TestBuildWindow)
#include "tst_buildwindow.moc"
