/*
 * Implements the saver's windowless start-up. It reads the mode from the arguments, locates the
 * settings file and loads it (falling back to the defaults), and picks the next step. It also
 * resolves the database path and opens the database read-only with its tables checked.
 * SingleInstance takes a file lock in its constructor and, in its destructor, removes the file
 * before releasing the lock; EndUnlessOneInstance turns its state into an exit code.
 */
#include "saver/logic/SaverStart.h"

#include "catalogue-db/CatalogueSearch.h"
#include "catalogue-db/OpenDatabase.h"
#include "platform/FileErrors.h"
#include "platform/ProgramNames.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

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
    // Show is tested first, so "--configure /s" in any order still gives Show.
    if (show)
        return SaverMode::Show;
    return configure ? SaverMode::Configure : SaverMode::Nothing;
}

SaverSettingsFiles LocateSaverSettings(const QString &programFolder, const QString &perUserFolder)
{
    const QLatin1StringView name(kSaverSettingsFileName);
    // With a writable programFolder of /opt/kv, own and beside are both /opt/kv plus the settings
    // file name; when it is not writable, own moves to perUserFolder and beside stays put.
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
    // own is tried before beside; when both are the same path, the second check simply repeats the
    // first.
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
    // With no file read, relative database paths are taken from catalogueFolder.
    loaded.folder = catalogueFolder;
    // The built-in template is part of the program; should it ever fail to
    // parse, the entries of a default SaverSettings still give a show.
    if (auto defaults = DefaultSaverSettings())
        loaded.settings = defaults.value();
    // Whether the file was missing or unreadable, the problem ends with the same sentence about
    // the defaults.
    loaded.problem = problem + QStringLiteral(" The settings start from their defaults.");
    return loaded;
}

QString DatabasePathToWrite(const LoadedSaverSettings &loaded, const QString &ownFile)
{
    const QString path = loaded.settings.databasePath;
    // Empty and absolute paths are written back as they are.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // The added slash makes absolutePath return the folder itself rather than its parent. When the
    // own file sits in the folder the settings came from, the relative path still means the same
    // file.
    if (QFileInfo(ownFile).absolutePath() == QFileInfo(loaded.folder + QLatin1Char('/')).absolutePath())
        return path;
    // Otherwise, "data/main.mdb" read from /opt/kv becomes /opt/kv/data/main.mdb.
    return QDir::cleanPath(QDir(loaded.folder).absoluteFilePath(path));
}

SaverStartPlan NextSaverStep(SaverMode mode, const LoadedSaverSettings &loaded)
{
    switch (mode) {
    case SaverMode::Nothing:
        // Nothing falls through to the default plan, which has no step and no message; Show never
        // carries the problem.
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
    // An intervalSeconds of 0 or below gives 1; 5 gives 5 seconds, and 5000 in milliseconds.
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
    // The named file must exist as a regular file; an empty name or a folder falls through to the
    // quiet search.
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
    // The database opens shared and read-only, and is moved out of the result the call returns.
    auto opened = std::move(OpenCatalogueDatabase(path, Sharing::Shared, false, Access::ReadOnly).database);
    if (!opened)
        return refused(opened.error());
    // The tables the show reads; without one the file is no catalogue.
    static const QStringList tables{QStringLiteral("CatalogMaster"), QStringLiteral("CategoryMaster"),
                                    QStringLiteral("ItemMaster"), QStringLiteral("Colors")};
    // A missing table becomes the same worded error as a failed open.
    if (auto checked = CheckCatalogueTables(*opened.value(), tables); !checked)
        return refused(checked.error());
    return opened;
}

SingleInstance::SingleInstance(const QString &folder)
    : m_folder(folder), m_path(QDir(folder).filePath(QString(programs::ScreenSaver) + QStringLiteral(".lock")))
{
    // The folder is made first; if it cannot be made, the Folder below fails to open and records
    // the write error.
    QDir().mkpath(folder);
    const platform::Folder in(folder);
    if (!in.isOpen()) {
        m_failure = in.error(FileAccess::Write);
    } else {
        const QByteArray name = QFile::encodeName(QFileInfo(m_path).fileName());
        // A lock taken on a file that the instance before removed as it
        // ended holds nothing: it is taken again, on the file that now has
        // the name.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_lock = in.lockFile(name.constData(), true);
            if (m_lock.isHeld() || m_lock.cause() != ESTALE)
                break;
        }
        if (m_lock.isHeld())
            return;
        // Only EWOULDBLOCK counts as another instance; any other cause is recorded as a failure
        // for this lock file.
        m_anotherRuns = m_lock.cause() == EWOULDBLOCK;
        if (!m_anotherRuns)
            m_failure = fileError(m_path, m_lock.cause(), FileAccess::Write);
    }
    // Both failure paths get the same leading sentence, with the cause after it.
    if (m_failure)
        m_failure.description = QStringLiteral("Panoscreen cannot tell whether it is running already: its lock "
                                               "could not be taken. %1")
                                    .arg(m_failure.description);
}

SingleInstance::~SingleInstance()
{
    // Only the holder removes the file, so a refused or failed start never deletes the lock file
    // another instance holds.
    if (!m_lock.isHeld())
        return;
    // Removed while still held: a start that opened it meanwhile finds its
    // lock on a file without the name, and takes the name's new one.
    const platform::Folder in(m_folder);
    if (in.isOpen())
        static_cast<void>(in.remove(QFile::encodeName(QFileInfo(m_path).fileName()).constData()));
    m_lock.reset();
}

std::optional<int> EndUnlessOneInstance(const SingleInstance &instance, SaverMode mode)
{
    // The returned values are exit codes: 0 quietly when another instance runs, and 1 after
    // reporting a failure.
    if (instance.acquired())
        return std::nullopt;
    if (instance.anotherRuns())
        return 0;
    if (mode == SaverMode::Show)
        qWarning("%s", qUtf8Printable(instance.failure().description));
    else
        ui::current().message(instance.failure().description, ui::Icon::Critical, QString(programs::ScreenSaver));
    return 1;
}

QString SaverLockFolder(const QString &perUserFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The runtime location can be empty where the platform has none; the per-user folder is then
    // used.
    return runtime.isEmpty() ? perUserFolder : runtime;
}

} // namespace kv::saver
