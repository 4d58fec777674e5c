#include "setupkit/setup/SharedLibraries.h"

#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <deque>
#include <memory>
#include <optional>

namespace kv::setup {

namespace {

// What the dynamic section of an ELF file says about its libraries.
struct DynamicNeeds {
    QStringList needed;  // DT_NEEDED, in order
    QStringList rpath;   // DT_RPATH, split at ':'
    QStringList runpath; // DT_RUNPATH, split at ':'
    int elfClass = 0;    // 1: 32-bit, 2: 64-bit
    int machine = 0;     // e_machine
};

// The fields of the ELF format read here.
constexpr int kElfClass32 = 1;
constexpr int kElfClass64 = 2;
constexpr int kElfDataLittle = 1;
constexpr int kElfDataBig = 2;
constexpr quint32 kProgramLoad = 1;    // PT_LOAD
constexpr quint32 kProgramDynamic = 2; // PT_DYNAMIC
constexpr quint64 kDynNull = 0;
constexpr quint64 kDynNeeded = 1;
constexpr quint64 kDynStringTable = 5;
constexpr quint64 kDynStringSize = 10;
constexpr quint64 kDynRpath = 15;
constexpr quint64 kDynRunpath = 29;

// Reads fixed-size fields of a file held in memory, every read checked
// against its end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool has(quint64 at, quint64 size) const
    {
        return at <= quint64(m_bytes.size()) && size <= quint64(m_bytes.size()) - at;
    }
    // An unsigned field of 1, 2, 4 or 8 bytes, in this computer's order
    // (the only order a program to run here has).
    quint64 field(quint64 at, int size, bool *ok) const
    {
        if (!has(at, quint64(size))) {
            *ok = false;
            return 0;
        }
        const char *p = m_bytes.constData() + at;
        switch (size) {
        case 1:
            return quint8(*p);
        case 2: {
            quint16 v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            quint32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            quint64 v;
            std::memcpy(&v, p, 8);
            return v;
        }
        }
    }
    // The NUL-ended text at `at`, at most up to `end`; nothing when no NUL
    // ends it there.
    std::optional<QByteArray> text(quint64 at, quint64 end) const
    {
        end = std::min<quint64>(end, quint64(m_bytes.size()));
        if (at >= end)
            return std::nullopt;
        const char *start = m_bytes.constData() + at;
        const void *nul = std::memchr(start, '\0', size_t(end - at));
        if (!nul)
            return std::nullopt;
        return QByteArray(start, static_cast<const char *>(nul) - start);
    }

private:
    const QByteArray &m_bytes;
};

// The same reads from a file on the disk, a page at a time and only the
// pages asked for: a library's headers, its dynamic section and the few
// names it needs are a handful of its pages, and reading them costs less
// than mapping the library.
class PagedFile
{
public:
    PagedFile() = default;
    PagedFile(const PagedFile &) = delete;
    PagedFile &operator=(const PagedFile &) = delete;
    ~PagedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        m_size = quint64(info.st_size);
        return true;
    }
    quint64 size() const { return m_size; }
    bool has(quint64 at, quint64 size) const { return at <= m_size && size <= m_size - at; }
    quint64 field(quint64 at, int size, bool *ok)
    {
        char bytes[8] = {};
        if (!has(at, quint64(size)) || !copy(at, bytes, size)) {
            *ok = false;
            return 0;
        }
        return Reader(QByteArray::fromRawData(bytes, size)).field(0, size, ok);
    }
    std::optional<QByteArray> text(quint64 at, quint64 end)
    {
        end = std::min(end, m_size);
        QByteArray text;
        while (at < end && text.size() < kPage) {
            const char *page = pageAt(at);
            if (!page)
                return std::nullopt;
            const quint64 within = at % kPage;
            const quint64 run = std::min<quint64>(kPage - within, end - at);
            const void *nul = std::memchr(page + within, '\0', size_t(run));
            if (nul)
                return text + QByteArray(page + within, static_cast<const char *>(nul) - (page + within));
            text.append(page + within, qsizetype(run));
            at += run;
        }
        return std::nullopt;
    }

private:
    static constexpr qsizetype kPage = 4096;
    const char *pageAt(quint64 at)
    {
        // The fields are read one after the other, mostly from the page
        // read last.
        const quint64 number = at / kPage;
        if (m_last && m_lastNumber == number)
            return m_last;
        auto it = m_pages.find(number);
        if (it == m_pages.end()) {
            QByteArray page(kPage, '\0');
            const ssize_t got = ::pread(m_fd, page.data(), size_t(kPage), off_t(number * kPage));
            if (got <= 0)
                return nullptr;
            it = m_pages.insert(number, page);
        }
        m_lastNumber = number;
        m_last = it->constData();
        return m_last;
    }
    bool copy(quint64 at, char *out, int size)
    {
        if (at % kPage + quint64(size) <= quint64(kPage)) {
            const char *page = pageAt(at);
            if (!page)
                return false;
            std::memcpy(out, page + at % kPage, size_t(size));
            return true;
        }
        for (int i = 0; i < size; ++i) {
            const char *page = pageAt(at + quint64(i));
            if (!page)
                return false;
            out[i] = page[(at + quint64(i)) % kPage];
        }
        return true;
    }

    int m_fd = -1;
    quint64 m_size = 0;
    // The pages read, each as read: a page once in the table is never
    // changed or removed, so a pointer to its bytes stays good.
    QHash<quint64, QByteArray> m_pages;
    quint64 m_lastNumber = 0;
    const char *m_last = nullptr;
};

constexpr int hostElfData()
{
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? kElfDataLittle : kElfDataBig;
}

QStringList splitPath(const QByteArray &list)
{
    QStringList folders;
    for (const QByteArray &folder : list.split(':')) {
        if (!folder.isEmpty())
            folders << QFile::decodeName(folder);
    }
    return folders;
}

// The folders the dynamic loader searches last, for programs of `machine`:
// Debian's multiarch folders, then the classic ones.
QStringList defaultFolders(int elfClass, int machine)
{
    const char *triplet = nullptr;
    switch (machine) {
    case 62: // x86-64
        triplet = "x86_64-linux-gnu";
        break;
    case 3: // i386
        triplet = "i386-linux-gnu";
        break;
    case 183: // AArch64
        triplet = "aarch64-linux-gnu";
        break;
    case 40: // 32-bit ARM
        triplet = "arm-linux-gnueabihf";
        break;
    case 243: // RISC-V
        triplet = "riscv64-linux-gnu";
        break;
    case 21: // 64-bit PowerPC
        triplet = "powerpc64le-linux-gnu";
        break;
    case 22: // S/390
        triplet = "s390x-linux-gnu";
        break;
    default:
        break;
    }
    QStringList folders;
    if (triplet) {
        const QString t = QLatin1StringView(triplet);
        folders << QStringLiteral("/lib/") + t << QStringLiteral("/usr/lib/") + t;
    }
    if (elfClass == kElfClass64)
        folders << QStringLiteral("/lib64") << QStringLiteral("/usr/lib64");
    folders << QStringLiteral("/lib") << QStringLiteral("/usr/lib");
    return folders;
}

// The loader's cache, looked up in its own bytes (which must outlive it):
// setup asks it for the few dozen names the viewer needs, so the entries are
// scanned for each name rather than all copied into a table first, which
// cost more than the lookups and the page faults of the table's memory.
class LibraryCache
{
public:
    LibraryCache() = default;
    explicit LibraryCache(const QByteArray &cache) : m_cache(cache)
    {
        static const QByteArray oldMagic("ld.so-1.7.0");
        static const QByteArray newMagic("glibc-ld.so.cache1.1");
        Reader r(cache);
        bool ok = true;
        quint64 start = 0;
        // The old format's table may come first; the new one then follows
        // it, at the next multiple of 8.
        if (cache.startsWith(oldMagic)) {
            const quint64 oldEntries = r.field(12, 4, &ok);
            if (!ok)
                return;
            start = (16 + oldEntries * 12 + 7) & ~quint64(7);
            if (start < 16 + oldEntries * 12 || !r.has(start, 0))
                return;
        }
        if (!r.has(start, quint64(newMagic.size()))
            || std::memcmp(cache.constData() + start, newMagic.constData(), size_t(newMagic.size())) != 0)
            return;
        const quint64 count = r.field(start + 20, 4, &ok);
        if (!ok)
            return;
        m_start = start;
        m_count = count;
    }

    // The paths of the library `name`, in the cache's order.
    QList<QByteArray> value(const QByteArray &name) const
    {
        // The header: magic and version (20 bytes), the number of
        // libraries, the size of the strings, flags, an extension offset and
        // unused words (48 bytes in all); then 24 bytes a library: flags,
        // the name's and the path's offsets from the header's start, an OS
        // version and hardware capabilities.
        constexpr quint64 kHeader = 48;
        constexpr quint64 kEntry = 24;
        QList<QByteArray> paths;
        Reader r(m_cache);
        const auto size = quint64(m_cache.size());
        const char *bytes = m_cache.constData();
        const auto length = quint64(name.size());
        if (name.isEmpty() || m_start + kHeader > size)
            return paths;
        // The entries that fit in the cache; a count that says more is cut
        // to them.
        const quint64 count = std::min(m_count, (size - m_start - kHeader) / kEntry);
        for (quint64 i = 0; i < count; ++i) {
            const char *entry = bytes + m_start + kHeader + i * kEntry;
            quint32 key = 0;
            std::memcpy(&key, entry + 4, 4);
            // A name is compared in place, its first byte first, up to its
            // ending zero, before anything is copied.
            const quint64 at = m_start + key;
            if (at >= size || size - at <= length || bytes[at] != name[0] || bytes[at + length] != '\0'
                || std::memcmp(bytes + at, name.constData(), size_t(length)) != 0)
                continue;
            quint32 value = 0;
            std::memcpy(&value, entry + 8, 4);
            if (const auto path = r.text(m_start + value, size))
                paths.append(*path);
        }
        return paths;
    }

private:
    QByteArray m_cache;
    quint64 m_start = 0;
    quint64 m_count = 0;
};

// A file mapped into memory, its bytes as a QByteArray that does not copy
// them; a library's pages are read only where its headers are.
class MappedFile
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        if (size <= 0)
            return true;
        m_data = m_file.map(0, size);
        if (!m_data) {
            m_copy = m_file.readAll();
            return true;
        }
        m_copy = QByteArray::fromRawData(reinterpret_cast<const char *>(m_data), qsizetype(size));
        return true;
    }
    const QByteArray &bytes() const { return m_copy; }
    QFile &file() { return m_file; }

private:
    QFile m_file;
    uchar *m_data = nullptr;
    QByteArray m_copy;
};

struct Loaded {
    QString path;
    DynamicNeeds needs;
};

std::optional<DynamicNeeds> readDynamicNeedsOf(const QString &path);

// What the dynamic section of the ELF file at `path` says, when it is a
// library for programs of `elfClass` and `machine`.
std::optional<DynamicNeeds> needsOfLibrary(const QString &path, int elfClass, int machine)
{
    auto needs = readDynamicNeedsOf(path);
    if (!needs || needs->elfClass != elfClass || needs->machine != machine)
        return std::nullopt;
    return needs;
}

QStringList expandOrigin(const QStringList &folders, const QString &origin)
{
    QStringList expanded;
    for (QString folder : folders) {
        folder.replace(QStringLiteral("${ORIGIN}"), origin);
        folder.replace(QStringLiteral("$ORIGIN"), origin);
        expanded << folder;
    }
    return expanded;
}

} // namespace

namespace {

std::optional<DynamicNeeds> parseDynamicNeeds(PagedFile &r, quint64 fileSize)
{
    bool ok = true;
    if (fileSize < 52 || r.field(0, 1, &ok) != 0x7F || r.field(1, 1, &ok) != 'E' || r.field(2, 1, &ok) != 'L'
        || r.field(3, 1, &ok) != 'F' || !ok)
        return std::nullopt;
    const int elfClass = int(r.field(4, 1, &ok));
    if ((elfClass != kElfClass32 && elfClass != kElfClass64) || int(r.field(5, 1, &ok)) != hostElfData())
        return std::nullopt;
    const bool wide = elfClass == kElfClass64;
    const int word = wide ? 8 : 4;
    DynamicNeeds needs;
    needs.elfClass = elfClass;
    needs.machine = int(r.field(18, 2, &ok));
    const quint64 programHeaders = r.field(wide ? 32 : 28, word, &ok);
    const quint64 entrySize = r.field(wide ? 54 : 42, 2, &ok);
    const quint64 entries = r.field(wide ? 56 : 44, 2, &ok);
    if (!ok || entrySize < quint64(wide ? 56 : 32))
        return std::nullopt;

    struct Segment {
        quint64 offset, address, size;
    };
    std::vector<Segment> loads;
    std::optional<Segment> dynamic;
    for (quint64 i = 0; i < entries; ++i) {
        const quint64 at = programHeaders + i * entrySize;
        const quint64 type = r.field(at, 4, &ok);
        // 64-bit: type, flags, offset, address, physical address, size in file.
        // 32-bit: type, offset, address, physical address, size in file.
        const quint64 offset = r.field(at + (wide ? 8 : 4), word, &ok);
        const quint64 address = r.field(at + (wide ? 16 : 8), word, &ok);
        const quint64 size = r.field(at + (wide ? 32 : 16), word, &ok);
        if (!ok)
            return std::nullopt;
        if (type == kProgramLoad)
            loads.push_back({offset, address, size});
        else if (type == kProgramDynamic)
            dynamic = Segment{offset, address, size};
    }
    // A static program loads nothing.
    if (!dynamic)
        return std::nullopt;

    // The string table is named by its address once loaded.
    const auto fileOffset = [&](quint64 address) -> std::optional<quint64> {
        for (const Segment &s : loads) {
            if (address >= s.address && address - s.address < s.size)
                return s.offset + (address - s.address);
        }
        return std::nullopt;
    };
    std::vector<quint64> neededAt;
    std::optional<quint64> rpathAt;
    std::optional<quint64> runpathAt;
    quint64 stringsAddress = 0;
    quint64 stringsSize = 0;
    bool haveStrings = false;
    for (quint64 at = dynamic->offset; at + 2 * word <= dynamic->offset + dynamic->size; at += 2 * word) {
        const quint64 tag = r.field(at, word, &ok);
        const quint64 value = r.field(at + word, word, &ok);
        if (!ok)
            return std::nullopt;
        if (tag == kDynNull)
            break;
        switch (tag) {
        case kDynNeeded:
            neededAt.push_back(value);
            break;
        case kDynStringTable:
            stringsAddress = value;
            haveStrings = true;
            break;
        case kDynStringSize:
            stringsSize = value;
            break;
        case kDynRpath:
            rpathAt = value;
            break;
        case kDynRunpath:
            runpathAt = value;
            break;
        default:
            break;
        }
    }
    if (neededAt.empty() && !rpathAt && !runpathAt)
        return needs;
    const std::optional<quint64> strings = haveStrings ? fileOffset(stringsAddress) : std::nullopt;
    if (!strings)
        return std::nullopt;
    const quint64 end = stringsSize ? *strings + stringsSize : fileSize;
    const auto textAt = [&](quint64 offset) { return r.text(*strings + offset, end); };
    for (quint64 offset : neededAt) {
        const auto name = textAt(offset);
        if (!name)
            return std::nullopt;
        needs.needed << QFile::decodeName(*name);
    }
    if (rpathAt) {
        if (const auto text = textAt(*rpathAt))
            needs.rpath = splitPath(*text);
    }
    if (runpathAt) {
        if (const auto text = textAt(*runpathAt))
            needs.runpath = splitPath(*text);
    }
    return needs;
}

std::optional<DynamicNeeds> readDynamicNeedsOf(const QString &path)
{
    PagedFile file;
    if (!file.open(path))
        return std::nullopt;
    return parseDynamicNeeds(file, file.size());
}

} // namespace

Result<QStringList> unresolvedSharedLibraries(const QString &program, const QString &cacheFile)
{
    {
        QFile file(program);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            return fileError(program, file, errno, FileAccess::Read);
    }
    const auto top = readDynamicNeedsOf(program);
    if (!top)
        return QStringList{};
    // A program for another machine has nothing to resolve here.
    const auto own = readDynamicNeedsOf(QStringLiteral("/proc/self/exe"));
    if (own && (own->elfClass != top->elfClass || own->machine != top->machine))
        return QStringList{};

    MappedFile cacheBytes;
    LibraryCache cache;
    if (cacheBytes.open(cacheFile))
        cache = LibraryCache(cacheBytes.bytes());
    const QStringList defaults = defaultFolders(top->elfClass, top->machine);
    const QStringList environment = splitPath(qgetenv("LD_LIBRARY_PATH"));
    const QString programFolder = QFileInfo(program).absolutePath();
    const QString programPath = QFileInfo(program).absoluteFilePath();
    const QStringList programRpath = top->runpath.isEmpty() ? expandOrigin(top->rpath, programFolder) : QStringList{};

    QStringList missing;
    QSet<QString> met; // names looked for already
    std::deque<Loaded> queue{{programPath, *top}};
    while (!queue.empty()) {
        const Loaded object = std::move(queue.front());
        queue.pop_front();
        const QString origin = QFileInfo(object.path).absolutePath();
        // The loader's order: the object's own DT_RPATH (and the program's)
        // unless it has a DT_RUNPATH, LD_LIBRARY_PATH, its DT_RUNPATH, the
        // cache, the default folders.
        QStringList before;
        if (object.needs.runpath.isEmpty()) {
            before << expandOrigin(object.needs.rpath, origin);
            if (object.path != programPath)
                before << programRpath;
        }
        before << environment << expandOrigin(object.needs.runpath, origin);

        for (const QString &name : object.needs.needed) {
            if (met.contains(name))
                continue;
            met.insert(name);
            std::optional<Loaded> found;
            const auto tryPath = [&](const QString &path) {
                if (auto needs = needsOfLibrary(path, top->elfClass, top->machine)) {
                    found = Loaded{path, std::move(*needs)};
                    return true;
                }
                return false;
            };
            if (name.contains(QLatin1Char('/'))) {
                tryPath(QFileInfo(name).isRelative() ? QDir(origin).filePath(name) : name);
            } else {
                bool done = false;
                for (const QString &folder : before) {
                    if ((done = tryPath(QDir(folder).filePath(name))))
                        break;
                }
                if (!done) {
                    for (const QByteArray &path : cache.value(QFile::encodeName(name))) {
                        if ((done = tryPath(QFile::decodeName(path))))
                            break;
                    }
                }
                if (!done) {
                    for (const QString &folder : defaults) {
                        if (tryPath(QDir(folder).filePath(name)))
                            break;
                    }
                }
            }
            if (found)
                queue.push_back(std::move(*found));
            else
                missing << name;
        }
    }
    return missing;
}

} // namespace kv::setup
