// A number box (MakeNumberBox) on a real line edit: what typing, a paste by
// shortcut or from the menu, a drop and the program's own texts leave in it.

#include "platform/widgets/WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

using namespace kv;

namespace {

// One key press and release typing `c`, with the key a keyboard would send.
void typeCharacter(QLineEdit *box, QChar c)
{
    // An ASCII character goes through keyClick, which sends it as a key. Any other character is
    // sent as a raw press and release with Key_unknown and only its text.
    if (c.unicode() < 128) {
        QTest::keyClick(box, char(c.unicode()));
        return;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
}

} // namespace

class TestNumberBox : public QObject
{
    Q_OBJECT

private slots:
    void whatTheBoxHolds_data();
    void whatTheBoxHolds();
};

void TestNumberBox::whatTheBoxHolds_data()
{
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("shortcuts");
    QTest::addColumn<QString>("shown"); // the program's text before the user's
    QTest::addColumn<QString>("how");   // typed, pasted (menu), ctrl+v, dropped
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("holds");

    // A null string: setText with it leaves the box empty.
    const QString none;
    QTest::newRow("typed number") << false << true << none << "typed" << "12.5" << "12.5";
    QTest::newRow("typed letters, blank and minus dropped") << false << true << none << "typed" << "1a 2-3" << "123";
    // A typed comma comes out as a point; the same comma pasted in the next rows makes the box
    // refuse the whole text.
    QTest::newRow("typed comma is the point") << false << true << none << "typed" << "16,50" << "16.50";
    QTest::newRow("typed minus where taken") << true << true << none << "typed" << "-5" << "-5";
    // Typed, the digit of another script is dropped on its own and the ASCII digits around it
    // stay. Pasted, in the row below, it empties the result.
    QTest::newRow("typed digit of another script") << false << true << none << "typed" << "1\u06632" << "12";
    QTest::newRow("pasted number") << false << true << none << "pasted" << "42.5" << "42.5";
    // A paste is taken whole or not at all: one character the box refuses leaves it empty.
    QTest::newRow("pasted digit of another script") << false << true << none << "pasted" << "\u0663" << "";
    QTest::newRow("pasted comma") << false << true << none << "pasted" << "16,50" << "";
    QTest::newRow("pasted letter") << false << true << none << "pasted" << "12a" << "";
    QTest::newRow("pasted minus, not taken") << false << true << none << "pasted" << "-3" << "";
    QTest::newRow("pasted minus, taken") << true << true << none << "pasted" << "-3" << "-3";
    QTest::newRow("ctrl+v number") << false << true << none << "ctrl+v" << "7" << "7";
    QTest::newRow("ctrl+v digit of another script") << false << true << none << "ctrl+v" << "7\u0663" << "";
    // With shortcuts off, Ctrl+V inserts nothing, even a valid number.
    QTest::newRow("ctrl+v where shortcuts are dropped") << false << false << none << "ctrl+v" << "7" << "";
    QTest::newRow("dropped letters") << false << true << none << "dropped" << "x1" << "";
    QTest::newRow("dropped number") << false << true << none << "dropped" << "31" << "31";
    // What the program shows stays; the user cannot add to what it holds.
    QTest::newRow("the program's open top") << false << true << "+" << "typed" << "" << "+";
    // A refused paste leaves the program's selected text as it was.
    QTest::newRow("pasted over the program's open top") << false << true << "+" << "pasted" << "abc" << "+";
    QTest::newRow("number pasted over the program's open top") << false << true << "+" << "pasted" << "25" << "25";
    // The typed digit replaces the selected "$12".
    QTest::newRow("typed over the program's text") << false << true << "$12" << "typed" << "3" << "3";
}

void TestNumberBox::whatTheBoxHolds()
{
    QFETCH(bool, minus);
    QFETCH(bool, shortcuts);
    QFETCH(QString, shown);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, holds);

    QLineEdit box;
    // Enter is on in every row; the minus and the shortcuts vary per row.
    MakeNumberBox(&box, NumberKeys{.minus = minus, .enter = true, .shortcuts = shortcuts});
    box.show();
    // Keys and drops are sent only after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(shown);
    // Shows that setText bypasses the box's filters.
    QCOMPARE(box.text(), shown);
    // Everything is selected, so typed, pasted or dropped input replaces the program's text
    // instead of adding to it.
    box.selectAll();
    if (how == QLatin1String("typed")) {
        for (const QChar c : input)
            typeCharacter(&box, c);
    } else if (how == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(input);
        // paste() is the menu's route, tested apart from the Ctrl+V shortcut below.
        box.paste(); // what the box's menu does
    } else if (how == QLatin1String("ctrl+v")) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    } else {
        QMimeData data;
        data.setText(input);
        const QPoint at = box.rect().center();
        // A drag enter comes before the drop, as in a real drag, with the same mime data and
        // point.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &drop);
    }
    // One comparison covers all four routes.
    QCOMPARE(box.text(), holds);
}

QTEST_MAIN(TestNumberBox)
#include "tst_numberbox.moc"
