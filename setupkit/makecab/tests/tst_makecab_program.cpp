// The cabinet maker as the build starts it: an argument list, a working
// folder, the exit code and what it says on failure.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Starts the built makecab, found through KV_BIN_DIR, in a fresh working folder once per row of
// run_data, and checks its exit code, its output and, when cabinets are written, their contents.
class TestMakecabProgram : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first; any failure stops the whole run, since a row means nothing
    // without its fixture.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
}

} // namespace

void TestMakecabProgram::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("directives"); // written to work/list.ddf; %W is the working folder
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("said"); // on stdout when it succeeds, else on stderr

    const QByteArray good = ".Option EXPLICIT\r\n"
                            ".Set DiskDirectoryTemplate = \"%W/out\"\r\n"
                            ".Set CabinetNameTemplate = \"Test*.CAB\"\r\n"
                            ".Set Cabinet=on\r\n"
                            ".Set Compress=on\r\n"
                            "\"%W/in/a file.txt\"\r\n";
    // With no arguments it fails with the usage on stderr, while --help succeeds with the usage on
    // stdout.
    QTest::newRow("no arguments") << QStringList() << QByteArray() << false << QStringLiteral("Usage: makecab /f");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QByteArray() << true
                          << QStringLiteral("Usage: makecab /f");
    // An empty directives column means no list.ddf is written at all.
    QTest::newRow("no such directive file") << QStringList{QStringLiteral("/f"), QStringLiteral("none.ddf")}
                                            << QByteArray() << false << QStringLiteral("none.ddf");
    QTest::newRow("a listed file is missing")
        << QStringList{QStringLiteral("/f"), QStringLiteral("list.ddf")}
        << QByteArray(good).append("\"%W/in/gone.bin\"\r\n") << false << QStringLiteral("line 7: ");
    QTest::newRow("a line it cannot read")
        << QStringList{QStringLiteral("/f"), QStringLiteral("list.ddf")}
        << QByteArray(".Option EXPLICIT\r\n.Set Cabinet = on\r\n.Set Disks = 2\r\n") << false
        << QStringLiteral("line 3: unknown variable \"Disks\"");
    // Puts the disk folder below a regular file, so making it fails and the message names out.
    QTest::newRow("destination below a file")
        << QStringList{QStringLiteral("/f"), QStringLiteral("list.ddf")}
        << QByteArray(good).replace("%W/out", "%W/in/a file.txt/out") << false << QStringLiteral("out");
    QTest::newRow("written") << QStringList{QStringLiteral("/f"), QStringLiteral("list.ddf")} << good << true
                             << QStringLiteral("Test1.CAB");
    // A file whose name is Latin-1 on the disk, listed by those bytes.
    QTest::newRow("a Latin-1 file name") << QStringList{QStringLiteral("/f"), QStringLiteral("list.ddf")}
                                         << QByteArray(good).append("\"%W/in/Pr\xE9sentation.txt\"\r\n") << true
                                         << QStringLiteral("Test1.CAB");
}

void TestMakecabProgram::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, directives);
    QFETCH(bool, succeeds);
    QFETCH(QString, said);

    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("work"));
    write(dir.filePath(QStringLiteral("work/in/a file.txt")), "some text\r\n");
    // Made through open() with raw bytes, so the name on disk keeps its Latin-1 byte instead of
    // being encoded from a QString.
    const QByteArray latin1Name = QFile::encodeName(work) + "/in/Pr\xE9sentation.txt";
    const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0 && ::write(fd, "latin\n", 6) == 6 && ::close(fd) == 0);
    if (!directives.isEmpty())
        write(work + QStringLiteral("/list.ddf"), QByteArray(directives).replace("%W", QFile::encodeName(work)));

    QProcess p;
    // Relative names such as list.ddf, and the report files, resolve in this folder.
    p.setWorkingDirectory(work);
    p.start(qEnvironmentVariable("KV_BIN_DIR") + QStringLiteral("/makecab"), arguments);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (succeeds) {
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains(said), qPrintable(out));
    } else {
        QVERIFY(p.exitCode() != 0);
        QVERIFY2(err.contains(said), qPrintable(err));
    }
    // Only rows that write a cabinet say Test1.CAB; the help row also succeeds but says the usage,
    // so it skips these checks.
    if (said == QLatin1String("Test1.CAB")) {
        QVERIFY(QFileInfo::exists(work + QStringLiteral("/out/Test1.CAB")));
        QVERIFY(QFileInfo::exists(work + QStringLiteral("/setup.rpt")));
        // Every file listed comes out with its bytes, the Latin-1 one under
        // its name in UTF-8.
        const QString x = dir.filePath(QStringLiteral("x"));
        QCOMPARE(QProcess::execute(QStringLiteral("cabextract"),
                                   {QStringLiteral("-q"), QStringLiteral("-d"), x, work + QStringLiteral("/out/Test1.CAB")}),
                 0);
        QStringList expected{QStringLiteral("a file.txt")};
        // The Latin-1 row must also yield its file, under the name in UTF-8.
        if (directives.contains("\xE9"))
            expected << QStringLiteral("Présentation.txt");
        QStringList extracted = QDir(x).entryList(QDir::Files);
        extracted.sort();
        expected.sort();
        QCOMPARE(extracted, expected);
        // Unpacked bytes must match what was written, CRLF line end included.
        QFile a(x + QStringLiteral("/a file.txt"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("some text\r\n"));
        if (directives.contains("\xE9")) {
            QFile latin(x + QStringLiteral("/Présentation.txt"));
            QVERIFY(latin.open(QIODevice::ReadOnly));
            QCOMPARE(latin.readAll(), QByteArray("latin\n"));
        }
    }
}

QTEST_GUILESS_MAIN(TestMakecabProgram)
#include "tst_makecab_program.moc"
