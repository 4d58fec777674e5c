#include "platform/cabinet/CabinetReader.h"
#include "platform/cabinet/CabinetWriter.h"
#include "platform/cabinet/tests/CabinetChecks.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/Results.h"
#include "platform/testsupport/WriteFaults.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::cabinet;
using namespace kv::test;

namespace {

struct NamedBytes {
    QString name;
    QByteArray bytes;
};
using Files = QList<NamedBytes>;

// Writes `files` into `folder` and lists them for the writer, each stored
// under its own name.
std::vector<CabinetEntry> prepare(const QString &folder, const Files &files)
{
    std::vector<CabinetEntry> entries;
    for (const NamedBytes &f : files) {
        const QString path = folder + QLatin1Char('/') + f.name;
        if (!writeFile(path, f.bytes))
            qFatal("cannot write the fixture");
        entries.push_back({path, f.name});
    }
    return entries;
}

CabinetSetLayout layoutIn(const QString &folder, bool numbered)
{
    CabinetSetLayout layout;
    layout.cabinetPath = [folder, numbered](int n) {
        if (!numbered && n > 1)
            return QString();
        return QStringLiteral("%1/Set%2.CAB").arg(folder).arg(n);
    };
    layout.diskName = [](int n) { return QStringLiteral("Disk%1").arg(n); };
    return layout;
}

void checkExtracts(const QString &firstCabinet, const QString &into, const Files &files)
{
    const ToolRun test = cabextractTest(firstCabinet);
    QVERIFY2(test.exitCode == 0, qPrintable(test.output));
    ToolRun run;
    const QMap<QString, QByteArray> out = cabextractAll(firstCabinet, into, &run);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(out.size(), files.size());
    for (const NamedBytes &f : files) {
        QVERIFY2(out.contains(f.name), qPrintable(f.name));
        QVERIFY2(out.value(f.name) == f.bytes, qPrintable(f.name));
    }
    // The setup program's reader takes out the same bytes.
    CabinetReader reader;
    Error error;
    const Result<void> opened = reader.open(firstCabinet);
    QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error().description));
    const QString ours = into + QStringLiteral("-reader");
    const QStringList taken = take(reader.extractAll(ours), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(taken.size(), files.size());
    for (const NamedBytes &f : files) {
        QFile file(ours + QLatin1Char('/') + f.name);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(f.name));
        QVERIFY2(file.readAll() == f.bytes, qPrintable(f.name));
    }
}

// How a data block of a cabinet holds its bytes.
enum class BlockForm { Stored, Deflated };

struct DataBlock {
    BlockForm form = BlockForm::Deflated;
    int bytes = 0;        // as written
    int uncompressed = 0;
};

quint32 le(const QByteArray &b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// The data blocks of a single cabinet without reserved room, folder by
// folder; a block is stored when its deflate stream is one final stored
// block holding all its bytes.
QList<DataBlock> dataBlocks(const QString &cabinet)
{
    QFile f(cabinet);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    QList<DataBlock> blocks;
    const int folders = int(le(b, 26, 2));
    for (int folder = 0; folder < folders; ++folder) {
        const qsizetype record = 36 + 8 * folder;
        qsizetype at = le(b, record, 4);
        const int count = int(le(b, record + 4, 2));
        for (int i = 0; i < count; ++i) {
            DataBlock block;
            block.bytes = int(le(b, at + 4, 2));
            block.uncompressed = int(le(b, at + 6, 2));
            const QByteArray data = b.mid(at + 8, block.bytes);
            if (data.size() == 7 + block.uncompressed && data.startsWith("CK\x01")
                && int(le(data, 3, 2)) == block.uncompressed && int(le(data, 5, 2)) == (~block.uncompressed & 0xFFFF))
                block.form = BlockForm::Stored;
            blocks.append(block);
            at += 8 + block.bytes;
        }
    }
    return blocks;
}

// `count` copies of the same `size` bytes of noise: deflate shrinks the
// copies to references, though every byte value is as common as any other.
QByteArray repeatedNoise(int size, int count, quint32 seed)
{
    return noiseBytes(size, seed).repeated(count);
}

// Letters drawn at random from an alphabet of 32: no string of eight
// repeats within deflate's reach, and a Huffman code writes each in about
// five bits.
QByteArray letterBytes(int size, quint32 seed)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz .,;\r\n";
    static_assert(sizeof alphabet - 1 == 32);
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (int i = 0; i < size; ++i)
        bytes[i] = alphabet[rng.bounded(32)];
    return bytes;
}

Files manySmallFiles(int count, quint32 seed)
{
    Files files;
    for (int i = 0; i < count; ++i)
        files.append({QStringLiteral("item%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                      textBytes((i * 977) % 3000, seed + quint32(i))});
    return files;
}

} // namespace

Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(Compression)
Q_DECLARE_METATYPE(BlockForm)

class TestCabinetWriter : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void singleCabinet_data();
    void singleCabinet();
    void blockForms_data();
    void blockForms();
    void spannedSet_data();
    void spannedSet();
    void failures_data();
    void failures();
    void refusedSpillOrCommit_data();
    void refusedSpillOrCommit();
};

void TestCabinetWriter::checksum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<quint32>("sum");
    QTest::newRow("nothing") << QByteArray() << 0u << 0u;
    QTest::newRow("one word, low byte first") << QByteArray("ABCD") << 0u << 0x44434241u;
    QTest::newRow("a byte left over") << QByteArray("ABCDE") << 0u << (0x44434241u ^ 0x45u);
    QTest::newRow("three left over, first highest") << QByteArray("abc") << 0u << 0x00616263u;
    QTest::newRow("seeded") << QByteArray("ABCD") << 0x01010101u << 0x45424340u;
    QTest::newRow("words in pairs, two left over")
        << QByteArray("ABCDEFGHIJ") << 0u << (0x44434241u ^ 0x48474645u ^ 0x0000494Au);
    QTest::newRow("an odd number of words") << QByteArray("ABCDEFGHIJKL") << 0u << (0x44434241u ^ 0x48474645u ^ 0x4C4B4A49u);
}

void TestCabinetWriter::checksum()
{
    QFETCH(QByteArray, data);
    QFETCH(quint32, seed);
    QFETCH(quint32, sum);
    QCOMPARE(blockChecksum(data.constData(), int(data.size()), seed), sum);
}

void TestCabinetWriter::singleCabinet_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<Compression>("compression");
    QTest::newRow("a file without bytes") << Files{{QStringLiteral("empty.txt"), {}}} << Compression::MsZip;
    QTest::newRow("exactly one block")
        << Files{{QStringLiteral("block.bin"), noiseBytes(kBlockBytes, 1)}} << Compression::MsZip;
    QTest::newRow("one block and a byte")
        << Files{{QStringLiteral("block.bin"), noiseBytes(kBlockBytes + 1, 2)}} << Compression::MsZip;
    QTest::newRow("names with blanks and beyond ASCII")
        << Files{{QStringLiteral("Price list 2026.txt"), textBytes(5000, 3)},
                 {QStringLiteral("Ärger über Öl — 価格.txt"), textBytes(7000, 4)}}
        << Compression::MsZip;
    QTest::newRow("many files") << manySmallFiles(300, 5) << Compression::MsZip;
    QTest::newRow("text, noise and empty files between")
        << Files{{QStringLiteral("a.txt"), textBytes(300000, 6)},
                 {QStringLiteral("b.bin"), {}},
                 {QStringLiteral("c.bin"), noiseBytes(200000, 7)},
                 {QStringLiteral("d.bin"), noiseBytes(1, 8)},
                 {QStringLiteral("e.bin"), {}}}
        << Compression::MsZip;
    QTest::newRow("stored") << manySmallFiles(50, 9) << Compression::None;
}

void TestCabinetWriter::singleCabinet()
{
    QFETCH(Files, files);
    QFETCH(Compression, compression);
    QTemporaryDir dir;
    const auto entries = prepare(dir.filePath(QStringLiteral("in")), files);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    CabinetSetLayout layout = layoutIn(dir.filePath(QStringLiteral("out")), false);
    layout.compression = compression;

    Error error;
    const auto written = take(writeCabinets(entries, layout), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(written.size(), size_t(1));
    QCOMPARE(QFileInfo(written[0].path).size(), written[0].bytes);
    // Nothing but the cabinet is left beside it.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Set1.CAB")});
    checkExtracts(written[0].path, dir.filePath(QStringLiteral("x")), files);
}

// Bytes deflate cannot shrink are stored as they are, and only those: a
// photograph's bytes cost their size and a few bytes a block, text and
// repeats are still deflated.
void TestCabinetWriter::blockForms_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<BlockForm>("form"); // of every block
    QTest::newRow("noise, whole blocks and a short one")
        << Files{{QStringLiteral("photo.jpg"), noiseBytes(3 * kBlockBytes + 5000, 30)}} << BlockForm::Stored;
    QTest::newRow("text") << Files{{QStringLiteral("list.txt"), textBytes(3 * kBlockBytes, 31)}} << BlockForm::Deflated;
    // Nothing repeats here, but five bits of every eight are enough.
    QTest::newRow("text from a small alphabet, without repeats")
        << Files{{QStringLiteral("letters.txt"), letterBytes(2 * kBlockBytes + 3000, 35)}} << BlockForm::Deflated;
    // Every byte value is about as common as any other in these, yet
    // back-references shrink them.
    QTest::newRow("noise repeated every 8000 bytes")
        << Files{{QStringLiteral("tiles.bin"), repeatedNoise(8000, 12, 32)}} << BlockForm::Deflated;
    QTest::newRow("a noise file packed twice, the copy reaching into the next block")
        << Files{{QStringLiteral("a.bin"), noiseBytes(20000, 34)}, {QStringLiteral("b.bin"), noiseBytes(20000, 34)}}
        << BlockForm::Deflated;
    // A copy a whole block back lies beyond deflate's reach.
    QTest::newRow("a noise file packed twice, one block apart")
        << Files{{QStringLiteral("a.bin"), noiseBytes(kBlockBytes, 33)},
                 {QStringLiteral("b.bin"), noiseBytes(kBlockBytes, 33)}}
        << BlockForm::Stored;
}

void TestCabinetWriter::blockForms()
{
    QFETCH(Files, files);
    QFETCH(BlockForm, form);
    QTemporaryDir dir;
    const auto entries = prepare(dir.filePath(QStringLiteral("in")), files);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    const CabinetSetLayout layout = layoutIn(dir.filePath(QStringLiteral("out")), false);
    Error error;
    const auto written = take(writeCabinets(entries, layout), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(written.size(), size_t(1));
    const QList<DataBlock> blocks = dataBlocks(written[0].path);
    qint64 total = 0;
    for (const NamedBytes &f : files)
        total += f.bytes.size();
    QCOMPARE(blocks.size(), int((total + kBlockBytes - 1) / kBlockBytes));
    qint64 uncompressed = 0;
    qint64 stored = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        uncompressed += blocks[i].uncompressed;
        stored += blocks[i].bytes;
        QVERIFY2(blocks[i].form == form, qPrintable(QStringLiteral("block %1").arg(i)));
    }
    QCOMPARE(uncompressed, total);
    if (form == BlockForm::Stored)
        QCOMPARE(stored, total + 7 * blocks.size());
    else
        QVERIFY2(stored < total, qPrintable(QStringLiteral("%1 bytes for %2").arg(stored).arg(total)));
    checkExtracts(written[0].path, dir.filePath(QStringLiteral("x")), files);
}

void TestCabinetWriter::spannedSet_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("reserve");
    QTest::addColumn<QString>("spanning"); // a file that must lie in more than one cabinet
    QTest::addColumn<Compression>("compression");
    QTest::addColumn<QString>("whole"); // a file that must lie in one cabinet only; may be empty
    QTest::newRow("one file larger than a disk")
        << Files{{QStringLiteral("setup.lst"), textBytes(1000, 10)},
                 {QStringLiteral("big picture.jpg"), noiseBytes(150000, 11)},
                 {QStringLiteral("main.mdb"), textBytes(20000, 12)}}
        << qint64(40000) << 0 << QStringLiteral("big picture.jpg") << Compression::MsZip << QString();
    QTest::newRow("many small files and a large one")
        << (manySmallFiles(200, 13) + Files{{QStringLiteral("zz.bin"), noiseBytes(100000, 14)}}) << qint64(30000)
        << 0 << QStringLiteral("zz.bin") << Compression::MsZip << QString();
    // Text, which deflate codes by references to what came before: the set
    // extracts only when every block refers to nothing its reader does not
    // hold (a block of another folder, or the stale rest of a short block).
    // The copy of a.txt after the cut is the likeliest to be coded against
    // history the reader does not have.
    QTest::newRow("compressed text, a file repeated after the cut")
        << Files{{QStringLiteral("a.txt"), textBytes(400000, 40)},
                 {QStringLiteral("b.txt"), textBytes(5000, 41)},
                 {QStringLiteral("c.txt"), textBytes(400000, 40)},
                 {QStringLiteral("d.txt"), textBytes(5000, 41)}}
        << qint64(20000) << 0 << QStringLiteral("a.txt") << Compression::MsZip << QString();
    QTest::newRow("reserved header room")
        << Files{{QStringLiteral("Panoscreen"), noiseBytes(250000, 15)}} << qint64(60000) << 6144
        << QStringLiteral("Panoscreen") << Compression::MsZip << QString();
    // Stored blocks have known sizes: a cabinet's header with the next
    // cabinet's names is 51 bytes ("Set2.CAB", "Disk2"), a folder 8, a file
    // record 16 and its name, a data block 8 and its bytes.
    // The split falls in the block after a.bin's last: a.bin ends exactly
    // where the split block starts, so it is whole in the first cabinet and
    // never listed as continued.
    QTest::newRow("a file ending exactly at the split")
        << Files{{QStringLiteral("a.bin"), noiseBytes(2 * kBlockBytes, 16)}, {QStringLiteral("b.bin"), noiseBytes(100000, 17)}}
        << qint64(51 + 8 + 2 * 22 + 2 * (8 + kBlockBytes) + 8 + 1000) << 0 << QStringLiteral("b.bin") << Compression::None
        << QStringLiteral("a.bin");
    // The second block would fit whole with 4 bytes to spare, too few for
    // the next block's record: it must be split, not fill the cabinet.
    QTest::newRow("a block leaving less than the end reserve")
        << Files{{QStringLiteral("a.bin"), noiseBytes(100000, 18)}}
        << qint64(51 + 8 + 22 + 2 * (8 + kBlockBytes) + 4) << 0 << QStringLiteral("a.bin") << Compression::None
        << QString();
}

void TestCabinetWriter::spannedSet()
{
    QFETCH(Files, files);
    QFETCH(qint64, limit);
    QFETCH(int, reserve);
    QFETCH(QString, spanning);
    QFETCH(Compression, compression);
    QFETCH(QString, whole);
    QTemporaryDir dir;
    const auto entries = prepare(dir.filePath(QStringLiteral("in")), files);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    CabinetSetLayout layout = layoutIn(dir.filePath(QStringLiteral("out")), true);
    layout.maxCabinetBytes = limit;
    layout.reservedHeaderBytes = reserve;
    layout.compression = compression;
    layout.setId = 0x2B2B;

    Error error;
    const auto written = take(writeCabinets(entries, layout), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QVERIFY(written.size() > 1);
    int holding = 0;
    int holdingWhole = 0;
    for (const WrittenCabinet &c : written) {
        QVERIFY2(c.bytes <= limit, qPrintable(c.path));
        QCOMPARE(QFileInfo(c.path).size(), c.bytes);
        QCOMPARE(c.setId, quint16(0x2B2B));
        if (c.names.contains(spanning))
            ++holding;
        if (c.names.contains(whole))
            ++holdingWhole;
    }
    QVERIFY(holding > 1);
    if (!whole.isEmpty())
        QCOMPARE(holdingWhole, 1);
    checkExtracts(written[0].path, dir.filePath(QStringLiteral("x")), files);
}

void TestCabinetWriter::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("gone.bin");
    QTest::newRow("no such destination") << QStringLiteral("destination") << QStringLiteral("nowhere");
    QTest::newRow("one cabinet too small") << QStringLiteral("one cabinet") << QStringLiteral("1 cabinet");
    QTest::newRow("limit below a header") << QStringLiteral("tiny limit") << QStringLiteral("no room");
    QTest::newRow("a file growing while packed") << QStringLiteral("grows") << QStringLiteral("a.bin\" became longer");
    QTest::newRow("a file shrinking while packed") << QStringLiteral("shrinks") << QStringLiteral("a.bin\" became shorter");
    QTest::newRow("the next file growing before it is read") << QStringLiteral("next grows")
                                                              << QStringLiteral("b.bin\" became longer");
}

void TestCabinetWriter::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, named);
    QTemporaryDir dir;
    auto entries = prepare(dir.filePath(QStringLiteral("in")),
                           Files{{QStringLiteral("a.bin"), noiseBytes(100000, 20)}, {QStringLiteral("b.bin"), noiseBytes(10, 21)}});
    QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    bool numbered = true;
    qint64 limit = 0;
    if (fault == QLatin1String("missing"))
        entries.push_back({dir.filePath(QStringLiteral("in/gone.bin")), QStringLiteral("gone.bin")});
    else if (fault == QLatin1String("destination"))
        out = dir.filePath(QStringLiteral("in/a.bin/nowhere")); // below a file: cannot be made
    else if (fault == QLatin1String("one cabinet"))
        numbered = false, limit = 50000;
    else if (fault == QLatin1String("tiny limit"))
        limit = 100;
    CabinetSetLayout layout = layoutIn(out, numbered);
    layout.maxCabinetBytes = limit;
    // Another program writing a file while it is packed, after the first block.
    if (fault.contains(QLatin1String("grows")) || fault == QLatin1String("shrinks")) {
        const QString changed = dir.filePath(fault == QLatin1String("next grows") ? QStringLiteral("in/b.bin")
                                                                                : QStringLiteral("in/a.bin"));
        layout.progress = [changed, fault, done = false](qint64) mutable {
            if (done)
                return;
            done = true;
            QFile f(changed);
            if (fault == QLatin1String("shrinks"))
                f.resize(40000);
            else if (f.open(QIODevice::Append))
                f.write("more");
        };
    }

    Error error;
    const auto written = take(writeCabinets(entries, layout), &error);
    QVERIFY(error);
    QVERIFY2(error.description.contains(named), qPrintable(error.description));
    // A failed run leaves no cabinet behind.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCabinetWriter::refusedSpillOrCommit_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("bytes");   // of the one file packed, stored
    QTest::addColumn<QString>("cause"); // what the message says of the cause
    // The disk full while the data waits in the spill file beside the
    // cabinet, at the write seam and for real (a file size limit), with a
    // block the spill file would hold back in its buffer and with one it
    // writes at once; then the spilled cabinet's commit refused: its name is
    // a folder's, which the rename into place cannot take.
    QTest::newRow("spill, the disk full") << QStringLiteral("spill") << 100000
                                          << QStringLiteral("There is not enough space on the disk to write");
    QTest::newRow("spill, past a file size limit, one small block")
        << QStringLiteral("spill limit") << 5000 << QStringLiteral("could not be written: File too large.");
    QTest::newRow("spill, past a file size limit, large blocks")
        << QStringLiteral("spill limit") << 100000 << QStringLiteral("could not be written: File too large.");
    QTest::newRow("commit, the name a folder's") << QStringLiteral("commit") << 100000
                                                 << QStringLiteral("is a folder, not a file.");
}

// A cabinet of a limited set is written in two steps, its data first into
// a spill file beside it, then its tables and that data into the cabinet,
// which is committed. A refusal at either is reported, naming the cabinet
// and the cause, and leaves no cabinet of the run.
void TestCabinetWriter::refusedSpillOrCommit()
{
    QFETCH(QString, refused);
    QFETCH(int, bytes);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const auto entries = prepare(dir.filePath(QStringLiteral("in")), Files{{QStringLiteral("a.bin"), noiseBytes(bytes, 30)}});
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    CabinetSetLayout layout = layoutIn(out, true);
    layout.maxCabinetBytes = 1 << 20;
    layout.compression = Compression::None;
    const QString cabinet = layout.cabinetPath(1);
    if (refused == QLatin1String("commit"))
        QVERIFY(writeFile(cabinet + QStringLiteral("/kept.txt"), "the user's"));

    QString said;
    if (refused == QLatin1String("spill limit")) {
        // Less than the data: the spill file meets the limit first.
        const test::LimitedRun run = test::runResultWithFileSizeLimit(bytes / 2, [&]() -> Result<void> {
            const auto written = writeCabinets(entries, layout);
            return written ? Result<void>() : Result<void>(written.error());
        });
        QVERIFY2(run.exited && run.status == 1, qPrintable(run.report));
        said = run.report;
    } else {
        int writes = 0;
        if (refused == QLatin1String("spill"))
            platform::writecalls::setHook([&](platform::writecalls::Step step, const QString &path) {
                // The first write for the cabinet is its data's, into the spill file.
                return step == platform::writecalls::Step::Write && path == cabinet && ++writes == 1 ? ENOSPC : 0;
            });
        qint64 packed = 0;
        layout.progress = [&packed](qint64 done) { packed = done; };
        const auto written = writeCabinets(entries, layout);
        platform::writecalls::setHook({});
        QVERIFY2(!written, "the set was written");
        said = written.error().description;
        // A refused spill stops the run at its block, not once all is read.
        if (refused == QLatin1String("spill"))
            QVERIFY2(packed < bytes, qPrintable(QString::number(packed)));
    }
    QVERIFY2(said.contains(QDir::toNativeSeparators(cabinet)) && said.contains(cause), qPrintable(said));
    const QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (refused == QLatin1String("commit")) {
        QCOMPARE(left, QStringList{QStringLiteral("Set1.CAB")});
        QCOMPARE(QDir(cabinet).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("kept.txt")});
    } else {
        QCOMPARE(left, QStringList());
    }
}

QTEST_GUILESS_MAIN(TestCabinetWriter)
#include "tst_cabinetwriter.moc"
