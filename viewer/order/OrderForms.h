#pragma once

// The viewer's order forms, one for each catalogue (gOrderForms), made while
// the main window lists the catalogues for the first time and kept with
// their lines until the main window closes; the form of the catalogue being
// ordered from (gCurrentOrderForm); and the Order button of an item card,
// which opens the add-to-order dialog. The main window owns one for as long
// as it lives.

#include "viewer/logic/ViewerState.h"
#include "viewer/order/frmOrderForm.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kv::viewer {

class OrderForms : public QObject
{
public:
    // `mainWindow` owns the forms as windows and titles the messages with
    // its caption; when it closes, the forms are unloaded. `idleShow`
    // switches its idle show, which the add-to-order dialog pauses.
    OrderForms(ViewerState &state, QWidget *mainWindow, std::function<void(bool on)> idleShow);
    ~OrderForms() override;

    // Makes the order form of catalogue `catalogCode` as entry `index`
    // (from 1, in code order), loaded for that catalogue and hidden.
    void prepareOrderForm(int index, qint64 catalogCode);
    // The add-to-order dialog of the item, shown modally over `parent`.
    void Itm_Order(QWidget *parent, qint64 itemCode);

    // The forms in the order they were made (entry 1 first). A form goes
    // with the main window that owns it, should that window go first.
    const std::vector<QPointer<frmOrderForm>> &forms() const { return m_forms; }
    // The first form of the catalogue `catalogCode`; null when none is.
    frmOrderForm *formFor(qint64 catalogCode) const;
    frmOrderForm *current() const { return m_current; }
    void setCurrent(frmOrderForm *form) { m_current = form; }

    // Both idle-show timers of the main window on or off.
    void setIdleShowTimers(bool on);
    // The caption the viewer's messages carry as their title.
    QString messageTitle() const;

    // Every form unloaded, and the order page left for the mail program
    // removed.
    void unloadAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewerState &s;
    QWidget *m_main;
    std::function<void(bool on)> m_idleShow;
    std::vector<QPointer<frmOrderForm>> m_forms;
    QPointer<frmOrderForm> m_current;
};

} // namespace kv::viewer
