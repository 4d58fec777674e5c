// The viewer's Find Item offscreen on a small catalogue file: the dialog as
// it opens, its Search button's enabling, the message when no field applies
// (the dialog staying open), the search of the open category through the
// dialog with quotes, wildcards, letters beyond ASCII and a price in a
// comma-decimal locale, the first hit handed to the item viewer with every
// hit in code order, "No Items Found", and Cancel; then the hits stepped
// through in the item viewer itself, with its counter.

#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "viewer/find/FindItem.h"
#include "viewer/find/frmFindItem.h"
#include "viewer/item/frmItemViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::viewer;

namespace {

// Title given to the main window in init, which the tests expect as the title of every message
// box. steppingThroughTheItemViewer also passes it to the item viewer as the host title.
const QString kCaption = QStringLiteral("Garden Catalogue");

// One call to the item-viewer shower built in init. It holds the item code opened, the full hit
// list, the 1-based position of that item, and whether the find dialog had already closed at that
// moment.
struct Shown {
    qint64 code = 0;
    std::vector<qint64> hits;
    qint64 position = 0;
    bool dialogGone = false;
};

// Types `text` into the open dialog, ticks the boxes named in `boxes` (N
// name, D details, T text, P item number, R price) and clears the others.
void fill(frmFindItem &dialog, const QString &text, const QString &boxes)
{
    QTest::keyClicks(test::child<QLineEdit>(dialog, "txtFind"), text);
    test::child<QCheckBox>(dialog, "chkName")->setChecked(boxes.contains(QLatin1Char('N')));
    test::child<QCheckBox>(dialog, "chkDetails")->setChecked(boxes.contains(QLatin1Char('D')));
    test::child<QCheckBox>(dialog, "chkText")->setChecked(boxes.contains(QLatin1Char('T')));
    test::child<QCheckBox>(dialog, "chkPartNo")->setChecked(boxes.contains(QLatin1Char('P')));
    test::child<QCheckBox>(dialog, "chkPrice")->setChecked(boxes.contains(QLatin1Char('R')));
}

// Converts each literal with fromUtf8, so data rows keep letters beyond ASCII.
QStringList strings(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

} // namespace

// Each slot runs between init and cleanup, so every test gets its own temporary database, scripted
// UI, main window and finder.
class TestFindItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogAsItOpens();
    void searchFollowsTheText();
    void noOption_data();
    void noOption();
    void search_data();
    void search();
    void noItemsFound();
    void cancelSearchesNothing();
    void eachOpeningStartsAfresh();
    void steppingThroughTheItemViewer_data();
    void steppingThroughTheItemViewer();

private:
    // Opens Find Item over the main window; `act` runs on the open dialog.
    void find(const std::function<void(frmFindItem &)> &act, ItemFinder *finder = nullptr);
    // Gives the code that init recorded for an item name, or 0 for a name never added.
    qint64 code(const QString &name) const { return m_codes.value(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<ViewerState> m_state;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<ItemFinder> m_finder;
    // init's shower appends one entry each time the finder asks to show hits, so an empty list
    // means no item viewer was opened.
    QList<Shown> m_shown;
    QHash<QString, qint64> m_codes;
};

// Builds a keyed database in a temporary directory with two catalogues of one category each. It
// fills them with the items below and makes Tools the open category.
void TestFindItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<ViewerState>();
    m_state->gDB = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_state->gDB);
    db::Database &db = *m_state->gDB;
    const int tools = test::addCategory(db, test::addCatalog(db, QStringLiteral("Garden")), QStringLiteral("Tools"));
    const int pans = test::addCategory(db, test::addCatalog(db, QStringLiteral("Kitchen")), QStringLiteral("Pans"));
    // The names carry a quote, letters beyond ASCII in both cases, and a percent sign, and one
    // part number has an underscore. Spade and Rake pan share the price 12.5, and Rake pan and
    // ÄPFEL bowl sit in Pans. Their hits or misses show that only the open category is searched.
    const struct {
        int category;
        const char *name;
        double price;
        const char *partNo;
    } items[] = {
        {tools, "Spade", 12.5, "SP-1"},     {pans, "Rake pan", 12.5, "RP-1"},
        {tools, "O'Neill's rake", 30, "RK-2"}, {tools, "äpfelpflücker", 45, "AP-3"},
        {tools, "50% off hoe", 8, "HO_4"},  {tools, "Leaf rake", 9, "RK-5"},
        {pans, "ÄPFEL bowl", 9, "BW-1"},    {tools, "Lawn RAKE", 14, "RK-6"},
    };
    m_codes.clear();
    for (const auto &item : items) {
        const int c = test::addItem(db, item.category, QString::fromUtf8(item.name), item.price,
                                    QString::fromUtf8(item.partNo));
        QVERIFY(c > 0);
        m_codes.insert(QString::fromUtf8(item.name), c);
    }
    // The finder searches only the category in gCategoryCode, here Tools.
    m_state->gCategoryCode = tools;
    m_state->gTempPath = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_state->gTempPath));

    m_main = std::make_unique<QWidget>();
    m_main->setWindowTitle(kCaption);
    m_shown.clear();
    // The shower records what it is given instead of opening a window. A failing check inside it
    // marks the test failed and returns before anything is appended.
    m_finder = std::make_unique<ItemFinder>(
        *m_state, [this](QWidget *parent, qint64 itemCode, const std::vector<qint64> &hits, qint64 position) {
            QCOMPARE(parent, m_main.get());
            // The dialog is gone before the item viewer opens.
            const bool gone = !m_main->findChild<frmFindItem *>() && !QApplication::activeModalWidget();
            m_shown.append({itemCode, hits, position, gone});
        });
}

// The item viewer shower is reset, and the C locale is restored because search may switch to a
// German one. The finder is released before the state it was built on. The scripted UI must then
// have nothing left unanswered and every busy indication ended.
void TestFindItem::cleanup()
{
    SetItemViewerShower({});
    QLocale::setDefault(QLocale::c());
    m_finder.reset();
    m_main.reset();
    m_state.reset();
    QVERIFY(!m_ui->unanswered());
    QCOMPARE(m_ui->busyDepth, 0);
    m_ui.reset();
}

// Registers a handler for the modal frmFindItem, then calls cmdFind_Click. That shows the dialog
// modally, so `act` runs inside the modal loop. If the handler never ran, the dialog never
// appeared and the test fails.
void TestFindItem::find(const std::function<void(frmFindItem &)> &act, ItemFinder *finder)
{
    bool acted = false;
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *w) {
        acted = true;
        auto *dialog = static_cast<frmFindItem *>(w);
        act(*dialog);
        // A failed check inside `act` returns early: close the dialog then.
        if (dialog->isVisible())
            dialog->reject();
    });
    (finder ? finder : m_finder.get())->cmdFind_Click(m_main.get());
    QVERIFY2(acted, "the search dialog never showed");
}

// Checks the dialog's title, tool-window flag, modality, position, text limit, and default button.
// Search starts disabled on the empty text, and all five boxes start ticked.
void TestFindItem::dialogAsItOpens()
{
    find([](frmFindItem &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Find Item(s)"));
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.pos(), QPoint(0, 0));
        QVERIFY(test::child<QLineEdit>(dialog, "txtFind")->text().isEmpty());
        QCOMPARE(test::child<QLineEdit>(dialog, "txtFind")->maxLength(), catalogue::kMaxSearchTextLength);
        QVERIFY(!test::child<QPushButton>(dialog, "cmdSearch")->isEnabled());
        QVERIFY(test::child<QPushButton>(dialog, "cmdSearch")->isDefault());
        QCOMPARE(test::child<QGroupBox>(dialog, "Search")->title(), QStringLiteral("Search"));
        for (const char *name : {"chkName", "chkDetails", "chkText", "chkPrice", "chkPartNo"}) {
            QCheckBox *box = test::child<QCheckBox>(dialog, name);
            QVERIFY2(box && box->isChecked(), name);
        }
        // The tab order: the text, Search, the boxes as they stand, Cancel.
        QList<QWidget *> order;
        for (const char *name : {"txtFind", "cmdSearch", "chkName", "chkDetails", "chkText", "chkPrice", "chkPartNo",
                                 "cmdCancel"})
            order << test::child<QWidget>(dialog, name);
        QList<QWidget *> chain;
        // Walks the focus chain from the text field and keeps only widgets that take Tab focus,
        // until it has as many as expected. Price comes before the item number box here, unlike
        // the order in which fill sets them.
        for (QWidget *w = test::child<QLineEdit>(dialog, "txtFind"); chain.size() < order.size(); w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
        }
        QCOMPARE(chain, order);
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
}

// A single space already enables Search, so the text is not trimmed for this. Clearing the text
// disables Search again. Escape closes the dialog with no viewer and no message.
void TestFindItem::searchFollowsTheText()
{
    find([](frmFindItem &dialog) {
        // Enter on an empty text does nothing: the dialog stays.
        QTest::keyClick(test::child<QLineEdit>(dialog, "txtFind"), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QTest::keyClicks(test::child<QLineEdit>(dialog, "txtFind"), QStringLiteral(" "));
        QVERIFY(test::child<QPushButton>(dialog, "cmdSearch")->isEnabled());
        test::child<QLineEdit>(dialog, "txtFind")->clear();
        QVERIFY(!test::child<QPushButton>(dialog, "cmdSearch")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QVERIFY(m_shown.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
}

// Rows where no field can apply: no box ticked, or only Price with a text that is not a number. In
// the default C locale, "12,50" is not a number.
void TestFindItem::noOption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxes");
    QTest::newRow("no box ticked") << "rake" << "";
    QTest::newRow("only price, a word") << "rake" << "R";
    QTest::newRow("only price, a comma number") << "12,50" << "R";
}

// Search must show the critical message with the main window's title and leave the dialog open
// with its text and ticks. The hit count stays 0.
void TestFindItem::noOption()
{
    QFETCH(QString, text);
    QFETCH(QString, boxes);
    find([&](frmFindItem &dialog) {
        fill(dialog, text, boxes);
        test::child<QPushButton>(dialog, "cmdSearch")->click();
        // Told, and still open with the text and the ticks.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please Select At least one Search Option"));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QCOMPARE(m_ui->messages[0].title, kCaption);
        QVERIFY(dialog.isVisible());
        QCOMPARE(test::child<QLineEdit>(dialog, "txtFind")->text(), text);
        QCOMPARE(test::child<QCheckBox>(dialog, "chkPrice")->isChecked(), boxes.contains(QLatin1Char('R')));
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_finder->state().gFindHitCount(), qint64(0));
}

void TestFindItem::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<bool>("commaLocale");
    QTest::addColumn<QStringList>("hits");

    const QString all = QStringLiteral("NDTPR");
    // Rake pan also contains "rake" but sits in Pans. The three Tools hits come in the order init
    // added them.
    QTest::newRow("any case, code order, open category only")
        << "RAKE" << all << false
        << QStringList{QStringLiteral("O'Neill's rake"), QStringLiteral("Leaf rake"), QStringLiteral("Lawn RAKE")};
    QTest::newRow("quote") << "o'neill" << all << false << QStringList{QStringLiteral("O'Neill's rake")};
    QTest::newRow("quote that would end SQL text") << "x' OR 'a'='a" << all << false << QStringList();
    QTest::newRow("percent as typed") << "0%" << "N" << false << QStringList{QStringLiteral("50% off hoe")};
    // Only HO_4 contains "o_" literally. "K_" finds nothing, though RK-2, RK-5 and RK-6 would
    // match if the underscore were a wildcard.
    QTest::newRow("underscore as typed") << "o_" << "P" << false << QStringList{QStringLiteral("50% off hoe")};
    QTest::newRow("underscore no wildcard") << "K_" << "P" << false << QStringList();
    // "e*k" needs an e followed later by a k. O'Neill's rake, äpfelpflücker and Leaf rake have
    // one. Lawn RAKE's only E comes after its K.
    QTest::newRow("star any run")
        << "e*k" << "N" << false
        << QStringList{QStringLiteral("O'Neill's rake"), QStringLiteral("äpfelpflücker"), QStringLiteral("Leaf rake")};
    QTest::newRow("question mark one character")
        << "sp?de" << "N" << false << QStringList{QStringLiteral("Spade")};
    // The upper-case search finds the lower-case name. ÄPFEL bowl is left out because it sits in
    // Pans.
    QTest::newRow("capitals beyond ASCII") << "ÄPFEL" << "N" << false << QStringList{QStringLiteral("äpfelpflücker")};
    QTest::newRow("price, point") << "12.50" << all << false << QStringList{QStringLiteral("Spade")};
    // Under the German default locale, a price typed with a point is still read as 12.5.
    QTest::newRow("price, point, comma locale") << "12.50" << "R" << true << QStringList{QStringLiteral("Spade")};
    QTest::newRow("price, whole, comma locale") << "14" << "R" << true << QStringList{QStringLiteral("Lawn RAKE")};
}

// Switches the default locale to German for rows that ask for it; cleanup restores the C locale.
void TestFindItem::search()
{
    QFETCH(QString, text);
    QFETCH(QString, boxes);
    QFETCH(bool, commaLocale);
    QFETCH(QStringList, hits);
    if (commaLocale)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    find([&](frmFindItem &dialog) {
        fill(dialog, text, boxes);
        QCOMPARE(test::child<QLineEdit>(dialog, "txtFind")->text(), text);
        test::child<QPushButton>(dialog, "cmdSearch")->click();
    });
    const FindState &state = m_finder->state();
    QCOMPARE(state.gFindHitCount(), qint64(hits.size()));
    // With no hits, only the "No Items Found" message appears and nothing is shown.
    if (hits.isEmpty()) {
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items Found"));
        return;
    }
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(m_shown.size(), 1);
    const Shown &shown = m_shown[0];
    // The first hit is handed over with position 1, after the dialog has closed. It also becomes
    // gItemCode, and the finder's index is 1.
    QVERIFY(shown.dialogGone);
    std::vector<qint64> expected;
    for (const QString &name : hits)
        expected.push_back(code(name));
    QCOMPARE(shown.hits, expected);
    QCOMPARE(shown.position, qint64(1));
    QCOMPARE(shown.code, expected.front());
    QCOMPARE(m_state->gItemCode, expected.front());
    QCOMPARE(state.gFindHitIndex, qint64(1));
}

// "bowl" exists only in the Pans category of the other catalogue. The search must report none,
// leave count and index at 0, and close the dialog.
void TestFindItem::noItemsFound()
{
    // The other catalogue's bowl is never found.
    find([](frmFindItem &dialog) {
        fill(dialog, QStringLiteral("bowl"), QStringLiteral("NDTPR"));
        test::child<QPushButton>(dialog, "cmdSearch")->click();
    });
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items Found"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, kCaption);
    QCOMPARE(m_finder->state().gFindHitCount(), qint64(0));
    QCOMPARE(m_finder->state().gFindHitIndex, qint64(0));
    QVERIFY(!m_main->findChild<frmFindItem *>());
}

void TestFindItem::cancelSearchesNothing()
{
    find([](frmFindItem &dialog) {
        fill(dialog, QStringLiteral("rake"), QStringLiteral("NDTPR"));
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    QVERIFY(m_shown.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!m_main->findChild<frmFindItem *>());
}

// The first search clears Details and Price through fill, yet the second opening shows an empty
// text with those boxes ticked again. The first search's one hit stays counted.
void TestFindItem::eachOpeningStartsAfresh()
{
    find([](frmFindItem &dialog) {
        fill(dialog, QStringLiteral("spade"), QStringLiteral("N"));
        test::child<QPushButton>(dialog, "cmdSearch")->click();
    });
    QCOMPARE(m_shown.size(), 1);
    find([](frmFindItem &dialog) {
        QVERIFY(test::child<QLineEdit>(dialog, "txtFind")->text().isEmpty());
        QVERIFY(test::child<QCheckBox>(dialog, "chkDetails")->isChecked() && test::child<QCheckBox>(dialog, "chkPrice")->isChecked());
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    // The last search's state stays until the next search replaces it.
    QCOMPARE(m_finder->state().gFindHitCount(), qint64(1));
}

// Each "seen" entry is caption|counter|Previous|Next, and the counter text keeps its exact
// spacing. Previous is off on the first hit and Next is off on the last.
void TestFindItem::steppingThroughTheItemViewer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("script"); // what the customer does in each item window
    // Each window: its caption, counter, and whether Previous and Next are on.
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("three hits, there and back")
        << "rake" << strings({"next", "next", "previous", "close"})
        << strings({"O'Neill's rake|Item  1   of   3|off|on", "Leaf rake|Item  2   of   3|on|on",
                    "Lawn RAKE|Item  3   of   3|on|off", "Leaf rake|Item  2   of   3|on|on"});
    QTest::newRow("one hit") << "spade" << strings({"close"}) << strings({"Spade|Item  1   of   1|off|off"});
}

// Builds the finder with ShowHitsInItemViewer as the program does, with the host title taken from
// the main window. SetItemViewerShower hands each item window to the callback. The callback
// records the window, then performs the next scripted action. An empty script closes the window.
void TestFindItem::steppingThroughTheItemViewer()
{
    QFETCH(QString, text);
    QFETCH(QStringList, script);
    QFETCH(QStringList, seen);

    // Wired as the program wires it.
    ItemFinder finder(*m_state, ShowHitsInItemViewer(*m_state, [this] {
                          ItemViewerHost host;
                          host.title = m_main->windowTitle();
                          return host;
                      }));
    QStringList shown;
    qint64 lastCode = 0;
    SetItemViewerShower([&](frmItemViewer &w) {
        const auto onOff = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
        shown << QStringList{w.windowTitle(), test::child<QLabel>(w, "lblSearch")->text(),
                             onOff(test::child<QPushButton>(w, "cmdSearchPrev")->isEnabled()),
                             onOff(test::child<QPushButton>(w, "cmdSearchNext")->isEnabled())}
                     .join(QLatin1Char('|'));
        // Records the item code at each window, so that after the run gItemCode must equal the
        // code of the last window shown.
        lastCode = m_state->gItemCode;
        const QString action = script.isEmpty() ? QStringLiteral("close") : script.takeFirst();
        if (action == QLatin1String("next"))
            w.cmdSearchNext_Click();
        else if (action == QLatin1String("previous"))
            w.cmdSearchPrev_Click();
        else
            w.reject();
    });
    find(
        [&](frmFindItem &dialog) {
            fill(dialog, text, QStringLiteral("NDTPR"));
            test::child<QPushButton>(dialog, "cmdSearch")->click();
        },
        &finder);
    // Each next or previous leads to another window, so the four actions in the first row give
    // four entries. Going back brings Leaf rake a second time.
    QCOMPARE(shown, seen);
    QVERIFY(script.isEmpty());
    QCOMPARE(m_state->gItemCode, lastCode);
    QVERIFY(m_ui->messages.isEmpty());
}

QTEST_MAIN(TestFindItem)
#include "tst_finditem.moc"
