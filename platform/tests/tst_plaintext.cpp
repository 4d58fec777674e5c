// Texts from files as the widgets show them: clipped to what a window shows
// and never read as markup, in labels, tooltips, message boxes and the
// progress dialog of the user-interface seam.

#include "platform/testsupport/ShownTexts.h"
#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetsUserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace kv;

class TestPlainText : public QObject
{
    Q_OBJECT

private slots:
    void clipped_data();
    void clipped();
    void labelsAndTooltipsShowTextAsTyped();
    void seamShowsTextAsTyped_data();
    void seamShowsTextAsTyped();
};

void TestPlainText::clipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two halves
    QTest::newRow("shorter") << QStringLiteral("Spade") << 8 << QStringLiteral("Spade");
    QTest::newRow("as long") << QStringLiteral("Spade") << 5 << QStringLiteral("Spade");
    QTest::newRow("longer") << QStringLiteral("Spade and fork") << 5 << QStringLiteral("Spade");
    // ab takes two UTF-16 units and the pair takes two more, so a limit of 3 would cut the pair in
    // half. The whole pair is dropped instead, leaving ab.
    QTest::newRow("pair across the limit") << QStringLiteral("ab") + pair + QStringLiteral("c") << 3 << QStringLiteral("ab");
    // A limit of 4 ends just after the pair, so it is kept whole.
    QTest::newRow("pair before the limit") << QStringLiteral("ab") + pair + QStringLiteral("c") << 4
                                           << QStringLiteral("ab") + pair;
    // An empty text stays empty whatever the limit.
    QTest::newRow("empty") << QString() << 3 << QString();
}

void TestPlainText::clipped()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    // The limit counts UTF-16 units, as the rows above show.
    QCOMPARE(text::Clipped(text, limit), expected);
}

void TestPlainText::labelsAndTooltipsShowTextAsTyped()
{
    const QString markup = QString::fromLatin1(test::kMarkup);
    QLabel label;
    // The label is switched to plain format, so the markup shows as its characters.
    SetPlainText(&label, markup);
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), markup);
    // SetPlainText also clips to kShownLineLength: 10 more characters than that come back at
    // exactly that length.
    SetPlainText(&label, QString(text::kShownLineLength + 10, QLatin1Char('W')));
    QCOMPARE(label.text().size(), text::kShownLineLength);
    // PlainLabel makes a new label under the given parent, plain as well.
    QCOMPARE(PlainLabel(markup, &label)->textFormat(), Qt::PlainText);

    // The tooltip is rich text that shows the markup's characters.
    const QString tip = PlainToolTip(markup);
    QVERIFY(Qt::mightBeRichText(tip));
    QTextDocument shown;
    // Reading the tooltip back as HTML gives the original characters, so the markup was escaped,
    // not read.
    shown.setHtml(tip);
    QCOMPARE(shown.toPlainText(), markup);
    // A tooltip is clipped too: twice the line length comes back shorter.
    QVERIFY(PlainToolTip(QString(text::kShownLineLength * 2, QLatin1Char('W'))).size() < text::kShownLineLength * 2);
}

void TestPlainText::seamShowsTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    const QString markup = QString::fromLatin1(test::kMarkup);
    QTest::newRow("markup") << QStringLiteral("Delete %1?").arg(markup);
    // Four times kShownTextLength, to check that the boxes and the progress dialog clip it.
    QTest::newRow("huge") << QString(text::kShownTextLength * 4, QLatin1Char('W'));
}

void TestPlainText::seamShowsTextAsTyped()
{
    QFETCH(QString, text);
    const QString markup = QString::fromLatin1(test::kMarkup);
    // Markup read as HTML would read /dev/zero whole.
    test::AddressSpaceCeiling ceiling(qint64(2) << 30);
    ui::WidgetsUserInterface seam(QStringLiteral("Tests"));
    QStringList wrong;
    int boxes = 0;
    // Each box is looked at and closed as soon as it shows.
    QTimer watch;
    // Every 10 ms the active modal widget is checked while message and ask wait for their boxes.
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++boxes;
            // Both helpers return lists of problems, empty when all is right; they are gathered
            // and reported together at the end.
            wrong << test::markupShown(box, markup) << test::overlongTexts(box, text::kShownTextLength);
            if (box->textFormat() != Qt::PlainText)
                wrong << QStringLiteral("the box's text is not plain");
            // Closing the box lets the waiting call return so the test can go on.
            box->reject();
        }
    });
    watch.start();
    seam.message(text, ui::Icon::Information, text);
    seam.ask(text, ui::Buttons::YesNo, ui::Icon::Question, text, ui::Answer::No);
    watch.stop();
    // One box for message and one for ask.
    QCOMPARE(boxes, 2);

    // The progress dialog is not waited on, so it is found afterwards among the top-level widgets.
    auto progress = seam.startProgress(text, 10, true);
    progress->setLabel(text);
    int dialogs = 0;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(window)) {
            ++dialogs;
            wrong << test::markupShown(dialog, markup) << test::overlongTexts(dialog, text::kShownTextLength);
            // Every label in the dialog must be plain, not just the one setLabel fills.
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (label->textFormat() != Qt::PlainText)
                    wrong << QStringLiteral("the progress label is not plain");
            }
        }
    }
    // Exactly one progress dialog should exist.
    QCOMPARE(dialogs, 1);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
