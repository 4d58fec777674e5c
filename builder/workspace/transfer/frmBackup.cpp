/*
 * Shows the Backup dialog: a folder tree that starts at the data folder, and a read-only line with
 * the backup file's path for the chosen folder. Each change of folder refreshes that path. The
 * Backup button passes the chosen folder to BackupMainDatabase and closes the dialog only when
 * that returns true.
 */
#include "builder/workspace/transfer/frmBackup.h"

#include "platform/AppPaths.h"
#include "builder/workspace/transfer/TransferDialogParts.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv::transfer {

namespace {
// The same topic serves the dialog's context help and its Help button.
constexpr int kHelpTopic = 41;
}

frmBackup::frmBackup(OpenCatalogue &catalogue, QWidget *parent) : QDialog(parent), m_catalogue(catalogue)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    SetHelpContext(this, kHelpTopic);
    QWidget *shape = makeBorder(this);

    auto *Label2 = PlainLabel(QStringLiteral("Bacup Folder"), shape);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto *Label4 = PlainLabel(QStringLiteral("Backup File :"), shape);
    Label4->setObjectName(QStringLiteral("Label4"));
    arFolder1 = new FolderPicker(shape);
    arFolder1->setObjectName(QStringLiteral("arFolder1"));
    lblBuildPath = new QLineEdit(shape);
    lblBuildPath->setObjectName(QStringLiteral("lblBuildPath"));
    // The path only follows the folder tree and cannot be typed.
    lblBuildPath->setReadOnly(true);
    auto *cmdBackup = new QPushButton(QStringLiteral("&Backup"), shape);
    cmdBackup->setObjectName(QStringLiteral("cmdBackup"));
    // As the default button, Enter starts the backup.
    cmdBackup->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("&Cancel"), shape);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *cmdHelp = new QPushButton(QStringLiteral("&Help"), shape);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    auto *grid = new QGridLayout(shape);
    grid->addWidget(Label2, 0, 0, Qt::AlignTop);
    grid->addWidget(arFolder1, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(lblBuildPath, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdBackup);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    grid->addLayout(buttons, 2, 0, 1, 2);

    // This is connected before setFolder below, so the first folder already fills the path line.
    connect(arFolder1, &FolderPicker::folderChanged, this, &frmBackup::arFolder1_FolderChanged);
    connect(cmdBackup, &QPushButton::clicked, this, &frmBackup::cmdBackup_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    arFolder1->setFolder(AppPaths::dataFolder());
    resize(480, 360);
}

void frmBackup::arFolder1_FolderChanged(const QString &folder)
{
    lblBuildPath->setText(backupFilePath(folder));
}

void frmBackup::cmdBackup_Click()
{
    // False keeps the dialog open so that another folder can be chosen, as after an invalid folder
    // or a refused overwrite.
    if (BackupMainDatabase(m_catalogue, arFolder1->folder()))
        accept();
}

} // namespace kv::transfer
