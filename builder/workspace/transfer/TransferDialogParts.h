#pragma once

#include "builder/workspace/transfer/ItemTransfer.h"

#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QScrollArea;

class QFileSystemModel;
class QTreeView;

namespace kv::transfer {

// A folder tree that starts at a given folder and reports every change of
// the selected folder.
class FolderPicker : public QWidget
{
    Q_OBJECT
public:
    explicit FolderPicker(QWidget *parent = nullptr);
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }

signals:
    void folderChanged(const QString &folder);

private:
    void reveal();

    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QString m_folder;
    bool m_revealing = false;
};

// The border rectangle the builder's dialogs draw inside their edges; the
// dialog's contents sit in it.
QWidget *makeBorder(QWidget *dialog);

// The scrolling list "VSViewPort1" of field check boxes "chkFields" (each with
// its index, position - 3, in the property "index"), all checked.
QScrollArea *makeFieldBoxes(QWidget *parent, const std::vector<FieldChoice> &choices,
                            std::vector<QCheckBox *> &boxes);
CheckedFields checkedFields(const std::vector<QCheckBox *> &boxes);

} // namespace kv::transfer
