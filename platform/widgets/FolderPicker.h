#pragma once

// The folder picker the build and backup windows embed: the file system's
// folders as a tree, one of them chosen. It tells of every change of its
// folder, also when the program sets it, as those windows derive a path
// from it at once.

#include <QString>
#include <QWidget>

class QFileSystemModel;
class QTreeView;

namespace kv {

class FolderPicker : public QWidget
{
    Q_OBJECT

public:
    explicit FolderPicker(QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    // Chooses `folder` (which may not exist yet) and shows it when it does.
    void setFolder(const QString &folder);

signals:
    void folderChanged(const QString &folder);

private:
    void showChosenFolder();

    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QString m_folder;
};

} // namespace kv
