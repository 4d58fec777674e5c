#pragma once

#include "builder/state/BuilderState.h"

#include <QDialog>

class QLineEdit;

namespace kv::transfer {

class FolderPicker;

// "Backup": copies the catalogue database to "mainback.mdb" in a folder.
class frmBackup : public QDialog
{
    Q_OBJECT
public:
    explicit frmBackup(BuilderState &state, QWidget *parent = nullptr);

private:
    void arFolder1_FolderChanged(const QString &folder);
    void cmdBackup_Click();

    BuilderState &m_state;
    FolderPicker *arFolder1;
    QLineEdit *lblBuildPath;
};

} // namespace kv::transfer
