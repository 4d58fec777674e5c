#include "builder/settings/OrderListWindows.h"

#include "builder/records/CatalogueRecords.h"
#include "builder/settings/frmCustomLabel.h"
#include "builder/settings/frmShipPayment.h"
#include "builder/settings/frmTestOrderForm.h"
#include "builder/state/BuilderState.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderSettingsViews.h"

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

void ShowCompanyDetailsReadOnly(QWidget *parent, BuilderState &s, bool isDefault)
{
    if (!s.gDB)
        return;
    s.gCompanyLastIsDefault = isDefault;
    if (!isDefault)
        catalogue::RequeryAndPosition(s.rsCatalog.get(), s.gCatalogCode);
    orderform::CompanyDetailsView view(*s.gDB, s.gCatalogCode, isDefault, parent);
    view.exec();
}

void ShowCompanyDetailsReadOnly(QWidget *parent, BuilderState &s)
{
    ShowCompanyDetailsReadOnly(parent, s, s.gCompanyLastIsDefault);
}

// What the order-form preview's buttons show: the catalogue's company
// details, order e-mail and terms, in the read-only views the viewer's order
// form shows. The company details are those of gCatalogCode (this
// catalogue), opened in the catalogue mode like the company dialog.
OrderFormPreview OrderFormPreviewOf(BuilderState &s, int code, const QString &title)
{
    OrderFormPreview preview;
    preview.title = title;
    preview.companyInfo = [&s](QWidget *parent) { ShowCompanyDetailsReadOnly(parent, s, /*isDefault*/ false); };
    preview.email = [&s, code](QWidget *parent) {
        orderform::EmailOrderFormView email(*s.gDB, code, parent);
        email.exec();
    };
    preview.terms = [&s, code](QWidget *parent) {
        orderform::TermsOrderFormView terms(*s.gDB, code, parent);
        terms.exec();
    };
    return preview;
}


} // namespace kv
