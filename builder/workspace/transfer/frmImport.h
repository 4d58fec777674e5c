#pragma once

#include "builder/workspace/transfer/ItemTransfer.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kv::transfer {

// "Import ": adds the items of an item text file to the current category.
class frmImport : public QDialog
{
    Q_OBJECT
public:
    frmImport(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, ImportHooks hooks,
              QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdImportFile_Click();
    void cmdImport_Click();

    OpenCatalogue &m_catalogue;
    Selection &m_selection;
    ExplorerLink &m_link;
    ImportHooks m_hooks;
    QLabel *lblCategoryName;
    QLineEdit *txtImportFile;
    std::vector<QCheckBox *> chkFields;
    QWidget *m_controls = nullptr;
    // While an import runs the dialog stays open; its progress has the Cancel.
    bool m_running = false;
};

} // namespace kv::transfer
