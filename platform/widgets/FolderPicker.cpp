/*
 * A folder tree over a file-system model that shows only the name column. setFolder stores the
 * path and selects it once the model has read that far. When the user moves the current item,
 * m_folder is updated and folderChanged is emitted.
 */
#include "platform/widgets/FolderPicker.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv {

FolderPicker::FolderPicker(QWidget *parent) : QWidget(parent)
{
    m_model = new QFileSystemModel(this);
    // Only folders and drive roots, without "." and "..".
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Hides every column after the name, such as size and date.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // The model reads folders in the background: once a folder on the way
    // to the chosen one has been read, the chosen one can be shown.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // Fires for each loaded folder that is a path prefix of the chosen one; until the chosen
        // folder itself is in the model, showChosenFolder finds no index and does nothing.
        if (QDir::cleanPath(m_folder).startsWith(QDir::cleanPath(loaded)))
            showChosenFolder();
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        const QString chosen = m_model->filePath(index);
        // Leaves out the signal when the selection lands on the folder already chosen.
        if (chosen == m_folder)
            return;
        m_folder = chosen;
        emit folderChanged(m_folder);
    });
}

void FolderPicker::setFolder(const QString &folder)
{
    m_folder = folder;
    showChosenFolder();
    emit folderChanged(m_folder);
}

void FolderPicker::showChosenFolder()
{
    // Invalid until the model has read the folders above the path; directoryLoaded then retries.
    const QModelIndex index = m_model->index(QDir::cleanPath(m_folder));
    if (!index.isValid())
        return;
    // Stops currentChanged from re-emitting a selection that code made itself; setFolder emits
    // once on its own.
    const QSignalBlocker quiet(m_tree->selectionModel());
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

} // namespace kv
