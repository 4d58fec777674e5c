#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace kv {

// The start-and-quit check every program takes part in. Started with
// KESTOVAR_SMOKE_QUIT=1 in its environment, a program closes its main window
// as soon as the window has been drawn, so it ends by itself with its normal
// exit code. A dialog that opens meanwhile (a message box at start-up would
// wait for a click forever) is reported as a critical message and rejected,
// so the check fails with the dialog's text instead of hanging. Set to
// "wait", it only says when its main window has been drawn and goes on
// running until something else ends it (a test's ending signal); dialogs
// are still reported. Without the variable nothing changes.
class SmokeRun final : public QObject
{
public:
    // Create right after the application object, before any window loads.
    SmokeRun();
    bool active() const { return m_active; }
    // The window whose first drawing ends the run; call before showing it.
    void closeWhenShown(QWidget *mainWindow);
    // The same for a window that ends on any key (the screen saver's show):
    // once drawn it gets a key press, the way a user would end it.
    void pressKeyWhenShown(QWidget *mainWindow);
    // A dialog the program shows on its way up by design (the viewer's
    // splash): the run accepts it once it is shown, as a user would go on,
    // instead of reporting it. Call before showing it.
    void acceptWhenShown(QDialog *dialog);
    // A program without a main window whose one window is a dialog it opens
    // through the user-interface seam (the uninstaller's question): the
    // first dialog shown takes the main window's place and is closed once
    // drawn, as a user's close would (a Yes/No question then answers No).
    void closeFirstDialog() { m_closeFirstDialog = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_active = false;
    bool m_waiting = false; // "wait": the main window stays once drawn
    bool m_closing = false;
    bool m_byKey = false;
    bool m_closeFirstDialog = false;
    QPointer<QWidget> m_main;
    QPointer<QDialog> m_expected;
};

} // namespace kv
