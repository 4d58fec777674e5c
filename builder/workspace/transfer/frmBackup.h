#pragma once

#include "builder/state/OpenCatalogue.h"

#include <QDialog>

class QLineEdit;

namespace kv::transfer {

class FolderPicker;

// "Backup": copies the catalogue database to "mainback.mdb" in a folder.
class frmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit frmBackup(OpenCatalogue &catalogue, QWidget *parent = nullptr);

private:
    void arFolder1_FolderChanged(const QString &folder);
    void cmdBackup_Click();

    OpenCatalogue &m_catalogue;
    FolderPicker *arFolder1;
    QLineEdit *lblBuildPath;
};

} // namespace kv::transfer
