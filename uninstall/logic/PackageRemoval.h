#pragma once

// Removing a system install of the suite: it comes from one Debian package
// (programs::SuitePackage), so the removal is handed to the system's package
// tools. pkexec asks for the administrator's password in the desktop's own
// dialog and runs apt-get, which removes the package's files; the uninstaller
// starts that and ends without waiting for it.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace kv::uninstall {

inline constexpr int kErrRemovalNotStarted = 9601; // pkexec or apt-get missing, or the start failed

// Whether a package is installed. The real one asks dpkg-query; tests give
// their own answer.
class PackageQuery
{
public:
    virtual ~PackageQuery() = default;
    virtual bool installed(const QString &package) const = 0;
};

// Runs "dpkg-query -W -f ${Status} <package>", found on PATH, and waits for
// it: installed when it succeeds and the status's third word is "installed"
// ("install ok installed", also "hold ok installed"). A package dpkg does not
// know, one removed with its configuration kept, one half installed, a
// missing dpkg-query or one that does not answer within `waitMs` all count
// as not installed.
class DpkgPackageQuery final : public PackageQuery
{
public:
    explicit DpkgPackageQuery(int waitMs = 30000) : m_waitMs(waitMs) {}
    bool installed(const QString &package) const override;

private:
    int m_waitMs;
};

struct RemovalCommand {
    QString program;       // found on PATH when started
    QStringList arguments; // the first one is the program pkexec runs, also looked for on PATH
    bool operator==(const RemovalCommand &) const = default;
};

// "pkexec apt-get remove --yes kestovar".
RemovalCommand PackageRemovalCommand();

// Starts the command detached, as an argument list without a shell, in "/"
// so that it holds no folder it may remove, and returns at once without
// looking at what the removal does. Fails (kErrRemovalNotStarted, with a
// sentence naming what could not be started) when the program or the
// program it runs is not on PATH or the start itself fails.
Result<void> StartRemoval(const RemovalCommand &command);

} // namespace kv::uninstall
