#pragma once

// The builder's workspace: the tree of catalogues and their categories beside
// the list of a catalogue's categories or a category's items. It installs
// itself as the explorer that the other windows refresh.

#include "builder/state/ExplorerLink.h"
#include "builder/state/ExplorerSelection.h"
#include "builder/workspace/explorer/ExplorerModel.h"

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

namespace kv::itemlist {
class ItemListModel;
}

class QDropEvent;
class QKeyEvent;
class QListView;
class QModelIndex;
class QMouseEvent;
class QMenu;
class QProgressBar;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

// How the explorer's drops on its tree and list are carried out. The window
// only records what was dragged where; the main window plugs in the
// clipboard's drop rules. Without them a drop does nothing.
struct ExplorerDrops {
    // What the tree does to its nodes before the paste.
    struct NodeChanges {
        bool collapseTargetParent = false;
        bool collapseTarget = false;
        bool expandTarget = false;
    };
    struct Outcome {
        Qt::DropAction effect = Qt::IgnoreAction; // reported to the drag
        bool closeListPressNode = false;          // close the node whose items were listed
    };
    std::function<NodeChanges(const kv::TreeDrop &)> planTreeDrop;
    std::function<Outcome(const kv::TreeDrop &)> dropOnTree;
    std::function<void(const QString &draggedKey, const QString &targetKey)> dropOnList;
};

class frmExplorer : public QWidget, public kv::ExplorerView
{
    Q_OBJECT

public:
    explicit frmExplorer(kv::BuilderState &state, QWidget *parent = nullptr);
    ~frmExplorer() override;

    // ExplorerView
    void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) override;
    void Tree1_Click() override;
    bool SelectTreeNode(const QString &key) override;
    QString selectedTreeKey() const override;
    QString selectedTreeParentKey() const override;
    QString selectedListKey() const override;
    QString activeControl() const override { return m_activeControl; }
    int treeNodeCount() const override;
    int listEntryCount() const override;

    void GetCategorySettings();
    void ListView1_DblClick();
    // True when one of the pop-up menu's seven commands is enabled.
    bool checkPOP() const;

    // Drag and drop. A left-button press records the tree node or list entry
    // under it as the drag source; the release without a drag forgets it.
    // The drop handlers take the key under the drop point ("" for none) and
    // whether Ctrl was down; the tree's returns the effect to report.
    Qt::DropAction Tree1_OLEDragDrop(const QString &targetKey, bool ctrl);
    void ListView1_OLEDragDrop(const QString &targetKey);
    QString dragNodeKey() const { return gDragNode; }
    QString dragItemKey() const { return gDragItem; }

    // The cut look: the entry is drawn dimmed until the list is refilled.
    void markGhosted(const QString &key);
    bool isGhosted(const QString &key) const;
    // After a deletion: the focus goes back to a control, and the list's
    // first entry is marked selected without its click handling.
    void focusTree();
    void focusList();
    void selectFirstListEntry();

    // The main window's pop-up menu and its Edit Item command.
    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    void setEditItemCommand(std::function<void()> command) { m_editItem = std::move(command); }
    void setDrops(ExplorerDrops drops) { m_drops = std::move(drops); }

    QTreeWidget *tree() const { return Tree1; }
    QListView *list() const { return ListView1; }
    QString listEntryKey(int row) const;
    QString listEntryText(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum TreeImage { CatClose = 0, CatOpen, CtgClose, CtgOpen, ItemIcon };

    void loadTreeImages();
    void setListIconSize(int size);
    void fillCatalog(const QString &key);
    void fillCategory(QTreeWidgetItem *node, const QString &key);
    void selectionToCodes(const QString &key);
    void showPopup(const QPoint &globalPos);
    void listContextMenu(const QPoint &pos, bool fromKeyboard);
    void treeContextMenu(const QPoint &pos);
    static QString keyOf(const QTreeWidgetItem *node);
    QTreeWidgetItem *nodeOf(const QString &key) const;
    void startDrag(QWidget *view, const QString &key);
    void forgetDragSources();

    // The steps of eventFilter, one per control and kind of event; each
    // returns true when it consumed the event.
    bool viewportEvent(bool onTree, QEvent *event);
    void dragOver(QDropEvent *drag);
    void dropOn(bool onTree, QDropEvent *drop);
    void forgetDragSource(bool onTree);
    bool dragIfMoved(bool onTree, const QMouseEvent *mouse);
    void pressOnTree(const QMouseEvent *mouse);
    void pressOnList(const QMouseEvent *mouse);
    bool doubleClickOnList(const QMouseEvent *mouse);
    bool treeEvent(QEvent *event);
    bool treeKey(const QKeyEvent *keyEvent);
    bool listEvent(QEvent *event);
    bool listKeyPress(const QKeyEvent *keyEvent);

    kv::BuilderState &m_state;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *Tree1 = nullptr;
    QListView *ListView1 = nullptr;
    kv::itemlist::ItemListModel *m_listModel = nullptr;
    QProgressBar *pg = nullptr;
    std::vector<QIcon> ImageList1;
    std::vector<QTreeWidgetItem *> m_nodes; // in the order they were added
    QPointer<QMenu> m_popup;
    std::function<void()> m_editItem;
    ExplorerDrops m_drops;
    QString m_activeControl = QStringLiteral("Tree1");
    kv::explorerfill::CategorySettings m_settings;
    bool listPressHit = false;
    bool m_quietListSelection = false; // a selection made by the program, not the user
    QSet<int> m_treeKeysDown; // keys pressed on the tree and not yet released
    // Keys, not pointers: a drop rebuilds the tree under them.
    QString gDragNode;
    QString gDragItem;
    QString listPressNode;
    QPoint m_pressPos;
};
