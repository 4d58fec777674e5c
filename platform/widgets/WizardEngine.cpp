/*
 * Runs the wizard's page engine. The constructor connects Next and Back to the click handlers, and
 * start resets everything to page 0. Each click moves intStep by one, recomputes the buttons
 * through WizardButtonsFor, then shows the new page through initializeFrames. No handler is
 * connected to Finish here.
 */
#include "platform/widgets/WizardEngine.h"

#include "platform/ui/WizardRules.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

namespace kv {

// QObject(window) makes the window the engine's parent, so Qt deletes the engine along with it.
WizardEngine::WizardEngine(QWidget *window, QList<QWidget *> pages, QPushButton *cmdBack, QPushButton *cmdNext,
                           QPushButton *cmdFinish, QCheckBox *chkCont)
    : QObject(window), frameWizard(std::move(pages)), m_window(window), m_back(cmdBack), m_next(cmdNext),
      m_finish(cmdFinish), m_cont(chkCont)
{
    connect(m_next, &QPushButton::clicked, this, &WizardEngine::cmdNext_Click);
    connect(m_back, &QPushButton::clicked, this, &WizardEngine::cmdBack_Click);
}

void WizardEngine::start()
{
    // Page 0 stays as it is, and every other page starts hidden.
    for (int i = 1; i < pageCount(); ++i)
        frameWizard[i]->hide();
    m_back->setEnabled(false);
    m_finish->setEnabled(false);
    m_next->setEnabled(pageCount() > 1);
    if (m_cont)
        m_cont->hide();
    intStep = 0;
    initializeFrames(0, true);
}

void WizardEngine::initializeFrames(int Index, bool isIncrement)
{
    const int n = pageCount();
    // An out-of-range index does nothing at all, including not calling pageSetUp.
    if (Index < 0 || Index >= n)
        return;
    if (isIncrement) {
        // For a forward move to page 0 (the start case), the last page is hidden only if it is
        // showing.
        if (Index > 0)
            frameWizard[Index - 1]->hide();
        else if (frameWizard[n - 1]->isVisibleTo(m_window))
            frameWizard[n - 1]->hide();
    } else if (Index + 1 < n) {
        frameWizard[Index + 1]->hide();
    }
    // The pages share one place in the window's layout: that of page 0.
    frameWizard[Index]->show();
    if (pageSetUp)
        pageSetUp(Index);
}

void WizardEngine::applyButtons()
{
    const ui::WizardButtons b = ui::WizardButtonsFor(intStep, pageCount());
    m_next->setEnabled(b.next);
    m_back->setEnabled(b.back);
    m_finish->setEnabled(b.finish);
    if (m_cont)
        m_cont->setVisible(b.continueShown);
}

void WizardEngine::cmdNext_Click()
{
    if (intStep >= pageCount() - 1)
        return;
    // leaveFirstPage is consulted only on page 0 and only when it is set; a false result leaves
    // intStep and the buttons untouched.
    if (intStep == 0 && leaveFirstPage && !leaveFirstPage())
        return;
    ++intStep;
    // The buttons are applied before the page is shown, so pageSetUp, which runs last, can still
    // change them.
    applyButtons();
    initializeFrames(intStep, true);
}

void WizardEngine::cmdBack_Click()
{
    if (intStep <= 0)
        return;
    --intStep;
    applyButtons();
    initializeFrames(intStep, false);
}

} // namespace kv
