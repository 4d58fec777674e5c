#include "frmExplorer.h"

#include "AppPaths.h"
#include "BuilderState.h"
#include "CommandStates.h"
#include "Thumbnails.h"
#include "ui/UserInterface.h"
#include "widgets/WidgetHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTreeWidget>

namespace {

constexpr int kKeyRole = Qt::UserRole;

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

} // namespace

frmExplorer::frmExplorer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmExplorer"));
    Tree1 = new QTreeWidget;
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setHeaderHidden(true);
    Tree1->setColumnCount(1);
    Tree1->setContextMenuPolicy(Qt::CustomContextMenu);
    Tree1->setExpandsOnDoubleClick(false);

    ListView1 = new QListWidget;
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
    connect(ListView1, &QListWidget::itemClicked, this, [this] {
        selectionToCodes(selectedListKey());
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { listContextMenu(pos, false); });

    kv::SetHelpContext(this, 1000);
    loadTreeImages();
    kv::setExplorer(this);
    RefreshExplorer(true, false);
}

frmExplorer::~frmExplorer()
{
    if (kv::explorer() == this)
        kv::setExplorer(nullptr);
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

QString frmExplorer::keyOf(const QListWidgetItem *entry)
{
    return entry ? entry->data(kKeyRole).toString() : QString();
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
    return keyOf(ListView1->currentItem());
}

int frmExplorer::treeNodeCount() const
{
    return int(m_nodes.size());
}

int frmExplorer::listEntryCount() const
{
    return ListView1->count();
}

void frmExplorer::RefreshExplorer(bool withPrevVal, bool newCatOrCtg)
{
    auto &s = kv::builderState();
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
        if (s.rsCatalog && s.rsCategory)
            contents = kv::explorerfill::ReadTreeNodes(*s.rsCatalog, *s.rsCategory);
        if (contents.catalogCount == 0) {
            ListView1->clear();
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
            item->setText(0, node.text);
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
    ++m_fillGeneration;
    ListView1->clear();
    ListView1->setIconSize(QSize(32, 32));
    const QIcon closed(kv::AppPaths::resourcePath(QStringLiteral("ctgclose_big.ico")));
    auto &s = kv::builderState();
    s.gCatalogCode = kv::GetCodeFromKey(key, true);
    for (const auto &entry : kv::explorerfill::ReadCatalogList(s.gCatalogCode)) {
        auto *item = new QListWidgetItem(closed, entry.text, ListView1);
        item->setData(kKeyRole, entry.key);
    }
}

void frmExplorer::GetCategorySettings()
{
    m_settings = kv::explorerfill::GetCategorySettings();
}

void frmExplorer::fillCategory(QTreeWidgetItem *node, const QString &key)
{
    auto &s = kv::builderState();
    const int generation = ++m_fillGeneration;
    // A category always sits under its catalogue; keep going without one.
    s.gCatalogCode = node->parent() ? kv::GetCodeFromKey(keyOf(node->parent()), false) : 0;
    s.gCategoryCode = kv::GetCodeFromKey(key, true);
    GetCategorySettings();

    const int size = m_settings.thumbSize;
    ListView1->clear();
    ListView1->setIconSize(QSize(size, size));
    const QImage noItemPicture(kv::AppPaths::resourcePath(QStringLiteral("data/images/noitemimage.jpg")));
    const QIcon noItem(QPixmap::fromImage(noItemPicture.isNull() ? noItemPicture
                                                                 : noItemPicture.scaled(size, size, Qt::IgnoreAspectRatio,
                                                                                        Qt::SmoothTransformation)));
    if (!s.gDB)
        return;
    kv::explorerfill::ItemListFill fill(*s.gDB, s.gCategoryCode, m_settings, noItemPicture,
                                    ListView1->palette().color(QPalette::Base));
    if (!fill.isValid()) {
        s.rsSpare.reset();
        kv::ui::current().message(QStringLiteral("Error:") + fill.errorString(), kv::ui::Icon::None);
        return;
    }

    if (fill.count() > 0) {
        pg->setRange(0, fill.count());
        pg->setValue(1);
        pg->setGeometry(0, 0, ListView1->width(), pg->height());
        pg->show();
        pg->raise();
        QElapsedTimer sincePaint;
        sincePaint.start();
        kv::explorerfill::ListEntry entry;
        int position = 1;
        while (fill.next(&entry)) {
            auto *item = new QListWidgetItem(ListView1);
            item->setIcon(entry.icon.isNull() ? noItem : QIcon(QPixmap::fromImage(entry.icon)));
            item->setText(entry.text);
            item->setData(kKeyRole, entry.key);
            pg->setValue(position++);
            // Keep painting while a large category fills. User input waits:
            // a click now could close the database under the fill.
            if (sincePaint.elapsed() > 50) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePaint.restart();
                if (generation != m_fillGeneration)
                    return;
            }
        }
        pg->setValue(0);
        pg->hide();
    }
    s.rsSpare = fill.release();
    if (ListView1->count() > 0)
        node->setIcon(0, ImageList1[CtgOpen]);
}

void frmExplorer::InsertImage(bool isInsert)
{
    kv::InsertImage(isInsert);
}

void frmExplorer::selectionToCodes(const QString &key)
{
    auto &s = kv::builderState();
    if (isCategoryKey(key))
        s.gCategoryCode = kv::GetCodeFromKey(key, true);
    else if (isItemKey(key))
        s.gItemCode = kv::GetCodeFromKey(key, true);
    else if (isCatalogKey(key))
        s.gCatalogCode = kv::GetCodeFromKey(key, true);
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
    QListWidgetItem *entry = fromKeyboard ? ListView1->currentItem() : ListView1->itemAt(pos);
    QPoint at = pos;
    if (entry) {
        ListView1->setCurrentItem(entry);
        selectionToCodes(keyOf(entry));
        if (fromKeyboard)
            at = ListView1->visualItemRect(entry).center();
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
        kv::builderState().gItemCode = kv::GetCodeFromKey(key, true);
        if (m_editItem)
            m_editItem();
    }
}

bool frmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::FocusIn) {
        if (watched == Tree1) {
            m_activeControl = QStringLiteral("Tree1");
        } else if (watched == ListView1) {
            m_activeControl = QStringLiteral("ListView1");
            if (ListView1->count() > 0)
                selectionToCodes(selectedListKey());
        }
    } else if (watched == Tree1 && (type == QEvent::KeyPress || type == QEvent::KeyRelease) && !m_nodes.empty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        QTreeWidgetItem *node = Tree1->currentItem();
        if (type == QEvent::KeyPress) {
            if ((key == Qt::Key_Up || key == Qt::Key_Down) && node && isCategoryKey(keyOf(node)))
                node->setIcon(0, ImageList1[CtgClose]);
            if (enter && node && isCategoryKey(keyOf(node)) && ListView1->count() > 0) {
                Tree1_Click();
                ListView1->setFocus();
                return true;
            }
        } else if (key == Qt::Key_Up || key == Qt::Key_Down || enter) {
            if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
                Tree1_Click();
        }
    } else if (watched == ListView1 && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListView1_DblClick();
            return true;
        }
        if (key == Qt::Key_Menu) {
            listContextMenu({}, true);
            return true;
        }
    } else if (watched == Tree1->viewport() && type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && !m_nodes.empty()) {
            QTreeWidgetItem *node = Tree1->currentItem();
            if (node && isCategoryKey(keyOf(node)))
                node->setIcon(0, ImageList1[CtgClose]);
        }
    } else if (watched == ListView1->viewport() && type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            listPressHit = ListView1->itemAt(mouse->position().toPoint()) != nullptr;
    } else if (watched == ListView1->viewport() && type == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && ListView1->itemAt(mouse->position().toPoint())) {
            listPressHit = true;
            ListView1_DblClick();
            return true;
        }
    } else if (watched == ListView1 && type == QEvent::Resize) {
        pg->setGeometry(0, 0, ListView1->width(), pg->height());
    }
    return QWidget::eventFilter(watched, event);
}

void frmExplorer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tree takes a quarter of the window again on every resize.
    const int total = m_splitter->width();
    if (total > 0)
        m_splitter->setSizes({total / 4, total - total / 4});
}
