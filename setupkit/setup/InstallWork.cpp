/*
 * Keeps an install all-or-nothing: InstallWork owns a private work folder inside the target that
 * holds the extracted files in "new", the files they replace in "old", and an append-only journal.
 * moveIntoPlace writes a journal line before each change: D for a folder made, B for a file moved
 * aside, N for a file moved in. undoJournal reads those lines last first and reverses each one
 * through undoStep. finish, or an undo that succeeds, removes the journal, and the destructor
 * undoes any work left unsettled. removeStaleWork runs the same undo on folders that killed runs
 * left behind.
 */
#include "setupkit/setup/InstallWork.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace kv::setup {

namespace {

using platform::Folder;
using platform::Links;

// The mark at the start of every work folder's name, matched case-insensitively by
// hasWorkFolderPrefix.
constexpr QLatin1StringView kPrefix{".setup-"};
constexpr QLatin1StringView kNewFolder{"new"};
constexpr QLatin1StringView kOldFolder{"old"};
// The journal's file name, directly in the work folder, with one percent-encoded line per step.
constexpr const char *kJournal = "journal";

// The texts of moveIntoPlace's refusals; installSet appends what became of the install folder.
Error linkText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' in the install folder is a symbolic link; setup does not write "
                                               "through it. Remove the link, or choose another folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

Error folderInTheWayText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' is a folder, where setup must put a file of the same name. Move "
                                               "the folder away, or choose another install folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

Error fileInTheWayText(const QString &path)
{
    return Error{ErrFileAccess, QStringLiteral("'%1' is a file, where setup must make a folder of the same name. Move "
                                               "the file away, or choose another install folder.")
                                    .arg(QDir::toNativeSeparators(path))};
}

// The folder `parts` lead to below `base` (`base` itself when there are
// none), each one below it opened without following a link.
Folder openBelow(const QString &base, const QStringList &parts)
{
    // A part that cannot be opened ends the walk, and the folder returned is then not open; its
    // openError is what isGone reads.
    Folder folder(base);
    for (const QString &part : parts) {
        if (!folder.isOpen())
            break;
        folder = Folder(folder, part, Links::DoNotFollow);
    }
    return folder;
}

// The same, each folder missing on the way made (mode 0700).
Result<Folder> openMaking(const QString &base, const QStringList &parts)
{
    Folder folder(base);
    for (const QString &part : parts) {
        if (!folder.isOpen())
            break;
        const QByteArray name = QFile::encodeName(part);
        // A kind of 0 means nothing has the name. A file or link of that name is left alone, and
        // the open below then fails on it.
        if (folder.kindOf(name.constData()) == 0) {
            if (const platform::Done made = folder.makeFolder(name.constData(), 0700); !made)
                return made.error(folder.pathOf(part));
        }
        folder = Folder(folder, name.constData(), Links::DoNotFollow);
    }
    // A failed open, of the base or of any part, becomes the error here; a folder that could not
    // be made was already reported above with its path.
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    return folder;
}

// Whether a folder that could not be opened is simply not there (any more),
// so that there is nothing in it to undo.
bool isGone(const Folder &folder)
{
    const int cause = folder.openError();
    // ENOTDIR and ELOOP cover a file or a link now standing where the folder was, which holds
    // nothing this run put there.
    return cause == ENOENT || cause == ENOTDIR || cause == ELOOP;
}

// The journal removed; already gone is done.
bool removeJournal(const QString &workFolder)
{
    const Folder folder(workFolder, Links::DoNotFollow);
    if (!folder.isOpen())
        return false;
    const platform::Done removed = folder.remove(kJournal);
    // ENOENT counts as removed, so a second finish or undo still succeeds.
    return removed || removed.cause() == ENOENT;
}

// Undoes one step of the journal; false when it could not be.
bool undoStep(char step, const QString &relative, const QString &stored, const QString &target,
              const QString &workFolder)
{
    // The last part is the entry's own name, and the rest are the folders leading to it.
    QStringList parts = relative.split(QLatin1Char('/'));
    const QByteArray name = QFile::encodeName(parts.takeLast());
    switch (step) {
    case 'N': {
        // Moved in when it is no longer among the new files: it goes back
        // there, so that the step, made again, finds it undone.
        QStringList storedParts = stored.split(QLatin1Char('/'));
        const QByteArray storedName = QFile::encodeName(storedParts.takeLast());
        const Folder from = openBelow(QDir(workFolder).filePath(kNewFolder), storedParts);
        // The stored name still present in new/ means the file was never moved in, or was already
        // put back.
        if (from.isOpen() && from.kindOf(storedName.constData()) != 0)
            return true;
        const Folder in = openBelow(target, parts);
        if (!in.isOpen())
            return isGone(in);
        // Missing, or anything but a regular file, means the move in never happened; nothing is
        // taken.
        if (in.kindOf(name.constData()) != S_IFREG)
            return true;
        // With new/ itself gone the file cannot go back, so it is removed instead; a new/ that
        // exists but will not open fails the step.
        if (!from.isOpen())
            return isGone(from) && in.remove(name.constData()).ok();
        return in.rename(name.constData(), from, storedName.constData()).ok();
    }
    case 'B': {
        const Folder aside = openBelow(QDir(workFolder).filePath(kOldFolder), parts);
        if (!aside.isOpen())
            return isGone(aside);
        // Nothing left in old/ under the name means it was already put back.
        if (aside.kindOf(name.constData()) == 0)
            return true;
        const Folder in = openBelow(target, parts);
        // The name in the target is free again, because the N step for the same file comes later
        // in the journal and so was undone first.
        return in.isOpen() && aside.rename(name.constData(), in, name.constData()).ok();
    }
    case 'D': {
        const Folder in = openBelow(target, parts);
        if (!in.isOpen())
            return isGone(in);
        // One the user has put something in since stays.
        const platform::Done removed = in.removeFolder(name.constData());
        // ENOTEMPTY and EEXIST mean the folder still holds something, and ENOTDIR that a file took
        // its place; each of these leaves it and counts as undone.
        return removed || removed.cause() == ENOENT || removed.cause() == ENOTEMPTY || removed.cause() == EEXIST
               || removed.cause() == ENOTDIR;
    }
    // A letter this code does not write is passed over.
    default:
        return true;
    }
}

} // namespace

bool hasWorkFolderPrefix(const QString &name)
{
    // Only the first characters are checked, so ".SETUP-x" matches as well.
    return name.startsWith(kPrefix, Qt::CaseInsensitive);
}

InstallWork::InstallWork(QString target, std::unique_ptr<PrivateFolder> folder)
    : m_target(std::move(target)), m_folder(std::move(folder))
{
}

InstallWork::~InstallWork()
{
    if (!m_settled)
        static_cast<void>(undo());
    // This is called before the reset so that a folder whose undo failed survives, with its
    // journal, for a later removeStaleWork.
    if (m_leave)
        m_folder->leave();
    // The journal is gone by now: a kill while the rest goes leaves nothing
    // to undo.
    m_folder.reset();
}

Result<std::unique_ptr<InstallWork>> InstallWork::create(const QString &target)
{
    auto made = PrivateFolder::make(target, kPrefix);
    if (!made)
        return made.error();
    std::unique_ptr<InstallWork> work(new InstallWork(target, std::move(made).value()));
    // Nothing is moved yet: there is nothing to undo, however it ends.
    work->m_settled = true;
    const Folder folder(work->path(), Links::DoNotFollow);
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    for (const QLatin1StringView sub : {kNewFolder, kOldFolder}) {
        const QByteArray name = QFile::encodeName(sub);
        if (const platform::Done made = folder.makeFolder(name.constData(), 0700); !made)
            return made.error(folder.pathOf(name.constData()));
    }
    // From here a destroyed InstallWork undoes the journal; with nothing moved yet there is no
    // journal, and that undo succeeds.
    work->m_settled = false;
    return work;
}

QString InstallWork::path() const
{
    return m_folder->path();
}

QString InstallWork::newFolder() const
{
    return QDir(path()).filePath(kNewFolder);
}

Result<void> InstallWork::note(char step, const QString &relative, const QString &stored)
{
    QFile journal(QDir(path()).filePath(QLatin1StringView(kJournal)));
    // Cleared so that fileError reports the cause of this failure, not a leftover one.
    errno = 0;
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append))
        return fileError(journal.fileName(), journal, errno, FileAccess::Write);
    // Percent-encoding also encodes spaces, newlines and '/', so the split on ' ' and '\n' stays
    // sound: "a b/c" becomes "a%20b%2Fc". An empty stored value still leaves a third, empty field.
    const QByteArray line = QByteArray(1, step) + ' ' + QUrl::toPercentEncoding(relative) + ' '
                            + QUrl::toPercentEncoding(stored) + '\n';
    errno = 0;
    // flush hands the line to the system before the step is made; it does not force it to the
    // disk.
    if (journal.write(line) != line.size() || !journal.flush())
        return fileError(journal.fileName(), journal, errno, FileAccess::Write);
    return {};
}

Result<void> InstallWork::moveIntoPlace(const QString &stored, const QString &relative)
{
    QStringList parts = relative.split(QLatin1Char('/'));
    const QString leaf = parts.takeLast();
    // The folders on the way: made when missing, never a link followed.
    Folder folder(m_target);
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    QString walked;
    for (const QString &part : std::as_const(parts)) {
        // For "a/b/c.txt" this gives "a" and then "a/b", the names the D lines record.
        walked = walked.isEmpty() ? part : walked + QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(part);
        const QString path = folder.pathOf(name.constData());
        switch (folder.kindOf(name.constData())) {
        case 0:
            // The note comes before the folder is made. A kill in between leaves a D line for a
            // folder that does not exist, and its undo treats ENOENT as done.
            if (auto noted = note('D', walked); !noted)
                return noted;
            if (const platform::Done made = folder.makeFolder(name.constData(), 0755); !made)
                return made.error(path);
            break;
        case S_IFDIR:
            break;
        case S_IFLNK:
            return linkText(path);
        // Any other kind, such as a regular file, blocks the folder.
        default:
            return fileInTheWayText(path);
        }
        Folder next(folder, name.constData(), Links::DoNotFollow);
        if (!next.isOpen())
            return next.error(FileAccess::Write);
        folder = std::move(next);
    }
    // What has the file's name is moved aside, a link as a link, and kept
    // until the whole install has succeeded.
    const QByteArray name = QFile::encodeName(leaf);
    const QString destination = folder.pathOf(name.constData());
    switch (folder.kindOf(name.constData())) {
    case 0:
        break;
    case S_IFDIR:
        return folderInTheWayText(destination);
    // Regular files, links and other kinds all move aside by rename, so a link goes as the link
    // itself.
    default: {
        // old/ repeats the relative folders: "a/b/c.txt" goes aside to old/a/b/c.txt. Folders made
        // there are not journaled, since they go with the work folder.
        auto aside = openMaking(QDir(path()).filePath(kOldFolder), parts);
        if (!aside)
            return aside.error();
        if (auto noted = note('B', relative); !noted)
            return noted;
        if (const platform::Done moved = folder.rename(name.constData(), aside.value(), name.constData()); !moved)
            return moved.error(aside.value().pathOf(name.constData()));
        break;
    }
    }
    QStringList storedParts = stored.split(QLatin1Char('/'));
    const QByteArray storedName = QFile::encodeName(storedParts.takeLast());
    const Folder from = openBelow(newFolder(), storedParts);
    if (!from.isOpen())
        return from.error(FileAccess::Read);
    // Noted only once the source folder is open, and right before the rename.
    if (auto noted = note('N', relative, stored); !noted)
        return noted;
    if (const platform::Done moved = from.rename(storedName.constData(), folder, name.constData()); !moved)
        return moved.error(destination);
    return {};
}

Result<void> InstallWork::finish()
{
    // Uses errno when the failed open or removal left one, and otherwise EACCES, so the error
    // always names a cause.
    if (!removeJournal(path()))
        return fileError(QDir(path()).filePath(QLatin1StringView(kJournal)), errno ? errno : EACCES,
                         FileAccess::Write);
    // Only a removed journal settles the work; otherwise fail's undo or the destructor still
    // reverses the moves.
    m_settled = true;
    return {};
}

bool InstallWork::undo()
{
    // Set first, so a failed undo is not tried again by the destructor.
    m_settled = true;
    if (undoJournal(m_target, path()) && removeJournal(path()))
        return true;
    m_leave = true;
    return false;
}

bool undoJournal(const QString &target, const QString &workFolder)
{
    QFile journal(QDir(workFolder).filePath(QLatin1StringView(kJournal)));
    // No journal means nothing was moved, or the moves were already kept or undone.
    if (!journal.exists())
        return true;
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = journal.readAll().split('\n');
    // Last step first. The empty piece after the final newline ends up first and is skipped below.
    std::reverse(lines.begin(), lines.end());
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split(' ');
        // This also skips a line cut short before its second space by a kill during the write.
        if (fields.size() != 3 || fields[0].size() != 1)
            continue;
        const QString relative = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1]));
        const QString stored = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        // The steps before it stay as they are, for an undo made again.
        if (!undoStep(fields[0][0], relative, stored, target, workFolder))
            return false;
    }
    return true;
}

QStringList removeStaleWork(const QString &target)
{
    // Only a folder whose moves are all undone goes, its journal first.
    return removeAbandonedFolders(target, kPrefix, [&target](const QString &folder) {
        // True only when every step is undone and the journal is then removed, in that order.
        return undoJournal(target, folder) && removeJournal(folder);
    });
}

} // namespace kv::setup
