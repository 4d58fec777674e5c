#include "platform/AppPaths.h"
#include "platform/FileErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

const QString kBuilderName = QStringLiteral("Kestovar Builder");
const QString kViewerName = QStringLiteral("Kestovar Viewer");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `work` in a child process that gives up its capabilities first, so a
// folder's mode binds it even when the tests run as root, and returns the
// lines it reports; on failure, one line that says what failed.
QStringList inChildThatObeysFolderModes(const std::function<QStringList()> &work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {QStringLiteral("no pipe")};
    const pid_t child = fork();
    if (child < 0)
        return {QStringLiteral("no child process")};
    if (child == 0) {
        close(pipeEnds[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
        const QByteArray out = syscall(SYS_capset, &header, none) == 0
            ? work().join(QLatin1Char('\n')).toUtf8()
            : QByteArrayLiteral("capabilities not dropped");
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = write(pipeEnds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray received;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child process failed")};
    return QString::fromUtf8(received).split(QLatin1Char('\n'));
}

} // namespace

// Where the programs of the suite keep their writable files. Each test has a
// private home and data folder, and a program folder holding a template.
class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyProgramHasTheSamePerUserFolder_data();
    void everyProgramHasTheSamePerUserFolder();
    void aReadOnlyProgramFolderSendsEveryProgramToOneDatabase();
    void aWritableProgramFolderKeepsTheDataBesideTheProgram_data();
    void aWritableProgramFolderKeepsTheDataBesideTheProgram();
    void seedingNeedsTheTemplate();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_dataHome;
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
    QString m_savedName;
};

void TestAppPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("program"));
    m_dataHome = m_dir->filePath(QStringLiteral("xdg-data"));
    QVERIFY(QDir().mkpath(m_program));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    QVERIFY(writeFile(QDir(m_program).filePath(QStringLiteral("main.mdb")), "template"));

    m_savedHome = qgetenv("HOME");
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    m_savedName = QCoreApplication::applicationName();
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
    AppPaths::setProgramFolder(m_program);
    AppPaths::setDataFolder({});
}

void TestAppPaths::cleanup()
{
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    AppPaths::setProgramFolder({});
    AppPaths::setDataFolder({});
    QCoreApplication::setApplicationName(m_savedName);
    qputenv("HOME", m_savedHome);
    if (m_savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    m_dir.reset();
}

void TestAppPaths::everyProgramHasTheSamePerUserFolder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("builder and viewer") << kBuilderName << kViewerName;
    QTest::newRow("viewer and screen saver") << kViewerName << "Panoscreen";
    QTest::newRow("a program without a name") << kBuilderName << "";
}

void TestAppPaths::everyProgramHasTheSamePerUserFolder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    QCoreApplication::setApplicationName(first);
    const QString firstFolder = AppPaths::perUserFolder();
    QCoreApplication::setApplicationName(second);
    const QString secondFolder = AppPaths::perUserFolder();

    QCOMPARE(secondFolder, firstFolder);
    QCOMPARE(firstFolder, QDir(m_dataHome).filePath(QStringLiteral("Kestovar")));
}

void TestAppPaths::aReadOnlyProgramFolderSendsEveryProgramToOneDatabase()
{
    QVERIFY(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // The builder starts first, seeds the per-user copy and changes it; then
    // the viewer starts under its own name.
    const QStringList seen = inChildThatObeysFolderModes([] {
        QStringList out;
        out << (QFileInfo(AppPaths::programFolder()).isWritable() ? QStringLiteral("program folder writable")
                                                                  : QStringLiteral("program folder read-only"));
        QCoreApplication::setApplicationName(kBuilderName);
        const QString builderDatabase = AppPaths::dataPath(QStringLiteral("main.mdb"));
        out << builderDatabase;
        out << (AppPaths::seedDataFolder() ? QStringLiteral("seeded") : QStringLiteral("not seeded"));
        out << QString::fromUtf8(readFile(builderDatabase));
        writeFile(builderDatabase, "the builder's catalogues");

        QCoreApplication::setApplicationName(kViewerName);
        const QString viewerDatabase = AppPaths::dataPath(QStringLiteral("main.mdb"));
        out << viewerDatabase;
        out << (AppPaths::seedDataFolder() ? QStringLiteral("seeded") : QStringLiteral("not seeded"));
        out << QString::fromUtf8(readFile(viewerDatabase));
        out << AppPaths::helpTopicPath(41);
        return out;
    });

    const QString perUser = QDir(m_dataHome).filePath(QStringLiteral("Kestovar/main.mdb"));
    const QStringList expected{
        QStringLiteral("program folder read-only"),
        perUser, QStringLiteral("seeded"), QStringLiteral("template"),
        perUser, QStringLiteral("seeded"), QStringLiteral("the builder's catalogues"),
        // Shipped resources are still read beside the program.
        QDir(m_program).filePath(QStringLiteral("KESTOVAR.HLP/41.html"))};
    QCOMPARE(seen, expected);
}

void TestAppPaths::aWritableProgramFolderKeepsTheDataBesideTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("builder") << kBuilderName;
    QTest::newRow("viewer") << kViewerName;
}

void TestAppPaths::aWritableProgramFolderKeepsTheDataBesideTheProgram()
{
    QFETCH(QString, name);
    QCoreApplication::setApplicationName(name);
    QCOMPARE(AppPaths::dataFolder(), m_program);
    QVERIFY(AppPaths::seedDataFolder());
    QCOMPARE(readFile(AppPaths::dataPath(QStringLiteral("main.mdb"))), QByteArray("template"));
    QVERIFY(!QFileInfo::exists(AppPaths::perUserFolder()));
}

void TestAppPaths::seedingNeedsTheTemplate()
{
    QVERIFY(QFile::remove(QDir(m_program).filePath(QStringLiteral("main.mdb"))));
    const QString data = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(data));
    AppPaths::setDataFolder(data);
    const auto seeded = AppPaths::seedDataFolder();
    QVERIFY(!seeded);
    QCOMPARE(seeded.error().number, int(ErrFileMissing));
    QVERIFY2(seeded.error().description.contains(QDir(m_program).filePath(QStringLiteral("main.mdb"))),
             qPrintable(seeded.error().description));
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("main.mdb"))));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
