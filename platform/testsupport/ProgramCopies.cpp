/*
 * Prepares a test's own copy of the built programs and the environment to run one in.
 * copyProgramsWithDemoCatalogue mirrors every file under KV_BIN_DIR, hidden ones and subfolders
 * included, and then has the demo catalogue tool write main.mdb in the copy. environmentWithHomeIn
 * points home, the temporary folder and the XDG folders into a private tree and sets Qt to run
 * offscreen and log to the error output.
 */
#include "platform/testsupport/ProgramCopies.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace kv::test {

QString copyProgramsWithDemoCatalogue(const QString &copy)
{
    const QString from = qEnvironmentVariable("KV_BIN_DIR");
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // The same path relative to KV_BIN_DIR, rebuilt under `copy`, so KV_BIN_DIR/sub/a becomes
        // copy/sub/a.
        const QString target = QDir(copy).filePath(QDir(from).relativeFilePath(file.filePath()));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file.filePath(), target))
            return QStringLiteral("%1 could not be copied to %2").arg(file.filePath(), target);
    }
    const QString catalogue = QDir(copy).filePath(QStringLiteral("main.mdb"));
    // The copied main.mdb is removed first, so the tool is handed a path with no file at it.
    QFile::remove(catalogue);
    QProcess demo;
    demo.start(qEnvironmentVariable("KV_DEMO_CATALOGUE_TOOL"), {catalogue});
    // Waits at most a minute; a timeout, a crash or a nonzero exit code all fail, with what the
    // tool wrote to its standard output.
    if (!demo.waitForFinished(60000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
        return QStringLiteral("the demo catalogue could not be made: %1").arg(QString::fromLocal8Bit(demo.readAll()));
    return {};
}

QProcessEnvironment environmentWithHomeIn(const QString &folder, const QString &smokeQuit)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", "home"},           {"TMPDIR", "tmp"},           {"XDG_RUNTIME_DIR", "runtime"},
        {"XDG_DATA_HOME", "data"},  {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"}};
    for (const auto &[variable, name] : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        // Any one folder that cannot be made or limited to its owner makes the whole environment
        // empty.
        if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        environment.insert(QLatin1String(variable), path);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTOVAR_SMOKE_QUIT"), smokeQuit);
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("kv-%{type}: %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    return environment;
}

} // namespace kv::test
