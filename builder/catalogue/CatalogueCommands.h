#pragma once

// What the main window's catalogue and category commands open. The main
// window's command finds the target in the explorer (the catalogue of the
// selected node, the category of the active control) and the dialog's mode;
// each function here records the code as current, opens the dialog in the
// mode it is given and shows it modally. The dialogs refresh the explorer
// themselves.

#include "builder/catalogue/DialogParts.h"

class QWidget;

namespace kv {

// New Catalogue: frmNewCatalog; showSetDetails and showContinue make its
// Details button and its continue box visible (false leaves them as they are).
void mnuNewCatalog(QWidget *parent, BuilderState &s, bool showSetDetails, bool showContinue);
// New Category: frmNewCategory in catalogCode (gCatalogCode).
void mnuNewCategory(QWidget *parent, BuilderState &s, int catalogCode);
// Edit Catalogue: frmEditCatalog for catalogCode, in new mode when isNew (the
// main window's command opens it in edit mode).
void mnuEditCatalog(QWidget *parent, BuilderState &s, int catalogCode, bool isNew);
// Edit Category: frmEditCategory for categoryCode (gCategoryCode, and
// gCatalogCode becomes its catalogue), in new mode when isNew (the main
// window's command opens it in edit mode).
void mnuEditCategory(QWidget *parent, BuilderState &s, int categoryCode, bool isNew);
// Company Default: frmCompanyDetails, in defaults mode when isDefault (as the
// main window's command opens it), else on gCatalogCode's company fields.
void mnuCompanyDefault(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                       bool isDefault);
// Catalogue Wizard; its Finish may continue into the category wizard.
void mnuCatalogWizard(QWidget *parent, BuilderState &s);
// Category Wizard for catalogCode; its Finish may continue into the item wizard.
void mnuCategoryWizard(QWidget *parent, BuilderState &s, int catalogCode);

// The item import's password question. True when the category needs no
// password or the password typed into frmPassword (enter mode) is right; a
// cancelled dialog counts as an empty entry. A failed read of the category,
// before or after the question, is the error: the caller refuses entry and
// shows it. Shows no message of its own.
Result<bool> AskCategoryPassword(QWidget *parent, const OpenCatalogue &open, int categoryCode);

} // namespace kv
