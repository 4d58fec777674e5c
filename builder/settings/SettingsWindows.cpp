#include "builder/settings/SettingsWindows.h"

#include "builder/settings/CatalogOrderFormRecords.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "builder/settings/frmEmailOrderForm.h"
#include "builder/state/BuilderState.h"
#include "platform/ui/UserInterface.h"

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

void ShowCatalogOrderForm(BuilderState &s, QWidget *parent)
{
    if (!s.gDB)
        return;
    const int code = s.gCatalogCode;
    if (s.rsCatalog && !positionOn(*s.rsCatalog, code)) {
        ui::current().message(settings::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        // The label editor, the choice lists and the preview open through
        // the dialog's hooks; their buttons stay disabled while those are empty.
        frmCatalogOrderForm dialog(*s.gDB, code, parent);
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
        ui::current().message(settings::missingCatalogueText(), ui::Icon::Critical);
        return;
    }
    {
        frmEmailOrderForm dialog(*s.gDB, code, parent);
        dialog.exec();
    }
    positionOn(*s.rsCatalog, code);
}

void InstallSettingsWindows(BuilderState &s)
{
    s.laterWindows.catalogOrderForm = [&s](QWidget *parent) { ShowCatalogOrderForm(s, parent); };
}

} // namespace kv
