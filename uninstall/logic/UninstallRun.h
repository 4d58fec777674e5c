#pragma once

// What the uninstaller does when started, without a window of its own: it
// tells how the suite was installed from where its own program lies, then
// hands a package install to the package tools (and ends without waiting) or
// removes a portable copy's files after asking. Messages and the question go
// through the user-interface seam.

#include "platform/ui/UserInterface.h"
#include "uninstall/logic/PackageRemoval.h"

#include <QString>

namespace kv::uninstall {

enum class InstallKind {
    Package,  // under /usr, and the suite's package is installed
    Foreign,  // under /usr, but not from the suite's package: nothing of it is ours to remove
    Portable, // anywhere else: a folder the build or the setup program filled
};

// Asks `packages` only for a folder under /usr.
InstallKind ClassifyInstall(const QString &programFolder, const PackageQuery &packages);

struct UninstallSetup {
    QString programFolder; // the uninstaller's own folder
    QString perUserFolder; // the suite's per-user data folder, never touched
    const PackageQuery *packages = nullptr;
};

// The whole run; the value is the program's exit code: 0 once the package
// removal has been started, after a portable removal, and when the user
// answered No; non-zero when the removal could not be started or a file
// could not be removed (after a critical message saying which) and for a
// folder under /usr that the suite's package did not fill.
int RunUninstall(const UninstallSetup &setup, ui::UserInterface &ui);

} // namespace kv::uninstall
