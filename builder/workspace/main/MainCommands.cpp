/*
 * Turns the explorer's selection into the window a menu command should open. Four rules pick a
 * tree or list key, the ApplyRule functions read its code into a Target, and the command functions
 * add checks on the open catalogue's recordsets before returning a WindowRequest, or nothing.
 * Nothing here shows a window: the caller stores the target and opens it. A few commands still
 * change shared state on the way: they move rsCatalog or rsItem, set gItemCode or gCategoryCode,
 * or open rsSpare.
 */
#include "builder/workspace/main/MainCommands.h"

#include "catalogue-db/Schema.h"
#include "platform/AppPaths.h"
#include "platform/ProgramNames.h"
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/FieldPictures.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kv::commands {

namespace {

bool isKind(const QString &key, NodeKind kind)
{
    // k is read only when KindOfKey succeeds, thanks to the short-circuit, so a key whose kind
    // cannot be found is of no kind at all.
    NodeKind k;
    return KindOfKey(key, &k) && k == kind;
}

OpenWindow request(Window window, const WindowOptions &options = {}, const Target &target = {})
{
    // Default options and a None target, so by themselves they leave the current codes untouched.
    return WindowRequest{window, options, target};
}

int readCode(const ExplorerLink &link, const InternalClipboard &clipboard, const QString &key)
{
    // All four rules read codes through this call, always with the last argument true;
    // EditImageCommand alone uses the one-argument form.
    return GetCodeFromKey(link, clipboard, key, true);
}

} // namespace

// ---- Target rules --------------------------------------------------------

QString ruleAKey(const ExplorerSelection &sel)
{
    // Neither the active control nor the node count is checked: a catalogue node gives its own
    // key, a category node under a catalogue gives its parent's, anything else gives nothing.
    if (isKind(sel.treeKey, NodeKind::Catalog))
        return sel.treeKey;
    if (isKind(sel.treeParentKey, NodeKind::Catalog))
        return sel.treeParentKey;
    return {};
}

QString ruleBKey(const ExplorerSelection &sel)
{
    // The count guards each branch, so a key left in a control that shows nothing is ignored; an
    // item in the list yields empty and leaves ApplyRuleB to its fallback.
    if (sel.active == clipboard::ActiveControl::Tree && sel.treeNodeCount > 0 && isKind(sel.treeKey, NodeKind::Category))
        return sel.treeKey;
    if (sel.active == clipboard::ActiveControl::List && sel.listEntryCount > 0 && isKind(sel.listKey, NodeKind::Category))
        return sel.listKey;
    return {};
}

QString ruleCKey(const ExplorerSelection &sel)
{
    if (sel.active == clipboard::ActiveControl::Tree && sel.treeNodeCount > 0 && isKind(sel.treeKey, NodeKind::Category))
        return sel.treeKey;
    if (sel.active == clipboard::ActiveControl::List && sel.listEntryCount > 0) {
        if (isKind(sel.listKey, NodeKind::Category))
            return sel.listKey;
        // The tree's key is returned as it stands, with no check of its kind.
        if (isKind(sel.listKey, NodeKind::Item))
            return sel.treeKey; // the list shows the items of the tree's category
    }
    return {};
}

QString ruleDKey(const ExplorerSelection &sel)
{
    // Unlike rules B and C there is no count check; only the list being active and its key being
    // an item matter.
    if (sel.active == clipboard::ActiveControl::List && isKind(sel.listKey, NodeKind::Item))
        return sel.listKey;
    return {};
}

void StoreTarget(Selection &selection, const Target &target)
{
    // Each kind writes just its own code, so storing an Item target leaves the catalogue and
    // category codes as they were.
    switch (target.kind) {
    case TargetKind::Catalog:
        selection.gCatalogCode = target.code;
        break;
    case TargetKind::Category:
        selection.gCategoryCode = target.code;
        break;
    case TargetKind::Item:
        selection.gItemCode = target.code;
        break;
    case TargetKind::None:
        break;
    }
}

Target ApplyRuleA(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    const QString key = ruleAKey(sel);
    if (key.isEmpty())
        return {};
    return {TargetKind::Catalog, readCode(link, clipboard, key)};
}

Target ApplyRuleB(const Selection &selection, const ExplorerLink &link, const InternalClipboard &clipboard,
                  const ExplorerSelection &sel)
{
    const QString key = ruleBKey(sel);
    if (!key.isEmpty())
        return {TargetKind::Category, readCode(link, clipboard, key)};
    // A selected key still wins over this fallback; with nothing suitable selected and
    // gCategoryCode 7 the target is Category 7, with gCategoryCode 0 or below it is None.
    if (selection.gCategoryCode >= 1)
        return {TargetKind::Category, selection.gCategoryCode};
    return {};
}

Target ApplyRuleC(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    const QString key = ruleCKey(sel);
    if (key.isEmpty())
        return {};
    return {TargetKind::Category, readCode(link, clipboard, key)};
}

Target ApplyRuleD(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    const QString key = ruleDKey(sel);
    if (key.isEmpty())
        return {};
    return {TargetKind::Item, readCode(link, clipboard, key)};
}

// ---- Commands ------------------------------------------------------------

OpenWindow NewCatalogCommand()
{
    // No target is passed, since a new catalogue has no code to open on.
    return request(Window::frmNewCatalog, {.showSetDetails = true, .showContinue = true});
}

OpenWindow NewCategoryCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                              const ExplorerSelection &sel)
{
    // An empty tree, or one with no key selected, stops the command with a message before any code
    // is read.
    if (sel.treeNodeCount <= 0 || sel.treeKey.isEmpty()) {
        ui::current().message(QStringLiteral("Create/Select Catalogue before Creating New Category"),
                              ui::Icon::Information, {});
        return {};
    }
    // Left as None when the tree's node is neither a catalogue nor a category; the window still
    // opens, and the current catalogue code stays.
    Target catalog;
    if (isKind(sel.treeKey, NodeKind::Catalog))
        catalog = {TargetKind::Catalog, readCode(link, clipboard, sel.treeKey)};
    else if (isKind(sel.treeKey, NodeKind::Category))
        catalog = {TargetKind::Catalog, readCode(link, clipboard, sel.treeParentKey)};
    return request(Window::frmNewCategory, {}, catalog);
}

OpenWindow InsertItemCommand()
{
    return request(Window::frmEditItem, {.isNew = true});
}

OpenWindow FindCommand()
{
    return request(Window::frmFindItem);
}

OpenWindow EditCatalogCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                              const ExplorerSelection &sel)
{
    if (const Target catalog = ApplyRuleA(link, clipboard, sel); catalog.kind != TargetKind::None)
        return request(Window::frmEditCatalog, {.isNew = false}, catalog);
    return {};
}

OpenWindow CatalogOrderFormCommand(OpenCatalogue &catalogue, const ExplorerLink &link,
                                   const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    const Target catalog = ApplyRuleA(link, clipboard, sel);
    if (catalog.kind == TargetKind::None)
        return {};
    // The dialog edits rsCatalog's current row.
    if (catalogue.rsCatalog) {
        catalogue.rsCatalog->requery();
        catalogue.rsCatalog->findFirst(QStringLiteral("Code = ?"), {catalog.code});
    }
    return request(Window::frmCatalogOrderForm, {}, catalog);
}

OpenWindow EditCategoryCommand(const Selection &selection, const ExplorerLink &link, const InternalClipboard &clipboard,
                               const ExplorerSelection &sel)
{
    if (const Target category = ApplyRuleB(selection, link, clipboard, sel); category.kind != TargetKind::None)
        return request(Window::frmEditCategory, {.isNew = false}, category);
    return {};
}

OpenWindow CategorySettingsCommand(const Selection &selection, const ExplorerLink &link,
                                   const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    if (const Target category = ApplyRuleB(selection, link, clipboard, sel); category.kind != TargetKind::None)
        return request(Window::frmCategorySettings, {.isDefault = false}, category);
    return {};
}

OpenWindow EditItemCommand(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    // A code of 0 or less is refused as well as a missing item, so the editor never opens in edit
    // mode on no record.
    if (const Target item = ApplyRuleD(link, clipboard, sel); item.kind != TargetKind::None && item.code > 0)
        return request(Window::frmEditItem, {.isNew = false, .isSearch = false}, item);
    return {};
}

OpenWindow EditImageCommand(OpenCatalogue &catalogue, Selection &selection, const ExplorerSelection &sel)
{
    // The list's selection, whichever control has the focus; the command
    // states stay as they are.
    if (!isKind(sel.listKey, NodeKind::Item))
        return {};
    // gItemCode is set before any check below, so it changes even when the command then returns
    // nothing.
    selection.gItemCode = GetCodeFromKey(sel.listKey);
    if (!catalogue.rsItem)
        return {};
    db::Recordset &rs = *catalogue.rsItem;
    rs.requery();
    // Either a failed search or noMatch ends the command without a message.
    if (!rs.findFirst(QStringLiteral("Code = ?"), {selection.gItemCode}) || rs.noMatch())
        return {};
    const QVariant option = rs.value(QStringLiteral("imgoption"));
    QString imageName;
    QString caption;
    // imgoption 1: the picture is read out of the Image field into a file; 0: the imagefile text
    // is used as the file; null or any other value: the no-image message.
    if (!option.isNull() && option.toInt() == 1) {
        // The copy lives in the private temporary folder, as the item
        // editor's does.
        const auto folder = AppPaths::tempFolder();
        if (!folder) {
            ui::current().message(folder.error().description, ui::Icon::Critical, {});
            return {};
        }
        imageName = QDir(folder.value()).filePath(QStringLiteral("itmtempimage.jpg"));
        // A failure leaves no file behind and is not reported here.
        static_cast<void>(LoadFieldPicture(rs, QStringLiteral("Image"), imageName, 0));
        // The caption is the stored-picture marker, not the temporary file's name.
        caption = catalogue::kStoredPictureMarker;
    } else if (!option.isNull() && option.toInt() == 0) {
        imageName = rs.text(QStringLiteral("imagefile"));
        caption = imageName;
    } else {
        ui::current().message(QStringLiteral("There is no associated Image with this Item.\r\n"
                                             "If you want to associate an image with this Item,\r\n"
                                             "Please goto Edit Item and click on Image File button"),
                              ui::Icon::Information, {});
        return {};
    }
    return request(Window::frmViewer, {.imageName = imageName, .caption = caption});
}

OpenWindow BuildCommand(OpenCatalogue &catalogue, const ExplorerLink &link, const InternalClipboard &clipboard,
                        const ExplorerSelection &sel, const QString &buildTo)
{
    if (!catalogue.rsCatalog)
        return {};
    catalogue.rsCatalog->requery();
    // An empty catalogue table stops the build before the rule is tried, whatever the tree shows.
    if (catalogue.rsCatalog->recordCount() == 0)
        return {};
    if (const Target catalog = ApplyRuleA(link, clipboard, sel); catalog.kind != TargetKind::None)
        return request(Window::frmBuild2MyComputer, {.buildTo = buildTo}, catalog);
    return {};
}

OpenWindow BuildHtmlCommand(OpenCatalogue &catalogue)
{
    if (!catalogue.rsCatalog)
        return {};
    catalogue.rsCatalog->requery();
    // Opens the same wizard as HtmlWizardCommand, but only once the catalogue table has a row; the
    // selection is not used.
    if (catalogue.rsCatalog->recordCount() > 0)
        return request(Window::frmHTMLWizard);
    return {};
}

OpenWindow HtmlWizardCommand()
{
    return request(Window::frmHTMLWizard);
}

OpenWindow CatalogWizardCommand()
{
    return request(Window::frmCatalogWizard);
}

OpenWindow CategoryWizardCommand(const ExplorerLink &link, const InternalClipboard &clipboard,
                                 const ExplorerSelection &sel)
{
    if (const Target catalog = ApplyRuleA(link, clipboard, sel); catalog.kind != TargetKind::None)
        return request(Window::frmCategoryWizard, {}, catalog);
    return {};
}

OpenWindow ItemWizardCommand(const ExplorerLink &link, const InternalClipboard &clipboard, const ExplorerSelection &sel)
{
    if (const Target category = ApplyRuleC(link, clipboard, sel); category.kind != TargetKind::None)
        return request(Window::frmItemWizard, {}, category);
    return {};
}

OpenWindow SlideShowCommand(BuilderState &s, const ExplorerSelection &sel)
{
    // Only the tree's node counts here, whichever control is active.
    if (!isKind(sel.treeKey, NodeKind::Category))
        return {};
    // gCategoryCode is set before the database check, so it holds this category even when no slide
    // show follows.
    s.selection.gCategoryCode = readCode(s.explorerLink, s.clipboard, sel.treeKey);
    if (!s.catalogue.gDB)
        return {};
    // The snapshot replaces any earlier rsSpare and stays in the shared state after this returns.
    s.catalogue.rsSpare = s.catalogue.gDB->openRecordset(
        QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ?"), {s.selection.gCategoryCode},
        db::RecordsetType::Snapshot);
    if (!s.catalogue.rsSpare) {
        ui::current().message(QStringLiteral("Error:") + s.catalogue.gDB->lastError().description, ui::Icon::None, {});
        return {};
    }
    // An empty category ends with a message and no window, but rsSpare is kept as opened.
    if (s.catalogue.rsSpare->recordCount() == 0) {
        ui::current().message(QStringLiteral("No Items in this Category..."), ui::Icon::Critical, {});
        return {};
    }
    return request(Window::frmSlideShow);
}

QString viewerProgramPath()
{
    // programs::Viewer is joined to the program folder, so the path does not depend on the working
    // directory.
    return QDir(AppPaths::programFolder()).filePath(programs::Viewer);
}

bool ViewerCommand()
{
    // Started directly with no arguments and no shell; it opens the main.mdb beside itself.
    const QString program = viewerProgramPath();
    const QFileInfo info(program);
    // A missing file, a file that is not executable and a start that fails all end in the same
    // message; the viewer's working directory is the program folder.
    if (!info.isFile() || !info.isExecutable()
        || !QProcess::startDetached(program, {}, AppPaths::programFolder())) {
        ui::current().message(QStringLiteral("Viewer Not Found..."), ui::Icon::Critical, {});
        return false;
    }
    return true;
}

OpenWindow CompanyDefaultCommand()
{
    return request(Window::frmCompanyDetails, {.isDefault = true});
}

OpenWindow CategoryPrefCommand()
{
    // Same window as CategorySettingsCommand, but with isDefault true and no target, so no
    // category is looked up.
    return request(Window::frmCategorySettings, {.isDefault = true});
}

OpenWindow ColorSettingsCommand()
{
    return request(Window::frmColorSettings);
}

OpenWindow ItemDiscountsCommand()
{
    return request(Window::frmItemDiscounts);
}

OpenWindow ItemSetsCommand()
{
    // Opened to manage the sets only, not to add one to an item.
    return request(Window::frmItemSets, {.hideAddSet = true, .cancelCaption = QStringLiteral("&Close")});
}

OpenWindow PrivateLabelCommand()
{
    return request(Window::frmPrivateLabelText);
}

} // namespace kv::commands
