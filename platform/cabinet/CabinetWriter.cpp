#include "platform/cabinet/CabinetWriter.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/WriteCalls.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::cabinet {

namespace {

// Sizes of the format's fixed records.
constexpr int kHeaderBytes = 36;
constexpr int kReserveFieldBytes = 4;
constexpr int kFolderBytes = 8;
constexpr int kFileFixedBytes = 16;
constexpr int kDataHeaderBytes = 8;
// A name longer than this is refused by readers.
constexpr int kMaxNameBytes = 255;
constexpr int kMaxReservedHeaderBytes = 60000;

// Header flags.
constexpr quint16 kFlagPrevious = 0x0001;
constexpr quint16 kFlagNext = 0x0002;
constexpr quint16 kFlagReserve = 0x0004;

// Folder numbers of a file whose data crosses a cabinet's edge.
constexpr quint16 kContinuedFromPrevious = 0xFFFD;
constexpr quint16 kContinuedToNext = 0xFFFE;
constexpr quint16 kContinuedBoth = 0xFFFF;

// File attributes.
constexpr quint16 kAttribReadOnly = 0x01;
constexpr quint16 kAttribArchive = 0x20;
constexpr quint16 kAttribExecutable = 0x40;
constexpr quint16 kAttribNameIsUtf8 = 0x80;

// Room a whole block leaves at least at the end of a limited cabinet: the
// next block's first part, with its record, must still fit.
constexpr qint64 kCabinetEndReserve = kDataHeaderBytes + 1;
// Room a block's compressed form may need beyond its data ("CK" and the
// deflate framing of a stored block).
constexpr int kBlockSlack = 4096;

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void putName(QByteArray &out, const QByteArray &name)
{
    out.append(name);
    out.append('\0');
}

// DOS date and time, as the format stores them, of a local time; times
// before 1980 (the first the format can hold) read as its first day.
std::pair<quint16, quint16> dosDateTime(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    if (!d.isValid() || d.year() < 1980)
        return {quint16((0 << 9) | (1 << 5) | 1), 0};
    const int year = std::min(d.year(), 2107) - 1980;
    return {quint16((year << 9) | (d.month() << 5) | d.day()),
            quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2))};
}

QString tooLongNameText(const QString &name)
{
    return QStringLiteral("The name \"%1\" is too long for a cabinet.").arg(name);
}

struct Source {
    QString path;
    QByteArray native; // the path's bytes; QFile::encodeName(path) unless told otherwise
    QByteArray storedName;
    qint64 size = 0;
    qint64 streamStart = 0; // where its bytes start in the stream of all files
    quint16 date = 0;
    quint16 time = 0;
    quint16 attribs = 0;
};

Error changedText(const QString &path, const QString &how)
{
    return Error{ErrFileAccess, QStringLiteral("The file \"%1\" became %2 while it was packed; pack it again when "
                                               "nothing writes to it.")
                                    .arg(QDir::toNativeSeparators(path), how)};
}

// The bytes of every file, one after the other, read a block's worth ahead.
class InputStream
{
public:
    explicit InputStream(const std::vector<Source> &sources) : m_sources(sources), m_buffer(kBlockBytes) {}

    // Tops up the look-ahead to a whole block or the end of the last file.
    Result<void> fill()
    {
        while (m_filled < kBlockBytes && m_next < m_sources.size()) {
            const Source &s = m_sources[m_next];
            if (!m_file.isOpen()) {
                // Opened by the path's bytes, which a name that is not UTF-8
                // needs.
                errno = 0;
                const int fd = ::open(s.native.constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    return fileError(s.path, errno, FileAccess::Read);
                if (!m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
                    ::close(fd);
                    return fileError(s.path, m_file, errno, FileAccess::Read);
                }
                if (const qint64 now = m_file.size(); now != s.size)
                    return changedText(s.path, now > s.size ? QStringLiteral("longer") : QStringLiteral("shorter"));
                m_left = s.size;
            }
            if (m_left == 0) {
                // A file that grew since it was measured would be cut short
                // without a word.
                char extra = 0;
                errno = 0;
                const qint64 more = m_file.read(&extra, 1);
                if (more < 0)
                    return fileError(s.path, m_file, errno, FileAccess::Read);
                m_file.close();
                if (more > 0)
                    return changedText(s.path, QStringLiteral("longer"));
                ++m_next;
                continue;
            }
            const qint64 want = std::min<qint64>(kBlockBytes - m_filled, m_left);
            errno = 0;
            const qint64 got = m_file.read(m_buffer.data() + m_filled, want);
            if (got < 0)
                return fileError(s.path, m_file, errno, FileAccess::Read);
            if (got == 0)
                return changedText(s.path, QStringLiteral("shorter"));
            m_filled += int(got);
            m_left -= got;
        }
        return {};
    }

    int available() const { return m_filled; }
    const char *data() const { return m_buffer.data(); }
    qint64 position() const { return m_position; }

    void consume(int n)
    {
        Q_ASSERT(n <= m_filled);
        if (n < m_filled)
            std::memmove(m_buffer.data(), m_buffer.data() + n, size_t(m_filled - n));
        m_filled -= n;
        m_position += n;
    }

private:
    const std::vector<Source> &m_sources;
    std::vector<char> m_buffer;
    int m_filled = 0;
    qint64 m_position = 0;
    size_t m_next = 0;
    qint64 m_left = 0;
    QFile m_file;
};

// Raw deflate of one block at a time, with the previous block as history.
class Deflater
{
public:
    Deflater() = default;
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    bool init(int level)
    {
        m_stream = {};
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return m_ready;
    }

    // Compresses `length` bytes into `out`, after "CK"; the size written, or
    // -1 when zlib fails.
    int compress(const char *history, int historyLength, const char *data, int length, char *out, int capacity)
    {
        if (deflateReset(&m_stream) != Z_OK)
            return -1;
        if (historyLength > 0
            && deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef *>(history), uInt(historyLength)) != Z_OK)
            return -1;
        out[0] = 'C';
        out[1] = 'K';
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(length);
        m_stream.next_out = reinterpret_cast<Bytef *>(out + 2);
        m_stream.avail_out = uInt(capacity - 2);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return -1;
        return capacity - int(m_stream.avail_out);
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// The size of a block written as one stored deflate block: "CK", the block's
// three header bits padded to a byte, its length and the length's complement.
constexpr int kStoredFraming = 2 + 1 + 4;

// Writes `data` into `out` as a deflate stream of one final stored block,
// after "CK"; the size written. Readers take it into their window like any
// other block, so the next block may refer back into it.
int storeBlock(const char *data, int length, char *out)
{
    out[0] = 'C';
    out[1] = 'K';
    out[2] = 0x01; // the last block of the stream, stored
    out[3] = char(length & 0xFF);
    out[4] = char((length >> 8) & 0xFF);
    out[5] = char(~length & 0xFF);
    out[6] = char((~length >> 8) & 0xFF);
    std::memcpy(out + kStoredFraming, data, size_t(length));
    return kStoredFraming + length;
}

quint64 load64(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether deflate would gain next to nothing on a block (a photograph's,
// a compressed or an encrypted file's bytes), told in a small part of what
// deflating it costs. Two signs must both say so:
// - its bytes are spread almost evenly over all 256 values, so a Huffman
//   code cannot make them much shorter: the collision entropy
//   -log2(sum p^2), which is never more than the Shannon entropy, is at
//   least 7.5 bits a byte. A JPEG photograph's blocks have 7.75 to 7.8
//   (deflate saves 0.5 to 1 % of them), a program's or text's 6 and less.
//   A quarter of the bytes is counted, 64 of every 256 spread over the
//   whole block: on bytes this even the estimate's spread is a hundredth
//   of the margin to the limit, and counting every byte was the largest
//   part of what packing photographs cost beyond reading and writing them;
// - back-references find little: 8-byte strings at every 64th position of
//   the history and the block are noted, and every position of eight
//   64-byte windows spread over the block is looked up. Any repeat of 72
//   bytes or more within deflate's reach that covers a window is found;
//   one found sends the block to deflate.
bool looksIncompressible(const char *history, int historyLength, const char *data, int length)
{
    constexpr int kSmallest = 4096;
    if (length < kSmallest)
        return false;
    quint32 counts[4][256] = {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    constexpr int kCounted = 64;
    constexpr int kEvery = 256;
    qint64 counted = 0;
    for (int start = 0; start + kCounted <= length; start += kEvery) {
        const unsigned char *piece = bytes + start;
        for (int i = 0; i < kCounted; i += 4) {
            ++counts[0][piece[i]];
            ++counts[1][piece[i + 1]];
            ++counts[2][piece[i + 2]];
            ++counts[3][piece[i + 3]];
        }
        counted += kCounted;
    }
    // sum p^2 estimated without the bias of a block's few bytes: the share
    // of pairs of distinct positions that hold the same value.
    quint64 pairs = 0;
    for (int v = 0; v < 256; ++v) {
        const quint64 c = quint64(counts[0][v]) + counts[1][v] + counts[2][v] + counts[3][v];
        if (c > 1)
            pairs += c * (c - 1);
    }
    const double n = double(counted);
    if (double(pairs) > n * (n - 1) * 0.0055243) // 2^-7.5
        return false;

    constexpr int kStride = 64;
    // The farthest zlib's deflate looks back (its window less the look-ahead
    // it keeps).
    constexpr int kDeflateReach = 32768 - 262;
    constexpr int kTableBits = 11;
    struct Slot {
        quint64 key = 0;
        int position = INT_MIN; // in the block; history before it is negative
    };
    Slot table[1 << kTableBits];
    const auto slotOf = [](quint64 key) {
        return int((key * 0x9E3779B97F4A7C15ull) >> (64 - kTableBits));
    };
    for (int p = 0; p + 8 <= historyLength; p += kStride) {
        const quint64 key = load64(history + p);
        table[slotOf(key)] = {key, p - historyLength};
    }
    for (int p = 0; p + 8 <= length; p += kStride) {
        const quint64 key = load64(data + p);
        table[slotOf(key)] = {key, p};
    }
    constexpr int kWindows = 8;
    for (int w = 0; w < kWindows; ++w) {
        const int start = int(qint64(length - kStride - 8) * w / (kWindows - 1));
        for (int p = start; p < start + kStride; ++p) {
            const quint64 key = load64(data + p);
            const Slot &slot = table[slotOf(key)];
            if (slot.key == key && slot.position != INT_MIN && slot.position != p
                && std::abs(slot.position - p) <= kDeflateReach)
                return false;
        }
    }
    return true;
}

// One file's record in one cabinet.
struct CabinetFile {
    size_t source = 0;
    int folder = 0; // index among the cabinet's folders
    quint32 offset = 0;
    bool fromPrevious = false;
    bool toNext = false;
};

struct CabinetFolder {
    qint64 dataStart = 0; // in the cabinet's data area
    int blocks = 0;
};

// The data of a cabinet of a limited set, held until the cabinet's tables
// are known: a file without a name in the cabinet's folder, which goes with
// the run however it ends (where the file system cannot make one, a file
// named and removed at once). Written without a buffer, so a write the disk
// refuses fails at that write; each failure is an errno.
class SpillFile
{
public:
    SpillFile() = default;
    ~SpillFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    int open(const QString &folder)
    {
        const QByteArray where = QFile::encodeName(folder);
        m_fd = ::open(where.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        QByteArray name = where + "/.cabinet-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return errno;
        ::unlink(name.constData());
        return 0;
    }
    int write(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            data += n;
            size -= n;
        }
        return 0;
    }
    int rewind() { return ::lseek(m_fd, 0, SEEK_SET) == 0 ? 0 : errno; }
    // The bytes read, 0 at the end, -1 with errno set.
    qint64 read(char *into, qint64 size)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, into, size_t(size));
            if (n >= 0 || errno != EINTR)
                return n;
        }
    }

private:
    int m_fd = -1;
};

class SetWriter
{
public:
    SetWriter(std::vector<Source> sources, const CabinetSetLayout &layout)
        : m_sources(std::move(sources)), m_layout(layout), m_input(m_sources), m_out(kBlockBytes + kBlockSlack),
          m_history(kBlockBytes)
    {
    }

    Result<std::vector<WrittenCabinet>> run();

private:
    // The layout's answers, asked once per cabinet: the room check asks
    // for every block.
    const QString &cabinetPath(int n) const
    {
        auto it = m_paths.find(n);
        if (it == m_paths.end())
            it = m_paths.insert(n, m_layout.cabinetPath(n));
        return *it;
    }
    QString cabinetName(int n) const { return QFileInfo(cabinetPath(n)).fileName(); }
    QByteArray diskName(int n) const { return m_layout.diskName ? m_layout.diskName(n).toUtf8() : QByteArray(); }
    bool cabinetExists(int n) const { return !cabinetPath(n).isEmpty(); }
    int namesBytes(int n) const { return int(cabinetName(n).toUtf8().size() + 1 + diskName(n).size() + 1); }
    // The header's size without folders and files; `withNext` counts the
    // next cabinet's names, which a full cabinet will carry.
    qint64 headerBytes(bool withNext) const;
    qint64 cabinetBytes() const
    {
        return headerBytes(cabinetExists(m_number + 1)) + qint64(m_folders.size()) * kFolderBytes + m_tableBytes
               + m_dataBytes;
    }
    qint64 fileRecordBytes(size_t source) const { return kFileFixedBytes + m_sources[source].storedName.size() + 1; }

    // How each cabinet is written: flushed to the disk before it takes its
    // name, unless the layout leaves that to its caller.
    platform::WriteOptions writeOptions() const { return {.sync = m_layout.sync}; }
    Result<void> startCabinet();
    Result<void> closeCabinet(bool last);
    Result<void> startFolder();
    void enterFile(size_t source, bool fromPrevious);
    // The files not yet entered whose data starts within the stream up to `end`.
    size_t filesStartingBefore(qint64 end) const;
    // Writes one data record of the current folder.
    Result<void> writePart(const char *compressed, int bytes, int uncompressed);
    // Lists the files that start in the block at `position` and writes the
    // block compressed in m_out, splitting it across cabinets when it does
    // not fit.
    Result<void> placeBlock(qint64 position, int length, int compressedLength, size_t entered);
    Error fail(Error error);

    std::vector<Source> m_sources;
    const CabinetSetLayout &m_layout;
    InputStream m_input;
    Deflater m_deflater;
    std::vector<char> m_out;
    std::vector<char> m_history;
    int m_historyLength = 0;

    // Folder breaks forced by the folder size limit: stream positions.
    std::vector<qint64> m_breaks;
    size_t m_nextBreak = 0;
    qint64 m_folderStart = 0; // stream position where the current folder began
    bool m_folderOpen = false; // whether the current folder has a record in this cabinet
    size_t m_nextFile = 0; // the first file not yet entered
    // Where the files a cabinet continues from the one before end: the
    // continued folder ends there.
    std::optional<qint64> m_continuedEnd;

    // The cabinet being made.
    int m_number = 0;
    std::unique_ptr<SpillFile> m_spill;
    // A cabinet without a size limit is the only one of its set, and its
    // tables are known before its data: the data goes straight into the
    // cabinet, after the room its tables take, never through a spill file.
    std::unique_ptr<platform::FileWriter> m_direct;
    qint64 m_directTables = 0;
    qint64 m_handedToDisk = 0; // the direct cabinet's bytes before this are being written out
    QByteArray m_record;
    std::vector<CabinetFolder> m_folders;
    std::vector<CabinetFile> m_files;
    qint64 m_tableBytes = 0;
    qint64 m_dataBytes = 0;

    std::vector<WrittenCabinet> m_written;
    mutable QHash<int, QString> m_paths;
    quint16 m_setId = 0;
};

qint64 SetWriter::headerBytes(bool withNext) const
{
    qint64 bytes = kHeaderBytes;
    if (m_layout.reservedHeaderBytes > 0)
        bytes += kReserveFieldBytes + m_layout.reservedHeaderBytes;
    if (m_number > 1)
        bytes += namesBytes(m_number - 1);
    if (withNext)
        bytes += namesBytes(m_number + 1);
    return bytes;
}

Error SetWriter::fail(Error error)
{
    // The run's cabinets belong together; a set missing its end is of no use.
    for (const WrittenCabinet &c : m_written)
        QFile::remove(c.path);
    m_written.clear();
    return error;
}

Result<void> SetWriter::startCabinet()
{
    ++m_number;
    const QString path = cabinetPath(m_number);
    if (path.isEmpty())
        return Error{ErrFileAccess,
                     QStringLiteral("The files need more than %1 cabinet(s) of at most %2 bytes, and the cabinet "
                                    "name has no place for a number.")
                         .arg(m_number - 1)
                         .arg(m_layout.maxCabinetBytes)};
    // Each disk's folder is made when its cabinet is; the data waits in a
    // file beside the cabinet until the cabinet's tables are known.
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    if (m_layout.maxCabinetBytes <= 0) {
        m_direct = std::make_unique<platform::FileWriter>(path, writeOptions());
        if (auto opened = m_direct->open(); !opened)
            return opened;
        m_directTables = headerBytes(false) + qint64(m_breaks.size() + 1) * kFolderBytes;
        for (size_t i = 0; i < m_sources.size(); ++i)
            m_directTables += fileRecordBytes(i);
        if (auto moved = m_direct->seek(m_directTables); !moved)
            return moved;
        m_handedToDisk = m_directTables;
    } else {
        m_spill = std::make_unique<SpillFile>();
        if (const int cause = m_spill->open(folder))
            return fileError(path, cause, FileAccess::Write);
    }
    m_folders.clear();
    m_files.clear();
    m_tableBytes = 0;
    m_dataBytes = 0;
    m_folderOpen = false;
    return {};
}

Result<void> SetWriter::startFolder()
{
    if (m_folders.size() >= 0xFFFF)
        return Error{ErrFileAccess, QStringLiteral("Too many folders for one cabinet.")};
    m_folders.push_back({m_dataBytes, 0});
    m_folderOpen = true;
    return {};
}

void SetWriter::enterFile(size_t source, bool fromPrevious)
{
    CabinetFile f;
    f.source = source;
    f.folder = int(m_folders.size()) - 1;
    f.offset = quint32(m_sources[source].streamStart - m_folderStart);
    f.fromPrevious = fromPrevious;
    m_files.push_back(f);
    m_tableBytes += fileRecordBytes(source);
}

size_t SetWriter::filesStartingBefore(qint64 end) const
{
    size_t i = m_nextFile;
    while (i < m_sources.size()) {
        const Source &s = m_sources[i];
        if (s.streamStart < end)
            ++i;
        else
            break;
    }
    return i;
}

Result<void> SetWriter::writePart(const char *compressed, int bytes, int uncompressed)
{
    QByteArray &record = m_record;
    record.clear();
    QByteArray sizes;
    put16(sizes, quint16(bytes));
    put16(sizes, quint16(uncompressed));
    const quint32 sum = blockChecksum(sizes.constData(), 4, blockChecksum(compressed, bytes, 0));
    put32(record, sum);
    record.append(sizes);
    record.append(compressed, bytes);
    if (m_direct) {
        if (auto written = m_direct->write(record); !written)
            return written;
    } else {
        // The spill file's writes are the cabinet's: they ask the write seam
        // as the cabinet's own do, and a refusal names the cabinet.
        if (const int cause = platform::writecalls::injected(platform::writecalls::Step::Write, cabinetPath(m_number)))
            return fileError(cabinetPath(m_number), cause, FileAccess::Write);
        if (const int cause = m_spill->write(record.constData(), record.size()))
            return fileError(cabinetPath(m_number), cause, FileAccess::Write);
    }
    m_dataBytes += record.size();
    // A synced cabinet is flushed to the disk before it is given its name;
    // the disk starts on what is written a few megabytes at a time, while
    // the rest is read and packed, so that flush waits only for the last of
    // it. Only a start: its errors are the flush's to report.
    constexpr qint64 kHandOverBytes = 8 << 20;
    if (m_direct && m_layout.sync && m_direct->pos() - m_handedToDisk >= kHandOverBytes) {
        const qint64 end = m_direct->pos();
        static_cast<void>(::sync_file_range(m_direct->handle(), m_handedToDisk, end - m_handedToDisk,
                                            SYNC_FILE_RANGE_WRITE));
        m_handedToDisk = end;
    }
    ++m_folders.back().blocks;
    return {};
}

Result<void> SetWriter::placeBlock(qint64 position, int length, int compressedLength, size_t entered)
{
    if (!m_folderOpen) {
        if (auto r = startFolder(); !r)
            return r;
    }
    for (size_t i = m_nextFile; i < entered; ++i)
        enterFile(i, false);
    if (m_files.size() > 0xFFFF)
        return Error{ErrFileAccess, QStringLiteral("Too many files for one cabinet.")};
    m_nextFile = entered;

    const char *data = m_out.data();
    int left = compressedLength;
    const qint64 limit = m_layout.maxCabinetBytes;
    for (;;) {
        const qint64 room = limit - cabinetBytes() - kDataHeaderBytes;
        if (limit <= 0 || left + kCabinetEndReserve <= room) {
            if (auto r = writePart(data, left, length); !r)
                return r;
            break;
        }
        // The block does not fit: its first part ends this cabinet (an
        // uncompressed size of 0 marks it) and the rest opens the next one,
        // where its folder continues.
        if (room < 1)
            return Error{ErrFileAccess,
                         QStringLiteral("A cabinet of at most %1 bytes has no room for data.").arg(limit)};
        const int part = int(std::min<qint64>(room, left - 1));
        if (auto r = writePart(data, part, 0); !r)
            return r;
        data += part;
        left -= part;
        // Every file whose bytes are not whole before this block is listed
        // again at the head of the next cabinet, in the same order; readers
        // join the two folders by these lists.
        std::vector<size_t> continued;
        qint64 continuedEnd = position;
        bool inTail = false;
        for (CabinetFile &f : m_files) {
            const Source &s = m_sources[f.source];
            inTail = inTail || s.streamStart + s.size > position || s.streamStart >= position;
            if (inTail) {
                f.toNext = true;
                continued.push_back(f.source);
                continuedEnd = std::max(continuedEnd, s.streamStart + s.size);
            }
        }
        if (auto r = closeCabinet(false); !r)
            return r;
        if (auto r = startCabinet(); !r)
            return r;
        if (auto r = startFolder(); !r)
            return r;
        for (size_t source : continued)
            enterFile(source, true);
        // Readers take a continued folder to hold only the files it
        // continues: the next file starts a folder of its own.
        m_continuedEnd = continuedEnd;
    }
    // The next block of the folder may refer back into this one. Only a
    // whole block ever is such history: a short block always ends its
    // folder. It stops where the files run out, at a folder break, or where
    // the files a cabinet continues end (each closing the folder before the
    // next block), or at the start of a file whose record did not fit in
    // this cabinet, and that file's block, which needs the same record and
    // finds less room, opens the next cabinet and with it a folder of its
    // own. Every new folder starts without history.
    std::memcpy(m_history.data(), m_input.data(), size_t(length));
    m_historyLength = length;
    return {};
}

Result<void> SetWriter::closeCabinet(bool last)
{
    const int n = m_number;
    const bool next = !last;
    const qint64 header = headerBytes(next);
    const qint64 folders = qint64(m_folders.size()) * kFolderBytes;
    const qint64 total = header + folders + m_tableBytes + m_dataBytes;

    QByteArray head;
    head.reserve(int(header + folders + m_tableBytes));
    head.append("MSCF", 4);
    put32(head, 0);
    put32(head, quint32(total));
    put32(head, 0);
    put32(head, quint32(header + folders));
    put32(head, 0);
    head.append(char(3)); // format version 1.3
    head.append(char(1));
    put16(head, quint16(m_folders.size()));
    put16(head, quint16(m_files.size()));
    quint16 flags = 0;
    if (n > 1)
        flags |= kFlagPrevious;
    if (next)
        flags |= kFlagNext;
    if (m_layout.reservedHeaderBytes > 0)
        flags |= kFlagReserve;
    put16(head, flags);
    put16(head, m_setId);
    put16(head, quint16(n - 1));
    if (m_layout.reservedHeaderBytes > 0) {
        put16(head, quint16(m_layout.reservedHeaderBytes));
        head.append(char(0)); // no reserve per folder
        head.append(char(0)); // nor per block
        head.append(QByteArray(m_layout.reservedHeaderBytes, '\0'));
    }
    if (n > 1) {
        putName(head, cabinetName(n - 1).toUtf8());
        putName(head, diskName(n - 1));
    }
    if (next) {
        putName(head, cabinetName(n + 1).toUtf8());
        putName(head, diskName(n + 1));
    }
    Q_ASSERT(head.size() == header);

    const quint16 compression = m_layout.compression == Compression::MsZip ? 1 : 0;
    for (const CabinetFolder &f : m_folders) {
        put32(head, quint32(header + folders + m_tableBytes + f.dataStart));
        put16(head, quint16(f.blocks));
        put16(head, compression);
    }
    WrittenCabinet written;
    written.path = cabinetPath(n);
    written.setId = m_setId;
    for (const CabinetFile &f : m_files) {
        const Source &s = m_sources[f.source];
        put32(head, quint32(s.size));
        put32(head, f.offset);
        quint16 folder = quint16(f.folder);
        if (f.fromPrevious && f.toNext)
            folder = kContinuedBoth;
        else if (f.fromPrevious)
            folder = kContinuedFromPrevious;
        else if (f.toNext)
            folder = kContinuedToNext;
        put16(head, folder);
        put16(head, s.date);
        put16(head, s.time);
        put16(head, s.attribs);
        putName(head, s.storedName);
        written.names.append(QString::fromUtf8(s.storedName));
    }

    if (m_direct) {
        // The tables go into the room left for them before the data.
        platform::FileWriter &out = *m_direct;
        if (head.size() != m_directTables)
            return Error{ErrFileAccess, QStringLiteral("The cabinet \"%1\" could not be written: its tables came out "
                                                       "%2 bytes, not %3.")
                                            .arg(QDir::toNativeSeparators(written.path))
                                            .arg(head.size())
                                            .arg(m_directTables)};
        if (auto moved = out.seek(0); !moved)
            return moved;
        if (auto put = out.write(head); !put)
            return put;
        if (auto committed = out.commit(); !committed)
            return committed;
        m_direct.reset();
        written.bytes = total;
        m_written.push_back(std::move(written));
        return {};
    }
    platform::FileWriter out(written.path, writeOptions());
    if (auto opened = out.open(); !opened)
        return opened;
    if (auto put = out.write(head); !put)
        return put;
    if (const int cause = m_spill->rewind())
        return fileError(written.path, cause, FileAccess::Read);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 got = m_spill->read(buffer.data(), qint64(buffer.size()));
        if (got < 0)
            return fileError(written.path, errno, FileAccess::Read);
        if (got == 0)
            break;
        if (auto put = out.write(buffer.data(), got); !put)
            return put;
    }
    if (auto committed = out.commit(); !committed)
        return committed;
    m_spill.reset();
    written.bytes = total;
    m_written.push_back(std::move(written));
    return {};
}

Result<std::vector<WrittenCabinet>> SetWriter::run()
{
    if (m_sources.empty())
        return std::vector<WrittenCabinet>{};
    m_setId = m_layout.setId;
    while (m_setId == 0)
        m_setId = quint16(QRandomGenerator::system()->generate() & 0xFFFF);
    if (m_layout.reservedHeaderBytes < 0 || m_layout.reservedHeaderBytes > kMaxReservedHeaderBytes)
        return Error{ErrFileAccess, QStringLiteral("A cabinet cannot reserve %1 bytes in its header.")
                                        .arg(m_layout.reservedHeaderBytes)};
    if (m_layout.compression == Compression::MsZip && !m_deflater.init(std::clamp(m_layout.level, 1, 9)))
        return Error{ErrFileAccess, QStringLiteral("The compressor could not be started.")};

    // Folders break where the next file would make one too large to read.
    {
        qint64 folderStart = 0;
        for (const Source &s : m_sources) {
            if (s.size > kMaxFolderBytes)
                return Error{ErrFileAccess, QStringLiteral("The file \"%1\" is too large for a cabinet.")
                                                .arg(QDir::toNativeSeparators(s.path))};
            if (s.streamStart + s.size - folderStart > kMaxFolderBytes) {
                m_breaks.push_back(s.streamStart);
                folderStart = s.streamStart;
            }
        }
    }

    if (auto r = startCabinet(); !r)
        return fail(r.error());
    const qint64 limit = m_layout.maxCabinetBytes;

    for (;;) {
        if (auto r = m_input.fill(); !r)
            return fail(r.error());
        const qint64 position = m_input.position();
        if (m_nextBreak < m_breaks.size() && m_breaks[m_nextBreak] == position) {
            ++m_nextBreak;
            m_folderOpen = false;
        }
        if (m_continuedEnd && *m_continuedEnd == position) {
            m_continuedEnd.reset();
            m_folderOpen = false;
        }
        if (!m_folderOpen) {
            m_folderStart = position;
            m_historyLength = 0;
        }
        int length = m_input.available();
        if (m_nextBreak < m_breaks.size())
            length = int(std::min<qint64>(length, m_breaks[m_nextBreak] - position));
        if (m_continuedEnd)
            length = int(std::min<qint64>(length, *m_continuedEnd - position));

        if (length == 0) {
            // Only files without data are left; they go where the stream ends.
            const size_t end = m_sources.size();
            qint64 need = (m_folderOpen ? 0 : kFolderBytes);
            for (size_t i = m_nextFile; i < end; ++i)
                need += fileRecordBytes(i);
            if (limit > 0 && cabinetBytes() + need > limit && !m_files.empty()) {
                if (auto r = closeCabinet(false); !r)
                    return fail(r.error());
                if (auto r = startCabinet(); !r)
                    return fail(r.error());
            }
            if (!m_folderOpen) {
                if (auto r = startFolder(); !r)
                    return fail(r.error());
            }
            for (size_t i = m_nextFile; i < end; ++i)
                enterFile(i, false);
            m_nextFile = end;
            break;
        }

        // A whole block when the cabinet has room for it (and for the start
        // of another); split across two cabinets when only its file records
        // fit; with fewer files in it when not even those do; and when the
        // block starts a file that cannot be listed here, the cabinet ends.
        bool placed = false;
        for (;;) {
            const size_t entered = filesStartingBefore(position + length);
            qint64 extra = kDataHeaderBytes + (m_folderOpen ? 0 : kFolderBytes);
            for (size_t i = m_nextFile; i < entered; ++i)
                extra += fileRecordBytes(i);
            int size = length;
            if (m_layout.compression == Compression::MsZip) {
                // A block deflate cannot shrink is stored, and one that
                // plainly would not shrink is never handed to deflate.
                if (looksIncompressible(m_history.data(), m_historyLength, m_input.data(), length)) {
                    size = storeBlock(m_input.data(), length, m_out.data());
                } else {
                    size = m_deflater.compress(m_history.data(), m_historyLength, m_input.data(), length,
                                               m_out.data(), int(m_out.size()));
                    if (size < 0)
                        return fail(Error{ErrFileAccess, QStringLiteral("The compressor failed.")});
                    if (size >= kStoredFraming + length)
                        size = storeBlock(m_input.data(), length, m_out.data());
                }
            } else {
                std::memcpy(m_out.data(), m_input.data(), size_t(length));
            }
            if (limit <= 0 || cabinetBytes() + extra + size + kCabinetEndReserve <= limit
                || cabinetBytes() + extra + 1 <= limit) {
                if (auto r = placeBlock(position, length, size, entered); !r)
                    return fail(r.error());
                placed = true;
                break;
            }
            if (entered > m_nextFile && m_sources[entered - 1].streamStart > position) {
                length = int(m_sources[entered - 1].streamStart - position);
                continue;
            }
            break;
        }
        if (!placed) {
            if (m_dataBytes == 0)
                return fail(Error{ErrFileAccess, QStringLiteral("A cabinet of at most %1 bytes has no room for data.")
                                                     .arg(limit)});
            // The stream is at a file's start: the next cabinet begins a
            // folder of its own.
            if (auto r = closeCabinet(false); !r)
                return fail(r.error());
            if (auto r = startCabinet(); !r)
                return fail(r.error());
            continue;
        }
        m_input.consume(length);
        if (m_layout.progress)
            m_layout.progress(m_input.position());
    }

    if (auto r = closeCabinet(true); !r)
        return fail(r.error());
    return std::move(m_written);
}

} // namespace

quint32 blockChecksum(const char *data, int length, quint32 seed)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    quint32 sum = seed;
    int words = length / 4;
    // The words are little-endian: two at a time in one 8-byte load, folded
    // at the end (on a little-endian machine).
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        quint64 pairs = 0;
        for (; words >= 2; words -= 2, p += 8)
            pairs ^= load64(reinterpret_cast<const char *>(p));
        sum ^= quint32(pairs) ^ quint32(pairs >> 32);
    }
    while (words-- > 0) {
        sum ^= quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        p += 4;
    }
    // The one to three bytes left are taken first byte highest.
    quint32 tail = 0;
    switch (length % 4) {
    case 3:
        tail |= quint32(*p++) << 16;
        [[fallthrough]];
    case 2:
        tail |= quint32(*p++) << 8;
        [[fallthrough]];
    case 1:
        tail |= quint32(*p);
        break;
    default:
        break;
    }
    return sum ^ tail;
}

Result<std::vector<WrittenCabinet>> writeCabinets(const std::vector<CabinetEntry> &entries,
                                                   const CabinetSetLayout &layout)
{
    std::vector<Source> sources;
    sources.reserve(entries.size());
    qint64 stream = 0;
    for (const CabinetEntry &e : entries) {
        Source s;
        s.path = e.sourcePath;
        s.native = e.nativeSourcePath.isEmpty() ? QFile::encodeName(e.sourcePath) : e.nativeSourcePath;
        struct stat info {};
        if (::stat(s.native.constData(), &info) != 0)
            return fileError(e.sourcePath, errno, FileAccess::Read);
        if (!S_ISREG(info.st_mode))
            return Error{ErrFileAccess, notRegularFileText(e.sourcePath)};
        bool ascii = true;
        for (QChar c : e.name) {
            if (c.unicode() >= 0x80)
                ascii = false;
        }
        s.storedName = e.name.toUtf8();
        if (s.storedName.isEmpty() || s.storedName.size() > kMaxNameBytes)
            return Error{ErrFileAccess, tooLongNameText(e.name)};
        s.size = info.st_size;
        s.streamStart = stream;
        stream += s.size;
        const auto [date, time] = dosDateTime(QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec));
        s.date = date;
        s.time = time;
        s.attribs = kAttribArchive;
        if (!(info.st_mode & S_IWUSR))
            s.attribs |= kAttribReadOnly;
        if (info.st_mode & S_IXUSR)
            s.attribs |= kAttribExecutable;
        if (!ascii)
            s.attribs |= kAttribNameIsUtf8;
        sources.push_back(std::move(s));
    }
    SetWriter writer(std::move(sources), layout);
    return writer.run();
}

} // namespace kv::cabinet
