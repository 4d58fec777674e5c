#include "uninstall/logic/PortableRemoval.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace kv::uninstall {

namespace {

const QString kHelpFolder = QStringLiteral("KESTOVAR.HLP");

QStringList knownSubfolders()
{
    return {QStringLiteral("bin"), QStringLiteral("Data"), kHelpFolder};
}

// What the name itself is, a link being a link.
bool isPlain(const QString &path, mode_t type)
{
    return platform::entryKind(path) == type;
}

bool isHelpPage(const QString &name)
{
    static const QRegularExpression page(QStringLiteral("^[0-9]+\\.html$"));
    return page.match(name).hasMatch();
}

// True when `path` is `inside` or lies in it, by their real paths as well as
// by their spelling, so neither a link nor "..": a folder that does not
// exist lies in nothing.
bool liesIn(const QString &path, const QString &inside)
{
    if (inside.isEmpty())
        return false;
    const auto within = [](const QString &a, const QString &b) {
        return !a.isEmpty() && !b.isEmpty() && (a == b || a.startsWith(b + QLatin1Char('/')));
    };
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanInside = QDir::cleanPath(QFileInfo(inside).absoluteFilePath());
    return within(cleanPath, cleanInside)
           || within(QFileInfo(path).canonicalFilePath(), QFileInfo(inside).canonicalFilePath());
}

// The suite's files directly in `folder`, in the order of the name list.
QStringList suiteFilesIn(const QString &folder, bool helpPages)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : programs::suiteProgramsAndLibraries()) {
        if (isPlain(dir.filePath(name), S_IFREG))
            files << name;
    }
    if (helpPages) {
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : entries) {
            if (isHelpPage(name) && isPlain(dir.filePath(name), S_IFREG))
                files << name;
        }
    }
    return files;
}

Error removalError(const QString &path, int errorNumber)
{
    Error error = fileError(path, errorNumber, FileAccess::Write);
    error.description = QStringLiteral("Kestovar could not be removed completely. ") + error.description;
    return error;
}

// Removes the files of one open folder; a name that is gone or is no longer
// a plain file is left.
Result<void> removeFiles(const platform::Folder &folder, const QStringList &files)
{
    for (const QString &name : files) {
        const QByteArray encoded = QFile::encodeName(name);
        const mode_t kind = folder.kindOf(encoded.constData());
        if (kind == 0) {
            if (errno == ENOENT)
                continue;
            return removalError(folder.pathOf(name), errno);
        }
        if (kind != S_IFREG)
            continue;
        if (const platform::Done removed = folder.remove(encoded.constData()); !removed && removed.cause() != ENOENT)
            return removalError(folder.pathOf(name), removed.cause());
    }
    return {};
}

} // namespace

bool PortableRemoval::empty() const
{
    for (const FilesIn &f : folders) {
        if (!f.files.isEmpty())
            return false;
    }
    return true;
}

QStringList PortableRemoval::relativePaths() const
{
    QStringList paths;
    for (const FilesIn &f : folders) {
        for (const QString &file : f.files)
            paths << (f.name.isEmpty() ? file : f.name + QLatin1Char('/') + file);
    }
    return paths;
}

PortableRemoval PlanPortableRemoval(const QString &programFolder, const QString &perUserFolder)
{
    PortableRemoval plan;
    plan.folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    if (!isPlain(plan.folder, S_IFDIR) || liesIn(plan.folder, perUserFolder))
        return plan;

    if (const QStringList top = suiteFilesIn(plan.folder, false); !top.isEmpty())
        plan.folders.append({QString(), top});

    const QDir dir(plan.folder);
    const QStringList entries =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &known : knownSubfolders()) {
        for (const QString &name : entries) {
            if (name.compare(known, Qt::CaseInsensitive) != 0)
                continue;
            const QString path = dir.filePath(name);
            if (!isPlain(path, S_IFDIR) || liesIn(path, perUserFolder))
                continue;
            const QStringList files = suiteFilesIn(path, known == kHelpFolder);
            // One of ours left empty by a removal that could not remove it
            // goes with the next one.
            if (!files.isEmpty() || QDir(path).isEmpty())
                plan.folders.append({name, files});
        }
    }
    return plan;
}

QString PortableQuestion(const PortableRemoval &plan)
{
    QStringList lines;
    int helpPages = 0;
    QString helpFolder;
    for (const PortableRemoval::FilesIn &f : plan.folders) {
        for (const QString &file : f.files) {
            if (f.name.compare(kHelpFolder, Qt::CaseInsensitive) == 0 && isHelpPage(file)) {
                ++helpPages;
                helpFolder = f.name;
                continue;
            }
            lines << (f.name.isEmpty() ? file : f.name + QLatin1Char('/') + file);
        }
    }
    if (helpPages > 0)
        lines << (helpPages == 1 ? QStringLiteral("%1/: 1 help page").arg(helpFolder)
                                 : QStringLiteral("%1/: %2 help pages").arg(helpFolder).arg(helpPages));
    return QStringLiteral("Remove Kestovar from the folder %1?\n\n"
                          "These files of Kestovar will be deleted:\n%2\n\n"
                          "Everything else in the folder stays, your catalogue database and your own files "
                          "among it. The folder itself goes when nothing is left in it.")
        .arg(QDir::toNativeSeparators(plan.folder), lines.join(QLatin1Char('\n')));
}

Result<void> ApplyPortableRemoval(const PortableRemoval &plan)
{
    if (plan.folders.isEmpty())
        return {};
    const platform::Folder top(plan.folder, platform::Links::DoNotFollow);
    if (!top.isOpen())
        return removalError(plan.folder, top.openError());

    // The uninstaller's own program goes last: a removal stopped on the way
    // (killed, or refused a file) leaves it in the folder to finish the job.
    const QString own(programs::Uninstaller);
    bool ownLast = false;
    for (const PortableRemoval::FilesIn &f : plan.folders) {
        if (f.name.isEmpty()) {
            QStringList files = f.files;
            ownLast = files.removeAll(own) > 0;
            if (auto removed = removeFiles(top, files); !removed)
                return removed;
            continue;
        }
        {
            const platform::Folder sub(top, f.name, platform::Links::DoNotFollow);
            if (!sub.isOpen()) {
                // Gone, or a link now stands in its place: nothing of ours to remove there.
                const int cause = sub.openError();
                if (cause == ENOENT || cause == ELOOP || cause == ENOTDIR)
                    continue;
                return removalError(sub.path(), cause);
            }
            if (auto removed = removeFiles(sub, f.files); !removed)
                return removed;
        }
        // Only an empty folder goes; one with files of the user's fails here
        // and stays. Any other refusal leaves the removal unfinished.
        if (const platform::Done removed = top.removeFolder(QFile::encodeName(f.name).constData());
            !removed && removed.cause() != ENOTEMPTY && removed.cause() != EEXIST && removed.cause() != ENOENT)
            return removalError(top.pathOf(f.name), removed.cause());
    }
    if (ownLast) {
        if (auto removed = removeFiles(top, {own}); !removed)
            return removed;
    }
    const QFileInfo place(plan.folder);
    if (const platform::Folder parent(place.absolutePath()); parent.isOpen())
        static_cast<void>(parent.removeFolder(QFile::encodeName(place.fileName()).constData()));
    return {};
}

} // namespace kv::uninstall
