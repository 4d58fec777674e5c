/*
 * Decides which catalogue, category or item each main-window command works on, and turns the
 * command into a request to open a named dialog with preset settings. The rule key functions pick
 * a key from the explorer's selection. The matching ApplyRule functions read that key's code into
 * gCatalogCode, gCategoryCode or gItemCode and report whether a target was found. Commands apply a
 * rule first, so the code is in place before the dialog opens, and return an empty result when
 * there is nothing to open. ViewerCommand starts the separate viewer program instead of opening a
 * dialog.
 */
#include "builder/workspace/clipboard/MainCommands.h"

#include "platform/AppPaths.h"
#include "catalogue-db/BuilderState.h"
#include "builder/workspace/explorer/CommandStates.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "catalogue-db/ExplorerLink.h"
#include "catalogue-db/FileHelpers.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kv::commands {

namespace {

// A key whose kind cannot be read matches no kind, so an empty or malformed key fails every test.
bool isKind(const QString &key, NodeKind kind)
{
    NodeKind k;
    return KindOfKey(key, &k) && k == kind;
}

OpenWindow request(const QString &window, const QVariantMap &settings = {})
{
    return WindowRequest{window, settings};
}

// All rule-based codes are read through here with true; in this file only EditImageCommand calls
// GetCodeFromKey directly, and it passes false.
int readCode(const QString &key)
{
    return GetCodeFromKey(key, true);
}

} // namespace

// ---- Target rules --------------------------------------------------------

QString ruleAKey(const ExplorerSelection &sel)
{
    // Looks only at the tree, whichever control is active: a selected catalogue node, or else the
    // node's parent when that parent is a catalogue.
    if (isKind(sel.treeKey, NodeKind::Catalog))
        return sel.treeKey;
    if (isKind(sel.treeParentKey, NodeKind::Catalog))
        return sel.treeParentKey;
    return {};
}

QString ruleBKey(const ExplorerSelection &sel)
{
    // Only the active control counts: a category selected in the tree is ignored while the list
    // has the focus.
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
        // A list item stands for the category whose items the list shows; the tree key is returned
        // without its kind being checked.
        if (isKind(sel.listKey, NodeKind::Item))
            return sel.treeKey; // the list shows the items of the tree's category
    }
    return {};
}

QString ruleDKey(const ExplorerSelection &sel)
{
    // No entry-count check here: only the active control and the list key's kind decide.
    if (sel.active == clipboard::ActiveControl::List && isKind(sel.listKey, NodeKind::Item))
        return sel.listKey;
    return {};
}

bool ApplyRuleA(const ExplorerSelection &sel)
{
    const QString key = ruleAKey(sel);
    if (key.isEmpty())
        return false;
    // The current code changes only when a key is found; on false the earlier catalogue code is
    // left as it was.
    builderState().gCatalogCode = readCode(key);
    return true;
}

bool ApplyRuleB(const ExplorerSelection &sel)
{
    const QString key = ruleBKey(sel);
    if (!key.isEmpty()) {
        builderState().gCategoryCode = readCode(key);
        return true;
    }
    // With no category selected, the command still goes ahead when a current category is already
    // set, for example gCategoryCode 5 from an earlier rule; 0 or below stops it.
    return builderState().gCategoryCode >= 1;
}

bool ApplyRuleC(const ExplorerSelection &sel)
{
    const QString key = ruleCKey(sel);
    if (key.isEmpty())
        return false;
    builderState().gCategoryCode = readCode(key);
    return true;
}

bool ApplyRuleD(const ExplorerSelection &sel)
{
    const QString key = ruleDKey(sel);
    if (key.isEmpty())
        return false;
    builderState().gItemCode = readCode(key);
    return true;
}

// ---- Commands ------------------------------------------------------------

OpenWindow NewCatalogCommand()
{
    return request(QStringLiteral("frmNewCatalog"),
         {{QStringLiteral("cmdSetDetails.visible"), true}, {QStringLiteral("chkContinue.visible"), true}});
}

OpenWindow NewCategoryCommand(const ExplorerSelection &sel)
{
    // Without a tree selection the user is told to pick a catalogue, and nothing opens.
    if (sel.treeNodeCount <= 0 || sel.treeKey.isEmpty()) {
        ui::current().message(QStringLiteral("Create/Select Catalogue before Creating New Category"),
                              ui::Icon::Information, {});
        return {};
    }
    // A catalogue node gives its own code and a category gives its parent's. For any other kind
    // gCatalogCode keeps its earlier value, yet the dialog still opens.
    if (isKind(sel.treeKey, NodeKind::Catalog))
        builderState().gCatalogCode = readCode(sel.treeKey);
    else if (isKind(sel.treeKey, NodeKind::Category))
        builderState().gCatalogCode = readCode(sel.treeParentKey);
    return request(QStringLiteral("frmNewCategory"));
}

OpenWindow InsertItemCommand()
{
    return request(QStringLiteral("frmEditItem"), {{QStringLiteral("isNew"), true}});
}

OpenWindow FindCommand()
{
    return request(QStringLiteral("frmFindItem"));
}

OpenWindow EditCatalogCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleA(sel))
        return request(QStringLiteral("frmEditCatalog"), {{QStringLiteral("isNew"), false}});
    return {};
}

OpenWindow CatalogOrderFormCommand(const ExplorerSelection &sel)
{
    if (!ApplyRuleA(sel))
        return {};
    auto &s = builderState();
    // The dialog edits rsCatalog's current row.
    if (s.rsCatalog) {
        s.rsCatalog->requery();
        s.rsCatalog->findFirst(QStringLiteral("Code = ?"), {s.gCatalogCode});
    }
    return request(QStringLiteral("frmCatalogOrderForm"));
}

OpenWindow EditCategoryCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleB(sel))
        return request(QStringLiteral("frmEditCategory"), {{QStringLiteral("isNew"), false}});
    return {};
}

OpenWindow CategorySettingsCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleB(sel))
        return request(QStringLiteral("frmCategorySettings"), {{QStringLiteral("isDefault"), false}});
    return {};
}

OpenWindow EditItemCommand(const ExplorerSelection &sel)
{
    // Rule D must find an item and its code must be positive; a key that reads as 0 opens nothing.
    if (ApplyRuleD(sel) && builderState().gItemCode > 0)
        return request(QStringLiteral("frmEditItem"), {{QStringLiteral("isNew"), false}, {QStringLiteral("isSearch"), false}});
    return {};
}

OpenWindow EditImageCommand(const ExplorerSelection &sel)
{
    // The list's selection, whichever control has the focus.
    if (!isKind(sel.listKey, NodeKind::Item))
        return {};
    auto &s = builderState();
    // The code is stored in gItemCode before the lookup, so it stays set even when no record
    // matches.
    s.gItemCode = GetCodeFromKey(sel.listKey, false);
    if (!s.rsItem)
        return {};
    db::Recordset &rs = *s.rsItem;
    // Requeried so that recent rows are found; an item missing from the recordset opens nothing.
    rs.requery();
    if (!rs.findFirst(QStringLiteral("Code = ?"), {s.gItemCode}) || rs.noMatch())
        return {};
    const QVariant option = rs.value(QStringLiteral("imgoption"));
    QString imageName;
    QString caption;
    // For a stored picture, the Image field is written to a fixed temporary file name and the
    // viewer gets the path AppPaths::dataPath gives for it. For a picture file, its path serves as
    // both image and caption.
    if (!option.isNull() && option.toInt() == 1) {
        const QString file = QStringLiteral("itmtempimage.jpg");
        // A failure leaves no file behind and is not reported here.
        static_cast<void>(LoadFieldPicture(rs, QStringLiteral("Image"), file, 0));
        imageName = AppPaths::dataPath(file);
        caption = QStringLiteral("[Database Image]");
    } else if (!option.isNull() && option.toInt() == 0) {
        imageName = rs.text(QStringLiteral("imagefile"));
        caption = imageName;
    } else {
        // A null or unknown imgoption means no picture: the user is told how to attach one, and
        // nothing opens.
        ui::current().message(QStringLiteral("There is no associated Image with this Item.\r\n"
                                             "If you want to associate an image with this Item,\r\n"
                                             "Please goto Edit Item and click on Image File button"),
                              ui::Icon::Information, {});
        return {};
    }
    return request(QStringLiteral("frmViewer"), {{QStringLiteral("ImageName"), imageName}, {QStringLiteral("caption"), caption}});
}

OpenWindow BuildCommand(const ExplorerSelection &sel, const QString &buildTo)
{
    auto &s = builderState();
    // Building needs the catalogue recordset and at least one catalogue row after a requery; only
    // then does rule A choose the catalogue to build.
    if (!s.rsCatalog)
        return {};
    s.rsCatalog->requery();
    if (s.rsCatalog->recordCount() == 0)
        return {};
    if (ApplyRuleA(sel))
        return request(QStringLiteral("frmBuild2MyComputer"), {{QStringLiteral("BuildTo"), buildTo}});
    return {};
}

OpenWindow BuildHtmlCommand()
{
    auto &s = builderState();
    if (!s.rsCatalog)
        return {};
    s.rsCatalog->requery();
    // The HTML build opens only when at least one catalogue exists; it applies no target rule.
    if (s.rsCatalog->recordCount() > 0)
        return request(QStringLiteral("frmHTMLWizard"));
    return {};
}

OpenWindow HtmlWizardCommand()
{
    // Unlike BuildHtmlCommand, the wizard opens with no check for catalogues.
    return request(QStringLiteral("frmHTMLWizard"));
}

OpenWindow CatalogWizardCommand()
{
    return request(QStringLiteral("frmCatalogWizard"));
}

OpenWindow CategoryWizardCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleA(sel))
        return request(QStringLiteral("frmCategoryWizard"));
    return {};
}

OpenWindow ItemWizardCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleC(sel))
        return request(QStringLiteral("frmItemWizard"));
    return {};
}

OpenWindow SlideShowCommand(const ExplorerSelection &sel)
{
    // Only a category selected in the tree starts a slide show; the list's selection plays no
    // part.
    if (!isKind(sel.treeKey, NodeKind::Category))
        return {};
    auto &s = builderState();
    s.gCategoryCode = readCode(sel.treeKey);
    if (!s.gDB)
        return {};
    // The category's items are opened as a snapshot into rsSpare, replacing whatever it held. It
    // stays set even when the command then opens nothing.
    s.rsSpare = s.gDB->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ?"),
                                     {s.gCategoryCode}, db::RecordsetType::Snapshot);
    if (!s.rsSpare) {
        ui::current().message(QStringLiteral("Error:") + s.gDB->lastError().description, ui::Icon::None, {});
        return {};
    }
    // An empty category gets a critical message instead of the slide show.
    if (s.rsSpare->recordCount() == 0) {
        ui::current().message(QStringLiteral("No Items in this Category..."), ui::Icon::Critical, {});
        return {};
    }
    return request(QStringLiteral("frmSlideShow"));
}

QString viewerProgramPath()
{
    // The viewer's path is the program folder joined with the fixed program name; no extension is
    // added.
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("KestovarViewer"));
}

bool ViewerCommand()
{
    // Started directly with no arguments and no shell; it opens the main.mdb beside itself.
    const QString program = viewerProgramPath();
    const QFileInfo info(program);
    // The file must exist and be executable, and a start that fails is reported with the same
    // message; on success the program runs detached with the program folder as its working
    // directory.
    if (!info.isFile() || !info.isExecutable()
        || !QProcess::startDetached(program, {}, AppPaths::programFolder())) {
        ui::current().message(QStringLiteral("Viewer Not Found..."), ui::Icon::Critical, {});
        return false;
    }
    return true;
}

OpenWindow CompanyDefaultCommand()
{
    return request(QStringLiteral("frmCompanyDetails"), {{QStringLiteral("isDefault"), true}});
}

OpenWindow CategoryPrefCommand()
{
    return request(QStringLiteral("frmCategorySettings"), {{QStringLiteral("isDefault"), true}});
}

OpenWindow ColorSettingsCommand()
{
    return request(QStringLiteral("frmColorSettings"));
}

OpenWindow ItemDiscountsCommand()
{
    return request(QStringLiteral("frmItemDiscounts"));
}

OpenWindow ItemSetsCommand()
{
    // The item sets window opens with its add button hidden and its cancel button captioned
    // "&Close".
    return request(QStringLiteral("frmItemSets"),
         {{QStringLiteral("cmdAddSet.visible"), false}, {QStringLiteral("cmdCancel.caption"), QStringLiteral("&Close")}});
}

OpenWindow PrivateLabelCommand()
{
    return request(QStringLiteral("frmPrivateLabelText"));
}

} // namespace kv::commands
