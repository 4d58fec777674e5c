#include "builder/settings/SettingsWindows.h"

#include "builder/records/CatalogueRecords.h"
#include "builder/settings/OrderListWindows.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "builder/settings/frmCategorySettings.h"
#include "builder/settings/frmColorSettings.h"
#include "builder/settings/frmEmailOrderForm.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/OrderFormSettings.h"
#include "platform/ui/UserInterface.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderSettingsViews.h"

namespace kv {

namespace {

// Puts `rs` on the row `code`, reading the table again when the row came
// after the set was read (the dialogs wrote it through the database). A find
// that matches nothing leaves the set on its old row, so only a match counts.
bool positionOn(db::Recordset &rs, int code)
{
    rs.requery();
    return rs.findFirst(QStringLiteral("Code = ?"), {code}) && !rs.noMatch();
}

int currentRowCode(db::Recordset *rs)
{
    if (!rs || !rs->hasCurrent())
        return 0;
    return rs->value(QStringLiteral("Code")).toInt();
}

// What the order-form preview's buttons show: the catalogue's company
// details, order e-mail and terms, in the read-only views the viewer's order
// form shows. The company details are those of gCatalogCode (this
// catalogue), opened in the catalogue mode like the company dialog.
OrderFormPreview previewOf(BuilderState &s, int code, const QString &title)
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

} // namespace

void ShowCatalogOrderForm(BuilderState &s, QWidget *parent)
{
    if (!s.gDB)
        return;
    const int code = s.gCatalogCode;
    if (s.rsCatalog && !positionOn(*s.rsCatalog, code)) {
        ui::current().message(catalogue::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        frmCatalogOrderForm dialog(*s.gDB, code, parent);
        // The label editors and choice lists work on gCatalogCode, which is
        // this catalogue.
        dialog.editLabels = [&s](QWidget *owner, int, bool isWeb, const QString &) {
            ShowCustomLabels(s, owner, isWeb);
        };
        dialog.editChoices = [&s](QWidget *owner, int, bool isShip, const QString &) {
            ShowShipPayment(s, owner, isShip);
        };
        dialog.testOrderForm = [&s](QWidget *owner, int catalogCode, const QString &title) {
            ShowTestOrderForm(s, s, owner, previewOf(s, catalogCode, title));
        };
        dialog.exec();
    }
    // The dialogs wrote the row through the database: the shared recordset
    // reads it afresh and stays on it.
    if (s.rsCatalog)
        positionOn(*s.rsCatalog, code);
}

void ShowEmailOrderForm(BuilderState &s, QWidget *parent)
{
    if (!s.gDB)
        return;
    const int code = currentRowCode(s.rsCatalog.get());
    if (code <= 0) {
        ui::current().message(catalogue::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        frmEmailOrderForm dialog(*s.gDB, code, parent);
        dialog.exec();
    }
    positionOn(*s.rsCatalog, code);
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

void ShowColorSettings(BuilderState &s, QWidget *parent)
{
    if (!s.gDB)
        return;
    frmColorSettings colours(*s.gDB, parent);
    colours.exec();
}

void ShowCategorySettings(BuilderState &s, QWidget *parent, bool isDefault)
{
    frmCategorySettings settings(s, parent);
    settings.isDefault = isDefault;
    settings.exec();
}

} // namespace kv
