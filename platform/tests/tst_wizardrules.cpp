/*
 * Checks ui::WizardButtonsFor, which maps a zero-based step and a page count to a page's Back,
 * Next and Finish buttons and its continue box.
 */
#include "platform/ui/WizardRules.h"

#include <QTest>

using namespace kv;

// Which of Back, Next, Finish and the continue box a wizard page offers; the
// wizards themselves are driven in tst_cataloguewizards.
class TestWizardRules : public QObject
{
    Q_OBJECT

private slots:
    void buttonRules_data();
    void buttonRules();
};

void TestWizardRules::buttonRules_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("finish");
    QTest::newRow("first of four") << 0 << 4 << false << true << false;
    QTest::newRow("second of four") << 1 << 4 << true << true << false;
    QTest::newRow("last of four") << 3 << 4 << true << false << true;
    QTest::newRow("last of three") << 2 << 3 << true << false << true;
    // A single page is both first and last: no Back, no Next, only Finish.
    QTest::newRow("single page") << 0 << 1 << false << false << true;
}

void TestWizardRules::buttonRules()
{
    QFETCH(int, step);
    QFETCH(int, pages);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, finish);
    // The fourth field, the continue box, is expected to follow Finish.
    QVERIFY(ui::WizardButtonsFor(step, pages) == (ui::WizardButtons{back, next, finish, finish}));
}

QTEST_APPLESS_MAIN(TestWizardRules)
#include "tst_wizardrules.moc"
