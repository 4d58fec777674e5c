// The item window offscreen on a small catalogue file: what it shows, its
// copy buttons by the item's own catalogue, Order and Print, its clips'
// files, the hits of a search stepped through, and a filling that fails.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/AppPaths.h"
#include "platform/printing/PageContent.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "viewer/browse/frmMain.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/order/OrderForms.h"
#include "viewer/print/frmPrintOrder.h"
#include "windows/media/testsupport/FakePlayerWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::viewer;

// Each test builds a fresh database, temporary folder and scripted user interface in init(), and
// cleanup() checks that nothing was left unanswered or written behind.
class TestItemViewer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so each test starts from the same two catalogues, two categories and
    // four items.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        const QString path = kv::test::makeTemplate(m_dir->path());
        // The state's temporary path points at its own empty subfolder, so cleanup() can require
        // it to hold no files at the end.
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
        // The scripted UI takes the place of message boxes; cleanup() checks that no prompt went
        // unanswered and that no busy state was left open.
        m_ui = std::make_unique<kv::test::ScriptedUi>();
        m_s = std::make_unique<ViewerState>();
        m_s->gTempPath = m_temp;
        m_s->gDB = kv::test::openKeyed(path);
        QVERIFY(m_s->gDB);
        db::Database &db = *m_s->gDB;
        // Shop gets its copy permission and company texts below, while Closed keeps the defaults.
        // The rake under Closed is therefore the item whose catalogue forbids copying.
        m_shop = kv::test::addCatalog(db, QStringLiteral("Shop"));
        m_closed = kv::test::addCatalog(db, QStringLiteral("Closed"));
        m_tools = kv::test::addCategory(db, m_shop, QStringLiteral("Tools"));
        m_seeds = kv::test::addCategory(db, m_closed, QStringLiteral("Seeds"));
        // The saw has no part number argument, and only the hammer gets a picture, texts and a
        // price with cents.
        m_hammer = kv::test::addItem(db, m_tools, QStringLiteral("Hammer"), 12.5, QStringLiteral("H-1"));
        m_saw = kv::test::addItem(db, m_tools, QStringLiteral("Saw"), 7);
        m_drill = kv::test::addItem(db, m_tools, QStringLiteral("Drill"), 99.99, QStringLiteral("D-9"));
        m_rake = kv::test::addItem(db, m_seeds, QStringLiteral("Rake"), 3);
        // The address carries a CR LF between its two lines, and the print test looks for them
        // joined by a space.
        QVERIFY(db.execute(QStringLiteral("UPDATE CatalogMaster SET allowcopy = -1, compname = 'ACME Tools', "
                                          "address = 'Main St 1' || char(13) || char(10) || 'Springfield', "
                                          "telephone = '555-1', fax = '555-2', email = 'a@b.c', internetaddress = 'acme.example' "
                                          "WHERE Code = ?"),
                           {m_shop}));
        // A 1600 x 1200 picture is much larger than the window's picture box, so the tests can
        // tell a picture fitted to the box from one shown whole.
        QVERIFY(db.execute(QStringLiteral("UPDATE ItemMaster SET ItemDetails = 'Steel head', itemtext = 'Balanced.', "
                                          "imgoption = 1, Image = ? WHERE Code = ?"),
                           {kv::test::jpegOf({1600, 1200}, Qt::darkGreen), m_hammer}));
        // Reset for each test so that a flag set by one test, such as orderVisible or orders, does
        // not carry into the next.
        m_host = ItemViewerHost{};
        m_host.title = QStringLiteral("Kestovar Viewer");
        m_idle.clear();
        // Every on or off call the window makes to the host's idle show is recorded in order.
        m_host.idleShow = [this](bool on) { m_idle << on; };
    }
    void cleanup()
    {
        // The showers are cleared before the checks, so a failing check cannot leave a test's
        // shower in place for the next test.
        SetItemViewerShower({});
        frmPrintOrder::setShower({});
        QVERIFY(!m_ui->unanswered());
        QCOMPARE(m_ui->busyDepth, 0);
        // The scripted UI is torn down before the folder check, and the state, which holds the
        // open database, goes before the temporary folder it was opened from.
        m_ui.reset();
        // No picture or clip file is left behind.
        QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
        m_s.reset();
        m_dir.reset();
    }

    // The window lives in its own scope, so its destructor has run before the idle calls are
    // checked after the scope.
    void showsTheItem()
    {
        QList<bool> idleWhileOpen;
        {
            frmItemViewer w(*m_s, m_host, nullptr);
            // Taken right after construction, this shows that the constructor alone turned the
            // idle show off.
            idleWhileOpen = m_idle;
            auto filled = w.fill(m_hammer);
            QVERIFY(filled && filled.value());
            QCOMPARE(w.windowTitle(), QStringLiteral("Hammer"));
            QCOMPARE(test::child<QLabel>(w, "lblItemName")->text(), QStringLiteral("Hammer"));
            QCOMPARE(test::child<QLabel>(w, "lblPartno")->text(), QStringLiteral("Item No : H-1"));
            // The price is shown with two decimals: 12.5 in init appears as 12.50.
            QCOMPARE(test::child<QLabel>(w, "lblPrice")->text(), QStringLiteral("Price     : Rs 12.50"));
            // The item text is the details, a blank line, and then the item's own text.
            QCOMPARE(test::child<QPlainTextEdit>(w, "txtItemText")->toPlainText(), QStringLiteral("Steel head\n\nBalanced."));
            QCOMPARE(test::child<QLabel>(w, "lblCatalogName")->text(), QStringLiteral("Shop"));
            QCOMPARE(test::child<QLabel>(w, "lblCategoryName")->text(), QStringLiteral("Tools"));
            QCOMPARE(test::child<QLabel>(w, "lblTelephone")->text(), QStringLiteral("Tel: 555-1"));
            QCOMPARE(test::child<QLabel>(w, "lblInternetAddress")->text(), QStringLiteral("Internet: acme.example"));
            // With no clip set on the item, both clip buttons stay hidden.
            QVERIFY(test::child<QPushButton>(w, "cmdAudio")->isHidden() && test::child<QPushButton>(w, "cmdVideo")->isHidden());
            // Without search hits (nullptr), the counter and both stepping buttons stay hidden.
            QVERIFY(test::child<QLabel>(w, "lblSearch")->isHidden() && test::child<QPushButton>(w, "cmdSearchNext")->isHidden() &&
                    test::child<QPushButton>(w, "cmdSearchPrev")->isHidden());
            // The 1600 x 1200 picture decoded for its box, not whole.
            const QImage shown = test::child<ImagingBox>(w, "Imagx")->picture();
            QVERIFY(!shown.isNull());
            const QSize box = test::child<ImagingBox>(w, "Imagx")->size();
            // The picture fits inside the box on both sides and touches it on at least one side,
            // which means it was scaled to the box with its shape kept.
            QVERIFY(shown.width() <= box.width() && shown.height() <= box.height());
            QVERIFY(shown.width() == box.width() || shown.height() == box.height());

            // Larger: the picture takes the room and is decoded for it.
            w.show();
            // The resize must come after the window is exposed so that the resize event reaches
            // the layout.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QSize before = test::child<ImagingBox>(w, "Imagx")->size();
            w.resize(w.width() + 150, w.height() + 150);
            // QTRY is used because the new decode does not come back within the resize call
            // itself.
            QTRY_VERIFY(test::child<ImagingBox>(w, "Imagx")->picture().width() > shown.width());
            QCOMPARE(test::child<ImagingBox>(w, "Imagx")->size(), before + QSize(150, 150));
            // Smaller than allowed is held at the minimum.
            QCOMPARE(w.minimumSize(), QSize((7185 - 120) / 15, (7275 - 405) / 15));
        }
        // Only one call happened while the window was open (off), and the destructor added the
        // second (on).
        QCOMPARE(idleWhileOpen, QList<bool>{false});
        QCOMPARE(m_idle, (QList<bool>{false, true}));
    }

    // Opened from a read started before the window was made, the window can
    // show before its picture; the picture then arrives fitted to the box,
    // and a window resized meanwhile gets one decoded for its new box.
    void pictureArrivesAfterTheWindowShows()
    {
        // The first pass (0) leaves the window at its opening size. The second pass (150) resizes
        // it before the picture arrives, so the arriving decode must follow the new box.
        for (const int grow : {0, 150}) {
            // The read and the picture's decode start before the window exists, as the header's
            // startRead describes.
            auto start = frmItemViewer::startRead(*m_s, m_hammer, false);
            QVERIFY(start);
            frmItemViewer w(*m_s, m_host, nullptr);
            // Before filling, the picture box already has the size startRead decoded for, so the
            // first decode fits without a second one.
            QCOMPARE(test::child<ImagingBox>(w, "Imagx")->size(), frmItemViewer::openingPictureBox(false));
            // With WhenDecoded, fill returns without waiting for the picture. The texts are
            // checked straight after, while the picture may still be pending.
            auto filled = w.fill(std::move(start.value()), frmItemViewer::PictureArrival::WhenDecoded);
            QVERIFY(filled && filled.value());
            QCOMPARE(test::child<QLabel>(w, "lblItemName")->text(), QStringLiteral("Hammer"));
            w.show();
            if (grow)
                w.resize(w.width() + grow, w.height() + grow);
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Waits until the decode started by startRead has arrived and the window has taken it.
            QTRY_VERIFY(!w.picturePending());
            const QImage shown = test::child<ImagingBox>(w, "Imagx")->picture();
            QVERIFY(!shown.isNull());
            const QSize box = test::child<ImagingBox>(w, "Imagx")->size();
            QVERIFY(shown.width() <= box.width() && shown.height() <= box.height());
            QVERIFY(shown.width() == box.width() || shown.height() == box.height());
        }
    }

    // A blank part number, details and text, together with a hidden Order button set by the host.
    void nullTextsAndHiddenOrder()
    {
        // The saw never had an Image stored in init, and its imgoption is set to 2 here.
        QVERIFY(m_s->gDB->execute(QStringLiteral("UPDATE ItemMaster SET PartNo = NULL, ItemDetails = NULL, itemtext = NULL, "
                                                 "imgoption = 2 WHERE Code = ?"),
                                  {m_saw}));
        m_host.orderVisible = false;
        frmItemViewer w(*m_s, m_host, nullptr);
        auto filled = w.fill(m_saw);
        QVERIFY(filled && filled.value());
        // The label keeps its "Item No : " prefix even when the part number is NULL.
        QCOMPARE(test::child<QLabel>(w, "lblPartno")->text(), QStringLiteral("Item No : "));
        QCOMPARE(test::child<QPlainTextEdit>(w, "txtItemText")->toPlainText(), QString());
        QVERIFY(test::child<ImagingBox>(w, "Imagx")->picture().isNull());
        QVERIFY(test::child<QPushButton>(w, "cmdOrder")->isHidden());
    }

    // Copy permission follows the item's own catalogue, not whichever catalogue happens to be
    // open.
    void copyFollowsTheItemsCatalogue_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << QStringLiteral("hammer") << true;
        QTest::newRow("catalogue forbids") << QStringLiteral("rake") << false;
        // The orphan row uses the hammer, but its category is moved under a catalogue code that no
        // row has.
        QTest::newRow("catalogue row missing") << QStringLiteral("orphan") << false;
    }
    void copyFollowsTheItemsCatalogue()
    {
        QFETCH(QString, which);
        QFETCH(bool, allowed);
        qint64 code = which == QLatin1String("rake") ? m_rake : m_hammer;
        if (which == QLatin1String("orphan")) {
            // Foreign keys are turned off so the category can point at a catalogue that does not
            // exist.
            QVERIFY(m_s->gDB->execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
            QVERIFY(m_s->gDB->execute(QStringLiteral("UPDATE CategoryMaster SET CatalogCode = 777 WHERE Code = ?"), {m_tools}));
        }
        // A known clipboard text lets a refused copy be shown to have changed nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        frmItemViewer w(*m_s, m_host, nullptr);
        QVERIFY(w.fill(code));
        QCOMPARE(test::child<QPushButton>(w, "cmdCopyText")->isEnabled(), allowed);
        QCOMPARE(test::child<QPushButton>(w, "cmdCopyImage")->isEnabled(), allowed);
        w.cmdCopyText_Click();
        // A refused copy writes nothing to the clipboard and shows no message.
        if (!allowed) {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            QVERIFY(m_ui->messages.isEmpty());
            return;
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Steel head\n\nBalanced."));
        w.cmdCopyImage_Click();
        // The copied image is the picture as shown, at its fitted size, not the 1600 x 1200 stored
        // one.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), test::child<ImagingBox>(w, "Imagx")->picture().size());
        // Each copy shows one message, with an Information icon and the host's title.
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Item Text Copied to Clipboard"));
        QCOMPARE(m_ui->messages[1].text, QStringLiteral("Image Copied to Clipboard"));
        QCOMPARE(m_ui->messages[1].icon, ui::Icon::Information);
        QCOMPARE(m_ui->messages[1].title, QStringLiteral("Kestovar Viewer"));
    }

    void orderAndPrint()
    {
        // The host's PrintBorder is set, and the printed page is still expected to carry every
        // text below.
        m_host.printBorder = true;
        QList<qint64> ordered;
        QPointer<QWidget> orderParent;
        // With the host's orders set, Order has forms to add the item to, whereas a null pointer
        // makes Order do nothing.
        OrderForms forms(*m_s, nullptr, {});
        m_host.orders = &forms;
        // Answers the order dialog the moment it opens modally. It records the item code in the
        // state at that point and the dialog's parent, then rejects it.
        kv::test::whenModal(QStringLiteral("frmOrder"), [&](QWidget *dialog) {
            ordered << m_s->gItemCode;
            orderParent = dialog->parentWidget();
            static_cast<QDialog *>(dialog)->reject();
        });
        std::shared_ptr<const print::RecordedDocument> printed;
        // The print preview shower hands the recorded document back to the test instead of showing
        // it.
        frmPrintOrder::setShower([&printed](std::shared_ptr<const print::RecordedDocument> document, const QString &) {
            printed = std::move(document);
        });
        frmItemViewer w(*m_s, m_host, nullptr);
        QVERIFY(w.fill(m_hammer));
        QTest::mouseClick(test::child<QPushButton>(w, "cmdOrder"), Qt::LeftButton);
        QCOMPARE(ordered, QList<qint64>{m_hammer});
        QCOMPARE(orderParent.data(), &w);

        QTest::mouseClick(test::child<QPushButton>(w, "cmdPrint"), Qt::LeftButton);
        QVERIFY(printed);
        // The whole item prints on a single page.
        QCOMPARE(printed->pageCount(), 1);
        QStringList texts;
        for (const auto &placed : printed->page(0).placedTexts())
            texts << placed.text;
        // The placed texts are joined with spaces, so a line split over several placed texts can
        // still be found as one string.
        const QString all = texts.join(QLatin1Char(' '));
        for (const QString &expected :
             {QStringLiteral("ACME Tools"), QStringLiteral("Main St 1 Springfield"), QStringLiteral("Tel: 555-1   Fax: 555-2"),
              QStringLiteral("Shop - Tools"), QStringLiteral("Hammer"),
              QStringLiteral("Item No : H-1     Price     : Rs 12.50"), QStringLiteral("Balanced.")})
            QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral(" in ") + all));
    }

    void searchSteppingAndCounter()
    {
        // Three hits, and opening on the hammer shows "Item 1 of 3".
        SearchHits hits{{m_hammer, m_saw, m_drill}, 1};
        struct Seen {
            QString title, counter;
            bool previous, next;
        };
        QList<Seen> seen;
        QList<QString> script{QStringLiteral("next"), QStringLiteral("next"), QStringLiteral("previous"),
                              QStringLiteral("close")};
        // ViewItem calls this for each window it fills, in place of the modal show. The script
        // takes one action per window, and "next" or "previous" leads to the following window.
        SetItemViewerShower([&](frmItemViewer &w) {
            QVERIFY(w.isSearch() && test::child<QLabel>(w, "lblSearch")->isVisibleTo(&w));
            seen << Seen{w.windowTitle(), test::child<QLabel>(w, "lblSearch")->text(), test::child<QPushButton>(w, "cmdSearchPrev")->isEnabled(),
                         test::child<QPushButton>(w, "cmdSearchNext")->isEnabled()};
            const QString action = script.takeFirst();
            if (action == QLatin1String("next"))
                w.cmdSearchNext_Click();
            else if (action == QLatin1String("previous"))
                w.cmdSearchPrev_Click();
            else
                w.reject();
        });
        // A default host is used here, so the idle calls are not recorded for these windows.
        ViewItem(nullptr, *m_s, ItemViewerHost{}, m_hammer, &hits);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].title, QStringLiteral("Hammer"));
        QCOMPARE(seen[0].counter, QStringLiteral("Item  1   of   3"));
        // On the first hit only Next is on, in the middle hit both are on, and on the last hit
        // only Next is off.
        QVERIFY(!seen[0].previous && seen[0].next);
        QCOMPARE(seen[1].title, QStringLiteral("Saw"));
        QCOMPARE(seen[1].counter, QStringLiteral("Item  2   of   3"));
        QVERIFY(seen[1].previous && seen[1].next);
        QCOMPARE(seen[2].title, QStringLiteral("Drill"));
        QCOMPARE(seen[2].counter, QStringLiteral("Item  3   of   3"));
        QVERIFY(seen[2].previous && !seen[2].next);
        // The fourth window, reached by Previous from the drill, is the saw again, and the state's
        // item code is left on that last item shown.
        QCOMPARE(seen[3].title, QStringLiteral("Saw"));
        QCOMPARE(m_s->gItemCode, qint64(m_saw));

        // One hit: both stepping buttons off.
        SearchHits one{{m_rake}, 1};
        seen.clear();
        script = {QStringLiteral("close")};
        // With a single hit, neither stepping button is on.
        ViewItem(nullptr, *m_s, ItemViewerHost{}, m_rake, &one);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].counter, QStringLiteral("Item  1   of   1"));
        QVERIFY(!seen[0].previous && !seen[0].next);
    }

    // The audio comes from the database with its player hidden, while the video names a file
    // outside the database.
    void clipsPlayAndGoWithTheWindow()
    {
        QVERIFY(m_s->gDB->execute(QStringLiteral("UPDATE ItemMaster SET mmaudiofilename = '[Database Audio]', mmaudiotype = 'MP3', "
                                                 "Audio = ?, mmaudioshowplayer = 0, mmvideofilename = '/nowhere/clip.mid' "
                                                 "WHERE Code = ?"),
                                  {QByteArray("ID3 sound"), m_hammer}));
        QPointer<kv::test::FakePlayerWidget> player;
        QStringList calls;
        {
            frmItemViewer w(*m_s, m_host, nullptr);
            // The factory hands in a fake player that records the calls made to it; atEnd hands
            // over its call list when it ends.
            w.setPlayerFactory([&]() -> Result<std::unique_ptr<QObject>> {
                auto made = std::make_unique<kv::test::FakePlayerWidget>();
                player = made.get();
                made->atEnd = [&calls](const QStringList &c) { calls = c; };
                return std::unique_ptr<QObject>(std::move(made));
            });
            QVERIFY(w.fill(m_hammer));
            QVERIFY(!test::child<QPushButton>(w, "cmdAudio")->isHidden());
            QCOMPARE(test::child<QPushButton>(w, "cmdAudio")->text(), QStringLiteral("&Audio"));
            // The database audio is written into the temporary folder under a name built from its
            // type, so MP3 gives AudioTemp.MP3.
            QCOMPARE(w.audioFile(), QDir(m_temp).filePath(QStringLiteral("AudioTemp.MP3")));
            QVERIFY(QFile::exists(w.audioFile()));
            w.cmdAudio_Click();
            QVERIFY(player);
            QCOMPARE(player->FileName(), w.audioFile());
            // The player is made on the first clip play and told to play.
            QVERIFY(player->calls.contains(QStringLiteral("PlayMovie(false,true)")));
            // A clip the player cannot be told how to open is refused.
            w.cmdVideo_Click();
            // The refused video leaves the player still holding the audio. Its one message names
            // the clip's file.
            QCOMPARE(player->FileName(), w.audioFile());
            QCOMPARE(m_ui->messages.size(), 1);
            QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("clip.mid")));
        }
        // Destroying the window closed every clip in the player. cleanup() then checks that
        // AudioTemp.MP3 was removed.
        QVERIFY(calls.contains(QStringLiteral("CloseAll")));
    }

    // A fill that fails part way shows no window, reports the error, and still undoes everything
    // the window had done.
    void failureWhileFillingClosesTheWindow()
    {
        // The video's file cannot be written where the audio's was.
        QVERIFY(m_s->gDB->execute(QStringLiteral("UPDATE ItemMaster SET mmaudiofilename = '[Database Audio]', mmaudiotype = 'WAV', "
                                                 "Audio = ?, mmvideofilename = '[Database Video]', mmvideotype = 'AVI', Video = ? "
                                                 "WHERE Code = ?"),
                                  {QByteArray("RIFF"), QByteArray("RIFF"), m_hammer}));
        // A folder with the video's file name stops the video's file from being written, after the
        // audio's file has already been written.
        QVERIFY(QDir(m_temp).mkdir(QStringLiteral("VideoTemp.AVI")));
        int shown = 0;
        SetItemViewerShower([&shown](frmItemViewer &) { ++shown; });
        // Over the main window: its idle show is back on afterwards.
        frmMain main(*m_s);
        // The main window's idle show is off here, so the checks below show that it was turned
        // back on after the failure.
        main.SetIdleShowTimers(false);
        main.viewItem(m_hammer);
        // Both idle timers are running again once the failed window has gone.
        QVERIFY(test::child<QTimer>(main, "tShow")->isActive() &&
                test::child<QTimer>(main, "timeShowStart")->isActive());
        // The shower was never reached, because the window whose fill failed is not shown.
        QCOMPARE(shown, 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Kestovar Viewer"));
        QVERIFY(!m_ui->messages[0].text.isEmpty());
        // The audio written before the failure is gone with the window.
        QVERIFY(!QFile::exists(QDir(m_temp).filePath(QStringLiteral("AudioTemp.WAV"))));
        // Removes the blocking folder so the temporary folder is empty again.
        QVERIFY(QDir(m_temp).rmdir(QStringLiteral("VideoTemp.AVI")));

        // An item that is not there.
        main.viewItem(987654);
        // An item code with no row gives the "Internal Error..." message, and again no window is
        // shown.
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(m_ui->messages[1].text, QStringLiteral("Internal Error..."));
        QCOMPARE(shown, 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;
    // The state holds the open database and the temporary path, and it is reset before the folder
    // it points into.
    std::unique_ptr<ViewerState> m_s;
    QString m_temp;
    ItemViewerHost m_host;
    QList<bool> m_idle;
    // Row codes returned by the fixtures in init().
    int m_shop = 0, m_closed = 0, m_tools = 0, m_seeds = 0;
    int m_hammer = 0, m_saw = 0, m_drill = 0, m_rake = 0;
};

// Builds the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestItemViewer)
#include "tst_itemviewer.moc"
