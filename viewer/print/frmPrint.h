#pragma once

// The print dialog of the main window's Print: the whole catalogue, the open
// category or its selected items, as item pages or as a price list. The
// document is built on a worker thread, with progress and Cancel (or Esc,
// wherever the keyboard focus is), and shown in the preview window; the
// dialog stays open for another print. What it reads and prints is
// viewer/print/CataloguePrint's.

#include "viewer/logic/ViewerState.h"
#include "viewer/print/CataloguePrint.h"
#include "viewer/print/PrintItemList.h"

#include <QDialog>

#include <functional>

class QListView;
class QPushButton;
class QRadioButton;

namespace kv::tasks {
class TaskRunner;
}

namespace kv::viewer {

class frmPrint : public QDialog
{
public:
    // What the dialog uses of the main window: its caption, the title of the
    // dialog's messages, and its idle-show timers, off while the dialog is
    // loaded.
    struct MainWindow {
        QString caption;
        std::function<void(bool on)> setIdleShowTimers;
    };

    frmPrint(ViewerState &state, MainWindow main, QWidget *parent = nullptr);
    // Form_Unload: the idle show's timers on again.
    ~frmPrint() override;

    // Reads the open category's items and print settings and sets the
    // options. A failed read is the error (the dialog is then not shown).
    Result<void> Form_Load();

    // Controls, named as the dialog's design names them.
    QRadioButton *optPrint[3];
    QRadioButton *optPrintMode[2];
    // The open category's items, their names read as the list is scrolled
    // (PrintItemList); the selected rows are the selected items.
    QListView *ItemList;
    QPushButton *cmdPrint;
    QPushButton *cmdCancel;

    void optPrint_Click(int index);
    void optPrintMode_Click(int index);
    void cmdPrint_Click();
    void cmdCancel_Click();

    const PrintValues &values() const { return m_values; }

    // Closes the dialog; while a print is being built, stops the print
    // instead (Esc).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Activate();
    void apply(const PrintOptionsState &state);
    PrintChoice choice() const;
    void tell(const QString &text);

    ViewerState &s;
    MainWindow m_main;
    PrintItemList *m_items;
    PrintValues m_values;
    bool m_hasItems = false;
    PrintOptionsState m_state;
    // The print being built, while it is.
    tasks::TaskRunner *m_running = nullptr;
};

// The main window's Print: the dialog, modal over `mainWindow`, until the
// user closes it.
void ShowPrintDialog(ViewerState &state, QWidget *mainWindow, std::function<void(bool on)> setIdleShowTimers);

} // namespace kv::viewer
