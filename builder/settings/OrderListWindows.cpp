#include "builder/settings/OrderListWindows.h"

#include "builder/settings/frmCustomLabel.h"
#include "builder/settings/frmShipPayment.h"
#include "builder/settings/frmTestOrderForm.h"
#include "builder/state/BuilderState.h"

namespace kv {

void ShowCustomLabels(BuilderState &s, QWidget *owner, bool isWeb)
{
    if (!s.gDB)
        return;
    frmCustomLabel dialog(*s.gDB, s.gCatalogCode, isWeb, s.orderListPositions, owner);
    dialog.setWindowTitle(isWeb ? QStringLiteral("Edit Web Order Form Extra Labeling")
                                : QStringLiteral("Edit Order Form Labeling"));
    dialog.exec();
}

void ShowShipPayment(BuilderState &s, QWidget *owner, bool isShip)
{
    if (!s.gDB)
        return;
    frmShipPayment dialog(*s.gDB, s.gCatalogCode, isShip, s.orderListPositions, owner);
    dialog.setWindowTitle(isShip ? QStringLiteral("Ship via Choices") : QStringLiteral("Payment Method Choices"));
    dialog.exec();
}

void ShowTestOrderForm(const OpenCatalogue &catalogue, const Selection &selection, QWidget *owner,
                       const OrderFormPreview &preview)
{
    if (!catalogue.gDB)
        return;
    frmTestOrderForm window(*catalogue.gDB, selection.gCatalogCode, preview, owner);
    window.exec();
}

} // namespace kv
