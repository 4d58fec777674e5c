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

} // namespace

void ShowCatalogOrderForm(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *parent)
{
    if (!catalogue.gDB)
        return;
    const int code = selection.gCatalogCode;
    if (catalogue.rsCatalog && !positionOn(*catalogue.rsCatalog, code)) {
        ui::current().message(catalogue::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        frmCatalogOrderForm dialog(catalogue, selection, remembered, code, parent);
        dialog.exec();
    }
    // The dialogs wrote the row through the database: the shared recordset
    // reads it afresh and stays on it.
    if (catalogue.rsCatalog)
        positionOn(*catalogue.rsCatalog, code);
}

void ShowEmailOrderForm(OpenCatalogue &catalogue, QWidget *parent)
{
    if (!catalogue.gDB)
        return;
    const int code = currentRowCode(catalogue.rsCatalog.get());
    if (code <= 0) {
        ui::current().message(catalogue::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        frmEmailOrderForm dialog(*catalogue.gDB, code, parent);
        dialog.exec();
    }
    positionOn(*catalogue.rsCatalog, code);
}

void ShowColorSettings(OpenCatalogue &catalogue, QWidget *parent)
{
    if (!catalogue.gDB)
        return;
    frmColorSettings colours(*catalogue.gDB, parent);
    colours.exec();
}

void ShowCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ExplorerLink &link, QWidget *parent,
                          bool isDefault)
{
    frmCategorySettings settings(catalogue, selection, link, parent);
    settings.isDefault = isDefault;
    settings.exec();
}

} // namespace kv
