#pragma once

// The main window's commands that open dialogs: which catalogue, category or
// item each acts on (taken from the explorer's selection), what it sets
// before the dialog opens, and the start of the catalogue viewer. Dialogs are
// reached through a small registry, so each window plugs itself in by name
// and the main window can disable the commands whose window is not there yet.

#include "ClipboardRules.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace kv::commands {

// ---- Window registry -----------------------------------------------------

// `settings` are the dialog's public variables and control changes to apply
// before it is shown, by name: "isNew", "isSearch", "isDefault", "ImageName",
// "BuildTo", "caption" (the window's caption), and "<control>.visible" /
// "<control>.caption" ("cmdSetDetails.visible", "cmdCancel.caption", ...).
struct WindowRequest {
    QString window;
    QVariantMap settings;
};
using WindowOpener = std::function<void(const WindowRequest &)>;

// Registers the opener that shows `window` modally; an empty opener removes it.
void registerWindow(const QString &window, WindowOpener open);
bool hasWindow(const QString &window);
// False when no opener is registered for the window.
bool showWindow(const WindowRequest &request);
// Menu items and the windows they open: a command whose window is not
// registered stays disabled.
const QList<std::pair<QString, QString>> &commandWindows();

// ---- Target rules --------------------------------------------------------

using clipboard::ExplorerSelection;

// Rule A: the catalogue of the tree's selection (the node or its parent).
QString ruleAKey(const ExplorerSelection &sel);
// Rule B: a category selected in the active control; empty means "the
// current category, when there is one".
QString ruleBKey(const ExplorerSelection &sel);
// Rule C: the key whose code is the item wizard's category; empty: no wizard.
QString ruleCKey(const ExplorerSelection &sel);
// Rule D: an item selected in the list while the list is active.
QString ruleDKey(const ExplorerSelection &sel);

// Each sets its current code (with the command states) and tells whether a
// target was found.
bool ApplyRuleA(const ExplorerSelection &sel);
bool ApplyRuleB(const ExplorerSelection &sel);
bool ApplyRuleC(const ExplorerSelection &sel);
bool ApplyRuleD(const ExplorerSelection &sel);

// ---- Commands, one per menu handler --------------------------------------

void NewCatalogCommand();                                    // mnuFile_NewCatalog_Click
void NewCategoryCommand(const ExplorerSelection &sel);       // mnuFile_NewCategory_Click
void InsertItemCommand();                                    // mnuEdit_Insert_Click
void FindCommand();                                          // mnuEdit_Find_Click
void EditCatalogCommand(const ExplorerSelection &sel);       // mnuEdit_Catalog_Click
void CatalogOrderFormCommand(const ExplorerSelection &sel);  // mnuEdit_CatalogOrderForm_Click
void EditCategoryCommand(const ExplorerSelection &sel);      // mnuEdit_Category_Click
void CategorySettingsCommand(const ExplorerSelection &sel);  // mnuEdit_CategorySettings_Click
void EditItemCommand(const ExplorerSelection &sel);          // mnuEdit_Item_Click
void EditImageCommand(const ExplorerSelection &sel);         // mnuEdit_Image_Click
// mnuFile_Build_CDROM_Click ("CDROM"), mnuFile_Build_Computer_Click ("My
// Computer"), mnuFile_Build_Diskette_Click ("Diskette").
void BuildCommand(const ExplorerSelection &sel, const QString &buildTo);
void BuildHtmlCommand();                                     // mnuFile_Build_HTML_Click
void HtmlWizardCommand();                                    // mnuInternetHTMLWizard_Click
void CatalogWizardCommand();                                 // mnuCatalogWizard_Click
void CategoryWizardCommand(const ExplorerSelection &sel);    // mnuCategoryWizard_Click
void ItemWizardCommand(const ExplorerSelection &sel);        // mnuItemWizard_Click
void SlideShowCommand(const ExplorerSelection &sel);         // mnuView_SlideShow_Click
bool ViewerCommand();                                        // mnuView_Viewer_Click
void CompanyDefaultCommand();                                // mnuView_CompanyDefault_Click
void CategoryPrefCommand();                                  // mnuView_CategoryPref_Click
void ColorSettingsCommand();                                 // mnuView_ColorSettings_Click
void ItemDiscountsCommand();                                 // mnuView_ItemDisc_Click
void ItemSetsCommand();                                      // mnuView_ItemSets_Click
void PrivateLabelCommand();                                  // mnuView_PrivateLabel_Click

// The viewer program beside the builder.
QString viewerProgramPath();

} // namespace kv::commands
