#include "builder/workspace/explorer/frmExplorer.h"

#include "platform/AppPaths.h"
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "catalogue-db/ItemListModel.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

namespace {

constexpr int kKeyRole = Qt::UserRole;

// What a drag from the explorer carries; the drop reads its source from the
// recorded press instead, so this only tells other programs what it is.
constexpr char kDragMimeType[] = "application/x-kestovar-explorer-key";

bool isCatalogKey(const QString &key)
{
    return key.startsWith(QLatin1String("'Cat-"));
}

bool isCategoryKey(const QString &key)
{
    return key.startsWith(QLatin1String("'Ctg-"));
}

bool isItemKey(const QString &key)
{
    return key.startsWith(QLatin1String("'Itm-"));
}

using ListModel = kv::itemlist::ItemListModel;

// A long list arrives a page at a time, so the last entry read may not be the
// list's last. A jump to the end (End with or without Ctrl or Shift, the
// scroll bar's Bottom) reads the rest first and lands on the real end.
class ItemListView final : public QListView
{
public:
    explicit ItemListView(ListModel *model) : m_model(model) { setModel(model); }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action != MoveEnd)
            return QListView::moveCursor(action, modifiers);
        // The view's own answer is the last entry it has laid out so far.
        readToTheEnd();
        const int last = model()->rowCount(rootIndex()) - 1;
        return last >= 0 ? model()->index(last, modelColumn(), rootIndex()) : QModelIndex();
    }

    void verticalScrollbarAction(int action) override
    {
        // The slider already stands at the old maximum; once the rest is
        // read and laid out, it goes to the new one.
        if (action == QAbstractSlider::SliderToMaximum && readToTheEnd())
            verticalScrollBar()->setSliderPosition(verticalScrollBar()->maximum());
        QListView::verticalScrollbarAction(action);
    }

private:
    // Reads the entries still to be read and lays them out; false when the
    // list was complete.
    bool readToTheEnd()
    {
        if (!m_model->isPartial())
            return false;
        m_model->loadAll();
        executeDelayedItemsLayout();
        return true;
    }

    ListModel *m_model;
};

} // namespace

frmExplorer::frmExplorer(kv::BuilderState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmExplorer"));
    Tree1 = new QTreeWidget;
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    Tree1->setColumnCount(1);
    Tree1->setContextMenuPolicy(Qt::CustomContextMenu);
    Tree1->setExpandsOnDoubleClick(false);

    m_listModel = new ListModel(this);
    ListView1 = new ItemListView(m_listModel);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setWordWrap(true);
    ListView1->setSpacing(6);
    ListView1->setUniformItemSizes(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);

    // Lies over the top edge of the list while a category fills.
    pg = new QProgressBar(ListView1);
    pg->setObjectName(QStringLiteral("pg"));
    pg->setTextVisible(false);
    pg->setFixedHeight(12);
    pg->hide();

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(Tree1);
    m_splitter->addWidget(ListView1);
    m_splitter->setHandleWidth(10);
    Tree1->setMinimumWidth(66);
    ListView1->setMinimumWidth(76);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(13, 13, 8, 10);
    layout->addWidget(m_splitter);

    for (QWidget *w : {static_cast<QWidget *>(Tree1), static_cast<QWidget *>(ListView1)})
        w->installEventFilter(this);
    // Both controls start drags themselves (startDrag) and take drops, which
    // go to the drop handlers; the views' own item moving stays off.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(Tree1), static_cast<QAbstractItemView *>(ListView1)}) {
        view->setDragEnabled(false);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
    }
    Tree1->viewport()->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);

    connect(Tree1, &QTreeWidget::itemClicked, this, [this] { Tree1_Click(); });
    connect(Tree1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        node->setIcon(0, ImageList1[isCatalogKey(keyOf(node)) ? CatOpen : CtgOpen]);
    });
    connect(Tree1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
        node->setIcon(0, ImageList1[isCatalogKey(keyOf(node)) ? CatClose : CtgClose]);
    });
    connect(Tree1, &QWidget::customContextMenuRequested, this, &frmExplorer::treeContextMenu);
    connect(ListView1, &QListView::clicked, this, [this] {
        selectionToCodes(selectedListKey());
    });
    // An entry selected with the keyboard counts as clicked, so the codes and
    // the command states follow the arrow keys too.
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quietListSelection)
            selectionToCodes(selectedListKey());
    });
    // The view makes an entry current by itself when it gains the focus;
    // that entry is then the selected one as well, as the user sees it.
    connect(ListView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!m_quietListSelection && current.isValid() && !ListView1->selectionModel()->isSelected(current))
                    ListView1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
            });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { listContextMenu(pos, false); });

    // Help topic 1000 comes from the main window's F1: a second F1 shortcut
    // in the same window would make both ambiguous.
    loadTreeImages();
    m_state.explorerLink.explorer = this;
    RefreshExplorer(true, false);
}

frmExplorer::~frmExplorer()
{
    if (m_state.explorerLink.explorer == this)
        m_state.explorerLink.explorer = nullptr;
}

void frmExplorer::loadTreeImages()
{
    ImageList1.clear();
    for (const char *file : {"catclose.ico", "catopen.ico", "ctgclose.ico", "ctgopen.ico", "ITEM.ICO"})
        ImageList1.emplace_back(kv::AppPaths::resourcePath(QString::fromLatin1(file)));
}

QString frmExplorer::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString frmExplorer::listEntryKey(int row) const
{
    const auto *e = m_listModel->at(row);
    return e ? e->key : QString();
}

QString frmExplorer::listEntryText(int row) const
{
    return m_listModel->data(m_listModel->index(row), Qt::DisplayRole).toString();
}

QString frmExplorer::selectedTreeKey() const
{
    return keyOf(Tree1->currentItem());
}

QString frmExplorer::selectedTreeParentKey() const
{
    const auto *node = Tree1->currentItem();
    return node ? keyOf(node->parent()) : QString();
}

QString frmExplorer::selectedListKey() const
{
    // The focus alone (an entry the view made current without selecting it)
    // is no selection: commands must not act on an entry the user never chose.
    const QModelIndex current = ListView1->currentIndex();
    if (!current.isValid() || !ListView1->selectionModel()->isSelected(current))
        return {};
    return listEntryKey(current.row());
}

int frmExplorer::treeNodeCount() const
{
    return int(m_nodes.size());
}

int frmExplorer::listEntryCount() const
{
    m_listModel->loadAll();
    return m_listModel->rowCount();
}

void frmExplorer::RefreshExplorer(bool withPrevVal, bool newCatOrCtg)
{
    auto &s = m_state;
    QString previousKey;
    int previousIndex = -1;
    if (withPrevVal && Tree1->currentItem()) {
        previousKey = selectedTreeKey();
        const auto it = std::find(m_nodes.begin(), m_nodes.end(), Tree1->currentItem());
        previousIndex = it == m_nodes.end() ? -1 : int(it - m_nodes.begin());
    }

    kv::explorerfill::TreeContents contents;
    {
        kv::ui::BusyCursor busy;
        Tree1->clear();
        m_nodes.clear();
        if (s.catalogue.rsCatalog && s.catalogue.rsCategory)
            contents = kv::explorerfill::ReadTreeNodes(*s.catalogue.rsCatalog, *s.catalogue.rsCategory);
        if (contents.catalogCount == 0) {
            m_listModel->clear();
            return;
        }
        QHash<QString, QTreeWidgetItem *> catalogs;
        for (const auto &node : contents.nodes) {
            QTreeWidgetItem *item;
            if (node.parentKey.isEmpty()) {
                item = new QTreeWidgetItem(Tree1);
                item->setIcon(0, ImageList1[CatClose]);
                catalogs.insert(node.key, item);
            } else {
                item = new QTreeWidgetItem(catalogs.value(node.parentKey));
                item->setIcon(0, ImageList1[CtgClose]);
            }
            item->setText(0, kv::text::ShownLine(node.text));
            item->setData(0, kKeyRole, node.key);
            m_nodes.push_back(item);
        }
    }

    const auto selection = kv::explorerfill::ChooseTreeSelection(contents, previousKey, previousIndex, newCatOrCtg);
    if (selection.index < 0)
        return;
    QTreeWidgetItem *node = m_nodes[size_t(selection.index)];
    Tree1->setCurrentItem(node);
    node->setExpanded(true);
    node->setIcon(0, ImageList1[isCatalogKey(keyOf(node)) ? CatOpen : CtgOpen]);
    if (selection.refillList)
        Tree1_Click();
}

bool frmExplorer::SelectTreeNode(const QString &key)
{
    for (QTreeWidgetItem *node : m_nodes) {
        if (keyOf(node) == key) {
            Tree1->setCurrentItem(node);
            return true;
        }
    }
    return false;
}

void frmExplorer::Tree1_Click()
{
    if (m_nodes.empty())
        return;
    QTreeWidgetItem *node = Tree1->currentItem();
    if (!node)
        return;
    const QString key = keyOf(node);
    if (isCatalogKey(key))
        fillCatalog(key);
    else if (isCategoryKey(key))
        fillCategory(node, key);
}

void frmExplorer::fillCatalog(const QString &key)
{
    m_listModel->clear();
    setListIconSize(32);
    const QIcon closed(kv::AppPaths::resourcePath(QStringLiteral("ctgclose_big.ico")));
    auto &s = m_state;
    s.selection.gCatalogCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
    std::vector<ListModel::Entry> entries;
    for (auto &entry : kv::explorerfill::ReadCatalogList(s.catalogue, s.selection.gCatalogCode))
        entries.push_back({entry.key, entry.text, 0});
    m_listModel->setEntries(std::move(entries), closed);
}

void frmExplorer::setListIconSize(int size)
{
    ListView1->setIconSize(QSize(size, size));
    const QFontMetrics metrics(ListView1->font());
    m_listModel->setCellSize(QSize(std::max(size, metrics.averageCharWidth() * 12) + 12,
                                   size + 2 * metrics.lineSpacing() + 12));
}

void frmExplorer::GetCategorySettings()
{
    m_settings = kv::explorerfill::GetCategorySettings(m_state.catalogue, m_state.selection, m_state.images);
}

void frmExplorer::fillCategory(QTreeWidgetItem *node, const QString &key)
{
    auto &s = m_state;
    // A category always sits under its catalogue; keep going without one.
    s.selection.gCatalogCode = node->parent()
        ? kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, keyOf(node->parent()), false)
        : 0;
    s.selection.gCategoryCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
    GetCategorySettings();

    const int size = m_settings.thumbSize;
    m_listModel->clear();
    setListIconSize(size);
    const QImage noItemPicture(kv::AppPaths::resourcePath(QStringLiteral("Data/images/noitemimage.jpg")));
    const QIcon noItem(QPixmap::fromImage(noItemPicture.isNull() ? noItemPicture
                                                                 : noItemPicture.scaled(size, size, Qt::IgnoreAspectRatio,
                                                                                        Qt::SmoothTransformation)));
    if (!s.catalogue.gDB)
        return;
    // Only the keys and texts are held, and only the first page of them is
    // read now; the view asks for the thumbnails of the rows it shows, which
    // are read and composed then.
    auto pages = std::make_shared<kv::itemlist::ItemListPages>(s.selection.gCategoryCode, m_settings);
    const auto toEntries = [](std::vector<kv::itemlist::ItemListPages::Row> rows) {
        std::vector<ListModel::Entry> entries;
        entries.reserve(rows.size());
        for (auto &row : rows)
            entries.push_back({kv::MakeKey(kv::NodeKind::Item, int(row.code)), std::move(row.text), row.code,
                               row.textKnown});
        return entries;
    };
    auto first = pages->next(*s.catalogue.gDB, ListModel::pageSize());
    if (!first) {
        s.catalogue.rsSpare.reset();
        kv::ui::current().message(QStringLiteral("Error:") + first.error().description, kv::ui::Icon::None);
        return;
    }
    m_listModel->setItems(
        toEntries(std::move(first).value()), noItem,
        [&s, settings = m_settings, noItemPicture,
         background = ListView1->palette().color(QPalette::Base)](
            const std::vector<qint64> &codes) -> kv::Result<QHash<qint64, ListModel::Shown>> {
            QHash<qint64, ListModel::Shown> shown;
            if (!s.catalogue.gDB)
                return shown;
            auto entries = kv::itemlist::ReadItemEntries(*s.catalogue.gDB, codes, settings, noItemPicture, background);
            if (!entries)
                return entries.error();
            for (auto &entry : entries.value())
                shown.insert(kv::GetCodeFromKey(entry.key), {std::move(entry.text), std::move(entry.icon)});
            return shown;
        },
        [&s, pages, toEntries](int max) -> kv::Result<std::vector<ListModel::Entry>> {
            if (!s.catalogue.gDB)
                return std::vector<ListModel::Entry>();
            auto rows = pages->next(*s.catalogue.gDB, max);
            if (!rows)
                return rows.error();
            return toEntries(std::move(rows).value());
        },
        [](const kv::Error &error) {
            kv::ui::current().message(QStringLiteral("Error:") + error.description, kv::ui::Icon::None);
        });
    // The fill leaves its query in the scratch recordset, as every list fill does.
    s.catalogue.rsSpare = pages->releaseQuery();
    if (m_listModel->rowCount() > 0)
        node->setIcon(0, ImageList1[CtgOpen]);
}

void frmExplorer::selectionToCodes(const QString &key)
{
    auto &s = m_state;
    if (isCategoryKey(key))
        s.selection.gCategoryCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
    else if (isItemKey(key))
        s.selection.gItemCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
    else if (isCatalogKey(key))
        s.selection.gCatalogCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
}

bool frmExplorer::checkPOP() const
{
    if (!m_popup)
        return false;
    for (const char *name : {"mnuPopCopy", "mnuPopCut", "mnuPopPaste", "mnuPopEditCatalog", "mnuPopEditCategory",
                             "mnuPopEditItem", "mnuPopEditImage"}) {
        const auto *action = m_popup->findChild<QAction *>(QString::fromLatin1(name));
        if (action && action->isEnabled())
            return true;
    }
    return false;
}

void frmExplorer::showPopup(const QPoint &globalPos)
{
    if (!m_nodes.empty() && checkPOP())
        m_popup->exec(globalPos);
}

void frmExplorer::treeContextMenu(const QPoint &pos)
{
    if (m_nodes.empty())
        return;
    if (QTreeWidgetItem *node = Tree1->itemAt(pos)) {
        // Selected without refilling the list, so the menu acts on this node.
        Tree1->setCurrentItem(node);
        const QString key = keyOf(node);
        if (isCatalogKey(key) || isCategoryKey(key))
            selectionToCodes(key);
    }
    showPopup(Tree1->viewport()->mapToGlobal(pos));
}

void frmExplorer::listContextMenu(const QPoint &pos, bool fromKeyboard)
{
    const QModelIndex entry = fromKeyboard ? ListView1->currentIndex() : ListView1->indexAt(pos);
    QPoint at = pos;
    if (entry.isValid()) {
        ListView1->setCurrentIndex(entry);
        selectionToCodes(listEntryKey(entry.row()));
        if (fromKeyboard)
            at = ListView1->visualRect(entry).center();
    }
    showPopup(ListView1->viewport()->mapToGlobal(at));
}

void frmExplorer::ListView1_DblClick()
{
    if (!listPressHit)
        return;
    const QString key = selectedListKey();
    if (isCategoryKey(key)) {
        if (SelectTreeNode(key))
            Tree1_Click();
    } else if (isItemKey(key)) {
        m_state.selection.gItemCode = kv::GetCodeFromKey(m_state.explorerLink, m_state.clipboard, key, true);
        if (m_editItem)
            m_editItem();
    }
}

QTreeWidgetItem *frmExplorer::nodeOf(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItem *node : m_nodes)
        if (keyOf(node) == key)
            return node;
    return nullptr;
}

void frmExplorer::forgetDragSources()
{
    gDragNode.clear();
    gDragItem.clear();
}

void frmExplorer::startDrag(QWidget *view, const QString &key)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kDragMimeType), key.toUtf8());
    auto *drag = new QDrag(view);
    drag->setMimeData(data);
    if (view == ListView1) {
        const QModelIndex entry = ListView1->currentIndex();
        const QIcon icon = entry.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            drag->setPixmap(icon.pixmap(ListView1->iconSize().boundedTo(QSize(64, 64))));
    } else if (const QTreeWidgetItem *node = Tree1->currentItem()) {
        drag->setPixmap(node->icon(0).pixmap(16, 16));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // The button is up once the drag is over, wherever it ended; the views
    // see no release then. A later drag from another program must not find
    // this one's source still recorded.
    forgetDragSources();
}

Qt::DropAction frmExplorer::Tree1_OLEDragDrop(const QString &targetKey, bool ctrl)
{
    kv::TreeDrop drop;
    if (!gDragNode.isEmpty()) {
        drop.from = kv::DragFrom::Tree;
        drop.draggedKey = gDragNode;
    } else if (!gDragItem.isEmpty()) {
        drop.from = kv::DragFrom::List;
        drop.draggedKey = gDragItem;
    }
    const QString pressNode = listPressNode;
    forgetDragSources();
    QTreeWidgetItem *target = nodeOf(targetKey);
    if (!target || !m_drops.planTreeDrop || !m_drops.dropOnTree)
        return Qt::IgnoreAction;
    drop.targetKey = targetKey;
    drop.targetParentKey = keyOf(target->parent());
    drop.ctrl = ctrl;

    // The node changes come before the paste, which may rebuild the tree.
    const ExplorerDrops::NodeChanges preview = m_drops.planTreeDrop(drop);
    if (preview.collapseTargetParent && target->parent())
        target->parent()->setExpanded(false);
    if (preview.collapseTarget)
        target->setExpanded(false);
    if (preview.expandTarget)
        target->setExpanded(true);

    const ExplorerDrops::Outcome outcome = m_drops.dropOnTree(drop);
    if (outcome.closeListPressNode) {
        if (QTreeWidgetItem *node = nodeOf(pressNode))
            node->setIcon(0, ImageList1[CtgClose]);
        listPressNode.clear();
    }
    return outcome.effect;
}

void frmExplorer::ListView1_OLEDragDrop(const QString &targetKey)
{
    if (!targetKey.isEmpty() && !gDragItem.isEmpty() && m_drops.dropOnList)
        m_drops.dropOnList(gDragItem, targetKey);
}

void frmExplorer::markGhosted(const QString &key)
{
    const int row = m_listModel->rowOf(key);
    if (row >= 0)
        m_listModel->setGhosted(row, ListView1->iconSize());
}

bool frmExplorer::isGhosted(const QString &key) const
{
    return m_listModel->isGhosted(m_listModel->rowOf(key));
}

void frmExplorer::focusTree()
{
    m_activeControl = QStringLiteral("Tree1");
    Tree1->setFocus();
}

void frmExplorer::focusList()
{
    m_activeControl = QStringLiteral("ListView1");
    ListView1->setFocus();
}

void frmExplorer::selectFirstListEntry()
{
    if (m_listModel->rowCount() == 0)
        return;
    // Marked only: the entry's click handling (codes, command states) does not run.
    QSignalBlocker blocker(ListView1);
    m_quietListSelection = true;
    ListView1->selectionModel()->setCurrentIndex(m_listModel->index(0), QItemSelectionModel::ClearAndSelect);
    m_quietListSelection = false;
}

bool frmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    if (watched == Tree1->viewport())
        handled = viewportEvent(true, event);
    else if (watched == ListView1->viewport())
        handled = viewportEvent(false, event);
    else if (watched == Tree1)
        handled = treeEvent(event);
    else if (watched == ListView1)
        handled = listEvent(event);
    return handled || QWidget::eventFilter(watched, event);
}

// The mouse and drag and drop on the tree's or the list's viewport.
bool frmExplorer::viewportEvent(bool onTree, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        dragOver(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Drop:
        dropOn(onTree, static_cast<QDropEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            forgetDragSource(onTree);
        return false;
    case QEvent::MouseMove:
        return dragIfMoved(onTree, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonPress:
        if (onTree)
            pressOnTree(static_cast<QMouseEvent *>(event));
        else
            pressOnList(static_cast<QMouseEvent *>(event));
        return false;
    case QEvent::MouseButtonDblClick:
        return !onTree && doubleClickOnList(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

void frmExplorer::dragOver(QDropEvent *drag)
{
    drag->setDropAction(drag->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    drag->accept();
}

void frmExplorer::dropOn(bool onTree, QDropEvent *drop)
{
    const QPoint at = drop->position().toPoint();
    const bool ctrl = drop->modifiers() & Qt::ControlModifier;
    if (onTree) {
        const Qt::DropAction effect = Tree1_OLEDragDrop(keyOf(Tree1->itemAt(at)), ctrl);
        drop->setDropAction(effect == Qt::IgnoreAction ? Qt::CopyAction : effect);
    } else {
        ListView1_OLEDragDrop(listEntryKey(ListView1->indexAt(at).row()));
        drop->setDropAction(Qt::CopyAction);
    }
    // Never a move for the dragging view: the paste has done all there is.
    drop->accept();
}

// A plain click leaves no drag source.
void frmExplorer::forgetDragSource(bool onTree)
{
    if (onTree)
        gDragNode.clear();
    else
        gDragItem.clear();
}

// Starts the drag once the pressed button has moved far enough from the press.
bool frmExplorer::dragIfMoved(bool onTree, const QMouseEvent *mouse)
{
    const QString &source = onTree ? gDragNode : gDragItem;
    if ((mouse->buttons() & Qt::LeftButton) && !source.isEmpty()
        && (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag(onTree ? static_cast<QWidget *>(Tree1) : static_cast<QWidget *>(ListView1), source);
        return true;
    }
    return false;
}

void frmExplorer::pressOnTree(const QMouseEvent *mouse)
{
    if (mouse->button() != Qt::LeftButton || m_nodes.empty())
        return;
    QTreeWidgetItem *node = Tree1->currentItem();
    if (node && isCategoryKey(keyOf(node)))
        node->setIcon(0, ImageList1[CtgClose]);
    m_pressPos = mouse->position().toPoint();
    gDragNode = keyOf(Tree1->itemAt(m_pressPos));
}

void frmExplorer::pressOnList(const QMouseEvent *mouse)
{
    if (mouse->button() != Qt::LeftButton)
        return;
    m_pressPos = mouse->position().toPoint();
    const QModelIndex entry = ListView1->indexAt(m_pressPos);
    listPressHit = entry.isValid();
    if (entry.isValid()) {
        gDragItem = listEntryKey(entry.row());
        listPressNode = selectedTreeKey();
    }
}

bool frmExplorer::doubleClickOnList(const QMouseEvent *mouse)
{
    if (mouse->button() != Qt::LeftButton || !ListView1->indexAt(mouse->position().toPoint()).isValid())
        return false;
    listPressHit = true;
    ListView1_DblClick();
    return true;
}

// The tree itself: its focus and its keys.
bool frmExplorer::treeEvent(QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::FocusIn) {
        m_activeControl = QStringLiteral("Tree1");
        return false;
    }
    // A key held while the focus leaves is released elsewhere.
    if (type == QEvent::FocusOut) {
        m_treeKeysDown.clear();
        return false;
    }
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && !m_nodes.empty())
        return treeKey(static_cast<QKeyEvent *>(event));
    return false;
}

// Up and Down close the category left; Enter on a category with entries
// moves into the list. The list follows the node once the key is up: the
// key up of a key pressed on the tree. A message box closes on the press of
// the Enter that answers it and the release comes here, to the window under
// it; reading the node again then would fail again after a failed read, and
// bring the next message.
bool frmExplorer::treeKey(const QKeyEvent *keyEvent)
{
    const int key = keyEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QTreeWidgetItem *node = Tree1->currentItem();
    if (keyEvent->type() == QEvent::KeyPress) {
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && node && isCategoryKey(keyOf(node)))
            node->setIcon(0, ImageList1[CtgClose]);
        if (enter && node && isCategoryKey(keyOf(node)) && m_listModel->rowCount() > 0) {
            Tree1_Click();
            ListView1->setFocus();
            return true;
        }
        m_treeKeysDown.insert(key);
    } else if (!keyEvent->isAutoRepeat()) {
        const bool pressedHere = m_treeKeysDown.remove(key);
        if (pressedHere && (key == Qt::Key_Up || key == Qt::Key_Down || enter))
            Tree1_Click();
    }
    return false;
}

// The list itself: its focus, its keys and its size.
bool frmExplorer::listEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        m_activeControl = QStringLiteral("ListView1");
        if (m_listModel->rowCount() > 0)
            selectionToCodes(selectedListKey());
        return false;
    case QEvent::KeyPress:
        return listKeyPress(static_cast<QKeyEvent *>(event));
    case QEvent::Resize:
        pg->setGeometry(0, 0, ListView1->width(), pg->height());
        return false;
    default:
        return false;
    }
}

bool frmExplorer::listKeyPress(const QKeyEvent *keyEvent)
{
    const int key = keyEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ListView1_DblClick();
        return true;
    }
    if (key == Qt::Key_Menu) {
        listContextMenu({}, true);
        return true;
    }
    return false;
}

void frmExplorer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tree takes a quarter of the window again on every resize.
    const int total = m_splitter->width();
    if (total > 0)
        m_splitter->setSizes({total / 4, total - total / 4});
}
