// A long-binary value read in pieces: whole (readBlob), through a reader
// (openBlob) a piece at a time, and through a stream, whose device on
// another thread takes the bytes while they arrive.

#include "platform/db/BlobStream.h"
#include "platform/db/Database.h"
#include "platform/testsupport/Results.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <future>
#include <optional>

using namespace kv::db;

namespace {

const QByteArray kKey("TestKeyLettersAb");
constexpr int kPageBytes = 4096;

// Bytes no two pages of which are alike, so a piece read from the wrong
// place or twice shows.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// What a device gives when read in pieces of `piece` bytes to its end, or
// nullopt when a read fails.
std::optional<QByteArray> readInPieces(QIODevice &device, qint64 piece)
{
    QByteArray all;
    QByteArray buffer(piece, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), piece);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return all;
        all.append(buffer.constData(), n);
    }
}

std::optional<int> cacheSize(Database &db)
{
    const auto pages = db.scalar(QStringLiteral("PRAGMA cache_size"));
    return pages ? std::optional<int>(pages->toInt()) : std::nullopt;
}

} // namespace

class TestBlobRead : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Error error;
        m_db = kv::test::take(Database::create(m_dir->filePath(QStringLiteral("blobs.mdb")), kKey), &error);
        QVERIFY2(m_db, qPrintable(error.description));
        QVERIFY(m_db->execute(QStringLiteral("CREATE TABLE Thing (Code INTEGER PRIMARY KEY AUTOINCREMENT, Pic BLOB, "
                                             "Qty INTEGER)")));
        // Opened again shared, so that a second connection can write.
        const QString path = m_db->path();
        m_db.reset();
        m_db = kv::test::take(Database::open(path, OpenOptions{false, false, kKey}), &error);
        QVERIFY2(m_db, qPrintable(error.description));
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void readsTheValue_data()
    {
        QTest::addColumn<QVariant>("stored"); // what the row holds; invalid: no such row
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("error");

        QTest::newRow("empty") << QVariant(QByteArray("")) << QStringLiteral("Pic") << 0;
        QTest::newRow("Null") << QVariant() << QStringLiteral("Pic") << 0;
        QTest::newRow("one byte") << QVariant(QByteArray("x")) << QStringLiteral("Pic") << 0;
        // Many pages and many of the stream's pieces, ending inside both.
        QTest::newRow("large, across many pages")
            << QVariant(patterned(300 * kPageBytes + 777)) << QStringLiteral("Pic") << 0;
        // A photograph's size, read into a buffer whose start is moved to a
        // huge page's boundary: the bytes must land where the array says.
        QTest::newRow("megabytes, ending inside a huge page")
            << QVariant(patterned(5 * 1024 * 1024 + 333)) << QStringLiteral("Pic") << 0;
        QTest::newRow("exactly one huge page")
            << QVariant(patterned(2 * 1024 * 1024)) << QStringLiteral("Pic") << 0;
        QTest::newRow("exactly one stream piece")
            << QVariant(patterned(BlobStream::kPieceBytes)) << QStringLiteral("Pic") << 0;
        QTest::newRow("the row is not there") << QVariant(QMetaType(QMetaType::QByteArray)) << QStringLiteral("Pic")
                                              << int(ErrNoCurrentRecord);
        QTest::newRow("a number, not a long binary") << QVariant(QByteArray("abc")) << QStringLiteral("Qty")
                                                     << int(ErrEngine);
        QTest::newRow("no such column") << QVariant(QByteArray("abc")) << QStringLiteral("Nothing") << int(ErrEngine);
    }

    void readsTheValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, column);
        QFETCH(int, error);
        const bool missingRow = error == ErrNoCurrentRecord;
        qint64 code = 424242;
        if (!missingRow) {
            QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Thing (Pic, Qty) VALUES (?, 7)"), {stored}));
            code = m_db->lastInsertRowId();
        }
        const QByteArray expected = stored.toByteArray();
        const bool isNull = stored.isNull();

        // Whole.
        const auto whole = m_db->readBlob(QStringLiteral("Thing"), column, code);
        if (error) {
            QVERIFY(!whole);
            QCOMPARE(m_db->lastError().number, error);
            QVERIFY(!m_db->lastError().description.isEmpty());
        } else {
            QVERIFY2(whole, qPrintable(m_db->lastError().description));
            QCOMPARE(*whole, expected);
            QCOMPARE(whole->isNull(), isNull);
        }

        // Through a reader, in pieces that fall across the pages.
        {
            auto reader = m_db->openBlob(QStringLiteral("Thing"), column, code);
            if (error) {
                QVERIFY(!reader);
                QCOMPARE(m_db->lastError().number, error);
            } else {
                QVERIFY(reader);
                QCOMPARE(reader->isNull(), isNull);
                QCOMPARE(reader->size(), expected.size());
                QByteArray pieces(expected.size(), Qt::Uninitialized);
                for (qint64 at = 0; at < reader->size(); at += 3001)
                    QVERIFY(reader->read(at, pieces.data() + at, std::min<qint64>(3001, reader->size() - at)));
                QCOMPARE(pieces, expected);
                // Past the end is refused without touching the buffer.
                char spare[2] = {'a', 'b'};
                QVERIFY(!reader->read(reader->size() - 1, spare, 2));
                QCOMPARE(spare[0], 'a');
            }
        }

        // Read on this thread while a device takes the bytes on another:
        // the bytes there, and the whole value here.
        auto stream = BlobStream::open(*m_db, QStringLiteral("Thing"), column, code);
        if (error) {
            QVERIFY(!stream);
            QCOMPARE(m_db->lastError().number, error);
        } else {
            QVERIFY(stream);
            QCOMPARE(stream->size(), expected.size());
            auto device = stream->device();
            auto streamed = std::async(std::launch::async, [&device] { return readInPieces(*device, 1000); });
            const auto read = stream->read();
            QVERIFY(read);
            QCOMPARE(read.value(), expected);
            QCOMPARE(read.value().isNull(), isNull);
            QCOMPARE(streamed.get(), std::optional<QByteArray>(expected));
            QCOMPARE(device->size(), expected.size());
            if (expected.size() > 10) {
                // The device is random-access: a reader may go back.
                QVERIFY(device->seek(expected.size() - 10));
                QCOMPARE(device->read(10), expected.right(10));
            }
            QVERIFY(!stream->read()); // once only
            // A device outlives its stream.
            stream.reset();
            if (expected.size() > 0) {
                QVERIFY(device->seek(0));
                QCOMPARE(device->read(1), expected.left(1));
            }
        }
        // The connection is the caller's again, and works.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Thing")).value_or(-1).toInt(), missingRow ? 0 : 1);
    }

    // A stream given up unread ends its device's reads with an error rather
    // than leaving them waiting, and frees the connection.
    void streamNotReadEndsItsDevices()
    {
        const QByteArray bytes = patterned(3 * BlobStream::kPieceBytes);
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Thing (Pic) VALUES (?)"), {bytes}));
        const qint64 code = m_db->lastInsertRowId();
        auto stream = BlobStream::open(*m_db, QStringLiteral("Thing"), QStringLiteral("Pic"), code);
        QVERIFY(stream);
        auto device = stream->device();
        auto streamed = std::async(std::launch::async, [&device] { return readInPieces(*device, 1000); });
        stream.reset();
        QVERIFY(!streamed.get());
        QCOMPARE(m_db->readBlob(QStringLiteral("Thing"), QStringLiteral("Pic"), code).value_or(QByteArray()), bytes);
    }

    // A reader leaves the connection as it found it: its page cache the
    // size it was, no read transaction held once it is gone, and a
    // transaction of the caller's untouched.
    void connectionIsLeftAsItWas()
    {
        const QByteArray bytes = patterned(50 * kPageBytes);
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO Thing (Pic) VALUES (?)"), {bytes}));
        const qint64 code = m_db->lastInsertRowId();
        for (const int pages : {500, -2000}) {
            QVERIFY(m_db->execute(QStringLiteral("PRAGMA cache_size = %1").arg(pages)));
            QCOMPARE(m_db->readBlob(QStringLiteral("Thing"), QStringLiteral("Pic"), code).value_or(QByteArray()), bytes);
            QCOMPARE(cacheSize(*m_db), pages);
            auto stream = BlobStream::open(*m_db, QStringLiteral("Thing"), QStringLiteral("Pic"), code);
            QVERIFY(stream);
            QVERIFY(stream->read());
            QCOMPARE(cacheSize(*m_db), pages);
        }

        // Another connection commits once the reader is gone.
        {
            auto reader = m_db->openBlob(QStringLiteral("Thing"), QStringLiteral("Pic"), code);
            QVERIFY(reader);
        }
        Error error;
        auto other = kv::test::take(Database::open(m_db->path(), OpenOptions{false, false, kKey}), &error);
        QVERIFY2(other, qPrintable(error.description));
        QVERIFY2(other->execute(QStringLiteral("UPDATE Thing SET Qty = 3 WHERE Code = ?"), {code}),
                 qPrintable(other->lastError().description));

        // Inside a transaction: the value as changed there, and the
        // transaction still open with its change after the read.
        const QByteArray changed = patterned(20 * kPageBytes + 5).toBase64();
        QVERIFY(m_db->beginTransaction());
        QVERIFY(m_db->execute(QStringLiteral("UPDATE Thing SET Pic = ? WHERE Code = ?"), {changed, code}));
        QCOMPARE(m_db->readBlob(QStringLiteral("Thing"), QStringLiteral("Pic"), code).value_or(QByteArray()), changed);
        QCOMPARE(cacheSize(*m_db), -2000);
        QVERIFY(m_db->inTransaction());
        QVERIFY(m_db->rollback());
        QCOMPARE(m_db->readBlob(QStringLiteral("Thing"), QStringLiteral("Pic"), code).value_or(QByteArray()), bytes);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestBlobRead)
#include "tst_blobread.moc"
