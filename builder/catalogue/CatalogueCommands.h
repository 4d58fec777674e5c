#pragma once

// What the main window's catalogue and category commands open. The main
// window finds the target in the explorer (the catalogue of the selected
// node, the category of the active control) and passes its code; each
// function records it as the current code, sets the dialog's mode and shows
// the dialog modally. The dialogs refresh the explorer themselves.

#include "builder/catalogue/DialogParts.h"

class QWidget;

namespace kv {

// New Catalogue: frmNewCatalog with its Details button and continue box shown.
void mnuNewCatalog(QWidget *parent, BuilderState &s);
// New Category: frmNewCategory in catalogCode (gCatalogCode).
void mnuNewCategory(QWidget *parent, BuilderState &s, int catalogCode);
// Edit Catalogue: frmEditCatalog in edit mode for catalogCode.
void mnuEditCatalog(QWidget *parent, BuilderState &s, int catalogCode);
// Edit Category: frmEditCategory in edit mode for categoryCode (gCategoryCode,
// and gCatalogCode becomes its catalogue).
void mnuEditCategory(QWidget *parent, BuilderState &s, int categoryCode);
// Company Default: frmCompanyDetails in defaults mode.
void mnuCompanyDefault(QWidget *parent, BuilderState &s);
// Catalogue Wizard; its Finish may continue into the category wizard.
void mnuCatalogWizard(QWidget *parent, BuilderState &s);
// Category Wizard for catalogCode; its Finish may continue into the item wizard.
void mnuCategoryWizard(QWidget *parent, BuilderState &s, int catalogCode);

// The order-form preview's read-only display of the company block, in the
// mode of the company dialog's last opening (a catalogue's at program start).
void ShowCompanyDetailsReadOnly(QWidget *parent, BuilderState &s);

// The item import's password question. True when the category needs no
// password or the password typed into frmPassword (enter mode) is right; a
// cancelled dialog counts as an empty entry. Shows no message of its own.
bool AskCategoryPassword(QWidget *parent, BuilderState &s, int categoryCode);

} // namespace kv
