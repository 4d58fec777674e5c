// The viewer's order windows offscreen, on a catalogue file made by the
// catalogue fixtures and opened as the viewer opens it, behind a loaded main
// window: the add-to-order dialog with a discount scheme and two option
// sets, the lines it adds and merges, the amounts, Clear All, the
// change-quantity dialog, the catalogue's own captions, one form per
// catalogue kept across the catalogue list, the mail through a recording
// mail program, the company details and terms, and the print's data.

#include "catalogue-db/Numbers.h"
#include "catalogue-db/order/OrderHtml.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "viewer/browse/frmMain.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/OrderForms.h"
#include "viewer/order/QuantityBox.h"
#include "viewer/order/frmOrder.h"
#include "viewer/order/frmOrderForm.h"
#include "viewer/order/frmOrderQty.h"
#include "platform/printing/PageContent.h"
#include "viewer/print/frmPrintOrder.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderFormView.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <array>
#include <functional>
#include <memory>

using namespace kv;
using namespace kv::viewer;

namespace {

// A purchase made through orderItem: which item, the text typed into the quantity box and the size
// to pick. An empty size leaves the size list as the dialog opened it, and an item without option
// sets ignores the size.
struct Ordered {
    QString item; // "shirt" or "plain"
    QString quantity;
    QString size; // the shirt's size; the colour stays the first, Blue
};

// One row of the form's line list as text, in the order the expected data is written: line number,
// description, unit price, quantity and amount. The item number column is left out and is checked
// on its own where needed.
struct ShownLine {
    QString no, description, unitPrice, quantity, amount;
};

// Reads the rows straight from the tree widget's items, taking columns 0 and 2 to 5, so it gives
// what the form wrote into the list whatever the view lays out.
QList<ShownLine> shownLines(frmOrderForm &form)
{
    QList<ShownLine> lines;
    const QTreeWidget *items = test::child<QTreeWidget>(&form, "Items");
    for (int i = 0; i < items->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = items->topLevelItem(i);
        lines.append({row->text(0), row->text(2), row->text(3), row->text(4), row->text(5)});
    }
    return lines;
}

// The rows as the list's view has them laid out: each row the view finds at
// its own place, and nothing below the last one.
QList<ShownLine> viewRows(QTreeWidget *items)
{
    QList<ShownLine> lines;
    const QAbstractItemModel *model = items->model();
    QRect last;
    for (int row = 0;; ++row) {
        // Each probe point sits 2 pixels below the bottom of the row found last, or 2 pixels from
        // the top for the first row, so a row that is hidden, overlapped or out of order ends the
        // walk early.
        const QModelIndex first = items->indexAt(QPoint(2, last.isNull() ? 2 : last.bottom() + 2));
        // Stops on an empty spot, on a row the view shows at the wrong position, or once every
        // model row has been seen; with three model rows the loop ends at row 3 at the latest.
        if (!first.isValid() || first.row() != row || row >= model->rowCount())
            break;
        last = items->visualRect(first);
        const auto text = [&](int column) { return model->index(row, column).data().toString(); };
        lines.append({text(0), text(2), text(3), text(4), text(5)});
    }
    if (lines.size() != model->rowCount())
        lines.append({QStringLiteral("rows laid out: %1 of %2").arg(lines.size()).arg(model->rowCount()), {}, {}, {}, {}});
    return lines;
}

// Whether the window has painted every change asked of it so far: it asks
// for one more paint and waits for it, which comes after those.
bool paintsDone(QWidget &window)
{
    // Watches for the UpdateRequest that requestUpdate schedules. The filter returns false, so the
    // window still handles the event and paints.
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                seen = true;
            return false;
        }
    } filter;
    window.installEventFilter(&filter);
    window.windowHandle()->requestUpdate();
    // qWaitFor runs the event loop until the flag is set or its timeout passes; the result tells
    // the caller whether the paint came at all.
    const bool done = QTest::qWaitFor([&] { return filter.seen; });
    window.removeEventFilter(&filter);
    // Lets the paint that follows the update request finish before the caller grabs the screen.
    QCoreApplication::processEvents();
    return done;
}

// Compares two row lists field by field. Lists of different length are never equal, so a leftover
// or a missing row fails.
bool sameLines(const QList<ShownLine> &a, const QList<ShownLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const ShownLine &x = a[i];
        const ShownLine &y = b[i];
        if (x.no != y.no || x.description != y.description || x.unitPrice != y.unitPrice || x.quantity != y.quantity ||
            x.amount != y.amount)
            return false;
    }
    return true;
}

// Formats rows as "[no|description|price|quantity|amount]" for failure messages.
QString describe(const QList<ShownLine> &lines)
{
    QStringList out;
    for (const ShownLine &l : lines)
        out << QStringLiteral("[%1|%2|%3|%4|%5]").arg(l.no, l.description, l.unitPrice, l.quantity, l.amount);
    return out.join(QLatin1Char(' '));
}

// A discount list row as the dialog is expected to build it: the range padded with spaces to 15
// characters, then "=" and the value. For example, "1-10" gets 11 spaces, then "=10.00%".
QString discountRow(const QString &range, const QString &value)
{
    return range.leftJustified(15, QLatin1Char(' ')) + QLatin1Char('=') + value;
}

// The option sets' labels of the add-to-order dialog, the hidden design
// template included.
std::size_t setLists(frmOrder &dialog)
{
    // Counts the label names lblSet_0, lblSet_1 and so on until one is missing. An item with two
    // sets gives 3; an item with none gives 1, the template alone.
    std::size_t count = 0;
    while (dialog.findChild<QLabel *>(QStringLiteral("lblSet_%1").arg(count)))
        ++count;
    return count;
}

void leaveBox(QWidget *box)
{
    // A focus-out sent straight to the box runs its on-leave handling, which rewrites the
    // percentage, without another widget having to take the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

} // namespace

// Registered so that QTest's data columns and QFETCH can carry these list types.
Q_DECLARE_METATYPE(QList<Ordered>)
Q_DECLARE_METATYPE(QList<ShownLine>)

class TestViewOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // PATH is saved once here so that cleanup can restore it after tests that put a recording
        // folder or an empty folder in front of it.
        AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
        m_path = qEnvironmentVariable("PATH");
    }
    void init();
    void cleanup();

    void quantityKeys_data();
    void quantityKeys();
    void addToOrder();
    void itemWithoutSchemeOrSets();
    void unknownItem();
    void mergeAndChoices_data();
    void mergeAndChoices();
    void lineColumnsAlign_data();
    void lineColumnsAlign();
    void totals_data();
    void totals();
    void clearAllRestoresShipping();
    void commandsTakeWhatTheBoxesShow_data();
    void commandsTakeWhatTheBoxesShow();
    void changeQuantity_data();
    void changeQuantity();
    void catalogueCaptions();
    void formsPerCatalogue();
    void emailAnswered_data();
    void emailAnswered();
    void emailFails_data();
    void emailFails();
    void companyAndTerms();
    void print();

private:
    // Orders an item through its Order button's dialog: the quantity typed,
    // the shirt's size chosen, OK; `atDialog` runs on the filled dialog
    // first, `atForm` on the order form it shows, which is then hidden with
    // Back (when `atForm` has not hidden it). False when a window never
    // showed.
    bool orderItem(const Ordered &ordered, const std::function<void(frmOrderForm &)> &atForm = {},
                   const std::function<void(frmOrder &)> &atDialog = {});
    // Any name other than "shirt" maps to the plain item.
    int itemCode(const QString &name) const { return name == QLatin1String("shirt") ? m_shirt : m_plain; }
    // Dereferences formFor without a check; it relies on init having made a form for the garden
    // catalogue.
    frmOrderForm &gardenForm() { return *m_forms->formFor(m_garden); }
    // Opens the viewer on the file: its state, main window and order forms.
    void startViewer();
    // A mail program that records its arguments, one a line, and exits with
    // `exitCode`, first on PATH.
    QString recordingMailProgram(int exitCode);

    // These are made fresh in init and released in cleanup, so no state carries over between test
    // functions.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<ViewerState> m_state;
    std::unique_ptr<frmMain> m_main;
    // Not owned. It is cleared in cleanup before the main window that owns the forms is destroyed.
    OrderForms *m_forms = nullptr; // the main window's
    QString m_file;
    QString m_temp;
    QString m_path;
    // Filled by init: the codes of the three catalogues in the order they were added, and of the
    // two items of the garden catalogue.
    int m_garden = 0, m_kitchen = 0, m_tools = 0;
    int m_shirt = 0, m_plain = 0;
};

void TestViewOrder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Builds a catalogue file from the fixtures' template inside the temporary folder. The tmp
    // subfolder becomes the viewer's temporary path, where the order page is written.
    m_file = test::makeTemplate(m_dir->path());
    m_temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_temp));
    m_ui = std::make_unique<test::ScriptedUi>();
    {
        // The keyed database lives in its own scope, so it is released before the viewer opens the
        // same file.
        auto db = test::openKeyed(m_file);
        QVERIFY(db);
        // Three catalogues in code order, each with its own company and a
        // category (so the catalogue opens), the kitchen with captions of
        // its own.
        const QStringList names = {QStringLiteral("Garden"), QStringLiteral("Kitchen"), QStringLiteral("Tools")};
        QList<int> codes;
        for (const QString &name : names) {
            // Each catalogue gets its order labels and a company named after it ("Garden Ltd" and
            // so on), which formsPerCatalogue checks against each form.
            const int code = test::addCatalog(*db, name);
            QVERIFY(code > 0);
            QVERIFY(test::addOrderLabels(*db, code));
            QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET compname = ? WHERE Code = ?"),
                                {QString(name + QStringLiteral(" Ltd")), code}));
            codes << code;
        }
        m_garden = codes[0];
        m_kitchen = codes[1];
        m_tools = codes[2];
        const int things = test::addCategory(*db, m_garden, QStringLiteral("Things"));
        QVERIFY(things > 0);
        QVERIFY(test::addCategory(*db, m_kitchen, QStringLiteral("Pans")) > 0);
        // Only the garden catalogue gets rates, an order address and a message: other 2 %, taxes 5
        // % and shipping starting at 10. Every amount checked in the tests builds on these.
        QVERIFY(db->execute(
            QStringLiteral("UPDATE CatalogMaster SET OFTitle = 'Garden Orders', OFotherrate = 2, OFTaxesRate = 5, "
                           "OFShippingBaseAmt = 10, address = '1 Road', Terms = 'Pay in 30 days', "
                           "EmailAddress = 'orders@example.com', Emailtext = 'Please send' WHERE Code = ?"),
            {m_garden}));
        // Courier and Card are inserted first; the forms select them on opening and after Clear
        // All.
        for (const char *ship : {"Courier", "Post"})
            QVERIFY(db->execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, ?)"),
                                {m_garden, QLatin1String(ship)}));
        for (const char *payment : {"Card", "Cash"})
            QVERIFY(db->execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, ?)"),
                                {m_garden, QLatin1String(payment)}));
        // Renames three of the kitchen's labels, found by their design names, so the kitchen shows
        // "Deliver To:", "Part No." and "Conditions" while the garden keeps the design captions.
        for (const auto &[design, own] : {std::pair{"Ship To:", "Deliver To:"}, std::pair{"Item No", "Part No."},
                                          std::pair{"Terms", "Conditions"}})
            QVERIFY(db->execute(
                QStringLiteral("UPDATE OrderLabel SET LabelName = ? WHERE CatalogCode = ? AND DefaultName = ?"),
                {QLatin1String(own), m_kitchen, QLatin1String(design)}));

        // A shirt priced 20 with a 10/20/+ percentage scheme and two option
        // sets, their elements added out of alphabetical order; a plain item
        // priced 100 with neither.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, "
                                           "To0, To1, To2, To3, To4, Disc0, Disc1, Disc2, Disc3, Disc4) "
                                           "VALUES ('Volume', 'Quantity discount', 0, '10', '20', '+', '0', '0', "
                                           "10, 20, 30, 0, 0)")));
        // The scheme's steps read as follows: up to 10 takes 10 %, up to 20 takes 20 %, and "+"
        // leaves the third step open-ended at 30 %. So a quantity of 12 takes 20 % off 20, giving
        // 16.00 a unit.
        const qint64 scheme = db->lastInsertRowId();
        // Sizes is inserted before colours, so it has the lower set code and shows as cmbSet_1,
        // even though the shirt's SetUsed rows name the colours first.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Sizes', 'Size')")));
        const qint64 size = db->lastInsertRowId();
        QVERIFY(db->execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Colours', 'Colour')")));
        const qint64 colour = db->lastInsertRowId();
        // The elements go in out of alphabetical order. The dialog is expected to sort them into
        // L, M, S and Blue, Red, with L and Blue selected at first.
        for (const char *element : {"S", "M", "L"})
            QVERIFY(db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"),
                                {size, QLatin1String(element)}));
        for (const char *element : {"Red", "Blue"})
            QVERIFY(db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"),
                                {colour, QLatin1String(element)}));
        // The shirt at 20 and the plain item at 100 both belong to the garden's category; only the
        // shirt gets the scheme and the two sets.
        m_shirt = test::addItem(*db, things, QStringLiteral("Shirt"), 20, QStringLiteral("SH-1"));
        m_plain = test::addItem(*db, things, QStringLiteral("Plain"), 100, QStringLiteral("PL-1"));
        QVERIFY(m_shirt > 0 && m_plain > 0);
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET Discount = ? WHERE Code = ?"), {scheme, m_shirt}));
        for (qint64 set : {colour, size})
            QVERIFY(db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {m_shirt, set}));
    }
    startViewer();
}

void TestViewOrder::startViewer()
{
    m_state = std::make_unique<ViewerState>();
    // Set before anything writes an order page, so that emailAnswered can find Order.html under
    // this folder.
    m_state->gTempPath = m_temp;
    QVERIFY(OpenViewerDatabase(*m_state, m_file, false));
    m_state->rsCompany =
        m_state->gDB->openRecordset(QStringLiteral("SELECT * FROM CompanyDefault"), {}, db::RecordsetType::Snapshot);
    m_main = std::make_unique<frmMain>(*m_state);
    m_forms = &m_main->orderForms();
    // The splash dialog is accepted from a zero-delay timer once its event loop runs, so Form_Load
    // does not wait on a person.
    m_main->onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
    const auto loaded = m_main->Form_Load();
    QVERIFY2(loaded, qPrintable(loaded.error().description));
    QVERIFY(loaded.value());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // The garden catalogue is the one ordered from.
    m_main->cmdSB_Click(1);
    QCOMPARE(m_state->gCatalogCode, qint64(m_garden));
}

void TestViewOrder::cleanup()
{
    // Teardown order: PATH is restored first, then the forms pointer is dropped, then the main
    // window that owns the forms goes, and only then the state it refers to.
    qputenv("PATH", m_path.toLocal8Bit());
    m_forms = nullptr;
    m_main.reset();
    m_state.reset();
    // Every answer scripted with answer() must have been asked for, and every busy cursor taken
    // must have been released, or the test fails here.
    QVERIFY(!m_ui->unanswered());
    QCOMPARE(m_ui->busyDepth, 0);
    m_ui.reset();
    m_dir.reset();
}

bool TestViewOrder::orderItem(const Ordered &ordered, const std::function<void(frmOrderForm &)> &atForm,
                              const std::function<void(frmOrder &)> &atDialog)
{
    // Both flags must be set for a true result. A dialog that never appears leaves the nested
    // handler unregistered, and the function returns false.
    bool dialogShown = false;
    bool formShown = false;
    // whenModal runs the handler once the named dialog is shown modally. The form's handler is
    // registered inside it, so it catches the form that the dialog's OK shows.
    test::whenModal(QStringLiteral("frmOrder"), [&](QWidget *window) {
        dialogShown = true;
        auto &dialog = *static_cast<frmOrder *>(window);
        if (atDialog)
            atDialog(dialog);
        auto *quantity = test::child<QLineEdit>(&dialog, "txtQty");
        // Selecting first makes the typed text replace the opening "1"; otherwise typing "12"
        // would give "112".
        quantity->selectAll();
        QTest::keyClicks(quantity, ordered.quantity);
        // The sizes are the second set.
        auto *sizes = dialog.findChild<QComboBox *>(QStringLiteral("cmbSet_1"));
        // Skipped for the plain item, which has no cmbSet_1, and when no size was asked for.
        if (!ordered.size.isEmpty() && sizes)
            sizes->setCurrentIndex(sizes->findText(ordered.size));
        test::whenModal(QStringLiteral("frmOrderForm"), [&](QWidget *shown) {
            formShown = true;
            auto &form = *static_cast<frmOrderForm *>(shown);
            if (atForm)
                atForm(form);
            // atForm may already have hidden the form, for example through a sent mail. Back is
            // clicked only while the form still shows, which ends its modal loop.
            if (form.isVisible())
                test::child<QPushButton>(&form, "cmdBack")->click();
        });
        test::child<QPushButton>(&dialog, "cmdOK")->click();
    });
    // As the card's Order button does.
    m_main->orderItem(itemCode(ordered.item));
    return dialogShown && formShown;
}

// ---- The quantity boxes' keys -----------------------------------------------

void TestViewOrder::quantityKeys_data()
{
    // Each row feeds one key with its text to the quantity filter. Digits and the point pass;
    // letters, minus and a blank are refused; backspace, Enter, Escape and keys without text pass
    // through.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7") << true;
    QTest::newRow("point") << int(Qt::Key_Period) << QStringLiteral(".") << true;
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << QStringLiteral("-") << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << QStringLiteral(" ") << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << QStringLiteral("\r") << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << true;
    QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << true;
}

void TestViewOrder::quantityKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QCOMPARE(NumberKeyPasses(key, text, Qt::NoModifier, kQuantityKeys), passes);
}

// ---- The add-to-order dialog ------------------------------------------------

void TestViewOrder::addToOrder()
{
    bool checked = false;
    // Checks the shirt's dialog before orderItem types 12 and picks size M.
    const auto atDialog = [&](frmOrder &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Shirt"));
        QCOMPARE(test::child<QLineEdit>(&d, "txtQty")->text(), QStringLiteral("1"));
        QCOMPARE(test::child<QLineEdit>(&d, "txtPrice")->text(), QStringLiteral("20.00"));
        QVERIFY(test::child<QLineEdit>(&d, "txtPrice")->isReadOnly());
        // The idle show rests while the dialog is open.
        QVERIFY(!test::child<QTimer>(m_main.get(), "tShow")->isActive() &&
                !test::child<QTimer>(m_main.get(), "timeShowStart")->isActive());

        // The scheme's label and list show only for an item that has a scheme;
        // itemWithoutSchemeOrSets checks the opposite.
        QVERIFY(test::child<QLabel>(&d, "lblDiscount")->isVisible() && test::child<QComboBox>(&d, "cmbDiscount")->isVisible());
        QCOMPARE(test::child<QLabel>(&d, "lblDiscount")->text(), QStringLiteral("Quantity discount"));
        QStringList rows;
        for (int i = 0; i < test::child<QComboBox>(&d, "cmbDiscount")->count(); ++i)
            rows << test::child<QComboBox>(&d, "cmbDiscount")->itemText(i);
        QCOMPARE(rows, (QStringList{discountRow(QStringLiteral("1-10"), QStringLiteral("10.00%")),
                                    discountRow(QStringLiteral("11-20"), QStringLiteral("20.00%")),
                                    discountRow(QStringLiteral("21-+"), QStringLiteral("30.00%"))}));
        // The "=" signs line up.
        const QFontMetrics metrics(test::child<QComboBox>(&d, "cmbDiscount")->font());
        // Padding lines up the "=" signs only if the font gives every character the same width,
        // which the "iiii"/"WWWW" comparison checks.
        QCOMPARE(metrics.horizontalAdvance(rows[0].left(rows[0].indexOf(QLatin1Char('=')))),
                 metrics.horizontalAdvance(rows[2].left(rows[2].indexOf(QLatin1Char('=')))));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
        QCOMPARE(test::child<QComboBox>(&d, "cmbDiscount")->currentIndex(), 0);
        // A quantity of 1 falls in the first step, 10 %.
        QCOMPARE(d.applied().discount.value, 10.0);

        // The two sets in code order, each list alphabetical with its first
        // choice selected; the templates never show.
        QCOMPARE(setLists(d), size_t(3));
        QVERIFY(!test::child<QLabel>(&d, "lblSet_0")->isVisible() && !test::child<QComboBox>(&d, "cmbSet_0")->isVisible());
        QCOMPARE(test::child<QLabel>(&d, "lblSet_1")->text(), QStringLiteral("Size"));
        QCOMPARE(test::child<QLabel>(&d, "lblSet_2")->text(), QStringLiteral("Colour"));
        QCOMPARE(test::child<QComboBox>(&d, "cmbSet_1")->itemText(0) + test::child<QComboBox>(&d, "cmbSet_1")->itemText(1) + test::child<QComboBox>(&d, "cmbSet_1")->itemText(2), QStringLiteral("LMS"));
        QCOMPARE(test::child<QComboBox>(&d, "cmbSet_1")->currentText(), QStringLiteral("L"));
        QCOMPARE(test::child<QComboBox>(&d, "cmbSet_2")->currentText(), QStringLiteral("Blue"));
        QCOMPARE(QFontMetrics(test::child<QComboBox>(&d, "cmbSet_2")->font()).horizontalAdvance(QStringLiteral("iiii")),
                 QFontMetrics(test::child<QComboBox>(&d, "cmbSet_2")->font()).horizontalAdvance(QStringLiteral("WWWW")));
        // Each set below the one before, the dialog ending below the last.
        QVERIFY(test::child<QLabel>(&d, "lblSet_1")->y() > test::child<QComboBox>(&d, "cmbDiscount")->geometry().bottom());
        QVERIFY(test::child<QComboBox>(&d, "cmbSet_1")->y() > test::child<QLabel>(&d, "lblSet_1")->geometry().bottom());
        QVERIFY(test::child<QLabel>(&d, "lblSet_2")->y() > test::child<QComboBox>(&d, "cmbSet_1")->geometry().bottom());
        QVERIFY(d.height() > test::child<QComboBox>(&d, "cmbSet_2")->geometry().bottom());

        // The quantity picks the row in force as it is typed.
        test::child<QLineEdit>(&d, "txtQty")->selectAll();
        QTest::keyClicks(test::child<QLineEdit>(&d, "txtQty"), QStringLiteral("11"));
        // 11 lies in 11 to 20, so row 1 and 20 % apply.
        QCOMPARE(test::child<QComboBox>(&d, "cmbDiscount")->currentIndex(), 1);
        QCOMPARE(d.applied().discount.value, 20.0);
        // No row holds 0: the row and the discount stay.
        test::child<QLineEdit>(&d, "txtQty")->selectAll();
        QTest::keyClicks(test::child<QLineEdit>(&d, "txtQty"), QStringLiteral("0"));
        QCOMPARE(test::child<QLineEdit>(&d, "txtQty")->text(), QStringLiteral("0"));
        QCOMPARE(test::child<QComboBox>(&d, "cmbDiscount")->currentIndex(), 1);
        QCOMPARE(d.applied().discount.value, 20.0);
        // Letters are not taken; an emptied box reads 1 again.
        QTest::keyClicks(test::child<QLineEdit>(&d, "txtQty"), QStringLiteral("x"));
        QCOMPARE(test::child<QLineEdit>(&d, "txtQty")->text(), QStringLiteral("0"));
        // end(false) puts the cursor at the end without selecting, so the backspace deletes the
        // single "0" and leaves the box empty, which then reads as 1; a quantity of 1 picks row 0
        // again.
        test::child<QLineEdit>(&d, "txtQty")->end(false);
        QTest::keyClick(test::child<QLineEdit>(&d, "txtQty"), Qt::Key_Backspace);
        QCOMPARE(test::child<QLineEdit>(&d, "txtQty")->text(), QStringLiteral("1"));
        QCOMPARE(test::child<QComboBox>(&d, "cmbDiscount")->currentIndex(), 0);
        // A row chosen by hand applies nothing.
        test::child<QComboBox>(&d, "cmbDiscount")->setCurrentIndex(2);
        // The applied discount follows the quantity, which is 1 here, so it stays at the 10 % step
        // while the 30 % row is shown.
        QCOMPARE(d.applied().discount.value, 10.0);
        checked = true;
    };
    // By now orderItem has typed 12 and chosen M: 20 less 20 % is 16.00, and 12 of them make
    // 192.00.
    const auto atForm = [&](frmOrderForm &f) {
        QCOMPARE(f.windowTitle(), QStringLiteral("Garden Orders"));
        QCOMPARE(m_forms->current(), &f);
        QVERIFY(sameLines(shownLines(f), {{QStringLiteral("1"), QStringLiteral("Shirt, Size M, Colour Blue"),
                                           QStringLiteral("16.00"), QStringLiteral("12.00"), QStringLiteral("192.00")}}));
        QCOMPARE(test::child<QTreeWidget>(&f, "Items")->topLevelItem(0)->text(1), QStringLiteral("SH-1"));
        // 192 with 2 % other and 5 % taxes, shipping 10.
        QCOMPARE(f.view().boxText(10), QStringLiteral("192.00"));
        // 2 % of 192 is 3.84 and 5 % is 9.60. With shipping 10 and no other discount, the total is
        // 192 + 3.84 + 9.60 + 10 = 215.44.
        QCOMPARE(f.view().boxText(11), QStringLiteral("3.84"));
        QCOMPARE(f.view().boxText(12), QStringLiteral("9.60"));
        QCOMPARE(f.view().boxText(13), QStringLiteral("10.00"));
        QCOMPARE(f.view().boxText(15), QStringLiteral("0.00"));
        QCOMPARE(f.view().boxText(14), QStringLiteral("215.44"));
    };
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("12"), QStringLiteral("M")}, atForm, atDialog));
    QVERIFY(checked);
    // The dialog is gone, the idle show back, the form hidden with its line.
    QVERIFY(!QApplication::activeModalWidget());
    // The idle show's start timer runs again after the dialog closes, the counterpart of the check
    // made inside atDialog.
    QVERIFY(test::child<QTimer>(m_main.get(), "timeShowStart")->isActive());
    QVERIFY(!gardenForm().isVisible());
    QCOMPARE(gardenForm().lines().count(), 1);
    // The main window's state keeps the last item ordered.
    QCOMPARE(m_state->gItemCode, qint64(m_shirt));
}

void TestViewOrder::itemWithoutSchemeOrSets()
{
    // The ruleHeight of the dialog without a scheme or sets, compared at the end with the shirt's.
    int withoutHeight = 0;
    const auto atDialog = [&](frmOrder &d) {
        QVERIFY(!test::child<QLabel>(&d, "lblDiscount")->isVisible() && !test::child<QComboBox>(&d, "cmbDiscount")->isVisible());
        QCOMPARE(setLists(d), size_t(1));
        // The window ends below the price.
        QVERIFY(d.height() > test::child<QLineEdit>(&d, "txtPrice")->geometry().bottom());
        // The window ends above where the hidden discount list sits, so nothing below the price
        // takes up room.
        QVERIFY(d.height() < test::child<QComboBox>(&d, "cmbDiscount")->y());
        withoutHeight = d.ruleHeight();
        // An item without a scheme applies a default-constructed discount.
        QCOMPARE(d.applied().discount, discount::AppliedDiscount{});
    };
    const auto atForm = [&](frmOrderForm &f) {
        QVERIFY(sameLines(shownLines(f), {{QStringLiteral("1"), QStringLiteral("Plain"), QStringLiteral("100.00"),
                                           QStringLiteral("2.00"), QStringLiteral("200.00")}}));
    };
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("2"), QString()}, atForm, atDialog));
    int withHeight = 0;
    // The shirt is ordered with quantity 1 and no size, only to read the height of a dialog that
    // has a scheme and two sets.
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("1"), QString()}, {},
                      [&](frmOrder &d) { withHeight = d.ruleHeight(); }));
    QVERIFY(withoutHeight > 0 && withoutHeight < withHeight);
}

void TestViewOrder::unknownItem()
{
    // 999999 is not an item in the file, so the form list reports an internal error instead of
    // opening the dialog.
    m_forms->Itm_Order(m_main.get(), 999999);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Internal Error..."));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, m_main->windowTitle());
    // After the error, the idle show's start timer runs again and no line has been added.
    QVERIFY(test::child<QTimer>(m_main.get(), "timeShowStart")->isActive());
    QCOMPARE(gardenForm().lines().count(), 0);
}

void TestViewOrder::mergeAndChoices_data()
{
    QTest::addColumn<QList<Ordered>>("orders");
    QTest::addColumn<QList<ShownLine>>("lines");
    const QString shirt = QStringLiteral("shirt");
    const QString m = QStringLiteral("Shirt, Size M, Colour Blue");
    // The same item with the same choices merges into one line: 1 and 2 make 3, still in the first
    // step, so 18.00 a unit and 54.00 in all. The merged quantity shows as "3", without the two
    // decimals a new line shows.
    QTest::newRow("same choices twice merge") << QList<Ordered>{{shirt, QStringLiteral("1"), QStringLiteral("M")},
                                                                {shirt, QStringLiteral("2"), QStringLiteral("M")}}
                                              << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("18.00"),
                                                                   QStringLiteral("3"), QStringLiteral("54.00")}};
    // 8 and 5 make 13, which the second step prices.
    QTest::newRow("merged quantity re-priced") << QList<Ordered>{{shirt, QStringLiteral("8"), QStringLiteral("M")},
                                                                 {shirt, QStringLiteral("5"), QStringLiteral("M")}}
                                               << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("16.00"),
                                                                    QStringLiteral("13"), QStringLiteral("208.00")}};
    // A different size makes a separate line numbered 2, priced on its own quantity: 1 at 18.00.
    QTest::newRow("another choice adds a line")
        << QList<Ordered>{{shirt, QStringLiteral("1"), QStringLiteral("M")},
                          {shirt, QStringLiteral("1"), QStringLiteral("L")}}
        << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("18.00"), QStringLiteral("1.00"), QStringLiteral("18.00")},
                            {QStringLiteral("2"), QStringLiteral("Shirt, Size L, Colour Blue"), QStringLiteral("18.00"),
                             QStringLiteral("1.00"), QStringLiteral("18.00")}};
    // A second item also makes a new line. The plain item has no scheme, so its unit price stays
    // 100.00.
    QTest::newRow("another item adds a line")
        << QList<Ordered>{{shirt, QStringLiteral("1"), QStringLiteral("M")},
                          {QStringLiteral("plain"), QStringLiteral("1"), QString()}}
        << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("18.00"), QStringLiteral("1.00"), QStringLiteral("18.00")},
                            {QStringLiteral("2"), QStringLiteral("Plain"), QStringLiteral("100.00"),
                             QStringLiteral("1.00"), QStringLiteral("100.00")}};
}

void TestViewOrder::mergeAndChoices()
{
    QFETCH(QList<Ordered>, orders);
    QFETCH(QList<ShownLine>, lines);
    // Each order goes through its own dialog and form visit, so the merging is done by the form
    // across separate visits.
    for (const Ordered &ordered : orders)
        QVERIFY(orderItem(ordered));
    // When the lines differ, describe prints what the form showed.
    QVERIFY2(sameLines(shownLines(gardenForm()), lines), qPrintable(describe(shownLines(gardenForm()))));
}

// The line list's columns as the order form shows them: the line's number,
// the item number and the description to the left, the unit price, the
// quantity and the amount to the right.
void TestViewOrder::lineColumnsAlign_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("alignment");
    QTest::newRow("No.") << 0 << int(Qt::AlignLeft);
    QTest::newRow("Item No") << 1 << int(Qt::AlignLeft);
    QTest::newRow("Description") << 2 << int(Qt::AlignLeft);
    QTest::newRow("Unit Price") << 3 << int(Qt::AlignRight);
    QTest::newRow("Quantity") << 4 << int(Qt::AlignRight);
    QTest::newRow("Amount") << 5 << int(Qt::AlignRight);
}

void TestViewOrder::lineColumnsAlign()
{
    QFETCH(int, column);
    QFETCH(int, alignment);
    // Two lines, one with a scheme and one without, so both kinds of row are checked.
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("1"), QStringLiteral("M")}));
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("2"), QString()}));
    const QTreeWidget *items = test::child<QTreeWidget>(&gardenForm(), "Items");
    QCOMPARE(items->topLevelItemCount(), 2);
    for (int row = 0; row < items->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *line = items->topLevelItem(row);
        // Masks off the vertical bits, which a line may carry alongside the horizontal one.
        QCOMPARE(Qt::Alignment(line->textAlignment(column)) & Qt::AlignHorizontal_Mask, Qt::Alignment(alignment));
    }
}

// ---- Amounts ------------------------------------------------------------------

void TestViewOrder::totals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("otherDiscount");
    QTest::addColumn<QString>("total");
    // Subtotal 100, other 2 %, taxes 5 %, shipping 10: the other discount
    // is taken off.
    QTest::newRow("10 %") << QStringLiteral("10") << QStringLiteral("10.00") << QStringLiteral("10.00")
                          << QStringLiteral("107.00");
    // Plain, quantity 1: 100 + 2 + 5 + 10 = 117 before any discount. A percentage above 100 reads
    // as 100, taking the whole 100 off, so 117 − 100 = 17.00.
    QTest::newRow("above 100") << QStringLiteral("150") << QStringLiteral("100.00") << QStringLiteral("100.00")
                               << QStringLiteral("17.00");
    // Below 0 reads as 0, so nothing is taken off and the total stays at 117.00.
    QTest::newRow("below 0") << QStringLiteral("-5") << QStringLiteral("0.00") << QStringLiteral("0.00")
                             << QStringLiteral("117.00");
    // The letter is refused as it is typed, leaving "15": 15.00 off makes 102.00.
    QTest::newRow("letters not taken") << QStringLiteral("1a5") << QStringLiteral("15.00") << QStringLiteral("15.00")
                                       << QStringLiteral("102.00");
}

void TestViewOrder::totals()
{
    QFETCH(QString, typed);
    QFETCH(QString, percentage);
    QFETCH(QString, otherDiscount);
    QFETCH(QString, total);
    const auto atForm = [&](frmOrderForm &f) {
        auto *percentageBox = test::child<QLineEdit>(&f, "txtOthDisc");
        // Cleared before typing so the typed text is the whole box, then left so the box rewrites
        // it.
        percentageBox->clear();
        QTest::keyClicks(percentageBox, typed);
        leaveBox(percentageBox);
        QCOMPARE(percentageBox->text(), percentage);
        QCOMPARE(f.view().boxText(10), QStringLiteral("100.00"));
        QCOMPARE(f.view().boxText(11), QStringLiteral("2.00"));
        QCOMPARE(f.view().boxText(12), QStringLiteral("5.00"));
        QCOMPARE(f.view().boxText(13), QStringLiteral("10.00"));
        QCOMPARE(f.view().boxText(15), otherDiscount);
        QCOMPARE(f.view().boxText(14), total);
        // The print and the mailed order carry the same amounts.
        const order::OrderDocument printed = f.document();
        QCOMPARE(order::FieldText(printed, 15), otherDiscount);
        QCOMPARE(order::FieldText(printed, 14), total);
        // The written page must carry the same two values; each pattern takes the text of the cell
        // that follows the caption.
        const Result<QString> page = f.CreateHTML();
        QVERIFY(page.ok());
        QFile file(page.value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const QRegularExpression totalCells(QStringLiteral("<b>Total:</b></td><td[^>]*>([^<]*)</td>"));
        QCOMPARE(totalCells.match(html).captured(1), total);
        const QRegularExpression discountCells(QStringLiteral("Other Discount</td><td[^>]*>([^<]*)</td>"));
        QCOMPARE(discountCells.match(html).captured(1), otherDiscount);
    };
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}, atForm));
}

void TestViewOrder::clearAllRestoresShipping()
{
    const auto atForm = [&](frmOrderForm &f) {
        // Fills an address box and the card-number box, and picks the second shipping choice and a
        // percentage, so Clear All has something to undo in each.
        f.view().setBoxText(0, QStringLiteral("12 High Street"));
        f.view().setBoxText(7, QStringLiteral("4111 1111 1111 1111"));
        test::child<QComboBox>(&f, "ShipVia")->setCurrentIndex(1);
        test::child<QLineEdit>(&f, "txtOthDisc")->setText(QStringLiteral("5.00"));
        test::child<QPushButton>(&f, "cmdClear")->click();
        QCOMPARE(f.lines().count(), 0);
        QCOMPARE(test::child<QTreeWidget>(&f, "Items")->topLevelItemCount(), 0);
        // Entry boxes 0 to 9 end empty, including box 3, which a fresh form fills with today's
        // date.
        for (int box = 0; box <= 9; ++box)
            QCOMPARE(f.view().boxText(box), QString());
        // The choices go back to their first entries, Courier and Card.
        QCOMPARE(test::child<QComboBox>(&f, "ShipVia")->currentText(), QStringLiteral("Courier"));
        QCOMPARE(test::child<QComboBox>(&f, "PaymentMethod")->currentText(), QStringLiteral("Card"));
        // The shipping goes back to the catalogue's starting amount, and the
        // total with it; the percentage keeps its text.
        QCOMPARE(f.view().boxText(13), QStringLiteral("10.00"));
        // With no lines every amount is 0.00 except the shipping, so the total equals the
        // catalogue's starting shipping of 10.00.
        QCOMPARE(f.view().boxText(14), QStringLiteral("10.00"));
        for (int box : {10, 11, 12, 15})
            QCOMPARE(f.view().boxText(box), QStringLiteral("0.00"));
        // The percentage keeps "5.00", yet the other discount box shows 0.00, since there is no
        // subtotal to take it from.
        QCOMPARE(test::child<QLineEdit>(&f, "txtOthDisc")->text(), QStringLiteral("5.00"));
    };
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("3"), QString()}, atForm));
}

// ---- Commands take what the boxes show -------------------------------------

namespace {

// How a command is started: a click of the mouse, which takes the focus
// from the box typed into, or a key pressed while that box has the focus.
enum class Route { Mouse, Key };

// One command of the form: a display name, the control's object name, and its shortcut where it
// has one. Key_unknown marks a command that only the mouse starts.
struct Command {
    const char *name;
    const char *control; // the button, "Items" for a line, "" for the window's close
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

const std::array<Command, 9> &commands()
{
    // Six commands have a key, so the data function makes 9 mouse rows and 6 key rows, 15 in all.
    static const std::array<Command, 9> all = {{
        {"Email", "cmdEmail", Qt::Key_E, Qt::AltModifier},
        {"Print", "cmdPrint", Qt::Key_P, Qt::AltModifier},
        {"Clear All", "cmdClear", Qt::Key_A, Qt::AltModifier},
        {"Back", "cmdBack", Qt::Key_B, Qt::AltModifier},
        {"Cancel", "cmdCancel", Qt::Key_Escape},
        {"Company Info", "cmdCompanyInfo", Qt::Key_I, Qt::AltModifier},
        {"Terms", "cmdTerms"},
        {"a line's quantity", "Items"},
        {"close", ""},
    }};
    return all;
}

// Each box the buyer types into, with a text typed there: the ten entry
// boxes, the two choices' texts and the percentage.
struct Typed {
    QString box;
    QString text;
};

QList<Typed> typedBoxes()
{
    QList<Typed> boxes;
    // txtForm_0 to txtForm_9, each with a text naming its box, so a text found in the output
    // points back to the box it came from.
    for (int box = 0; box <= 9; ++box)
        boxes.append({QStringLiteral("txtForm_%1").arg(box), QStringLiteral("Typed in %1").arg(box)});
    // Texts that are not among the choices, typed into the combo boxes' edit lines.
    boxes.append({QStringLiteral("ShipVia"), QStringLiteral("Barge")});
    boxes.append({QStringLiteral("PaymentMethod"), QStringLiteral("Cheque")});
    // "10" is expected to read as 10.00 and to take 10.00 off the 117.00 total.
    boxes.append({QStringLiteral("txtOthDisc"), QStringLiteral("10")});
    return boxes;
}

// The control that takes the typing of box `name`.
QWidget *typingControl(QWidget &form, const QString &name)
{
    // findChild gives null for a name the form lacks, which the caller checks. For a combo box,
    // the typing goes to its line edit.
    QWidget *box = form.findChild<QWidget *>(name);
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->lineEdit();
    return box;
}

QStringList placedTexts(const print::RecordedDocument &document)
{
    QStringList texts;
    // Collects every placed text of every page in order, so a printed value can be searched for.
    for (int page = 0; page < document.pageCount(); ++page)
        for (const auto &placed : document.page(page).placedTexts())
            texts << placed.text;
    return texts;
}

// The order as the form holds it: every box as written, both choices, the
// amounts and the percentage of the order itself.
QString heldOrder(const frmOrderForm &form)
{
    const order::OrderDocument document = form.document();
    QStringList texts;
    // Fields 0 up to the other-discount field of the document, then both choices and the order's
    // own percentage formatted as money, joined with "|".
    for (int field = 0; field <= order::kOtherDiscountField; ++field)
        texts << order::FieldText(document, field);
    texts << document.shipVia << document.paymentMethod << FormatMoney(form.order().otherDiscountPercentage());
    return texts.join(QLatin1Char('|'));
}

} // namespace

// Lets Route be a data column.
Q_DECLARE_METATYPE(Route)

void TestViewOrder::commandsTakeWhatTheBoxesShow_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<Route>("route");
    // Rows are named after the command and the route, for example "Email by its key".
    for (std::size_t i = 0; i < commands().size(); ++i) {
        const Command &command = commands()[i];
        QTest::addRow("%s by the mouse", command.name) << int(i) << Route::Mouse;
        if (command.key != Qt::Key_unknown)
            QTest::addRow("%s by its key", command.name) << int(i) << Route::Key;
    }
}

// Whatever starts a command, it works on what the boxes show as it starts:
// the percentage typed and not yet left is the order's discount in the
// mailed and printed order and in the order kept, and a typed text is
// there as shown.
void TestViewOrder::commandsTakeWhatTheBoxesShow()
{
    QFETCH(int, command);
    QFETCH(Route, route);
    const Command &run = commands()[std::size_t(command)];
    // Every row gets the recording mail program so that Email can run; the record file is removed
    // before each box.
    const QString record = recordingMailProgram(0);
    QVERIFY(!record.isEmpty());
    std::shared_ptr<const print::RecordedDocument> printed;
    // The print preview is replaced by a catcher that keeps the document. The scope guard restores
    // the default even when a check ends the test early.
    frmPrintOrder::setShower([&printed](std::shared_ptr<const print::RecordedDocument> document, const QString &) {
        printed = std::move(document);
    });
    const auto restore = qScopeGuard([] { frmPrintOrder::setShower({}); });
    // One line: subtotal 100, other 2.00, taxes 5.00, shipping 10; a 10 %
    // discount makes the total 107.00 of 117.00.
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}));
    frmOrderForm &form = gardenForm();
    // Clear All empties the order; Back, Cancel and the window's close hide the form. An empty
    // control name stands for the close.
    const bool clears = QLatin1String(run.control) == QLatin1String("cmdClear");
    const bool hides = QLatin1String(run.control) == QLatin1String("cmdBack") ||
                       QLatin1String(run.control) == QLatin1String("cmdCancel") || !*run.control;

    for (const Typed &typed : typedBoxes()) {
        const QString where = typed.box + QStringLiteral(": ");
        // A fresh start: the form showing and active, nothing typed, no discount.
        if (form.lines().count() == 0) {
            form.hide();
            QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}));
        }
        QVERIFY(test::showActive(form));
        // The percentage box is set and taken into the order, so each box starts with no other
        // discount held.
        form.view().setBoxText(orderform::kPercentageBox, QStringLiteral("0.00"));
        form.view().takeEdits();
        QCOMPARE(form.order().otherDiscountPercentage(), 0.0);
        // Old outputs are removed, so each box's check reads only what this command made.
        QFile::remove(record);
        printed.reset();

        QWidget *box = typingControl(form, typed.box);
        QVERIFY2(box, qPrintable(where));
        box->setFocus(Qt::TabFocusReason);
        QVERIFY2(box->hasFocus(), qPrintable(where));
        // Ctrl+A selects what the box held, so the typed text replaces it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed.text);

        bool dialogClosed = true;
        bool opensDialog = false;
        // For a command that opens a dialog, a handler is registered that closes it with the given
        // button and records that it was closed.
        const auto closeWith = [&](const char *dialog, const char *button) {
            dialogClosed = false;
            opensDialog = true;
            test::whenModal(QLatin1StringView(dialog), [&, button](QWidget *window) {
                test::child<QPushButton>(window, button)->click();
                dialogClosed = true;
            });
        };
        // Email answers No to the sent question, so the order stays. Company Info, Terms and a
        // line's quantity open dialogs that are closed with Cancel, leaving the order as it was.
        if (QLatin1String(run.control) == QLatin1String("cmdEmail"))
            m_ui->answer(ui::Answer::No, QStringLiteral("Did you send it?"));
        else if (QLatin1String(run.control) == QLatin1String("cmdCompanyInfo"))
            closeWith("frmCompanyDetails", "cmdCancel");
        else if (QLatin1String(run.control) == QLatin1String("cmdTerms"))
            closeWith("frmTermsOrderForm", "cmdCancel");
        else if (QLatin1String(run.control) == QLatin1String("Items"))
            closeWith("frmOrderQty", "cmdCancel");

        // The close goes through form.close, whatever the route.
        if (!*run.control) {
            form.close();
        } else if (route == Route::Key && run.key == Qt::Key_Escape) {
            // Escape is sent straight to the box; there is no button click to wait for.
            QTest::keyClick(box, run.key, run.modifiers);
        } else if (route == Route::Key) {
            // A button's shortcut shows the button pressed for a moment
            // and clicks it then, the focus staying in the box.
            QSignalSpy clicked(test::child<QPushButton>(&form, run.control), &QPushButton::clicked);
            QTest::keyClick(box, run.key, run.modifiers);
            // wait runs the event loop until the delayed click arrives.
            QVERIFY2(clicked.wait(), qPrintable(where));
            // Commands that keep the form open and open no dialog must leave the focus in the
            // typed box.
            if (!hides && !opensDialog)
                QVERIFY2(box->hasFocus(), qPrintable(where));
        } else if (QLatin1String(run.control) == QLatin1String("Items")) {
            QTreeWidget *items = test::child<QTreeWidget>(&form, "Items");
            // Clicks the centre of the first line, which opens the change-quantity dialog.
            QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(items->topLevelItem(0)).center());
        } else {
            QTest::mouseClick(test::child<QPushButton>(&form, run.control), Qt::LeftButton);
        }
        // Every dialog the command opened must have been seen and closed by now.
        QVERIFY2(dialogClosed, qPrintable(where));
        // The form shows afterwards unless the command is one that hides it.
        QVERIFY2(form.isVisible() != hides, qPrintable(where));

        // What the command worked on.
        QString worked;
        if (QLatin1String(run.control) == QLatin1String("cmdEmail")) {
            QFile recorded(record);
            QVERIFY2(recorded.open(QIODevice::ReadOnly), qPrintable(where));
            const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'));
            // The page's path is the argument that follows "--attach".
            QFile page(arguments.value(int(arguments.indexOf(QStringLiteral("--attach"))) + 1));
            QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(where));
            worked = QString::fromUtf8(page.readAll());
        } else if (QLatin1String(run.control) == QLatin1String("cmdPrint")) {
            QVERIFY2(printed, qPrintable(where));
            // For Print, the placed texts are joined in page order.
            worked = placedTexts(*printed).join(QLatin1Char('|'));
        } else {
            worked = heldOrder(form);
        }

        if (typed.box == QLatin1String("txtOthDisc")) {
            // The box reads as when it is left, and the order holds what it shows.
            QCOMPARE(form.view().boxText(orderform::kPercentageBox), QStringLiteral("10.00"));
            QCOMPARE(form.order().otherDiscountPercentage(), 10.0);
            QCOMPARE(form.view().boxText(order::kOtherDiscountField), FormatMoney(form.order().amounts().otherDiscount));
            QCOMPARE(form.view().boxText(order::kTotalField), FormatMoney(form.order().amounts().total));
            // With the discount taken the total is 107.00. After Clear All there is no total to
            // look for, so only the box's reading and the order's reading count.
            if (!clears)
                QVERIFY2(worked.contains(QStringLiteral("107.00")) && !worked.contains(QStringLiteral("117.00")),
                         qPrintable(where + worked));
        } else if (clears) {
            // After Clear All, none of the typed text may be left in the held order.
            QVERIFY2(!worked.contains(typed.text), qPrintable(where + worked));
        } else {
            QVERIFY2(worked.contains(typed.text), qPrintable(where + worked));
            // Typed over, not beside, what the box held.
            auto *choice = form.findChild<QComboBox *>(typed.box);
            // For a text box, the box number is what follows "txtForm_", which is 8 characters
            // long: "txtForm_3" gives 3.
            QCOMPARE(choice ? choice->currentText() : form.view().boxText(typed.box.mid(8).toInt()), typed.text);
        }
        // Back on a fresh start for the next box.
        form.view().clearEntries();
    }
    // All scripted answers to the sent question must have been used.
    QVERIFY(!m_ui->unanswered());
}

// ---- The change-quantity dialog ---------------------------------------------

void TestViewOrder::changeQuantity_data()
{
    QTest::addColumn<QString>("typed"); // "" leaves the box as it opened
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<ShownLine>>("lines");
    QTest::addColumn<bool>("middle"); // a Size L line between the two, and that one clicked
    const QString m = QStringLiteral("Shirt, Size M, Colour Blue");
    const ShownLine plain{QStringLiteral("2"), QStringLiteral("Plain"), QStringLiteral("100.00"), QStringLiteral("1.00"),
                          QStringLiteral("100.00")};
    // The unit price stays what it was, whatever step the new quantity is in.
    QTest::newRow("OK with 4") << QStringLiteral("4") << true
                               << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("16.00"), QStringLiteral("4"),
                                                    QStringLiteral("64.00")},
                                                   plain} << false;
    // Cancel gives nothing back, so the form writes the quantity it had, shown as "12" rather than
    // "12.00".
    QTest::newRow("Cancel rewrites the quantity") << QString() << false
                                                  << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("16.00"),
                                                                       QStringLiteral("12"), QStringLiteral("192.00")},
                                                                      plain} << false;
    // 0 removes the shirt's line, and the plain line keeps its number, 2.
    QTest::newRow("0 removes the line") << QStringLiteral("0") << true << QList<ShownLine>{plain} << false;
    // Backspace empties the box, which reads as 1: 1 × 16.00 = 16.00 at the old unit price.
    QTest::newRow("emptied box reads 1") << QStringLiteral("\b") << true
                                         << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("16.00"),
                                                              QStringLiteral("1"), QStringLiteral("16.00")},
                                                             plain} << false;
    QTest::newRow("0 removes the middle of three")
        << QStringLiteral("0") << true
        << QList<ShownLine>{{QStringLiteral("1"), m, QStringLiteral("16.00"), QStringLiteral("12.00"), QStringLiteral("192.00")},
                            {QStringLiteral("3"), QStringLiteral("Plain"), QStringLiteral("100.00"), QStringLiteral("1.00"),
                             QStringLiteral("100.00")}}
        << true;
}

void TestViewOrder::changeQuantity()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QList<ShownLine>, lines);
    QFETCH(bool, middle);
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("12"), QStringLiteral("M")}));
    // The size-L line goes between the M line and the plain line ordered below.
    if (middle)
        QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("3"), QStringLiteral("L")}));
    bool changed = false;
    const auto atForm = [&](frmOrderForm &f) {
        bool asked = false;
        test::whenModal(QStringLiteral("frmOrderQty"), [&](QWidget *window) {
            asked = true;
            auto &d = *static_cast<frmOrderQty *>(window);
            // The dialog opens with the clicked line's description as its title and the line's
            // quantity with two decimals.
            const bool opened = middle ? d.windowTitle() == QStringLiteral("Shirt, Size L, Colour Blue") &&
                                             test::child<QLineEdit>(&d, "txtQty")->text() == QStringLiteral("3.00")
                                       : d.windowTitle() == QStringLiteral("Shirt, Size M, Colour Blue") &&
                                             test::child<QLineEdit>(&d, "txtQty")->text() == QStringLiteral("12.00");
            if (!typed.isEmpty()) {
                test::child<QLineEdit>(&d, "txtQty")->selectAll();
                if (typed == QStringLiteral("\b"))
                    QTest::keyClick(test::child<QLineEdit>(&d, "txtQty"), Qt::Key_Backspace);
                else
                    QTest::keyClicks(test::child<QLineEdit>(&d, "txtQty"), typed);
            }
            test::child<QPushButton>(&d, ok ? "cmdOK" : "cmdCancel")->click();
            // Checked after the click, so a failing check does not leave the dialog open.
            QVERIFY(opened);
        });
        QTreeWidget *items = test::child<QTreeWidget>(&f, "Items");
        // The pointer rests on the line and clicks it, as a hand would.
        const QPoint line = items->viewport()->mapTo(&f, items->visualItemRect(items->topLevelItem(middle ? 1 : 0)).center());
        QTest::mouseMove(f.windowHandle(), line);
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, line);
        QVERIFY(asked);
        QVERIFY2(sameLines(shownLines(f), lines), qPrintable(describe(shownLines(f))));
        // What the view shows, row by row where it lays them out.
        QVERIFY2(sameLines(viewRows(items), lines), qPrintable(describe(viewRows(items))));
        // And what is painted on the screen: the list as the window last
        // painted it, once the paints the change asked for are done, is the
        // list drawn afresh, with no line left over from before.
        QVERIFY(paintsDone(f));
        // A fresh render of the list's viewport, compared with the pixels at the same place in the
        // window's screen image; they differ when an old row is still painted there.
        const QImage drawn = items->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect onScreen(items->viewport()->mapTo(&f, QPoint()), items->viewport()->size());
        const QImage shown = f.screen()->grabWindow(f.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(onScreen);
        QVERIFY2(shown == drawn, "the list on the screen is not the list drawn afresh");
        // The amounts follow the lines.
        double sum = 0;
        for (const ShownLine &line : lines)
            sum += line.amount.toDouble();
        QCOMPARE(f.view().boxText(10), FormatMoney(sum));
        changed = true;
    };
    // The plain item is ordered last, so the checks run on the form it shows with every line in
    // place.
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}, atForm));
    QVERIFY(changed);
}

// ---- The forms and their catalogues -----------------------------------------

void TestViewOrder::catalogueCaptions()
{
    // The kitchen form exists although nothing was ordered from it; the forms are made as the
    // catalogues are listed.
    frmOrderForm *kitchen = m_forms->formFor(m_kitchen);
    QVERIFY(kitchen);
    QCOMPARE(test::child<QLabel>(kitchen, "lblForm_0")->text(), QStringLiteral("Deliver To:"));
    QCOMPARE(test::child<QTreeWidget>(kitchen, "Items")->headerItem()->text(0), QStringLiteral("No."));
    QCOMPARE(test::child<QTreeWidget>(kitchen, "Items")->headerItem()->text(1), QStringLiteral("Part No."));
    QCOMPARE(test::child<QPushButton>(kitchen, "cmdTerms")->text(), QStringLiteral("Conditions"));
    // The hint keeps the design's caption.
    QCOMPARE(test::child<QWidget>(kitchen, "txtForm_0")->toolTip(), QStringLiteral("Ship To:"));
    QCOMPARE(test::child<QWidget>(kitchen, "txtForm_1")->toolTip(), QStringLiteral("Sold To:"));
    // The mail and the print show the catalogue's caption.
    QCOMPARE(kitchen->document().captions[0], QStringLiteral("Deliver To:"));
    // The built HTML also carries the renamed caption.
    QVERIFY(order::BuildOrderHtml(kitchen->document()).contains(QStringLiteral("Deliver To:")));
    QCOMPARE(kitchen->document().termsCaption, QStringLiteral("Conditions"));
    // Another catalogue keeps the design's.
    QCOMPARE(test::child<QLabel>(&gardenForm(), "lblForm_0")->text(), QStringLiteral("Ship To:"));
    QCOMPARE(test::child<QTreeWidget>(&gardenForm(), "Items")->headerItem()->text(1), QStringLiteral("Item No"));
    // Its choices, the first selected; the kitchen has none.
    QCOMPARE(test::child<QComboBox>(&gardenForm(), "ShipVia")->count(), 2);
    QCOMPARE(test::child<QComboBox>(&gardenForm(), "ShipVia")->currentText(), QStringLiteral("Courier"));
    QCOMPARE(test::child<QComboBox>(&gardenForm(), "PaymentMethod")->currentText(), QStringLiteral("Card"));
    // The kitchen has no ship choices, so its list is empty.
    QCOMPARE(test::child<QComboBox>(kitchen, "ShipVia")->count(), 0);
}

void TestViewOrder::formsPerCatalogue()
{
    const auto &forms = m_forms->forms();
    // One form per catalogue, in the order the catalogues were added, each hidden until it is
    // used.
    QCOMPARE(forms.size(), size_t(3));
    const QList<int> codes = {m_garden, m_kitchen, m_tools};
    const QStringList companies = {QStringLiteral("Garden Ltd"), QStringLiteral("Kitchen Ltd"), QStringLiteral("Tools Ltd")};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(forms[size_t(i)]);
        QCOMPARE(forms[size_t(i)]->catalogCode(), qint64(codes[i]));
        // Each was loaded for its own catalogue.
        QVERIFY(forms[size_t(i)]->orderCatalogue);
        QCOMPARE(forms[size_t(i)]->orderCatalogue->company.name, companies[i]);
        QVERIFY(!forms[size_t(i)]->isVisible());
    }
    // A fresh form: no lines, the amounts 0.00 but the shipping, which is
    // the total; today's date.
    frmOrderForm &garden = gardenForm();
    // The rates come from the catalogue row: 2 and 5.
    QCOMPARE(garden.order().rates().otherRate, 2.0);
    QCOMPARE(garden.order().rates().taxRate, 5.0);
    for (int box : {10, 11, 12, 15})
        QCOMPARE(garden.view().boxText(box), QStringLiteral("0.00"));
    QCOMPARE(garden.view().boxText(13), QStringLiteral("10.00"));
    QCOMPARE(garden.view().boxText(14), QStringLiteral("10.00"));
    QCOMPARE(test::child<QLineEdit>(&garden, "txtOthDisc")->text(), QStringLiteral("0.00"));
    // Box 3 holds today's date in the system locale's short format.
    QCOMPARE(garden.view().boxText(3), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));

    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}));
    const std::vector<frmOrderForm *> before = {forms[0], forms[1], forms[2]};
    // Back to the catalogue list: no new forms, the line still there.
    m_main->cmdCtg_Click(0);
    QCOMPARE(m_state->gCatalogCode, qint64(0));
    QCOMPARE(forms.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i)
        QCOMPARE(forms[i].data(), before[i]);
    QCOMPARE(gardenForm().lines().count(), 1);

    // The main window's close unloads them, and the order page goes.
    auto page = gardenForm().CreateHTML();
    QVERIFY2(page, qPrintable(page.error().description));
    QVERIFY(QFileInfo::exists(page.value()));
    m_main->close();
    // Closing the main window empties the form list and deletes the order page.
    QVERIFY(m_forms->forms().empty());
    QVERIFY(!QFileInfo::exists(page.value()));
}

// ---- Mail ------------------------------------------------------------------------

QString TestViewOrder::recordingMailProgram(int exitCode)
{
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    // A shell script named xdg-email. It writes each argument on its own line into the record file
    // and exits with the given code.
    const QString script = bin + QStringLiteral("/xdg-email");
    const QString record = m_dir->filePath(QStringLiteral("mail-arguments"));
    QFile file(script);
    // An empty result tells the caller that the script could not be written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                   .arg(record)
                   .arg(exitCode)
                   .toUtf8());
    file.close();
    // Only the owner can read, write and run it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's folder goes in front of the saved PATH, so it is found before any installed
    // mail program; cleanup restores PATH.
    qputenv("PATH", (bin + QLatin1Char(':') + m_path).toLocal8Bit());
    return record;
}

void TestViewOrder::emailAnswered_data()
{
    QTest::addColumn<bool>("sent");
    QTest::newRow("not sent keeps the order") << false;
    QTest::newRow("sent clears the order") << true;
}

void TestViewOrder::emailAnswered()
{
    QFETCH(bool, sent);
    const QString record = recordingMailProgram(0);
    QVERIFY(!record.isEmpty());
    QStringList arguments;
    QString page;
    const auto atForm = [&](frmOrderForm &f) {
        // The angle brackets show whether the order page escapes the buyer's text.
        f.view().setBoxText(0, QStringLiteral("12 <High> Street"));
        // The scripted answer to the question asked after the mail program returns: Yes clears the
        // order and hides the form, No keeps both.
        m_ui->answer(sent ? ui::Answer::Yes : ui::Answer::No, QStringLiteral("Did you send it?"));
        test::child<QPushButton>(&f, "cmdEmail")->click();
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // Empty parts are skipped, since the script ends each argument with a newline.
        arguments = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int attach = int(arguments.indexOf(QStringLiteral("--attach")));
        QVERIFY(attach >= 0 && attach + 1 < arguments.size());
        page = arguments[attach + 1];
        // A sent order hides the form; an unsent one leaves it showing.
        QCOMPARE(f.isVisible(), !sent);
    };
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("2"), QStringLiteral("S")}, atForm));
    // The address goes last, alone; the message is the catalogue's.
    QCOMPARE(arguments.value(arguments.size() - 1), QStringLiteral("orders@example.com"));
    QCOMPARE(arguments.value(int(arguments.indexOf(QStringLiteral("--body"))) + 1), QStringLiteral("Please send"));
    // The order mail has no subject.
    QVERIFY(!arguments.contains(QStringLiteral("--subject")));
    // The page is Order.html in the private folder, for the user alone,
    // with the order in it, escaped.
    QCOMPARE(QFileInfo(page).fileName(), QStringLiteral("Order.html"));
    QCOMPARE(QFileInfo(page).absolutePath(), QFileInfo(m_temp).absoluteFilePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // The page may have no read or write bits for the group or for others.
    QCOMPARE(QFileInfo(page).permissions() & others, QFile::Permissions());
    QFile html(page);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(html.readAll());
    QVERIFY(content.contains(QStringLiteral("Shirt, Size S, Colour Blue")));
    QVERIFY(content.contains(QStringLiteral("12 &lt;High&gt; Street")));

    frmOrderForm &garden = gardenForm();
    if (sent) {
        // A sent order ends with the information message. The cleared form keeps only the
        // shipping, so the total is 10.00.
        QCOMPARE(m_ui->messages.last().text, QStringLiteral("Your Order is E-mailed "));
        QCOMPARE(m_ui->messages.last().icon, ui::Icon::Information);
        QCOMPARE(m_ui->messages.last().title, m_main->windowTitle());
        QCOMPARE(garden.lines().count(), 0);
        QCOMPARE(garden.view().boxText(0), QString());
        QCOMPARE(garden.view().boxText(14), QStringLiteral("10.00"));
    } else {
        QCOMPARE(garden.lines().count(), 1);
        QCOMPARE(garden.view().boxText(0), QStringLiteral("12 <High> Street"));
    }
    for (const auto &shown : m_ui->messages)
        QVERIFY(shown.icon != ui::Icon::Critical);
}

void TestViewOrder::emailFails_data()
{
    QTest::addColumn<int>("program"); // 0: none on PATH; else the exit code of the recording one
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("started");
    // With only an empty folder on PATH, no mail program can be found.
    QTest::newRow("no mail program") << 0 << QStringLiteral("orders@example.com") << false;
    // The program runs and exits with 3; its record file exists, and the form reports the failure.
    QTest::newRow("mail program fails") << 3 << QStringLiteral("orders@example.com") << true;
    // The address starts with "-", so the program is never started. It would also exit with 1, so
    // only the missing record file shows that it never ran.
    QTest::newRow("address read as an option") << 1 << QStringLiteral("-orders@example.com") << false;
    // The same holds for an empty address.
    QTest::newRow("no address") << 1 << QString() << false;
}

void TestViewOrder::emailFails()
{
    QFETCH(int, program);
    QFETCH(QString, address);
    QFETCH(bool, started);
    QString record;
    if (program == 0) {
        const QString empty = m_dir->filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        qputenv("PATH", empty.toLocal8Bit());
    } else {
        record = recordingMailProgram(program);
        QVERIFY(!record.isEmpty());
    }
    // The address is changed on the form's loaded catalogue row, not in the database.
    gardenForm().orderCatalogue->email.address = address;
    const auto atForm = [&](frmOrderForm &f) {
        test::child<QPushButton>(&f, "cmdEmail")->click();
        // On failure the form keeps showing, with its line.
        QVERIFY(f.isVisible());
    };
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("1"), QString()}, atForm));
    // Exactly one message is expected: the critical one.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Sorry Problem Sending E-Mail"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, m_main->windowTitle());
    QCOMPARE(gardenForm().lines().count(), 1);
    // Checked only when a recording program was put on PATH.
    if (!record.isEmpty())
        QCOMPARE(QFileInfo::exists(record), started);
}

// ---- Company details, terms, print ------------------------------------------------

void TestViewOrder::companyAndTerms()
{
    frmOrderForm &garden = gardenForm();
    bool company = false;
    // The company dialog is expected to be read-only, with the catalogue's name and address, its
    // OK button hidden and Cancel captioned "OK" to close it.
    test::whenModal(QStringLiteral("frmCompanyDetails"), [&](QWidget *window) {
        auto &view = *static_cast<orderform::CompanyDetailsView *>(window);
        company = view.windowTitle() == QStringLiteral("Company Details") &&
                  view.txtCompanyName->text() == QStringLiteral("Garden Ltd") &&
                  view.txtAddress->toPlainText() == QStringLiteral("1 Road") && view.txtCompanyName->isReadOnly() &&
                  view.txtAddress->isReadOnly() && !test::child<QPushButton>(&view, "cmdOk")->isVisible() &&
                  test::child<QPushButton>(&view, "cmdCancel")->text() == QStringLiteral("OK");
        test::child<QPushButton>(&view, "cmdCancel")->click();
    });
    test::child<QPushButton>(&garden, "cmdCompanyInfo")->click();
    QVERIFY(company);

    bool terms = false;
    // The terms dialog likewise shows the catalogue's terms read-only, closed by the Cancel button
    // captioned "OK".
    test::whenModal(QStringLiteral("frmTermsOrderForm"), [&](QWidget *window) {
        auto &view = *static_cast<orderform::TermsOrderFormView *>(window);
        terms = test::child<PlainPasteTextEdit>(&view, "txtTerms")->toPlainText() == QStringLiteral("Pay in 30 days") && test::child<PlainPasteTextEdit>(&view, "txtTerms")->isReadOnly() &&
                !test::child<QPushButton>(&view, "cmdOK")->isVisible() && test::child<QPushButton>(&view, "cmdCancel")->text() == QStringLiteral("OK");
        test::child<QPushButton>(&view, "cmdCancel")->click();
    });
    test::child<QPushButton>(&garden, "cmdTerms")->click();
    QVERIFY(terms);
    // Neither dialog shows a message.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestViewOrder::print()
{
    // Print lays out the form's order document and shows it in the preview.
    std::vector<std::pair<std::shared_ptr<const print::RecordedDocument>, QString>> shown;
    // Each call of the preview records its document and its title.
    frmPrintOrder::setShower([&shown](std::shared_ptr<const print::RecordedDocument> document, const QString &title) {
        shown.emplace_back(std::move(document), title);
    });
    const auto restore = qScopeGuard([] { frmPrintOrder::setShower({}); });
    // First a plain line of 2 at 100.00. The shirt, S, 1 at 18.00, is then ordered with atForm,
    // giving a subtotal of 218.00.
    QVERIFY(orderItem({QStringLiteral("plain"), QStringLiteral("2"), QString()}));
    std::optional<order::OrderDocument> printed;
    const auto atForm = [&](frmOrderForm &f) {
        QVERIFY(test::child<QPushButton>(&f, "cmdPrint")->isEnabled());
        f.view().setBoxText(0, QStringLiteral("12 High Street"));
        test::child<QComboBox>(&f, "PaymentMethod")->setCurrentIndex(1);
        test::child<QPushButton>(&f, "cmdPrint")->click();
        // The document is taken after the print, from the same form state the print used.
        printed = f.document();
    };
    QVERIFY(orderItem({QStringLiteral("shirt"), QStringLiteral("1"), QStringLiteral("S")}, atForm));
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].second, QStringLiteral("Print"));
    QVERIFY(shown[0].first && shown[0].first->pageCount() > 0);
    QVERIFY(printed);
    const order::OrderDocument &data = *printed;
    QCOMPARE(data.captions[0], QStringLiteral("Ship To:"));
    // Caption 21 is the total's caption.
    QCOMPARE(data.captions[21], QStringLiteral("Total:"));
    QCOMPARE(order::FieldText(data, 0), QStringLiteral("12 High Street"));
    QCOMPARE(order::FieldText(data, 10), QStringLiteral("218.00"));
    QCOMPARE(order::FieldText(data, 13), QStringLiteral("10.00"));
    // The printed total matches what the form shows.
    QCOMPARE(order::FieldText(data, 14), gardenForm().view().boxText(14));
    QCOMPARE(data.shipVia, QStringLiteral("Courier"));
    // The second payment choice, picked before printing.
    QCOMPARE(data.paymentMethod, QStringLiteral("Cash"));
    QCOMPARE(data.termsCaption, QStringLiteral("Terms"));
    QCOMPARE(data.lines.size(), size_t(2));
    // The shirt's line is number 2, after the plain line.
    QCOMPARE(data.lines[1].no, 2);
    QCOMPARE(data.lines[1].description, QStringLiteral("Shirt, Size S, Colour Blue"));
    QCOMPARE(FormatMoney(data.lines[1].amount), QStringLiteral("18.00"));
    QCOMPARE(data.company.name, QStringLiteral("Garden Ltd"));
    QCOMPARE(data.company.address, QStringLiteral("1 Road"));
    QCOMPARE(data.terms, QStringLiteral("Pay in 30 days"));
    // The test gives the company no fax, so the field is empty.
    QCOMPARE(data.company.fax, QString());
    QCOMPARE(data.orderFormTitle, QStringLiteral("Garden Orders"));
    QCOMPARE(data.currency, QStringLiteral("Rs"));
}

QTEST_MAIN(TestViewOrder)
#include "tst_vieworder.moc"
