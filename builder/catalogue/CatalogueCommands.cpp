/*
 * Each command returns at once when no database is open. Otherwise it writes the target code into
 * the shared selection before it builds the dialog, because the dialog reads its catalogue or
 * category from BuilderState. The dialog is then shown modally. The wizard commands chain: the
 * catalogue wizard may lead into the category wizard, and that one into the item wizard, each
 * opened only after the previous wizard has closed.
 */
#include "builder/catalogue/CatalogueCommands.h"

#include "builder/state/BuilderState.h"
#include "builder/catalogue/CatalogueDialogs.h"
#include "builder/catalogue/CatalogueWizard.h"
#include "builder/catalogue/CategoryDialogs.h"
#include "catalogue-db/CategoryPassword.h"
#include "builder/catalogue/CategoryWizard.h"
#include "builder/items/frmItemWizard.h"

#include <QCheckBox>
#include <QPushButton>

namespace kv {

void mnuNewCatalog(QWidget *parent, BuilderState &s, bool showSetDetails, bool showContinue)
{
    if (!s.catalogue.gDB)
        return;
    frmNewCatalog dialog(s, parent);
    if (showSetDetails)
        dialog.cmdSetDetails->setVisible(true);
    if (showContinue)
        dialog.chkContinue->setVisible(true);
    dialog.exec();
}

void mnuNewCategory(QWidget *parent, BuilderState &s, int catalogCode)
{
    if (!s.catalogue.gDB)
        return;
    s.selection.gCatalogCode = catalogCode;
    frmNewCategory dialog(s, parent);
    dialog.exec();
}

void mnuEditCatalog(QWidget *parent, BuilderState &s, int catalogCode, bool isNew)
{
    if (!s.catalogue.gDB)
        return;
    s.selection.gCatalogCode = catalogCode;
    frmEditCatalog dialog(s, parent, isNew);
    dialog.exec();
}

void mnuEditCategory(QWidget *parent, BuilderState &s, int categoryCode, bool isNew)
{
    if (!s.catalogue.gDB)
        return;
    s.selection.gCategoryCode = categoryCode;
    // The duplicate test looks within the category's own catalogue.
    if (const auto catalog = s.catalogue.gDB->scalar(
            QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {categoryCode});
        catalog && !catalog->isNull())
        s.selection.gCatalogCode = catalog->toInt();
    frmEditCategory dialog(s, parent, isNew);
    dialog.exec();
}

void mnuCompanyDefault(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                       bool isDefault)
{
    if (!catalogue.gDB)
        return;
    frmCompanyDetails dialog(catalogue, selection, remembered, parent, isDefault);
    dialog.exec();
}

void mnuCatalogWizard(QWidget *parent, BuilderState &s)
{
    if (!s.catalogue.gDB)
        return;
    bool next = false;
    {
        frmCatalogWizard wizard(s, parent);
        wizard.exec();
        next = wizard.continueWithCategoryWizard();
    }
    // The category wizard gets whatever catalogue is current in the selection after the catalogue
    // wizard closed.
    if (next)
        mnuCategoryWizard(parent, s, s.selection.gCatalogCode);
}

void mnuCategoryWizard(QWidget *parent, BuilderState &s, int catalogCode)
{
    if (!s.catalogue.gDB)
        return;
    s.selection.gCatalogCode = catalogCode;
    bool next = false;
    {
        frmCategoryWizard wizard(s, parent);
        wizard.exec();
        next = wizard.continueWithItemWizard();
    }
    if (next)
        ShowItemWizard(s, parent);
}

Result<bool> AskCategoryPassword(QWidget *parent, const OpenCatalogue &open, int categoryCode)
{
    // With no database open there is no category to protect, so entry is allowed.
    if (!open.gDB)
        return true;
    const auto isProtected = catalogue::CategoryIsProtected(*open.gDB, categoryCode);
    // A failed read of the protection flag is passed up as the error, and no dialog is shown.
    if (!isProtected)
        return isProtected.error();
    if (!isProtected.value())
        return true;
    frmPassword dialog(parent, true);
    dialog.exec();
    // The check's result goes back as it is: a read failure is the error, a wrong password is
    // false.
    return catalogue::CheckCategoryPassword(*open.gDB, categoryCode, dialog.password());
}

} // namespace kv
