// The directive file as the build writes it, read by our cabinet maker as
// the build starts it (an argument list, a private working folder), and the
// cabinets it writes opened with cabextract.

#include "builder/distribution/CabinetDirectives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::build;

// Lets CabinetTarget travel through the QTest data columns.
Q_DECLARE_METATYPE(CabinetTarget)

class TestCabinetRun : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
};

namespace {

// Makes the same bytes for a given size and seed on every run, keeping the low byte of each draw;
// such random content barely compresses, so the sizes below decide how many cabinets are needed.
QByteArray bytes(qint64 size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char(rng.generate() & 0xFF);
    return b;
}

void write(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first; any failure stops the whole run, since every later check
    // depends on the fixture files.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write the fixture");
}

// Maps each file's bare name to its bytes across all subfolders, so the extracted tree compares
// directly with `expected`, whose keys are bare names too.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        files.insert(QFileInfo(f.fileName()).fileName(), f.readAll());
    }
    return files;
}

int cabextract(const QStringList &arguments, QString *output)
{
    QProcess p;
    // Standard output and error are merged so a failure message shows everything cabextract
    // printed; a process that did not exit normally yields -1.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("cabextract"), arguments);
    p.waitForFinished(120000);
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

void TestCabinetRun::run_data()
{
    QTest::addColumn<CabinetTarget>("target");
    QTest::addColumn<qint64>("databaseBytes");
    QTest::addColumn<int>("cabinets"); // at least
    // `cabinets` is a lower bound: a CD-ROM needs at least one cabinet, and the 2,000,000-byte
    // database must spill into a second diskette cabinet.
    QTest::newRow("CD-ROM") << CabinetTarget::CdRom << qint64(200000) << 1;
    QTest::newRow("diskettes, the database over two disks") << CabinetTarget::Diskette << qint64(2'000'000) << 2;
}

void TestCabinetRun::run()
{
    QFETCH(CabinetTarget, target);
    QFETCH(qint64, databaseBytes);
    QFETCH(int, cabinets);
    QTemporaryDir dir;
    // A builder folder whose path holds blanks and a quote.
    const QString bin = dir.filePath(QStringLiteral("Kestovar \"Builder\" 2026/bin"));
    const QString staging = dir.filePath(QStringLiteral("work"));
    const QString build = dir.filePath(target == CabinetTarget::CdRom ? QStringLiteral("Out dir/CD0007")
                                                                    : QStringLiteral("Out dir/DSK0007"));
    QDir().mkpath(build);

    // The setup files are not added to `expected`: they stay outside the cabinets and are checked
    // on the disk instead.
    write(bin + QStringLiteral("/Setup.Lst"), "[Setup]\r\nCabs=5\r\n");
    write(bin + QStringLiteral("/setup"), "#!/bin/sh\n");
    write(bin + QStringLiteral("/libKVSetupWindow.so"), "setup window");
    QMap<QString, QByteArray> expected;
    // Each packed file gets its own seed and a size that grows by 1000 bytes: the first is 11000
    // bytes with seed 1, the next 12000 with seed 2, so no two files share content.
    quint32 seed = 1;
    const QStringList packed = packListPaths(bin, staging + QStringLiteral("/RevOriro.ini"));
    for (const QString &path : packed) {
        const QByteArray content = bytes(10000 + 1000 * seed, seed);
        ++seed;
        write(path, content);
        expected.insert(QFileInfo(path).fileName(), content);
    }
    DirectiveInputs in;
    in.target = target;
    in.binFolder = bin;
    in.buildFolder = build;
    in.packedFiles = packed;
    in.workingDatabase = staging + QStringLiteral("/main.mdb");
    // Only the diskette directives list the database, so only then is it written and expected in
    // the extraction.
    if (target == CabinetTarget::Diskette) {
        const QByteArray database = bytes(databaseBytes, 99);
        write(in.workingDatabase, database);
        expected.insert(QStringLiteral("main.mdb"), database);
    }
    const QString ddf = staging + QLatin1Char('/') + QString(kDirectiveFileName);
    QVERIFY(writeDirectiveFile(ddf, in).ok());

    QProcess maker;
    // The maker runs in the staging folder, where setup.inf and setup.rpt are looked for
    // afterwards; its path comes from KV_BIN_DIR and not from the fixture bin folder.
    maker.setWorkingDirectory(staging);
    maker.start(cabinetMakerPath(qEnvironmentVariable("KV_BIN_DIR")), cabinetMakerArguments(ddf));
    QVERIFY(maker.waitForFinished(120000));
    QVERIFY2(maker.exitCode() == 0, maker.readAllStandardError().constData());

    // The disk folder as the directives set it: the "setup" subfolder for a CD-ROM, the build
    // folder itself for diskettes.
    const QString disk = target == CabinetTarget::CdRom ? build + QStringLiteral("/setup") : build;
    const QString first = disk + QStringLiteral("/KestovarViewer1.CAB");
    QVERIFY(QFileInfo::exists(disk + QStringLiteral("/Setup.Lst")));
    QVERIFY(QFileInfo::exists(disk + QStringLiteral("/setup")));
    QVERIFY(QFileInfo::exists(disk + QStringLiteral("/libKVSetupWindow.so")));
    QVERIFY(QFileInfo::exists(staging + QStringLiteral("/setup.inf")));
    QVERIFY(QFileInfo::exists(staging + QStringLiteral("/setup.rpt")));
    // The cabinet numbered `cabinets` must exist; the loop then walks the numbered cabinets from 1
    // and, for diskettes, holds each within kDisketteBytes.
    QVERIFY(QFileInfo::exists(disk + QStringLiteral("/KestovarViewer%1.CAB").arg(cabinets)));
    for (int n = 1; QFileInfo::exists(disk + QStringLiteral("/KestovarViewer%1.CAB").arg(n)); ++n) {
        if (target == CabinetTarget::Diskette)
            QVERIFY(QFileInfo(disk + QStringLiteral("/KestovarViewer%1.CAB").arg(n)).size() <= kDisketteBytes);
    }

    QString output;
    // -t tests the set from its first cabinet; extraction also starts there, and cabextract
    // follows the set into later cabinets so a file spanning two disks comes out whole.
    QVERIFY2(cabextract({QStringLiteral("-t"), first}, &output) == 0, qPrintable(output));
    const QString out = dir.filePath(QStringLiteral("extracted"));
    QVERIFY2(cabextract({QStringLiteral("-q"), QStringLiteral("-d"), out, first}, &output) == 0, qPrintable(output));
    // The extracted files must equal the packed files plus, for diskettes, the database, byte for
    // byte and with nothing extra.
    QCOMPARE(filesBelow(out), expected);
}

QTEST_GUILESS_MAIN(TestCabinetRun)
#include "tst_cabinetrun.moc"
