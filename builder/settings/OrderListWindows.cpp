/*
 * Opens the order-form list windows and read-only views modally for the selected catalogue; each
 * call returns once its window has closed. Every Show function first checks gDB and does nothing
 * while no database is open. The preview's buttons are closures built by OrderFormPreviewOf and
 * run later from inside the preview window. ShowCompanyDetailsReadOnly records its mode in
 * Remembered, so the overload without isDefault reopens in the same mode.
 */
#include "builder/settings/OrderListWindows.h"

#include "builder/records/CatalogueRecords.h"
#include "builder/settings/frmCustomLabel.h"
#include "builder/settings/frmShipPayment.h"
#include "builder/settings/frmTestOrderForm.h"
#include "builder/state/BuilderState.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderSettingsViews.h"

namespace kv {

void ShowCustomLabels(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *owner,
                      bool isWeb)
{
    if (!catalogue.gDB)
        return;
    // The dialog is given remembered.orderListPositions by reference, so the list positions it
    // selects carry over to its next opening.
    frmCustomLabel dialog(*catalogue.gDB, selection.gCatalogCode, isWeb, remembered.orderListPositions, owner);
    dialog.setWindowTitle(isWeb ? QStringLiteral("Edit Web Order Form Extra Labeling")
                                : QStringLiteral("Edit Order Form Labeling"));
    dialog.exec();
}

void ShowShipPayment(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *owner,
                     bool isShip)
{
    if (!catalogue.gDB)
        return;
    frmShipPayment dialog(*catalogue.gDB, selection.gCatalogCode, isShip, remembered.orderListPositions, owner);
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

void ShowCompanyDetailsReadOnly(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection,
                                Remembered &remembered, bool isDefault)
{
    if (!catalogue.gDB)
        return;
    // The mode is stored before the view opens, so a later call through the four-argument overload
    // uses this mode.
    remembered.gCompanyLastIsDefault = isDefault;
    // Only the catalogue mode moves rsCatalog to the gCatalogCode row; the defaults mode leaves it
    // where it is.
    if (!isDefault)
        catalogue::RequeryAndPosition(catalogue.rsCatalog.get(), selection.gCatalogCode);
    orderform::CompanyDetailsView view(*catalogue.gDB, selection.gCatalogCode, isDefault, parent);
    view.exec();
}

void ShowCompanyDetailsReadOnly(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection,
                                Remembered &remembered)
{
    ShowCompanyDetailsReadOnly(parent, catalogue, selection, remembered, remembered.gCompanyLastIsDefault);
}

// What the order-form preview's buttons show: the catalogue's company
// details, order e-mail and terms, in the read-only views the viewer's order
// form shows. The company details are those of gCatalogCode (this
// catalogue), opened in the catalogue mode like the company dialog.
OrderFormPreview OrderFormPreviewOf(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                                    int code, const QString &title)
{
    OrderFormPreview preview;
    preview.title = title;
    // The state is captured by reference, so the returned preview must not outlive the catalogue,
    // selection and remembered objects it was built from.
    preview.companyInfo = [&catalogue, &selection, &remembered](QWidget *parent) {
        ShowCompanyDetailsReadOnly(parent, catalogue, selection, remembered, /*isDefault*/ false);
    };
    // code is captured by value and catalogue by reference, so the view reads from whichever
    // database is open when the button is pressed.
    preview.email = [&catalogue, code](QWidget *parent) {
        orderform::EmailOrderFormView email(*catalogue.gDB, code, parent);
        email.exec();
    };
    preview.terms = [&catalogue, code](QWidget *parent) {
        orderform::TermsOrderFormView terms(*catalogue.gDB, code, parent);
        terms.exec();
    };
    return preview;
}


} // namespace kv
