#pragma once

#include "ItemTransfer.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLineEdit;

namespace kv::transfer {

// "Import ": adds the items of an item text file to the current category.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(ImportHooks hooks, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdImportFile_Click();
    void cmdImport_Click();

    ImportHooks m_hooks;
    QLineEdit *txtImportFile;
    std::vector<QCheckBox *> chkFields;
};

} // namespace kv::transfer
