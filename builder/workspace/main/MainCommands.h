#pragma once

// The main window's commands that open dialogs: which catalogue, category or
// item each acts on (taken from the explorer's selection), the mode it opens
// the window in, and the start of the catalogue viewer. Each command returns
// the window to show, its options and the record it opens on, or nothing when
// there is no target; the main window's handler for the command opens that
// window in that mode. A command whose window does not exist yet has no
// handler and stays disabled (CommandRegistry).

#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/ClipboardRules.h"

#include <QString>

#include <optional>

namespace kv::commands {

// ---- What a command opens ------------------------------------------------

// The record a window opens on. The command that finds it leaves the builder's
// state alone; the caller makes it current (StoreTarget) before it opens the
// window. A target of kind None keeps the current codes.
enum class TargetKind { None, Catalog, Category, Item };
struct Target {
    TargetKind kind = TargetKind::None;
    int code = 0;
    bool operator==(const Target &) const = default;
};
// gCatalogCode, gCategoryCode or gItemCode becomes the target's code.
void StoreTarget(Selection &selection, const Target &target);

// The windows the commands open, named as their classes.
enum class Window {
    frmNewCatalog,
    frmNewCategory,
    frmEditItem,
    frmFindItem,
    frmEditCatalog,
    frmCatalogOrderForm,
    frmEditCategory,
    frmCategorySettings,
    frmViewer,
    frmBuild2MyComputer,
    frmHTMLWizard,
    frmCatalogWizard,
    frmCategoryWizard,
    frmItemWizard,
    frmSlideShow,
    frmCompanyDetails,
    frmColorSettings,
    frmItemDiscounts,
    frmItemSets,
    frmPrivateLabelText,
};

// The mode a window opens in and the changes made to it before it shows. Each
// member belongs to the windows named beside it; the others ignore it. The
// control changes default to "change nothing".
struct WindowOptions {
    bool isNew = false;     // frmEditItem, frmEditCatalog, frmEditCategory
    bool isSearch = false;  // frmEditItem
    bool isDefault = false; // frmCategorySettings, frmCompanyDetails
    QString imageName;      // frmViewer: the picture file it edits
    QString buildTo;        // frmBuild2MyComputer: "CDROM", "My Computer" or "Diskette"
    QString caption;        // frmViewer: its window caption (the picture's name)

    bool showSetDetails = false; // frmNewCatalog: cmdSetDetails made visible
    bool showContinue = false;   // frmNewCatalog: chkContinue made visible
    bool hideAddSet = false;     // frmItemSets: cmdAddSet hidden
    QString cancelCaption;       // frmItemSets: cmdCancel's caption; empty keeps its own

    bool operator==(const WindowOptions &) const = default;
};

struct WindowRequest {
    Window window;
    WindowOptions options;
    Target target;
};
using OpenWindow = std::optional<WindowRequest>;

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

// Each reads its rule's code (setting the link's command states for the key,
// paste following `clipboard`) and returns it as the target; kind None when
// the rule finds nothing. Rule B falls back to the current category
// (selection.gCategoryCode) when it is at least 1.
Target ApplyRuleA(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel);
Target ApplyRuleB(const Selection &selection, const ExplorerLink &link, const InternalClipboard &clipboard,
                  const ExplorerSelection &sel);
Target ApplyRuleC(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel);
Target ApplyRuleD(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel);

// ---- Commands, one per menu handler --------------------------------------

OpenWindow NewCatalogCommand(); // mnuFile_NewCatalog_Click
OpenWindow NewCategoryCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                              const ExplorerSelection &sel); // mnuFile_NewCategory_Click
OpenWindow InsertItemCommand(); // mnuEdit_Insert_Click
OpenWindow FindCommand(); // mnuEdit_Find_Click
OpenWindow EditCatalogCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                              const ExplorerSelection &sel); // mnuEdit_Catalog_Click
OpenWindow CatalogOrderFormCommand(OpenCatalogue &catalogue, const ExplorerLink &link,
                                   const InternalClipboard &clipboard,
                                   const ExplorerSelection &sel); // mnuEdit_CatalogOrderForm_Click
OpenWindow EditCategoryCommand(const Selection &selection, const ExplorerLink &link, const InternalClipboard &clipboard,
                               const ExplorerSelection &sel); // mnuEdit_Category_Click
OpenWindow CategorySettingsCommand(const Selection &selection, const ExplorerLink &link,
                                   const InternalClipboard &clipboard,
                                   const ExplorerSelection &sel); // mnuEdit_CategorySettings_Click
OpenWindow EditItemCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                           const ExplorerSelection &sel); // mnuEdit_Item_Click
OpenWindow EditImageCommand(OpenCatalogue &catalogue, Selection &selection,
                            const ExplorerSelection &sel); // mnuEdit_Image_Click
// mnuFile_Build_CDROM_Click ("CDROM"), mnuFile_Build_Computer_Click ("My
// Computer"), mnuFile_Build_Diskette_Click ("Diskette").
OpenWindow BuildCommand(OpenCatalogue &catalogue, const ExplorerLink &link, const InternalClipboard &clipboard,
                        const ExplorerSelection &sel, const QString &buildTo);
OpenWindow BuildHtmlCommand(OpenCatalogue &catalogue); // mnuFile_Build_HTML_Click
OpenWindow HtmlWizardCommand(); // mnuInternetHTMLWizard_Click
OpenWindow CatalogWizardCommand(); // mnuCatalogWizard_Click
OpenWindow CategoryWizardCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                                 const ExplorerSelection &sel); // mnuCategoryWizard_Click
OpenWindow ItemWizardCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                             const ExplorerSelection &sel); // mnuItemWizard_Click
OpenWindow SlideShowCommand(BuilderState &s, const ExplorerSelection &sel); // mnuView_SlideShow_Click
bool ViewerCommand(); // mnuView_Viewer_Click
OpenWindow CompanyDefaultCommand(); // mnuView_CompanyDefault_Click
OpenWindow CategoryPrefCommand(); // mnuView_CategoryPref_Click
OpenWindow ColorSettingsCommand(); // mnuView_ColorSettings_Click
OpenWindow ItemDiscountsCommand(); // mnuView_ItemDisc_Click
OpenWindow ItemSetsCommand(); // mnuView_ItemSets_Click
OpenWindow PrivateLabelCommand(); // mnuView_PrivateLabel_Click

// The viewer program beside the builder.
QString viewerProgramPath();

} // namespace kv::commands
