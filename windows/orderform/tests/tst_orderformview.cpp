/*
 * Tests OrderFormView's controls with Qt Test. Each test builds its own form and finds controls by
 * object name, captions as "lblForm_N" and boxes as "txtForm_N" with a matching N. Data-driven
 * tests come in pairs: the _data slot adds rows and the test slot runs once per row, reading the
 * columns with QFETCH. Tests that type, paste or drop call usePreviewKeys first, so the form's
 * number-key filtering is in force.
 */
#include "windows/orderform/OrderFormView.h"

#include "platform/testsupport/BoxInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;
using namespace kv::orderform;

// Registering the type lets BoxInput be a test-data column and be read back with QFETCH.
Q_DECLARE_METATYPE(kv::test::BoxInput)

namespace {

// A control of the form by its object name; null when there is none.
template <typename T>
T *named(OrderFormView &form, const QString &name)
{
    // findChild searches recursively, so controls nested inside layouts' child widgets are found
    // as well.
    return form.findChild<T *>(name);
}

QLabel *captionLabel(OrderFormView &form, int index)
{
    // Caption N belongs to box N, which boxWidget finds under "txtForm_N".
    return named<QLabel>(form, QStringLiteral("lblForm_%1").arg(index));
}

QWidget *boxWidget(OrderFormView &form, int index)
{
    return named<QWidget>(form, QStringLiteral("txtForm_%1").arg(index));
}

} // namespace

// The order form's controls: captions, choices, the preview's key filter,
// the percentage box and "Clear All".
class TestOrderFormView : public QObject
{
    Q_OBJECT

private slots:
    void designCaptionsWithoutRows();
    void addressBoxesStandUnderTheirCaptions();
    void previewKeys_data();
    void previewKeys();
    void typingIntoEveryBox_data();
    void typingIntoEveryBox();
    void pastingAndDroppingIntoEveryBox_data();
    void pastingAndDroppingIntoEveryBox();
    void commaTypesThePoint();
    void percentageWhenTheFocusLeaves_data();
    void percentageWhenTheFocusLeaves();
    void clearAllKeepsThePercentageAndReselectsTheFirstChoices();
};

void TestOrderFormView::designCaptionsWithoutRows()
{
    OrderFormView form;
    // An empty list leaves the design's own captions; boxes 22 and 23 both read "Other Discount".
    form.applyCaptions({});
    QCOMPARE(captionLabel(form, 0)->text(), QStringLiteral("Ship To:"));
    QCOMPARE(captionLabel(form, 1)->text(), QStringLiteral("Sold To"));
    QCOMPARE(captionLabel(form, 22)->text(), QStringLiteral("Other Discount"));
    QCOMPARE(captionLabel(form, 23)->text(), QStringLiteral("Other Discount"));
    QCOMPARE(named<QPushButton>(form, QStringLiteral("cmdTerms"))->text(), QStringLiteral("Terms"));
    QCOMPARE(named<QTreeWidget>(form, QStringLiteral("Items"))->headerItem()->text(0), QStringLiteral("Item No"));
    QCOMPARE(named<QTreeWidget>(form, QStringLiteral("Items"))->headerItem()->text(4), QStringLiteral("Amount"));
    QCOMPARE(named<QLabel>(form, QStringLiteral("Label1"))->text(), QStringLiteral("%"));
    // The range is inclusive, so every amount box is checked from kFirstAmountBox through
    // kLastAmountBox.
    for (int i = kFirstAmountBox; i <= kLastAmountBox; ++i) {
        QVERIFY(form.lineBox(i)->isReadOnly());
        QVERIFY(form.lineBox(i)->alignment() & Qt::AlignRight);
    }
    // Six characters are enough for "100.00", the largest text the focus-out formatting produces.
    QCOMPARE(form.lineBox(kPercentageBox)->maxLength(), 6);
}

// The mailed and printed order call box 0 the ship-to address and box 1 the
// sold-to one: each must stand under that caption on screen, the sold-to box
// first, also for the focus.
void TestOrderFormView::addressBoxesStandUnderTheirCaptions()
{
    OrderFormView form;
    // The form is sized and shown, and the test waits for exposure, so the layout has set real
    // geometry before it is read.
    form.resize(900, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int box : {0, 1}) {
        QWidget *under = boxWidget(form, box);
        QLabel *caption = captionLabel(form, box);
        QCOMPARE(caption->geometry().left(), under->geometry().left());
        // A caption may touch its box but must not overlap it.
        QVERIFY(caption->geometry().bottom() <= under->geometry().top());
    }
    QVERIFY(boxWidget(form, 1)->geometry().left() < boxWidget(form, 0)->geometry().left());
    // The next box the focus reaches after the sold-to box (its own
    // viewport and scroll bars are skipped) is the ship-to box.
    QWidget *next = boxWidget(form, 1)->nextInFocusChain();
    // Widgets with no focus policy, such as the box's viewport and scroll bars, are skipped while
    // walking the chain.
    while (next && next->focusPolicy() == Qt::NoFocus)
        next = next->nextInFocusChain();
    QCOMPARE(next, boxWidget(form, 0));
}

void TestOrderFormView::previewKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    QTest::newRow("digit") << int(Qt::Key_7) << "7" << true;
    QTest::newRow("point") << int(Qt::Key_Period) << "." << true;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << true;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << " " << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << false;
    // This check alone refuses the comma; commaTypesThePoint shows the form's boxes turning a
    // typed comma into a point.
    QTest::newRow("comma") << int(Qt::Key_Comma) << "," << false;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << false;
    // Escape and keys that type nothing pass the filter, so closing and moving the cursor keep
    // working.
    QTest::newRow("esc still closes") << int(Qt::Key_Escape) << "\x1b" << true;
    QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << "" << true;
}

void TestOrderFormView::previewKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    // Every row is checked with no modifier held.
    QCOMPARE(NumberKeyPasses(key, text, Qt::NoModifier, kPreviewKeys), passes);
}

void TestOrderFormView::typingIntoEveryBox_data()
{
    QTest::addColumn<int>("box");
    QTest::newRow("sold to, several lines") << 0;
    QTest::newRow("notes") << 2;
    QTest::newRow("telephone") << 4;
    QTest::newRow("card number") << 7;
    QTest::newRow("percentage") << kPercentageBox;
}

void TestOrderFormView::typingIntoEveryBox()
{
    QFETCH(int, box);
    OrderFormView form;
    form.usePreviewKeys();
    form.show();
    // For "Ab 1.5-x" only "1", "." and "5" get through; Return is refused, even in the multi-line
    // box 0; "9" is added and Backspace removes it, leaving "1.5".
    QTest::keyClicks(boxWidget(form, box), QStringLiteral("Ab 1.5-x"));
    QTest::keyClick(boxWidget(form, box), Qt::Key_Return);
    QTest::keyClicks(boxWidget(form, box), QStringLiteral("9"));
    QTest::keyClick(boxWidget(form, box), Qt::Key_Backspace);
    QCOMPARE(form.boxText(box), QStringLiteral("1.5"));
}

// A paste from the box's menu or a drop is held to the keys' characters,
// in the boxes of several lines as in the line boxes: refused whole.
void TestOrderFormView::pastingAndDroppingIntoEveryBox_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<test::BoxInput>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("holds");
    // Each box in this table gets all six input rows, named after the box.
    const struct {
        const char *name;
        int box;
    } boxes[] = {{"sold to, several lines", 0}, {"card number", 7}, {"percentage", kPercentageBox}};
    for (const auto &b : boxes) {
        // Typing filters key by key, so "1a2" becomes "12"; a paste or drop holding any refused
        // character, a line break included, leaves the box empty.
        QTest::addRow("%s, typed letters", b.name) << b.box << test::BoxInput::Typed << "1a2" << "12";
        QTest::addRow("%s, pasted number", b.name) << b.box << test::BoxInput::Pasted << "12.5" << "12.5";
        QTest::addRow("%s, pasted letter", b.name) << b.box << test::BoxInput::Pasted << "12a" << "";
        QTest::addRow("%s, pasted line break", b.name) << b.box << test::BoxInput::Pasted << "1\n2" << "";
        QTest::addRow("%s, dropped number", b.name) << b.box << test::BoxInput::Dropped << "31" << "31";
        QTest::addRow("%s, dropped letters", b.name) << b.box << test::BoxInput::Dropped << "x1" << "";
    }
}

void TestOrderFormView::pastingAndDroppingIntoEveryBox()
{
    QFETCH(int, box);
    QFETCH(test::BoxInput, how);
    QFETCH(QString, input);
    QFETCH(QString, holds);
    OrderFormView form;
    form.usePreviewKeys();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    test::putIntoBox(boxWidget(form, box), how, input);
    QCOMPARE(form.boxText(box), holds);
}

void TestOrderFormView::commaTypesThePoint()
{
    OrderFormView form;
    form.usePreviewKeys();
    form.show();
    for (const int box : {4, 7, kPercentageBox}) {
        // Each box gets its own "16,5", and each ends as "16.5".
        QTest::keyClicks(boxWidget(form, box), QStringLiteral("16,5"));
        QCOMPARE(form.boxText(box), QStringLiteral("16.5"));
    }
}

void TestOrderFormView::percentageWhenTheFocusLeaves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Leaving the box clamps "150" to "100.00" and writes "5" with two decimals as "5.00"; an
    // empty box stays empty.
    QTest::newRow("above 100") << "150" << "100.00";
    QTest::newRow("whole") << "5" << "5.00";
    QTest::newRow("empty") << "" << "";
}

void TestOrderFormView::percentageWhenTheFocusLeaves()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    OrderFormView form;
    form.usePreviewKeys();
    form.setBoxText(kPercentageBox, typed);
    // The focus-out event goes straight to the box, so the form never has to be shown or focused.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(boxWidget(form, kPercentageBox), &leave);
    QCOMPARE(form.boxText(kPercentageBox), shown);
    // Leaving another box does not touch the percentage's text.
    form.setBoxText(kPercentageBox, typed);
    // The same event sent to box 6 must leave the percentage as it was typed.
    QCoreApplication::sendEvent(boxWidget(form, 6), &leave);
    QCOMPARE(form.boxText(kPercentageBox), typed);
}

void TestOrderFormView::clearAllKeepsThePercentageAndReselectsTheFirstChoices()
{
    OrderFormView form;
    // Two ship-via choices are enough to test that Clear All returns to the first one.
    form.fillChoices({{1, QStringLiteral("Post")}, {2, QStringLiteral("Van")}}, {});
    form.zeroAmounts();
    // Each entry box gets a non-empty number, i + 1, so that every cleared box shows a change.
    for (int i = 0; i <= kLastEntryBox; ++i)
        form.setBoxText(i, QString::number(i + 1));
    form.setBoxText(kPercentageBox, QStringLiteral("5.00"));
    named<QComboBox>(form, QStringLiteral("ShipVia"))->setCurrentIndex(1);
    // The payment method's edit text is set directly, so Clear All must empty text that is not one
    // of the choices.
    named<QComboBox>(form, QStringLiteral("PaymentMethod"))->setEditText(QStringLiteral("12"));
    form.clearEntries();
    for (int i = 0; i <= kLastEntryBox; ++i)
        QVERIFY2(form.boxText(i).isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(named<QComboBox>(form, QStringLiteral("ShipVia"))->currentIndex(), 0);
    QCOMPARE(named<QComboBox>(form, QStringLiteral("ShipVia"))->currentText(), QStringLiteral("Post"));
    QVERIFY(named<QComboBox>(form, QStringLiteral("PaymentMethod"))->currentText().isEmpty());
    QCOMPARE(form.boxText(kPercentageBox), QStringLiteral("5.00"));
    // The amount set by zeroAmounts is still "0.00" after Clear All.
    QCOMPARE(form.boxText(kFirstAmountBox), QStringLiteral("0.00"));
}

// QTEST_MAIN supplies main with an application object; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestOrderFormView)
#include "tst_orderformview.moc"
