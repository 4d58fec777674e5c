/*
 * Tests that inserting a picture for the current item stores a scaled JPEG thumbnail in its
 * ItemMaster row and refills the explorer list once, and that a failed insert stores nothing and
 * refills nothing. Each test gets a fresh main database holding one catalogue, one category and
 * one item. The item is made current before the recording explorer is built on the state. The
 * scripted UI collects any message the insert shows, and the tests read those messages.
 */
#include "catalogue-db/testsupport/Pictures.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/explorer/ThumbnailStorage.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Decodes the stored bytes as JPEG; an empty size means the bytes did not decode.
QSize sizeOfJpeg(const QByteArray &bytes)
{
    return QImage::fromData(bytes, "JPEG").size();
}

} // namespace

class TestInsertImage : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole test object: every test's database, pictures and text
    // files are written under it.
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;
    std::unique_ptr<kv::test::RecordingExplorer> m_explorer; // its clicks are the list refills
    int m_item = 0;

    // Writes a picture of the given size and format into the temporary directory and returns its
    // path.
    QString picture(QSize size, const char *format = "jpeg") { return kv::test::writePicture(m_dir.path(), size, format); }

private slots:
    // Runs before every test, so each one starts with a new database, a single "Chair" item in
    // category "G" of catalogue "C", and zero recorded clicks.
    void init()
    {
        m_ui = std::make_unique<kv::test::ScriptedUi>();
        m_state = std::make_unique<kv::BuilderState>();
        QVERIFY(kv::test::openFreshMainDatabase(*m_state, m_dir.path()));
        auto &db = *m_state->gDB;
        m_item = kv::test::addItem(db, kv::test::addCategory(db, kv::test::addCatalog(db, QStringLiteral("C")),
                                                             QStringLiteral("G")),
                                   QStringLiteral("Chair"));
        // The item recordset is requeried so that it sees the item just added before the item code
        // is made current.
        m_state->rsItem->requery();
        m_state->gItemCode = m_item;
        m_explorer = std::make_unique<kv::test::RecordingExplorer>(*m_state);
    }
    // Releases in reverse order of creation; the explorer was built on the state, so it goes
    // before the state.
    void cleanup()
    {
        m_explorer.reset();
        m_state.reset();
        m_ui.reset();
    }

    void insertImageStoresThumbnailAndRefills()
    {
        auto &s = *m_state;
        s.gImageFile = picture({1024, 768});
        kv::InsertImage(*m_state, false);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_explorer->clicks, 1);
        QVERIFY(s.rsItem->hasCurrent());
        QCOMPARE(s.rsItem->value(QStringLiteral("Code")).toInt(), m_item);
        const auto stored = [&] {
            return s.gDB->scalar(QStringLiteral("SELECT Thumb FROM ItemMaster WHERE Code = ?"), {m_item})->toByteArray();
        };
        // A 1024x768 picture is scaled by 0.25 so its longer side is 256, giving 256x192.
        QCOMPARE(sizeOfJpeg(stored()), QSize(256, 192));

        // A second run replaces it.
        s.gImageFile = picture({300, 1000});
        kv::InsertImage(*m_state, false);
        // A 300x1000 picture is scaled by 256/1000, so 300 becomes 76.8, expected as 77; the
        // height is 256. The scratch file the insert uses must not remain in the directory
        // afterwards.
        QCOMPARE(sizeOfJpeg(stored()), QSize(77, 256));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("mytempfile.jpg"))));
    }

    // The keywords "good" and "text" are turned into real files by the test. An empty message
    // means no message may be shown; otherwise exactly one message must start with it. The item
    // offset moves the current code away from the real item.
    void insertImageFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("itemOffset");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file: nothing") << "" << 0 << "";
        QTest::newRow("missing file") << "missing.jpg" << 0 << "Error:";
        QTest::newRow("not a picture") << "text" << 0 << "Error:";
        QTest::newRow("unknown item") << "good" << 1000 << "Internal Error...";
    }
    void insertImageFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, itemOffset);
        QFETCH(QString, message);
        auto &s = *m_state;
        if (file == QLatin1String("good")) {
            file = picture({64, 64});
        } else if (file == QLatin1String("text")) {
            // A file with a picture extension whose content is plain text, so only decoding can
            // reject it.
            file = m_dir.filePath(QStringLiteral("notes.jpg"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("just words");
        } else if (!file.isEmpty()) {
            file = m_dir.filePath(file);
        }
        s.gImageFile = file;
        // An offset of 1000 points at an item code that was never added, while the picture itself
        // is valid.
        s.gItemCode = m_item + itemOffset;
        kv::InsertImage(*m_state, false);
        if (message.isEmpty()) {
            QVERIFY(m_ui->messages.isEmpty());
        } else {
            QCOMPARE(m_ui->messages.size(), 1);
            QVERIFY2(m_ui->messages[0].text.startsWith(message), qPrintable(m_ui->messages[0].text));
        }
        QCOMPARE(m_explorer->clicks, 0);
        // Whatever failed, the real item's thumbnail column must still be NULL.
        QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT length(Thumb) FROM ItemMaster WHERE Code = ?"), {m_item})->isNull(),
                 true);
    }
};

QTEST_GUILESS_MAIN(TestInsertImage)
#include "tst_insertimage.moc"
