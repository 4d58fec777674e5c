/*
 * Holds the main window's fixed tables: the menu tree, the pop-up menu, the toolbar and the
 * picture file filters. Each table is a function-local static vector built on the first call and
 * returned by reference, so every caller sees the same entries in the same order. Menu entries
 * name their parent menu, and pop-up items and toolbar buttons name a menu command, so one command
 * name ties all three to a single registry handler.
 */
#include "builder/workspace/main/MainWindowTables.h"

namespace kv::mainwindow {

// The parent field, not the name's prefix, decides where an entry sits: mnuEdit_Insert is under
// mnuFile and the mnuView_ settings entries are under mnuSettings.
const std::vector<MenuEntry> &menuEntries()
{
    // Fields in order: object name, caption, shortcut, parent name, then two flags. The last flag
    // is true on exactly the entries that others name as parent, the top menus and mnuFile_Build;
    // the one before it is set only on mnuFile_Build_Diskette, mnuEdit_PastWindows and
    // mnuBuildCatalogWizard. Top menus have an empty parent, every child comes after its parent,
    // and a '-' caption marks a separator with its own name. A '&' marks the access key and '&&'
    // shows a single ampersand.
    static const std::vector<MenuEntry> entries = {
        {"mnuFile", "&File", "", "", false, true},
        {"mnuFile_NewCatalog", "&New Catalogue", "Ctrl+N", "mnuFile"},
        {"mnuFile_NewCategory", "New &Category", "Ctrl+T", "mnuFile"},
        {"mnuEdit_Insert", "&Insert Item", "Shift+Ins", "mnuFile"},
        {"mnuFile_Rule1", "-", "", "mnuFile"},
        {"mnuFile_Acquire", "&Acquire", "Ctrl+Q", "mnuFile"},
        {"mnuFile_SelectSource", "Se&lect Acquire Source", "", "mnuFile"},
        {"mnuFile_Rule2", "-", "", "mnuFile"},
        {"mnuFile_Backup", "&Backup", "", "mnuFile"},
        {"mnuFile_Restore", "&Restore", "", "mnuFile"},
        {"mnuFile_Rule10", "-", "", "mnuFile"},
        {"mnuFile_Import", "&Import", "", "mnuFile"},
        {"mnuFileExport", "&Export", "", "mnuFile"},
        {"mnuFile_Rule9", "-", "", "mnuFile"},
        {"mnuFileCompact", "&Compact && Repair Database", "", "mnuFile"},
        {"mnuFile_Rule3", "-", "", "mnuFile"},
        {"mnuFile_Build", "&Build", "", "mnuFile", false, true},
        {"mnuFile_Build_CDROM", "&Build to CDROM", "Ctrl+B", "mnuFile_Build"},
        {"mnuFile_Build_Diskette", "Build to Multi &Diskette", "Ctrl+D", "mnuFile_Build", true},
        {"mnuFile_Build_HTML", "Build to Internet &HTML", "Ctrl+H", "mnuFile_Build"},
        {"mnuFile_Build_Computer", "Build to &My Computer", "Ctrl+M", "mnuFile_Build"},
        {"mnuFile_Rule4", "-", "", "mnuFile"},
        {"mnuFile_Exit", "E&xit", "", "mnuFile"},
        {"mnuEdit", "&Edit", "", "", false, true},
        {"mnuEdit_Cut", "Cu&t", "Ctrl+X", "mnuEdit"},
        {"mnuEdit_Copy", "&Copy", "Ctrl+C", "mnuEdit"},
        {"mnuEdit_Paste", "&Paste", "Ctrl+V", "mnuEdit"},
        {"mnuEdit_PastWindows", "Pa&ste From Windows Clipboard", "", "mnuEdit", true},
        {"mnuEdit_Rule1", "-", "", "mnuEdit"},
        {"mnuEdit_Delete", "&Delete", "Del", "mnuEdit"},
        {"mnuEdit_Find", "&Find", "F3", "mnuEdit"},
        {"mnuEdit_Rule2", "-", "", "mnuEdit"},
        {"mnuEdit_Catalog", "Edit C&atalogue", "F4", "mnuEdit"},
        {"mnuEdit_CatalogOrderForm", "Catalogue O&rder Form", "F5", "mnuEdit"},
        {"mnuEdit_Category", "Edit Cat&egory", "F6", "mnuEdit"},
        {"mnuEdit_CategorySettings", "Active Categ&ory Settings", "F7", "mnuEdit"},
        {"mnuEdit_Item", "Edit Ite&m", "F8", "mnuEdit"},
        {"mnuEdit_Image", "Edit Ima&ge", "F9", "mnuEdit"},
        {"mnuView", "&View", "", "", false, true},
        {"mnuView_ImageInfo", "Image &Information", "F2", "mnuView"},
        {"mnuView_Rule2", "-", "", "mnuView"},
        {"mnuView_SlideShow", "&Slide Show", "", "mnuView"},
        {"mnuView_Viewer", "As Kestovar &Viewer", "", "mnuView"},
        {"mnuSettings", "&Settings", "", "", false, true},
        {"mnuView_CompanyDefault", "Company Default", "", "mnuSettings"},
        {"mnuView_CategoryPref", "Default Ca&tegory Settings", "", "mnuSettings"},
        {"mnuView_ColorSettings", "Kestovar Viewer C&olors", "", "mnuSettings"},
        {"mnuView_ItemDisc", "Item &Discounts", "", "mnuSettings"},
        {"mnuView_ItemSets", "Item &Sets", "", "mnuSettings"},
        {"mnuView_PrivateLabel", "&Cobaltine Viewer Ownership Text", "", "mnuSettings"},
        {"mnuWizard", "Wi&zard", "", "", false, true},
        {"mnuCatalogWizard", "&Catalogue Wizard....", "Shift+F4", "mnuWizard"},
        {"mnuCategoryWizard", "Ca&tegory Wizard....", "Shift+F6", "mnuWizard"},
        {"mnuItemWizard", "&Item Wizard....", "Shift+F8", "mnuWizard"},
        {"mnuBuildCatalogWizard", "&Build  Catalogue Wizard....", "", "mnuWizard", true},
        {"mnuView_Rule3", "-", "", "mnuWizard"},
        {"mnuInternetHTMLWizard", "Internet &HTML Wizard....", "", "mnuWizard"},
        {"mnuHelp", "&Help", "", "", false, true},
        {"mnuHelp_KVO", "&Kestovar Builder Help", "", "mnuHelp"},
        {"mnuHelp_About", "&About", "", "mnuHelp"},
    };
    return entries;
}

const std::vector<PopupEntry> &popupEntries()
{
    // Fields: object name, caption, and the menu command the item runs; the two '-' rows are
    // separators with no command. Every command named here is also in the menu table, so each item
    // runs that entry's handler.
    static const std::vector<PopupEntry> entries = {
        {"mnuPopCut", "Cu&t", "mnuEdit_Cut"},
        {"mnuPopCopy", "&Copy", "mnuEdit_Copy"},
        {"mnuPopPaste", "&Paste", "mnuEdit_Paste"},
        {"mnuPopSep1", "-", ""},
        {"mnuPopEditItem", "&Edit Item", "mnuEdit_Item"},
        {"mnuPopEditImage", "Edit &Image", "mnuEdit_Image"},
        {"mnuPopSep2", "-", ""},
        {"mnuPopEditCategory", "E&dit Category", "mnuEdit_Category"},
        {"mnuPopEditCatalog", "Edit C&atalogue", "mnuEdit_Catalog"},
    };
    return entries;
}

const std::vector<ToolButton> &toolButtons()
{
    // Fields: a key, two texts and the menu command the button runs. The eight all-empty rows, the
    // first among them, name no command. Every command named is also in the menu table, so each
    // button runs that menu entry's handler.
    static const std::vector<ToolButton> buttons = {
        {"", "", "", ""},
        {"NCat", "Creates New Catalogue", "New Catalogue", "mnuFile_NewCatalog"},
        {"NCtg", "Creates new category in selected catalogue", "New Category", "mnuFile_NewCategory"},
        {"NItm", "Creates new item in selected category of selected catalogue", "New Item", "mnuEdit_Insert"},
        {"", "", "", ""},
        {"Cut", "Cuts the selected item or category and puts it on clipboard", "Cut", "mnuEdit_Cut"},
        {"Copy", "Copies the selected item or category and puts it on clipboard", "Copy", "mnuEdit_Copy"},
        {"Paste", "Inserts the item or category from clipboard content", "Paste", "mnuEdit_Paste"},
        {"Delete", "Deletes the selected item,category or catalogue", "Delete", "mnuEdit_Delete"},
        {"", "", "", ""},
        {"ECat", "Edits the selected catalogue", "Edit Catalogue", "mnuEdit_Catalog"},
        {"ECatForm", "Edits the order form of selected catalogue", "Edit Catalogue Order Form",
         "mnuEdit_CatalogOrderForm"},
        {"", "", "", ""},
        {"ECtg", "Edits the selected category", "Edit Category", "mnuEdit_Category"},
        {"ECtgSet", "Edits category setting of the selected category", "Change Category Setting ",
         "mnuEdit_CategorySettings"},
        {"", "", "", ""},
        {"EItm", "Edits the selected item", "Edit Item", "mnuEdit_Item"},
        {"EImg", "Edits image related with the selected item", "Edit Image", "mnuEdit_Image"},
        {"AImg", "Acquires image from scanner or digi cam for selected item", "Acquire Image", "mnuFile_Acquire"},
        {"", "", "", ""},
        {"CatDis", "Generates distrubutable files for selected catalogue", "Generate Distrubutable Catalogue",
         "mnuFile_Build_CDROM"},
        {"HTML", "Creates html pages for selected catalogue", "Create Internet HTML Pages ", "mnuFile_Build_HTML"},
        {"", "", "", ""},
        {"Slide", "Starts slide show of selected catalogue", "Slide Show", "mnuView_SlideShow"},
        {"Viewer", "Starts Kestovar Viewer", "Launch Kestovar Viewer", "mnuView_Viewer"},
        {"", "", "", ""},
        {"Find", "Finds item for specified criteria", "Find Item", "mnuEdit_Find"},
        {"Help", "Displays help", "Help", "mnuHelp_KVO"},
    };
    return buttons;
}

QString openImageFilter()
{
    // Pipe-separated description|pattern pairs rather than Qt's ';;' form: the first pair joins
    // all seven extensions with semicolons, then one pair follows for each format.
    return QStringLiteral("Image Files|*.jpg;*.tga;*.pcx;*.gif;*.bmp;*.tif;*.png|(*.jpg)|*.jpg|(*.tga)|*.tga|(*.pcx)|"
                          "*.pcx|(*.gif)|*.gif|(*.bmp)|*.bmp|(*.tif)|*.tif|(*.png)|*.png");
}

QString saveImageFilter()
{
    // The same seven formats in the same order as openImageFilter, but with no combined first
    // pair, so each choice is a single format.
    return QStringLiteral("(*.jpg)|*.jpg|(*.tga)|*.tga|(*.pcx)|*.pcx|(*.gif)|*.gif|(*.bmp)|*.bmp|(*.tif)|*.tif|(*.png)|"
                          "*.png");
}

} // namespace kv::mainwindow
