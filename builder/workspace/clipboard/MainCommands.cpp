#include "MainCommands.h"

#include "AppPaths.h"
#include "BuilderState.h"
#include "Clipboard.h"
#include "ExplorerLink.h"
#include "FileHelpers.h"
#include "ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

namespace kv::commands {

namespace {

QHash<QString, WindowOpener> &registry()
{
    static QHash<QString, WindowOpener> windows;
    return windows;
}

bool isKind(const QString &key, NodeKind kind)
{
    NodeKind k;
    return KindOfKey(key, &k) && k == kind;
}

void show(const QString &window, const QVariantMap &settings = {})
{
    showWindow({window, settings});
}

int readCode(const QString &key)
{
    return clipboard::codeFromKey(key, true);
}

} // namespace

void registerWindow(const QString &window, WindowOpener open)
{
    if (open)
        registry().insert(window, std::move(open));
    else
        registry().remove(window);
}

bool hasWindow(const QString &window)
{
    return registry().contains(window);
}

bool showWindow(const WindowRequest &request)
{
    const auto it = registry().constFind(request.window);
    if (it == registry().constEnd())
        return false;
    it.value()(request);
    return true;
}

const QList<std::pair<QString, QString>> &commandWindows()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("mnuFile_NewCatalog"), QStringLiteral("frmNewCatalog")},
        {QStringLiteral("mnuFile_NewCategory"), QStringLiteral("frmNewCategory")},
        {QStringLiteral("mnuEdit_Insert"), QStringLiteral("frmEditItem")},
        {QStringLiteral("mnuEdit_Find"), QStringLiteral("frmFindItem")},
        {QStringLiteral("mnuEdit_Catalog"), QStringLiteral("frmEditCatalog")},
        {QStringLiteral("mnuEdit_CatalogOrderForm"), QStringLiteral("frmCatalogOrderForm")},
        {QStringLiteral("mnuEdit_Category"), QStringLiteral("frmEditCategory")},
        {QStringLiteral("mnuEdit_CategorySettings"), QStringLiteral("frmCategorySettings")},
        {QStringLiteral("mnuEdit_Item"), QStringLiteral("frmEditItem")},
        {QStringLiteral("mnuEdit_Image"), QStringLiteral("frmViewer")},
        {QStringLiteral("mnuFile_Build_CDROM"), QStringLiteral("frmBuild2MyComputer")},
        {QStringLiteral("mnuFile_Build_Computer"), QStringLiteral("frmBuild2MyComputer")},
        {QStringLiteral("mnuFile_Build_Diskette"), QStringLiteral("frmBuild2MyComputer")},
        {QStringLiteral("mnuFile_Build_HTML"), QStringLiteral("frmHTMLWizard")},
        {QStringLiteral("mnuInternetHTMLWizard"), QStringLiteral("frmHTMLWizard")},
        {QStringLiteral("mnuCatalogWizard"), QStringLiteral("frmCatalogWizard")},
        {QStringLiteral("mnuCategoryWizard"), QStringLiteral("frmCategoryWizard")},
        {QStringLiteral("mnuItemWizard"), QStringLiteral("frmItemWizard")},
        {QStringLiteral("mnuView_SlideShow"), QStringLiteral("frmSlideShow")},
        {QStringLiteral("mnuView_CompanyDefault"), QStringLiteral("frmCompanyDetails")},
        {QStringLiteral("mnuView_CategoryPref"), QStringLiteral("frmCategorySettings")},
        {QStringLiteral("mnuView_ColorSettings"), QStringLiteral("frmColorSettings")},
        {QStringLiteral("mnuView_ItemDisc"), QStringLiteral("frmItemDiscounts")},
        {QStringLiteral("mnuView_ItemSets"), QStringLiteral("frmItemSets")},
        {QStringLiteral("mnuView_PrivateLabel"), QStringLiteral("frmPrivateLabelText")},
    };
    return table;
}

// ---- Target rules --------------------------------------------------------

QString ruleAKey(const ExplorerSelection &sel)
{
    if (isKind(sel.treeKey, NodeKind::Catalog))
        return sel.treeKey;
    if (isKind(sel.treeParentKey, NodeKind::Catalog))
        return sel.treeParentKey;
    return {};
}

QString ruleBKey(const ExplorerSelection &sel)
{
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
        if (isKind(sel.listKey, NodeKind::Item))
            return sel.treeKey; // the list shows the items of the tree's category
    }
    return {};
}

QString ruleDKey(const ExplorerSelection &sel)
{
    if (sel.active == clipboard::ActiveControl::List && isKind(sel.listKey, NodeKind::Item))
        return sel.listKey;
    return {};
}

bool ApplyRuleA(const ExplorerSelection &sel)
{
    const QString key = ruleAKey(sel);
    if (key.isEmpty())
        return false;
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

void NewCatalogCommand()
{
    show(QStringLiteral("frmNewCatalog"),
         {{QStringLiteral("cmdSetDetails.visible"), true}, {QStringLiteral("chkContinue.visible"), true}});
}

void NewCategoryCommand(const ExplorerSelection &sel)
{
    if (sel.treeNodeCount <= 0 || sel.treeKey.isEmpty()) {
        ui::current().message(QStringLiteral("Create/Select Catalogue before Creating New Category"),
                              ui::Icon::Information, {});
        return;
    }
    if (isKind(sel.treeKey, NodeKind::Catalog))
        builderState().gCatalogCode = readCode(sel.treeKey);
    else if (isKind(sel.treeKey, NodeKind::Category))
        builderState().gCatalogCode = readCode(sel.treeParentKey);
    show(QStringLiteral("frmNewCategory"));
}

void InsertItemCommand()
{
    show(QStringLiteral("frmEditItem"), {{QStringLiteral("isNew"), true}});
}

void FindCommand()
{
    show(QStringLiteral("frmFindItem"));
}

void EditCatalogCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleA(sel))
        show(QStringLiteral("frmEditCatalog"), {{QStringLiteral("isNew"), false}});
}

void CatalogOrderFormCommand(const ExplorerSelection &sel)
{
    if (!ApplyRuleA(sel))
        return;
    auto &s = builderState();
    // The dialog edits rsCatalog's current row.
    if (s.rsCatalog) {
        s.rsCatalog->requery();
        s.rsCatalog->findFirst(QStringLiteral("Code = ?"), {s.gCatalogCode});
    }
    show(QStringLiteral("frmCatalogOrderForm"));
}

void EditCategoryCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleB(sel))
        show(QStringLiteral("frmEditCategory"), {{QStringLiteral("isNew"), false}});
}

void CategorySettingsCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleB(sel))
        show(QStringLiteral("frmCategorySettings"), {{QStringLiteral("isDefault"), false}});
}

void EditItemCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleD(sel) && builderState().gItemCode > 0)
        show(QStringLiteral("frmEditItem"), {{QStringLiteral("isNew"), false}, {QStringLiteral("isSearch"), false}});
}

void EditImageCommand(const ExplorerSelection &sel)
{
    // The list's selection, whichever control has the focus.
    if (!isKind(sel.listKey, NodeKind::Item))
        return;
    auto &s = builderState();
    s.gItemCode = clipboard::codeFromKey(sel.listKey, false);
    if (!s.rsItem)
        return;
    db::Recordset &rs = *s.rsItem;
    rs.requery();
    if (!rs.findFirst(QStringLiteral("Code = ?"), {s.gItemCode}) || rs.noMatch())
        return;
    const QVariant option = rs.value(QStringLiteral("imgoption"));
    QString imageName;
    QString caption;
    if (!option.isNull() && option.toInt() == 1) {
        const QString file = QStringLiteral("itmtempimage.jpg");
        LoadFieldPicture(rs, QStringLiteral("Image"), file, 0);
        imageName = AppPaths::dataPath(file);
        caption = QStringLiteral("[Database Image]");
    } else if (!option.isNull() && option.toInt() == 0) {
        imageName = rs.text(QStringLiteral("imagefile"));
        caption = imageName;
    } else {
        ui::current().message(QStringLiteral("There is no associated Image with this Item.\r\n"
                                             "If you want to associate an image with this Item,\r\n"
                                             "Please goto Edit Item and click on Image File button"),
                              ui::Icon::Information, {});
        return;
    }
    show(QStringLiteral("frmViewer"), {{QStringLiteral("ImageName"), imageName}, {QStringLiteral("caption"), caption}});
}

void BuildCommand(const ExplorerSelection &sel, const QString &buildTo)
{
    auto &s = builderState();
    if (!s.rsCatalog)
        return;
    s.rsCatalog->requery();
    if (s.rsCatalog->recordCount() == 0)
        return;
    if (ApplyRuleA(sel))
        show(QStringLiteral("frmBuild2MyComputer"), {{QStringLiteral("BuildTo"), buildTo}});
}

void BuildHtmlCommand()
{
    auto &s = builderState();
    if (!s.rsCatalog)
        return;
    s.rsCatalog->requery();
    if (s.rsCatalog->recordCount() > 0)
        show(QStringLiteral("frmHTMLWizard"));
}

void HtmlWizardCommand()
{
    show(QStringLiteral("frmHTMLWizard"));
}

void CatalogWizardCommand()
{
    show(QStringLiteral("frmCatalogWizard"));
}

void CategoryWizardCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleA(sel))
        show(QStringLiteral("frmCategoryWizard"));
}

void ItemWizardCommand(const ExplorerSelection &sel)
{
    if (ApplyRuleC(sel))
        show(QStringLiteral("frmItemWizard"));
}

void SlideShowCommand(const ExplorerSelection &sel)
{
    if (!isKind(sel.treeKey, NodeKind::Category))
        return;
    auto &s = builderState();
    s.gCategoryCode = readCode(sel.treeKey);
    if (!s.gDB)
        return;
    s.rsSpare = s.gDB->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ?"),
                                     {s.gCategoryCode}, db::RecordsetType::Snapshot);
    if (!s.rsSpare) {
        ui::current().message(QStringLiteral("Error:") + s.gDB->lastError().description, ui::Icon::None, {});
        return;
    }
    if (s.rsSpare->recordCount() == 0) {
        ui::current().message(QStringLiteral("No Items in this Category..."), ui::Icon::Critical, {});
        return;
    }
    show(QStringLiteral("frmSlideShow"));
}

QString viewerProgramPath()
{
    return QDir(AppPaths::programFolder()).filePath(QStringLiteral("KestovarViewer"));
}

bool ViewerCommand()
{
    // Started directly with no arguments and no shell; it opens the main.mdb beside itself.
    const QString program = viewerProgramPath();
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable()
        || !QProcess::startDetached(program, {}, AppPaths::programFolder())) {
        ui::current().message(QStringLiteral("Viewer Not Found..."), ui::Icon::Critical, {});
        return false;
    }
    return true;
}

void CompanyDefaultCommand()
{
    show(QStringLiteral("frmCompanyDetails"), {{QStringLiteral("isDefault"), true}});
}

void CategoryPrefCommand()
{
    show(QStringLiteral("frmCategorySettings"), {{QStringLiteral("isDefault"), true}});
}

void ColorSettingsCommand()
{
    show(QStringLiteral("frmColorSettings"));
}

void ItemDiscountsCommand()
{
    show(QStringLiteral("frmItemDiscounts"));
}

void ItemSetsCommand()
{
    show(QStringLiteral("frmItemSets"),
         {{QStringLiteral("cmdAddSet.visible"), false}, {QStringLiteral("cmdCancel.caption"), QStringLiteral("&Close")}});
}

void PrivateLabelCommand()
{
    show(QStringLiteral("frmPrivateLabelText"));
}

} // namespace kv::commands
