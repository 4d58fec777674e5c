#pragma once

#include "setupkit/setup/Installer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The setup program's one window: what is installed, the install folder
// (offered from the setup list), Browse, Install and Cancel. Messages go
// through the user-interface seam, so a test answers them.
class SetupWindow final : public QDialog
{
    Q_OBJECT
public:
    SetupWindow(kv::setup::LoadedSetup setup, const QString &defaultFolder, const QString &applicationsFolder,
                QWidget *parent = nullptr);

    // Installs into the folder shown; true when it did.
    bool install();
    const kv::setup::InstallOutcome &outcome() const { return m_outcome; }

private:
    void browse();

    kv::setup::LoadedSetup m_setup;
    QString m_applicationsFolder;
    kv::setup::InstallOutcome m_outcome;
    QLabel *lblTitle = nullptr;
    QLabel *lblFolder = nullptr;
    QLineEdit *txtFolder = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdInstall = nullptr;
    QPushButton *cmdCancel = nullptr;
};
