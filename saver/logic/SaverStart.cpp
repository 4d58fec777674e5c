#include "saver/logic/SaverStart.h"

#include "catalogue-db/CatalogueSearch.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

namespace kv::saver {

SaverMode SaverModeFromArguments(const QStringList &arguments)
{
    bool show = false;
    bool configure = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1StringView("/s") || argument == QLatin1StringView("--show"))
            show = true;
        else if (argument == QLatin1StringView("/c") || argument.startsWith(QLatin1StringView("/c:"))
                 || argument == QLatin1StringView("--configure"))
            configure = true;
    }
    if (show)
        return SaverMode::Show;
    return configure ? SaverMode::Configure : SaverMode::Nothing;
}

SaverSettingsFiles LocateSaverSettings(const QString &programFolder, const QString &perUserFolder)
{
    const QLatin1StringView name(kSaverSettingsFileName);
    const QString beside = QDir(programFolder).filePath(name);
    // The file itself may be read-only while its folder is not: the settings
    // are written to a new file renamed into place.
    const QFileInfo folder(programFolder);
    const bool writable = folder.isDir() && folder.isWritable();
    return {writable ? beside : QDir(perUserFolder).filePath(name), beside};
}

LoadedSaverSettings LoadSaverSettings(const SaverSettingsFiles &files, const QString &catalogueFolder)
{
    QString found;
    for (const QString &path : {files.own, files.beside}) {
        if (QFileInfo::exists(path)) {
            found = path;
            break;
        }
    }
    QString problem;
    if (!found.isEmpty()) {
        auto read = ReadSaverSettings(found);
        if (read)
            return {read.value(), QFileInfo(found).absolutePath(), std::nullopt};
        problem = read.error().description;
    } else {
        problem = QStringLiteral("The screen saver's settings file %1 was not found.")
                      .arg(QDir::toNativeSeparators(files.own));
    }
    LoadedSaverSettings loaded;
    loaded.folder = catalogueFolder;
    // The built-in template is part of the program; should it ever fail to
    // parse, the entries of a default SaverSettings still give a show.
    if (auto defaults = DefaultSaverSettings())
        loaded.settings = defaults.value();
    loaded.problem = problem + QStringLiteral(" The settings start from their defaults.");
    return loaded;
}

QString DatabasePathToWrite(const LoadedSaverSettings &loaded, const QString &ownFile)
{
    const QString path = loaded.settings.databasePath;
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    if (QFileInfo(ownFile).absolutePath() == QFileInfo(loaded.folder + QLatin1Char('/')).absolutePath())
        return path;
    return QDir::cleanPath(QDir(loaded.folder).absoluteFilePath(path));
}

SaverStartPlan NextSaverStep(SaverMode mode, const LoadedSaverSettings &loaded)
{
    switch (mode) {
    case SaverMode::Nothing:
        break;
    case SaverMode::Configure:
        return {SaverStep::Settings, loaded.problem};
    case SaverMode::Show:
        return {SaverStep::Show, std::nullopt};
    }
    return {};
}

int ShowIntervalSeconds(const SaverSettings &settings)
{
    return std::max(1, settings.intervalSeconds);
}

int ShowIntervalMilliseconds(const SaverSettings &settings)
{
    return ShowIntervalSeconds(settings) * 1000;
}

std::optional<QString> ChooseSaverDatabase(const LoadedSaverSettings &loaded, const QString &catalogueFolder,
                                           const Drives &drives)
{
    const QString named = SaverDatabaseFile(QDir(loaded.folder).filePath(QLatin1StringView(kSaverSettingsFileName)),
                                            loaded.settings);
    if (!named.isEmpty() && QFileInfo(named).isFile())
        return named;
    return FindCatalogueQuietly(catalogueFolder, drives);
}

Result<std::unique_ptr<db::Database>> OpenSaverDatabase(const QString &path)
{
    // Said in the viewer's words, which name the file.
    const auto refused = [&path](const Error &error) {
        return Error{error.number, CatalogueOpenFailureText(error, path)};
    };
    auto opened = std::move(OpenCatalogueDatabase(path, Sharing::Shared, false, Access::ReadOnly).database);
    if (!opened)
        return refused(opened.error());
    // The tables the show reads; without one the file is no catalogue.
    static const QStringList tables{QStringLiteral("CatalogMaster"), QStringLiteral("CategoryMaster"),
                                    QStringLiteral("ItemMaster"), QStringLiteral("Colors")};
    if (auto checked = CheckCatalogueTables(*opened.value(), tables); !checked)
        return refused(checked.error());
    return opened;
}

SingleInstance::SingleInstance(const QString &folder)
    : m_lock(std::make_unique<QLockFile>(QDir(folder).filePath(QString(programs::ScreenSaver) + QStringLiteral(".lock"))))
{
    QDir().mkpath(folder);
    // A lock whose process is gone is stale at once; a live one never is.
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

QString SaverLockFolder(const QString &perUserFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? perUserFolder : runtime;
}

} // namespace kv::saver
