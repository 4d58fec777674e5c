#include "viewer/order/OrderForms.h"

#include "catalogue-db/order/OrderHtml.h"
#include "catalogue-db/order/OrderItemData.h"
#include "platform/ui/UserInterface.h"
#include "viewer/order/frmOrder.h"
#include "viewer/order/frmOrderForm.h"

#include <QEvent>
#include <QWidget>

namespace kv::viewer {

OrderForms::OrderForms(ViewerState &state, QWidget *mainWindow, std::function<void(bool on)> idleShow)
    : s(state), m_main(mainWindow), m_idleShow(std::move(idleShow))
{
    if (m_main)
        m_main->installEventFilter(this);
}

OrderForms::~OrderForms()
{
    unloadAll();
}

bool OrderForms::eventFilter(QObject *watched, QEvent *event)
{
    // The main window's close unloads the forms, as it ends the viewer.
    if (watched == m_main && event->type() == QEvent::Close)
        unloadAll();
    return QObject::eventFilter(watched, event);
}

void OrderForms::prepareOrderForm(int index, qint64 catalogCode)
{
    if (index < 1)
        return;
    if (m_forms.size() < size_t(index))
        m_forms.resize(size_t(index));
    // The form is loaded for the catalogue it is made for, which is the
    // current one meanwhile; the catalogue list sets it back to none.
    s.gCatalogCode = catalogCode;
    delete m_forms[size_t(index - 1)].data();
    auto *form = new frmOrderForm(s, catalogCode, m_main);
    form->hide();
    m_forms[size_t(index - 1)] = form;
}

frmOrderForm *OrderForms::formFor(qint64 catalogCode) const
{
    for (const QPointer<frmOrderForm> &form : m_forms)
        if (form && form->catalogCode() == catalogCode)
            return form;
    return nullptr;
}

void OrderForms::setIdleShowTimers(bool on)
{
    if (m_idleShow)
        m_idleShow(on);
}

QString OrderForms::messageTitle() const
{
    return m_main ? m_main->windowTitle() : QString();
}

void OrderForms::Itm_Order(QWidget *parent, qint64 itemCode)
{
    s.gItemCode = itemCode;
    if (!s.gDB)
        return;
    auto data = order::ReadOrderDialogData(*s.gDB, itemCode);
    if (!data) {
        ui::current().message(QStringLiteral("Error:") + data.error().description, ui::Icon::Critical, messageTitle());
        return;
    }
    if (!data.value()) {
        ui::current().message(QStringLiteral("Internal Error..."), ui::Icon::Critical, messageTitle());
        return;
    }
    frmOrder dialog(s, *this, std::move(*data.value()), parent);
    dialog.exec();
}

void OrderForms::unloadAll()
{
    for (QPointer<frmOrderForm> &form : m_forms) {
        delete form.data();
        form = nullptr;
    }
    m_forms.clear();
    m_current = nullptr;
    // The mail program has had the order page since it was sent; nobody
    // reads it once the viewer ends.
    if (!s.gTempPath.isEmpty())
        static_cast<void>(order::RemoveOrderFile(s.gTempPath));
}

} // namespace kv::viewer
