/*
 * Tests the directive reader and whole runs of a directive file against a temporary builder
 * folder. Fixture writes the files a build packs and composes the directive text of a CD or a
 * diskette build. unreadable feeds readDirectives faulty texts and checks the line it names. cdRom
 * and disketteSet run runDirectiveFile and unpack the cabinets with cabextract to compare the
 * packed files byte for byte, and failedRuns checks that each kind of failure names what failed.
 */
#include "setupkit/makecab/Makecab.h"

#include "platform/cabinet/tests/CabinetChecks.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::makecab;
using namespace kv::test;

namespace {

// A builder's "bin" folder with the files a build packs, and the directive
// lines of a build of `target` ("CDROM" or "Diskette") into `buildFolder`.
struct Fixture {
    // Declared first, so it exists before bin is initialised from it; every path below it lives
    // only as long as this member.
    QTemporaryDir dir;
    // The folder name holds a space, so every path the directives quote holds one too.
    QString bin = dir.filePath(QStringLiteral("Kestovar Builder/bin"));
    // Each packed file's name mapped to its bytes; what cabextract unpacks is compared against
    // this map whole.
    QMap<QString, QByteArray> packed;

    // databaseBytes sets only the size of main.mdb; the tests pick it to fit one cabinet or to
    // span several diskettes.
    Fixture(qint64 databaseBytes)
    {
        // These two files stay out of packed because the directives list them while Cabinet is
        // off, so they are copied and never looked for in a cabinet.
        writeFile(bin + QStringLiteral("/Setup.Lst"), "[Setup]\r\nCabs=5\r\n");
        writeFile(bin + QStringLiteral("/setup"), "#!/bin/sh\nexit 0\n");
        // Adds the owner's execute bit so cdRom can check that the copy is still a program.
        QFile::setPermissions(bin + QStringLiteral("/setup"), QFile::permissions(bin + QStringLiteral("/setup"))
                                                                  | QFile::ExeOwner);
        packed.insert(QStringLiteral("KestovarViewer"), noiseBytes(300000, 1));
        packed.insert(QStringLiteral("libKVOItem.so"), textBytes(70000, 2));
        packed.insert(QStringLiteral("RevOriro.ini"), textBytes(500, 3));
        // An empty value puts a zero-length entry in the cabinet.
        packed.insert(QStringLiteral("empty file"), {});
        packed.insert(QStringLiteral("main.mdb"), noiseBytes(databaseBytes, 4));
        // QMap iterates in key order, so the files are written here, and listed in the directives,
        // in the same sorted order.
        for (auto it = packed.cbegin(); it != packed.cend(); ++it)
            writeFile(bin + QLatin1Char('/') + it.key(), it.value());
    }

    QString directives(const QString &target, const QString &buildFolder) const
    {
        // Any target other than "Diskette" gives the CD-ROM layout.
        const bool diskette = target == QLatin1String("Diskette");
        // Cabinet and Compress start off, so the first files listed are copied, not packed.
        QString text = QStringLiteral(".Option EXPLICIT\r\n.Set Cabinet = off\r\n.Set Compress = off\r\n");
        // The diskette build caps each disk by number; the CD build gives the word CDROM instead.
        text += diskette ? QStringLiteral(".Set MaxDiskSize = 1457664\r\n") : QStringLiteral(".Set MaxDiskSize = CDROM\r\n");
        text += QStringLiteral(".Set ReservePerCabinetSize = 6144\r\n");
        // A CD build lays its files in a setup subfolder of the build folder, a diskette build in
        // the build folder itself; cdRom and disketteSet look for them there.
        text += QStringLiteral(".Set DiskDirectoryTemplate = \"%1\"\r\n")
                    .arg(diskette ? buildFolder : buildFolder + QStringLiteral("/setup"));
        text += QStringLiteral(".Set CompressionType = MSZIP\r\n.Set CompressionLevel = 7\r\n"
                               ".Set CompressionMemory = 21\r\n");
        // The diskette template's star becomes the cabinet's number (disketteSet expects 1, 2, …),
        // while the CD build names its one cabinet outright.
        text += QStringLiteral(".Set CabinetNameTemplate = \"%1\"\r\n")
                    .arg(diskette ? QStringLiteral("KestovarViewer*.CAB") : QStringLiteral("KestovarViewer1.CAB"));
        // Paths are quoted because bin holds a space; both switches go on only after the two
        // copied files, so every line after them is packed.
        text += QStringLiteral("\"%1/Setup.Lst\"\r\n\"%1/setup\"\r\n.Set Cabinet=on\r\n.Set Compress=on\r\n").arg(bin);
        for (auto it = packed.cbegin(); it != packed.cend(); ++it)
            text += QStringLiteral("\"%1/%2\"\r\n").arg(bin, it.key());
        return text;
    }
};

} // namespace

class TestMakecab : public QObject
{
    Q_OBJECT

private slots:
    void unreadable_data();
    void unreadable();
    void cdRom();
    void disketteSet();
    void failedRuns_data();
    void failedRuns();
};

// Each row pairs a directive text with part of the message readDirectives must give. Rows whose
// message is only "line N: " leave the rest to unreadable, which then looks for the missing file
// or both clashing paths.
void TestMakecab::unreadable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown directive") << QStringLiteral(".Option EXPLICIT\r\n.Define Size=1\r\n")
                                       << QStringLiteral("line 2: unknown directive \".Define\"");
    QTest::newRow("unknown variable") << QStringLiteral(".Set Colour = blue\r\n")
                                      << QStringLiteral("line 1: unknown variable \"Colour\"");
    QTest::newRow("unknown option") << QStringLiteral(".Option IMPLICIT\r\n")
                                    << QStringLiteral("line 1: unknown option \"IMPLICIT\"");
    QTest::newRow("quote not closed") << QStringLiteral("\r\n\"a.txt\r\n") << QStringLiteral("line 2: cannot read");
    QTest::newRow("more than a path") << QStringLiteral("\"a.txt\" \"b.txt\"\r\n")
                                      << QStringLiteral("line 1: cannot read");
    QTest::newRow("set without a value") << QStringLiteral(".Set Cabinet\r\n") << QStringLiteral("line 1: cannot read");
    // a.txt exists in the folder unreadable prepares, so only gone.bin's line can fail.
    QTest::newRow("missing file") << QStringLiteral("\"a.txt\"\r\n\"gone.bin\"\r\n")
                                  << QStringLiteral("line 2: ");
    QTest::newRow("disk size not a number") << QStringLiteral(".Set MaxDiskSize = lots\r\n")
                                            << QStringLiteral("\"lots\" is not a value for MaxDiskSize");
    QTest::newRow("switch neither on nor off") << QStringLiteral(".Set Cabinet = maybe\r\n")
                                               << QStringLiteral("\"maybe\" is not a value for Cabinet");
    QTest::newRow("another compression") << QStringLiteral(".Set CompressionType = LZX\r\n")
                                         << QStringLiteral("\"LZX\" is not supported");
    QTest::newRow("level out of range") << QStringLiteral(".Set CompressionLevel = 9\r\n")
                                        << QStringLiteral("not a value for CompressionLevel");
    // Only Cabinet is set off, yet the file counts as compressed, so Compress must be on unless a
    // line sets it off.
    QTest::newRow("compressed outside a cabinet") << QStringLiteral(".Set Cabinet = off\r\n\"a.txt\"\r\n")
                                                  << QStringLiteral("line 2: a file compressed outside a cabinet");
    // Two files that would land on one name in the set: named both.
    QTest::newRow("one name from two folders") << QStringLiteral("\"a.txt\"\r\n\"sub/a.txt\"\r\n")
                                               << QStringLiteral("line 2: ");
    QTest::newRow("names differing in case") << QStringLiteral("\"a.txt\"\r\n\r\n\"A.TXT\"\r\n")
                                             << QStringLiteral("line 3: ");
    // A name that is another file's name with .part added also counts as a clash.
    QTest::newRow("a name and its part name") << QStringLiteral("\"a.txt.part\"\r\n\"sub/a.txt\"\r\n")
                                              << QStringLiteral("line 2: ");
    // sub/../a.txt is a.txt itself, so listing it again is reported as a clash too.
    QTest::newRow("one file twice") << QStringLiteral("\"a.txt\"\r\n\"sub/../a.txt\"\r\n") << QStringLiteral("line 2: ");
}

// Every row runs against one folder that holds a.txt and the three files the clash rows name, so
// only the fault a row's text sets up can fail it.
void TestMakecab::unreadable()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "a");
    for (const char *other : {"sub/a.txt", "A.TXT", "a.txt.part"})
        writeFile(dir.filePath(QLatin1StringView(other)), "other");
    Error error;
    take(readDirectives(text, QStringLiteral("test.ddf"), dir.path()), &error);
    QVERIFY(error);
    QVERIFY2(error.description.startsWith(QStringLiteral("test.ddf, line ")), qPrintable(error.description));
    QVERIFY2(error.description.contains(message), qPrintable(error.description));
    // For the missing-file row, the message must also name gone.bin.
    if (message == QLatin1String("line 2: ") && text.contains(QLatin1String("gone.bin")))
        QVERIFY2(error.description.contains(QStringLiteral("gone.bin")), qPrintable(error.description));
    // A clash names both files by their paths.
    if (!text.contains(QLatin1String("gone.bin")) && message.endsWith(QLatin1String(": "))) {
        QStringList paths;
        // Each nonblank line is one quoted path: for "\"sub/a.txt\"" (11 characters), mid(1, 9)
        // gives sub/a.txt. It is then cleaned and made native as the message must show it, so
        // sub/../a.txt is expected as a.txt's own path.
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            paths << QDir::toNativeSeparators(QDir::cleanPath(dir.filePath(line.mid(1, line.size() - 2))));
        for (const QString &path : paths)
            QVERIFY2(error.description.contains(QStringLiteral("\"%1\"").arg(path)), qPrintable(error.description));
        QVERIFY2(error.description.contains(QStringLiteral("would land on one name")), qPrintable(error.description));
    }
}

// A CD build whose directive file is given by a relative name, resolved against the working
// folder.
void TestMakecab::cdRom()
{
    // A 400000-byte database, which the check on run.cabinets below expects to fit in one cabinet.
    Fixture f(400000);
    const QString build = f.dir.filePath(QStringLiteral("Out/CD0007"));
    const QString work = f.dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QVERIFY(writeFile(work + QStringLiteral("/KestovarViewer.ddf"), f.directives(QStringLiteral("CDROM"), build).toUtf8()));

    Error error;
    const RunSummary run = take(runDirectiveFile(QStringLiteral("KestovarViewer.ddf"), work), &error);
    QVERIFY2(!error, qPrintable(error.description));

    // The setup list and the setup program beside the one cabinet, the
    // program still a program.
    QCOMPARE(QDir(build + QStringLiteral("/setup")).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("KestovarViewer1.CAB"), QStringLiteral("Setup.Lst"), QStringLiteral("setup")}));
    QVERIFY(QFileInfo(build + QStringLiteral("/setup/setup")).isExecutable());
    QCOMPARE(run.cabinets.size(), size_t(1));
    // The report files lie in the working folder.
    QVERIFY(QFileInfo::exists(work + QStringLiteral("/setup.inf")));
    QVERIFY(QFileInfo::exists(work + QStringLiteral("/setup.rpt")));

    ToolRun extract;
    // Unpacks the whole cabinet into x; the comparison with packed checks the names and bytes of
    // all five files, the empty one included.
    const auto out = cabextractAll(build + QStringLiteral("/setup/KestovarViewer1.CAB"), f.dir.filePath(QStringLiteral("x")), &extract);
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    QCOMPARE(out, f.packed);
}

// A diskette build, this time given the directive file by an absolute path.
void TestMakecab::disketteSet()
{
    // A database larger than one diskette spans several.
    Fixture f(3'000'000);
    const QString build = f.dir.filePath(QStringLiteral("Out/DSK0007"));
    const QString work = f.dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QVERIFY(writeFile(work + QStringLiteral("/KestovarViewer.ddf"), f.directives(QStringLiteral("Diskette"), build).toUtf8()));

    Error error;
    const RunSummary run = take(runDirectiveFile(work + QStringLiteral("/KestovarViewer.ddf"), work), &error);
    QVERIFY2(!error, qPrintable(error.description));
    // 3,000,000 bytes of database alone exceed what two 1,457,664-byte diskettes hold (2,915,328),
    // so at least three cabinets are expected.
    QVERIFY(run.cabinets.size() >= 3);
    // The cabinets come back in set order, each star replaced by its 1-based number and each no
    // larger than one diskette.
    for (size_t i = 0; i < run.cabinets.size(); ++i) {
        const QString path = build + QStringLiteral("/KestovarViewer%1.CAB").arg(i + 1);
        QCOMPARE(run.cabinets[i].path, path);
        QVERIFY(QFileInfo(path).size() <= 1457664);
    }
    // With no subfolder in the diskette template, the copied setup list lands in the first disk's
    // folder, the build folder itself.
    QVERIFY(QFileInfo::exists(build + QStringLiteral("/Setup.Lst")));
    const ToolRun test = cabextractTest(build + QStringLiteral("/KestovarViewer1.CAB"));
    QVERIFY2(test.exitCode == 0, qPrintable(test.output));
    ToolRun extract;
    // Unpacking from the first cabinet must yield every packed file, so the set has to be read
    // across all of its cabinets.
    const auto out = cabextractAll(build + QStringLiteral("/KestovarViewer1.CAB"), f.dir.filePath(QStringLiteral("x")), &extract);
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    QCOMPARE(out, f.packed);
}

// fault picks what failedRuns breaks, and named is text the error must contain. The last row's
// named is only the file name; failedRuns widens it into the whole expected message.
void TestMakecab::failedRuns_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("named");
    QTest::newRow("no directive file") << QStringLiteral("no directive file") << QStringLiteral("none.ddf");
    QTest::newRow("disk folder cannot be made") << QStringLiteral("unwritable") << QStringLiteral("CD0007");
    QTest::newRow("report cannot be written") << QStringLiteral("report") << QStringLiteral("setup.rpt");
    // Read as Latin-1, and named so in the message.
    QTest::newRow("a file name not UTF-8, of no file") << QStringLiteral("not UTF-8") << QStringLiteral("Présentation.txt");
}

void TestMakecab::failedRuns()
{
    QFETCH(QString, fault);
    QFETCH(QString, named);
    // A small database keeps every failing run to one cabinet's worth of work.
    Fixture f(1000);
    const QString work = f.dir.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    // Below a regular file no folder can be made, whoever runs the test.
    const QString build = fault == QLatin1String("unwritable") ? f.bin + QStringLiteral("/main.mdb/CD0007")
                                                               : f.dir.filePath(QStringLiteral("Out/CD0007"));
    // A folder at the report's path makes writing the report fail.
    if (fault == QLatin1String("report"))
        QDir().mkpath(work + QStringLiteral("/setup.rpt")); // a folder where the report goes
    QByteArray directives = f.directives(QStringLiteral("CDROM"), build).toUtf8();
    if (fault == QLatin1String("not UTF-8")) {
        // A Latin-1 name, as another system's file list might carry it; the
        // file has the name in UTF-8, not that one.
        const QByteArray latin1 = QFile::encodeName(f.bin) + "/Pr\xE9sentation.txt";
        // The file exists under its UTF-8 name, so the failure shows that the Latin-1 line is
        // looked up by its own bytes, not by its decoded name.
        writeFile(f.bin + QStringLiteral("/Présentation.txt"), "x");
        directives += "\"" + latin1 + "\"\r\n";
        named = QStringLiteral("line %1: The file '%2/%3' was not found")
                    .arg(directives.count("\r\n"))
                    .arg(QDir::toNativeSeparators(f.bin), named);
    }
    QVERIFY(writeFile(work + QStringLiteral("/KestovarViewer.ddf"), directives));
    // none.ddf is never written, so reading the directive file itself fails.
    const QString ddf = fault == QLatin1String("no directive file") ? QStringLiteral("none.ddf")
                                                                    : QStringLiteral("KestovarViewer.ddf");
    Error error;
    take(runDirectiveFile(ddf, work), &error);
    QVERIFY(error);
    QVERIFY2(error.description.contains(named), qPrintable(error.description));
}

QTEST_GUILESS_MAIN(TestMakecab)
#include "tst_makecab.moc"
