/*
 * Decides how the suite was installed and runs the matching removal, talking to the user only
 * through the UserInterface. ClassifyInstall looks at the program folder, and asks the package
 * query only for folders under /usr. RunUninstall dispatches on the result. removePackage only
 * starts the package tools. removePortable plans, asks, applies and reports. Each path returns 0
 * or 1 as the exit code.
 */
#include "uninstall/logic/UninstallRun.h"

#include "platform/ProgramNames.h"
#include "uninstall/logic/PortableRemoval.h"

#include <QDir>
#include <QFileInfo>

namespace kv::uninstall {

namespace {

int removePackage(ui::UserInterface &ui)
{
    // A started removal shows no message, because pkexec's own dialog takes over from there.
    if (auto started = StartRemoval(PackageRemovalCommand()); !started) {
        ui.message(started.error().description, ui::Icon::Critical);
        return 1;
    }
    return 0;
}

int removePortable(const UninstallSetup &setup, ui::UserInterface &ui)
{
    const PortableRemoval plan = PlanPortableRemoval(setup.programFolder, setup.perUserFolder);
    const QString folder = QDir::toNativeSeparators(plan.folder);
    // An empty plan asks nothing and counts as success.
    if (plan.empty()) {
        ui.message(QStringLiteral("There are no files of Kestovar to remove in the folder %1.").arg(folder),
                   ui::Icon::Information);
        return 0;
    }
    // No is the default: a stray Enter removes nothing.
    if (ui.ask(PortableQuestion(plan), ui::Buttons::YesNo, ui::Icon::Question, {}, ui::Answer::No) != ui::Answer::Yes)
        return 0;
    // The error's description already names the file that could not be removed.
    if (auto removed = ApplyPortableRemoval(plan); !removed) {
        ui.message(removed.error().description, ui::Icon::Critical);
        return 1;
    }
    // The removal tries to remove the folder last and ignores a refusal, so whether the folder
    // still exists decides which message is shown.
    const QString done = QFileInfo::exists(plan.folder)
                             ? QStringLiteral("Kestovar has been removed from the folder %1. The folder stays, as it "
                                              "holds other files.")
                             : QStringLiteral("Kestovar has been removed, with the folder %1.");
    ui.message(done.arg(folder), ui::Icon::Information);
    return 0;
}

} // namespace

InstallKind ClassifyInstall(const QString &programFolder, const PackageQuery &packages)
{
    // The path is cleaned before the check, so "/usr/lib/../../home/u/kv" becomes "/home/u/kv" and
    // counts as Portable. "/usrdata/kestovar" matches neither "/usr" nor the "/usr/" prefix, so it
    // is Portable too.
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    if (folder != QLatin1String("/usr") && !folder.startsWith(QLatin1String("/usr/")))
        return InstallKind::Portable;
    return packages.installed(QString(programs::SuitePackage)) ? InstallKind::Package : InstallKind::Foreign;
}

int RunUninstall(const UninstallSetup &setup, ui::UserInterface &ui)
{
    // The caller must supply a package query; Q_ASSERT checks this only in debug builds.
    Q_ASSERT(setup.packages);
    switch (ClassifyInstall(setup.programFolder, *setup.packages)) {
    case InstallKind::Package:
        return removePackage(ui);
    case InstallKind::Foreign:
        ui.message(QStringLiteral("Kestovar in the folder %1 was not installed from its package \"%2\", so the "
                                  "uninstaller cannot remove it. Remove it the way it was installed.")
                       .arg(QDir::toNativeSeparators(setup.programFolder), QString(programs::SuitePackage)),
                   ui::Icon::Exclamation);
        return 1;
    case InstallKind::Portable:
        return removePortable(setup, ui);
    }
    // Reached only for a value outside the three kinds.
    return 1;
}

} // namespace kv::uninstall
