#pragma once

// The page engine of the builder's wizards: a set of pages shown one at a
// time in the place of the first, the step index, and the Back, Next and
// Finish rules. A wizard gives it its pages and buttons (a continue box, shown
// on the last page, only when it has one), a set-up for the pages that need
// one and a test for leaving the first page.

#include <QList>
#include <QObject>

#include <functional>

class QCheckBox;
class QPushButton;
class QWidget;

namespace kv {

class WizardEngine : public QObject
{
public:
    WizardEngine(QWidget *window, QList<QWidget *> pages, QPushButton *cmdBack, QPushButton *cmdNext,
                 QPushButton *cmdFinish, QCheckBox *chkCont);

    // Runs when a page is shown; a page without a set-up keeps the caption
    // and the focus as they were.
    std::function<void(int page)> pageSetUp;
    // Runs when Next leaves page 0; false keeps the wizard there.
    std::function<bool()> leaveFirstPage;

    int pageCount() const { return int(frameWizard.size()); }
    int step() const { return intStep; }

    // Disables Back and Finish, hides the continue box and shows page 0.
    void start();
    // Shows page Index, hiding the page being left: the one before it when
    // moving forward (the last one when restarting at page 0), the one after
    // it when moving back.
    void initializeFrames(int Index, bool isIncrement);
    void cmdNext_Click();
    void cmdBack_Click();

    const QList<QWidget *> frameWizard;

private:
    void applyButtons();

    QWidget *m_window;
    QPushButton *m_back;
    QPushButton *m_next;
    QPushButton *m_finish;
    QCheckBox *m_cont;
    int intStep = 0;
};

} // namespace kv
