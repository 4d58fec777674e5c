// The viewer's main window offscreen on a catalogue file made by the
// catalogue fixtures: its loading, the catalogue and category lists, the
// item cards made by the shipped card library (a long category holding only
// a screen of card widgets), the banner, the idle show and the ways out.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/Twips.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/ColourButton.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/browse/ReadOnlyLook.h"
#include "viewer/browse/frmMain.h"
#include "viewer/browse/frmSplash.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/logic/ItemCards.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/OrderForms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::viewer;

namespace {

// The main window's controls, found by the names its design gives them.
QLabel *label(frmMain &w, const char *name)
{
    return test::child<QLabel>(&w, name);
}

QPushButton *button(frmMain &w, const char *name)
{
    return test::child<QPushButton>(&w, name);
}

QTimer *timer(frmMain &w, const char *name)
{
    return test::child<QTimer>(&w, name);
}

ImagingBox *pictureBox(frmMain &w, const char *name)
{
    return test::child<ImagingBox>(&w, name);
}

} // namespace

class TestViewerWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The card library is loaded from the program's folder.
        AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = kv::test::makeTemplate(m_dir->path());
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
        m_ui = std::make_unique<kv::test::ScriptedUi>();
    }
    void cleanup()
    {
        QVERIFY(!m_ui->unanswered());
        QCOMPARE(m_ui->busyDepth, 0);
        m_ui.reset();
        // Every picture taken out of the file went through its fixed-name
        // file, deleted once shown.
        QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
        m_dir.reset();
    }

    void browsing()
    {
        int tools = 0;
        {
            auto db = kv::test::openKeyed(m_path);
            QVERIFY(db);
            const int garden = kv::test::addCatalog(*db, QStringLiteral("Garden & Yard"));
            kv::test::addCatalog(*db, QStringLiteral("Kitchen"));
            tools = kv::test::addCategory(*db, garden, QStringLiteral("Tools"));
            kv::test::addCategory(*db, garden, QStringLiteral("Seeds"));
            for (int i = 0; i < 3; ++i)
                kv::test::addItem(*db, tools, QStringLiteral("Tool %1").arg(i), 12.5 + i, QStringLiteral("T-%1").arg(i));
            QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ?"), {kv::test::jpegOf({256, 128}, Qt::darkRed)}));
            QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET [Order] = -1, printcitemsperpage = 9 WHERE Code = ?"),
                                {tools}));
            QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET bannerimage = '[Database Image]', Banner = ? WHERE Code = ?"),
                                {kv::test::jpegOf({40, 20}, Qt::yellow), garden}));
        }
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        w.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
        const auto loaded = w.Form_Load();
        QVERIFY2(loaded, qPrintable(loaded.error().description));
        QVERIFY(loaded.value());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!s.rsCompany); // the load closed it

        QCOMPARE(w.catalogueButtons().size(), size_t(3));
        QCOMPARE(w.catalogueButtons()[1]->caption(), QStringLiteral("Garden & Yard"));
        QCOMPARE(w.catalogueButtons()[1]->text(), QStringLiteral("Garden && Yard"));
        QCOMPARE(w.catalogueButtons()[2]->caption(), QStringLiteral("Kitchen"));
        // An order form per catalogue, made once.
        const std::vector<QPointer<frmOrderForm>> prepared = w.orderForms().forms();
        QCOMPARE(prepared.size(), size_t(2));
        QVERIFY(prepared[0] && prepared[1]);
        QCOMPARE(s.gCatalogCode, qint64(0));
        QVERIFY(!button(w, "cmdPrint")->isEnabled() && !button(w, "cmdFind")->isEnabled() &&
                !button(w, "cmdSlideShow")->isEnabled());

        // A catalogue without categories: told, and the list stays.
        w.cmdSB_Click(2);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Categories Found..."));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);
        QCOMPARE(m_ui->messages[0].title, w.windowTitle());
        QCOMPARE(label(w, "lblHeader")->text(), QString());
        QCOMPARE(w.catalogueButtons().size(), size_t(3));

        // The catalogue: its categories, its name, its banner at its own size.
        w.cmdSB_Click(1);
        QCOMPARE(label(w, "lblHeader")->text(), QStringLiteral("Garden & Yard"));
        QCOMPARE(s.gOrderFormTitle, QStringLiteral("Order Form"));
        QCOMPARE(w.catalogueButtons().size(), size_t(1));
        QCOMPARE(w.categoryButtons().size(), size_t(3));
        QVERIFY(w.categoryButtons()[0]->isVisible());
        QCOMPARE(w.categoryButtons()[1]->caption(), QStringLiteral("Tools"));
        QVERIFY(pictureBox(w, "imgBannerx")->isVisible());
        QCOMPARE(pictureBox(w, "imgBannerx")->mode(), ImagingBox::Mode::NaturalSize);
        QCOMPARE(pictureBox(w, "imgBannerx")->picture().size(), QSize(40, 20));

        // A category without items.
        w.cmdCtg_Click(2);
        QCOMPARE(m_ui->messages.last().text, QStringLiteral("No Items Found..."));
        QVERIFY(w.cards().shownCards().isEmpty());
        QVERIFY(!button(w, "cmdPrint")->isEnabled());

        // The cards of a category.
        w.cmdCtg_Click(1);
        QVERIFY(!pictureBox(w, "imgBannerx")->isVisible());
        QCOMPARE(label(w, "lblHeader1")->text(), QStringLiteral("Tools"));
        QCOMPARE(s.gCategoryCode, qint64(tools));
        QVERIFY(w.openCategory().orderVisible);
        QCOMPARE(w.openCategory().itemsPerPage, 5);
        QVERIFY(button(w, "cmdPrint")->isEnabled() && button(w, "cmdFind")->isEnabled() &&
                button(w, "cmdSlideShow")->isEnabled());
        QCOMPARE(w.categoryButtons()[1]->colours()[0], w.catalogueButtons()[0]->colours()[0]);
        QCOMPARE(w.categoryButtons()[2]->colours(), w.categoryButtons()[0]->colours());
        const auto &cards = w.cards().shownCards();
        QCOMPARE(cards.size(), 3);
        QWidget *card = cards.value(1);
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->property("ItemName").toString(), QStringLiteral("Tool 1"));
        QCOMPARE(card->property("PartNo").toString(), QStringLiteral("T-1"));
        QCOMPARE(card->property("Price").toString(), QStringLiteral("Rs 13.50"));
        QCOMPARE(card->property("ImageSize").toInt(), 200);
        QVERIFY(card->property("OrderVisible").toBool());
        QCOMPARE(card->property("Picture").value<QImage>().size(), QSize(200, 100));
        // Cards touch, each 100 twips from the area's left.
        QCOMPARE(cards.value(1)->y() - cards.value(0)->y(), pixelsOfTwips(3240));
        QCOMPARE(card->x(), pixelsOfTwips(100));
        // Touching a card counts as activity; its item becomes the current one.
        // It opens the item in the item viewer.
        QList<qint64> viewed;
        SetItemViewerShower([&](frmItemViewer &viewer) { viewed << viewer.item().code; });
        // The start tick has looked: no activity since.
        w.timeShowStart_Timer();
        QVERIFY(!w.userActivity());
        QVERIFY(QMetaObject::invokeMethod(card, "ImageClick"));
        SetItemViewerShower({});
        QVERIFY(w.userActivity());
        QCOMPARE(s.gItemCode, card->property("Code").toLongLong());
        QCOMPARE(viewed, QList<qint64>{s.gItemCode});

        // Small pictures: the cards again, at the small size.
        test::child<QRadioButton>(&w, "optImg_0")->setChecked(true);
        QCOMPARE(w.cards().shownCards().value(0)->property("ImageSize").toInt(), 100);
        QCOMPARE(w.cards().shownCards().value(0)->property("Picture").value<QImage>().size(), QSize(100, 50));

        // Back to the catalogues: the list again, no new order forms.
        w.cmdCtg_Click(0);
        QCOMPARE(w.catalogueButtons().size(), size_t(3));
        QVERIFY(!w.categoryButtons()[0]->isVisible());
        QCOMPARE(s.gCatalogCode, qint64(0));
        QCOMPARE(s.gCategoryCode, qint64(0));
        QVERIFY(w.orderForms().forms() == prepared);
        QVERIFY(w.cards().shownCards().isEmpty());

        // Esc ends it.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // A long category holds a screen of card widgets, reused as it scrolls,
    // and the last card shows the last item.
    void longCategory()
    {
        constexpr int count = 5000;
        QVERIFY(addLongCategory(count, kv::test::jpegOf({64, 64}, Qt::gray)));
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        QVERIFY(showTheLongCategory(w));

        CardArea *area = &w.cards();
        // Shown from the first page; the whole list counted right after.
        QCOMPARE(area->count(), qint64(itemlist::ItemListModel::pageSize()));
        QVERIFY(!area->shownCards().isEmpty());
        QTRY_COMPARE(area->count(), qint64(count));
        QCOMPARE(area->scrollHeightPixels(), qint64(pixelsOfTwips(100 + (count + 1) * 3240.0)));
        // A screen's cards and one more on either side, made once and reused.
        const int perScreen = area->viewport()->height() / pixelsOfTwips(3240) + 2;
        area->scrollToRow(count / 3);
        const int widgets = area->cardWidgets();
        QVERIFY2(widgets <= perScreen + 2, qPrintable(QStringLiteral("%1 card widgets").arg(widgets)));
        for (qint64 row : {qint64(1234), qint64(count / 2), qint64(count - 2), qint64(0), qint64(77)})
            area->scrollToRow(row);
        QCOMPARE(area->cardWidgets(), widgets);
        QCOMPARE(area->shownCards().value(77)->property("ItemName").toString(), QStringLiteral("Item 77"));
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QWidget *last = area->shownCards().value(count - 1);
        QVERIFY(last);
        QCOMPARE(last->property("ItemName").toString(), QStringLiteral("Item %1").arg(count - 1));
        QCOMPARE(last->property("Price").toString(), QStringLiteral("Rs %1.00").arg(count - 1));
        QVERIFY(last->geometry().bottom() <= area->viewport()->height());
        QVERIFY(w.itemModel().cachedCount() <= kCardCacheRows);
        w.close();
    }

    // A catalogue damaged while a long category shows: the first read that
    // fails gives one message, whether it is a page of the list (scrolled
    // past the rows listed) or the cards' values of rows already listed
    // (scrolled within them), and the list has stopped reading by the time
    // it shows, so the cards asking for more while the box is up (a
    // message box runs its own event loop) read nothing. No card shows for
    // a row whose values could not be read: a card with an empty name and
    // price would stand for an item. That holds too for a row whose name was
    // read before the damage but whose price and picture have left the
    // cache since.
    void damagedFileUnderALongCategoryGivesOneMessage_data()
    {
        QTest::addColumn<bool>("listedFirst"); // every row listed and counted before the damage
        QTest::addColumn<bool>("scrolledFirst"); // the first rows' values gone from the cache before it
        QTest::newRow("scrolled past the rows listed") << false << false;
        QTest::newRow("scrolled within the rows listed") << true << false;
        QTest::newRow("scrolled back to rows whose values left the cache") << true << true;
    }
    void damagedFileUnderALongCategoryGivesOneMessage()
    {
        QFETCH(bool, listedFirst);
        QFETCH(bool, scrolledFirst);
        constexpr int count = 3000;
        QVERIFY(addLongCategory(count, kv::test::jpegOf({64, 64}, Qt::gray)));
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        QVERIFY(showTheLongCategory(w));
        CardArea *area = &w.cards();
        itemlist::ItemListModel &model = w.itemModel();
        QCOMPARE(model.rowCount(), itemlist::ItemListModel::pageSize());
        QVERIFY(model.isPartial());
        if (listedFirst) {
            QTRY_VERIFY(!model.isPartial());
            QTRY_COMPARE(area->count(), qint64(count));
        }
        QCOMPARE(area->shownCards().value(0)->property("ItemName").toString(), QStringLiteral("Item 0"));
        if (scrolledFirst) {
            for (int row = 100; row < count - 200; row += 100)
                area->scrollToRow(row);
            QVERIFY(model.cachedCount() <= kCardCacheRows);
        }
        const auto noBlankCard = [area] {
            for (auto it = area->shownCards().cbegin(); it != area->shownCards().cend(); ++it) {
                if (!it.value()->isVisible())
                    continue;
                const QString row = QString::number(it.key());
                QVERIFY2(!it.value()->property("ItemName").toString().isEmpty(), qPrintable(row));
                QVERIFY2(!it.value()->property("Price").toString().isEmpty(), qPrintable(row));
            }
        };

        QVERIFY(QFile::resize(m_path, 8192));
        bool pagingWhileShown = false;
        m_ui->whileShown = [&](const kv::test::ScriptedUi::Shown &) {
            pagingWhileShown = pagingWhileShown || model.canFetchMore({});
            area->scrollToRow(count - 1);
            QCoreApplication::processEvents();
        };
        area->scrollToRow((listedFirst ? count : model.rowCount()) - 1);
        QTRY_VERIFY(model.hasFailed());
        QCoreApplication::processEvents();
        // Scrolling on reads nothing and says nothing more.
        area->scrollToRow(model.rowCount() / 2);
        area->scrollToRow(model.rowCount() - 1);
        QCoreApplication::processEvents();
        m_ui->whileShown = nullptr;
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages[0].text));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QVERIFY(!pagingWhileShown);
        QCOMPARE(model.rowCount(), listedFirst ? count : itemlist::ItemListModel::pageSize());
        // The cards end where the list ends.
        QCOMPARE(area->count(), qint64(model.rowCount()));
        noBlankCard();
        area->scrollToRow(0);
        noBlankCard();
        // The first card is whole where its values stayed, else not shown.
        QCOMPARE(area->shownCards().value(0)->isVisible(), !scrolledFirst);
        if (!scrolledFirst)
            QCOMPARE(area->shownCards().value(0)->property("ItemName").toString(), QStringLiteral("Item 0"));
        QCOMPARE(m_ui->messages.size(), 1);
        w.close();
    }

    void noCatalogue()
    {
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        w.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
        const auto loaded = w.Form_Load();
        QVERIFY(loaded);
        QVERIFY(!loaded.value());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Cataloges Installed"));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    }

    void exitInTheSplash()
    {
        addCatalogue(QStringLiteral("Garden"));
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        w.onSplash = [](QDialog *splash) {
            QTimer::singleShot(0, splash, [splash] { static_cast<frmSplash *>(splash)->cmdExit->click(); });
        };
        const auto loaded = w.Form_Load();
        QVERIFY(loaded);
        QVERIFY(!loaded.value());
        QVERIFY(w.catalogueButtons().size() == 1);
    }

    // The splash shows the company row's texts and a small logo at its own size.
    void splash()
    {
        const QByteArray logo = kv::test::jpegOf({210, 210}, Qt::blue);
        auto db = kv::test::openKeyed(m_path);
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("DELETE FROM CompanyDefault")));
        QVERIFY(db->execute(QStringLiteral("INSERT INTO CompanyDefault (PGItemName, Title1, Logo) "
                                           "VALUES ('Acme Catalogue', 'Acme Ltd', ?)"),
                            {logo}));
        db.reset();
        ViewerState s;
        QVERIFY(open(s));
        frmSplash splash(s);
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("Acme Catalogue"));
        QCOMPARE(splash.lblCompanyProduct->text(), QStringLiteral("Acme Ltd"));
        QCOMPARE(splash.imgLogoImage->picture().size(), QSize(210, 210));
        QCOMPARE(splash.imgLogoImage->mode(), ImagingBox::Mode::NaturalSize);
    }

    // The idle show in the header while the catalogue list shows.
    void idleShow()
    {
        {
            auto db = kv::test::openKeyed(m_path);
            QVERIFY(db);
            const int garden = kv::test::addCatalog(*db, QStringLiteral("Garden"));
            const int tools = kv::test::addCategory(*db, garden, QStringLiteral("Tools"));
            const int spade = kv::test::addItem(*db, tools, QStringLiteral("Spade"));
            QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"),
                                {kv::test::jpegOf({60, 30}, Qt::green), spade}));
        }
        ViewerState s;
        QVERIFY(open(s));
        frmMain w(s);
        w.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
        QVERIFY(w.Form_Load().value());
        QVERIFY(timer(w, "timeShowStart")->isActive());
        QVERIFY(!timer(w, "tShow")->isActive());
        w.timeShowStart_Timer();
        QVERIFY(timer(w, "tShow")->isActive());
        w.tShow_Timer();
        QCOMPARE(label(w, "lblHeader")->text(), QStringLiteral("Garden"));
        QCOMPARE(label(w, "lblHeader1")->text(), QString());
        w.tShow_Timer();
        QCOMPARE(label(w, "lblHeader1")->text(), QStringLiteral("Tools  -  Spade"));
        QCOMPARE(w.bannerPicture().size(), QSize(60, 30));
        // Activity: no step, and the next start tick stops the step timer.
        QTest::mouseClick(&w, Qt::LeftButton);
        QVERIFY(w.userActivity());
        w.tShow_Timer();
        QCOMPARE(label(w, "lblHeader1")->text(), QStringLiteral("Tools  -  Spade"));
        w.timeShowStart_Timer();
        QVERIFY(!w.userActivity());
        QVERIFY(!timer(w, "tShow")->isActive());
        // An open catalogue keeps the show still.
        w.cmdSB_Click(1);
        // The start tick has looked: no activity since.
        w.timeShowStart_Timer();
        QVERIFY(!w.userActivity());
        w.tShow_Timer();
        QCOMPARE(label(w, "lblHeader")->text(), QStringLiteral("Garden"));
        QCOMPARE(label(w, "lblHeader1")->text(), QString());
        w.close();
    }

    // The viewer's read-only look: not editable, the arrow, the menu bars'
    // colour; the builder's keeps its sand.
    void readOnlyLook()
    {
        QLineEdit line(QStringLiteral("Rs 5.00"));
        QTextEdit terms;
        SetReadOnlyLook(&line);
        SetReadOnlyLook(&terms);
        QVERIFY(line.isReadOnly());
        QVERIFY(terms.isReadOnly());
        QCOMPARE(line.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(terms.viewport()->cursor().shape(), Qt::ArrowCursor);
        const QColor menu = QApplication::palette().color(QPalette::Active, QPalette::Window);
        QCOMPARE(line.palette().color(QPalette::Base), menu);
        QCOMPARE(terms.palette().color(QPalette::Base), menu);
        QLineEdit builder;
        LockTextBox(&builder);
        QCOMPARE(builder.palette().color(QPalette::Base), QColor(226, 208, 164));
    }

private:
    bool open(ViewerState &s)
    {
        s.gTempPath = m_temp;
        if (!OpenViewerDatabase(s, m_path, false))
            return false;
        s.rsCompany = s.gDB->openRecordset(QStringLiteral("SELECT * FROM CompanyDefault"), {}, db::RecordsetType::Snapshot);
        return bool(s.rsCompany);
    }
    // The catalogue "All" with the one category "Everything" of `count`
    // items "Item <n>" priced n, each with the thumbnail `thumb` (none when
    // empty).
    bool addLongCategory(int count, const QByteArray &thumb)
    {
        auto db = kv::test::openKeyed(m_path);
        if (!db)
            return false;
        const int category = kv::test::addCategory(*db, kv::test::addCatalog(*db, QStringLiteral("All")),
                                                   QStringLiteral("Everything"));
        db::Transaction tx(*db);
        for (int i = 0; i < count; ++i)
            if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price, Thumb) VALUES (?, ?, ?, ?)"),
                             {category, QStringLiteral("Item %1").arg(i), i, thumb.isEmpty() ? QVariant() : QVariant(thumb)}))
                return false;
        return tx.commit();
    }
    // Loads and shows the main window and opens the long category's cards.
    bool showTheLongCategory(frmMain &w)
    {
        w.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
        const auto loaded = w.Form_Load();
        if (!loaded || !loaded.value())
            return false;
        w.resize(1000, 700);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return false;
        w.cmdSB_Click(1);
        w.cmdCtg_Click(1);
        return true;
    }
    void addCatalogue(const QString &name)
    {
        auto db = kv::test::openKeyed(m_path);
        QVERIFY(db);
        QVERIFY(kv::test::addCatalog(*db, name) > 0);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;
    QString m_path;
    QString m_temp;
};

QTEST_MAIN(TestViewerWindows)
#include "tst_viewerwindows.moc"
