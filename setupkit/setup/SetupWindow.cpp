/*
 * Shows the setup dialog that names what is installed and lets the user pick an install folder,
 * then runs setup::installSet as a background task with a progress display. The Install button
 * calls install(), which closes the dialog with accept() only on success and keeps the outcome for
 * outcome(). A failure or a cancel shows a message and leaves the window open, so the user can try
 * again.
 */
#include "setupkit/setup/SetupWindow.h"

#include "platform/tasks/TaskRunner.h"
#include "platform/text/ShownText.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kv;

SetupWindow::SetupWindow(setup::LoadedSetup setup, const QString &defaultFolder, const QString &applicationsFolder,
                         QWidget *parent)
    : QDialog(parent), m_setup(std::move(setup)), m_applicationsFolder(applicationsFolder)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(kv::text::ShownLine(m_setup.list.setupTitle));

    lblTitle = PlainLabel(QString(), this);
    SetPlainText(lblTitle, QStringLiteral("Setup installs %1 on this computer.").arg(kv::text::ShownLine(m_setup.list.title)));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    lblFolder = PlainLabel(QStringLiteral("Install &folder:"), this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    // The folder is shown with native separators; install() converts it back before using it.
    txtFolder = new QLineEdit(QDir::toNativeSeparators(defaultFolder), this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    lblFolder->setBuddy(txtFolder);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdInstall = new QPushButton(QStringLiteral("&Install"), this);
    cmdInstall->setObjectName(QStringLiteral("cmdInstall"));
    cmdInstall->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdInstall);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addSpacing(8);
    layout->addWidget(lblFolder);
    layout->addLayout(folderRow);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(480, 180);

    connect(cmdBrowse, &QPushButton::clicked, this, &SetupWindow::browse);
    connect(cmdInstall, &QPushButton::clicked, this, [this] {
        // On failure install() has already shown its message; the dialog stays open.
        if (install())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SetupWindow::browse()
{
    const QString folder = ui::current().chooseFolder(QStringLiteral("Install Folder"), txtFolder->text());
    if (!folder.isEmpty())
        txtFolder->setText(QDir::toNativeSeparators(folder));
}

bool SetupWindow::install()
{
    // Surrounding blanks are dropped, so a field of only spaces counts as empty and nothing is
    // started.
    const QString target = QDir::fromNativeSeparators(txtFolder->text().trimmed());
    if (target.isEmpty()) {
        ui::current().message(QStringLiteral("Choose the folder to install into."), ui::Icon::Exclamation);
        return false;
    }
    // Both buttons stay disabled until runAndWait returns, then are enabled again whatever the
    // result.
    cmdInstall->setEnabled(false);
    cmdCancel->setEnabled(false);
    const auto progress = ui::current().startProgress(QStringLiteral("Installing %1...").arg(m_setup.list.title), 1000, true);
    const setup::InstallRequest request{target, m_applicationsFolder};
    const auto result = tasks::runAndWait<setup::InstallOutcome>(
        [setup = m_setup, request](tasks::TaskContext &context) {
            context.setMaximum(1000);
            return setup::installSet(
                setup, request,
                [&context](qint64 done, qint64 total, const QString &file) {
                    // Scales to the range 0–1000: done 3 of total 7 gives 3000/7 = 428. A done
                    // beyond total is clamped to 1000, and a total of 0 gives 0, which also avoids
                    // dividing by zero.
                    context.setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
                    context.setLabel(QStringLiteral("Installing %1").arg(file));
                },
                &context.cancelFlag());
        },
        progress.get());
    cmdInstall->setEnabled(true);
    cmdCancel->setEnabled(true);

    // Only a succeeded task has an outcome value. Any status other than Succeeded or Cancelled
    // falls through to the error's description.
    if (result.status == tasks::TaskStatus::Succeeded) {
        m_outcome = result.outcome.value();
        ui::current().message(QStringLiteral("%1 has been installed in \"%2\".")
                                  .arg(m_setup.list.title, QDir::toNativeSeparators(target)),
                              ui::Icon::Information);
        return true;
    }
    if (result.status == tasks::TaskStatus::Cancelled) {
        ui::current().message(QStringLiteral("Setup was cancelled. Nothing was installed."), ui::Icon::Exclamation);
        return false;
    }
    ui::current().message(result.outcome.error().description, ui::Icon::Critical);
    return false;
}
