/*
 * Opens a set of cabinet files through libmspack and takes their files out into a folder.
 * libmspack does all of its file work through a table of callbacks (SystemTable), which share one
 * Tracker with the reader's Impl: it counts the bytes written for progress, answers a cancel at
 * the next written block, and keeps the errno and path of the last failure. open() must come
 * first: it follows each cabinet's next-name to the following cabinet, beside it or in a sibling
 * "DiskN" folder, checks it and appends it, then lists the joined set's files. extractAll() then
 * checks every name, writes each file under a ".part" name and renames it over its final name.
 */
#include "platform/cabinet/CabinetReader.h"

#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <mspack.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include <unistd.h>

namespace kv::cabinet {

namespace {

// libmspack reads and writes through this table, so that what is written
// can be counted for progress, a cancel stops the work at the next block,
// and the system's reason for a failed open or write is kept for the message.
struct Tracker;

// base must stay the first member. libmspack is handed &table.base, and the callbacks cast that
// mspack_system pointer back to a SystemTable to reach the tracker.
struct SystemTable {
    mspack_system base;
    Tracker *tracker;
};

// What libmspack holds as an mspack_file. output marks a file opened for anything but reading,
// since only such a file's failed close counts.
struct TrackedFile {
    std::FILE *stream = nullptr;
    bool output = false;
    Tracker *tracker = nullptr;
};

// One per reader, shared by every file the callbacks open. extractAll resets its counters and
// cancel before a run, and its errno and closeFailed before each file.
struct Tracker {
    ExtractProgress progress;
    // Null when the caller gave no cancel flag; writes then never stop.
    const std::atomic<bool> *cancel = nullptr;
    bool cancelled = false;
    qint64 done = 0;
    qint64 total = 0;
    QString currentFile;
    int lastErrno = 0;
    QString lastPath; // the file the last failed open or write was about
    // A file written whose last bytes could not be flushed: libmspack does
    // not hear of a failed close, so a full disk would pass unnoticed.
    bool closeFailed = false;
};

// Maps libmspack's open modes to stdio modes; an unknown mode gets null without touching the
// tracker. A refused fopen records errno and the path, so extractAll can tell a cabinet that could
// not be read from a part file that could not be made.
mspack_file *sysOpen(mspack_system *self, const char *filename, int mode)
{
    auto *table = reinterpret_cast<SystemTable *>(self);
    const char *how = nullptr;
    switch (mode) {
    case MSPACK_SYS_OPEN_READ: how = "rb"; break;
    case MSPACK_SYS_OPEN_WRITE: how = "wb"; break;
    case MSPACK_SYS_OPEN_UPDATE: how = "r+b"; break;
    case MSPACK_SYS_OPEN_APPEND: how = "ab"; break;
    default: return nullptr;
    }
    std::FILE *stream = std::fopen(filename, how);
    if (!stream) {
        table->tracker->lastErrno = errno;
        table->tracker->lastPath = QFile::decodeName(filename);
        return nullptr;
    }
    auto *file = new TrackedFile{stream, mode != MSPACK_SYS_OPEN_READ, table->tracker};
    return reinterpret_cast<mspack_file *>(file);
}

void sysClose(mspack_file *handle)
{
    auto *file = reinterpret_cast<TrackedFile *>(handle);
    if (!file)
        return;
    // For a written file this is the last chance to hear of a full disk, because fclose writes out
    // the buffered bytes. A failed close of a file that was only read is ignored.
    if (std::fclose(file->stream) != 0 && file->output) {
        file->tracker->lastErrno = errno;
        file->tracker->closeFailed = true;
    }
    delete file;
}

int sysRead(mspack_file *handle, void *buffer, int bytes)
{
    auto *file = reinterpret_cast<TrackedFile *>(handle);
    if (bytes < 0)
        return -1;
    const size_t read = std::fread(buffer, 1, size_t(bytes), file->stream);
    // A short count at the end of the file is not an error; only a zero count with the stream's
    // error flag set gives -1.
    if (read == 0 && std::ferror(file->stream)) {
        file->tracker->lastErrno = errno;
        return -1;
    }
    return int(read);
}

int sysWrite(mspack_file *handle, void *buffer, int bytes)
{
    auto *file = reinterpret_cast<TrackedFile *>(handle);
    Tracker *tracker = file->tracker;
    // The cancel is asked before each block libmspack writes, so a cancel takes effect at the next
    // block; reads never ask it.
    if (tracker->cancel && tracker->cancel->load()) {
        tracker->cancelled = true;
        return -1;
    }
    if (bytes < 0)
        return -1;
    const size_t written = std::fwrite(buffer, 1, size_t(bytes), file->stream);
    // A short write is a failure; its errno (ENOSPC, for one) is kept for the message.
    if (written != size_t(bytes)) {
        tracker->lastErrno = errno;
        return -1;
    }
    // Progress counts the bytes written after decompression, against a total summed from the
    // stored lengths: files of 1000 and 3000 bytes report up to 4000 of 4000.
    tracker->done += bytes;
    if (tracker->progress)
        tracker->progress(tracker->done, tracker->total, tracker->currentFile);
    return bytes;
}

int sysSeek(mspack_file *handle, off_t offset, int mode)
{
    auto *file = reinterpret_cast<TrackedFile *>(handle);
    // Any mode other than start or current is taken as seeking from the end.
    const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return fseeko(file->stream, offset, whence) == 0 ? 0 : -1;
}

off_t sysTell(mspack_file *handle)
{
    return ftello(reinterpret_cast<TrackedFile *>(handle)->stream);
}

void sysMessage(mspack_file *, const char *, ...)
{
    // libmspack's remarks about damaged input come back as its error codes.
}

void *sysAlloc(mspack_system *, size_t bytes)
{
    return std::malloc(bytes);
}

void sysFree(void *pointer)
{
    std::free(pointer);
}

void sysCopy(void *source, void *target, size_t bytes)
{
    // libmspack's copy callback gives the source first and the target second, the reverse of
    // memmove's order; memmove also allows the two to overlap.
    std::memmove(target, source, bytes);
}

// Text that follows "cannot be read:" about a cabinet; an unknown code shows its number.
QString errorCodeText(int code)
{
    switch (code) {
    case MSPACK_ERR_OPEN: return QStringLiteral("it cannot be opened");
    case MSPACK_ERR_READ: return QStringLiteral("it cannot be read to its end");
    case MSPACK_ERR_WRITE: return QStringLiteral("a file cannot be written");
    case MSPACK_ERR_SEEK: return QStringLiteral("it is shorter than its headers say");
    case MSPACK_ERR_NOMEMORY: return QStringLiteral("there is not enough memory");
    case MSPACK_ERR_SIGNATURE: return QStringLiteral("it is not a cabinet file");
    case MSPACK_ERR_DATAFORMAT: return QStringLiteral("its contents are damaged");
    case MSPACK_ERR_CHECKSUM: return QStringLiteral("a block of it fails its checksum");
    case MSPACK_ERR_DECRUNCH: return QStringLiteral("its compressed data is damaged");
    default: return QStringLiteral("the cabinet library reports error %1").arg(code);
    }
}

QString storedName(const mscabd_file *file)
{
    // The stored name is read as UTF-8 only when its attribute says so, else as Latin-1, and
    // backslashes become slashes, so a stored "bin", backslash, "app.exe" gives "bin/app.exe".
    QString name = (file->attribs & MSCAB_ATTRIB_UTF_NAME) ? QString::fromUtf8(file->filename)
                                                           : QString::fromLatin1(file->filename);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// A stored name that stays inside the target folder: relative, no "..".
bool safeRelativeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Empty parts refuse "a//b" and a trailing slash, and "." and ".." parts are refused too, so
    // "docs/../x" fails.
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".");
    });
}

int diskNumber(const QString &folderName)
{
    // "Disk2" gives 2 and "disk10" gives 10, case ignored; "Disk" and "Disks" give -1.
    static const QRegularExpression disk(QStringLiteral("^disk(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto match = disk.match(folderName);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString baseName(const char *stored)
{
    // A null name gives an empty string; a name with a folder part, in either separator, gives
    // only its last part.
    return QString::fromLatin1(stored ? stored : "").section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
}

// Whether `next` (at `nextPath`) is the cabinet that follows `last` (at
// `lastPath`) in the same set: the same set number, the next place, and each
// naming the other.
Result<void> checkMember(const mscabd_cabinet *last, const mscabd_cabinet *next, const QString &lastPath,
                         const QString &nextPath)
{
    const QString shownNext = QDir::toNativeSeparators(nextPath);
    const QString shownLast = QDir::toNativeSeparators(lastPath);
    if (next->set_id != last->set_id)
        return Error{ErrCabinetOtherSet,
                     QStringLiteral("The cabinet \"%1\" belongs to another set than \"%2\" (set %3, not %4): it "
                                    "comes from another build.")
                         .arg(shownNext, shownLast)
                         .arg(next->set_id)
                         .arg(last->set_id)};
    // set_index counts from zero while the message counts from one. If the last cabinet has index
    // 0 and the next has index 2, the text reads "cabinet 3 of its set, but cabinet 2 follows".
    if (next->set_index != last->set_index + 1)
        return Error{ErrCabinetOtherSet,
                     QStringLiteral("The cabinet \"%1\" is cabinet %2 of its set, but cabinet %3 follows \"%4\".")
                         .arg(shownNext)
                         .arg(next->set_index + 1)
                         .arg(last->set_index + 2)
                         .arg(shownLast)};
    const QString previousName = baseName(next->prevname);
    // The next cabinet must say that it has a previous one, and that name must be the last
    // cabinet's file name, compared without case.
    if (!(next->flags & MSCAB_HDR_PREVCAB)
        || previousName.compare(QFileInfo(lastPath).fileName(), Qt::CaseInsensitive) != 0)
        return Error{ErrCabinetOtherSet,
                     QStringLiteral("The cabinet \"%1\" does not continue \"%2\": it names \"%3\" as the one "
                                    "before it.")
                         .arg(shownNext, shownLast, previousName)};
    return {};
}

} // namespace

// Owns the decompressor and the open set. table holds the address of tracker in the same Impl,
// which stays where it is behind the reader's pointer.
struct CabinetReader::Impl {
    SystemTable table{};
    Tracker tracker;
    mscab_decompressor *decompressor = nullptr;
    mscabd_cabinet *first = nullptr;
    // libmspack keeps the file-name pointers it was given until close.
    std::deque<QByteArray> names;
    // Filled in the same order as m_info.files, so index i of one belongs to index i of the other;
    // extractAll relies on this.
    std::vector<mscabd_file *> entries; // the files of the set, parallel to CabinetSetInfo::files

    Impl()
    {
        table.base.open = sysOpen;
        table.base.close = sysClose;
        table.base.read = sysRead;
        table.base.write = sysWrite;
        table.base.seek = sysSeek;
        table.base.tell = sysTell;
        table.base.message = sysMessage;
        table.base.alloc = sysAlloc;
        table.base.free = sysFree;
        table.base.copy = sysCopy;
        table.base.null_ptr = nullptr;
        table.tracker = &tracker;
        // May be null; open() then refuses with an error.
        decompressor = mspack_create_cab_decompressor(&table.base);
    }
    ~Impl()
    {
        closeSet();
        if (decompressor)
            mspack_destroy_cab_decompressor(decompressor);
    }
    void closeSet()
    {
        // The kept names are dropped only after the close, because libmspack may still use them
        // until then.
        if (first)
            decompressor->close(decompressor, first);
        first = nullptr;
        names.clear();
        entries.clear();
    }
    const char *keep(const QString &path)
    {
        names.push_back(QFile::encodeName(path));
        return names.back().constData();
    }
};

CabinetReader::CabinetReader() : d(std::make_unique<Impl>()) {}

CabinetReader::~CabinetReader() = default;

Result<void> CabinetReader::open(const QString &firstCabinet)
{
    d->closeSet();
    m_info = {};
    if (!d->decompressor)
        return Error{ErrCabinetDamaged, QStringLiteral("The cabinet library could not be started.")};

    // A missing file is refused before libmspack sees it. lastErrno is cleared first, so an
    // MSPACK_ERR_OPEN reports this open's errno and not an earlier one.
    const auto openOne = [this](const QString &path) -> Result<mscabd_cabinet *> {
        if (!QFileInfo(path).isFile())
            return Error{ErrCabinetMissing, QStringLiteral("The cabinet \"%1\" was not found.").arg(QDir::toNativeSeparators(path))};
        d->tracker.lastErrno = 0;
        mscabd_cabinet *cabinet = d->decompressor->open(d->decompressor, d->keep(path));
        if (!cabinet) {
            const int code = d->decompressor->last_error(d->decompressor);
            if (code == MSPACK_ERR_OPEN)
                return fileError(path, d->tracker.lastErrno, FileAccess::Read);
            return Error{ErrCabinetDamaged, QStringLiteral("The cabinet \"%1\" cannot be read: %2.")
                                                .arg(QDir::toNativeSeparators(path), errorCodeText(code))};
        }
        // A cabinet whose writer stopped before closing it has its header and
        // file list but not all its data.
        if (const qint64 size = QFileInfo(path).size(); size < qint64(cabinet->base_offset) + qint64(cabinet->length)) {
            // Nothing else holds this cabinet yet, so it is closed here: a base_offset of 0 and a
            // length of 50000 against a 30000-byte file is refused.
            d->decompressor->close(d->decompressor, cabinet);
            return Error{ErrCabinetDamaged, QStringLiteral("The cabinet \"%1\" is cut short: its header gives %2 "
                                                           "bytes, and the file holds %3.")
                                                .arg(QDir::toNativeSeparators(path))
                                                .arg(cabinet->length)
                                                .arg(size)};
        }
        return cabinet;
    };

    // A refused set leaves nothing open: no half chain can be extracted.
    auto forget = qScopeGuard([this] {
        d->closeSet();
        m_info = {};
    });
    auto first = openOne(firstCabinet);
    if (!first)
        return first.error();
    d->first = first.value();
    m_info.cabinets << QFileInfo(firstCabinet).absoluteFilePath();
    // The first cabinet must have no previous-cabinet flag and index zero; the message shows the
    // name it says it continues.
    if ((d->first->flags & MSCAB_HDR_PREVCAB) || d->first->set_index != 0)
        return Error{ErrCabinetOtherSet,
                     QStringLiteral("The cabinet \"%1\" is not the first of its set: it continues \"%2\".")
                         .arg(QDir::toNativeSeparators(firstCabinet),
                              QString::fromLatin1(d->first->prevname ? d->first->prevname : ""))};

    mscabd_cabinet *last = d->first;
    // The chain is followed until a cabinet lacks the next-cabinet flag.
    while (last->flags & MSCAB_HDR_NEXTCAB) {
        const QString nextName = QString::fromLatin1(last->nextname ? last->nextname : "");
        const QString previous = m_info.cabinets.last();
        const QString nextPath = findNextCabinet(previous, nextName);
        if (nextPath.isEmpty()) {
            const QString info = QString::fromLatin1(last->nextinfo ? last->nextinfo : "").trimmed();
            return Error{ErrCabinetMissing,
                         QStringLiteral("The cabinet \"%1\" that continues \"%2\" was not found beside it or in a "
                                        "\"Disk\" folder next to its own%3.")
                             .arg(nextName, QDir::toNativeSeparators(previous),
                                  info.isEmpty() ? QString() : QStringLiteral(" (disk \"%1\")").arg(info))};
        }
        // A cabinet already in the chain ends the loop with an error, so a.cab naming a.cab as its
        // next one cannot loop forever.
        if (m_info.cabinets.contains(QFileInfo(nextPath).absoluteFilePath()))
            return Error{ErrCabinetDamaged,
                         QStringLiteral("The cabinet \"%1\" names itself or an earlier cabinet of its set as the next one.")
                             .arg(QDir::toNativeSeparators(previous))};
        auto next = openOne(nextPath);
        if (!next)
            return next.error();
        // The whole chain is checked before anything is taken out: a disk of
        // another build, or one out of its place, would mix two sets' files.
        if (auto member = checkMember(last, next.value(), previous, nextPath); !member) {
            // The next cabinet is not appended yet, so it is closed on its own here.
            d->decompressor->close(d->decompressor, next.value());
            return member.error();
        }
        // append joins next to last inside libmspack. A data format error at this step is shown as
        // two different sets.
        const int code = d->decompressor->append(d->decompressor, last, next.value());
        if (code != MSPACK_ERR_OK) {
            d->decompressor->close(d->decompressor, next.value());
            return Error{ErrCabinetDamaged, QStringLiteral("The cabinet \"%1\" does not continue \"%2\": %3.")
                                                .arg(QDir::toNativeSeparators(nextPath), QDir::toNativeSeparators(previous),
                                                     code == MSPACK_ERR_DATAFORMAT ? QStringLiteral("they belong to different sets")
                                                                                   : errorCodeText(code))};
        }
        m_info.cabinets << QFileInfo(nextPath).absoluteFilePath();
        last = next.value();
    }

    // Joined, the set has one file list: libmspack drops the second entry
    // of a file continued across two cabinets.
    for (mscabd_file *file = d->first->files; file; file = file->next) {
        // Each entry goes into d->entries and m_info.files at the same index.
        d->entries.push_back(file);
        m_info.files.append({storedName(file), qint64(file->length)});
    }
    // Only a whole, checked chain keeps the open set and m_info; every earlier return lets the
    // guard clear them.
    forget.dismiss();
    return {};
}

Result<QStringList> CabinetReader::extractAll(const QString &targetFolder, const ExtractProgress &progress,
                                              const std::atomic<bool> *cancel)
{
    // Every name is checked, and the names checked against each other, before anything is written,
    // so a bad or clashing name leaves the target untouched.
    if (!d->first)
        return Error{ErrCabinetDamaged, QStringLiteral("No cabinet is open.")};
    const QString setName = QDir::toNativeSeparators(m_info.cabinets.first());
    QStringList names;
    for (const CabinetFile &file : m_info.files) {
        if (!safeRelativeName(file.name))
            return Error{ErrCabinetBadName, QStringLiteral("The cabinet \"%1\" holds a file named \"%2\", which would be "
                                                           "written outside the install folder.")
                                                .arg(setName, file.name)};
        names << file.name;
    }
    if (const auto clash = clashingNames(names))
        return Error{ErrCabinetNameClash, nameClashText(setName, *clash)};
    QDir target(targetFolder);
    if (!target.mkpath(QStringLiteral(".")))
        return fileError(targetFolder, ENOENT, FileAccess::Write);

    // Progress and the cancel flag are reset for each run, because the reader may extract again
    // with another caller's progress and cancel.
    d->tracker.progress = progress;
    d->tracker.cancel = cancel;
    d->tracker.cancelled = false;
    d->tracker.done = 0;
    d->tracker.total = 0;
    for (const CabinetFile &file : m_info.files)
        d->tracker.total += file.size;

    QStringList written;
    for (qsizetype i = 0; i < m_info.files.size(); ++i) {
        const CabinetFile &file = m_info.files[i];
        mscabd_file *entry = d->entries[size_t(i)];
        const QString finalPath = target.filePath(file.name);
        const QString partPath = target.filePath(partNameOf(file.name));
        if (!QDir().mkpath(QFileInfo(finalPath).absolutePath()))
            return fileError(finalPath, ENOENT, FileAccess::Write);
        d->tracker.currentFile = file.name;
        d->tracker.lastErrno = 0;
        d->tracker.closeFailed = false;
        const QByteArray encoded = QFile::encodeName(partPath);
        const int code = d->decompressor->extract(d->decompressor, entry, encoded.constData());
        // libmspack answers OK even when the close failed or the file came out at a size other
        // than its stored length. Either is taken as a failed write, with EIO when the close did
        // not fail, and the part file is removed.
        if (code == MSPACK_ERR_OK && (d->tracker.closeFailed || QFileInfo(partPath).size() != file.size)) {
            const int cause = d->tracker.closeFailed ? d->tracker.lastErrno : EIO;
            QFile::remove(partPath);
            return fileError(finalPath, cause, FileAccess::Write);
        }
        if (code != MSPACK_ERR_OK) {
            QFile::remove(partPath);
            if (d->tracker.cancelled)
                return Error{ErrCabinetCancelled, QStringLiteral("Taking the files out of the cabinets was cancelled.")};
            // A write failure, or an open failure about this part file itself, is a write error on
            // the final name. An open failure about any other path means a cabinet could not be
            // read, and is reported at that path.
            if (code == MSPACK_ERR_WRITE || (code == MSPACK_ERR_OPEN && d->tracker.lastPath == partPath)) {
                Error error = fileError(finalPath, d->tracker.lastErrno, FileAccess::Write);
                return error;
            }
            if (code == MSPACK_ERR_OPEN)
                return fileError(d->tracker.lastPath, d->tracker.lastErrno, FileAccess::Read);
            return Error{ErrCabinetDamaged, QStringLiteral("The file \"%1\" cannot be taken out of the cabinet \"%2\": %3.")
                                                .arg(file.name, setName, errorCodeText(code))};
        }
        // The rename replaces whatever had the name in one step.
        if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
            // errno is saved before QFile::remove can change it.
            const int cause = errno;
            QFile::remove(partPath);
            return fileError(finalPath, cause, FileAccess::Write);
        }
        // The exec attribute adds execute for owner, group and others to the modes the file got
        // when it was made.
        if (entry->attribs & MSCAB_ATTRIB_EXEC)
            QFile::setPermissions(finalPath, QFile::permissions(finalPath) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        // The names come back in the set's order. On an error, files already renamed into place
        // stay; only the current part file is removed.
        written << file.name;
    }
    return written;
}

QString partNameOf(const QString &name)
{
    // A name may take all 255 bytes a file system allows; its part name
    // then gives up the end of the name for the ending, never a character
    // in half.
    constexpr qsizetype kMostNameBytes = 255;
    const QString ending = QStringLiteral(".part");
    // Only the last part of the name is shortened; the folder part is kept as it is, so "a/b.txt"
    // gives "a/b.txt.part".
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = name.left(slash + 1);
    QString last = name.mid(slash + 1);
    // Chops one UTF-16 unit at a time, two when the last is a low surrogate, until the encoded
    // bytes plus five fit in 255: a 253-byte ASCII last part loses three characters, since 250 + 5
    // = 255.
    while (!last.isEmpty() && QFile::encodeName(last).size() + ending.size() > kMostNameBytes)
        last.chop(last.size() >= 2 && last.back().isLowSurrogate() ? 2 : 1);
    return folder + last + ending;
}

// Compares the names as a file system that ignores case would. Each name and its part name,
// case-folded, must meet no other name's file or part name, and no folder another name needs; each
// folder prefix must not be a file. The first clash comes back as the earlier name and the later
// one: "Readme.txt" and "README.TXT" clash, and so do "docs" and "docs/a.txt" in either order.
std::optional<std::pair<QString, QString>> clashingNames(const QStringList &names)
{
    // Files and their part names, and the folders the names need, each by
    // its case-folded path, with the name that put it there.
    QHash<QString, QString> files;
    QHash<QString, QString> folders;
    for (const QString &name : names) {
        for (const QString &path : {name, partNameOf(name)}) {
            const QString key = path.toCaseFolded();
            if (const auto it = files.constFind(key); it != files.constEnd())
                return std::pair{*it, name};
            if (const auto it = folders.constFind(key); it != folders.constEnd())
                return std::pair{*it, name};
            files.insert(key, name);
        }
        // Takes each prefix that ends before a slash, so "a/b/c" gives the folders "a" and "a/b".
        for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash > 0;
             slash = name.indexOf(QLatin1Char('/'), slash + 1)) {
            const QString key = name.left(slash).toCaseFolded();
            if (const auto it = files.constFind(key); it != files.constEnd())
                return std::pair{*it, name};
            folders.insert(key, name);
        }
    }
    return std::nullopt;
}

QString nameClashText(const QString &setName, const std::pair<QString, QString> &clash)
{
    return QStringLiteral("The set that starts with \"%1\" holds \"%2\" and \"%3\", which would land on one file.")
        .arg(QDir::toNativeSeparators(setName), clash.first, clash.second);
}

QString findFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // An exact name is taken first; otherwise the first file, hidden files included, whose name
    // matches without case in the listing's order. The result is empty when there is none.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString findNextCabinet(const QString &cabinetPath, const QString &nextName)
{
    // Only the last part of the stored next-name counts; an empty one finds nothing.
    const QString name = nextName.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return {};
    const QFileInfo cabinet(cabinetPath);
    const QString own = findFileIgnoringCase(cabinet.absolutePath(), name);
    if (!own.isEmpty())
        return own;
    const QDir folder = cabinet.absoluteDir();
    // A cabinet outside a "DiskN" folder is looked for only beside itself.
    if (diskNumber(folder.dirName()) < 0)
        return {};
    QDir parent = folder;
    if (!parent.cdUp())
        return {};
    QList<std::pair<int, QString>> disks;
    for (const QString &entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int n = diskNumber(entry);
        if (n >= 0 && entry != folder.dirName())
            disks.append({n, parent.filePath(entry)});
    }
    // Sorts by disk number first, then by path. A cabinet in Disk1 naming b.cab is looked for in
    // Disk1 itself, then in Disk0, Disk2, Disk3 and on, skipping its own folder.
    std::sort(disks.begin(), disks.end());
    for (const auto &disk : disks) {
        const QString found = findFileIgnoringCase(disk.second, name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace kv::cabinet
