/*
 * Decides through dpkg-query whether a package is installed, and builds and starts the detached
 * pkexec command that removes the suite's package. installed runs dpkg-query with its status
 * format and parses the three words of the status it prints. StartRemoval checks that both pkexec
 * and the program it runs are on PATH before anything starts. Every way it fails to start becomes
 * one error sentence naming the package.
 */
#include "uninstall/logic/PackageRemoval.h"

#include "platform/ChildProcess.h"
#include "platform/ProgramNames.h"

#include <QProcess>
#include <QStandardPaths>

namespace kv::uninstall {

bool DpkgPackageQuery::installed(const QString &package) const
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dpkg-query"));
    if (program.isEmpty())
        return false;
    QProcess query;
    // With a null standard input, dpkg-query can never wait for input. With a null standard error,
    // its complaint about an unknown package is dropped, so only the status on standard output is
    // parsed.
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    platform::endWithThisProgram(query);
    query.start(program, {QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("${Status}"), package});
    if (!query.waitForFinished(m_waitMs)) {
        query.kill();
        // Waits again after the kill so the QProcess is not destroyed while its child still runs.
        query.waitForFinished();
        return false;
    }
    // An unknown package ends with a non-zero exit code and is turned down here, before any output
    // is read.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    const QStringList status =
        QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // trimmed drops a trailing newline. For example, "deinstall ok config-files" splits into three
    // words whose third is "config-files", so the answer is false.
    return status.size() == 3 && status.at(2).trimmed() == QLatin1String("installed");
}

RemovalCommand PackageRemovalCommand()
{
    return {QStringLiteral("pkexec"),
            {QStringLiteral("apt-get"), QStringLiteral("remove"), QStringLiteral("--yes"),
             QString(programs::SuitePackage)}};
}

Result<void> StartRemoval(const RemovalCommand &command)
{
    // Wraps each reason in the same sentence, which tells the user which package to remove by
    // hand.
    const auto notStarted = [](const QString &what) {
        return Error{kErrRemovalNotStarted,
                     QStringLiteral("%1, so the removal of Kestovar could not be started. Remove the package "
                                    "\"%2\" with the system's package manager.")
                         .arg(what, QString(programs::SuitePackage))};
    };
    const QString program = QStandardPaths::findExecutable(command.program);
    if (program.isEmpty())
        return notStarted(QStringLiteral("The program \"%1\" was not found").arg(command.program));
    // pkexec reports a program it cannot find only after the password was
    // typed; better to say so before asking for it.
    if (!command.arguments.isEmpty() && QStandardPaths::findExecutable(command.arguments.first()).isEmpty())
        return notStarted(QStringLiteral("The program \"%1\" was not found").arg(command.arguments.first()));
    if (!QProcess::startDetached(program, command.arguments, QStringLiteral("/")))
        return notStarted(QStringLiteral("The program \"%1\" could not be started").arg(program));
    // An empty Result means the process started; what apt-get then does is never seen.
    return {};
}

} // namespace kv::uninstall
