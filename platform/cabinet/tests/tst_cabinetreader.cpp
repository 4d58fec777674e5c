/*
 * Tests of CabinetReader on three kinds of cabinet: single MS-ZIP cabinets made by the external
 * gcab tool, cabinets from the project's writeCabinets, and the hand-built stored set from
 * writeStoredCabinetSet. Each test builds its fixtures in a fresh QTemporaryDir, opens the first
 * cabinet, and checks either the listing and the extracted bytes or a refusal. A refusal is
 * checked by its error number and by words its message must contain. The tests also check what a
 * refusal or cancel leaves on disk, and how findNextCabinet locates the following cabinet of a set
 * in sibling disk folders. gcab must be runnable, or every test built on makeCabinet fails at its
 * QVERIFY.
 */
#include "platform/cabinet/CabinetReader.h"
#include "platform/cabinet/CabinetWriter.h"
#include "platform/cabinet/tests/StoredCabinetSet.h"
#include "platform/testsupport/Results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace kv::cabinet;

namespace {

// Creates the missing parent folders first, then returns true only when every byte was written; a
// failed mkpath shows up as the open failing.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A marker stands in for an unreadable file, so a missing output of an empty file such as
// empty.txt cannot compare equal to its empty expected content.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Bytes that do not compress, so the cabinet spans several MS-ZIP blocks.
QByteArray noise(int size, quint32 seed)
{
    // The same seed always gives the same bytes, so a failing cabinet can be rebuilt exactly;
    // bounded(256) covers every byte value 0 to 255.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A single MS-ZIP cabinet made by gcab from the files in `folder`, stored without paths.
bool makeCabinet(const QString &cabinet, const QString &folder, const QStringList &names)
{
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("-z"), cabinet};
    for (const QString &name : names)
        arguments << QDir(folder).filePath(name);
    QProcess gcab;
    gcab.start(QStringLiteral("gcab"), arguments);
    // Fails when gcab cannot start, runs past 60 seconds, crashes or exits with a nonzero code;
    // the caller's QVERIFY turns each of these into a test failure.
    return gcab.waitForFinished(60000) && gcab.exitStatus() == QProcess::NormalExit && gcab.exitCode() == 0;
}

} // namespace

class TestCabinetReader : public QObject
{
    Q_OBJECT
private slots:
    void extractsGcabCabinetByteForByte();
    void reportsProgressAndStopsOnCancel();
    void refusesBrokenInput_data();
    void refusesBrokenInput();
    void findsNextCabinet_data();
    void findsNextCabinet();
    void followsSpannedSetAcrossDisks();
    void refusesSetWithDiskMissing();
    void refusesCabinetOfAnotherSet_data();
    void refusesCabinetOfAnotherSet();
};

// The four files cover noise spanning many 32 KB MS-ZIP blocks (300 KB is about ten), a short
// text, a file without bytes and a highly repetitive one.
void TestCabinetReader::extractsGcabCabinetByteForByte()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    const QMap<QString, QByteArray> files{
        {QStringLiteral("KestovarViewer"), noise(300 * 1024, 1)},
        {QStringLiteral("RevOriro.ini"), QByteArray("[Saver]\r\nDatabase=C:\\Program Files\\x\\main.mdb\r\n")},
        {QStringLiteral("empty.txt"), QByteArray()},
        {QStringLiteral("Repeats.bin"), QByteArray(200 * 1024, 'k')},
    };
    for (auto it = files.begin(); it != files.end(); ++it)
        QVERIFY(writeFile(QDir(source).filePath(it.key()), it.value()));
    const QString cabinet = dir.filePath(QStringLiteral("KestovarViewer1.CAB"));
    QVERIFY(makeCabinet(cabinet, source, files.keys()));

    CabinetReader reader;
    const Result<void> opened = reader.open(cabinet);
    QVERIFY2(opened.ok(), qPrintable(opened.error().description));
    // A lone cabinet is a set of one, and its path is the only one listed.
    QCOMPARE(reader.info().cabinets, QStringList{cabinet});
    QStringList listed;
    for (const CabinetFile &file : reader.info().files) {
        listed << file.name;
        // A listed name that is not a fixture looks up as empty, so it only fails here when its
        // size is nonzero; the sorted comparison below catches it either way.
        QCOMPARE(file.size, qint64(files.value(file.name).size()));
    }
    listed.sort();
    QStringList expected = files.keys();
    expected.sort();
    QCOMPARE(listed, expected);

    // The target is two levels deep and does not exist yet, so extractAll has to create the whole
    // path.
    const QString target = dir.filePath(QStringLiteral("out/deeper"));
    const Result<QStringList> written = reader.extractAll(target);
    QVERIFY2(written.ok(), qPrintable(written.error().description));
    QCOMPARE(written.value().size(), files.size());
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(contentOf(QDir(target).filePath(it.key())), it.value());
    // Nothing of the work is left beside the files.
    QCOMPARE(QDir(target).entryList(QDir::Files).size(), files.size());
}

void TestCabinetReader::reportsProgressAndStopsOnCancel()
{
    QTemporaryDir dir;
    // Half a megabyte of noise makes the first file span many blocks, so progress is reported
    // while it is still being written; after.bin adds 5 bytes.
    const QByteArray big = noise(512 * 1024, 7);
    QVERIFY(writeFile(dir.filePath(QStringLiteral("big.bin")), big));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("after.bin")), QByteArray("after")));
    const QString cabinet = dir.filePath(QStringLiteral("set.cab"));
    QVERIFY(makeCabinet(cabinet, dir.path(), {QStringLiteral("big.bin"), QStringLiteral("after.bin")}));

    CabinetReader reader;
    QVERIFY(reader.open(cabinet).ok());
    qint64 lastDone = 0;
    qint64 total = 0;
    bool rising = true;
    const QString all = dir.filePath(QStringLiteral("all"));
    // The callback must see done never fall, and the last value of its second argument is kept as
    // the total.
    QVERIFY(reader.extractAll(all, [&](qint64 done, qint64 of, const QString &) {
                      rising = rising && done >= lastDone;
                      lastDone = done;
                      total = of;
                  }).ok());
    QVERIFY(rising);
    // The total counts uncompressed bytes of both files: 524288 + 5 = 524293, and the last report
    // must reach it.
    QCOMPARE(total, qint64(big.size() + 5));
    QCOMPARE(lastDone, total);

    // A cancel during the first file stops the work and leaves no part of it.
    std::atomic<bool> cancel{false};
    const QString stopped = dir.filePath(QStringLiteral("stopped"));
    Error error;
    // The flag is raised at the first report with progress, which falls during big.bin since it is
    // packed first; the reader gets the flag through its third argument.
    test::take(reader.extractAll(stopped, [&](qint64 done, qint64, const QString &) {
                   if (done > 0)
                       cancel = true;
               }, &cancel),
               &error);
    QCOMPARE(error.number, int(ErrCabinetCancelled));
    // Even the part of big.bin written before the cancel must be gone.
    QCOMPARE(QDir(stopped).entryList(QDir::Files), QStringList());
}

void TestCabinetReader::refusesBrokenInput_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("says");
    // Files stored under names of their own, "|"-separated; when given the
    // cabinet opens, and taking the files out must be refused with nothing
    // written.
    QTest::addColumn<QString>("storedNames");
    // The content column also selects how the fixture is built: "cut" and "half" truncate a real
    // cabinet, "names" marks rows built by the writer, anything else nonempty is written as the
    // file.
    QTest::newRow("missing") << QByteArray() << int(ErrCabinetMissing) << QStringLiteral("was not found") << QString();
    QTest::newRow("not a cabinet") << QByteArray("PK\x03\x04 a zip file, not a cabinet").leftJustified(200, '.') << int(ErrCabinetDamaged)
                                   << QStringLiteral("not a cabinet file") << QString();
    // "cut" shortens a gcab cabinet to 60 bytes.
    QTest::newRow("truncated") << QByteArray("cut") << int(ErrCabinetDamaged) << QStringLiteral("cannot be") << QString();
    // Its header and file list whole, its data not: a writer stopped before closing it.
    QTest::newRow("shorter than its header says") << QByteArray("half") << int(ErrCabinetDamaged)
                                                  << QStringLiteral("is cut short: its header gives") << QString();
    // The reader's own refusals, whoever uses it.
    QTest::newRow("name climbing out") << QByteArray("names") << int(ErrCabinetBadName) << QStringLiteral("\"../main.mdb\"")
                                       << QStringLiteral("setup.lst|../main.mdb");
    // The writer receives this name with backslashes (see the replace below), and the message is
    // expected to quote it with forward slashes.
    QTest::newRow("name climbing out in a folder")
        << QByteArray("names") << int(ErrCabinetBadName) << QStringLiteral("data/../../x") << QStringLiteral("data/../../x");
    QTest::newRow("absolute name") << QByteArray("names") << int(ErrCabinetBadName) << QStringLiteral("\"/tmp/x\"")
                                   << QStringLiteral("/tmp/x");
    QTest::newRow("one name twice") << QByteArray("names") << int(ErrCabinetNameClash)
                                    << QStringLiteral("\"main.mdb\" and \"main.mdb\"") << QStringLiteral("main.mdb|a|main.mdb");
    // Names are compared ignoring letter case, so these two would land on one file on a
    // case-insensitive disk.
    QTest::newRow("names differing in case") << QByteArray("names") << int(ErrCabinetNameClash)
                                             << QStringLiteral("\"main.mdb\" and \"MAIN.MDB\"") << QStringLiteral("main.mdb|MAIN.MDB");
    // A stored name equal, ignoring case, to another's name plus ".part" is refused as a clash.
    QTest::newRow("a name beside its part name") << QByteArray("names") << int(ErrCabinetNameClash)
                                                 << QStringLiteral("\"x.part\" and \"X\"") << QStringLiteral("x.part|X");
    // "data" as a file and "Data" as a folder cannot both exist when case is ignored.
    QTest::newRow("a file where a folder goes") << QByteArray("names") << int(ErrCabinetNameClash)
                                                << QStringLiteral("\"data\" and \"Data/main.mdb\"") << QStringLiteral("data|Data/main.mdb");
}

void TestCabinetReader::refusesBrokenInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    QFETCH(QString, says);
    QFETCH(QString, storedNames);
    QTemporaryDir dir;
    const QString cabinet = dir.filePath(QStringLiteral("KestovarViewer1.CAB"));
    // Rows with stored names go through writeCabinets, whose layout gives a path only for cabinet
    // 1, so the whole fixture is one cabinet.
    if (!storedNames.isEmpty()) {
        std::vector<CabinetEntry> entries;
        int n = 0;
        for (const QString &name : storedNames.split(QLatin1Char('|'))) {
            const QString source = dir.filePath(QStringLiteral("in/%1").arg(++n));
            // Sizes of 1000·n bytes with seed n give each stored file distinct content.
            QVERIFY(writeFile(source, noise(1000 * n, quint32(n))));
            // Names inside a cabinet use backslashes as separators.
            entries.push_back({source, QString(name).replace(QLatin1Char('/'), QLatin1Char('\\'))});
        }
        CabinetSetLayout layout;
        layout.cabinetPath = [&](int k) { return k == 1 ? cabinet : QString(); };
        QVERIFY(writeCabinets(entries, layout).ok());
        CabinetReader reader;
        const Result<void> opened = reader.open(cabinet);
        QVERIFY2(opened.ok(), qPrintable(opened.error().description));
        const QString target = dir.filePath(QStringLiteral("out/inner"));
        Error error;
        // On failure take returns an empty list and fills error.
        QVERIFY(test::take(reader.extractAll(target), &error).isEmpty());
        QCOMPARE(error.number, number);
        QVERIFY2(error.description.contains(says), qPrintable(error.description));
        // Nothing was written, inside the folder or beside it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("main.mdb"))));
        return;
    }
    // 100000 noise bytes give a cabinet with several data blocks, so halving its size cuts into
    // the data while its header and file list stay whole.
    if (content == "cut" || content == "half") {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.bin")), noise(100000, 3)));
        QVERIFY(makeCabinet(cabinet, dir.path(), {QStringLiteral("a.bin")}));
        QFile f(cabinet);
        QVERIFY(f.resize(content == "cut" ? 60 : f.size() / 2));
    } else if (!content.isEmpty()) {
        // The "missing" row has empty content, so no file is written at all.
        QVERIFY(writeFile(cabinet, content));
    }
    CabinetReader reader;
    Error error;
    QVERIFY(!test::succeeded(reader.open(cabinet), &error));
    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(says), qPrintable(error.description));
    // Every refusal names the cabinet's file.
    QVERIFY2(error.description.contains(QStringLiteral("KestovarViewer1.CAB")), qPrintable(error.description));
}

void TestCabinetReader::findsNextCabinet_data()
{
    // Files to create (relative to a temporary folder), the cabinet that
    // names the next one, the next one's name, and what is found.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("cabinet");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("found");
    // An empty "found" means findNextCabinet must return an empty string.
    QTest::newRow("same folder") << QStringList{u"set/A1.CAB"_s, u"set/A2.CAB"_s} << u"set/A1.CAB"_s << u"A2.CAB"_s << u"set/A2.CAB"_s;
    QTest::newRow("same folder, other case") << QStringList{u"set/a1.cab"_s, u"set/a2.cab"_s} << u"set/a1.cab"_s << u"A2.CAB"_s
                                             << u"set/a2.cab"_s;
    QTest::newRow("next disk folder") << QStringList{u"set/Disk1/K1.cab"_s, u"set/Disk2/K2.cab"_s} << u"set/Disk1/K1.cab"_s
                                      << u"K2.CAB"_s << u"set/Disk2/K2.cab"_s;
    QTest::newRow("disk folder in other case") << QStringList{u"set/DISK1/K1.cab"_s, u"set/disk2/k2.CAB"_s}
                                               << u"set/DISK1/K1.cab"_s << u"K2.CAB"_s << u"set/disk2/k2.CAB"_s;
    // From Disk9 the search reaches Disk10, even though a Disk2 folder also exists.
    QTest::newRow("later disk, after disk 10") << QStringList{u"s/Disk9/K9.cab"_s, u"s/Disk10/K10.cab"_s, u"s/Disk2/x"_s}
                                               << u"s/Disk9/K9.cab"_s << u"K10.CAB"_s << u"s/Disk10/K10.cab"_s;
    // Only the folder numbered one past the current one is searched: Disk3 is not looked at for
    // K2.
    QTest::newRow("missing disk") << QStringList{u"set/Disk1/K1.cab"_s, u"set/Disk3/K3.cab"_s} << u"set/Disk1/K1.cab"_s
                                  << u"K2.CAB"_s << u""_s;
    // Sibling disk folders are searched only when the cabinet's own folder is a numbered disk
    // folder.
    QTest::newRow("not a disk folder, no search") << QStringList{u"set/cd/K1.cab"_s, u"set/Disk2/K2.cab"_s}
                                                  << u"set/cd/K1.cab"_s << u"K2.CAB"_s << u""_s;
    // A folder carrying the cabinet's name does not count; only a file matches.
    QTest::newRow("a folder of the name is no cabinet") << QStringList{u"set/K1.cab"_s, u"set/K2.CAB/x"_s}
                                                        << u"set/K1.cab"_s << u"K2.CAB"_s << u""_s;
}

void TestCabinetReader::findsNextCabinet()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, cabinet);
    QFETCH(QString, next);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString &file : layout)
        QVERIFY(writeFile(dir.filePath(file), "x"));
    const QString result = findNextCabinet(dir.filePath(cabinet), next);
    // A found cabinet comes back as an absolute path.
    QCOMPARE(result, found.isEmpty() ? QString() : QDir(dir.path()).absoluteFilePath(found));
}

namespace {

// Three cabinets on three disk folders, in mixed letter case; the first file
// crosses all three, so the middle cabinet holds nothing but its continuation.
const QList<test::StoredFile> kSpannedFiles{{"first.bin", noise(70000, 11)}, {"second.bin", noise(30000, 12)},
                                            {"third.txt", QByteArray("the end\r\n")}};

// The folder names differ in case from disk to disk (Disk1, disk2, DISK3), so following the set
// needs folder names matched ignoring case.
QStringList spannedPaths(const QString &root)
{
    return {QDir(root).filePath(u"Disk1/KestovarViewer1.CAB"_s), QDir(root).filePath(u"disk2/kestovarviewer2.cab"_s),
            QDir(root).filePath(u"DISK3/KestovarViewer3.CAB"_s)};
}

} // namespace

void TestCabinetReader::followsSpannedSetAcrossDisks()
{
    QTemporaryDir dir;
    const QStringList paths = spannedPaths(dir.path());
    // With one block per cabinet: first.bin (70000 bytes, blocks of 32768, 32768 and 4464) puts
    // block 0 in the first cabinet and block 1 in the second. The last cabinet takes block 2,
    // second.bin's single block and third.txt.
    QVERIFY(test::writeStoredCabinetSet(paths, kSpannedFiles, 1));
    CabinetReader reader;
    const Result<void> opened = reader.open(paths.first());
    QVERIFY2(opened.ok(), qPrintable(opened.error().description));
    // All three cabinets are listed, in set order.
    QCOMPARE(reader.info().cabinets, paths);
    // first.bin is listed once, though three cabinets carry it.
    QCOMPARE(reader.info().files.size(), kSpannedFiles.size());
    const QString target = dir.filePath(u"out"_s);
    const Result<QStringList> written = reader.extractAll(target);
    QVERIFY2(written.ok(), qPrintable(written.error().description));
    for (const test::StoredFile &file : kSpannedFiles)
        QCOMPARE(contentOf(QDir(target).filePath(QString::fromLatin1(file.name))), file.content);
}

void TestCabinetReader::refusesSetWithDiskMissing()
{
    QTemporaryDir dir;
    const QStringList paths = spannedPaths(dir.path());
    QVERIFY(test::writeStoredCabinetSet(paths, kSpannedFiles, 1));
    // The first cabinet's header names "kestovarviewer2.cab" and disk "Disk 2" (for cabinet 0 the
    // writer numbers the next disk cab + 2), and the message must quote both.
    QVERIFY(QDir(dir.filePath(u"disk2"_s)).removeRecursively());
    CabinetReader reader;
    Error error;
    QVERIFY(!test::succeeded(reader.open(paths.first()), &error));
    QCOMPARE(error.number, int(ErrCabinetMissing));
    QVERIFY2(error.description.contains(u"\"kestovarviewer2.cab\" that continues"_s, Qt::CaseInsensitive),
             qPrintable(error.description));
    QVERIFY2(error.description.contains(u"(disk \"Disk 2\")"_s), qPrintable(error.description));
}

namespace {

// A set of three or more cabinets "<prefix><n>.CAB" on disk folders below
// `root`, written by our writer with the set number given.
bool writeNumberedSet(const QString &root, const QString &prefix, quint16 setId, quint32 seed)
{
    // Three files of 60000 noise bytes barely shrink, so with 50000-byte cabinets the set needs
    // more than three cabinets and the check below has room.
    std::vector<CabinetEntry> entries;
    for (int i = 0; i < 3; ++i) {
        const QString source = QDir(root).filePath(QStringLiteral("in/%1.bin").arg(i));
        if (!writeFile(source, noise(60000, seed + quint32(i))))
            return false;
        entries.push_back({source, QStringLiteral("file%1.bin").arg(i)});
    }
    CabinetSetLayout layout;
    // Cabinet n lands at root/Disk<n>/<prefix><n>.CAB, the layout findNextCabinet searches.
    layout.cabinetPath = [root, prefix](int n) -> QString {
        return QStringLiteral("%1/Disk%2/").arg(root).arg(n) + prefix + QStringLiteral("%1.CAB").arg(n);
    };
    layout.diskName = [](int n) { return QStringLiteral("Disk%1").arg(n); };
    layout.maxCabinetBytes = 50000;
    // The set number is written into every cabinet's header, where the reader compares it across
    // the set.
    layout.setId = setId;
    const auto written = writeCabinets(entries, layout);
    return written.ok() && written.value().size() >= 3;
}

} // namespace

void TestCabinetReader::refusesCabinetOfAnotherSet_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("second disk of another build") << u"other build"_s << u"belongs to another set"_s;
    QTest::newRow("third disk in the second's place") << u"out of sequence"_s << u"is cabinet 3 of its set"_s;
    QTest::newRow("same set number, other cabinet names") << u"other names"_s << u"names \"Q1.CAB\" as the one before"_s;
    QTest::newRow("a later cabinet opened as the first") << u"not first"_s << u"is not the first of its set"_s;
}

void TestCabinetReader::refusesCabinetOfAnotherSet()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString set = dir.filePath(u"set"_s);
    QVERIFY(writeNumberedSet(set, u"K"_s, 0x1234, 1));
    const QString second = set + u"/Disk2/K2.CAB"_s;
    QString first = set + u"/Disk1/K1.CAB"_s;
    // The foreign cabinet takes K2.CAB's path, so the name the first cabinet points to still
    // resolves and only its content differs.
    const auto replaceWith = [&](const QString &cabinet) {
        return QFile::remove(second) && QFile::copy(cabinet, second);
    };
    if (fault == QLatin1String("other build")) {
        // Same prefix and seed give the same names and files; only the set number 0x4321 differs.
        QVERIFY(writeNumberedSet(dir.filePath(u"other"_s), u"K"_s, 0x4321, 1));
        QVERIFY(replaceWith(dir.filePath(u"other/Disk2/K2.CAB"_s)));
    } else if (fault == QLatin1String("out of sequence")) {
        // K3 has the right set number but says it is cabinet 3 where cabinet 2 is expected.
        QVERIFY(replaceWith(set + u"/Disk3/K3.CAB"_s));
    } else if (fault == QLatin1String("other names")) {
        // Same set number, but its header names Q1.CAB as the cabinet before it.
        QVERIFY(writeNumberedSet(dir.filePath(u"other"_s), u"Q"_s, 0x1234, 1));
        QVERIFY(replaceWith(dir.filePath(u"other/Disk2/Q2.CAB"_s)));
    } else {
        // The second cabinet is opened directly, though it continues another one.
        first = second;
    }
    CabinetReader reader;
    Error error;
    QVERIFY(!test::succeeded(reader.open(first), &error));
    QCOMPARE(error.number, int(ErrCabinetOtherSet));
    QVERIFY2(error.description.contains(says), qPrintable(error.description));
    // A refused open lists no files, and a later extractAll writes nothing.
    QVERIFY(reader.info().files.isEmpty());
    QVERIFY(!test::take(reader.extractAll(dir.filePath(u"out"_s)), &error).size());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"out"_s)));

    // The set as it was written opens whole.
    if (fault == QLatin1String("not first")) {
        // Only in the "not first" row is the set left as written, so this row alone can check that
        // it opens whole.
        CabinetReader whole;
        QVERIFY(whole.open(set + u"/Disk1/K1.CAB"_s).ok());
        QVERIFY(whole.info().cabinets.size() >= 3);
    }
}

QTEST_GUILESS_MAIN(TestCabinetReader)
#include "tst_cabinetreader.moc"
