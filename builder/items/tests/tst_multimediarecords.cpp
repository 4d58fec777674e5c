/*
 * Tests the functions that list, store and read an item's multimedia clip fields against a real
 * database kept in a temporary folder. init builds a fresh keyed database with two items in one
 * category, opens a recordset over ItemMaster ordered by code and places it on the first item.
 * Each test writes or reads through that recordset. It then checks the table with direct scalar
 * queries through field, so it sees what was stored rather than the recordset's buffer. cleanup
 * releases the recordset, the database and the folder in that order.
 */
#include "builder/items/MultimediaRecords.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using MultimediaData = catalogue::ClipFields;

namespace {

// The eleven column names in the order MultimediaFieldValues must yield them; storedRowReadsBack
// also lines its expected values up by this order.
const QStringList kElevenFields{
    QStringLiteral("mmaudiofilename"),    QStringLiteral("mmaudiotype"),       QStringLiteral("mmaudiobuttonlabel"),
    QStringLiteral("mmaudioshowplayer"),  QStringLiteral("mmvideofilename"),   QStringLiteral("mmvideotype"),
    QStringLiteral("mmvideobuttonlabel"), QStringLiteral("mmvideoshowplayer"), QStringLiteral("mmvideofullscreen"),
    QStringLiteral("mminccdrom"),         QStringLiteral("mminchtml"),
};

} // namespace

class TestMultimediaRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsAreWrittenInTheirOrder();
    void storedRowReadsBack_data();
    void storedRowReadsBack();
    void typeIsTheEndOfThePath_data();
    void typeIsTheEndOfThePath();
    void emptyRowReadsEmpty();
    void noCurrentRowWritesNothing();

private:
    QVariant field(const QString &name);

    // Owns the folder holding the database file, so it is released last in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    // Recordset over every ItemMaster row, left on m_item by init; the tests store, read and move
    // through it.
    std::unique_ptr<db::Recordset> m_rsItem;
    // Code of the item the tests write to; m_other is a second item whose columns must stay Null.
    int m_item = 0;
    int m_other = 0;
};

void TestMultimediaRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    const int category = test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("Music")), QStringLiteral("CDs"));
    m_item = test::addItem(*m_db, category, QStringLiteral("Album"));
    m_other = test::addItem(*m_db, category, QStringLiteral("Single"));
    QVERIFY(m_item > 0 && m_other > 0);
    // Ordering by code lets moveLast followed by moveNext in noCurrentRowWritesNothing step past
    // every row.
    m_rsItem = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
    QVERIFY(m_rsItem);
    // If the item cannot be found, every later store would land on the wrong row, so the test
    // stops here.
    QVERIFY(m_rsItem->findFirst(QStringLiteral("Code = ?"), {m_item}));
}

void TestMultimediaRecords::cleanup()
{
    // The recordset goes before the database and the database before the folder, since removing
    // the folder deletes the file both use.
    m_rsItem.reset();
    m_db.reset();
    m_dir.reset();
}

QVariant TestMultimediaRecords::field(const QString &name)
{
    // The column name is spliced in with arg because it cannot be a bound parameter; an absent
    // result becomes an invalid QVariant, which reads as an empty string and reports isNull.
    return m_db->scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?").arg(name), {m_item})
        .value_or(QVariant());
}

void TestMultimediaRecords::fieldsAreWrittenInTheirOrder()
{
    MultimediaData d;
    d.audioFileName = QStringLiteral("/m/a.wav");
    d.videoFileName = QStringLiteral("/v/b.avi");
    QStringList names;
    // Only the names are collected, so this test checks the order of the pairs and not their
    // values.
    for (const auto &[name, value] : items::MultimediaFieldValues(d))
        names << name;
    QCOMPARE(names, kElevenFields);
}

void TestMultimediaRecords::storedRowReadsBack_data()
{
    QTest::addColumn<bool>("ticked");

    // The two rows flip every Yes/No field, so each column is seen both set and clear, which
    // catches two columns written the wrong way round.
    QTest::newRow("boxes ticked") << true;
    QTest::newRow("boxes clear") << false;
}

void TestMultimediaRecords::storedRowReadsBack()
{
    QFETCH(bool, ticked);

    MultimediaData d;
    d.audioFileName = QStringLiteral("/home/ann/Music/song.mp3");
    // The leading and trailing blanks show that labels are not trimmed on the way in or out.
    d.audioButtonLabel = QStringLiteral("  Listen ");
    d.audioShowPlayer = ticked;
    d.videoFileName = QStringLiteral("/home/ann/Videos/tour.mpeg");
    d.videoButtonLabel = QStringLiteral("Watch the tour");
    d.videoShowPlayer = !ticked;
    d.videoFullScreen = ticked;
    d.incCDROM = ticked;
    d.incHTML = !ticked;
    const auto stored = items::StoreMultimediaData(*m_rsItem, d);
    QVERIFY2(stored, qPrintable(stored.error().description));
    // No edit mode left after storing means the update was finished rather than left pending on
    // the recordset.
    QCOMPARE(m_rsItem->editMode(), db::EditMode::None);

    // Yes/No fields hold -1 or 0; the labels are kept as typed.
    const int yes = ticked ? -1 : 0;
    const int no = ticked ? 0 : -1;
    // The type is the last three characters of the file name, upper-cased, so "tour.mpeg" gives
    // "PEG".
    const QVariantList expected{d.audioFileName, QStringLiteral("MP3"), d.audioButtonLabel, yes,
                                d.videoFileName, QStringLiteral("PEG"), d.videoButtonLabel, no,
                                yes,             yes,                   no};
    // Values are compared as strings, so a stored integer -1 matches the int expected whatever the
    // column's type.
    for (int i = 0; i < kElevenFields.size(); ++i)
        QCOMPARE(field(kElevenFields[i]).toString(), expected[i].toString());

    // The other item is untouched, and reading gives back what was stored.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT mmaudiofilename FROM ItemMaster WHERE Code = ?"), {m_other})
                 ->isNull(),
             true);
    // The item is found again so the read starts from the stored row, without relying on where
    // storing left the recordset.
    QVERIFY(m_rsItem->findFirst(QStringLiteral("Code = ?"), {m_item}));
    const MultimediaData back = items::ReadMultimediaData(*m_rsItem);
    QCOMPARE(back.audioFileName, d.audioFileName);
    QCOMPARE(back.audioButtonLabel, d.audioButtonLabel);
    QCOMPARE(back.audioShowPlayer, d.audioShowPlayer);
    QCOMPARE(back.videoFileName, d.videoFileName);
    QCOMPARE(back.videoButtonLabel, d.videoButtonLabel);
    QCOMPARE(back.videoShowPlayer, d.videoShowPlayer);
    QCOMPARE(back.videoFullScreen, d.videoFullScreen);
    QCOMPARE(back.incCDROM, d.incCDROM);
    QCOMPARE(back.incHTML, d.incHTML);
}

void TestMultimediaRecords::typeIsTheEndOfThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");

    // The type is at most the last three characters upper-cased: shorter paths give all of theirs,
    // and an empty path gives an empty type.
    QTest::newRow("no path") << "" << "";
    QTest::newRow("one character") << "w" << "W";
    QTest::newRow("two characters") << "av" << "AV";
    QTest::newRow("three characters") << "mp3" << "MP3";
    QTest::newRow("a path") << "/m/Bell.Wav" << "WAV";
}

void TestMultimediaRecords::typeIsTheEndOfThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, type);

    MultimediaData d;
    d.audioFileName = path;
    d.videoFileName = path;
    QVERIFY(items::StoreMultimediaData(*m_rsItem, d));
    QCOMPARE(field(QStringLiteral("mmaudiotype")).toString(), type);
    QCOMPARE(field(QStringLiteral("mmvideotype")).toString(), type);
    // The file name itself is kept exactly as given, letter case included.
    QCOMPARE(field(QStringLiteral("mmaudiofilename")).toString(), path);
}

void TestMultimediaRecords::emptyRowReadsEmpty()
{
    // A new item has no clip: Null texts and the Yes/No defaults.
    const MultimediaData d = items::ReadMultimediaData(*m_rsItem);
    // The column is Null in the table, yet reading gives empty strings and false flags.
    QVERIFY(field(QStringLiteral("mmaudiofilename")).isNull());
    QCOMPARE(d.audioFileName, QString());
    QCOMPARE(d.videoButtonLabel, QString());
    QVERIFY(!d.audioShowPlayer && !d.videoShowPlayer && !d.videoFullScreen && !d.incCDROM && !d.incHTML);
}

void TestMultimediaRecords::noCurrentRowWritesNothing()
{
    // Moving past the last row leaves the recordset with no current row.
    m_rsItem->moveLast();
    m_rsItem->moveNext();
    QVERIFY(!m_rsItem->hasCurrent());
    MultimediaData d;
    d.audioFileName = QStringLiteral("/m/a.wav");
    const auto stored = items::StoreMultimediaData(*m_rsItem, d);
    // Storing fails with a description instead of writing anywhere, and the count confirms that no
    // row got the file name.
    QVERIFY(!stored);
    QVERIFY(!stored.error().description.isEmpty());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE mmaudiofilename IS NOT NULL"))
                 ->toInt(),
             0);
}

// No widgets are made, so a main without a GUI is enough.
QTEST_GUILESS_MAIN(TestMultimediaRecords)
#include "tst_multimediarecords.moc"
