/*
 * Runs the built setup program as a child process in quiet mode against cabinet sets made by the
 * fixture, with its per-user folders pointed into a temporary folder. runSetup starts the program
 * from KV_BIN_DIR and collects its exit code and error output in a Run. One test checks that a
 * good set installs every file byte for byte and writes a desktop entry. The data-driven test
 * checks that bad input gives the expected exit code and message, and leaves neither the target
 * nor the applications folder behind.
 */
#include "setupkit/setup/tests/SetFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using kv::test::fileBytes;
using namespace Qt::StringLiterals;

namespace {

// Outcome of one setup run; the default exit code of -1 stands for a timeout or a crash, so it
// never equals any expected code of 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString errors;
};

// The built setup program, run without a window, with its own per-user folders.
Run runSetup(const QString &home, const QStringList &arguments)
{
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Redirecting HOME and XDG_DATA_HOME makes the desktop entry land under the temporary home,
    // where the tests look for it in share/applications.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("share")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // a run without a window needs no display
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    setup.setProcessEnvironment(environment);
    setup.start(qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/setup"), arguments);
    // Waits up to two minutes; on timeout the default Run is returned, with exit code -1 and no
    // error text.
    if (!setup.waitForFinished(120000))
        return {};
    // A crashed program reports -1 rather than whatever exitCode holds.
    return {setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1, QString::fromLocal8Bit(setup.readAllStandardError())};
}

} // namespace

class TestSetupProgram : public QObject
{
    Q_OBJECT
private slots:
    void installsQuietly();
    void refusesQuietly_data();
    void refusesQuietly();
};

void TestSetupProgram::installsQuietly()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("CD0001/setup"));
    const auto files = kv::test::setFiles();
    QVERIFY(kv::test::makeOneCabinetSet(source, files));
    const QString home = dir.filePath(QStringLiteral("home"));
    // The space in this folder name checks that the Exec line quotes the program path.
    const QString target = dir.filePath(QStringLiteral("installed here"));
    const Run run = runSetup(home, {QStringLiteral("--quiet"), QStringLiteral("--source"), source, QStringLiteral("--target"), target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // setFiles maps each relative path to its expected bytes, so every installed file is compared
    // with what went into the cabinet.
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(fileBytes(QDir(target).filePath(it.key())), it.value());
    const QString entry = QString::fromUtf8(
        fileBytes(QDir(home).filePath(QStringLiteral("share/applications/kestovar-acme-catalogue.desktop"))));
    QVERIFY2(entry.contains(QStringLiteral("Exec=\"%1/KestovarViewer\"\n").arg(QDir(target).absolutePath())),
             qPrintable(entry));
}

void TestSetupProgram::refusesQuietly_data()
{
    QTest::addColumn<bool>("removeCabinet");
    QTest::addColumn<QStringList>("arguments"); // after --quiet
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // @bin: the folder setup runs from
    QTest::newRow("cabinet missing") << true << QStringList{u"--source"_s, u"@set"_s, u"--target"_s, u"@target"_s} << 1
                                     << u"KestovarViewer1.CAB"_s;
    QTest::newRow("no target") << false << QStringList{u"--source"_s, u"@set"_s} << 2 << u"--target"_s;
    QTest::newRow("unknown option") << false
                                    << QStringList{u"--source"_s, u"@set"_s, u"--target"_s, u"@target"_s, u"--bogus"_s}
                                    << 2 << u"bogus"_s;
    // Without --source the set is looked for beside the program, where the
    // build keeps a setup list but no cabinet.
    QTest::newRow("no source: setup's own folder") << false << QStringList{u"--target"_s, u"@target"_s} << 1
                                                   << u"\"@bin/KestovarViewer1.CAB\" was not found"_s;
}

void TestSetupProgram::refusesQuietly()
{
    QFETCH(bool, removeCabinet);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("set"));
    QVERIFY(kv::test::makeOneCabinetSet(source, kv::test::setFiles()));
    if (removeCabinet)
        QVERIFY(QFile::remove(QDir(source).filePath(QStringLiteral("KestovarViewer1.CAB"))));
    const QString target = dir.filePath(QStringLiteral("target"));
    // The placeholders in the data rows become real paths inside this run's temporary folder.
    arguments.replaceInStrings(QStringLiteral("@target"), target);
    arguments.replaceInStrings(QStringLiteral("@set"), source);
    // The message names the program folder with links resolved, so the expected text uses the
    // canonical path of KV_BIN_DIR.
    says.replace(QStringLiteral("@bin"), QFileInfo(qEnvironmentVariable("KV_BIN_DIR")).canonicalFilePath());
    const QString home = dir.filePath(QStringLiteral("home"));
    const Run run = runSetup(home, QStringList{QStringLiteral("--quiet")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(says), qPrintable(run.errors));
    // A refused run must create neither the target folder nor any desktop entry folder.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(QStringLiteral("share/applications"))));
}

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSetupProgram)
#include "tst_setupprogram.moc"
