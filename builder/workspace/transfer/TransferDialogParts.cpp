/*
 * Builds parts shared by the transfer dialogs: a folder tree over a QFileSystemModel that tracks
 * one chosen folder, a framed box that holds a dialog's contents, and a scrolling list of field
 * check boxes. checkedFields later reads the boxes' "index" properties back into flags.
 * FolderPicker keeps m_folder and emits folderChanged from setFolder and from a click in the tree,
 * each only when the path changes.
 */
#include "builder/workspace/transfer/TransferDialogParts.h"

#include "platform/widgets/Twips.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QScrollArea>
#include <QFrame>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv::transfer {

FolderPicker::FolderPicker(QWidget *parent)
    : QWidget(parent), m_model(new QFileSystemModel(this)), m_tree(new QTreeView(this))
{
    // Only folders and drives are listed. Column 0 holds the name, so the other columns are hidden
    // below.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // The folders load in the background: the chosen one is shown once its
    // parent has loaded, and then left where the user scrolls.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // A folder may have no index until its parent has loaded, so each load during a reveal
        // tries again. Once the chosen folder itself has loaded, later loads no longer scroll the
        // tree.
        if (!m_revealing)
            return;
        reveal();
        if (QFileInfo(loaded).absoluteFilePath() == QFileInfo(m_folder).absoluteFilePath())
            m_revealing = false;
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        const QString path = m_model->filePath(index);
        if (path != m_folder) {
            m_folder = path;
            emit folderChanged(m_folder);
        }
    });
}

void FolderPicker::reveal()
{
    const QModelIndex index = m_model->index(m_folder);
    // There is nothing to show while the model has no index for the path.
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FolderPicker::setFolder(const QString &folder)
{
    // Loading starts at the watched root path; the view still shows the whole tree.
    m_model->setRootPath(folder);
    const QModelIndex index = m_model->index(folder);
    if (index.isValid()) {
        // setCurrentIndex may already set m_folder and emit through currentChanged. The comparison
        // below then stops a second signal for the same path.
        m_tree->setCurrentIndex(index);
        m_revealing = true;
        reveal();
    }
    if (folder != m_folder) {
        m_folder = folder;
        emit folderChanged(m_folder);
    }
}

QWidget *makeBorder(QWidget *dialog)
{
    auto *shape = new QFrame(dialog);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFrameShape(QFrame::Box);
    auto *outer = new QVBoxLayout(dialog);
    // 25 twips on each side, converted to pixels, lie between the dialog's edge and the box.
    const int margin = pixelsOfTwips(25);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->addWidget(shape);
    return shape;
}

QScrollArea *makeFieldBoxes(QWidget *parent, const std::vector<FieldChoice> &choices,
                            std::vector<QCheckBox *> &boxes)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("VSViewPort1"));
    // The inner widget follows the area's width, and the stretch added after the boxes keeps them
    // packed at the top.
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    auto *layout = new QVBoxLayout(inner);
    boxes.clear();
    for (const auto &choice : choices) {
        auto *box = new QCheckBox(choice.caption, inner);
        box->setObjectName(QStringLiteral("chkFields"));
        box->setProperty("index", choice.position - kFirstField);
        box->setChecked(true);
        layout->addWidget(box);
        boxes.push_back(box);
    }
    layout->addStretch(1);
    area->setWidget(inner);
    return area;
}

CheckedFields checkedFields(const std::vector<QCheckBox *> &boxes)
{
    // Fields without a box stay false. With no choices, as when a category has no items, every
    // flag is false. Indexes outside the list are ignored.
    CheckedFields checked(allChecked().size(), false);
    for (const auto *box : boxes) {
        const int index = box->property("index").toInt();
        if (index >= 0 && std::size_t(index) < checked.size())
            checked[std::size_t(index)] = box->isChecked();
    }
    return checked;
}

} // namespace kv::transfer
