#include "builder/items/ItemWindows.h"

#include "builder/items/frmHTMLSearchInfo.h"
#include "builder/items/frmImageBrowser.h"
#include "builder/items/frmItemWizard.h"
#include "builder/state/BuilderState.h"
#include "platform/ui/UserInterface.h"

namespace kv {

namespace {

// Puts `rs` on the row `code`, reading the table again when the row came
// after the set was read. False when there is no such row.
bool positionOn(db::Recordset &rs, int code)
{
    if (rs.hasCurrent() && rs.value(QStringLiteral("Code")).toInt() == code)
        return true;
    if (rs.findFirst(QStringLiteral("Code = ?"), {code}))
        return true;
    rs.requery();
    return rs.findFirst(QStringLiteral("Code = ?"), {code});
}

void editSearchData(db::Recordset *rs, int code, QWidget *parent)
{
    if (!rs)
        return;
    if (!positionOn(*rs, code)) {
        ui::current().message(QStringLiteral("Error:") +
                                  (rs->lastError() ? rs->lastError().description : QStringLiteral("No current record.")),
                              ui::Icon::Critical);
        return;
    }
    frmHTMLSearchInfo dialog(*rs, parent);
    dialog.exec();
}

} // namespace

void InstallItemWindows(BuilderState &s)
{
    s.laterWindows.imageBrowser = [&s](QWidget *parent) { return ShowImageBrowser(s, parent); };
    s.laterWindows.catalogHtmlDescription = [&s](QWidget *parent) {
        editSearchData(s.rsCatalog.get(), s.gCatalogCode, parent);
    };
    s.laterWindows.categoryHtmlDescription = [&s](QWidget *parent) {
        editSearchData(s.rsCategory.get(), s.gCategoryCode, parent);
    };
    s.laterWindows.itemWizard = [&s](QWidget *parent) { ShowItemWizard(s, parent); };
}

} // namespace kv
