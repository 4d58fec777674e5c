#include "platform/testsupport/ProgramCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// The private folders in `temp`.
QStringList privateFolders(const QString &temp)
{
    return QDir(temp).entryList({QStringLiteral("kestovar-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The viewer program itself, ended the ways a desktop ends it: the order
// page in its private folder, with the card number in it, goes too.
class TestViewerEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anEndingSignalRemovesTheOrderPage_data();
    void anEndingSignalRemovesTheOrderPage();

private:
    QTemporaryDir m_dir;
    QString m_bin;
};

void TestViewerEnding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A copy of the programs' folder, with a catalogue to show in place of
    // the template's none.
    m_bin = m_dir.filePath(QStringLiteral("bin"));
    const QString failed = kv::test::copyProgramsWithDemoCatalogue(m_bin);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestViewerEnding::anEndingSignalRemovesTheOrderPage_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("a viewer holding an order file, sent SIGTERM") << int(SIGTERM);
    QTest::newRow("a viewer holding an order file, sent SIGHUP") << int(SIGHUP);
}

void TestViewerEnding::anEndingSignalRemovesTheOrderPage()
{
    QFETCH(int, signal);
    const QString run = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), -1));
    const QString temp = run + QStringLiteral("/tmp");
    const QString home = run + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QDir().mkpath(home));
    // Qt's own run-time folder goes elsewhere, so the folder for temporary
    // files holds the viewer's alone.
    const QString runtime = run + QStringLiteral("/runtime");
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("KESTOVAR_SMOKE_QUIT"));
    viewer.setProcessEnvironment(environment);
    viewer.setWorkingDirectory(m_bin);
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QDir(m_bin).filePath(QStringLiteral("KestovarViewer")), {});
    QVERIFY(viewer.waitForStarted(30000));
    // The viewer takes the signals before it makes its private folder.
    QVERIFY(QTest::qWaitFor([&] { return privateFolders(temp).size() == 1 || viewer.state() != QProcess::Running; },
                            60000));
    QCOMPARE(viewer.state(), QProcess::Running);
    const QString folder = QDir(temp).filePath(privateFolders(temp).value(0));
    // What Email writes there: the order page, for the user alone.
    const QString page = QDir(folder).filePath(QStringLiteral("Order.html"));
    {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(file.write("<p>Card Number: 4111 1111 1111 1111</p>") > 0);
    }

    QCOMPARE(::kill(pid_t(viewer.processId()), signal), 0);
    QVERIFY(viewer.waitForFinished(60000));
    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(page), qPrintable(page));
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestViewerEnding)
#include "tst_viewerending.moc"
