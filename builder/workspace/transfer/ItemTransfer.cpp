#include "builder/workspace/transfer/ItemTransfer.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/TextColumns.h"
#include "builder/workspace/transfer/ParseString.h"
#include "platform/Files.h"
#include "builder/workspace/transfer/TextEncoding.h"
#include "platform/FileErrors.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QStringDecoder>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kv::transfer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLineBreakEscape = QStringLiteral("<BR>");
const QString kDelimiterEscape = QStringLiteral("@*@");
const QString kCategoryPrefix = QStringLiteral("Category Name = ");
const QString kDelimiterPrefix = QStringLiteral("Delimiter = ");

const QString kItemTable = QStringLiteral("ItemMaster");

// Field positions run 3 to 28 for the item table's 31 fields.
constexpr int kRangeSize = 26;

bool isChecked(const CheckedFields &checked, int position)
{
    const int index = position - kFirstField;
    return index >= 0 && std::size_t(index) < checked.size() && checked[std::size_t(index)];
}

// Blanks here are space characters only.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// A text value as its cell shows it: CR LF inside it as "<BR>", the
// delimiter as "@*@"; an empty one blank.
QString escapedText(QString text, QChar delimiter)
{
    if (text.isEmpty())
        return QStringLiteral(" ");
    text.replace(kCrLf, kLineBreakEscape);
    text.replace(delimiter, kDelimiterEscape);
    return text;
}

// The export's bytes, made a row at a time into one buffer that is handed
// on whenever it holds a block, so that neither the rows nor the file are
// ever held whole. Values are encoded from the engine's own UTF-8, without
// a QString on the way, wherever that gives the same bytes.
class ExportEncoder
{
public:
    static constexpr std::size_t kBlockBytes = std::size_t(64) << 10;

    explicit ExportEncoder(QChar delimiter)
        : m_delimiter(delimiter),
          m_delimiterUtf8(QString(delimiter).toUtf8().toStdString()),
          m_asciiDelimiter(delimiter.unicode() < 0x80),
          // The bytes are escaped in one pass, which gives what the text's
          // two replacements in turn give unless the delimiter is a CR or a
          // character of "<BR>".
          m_bytesEscaped(m_asciiDelimiter && !QByteArrayView("\r<BR>").contains(char(delimiter.unicode())))
    {
        m_out.reserve(kBlockBytes + kBlockBytes / 4);
    }

    void appendText(const QString &text) { append(text.toUtf8()); }
    void appendLineEnd() { m_out.append("\r\n", 2); }
    void appendDelimiter()
    {
        if (m_asciiDelimiter)
            m_out.push_back(char(m_delimiter.unicode()));
        else
            m_out.append(m_delimiterUtf8);
    }
    void appendBlank() { m_out.push_back(' '); }

    void appendCell(const db::RowReader &rows, int column, db::FieldType type)
    {
        if (rows.isNull(column)) {
            appendBlank();
            return;
        }
        switch (type) {
        case db::FieldType::Boolean:
            append(rows.integer(column) != 0 ? QByteArrayView("True") : QByteArrayView("False"));
            return;
        case db::FieldType::Double: {
            char text[kFormattedNumberBytes];
            m_out.append(text, std::size_t(FormatNumberTo(rows.real(column), text)));
            return;
        }
        case db::FieldType::AutoNumber:
        case db::FieldType::Long:
        case db::FieldType::Integer: {
            // A Long is 32 bits wide, as every reader of the field takes it.
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, int(rows.integer(column))).ptr;
            m_out.append(digits, std::size_t(end - digits));
            return;
        }
        case db::FieldType::Binary:
            appendBlank();
            return;
        case db::FieldType::Text:
        case db::FieldType::Memo:
            appendTextCell(rows.utf8(column));
            return;
        }
    }

    std::size_t size() const { return m_out.size(); }
    bool full() const { return m_out.size() >= kBlockBytes; }
    QByteArrayView bytes() const { return QByteArrayView(m_out.data(), qsizetype(m_out.size())); }
    // Emptied for the next block; the memory a very long row took is given
    // back.
    void clear()
    {
        m_out.clear();
        if (m_out.capacity() > 4 * kBlockBytes) {
            m_out.shrink_to_fit();
            m_out.reserve(kBlockBytes + kBlockBytes / 4);
        }
    }

private:
    void append(QByteArrayView bytes) { m_out.append(bytes.data(), std::size_t(bytes.size())); }

    void appendTextCell(QByteArrayView utf8)
    {
        // Bytes that are not valid UTF-8 are written as the text a QString
        // makes of them (U+FFFD for what cannot be read; a leading byte
        // order mark dropped), as every reader of the field sees them; so is
        // every text where the escapes cannot be made on the bytes.
        if (!m_bytesEscaped || utf8.startsWith("\xEF\xBB\xBF") || !isValidUtf8(utf8)) {
            append(escapedText(QString::fromUtf8(utf8), m_delimiter).toUtf8());
            return;
        }
        if (utf8.isEmpty()) {
            appendBlank();
            return;
        }
        // A CR or an ASCII delimiter byte is never part of a longer UTF-8
        // sequence, so the bytes are escaped as the text would be.
        const char d = char(m_delimiter.unicode());
        const char *p = utf8.data();
        const char *const end = p + utf8.size();
        while (p < end) {
            const char *q = p;
            while (q < end && *q != d && *q != '\r')
                ++q;
            m_out.append(p, std::size_t(q - p));
            if (q == end)
                break;
            if (*q == d) {
                m_out.append("@*@", 3);
                p = q + 1;
            } else if (q + 1 < end && q[1] == '\n') {
                m_out.append("<BR>", 4);
                p = q + 2;
            } else {
                m_out.push_back('\r');
                p = q + 1;
            }
        }
    }

    QChar m_delimiter;
    std::string m_delimiterUtf8;
    bool m_asciiDelimiter;
    bool m_bytesEscaped;
    std::string m_out;
};

} // namespace

int lastExportedField(int fieldCount)
{
    return fieldCount - 3;
}

QString ItemFieldCaption(int position)
{
    switch (position) {
    case 3: return QStringLiteral("Item Name");
    case 4: return QStringLiteral("Item Details");
    case 5: return QStringLiteral("Item Text");
    case 6: return QStringLiteral("Item No");
    case 7: return QStringLiteral("Price");
    case 8: return QStringLiteral("Image Option");
    case 9: return QStringLiteral("Image File");
    case 10: return QStringLiteral("Image Display Option");
    case 11: return QStringLiteral("Shipping Base Coast");
    case 12: return QStringLiteral("Discount ");
    case 13: return QStringLiteral("HTML Page Title");
    case 14: return QStringLiteral("HTML Page Description");
    case 15: return QStringLiteral("HTML Page Keywords");
    case 18: return QStringLiteral("MultiMedia Audio File Name");
    case 21: return QStringLiteral("Multimedia Audio Button Label");
    case 22: return QStringLiteral("Multimedia Audio Show Player");
    case 23: return QStringLiteral("MultiMedia Video File Name");
    case 26: return QStringLiteral("Multimedia Video Button Label");
    case 27: return QStringLiteral("Multimedia Video Show Player");
    case 28: return QStringLiteral("Multimedia Video Full Screen");
    default: return QString();
    }
}

bool isOfferedField(const QString &name, db::FieldType type)
{
    return type != db::FieldType::Binary && name != QLatin1String("DisplayOption")
           && !name.endsWith(QLatin1String("Type"), Qt::CaseSensitive);
}

bool isNeverExported(int position)
{
    static constexpr std::array<int, 7> offsets{7, 13, 14, 16, 17, 21, 22};
    const int offset = position - kFirstField;
    return std::find(offsets.begin(), offsets.end(), offset) != offsets.end();
}

std::vector<FieldChoice> fieldChoices(db::Database &db)
{
    std::vector<FieldChoice> choices;
    const auto &columns = db.tableColumns(kItemTable);
    const int last = lastExportedField(int(columns.size()));
    for (int p = kFirstField; p <= last; ++p) {
        const auto &column = columns[std::size_t(p)];
        if (isOfferedField(column.name, column.type))
            choices.push_back({p, ItemFieldCaption(p)});
    }
    return choices;
}

CheckedFields allChecked()
{
    return CheckedFields(kRangeSize, true);
}

// --- Export ------------------------------------------------------------------

int countCategoryItems(db::Database &db, int categoryCode)
{
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"), {categoryCode});
    return n ? n->toInt() : 0;
}

Result<void> writeExportText(db::Database &db, int categoryCode, const QString &categoryName, QChar delimiter,
                             const CheckedFields &checked, const ExportBlockWriter &write)
{
    const auto &columns = db.tableColumns(kItemTable);
    if (columns.empty())
        return db.lastError();
    const int last = lastExportedField(int(columns.size()));
    const QString d(delimiter);

    // Only the fields that can hold a value are read; pictures and sounds stay
    // in the database.
    QStringList selected{QStringLiteral("\"%1\"").arg(columns[0].name)};
    std::vector<int> columnOf(columns.size(), -1);
    for (int p = kFirstField; p <= last; ++p) {
        const auto &c = columns[std::size_t(p)];
        if (c.type != db::FieldType::Binary && !isNeverExported(p) && isChecked(checked, p)) {
            columnOf[std::size_t(p)] = int(selected.size());
            selected << QStringLiteral("\"%1\"").arg(c.name);
        }
    }

    ExportEncoder out(delimiter);
    QString head = kCategoryPrefix + categoryName + kCrLf;
    head += kDelimiterPrefix + (delimiter == QLatin1Char('\t') ? QStringLiteral("TAB") : d) + kCrLf;
    head += columns[0].name;
    for (int p = kFirstField; p <= last; ++p)
        head += d + columns[std::size_t(p)].name;
    head += kCrLf;
    out.appendText(head);

    // rowid order, which is the order the category's rows have always come in.
    const auto rows =
        db.readRows(QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY rowid")
                        .arg(selected.join(QLatin1Char(','))),
                    {categoryCode});
    if (!rows)
        return db.lastError();
    while (rows->next()) {
        out.appendCell(*rows, 0, db::FieldType::Long);
        for (int p = kFirstField; p <= last; ++p) {
            out.appendDelimiter();
            const int i = columnOf[std::size_t(p)];
            if (i < 0)
                out.appendBlank();
            else
                out.appendCell(*rows, i, columns[std::size_t(p)].type);
        }
        out.appendLineEnd();
        if (out.full()) {
            if (auto written = write(out.bytes()); !written)
                return written;
            out.clear();
        }
    }
    if (rows->failed())
        return db.lastError();
    if (out.size() > 0)
        return write(out.bytes());
    return {};
}

QString buildExportText(db::Database &db, int categoryCode, const QString &categoryName, QChar delimiter,
                        const CheckedFields &checked)
{
    QByteArray bytes;
    const auto collect = [&bytes](QByteArrayView block) -> Result<void> {
        bytes += block;
        return {};
    };
    if (auto made = writeExportText(db, categoryCode, categoryName, delimiter, checked, collect); !made)
        return QString();
    return QString::fromUtf8(bytes);
}

QString safeFileNameComponent(const QString &name)
{
    static const QString rejected = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || rejected.contains(c) || c.category() == QChar::Other_Control
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    // Leave room for ".txt" within the usual 255-byte name limit.
    while (safe.toUtf8().size() > 240)
        safe.chop(1);
    bool onlyDots = true;
    for (const QChar c : safe)
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots)
        safe = QStringLiteral("_");
    return safe;
}

QString exportFilePath(const QString &folder, const QString &categoryName)
{
    if (folder.trimmed().isEmpty())
        return QString();
    const QDir dir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString path = QDir::cleanPath(dir.filePath(safeFileNameComponent(categoryName) + QStringLiteral(".txt")));
    if (QFileInfo(path).absolutePath() != dir.absolutePath())
        return QString();
    return path;
}

ExportResult runExport(db::Database &db, int categoryCode, const QString &categoryName, const QString &folder,
                       QChar delimiter, const CheckedFields &checked)
{
    auto &ui = ui::current();
    const QString path = exportFilePath(folder, categoryName);
    if (!FolderExists(folder) || path.isEmpty()) {
        ui.message(QStringLiteral("Please Select Valid Path"), ui::Icon::Information);
        return ExportResult::Stay;
    }
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        if (ui.ask(QStringLiteral("File already exist... Overwrite?"), ui::Buttons::YesNo, ui::Icon::None)
            != ui::Answer::Yes)
            return ExportResult::Stay;
    }
    if (countCategoryItems(db, categoryCode) == 0) {
        ui.message(QStringLiteral("No Items Found..."), ui::Icon::Information);
        return ExportResult::Stay;
    }
    // A link is replaced itself, never followed to whatever it names. The
    // rows go to the file as they are read; a refusal at any write, or rows
    // that cannot be read, leave the earlier file as it was.
    platform::WriteOptions options;
    options.link = platform::WriteOptions::Link::Replace;
    platform::FileWriter file(path, options);
    Result<void> done = file.open();
    if (done) {
        done = writeExportText(db, categoryCode, categoryName, delimiter, checked,
                               [&file](QByteArrayView block) { return file.write(block.data(), block.size()); });
    }
    if (done)
        done = file.commit();
    if (!done) {
        file.discard();
        ui.message(QStringLiteral("Error:") + done.error().description, ui::Icon::Critical);
        return ExportResult::Stay;
    }
    ui.message(QStringLiteral("Export Complete"), ui::Icon::None);
    return ExportResult::Done;
}

// --- Import ------------------------------------------------------------------

QList<QByteArray> splitItemFileLines(const QByteArray &bytes)
{
    // A CR or LF byte never occurs inside a UTF-8 sequence, and is the same
    // in Windows-1252, so the bytes can be split before they are decoded.
    QList<QByteArray> lines;
    ItemLineSplitter splitter;
    const auto add = [&lines](QByteArray line) {
        lines << std::move(line);
        return true;
    };
    splitter.feed(bytes, add);
    splitter.finish(add);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

using tasks::TaskError;

QString sizeText(qint64 bytes)
{
    if (bytes % (qint64(1) << 30) == 0)
        return QStringLiteral("%1 GiB").arg(bytes >> 30);
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

QString notRegularFileText(const QString &path)
{
    return QStringLiteral("%1 is not a regular file; only item text files can be imported.")
        .arg(QDir::toNativeSeparators(path));
}

// Failures whose cause lies outside the file (the disk, permissions, the
// database or another program's lock) carry this number: they are told as
// they are, never as a fault of the file's format.
constexpr int kOutsideTheFile = -2;

TaskError outsideTheFile(const QString &description)
{
    return TaskError{kOutsideTheFile, description};
}

// An item file read one line at a time: what is held is one piece of the
// file and the lines cut from it, never the whole file. A regular file only,
// no larger than the limit, no line longer than its limit.
class ItemFileReader
{
public:
    ItemFileReader(const QString &path, const tasks::TaskContext &context) : m_path(path), m_context(context) {}
    ~ItemFileReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ItemFileReader(const ItemFileReader &) = delete;
    ItemFileReader &operator=(const ItemFileReader &) = delete;

    // A failure's line is "0" here: it concerns the file as a whole.
    Result<void> open()
    {
        // Without O_NONBLOCK a FIFO put in the file's place after the caller's
        // check would block the open until someone writes to it.
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            return systemFailure();
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return systemFailure();
        if (!S_ISREG(st.st_mode))
            return TaskError{0, notRegularFileText(m_path)};
        if (st.st_size > kMaxItemFileBytes)
            return tooLarge();
        m_size = st.st_size;
        return {};
    }

    // The next line as UTF-8; nullopt after the last. Empty lines at the end
    // of the file are never handed out. The view lives until the next call.
    Result<std::optional<QByteArrayView>> next()
    {
        while (m_ready.empty()) {
            if (m_atEnd)
                return std::optional<QByteArrayView>();
            if (auto more = readMore(); !more)
                return more.error();
        }
        QByteArrayView line = m_ready.front();
        m_ready.pop_front();
        ++m_number;
        // Files that are not UTF-8 come from versions that wrote the Windows
        // code page; deciding line by line keeps one stray byte from
        // garbling the rest of the file.
        if (!isValidUtf8(line)) {
            m_converted = windows1252ToUtf8(line);
            line = m_converted;
            ++m_windowsLines;
        }
        return std::optional<QByteArrayView>(line);
    }

    // The number of the line next() handed out last.
    int lineNumber() const { return m_number; }
    int windowsLines() const { return m_windowsLines; }
    // Progress in bytes, within int.
    int progressMaximum() const { return int(std::min<qint64>(m_size, kMaxItemFileBytes)); }
    int progressValue() const { return int(std::min<qint64>(m_read, progressMaximum())); }

private:
    TaskError systemFailure() const { return outsideTheFile(fileErrorText(m_path, errno, FileAccess::Read)); }
    TaskError tooLarge() const
    {
        return TaskError{0, QStringLiteral("The file %1 is larger than %2, the most an item text file may hold.")
                                .arg(QDir::toNativeSeparators(m_path), sizeText(kMaxItemFileBytes))};
    }
    TaskError tooLong(int line) const
    {
        return TaskError{line, QStringLiteral("The file %1 has a line longer than %2, the longest an item text "
                                              "file may hold.")
                                   .arg(QDir::toNativeSeparators(m_path), sizeText(kMaxItemLineBytes))};
    }

    // Reads one piece and cuts the lines it ends. Called when every line cut
    // before has been handed out, and the last one is no longer looked at.
    Result<void> readMore()
    {
        if (m_context.isCancelled())
            return TaskError{0, QString()};
        // Small enough to stay among the heap's reused memory: a fresh
        // mapping of a larger buffer costs a page fault for every 4 KiB.
        constexpr qsizetype kPiece = qsizetype(64) << 10;
        if (m_piece.size() != kPiece)
            m_piece.resize(kPiece);
        m_pieced.clear();
        ssize_t n;
        do {
            n = ::read(m_fd, m_piece.data(), std::size_t(kPiece));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return systemFailure();
        // The file may grow while it is read.
        m_read += n;
        if (m_read > kMaxItemFileBytes)
            return tooLarge();

        // Lines within the piece are handed out where they lie; a line pieced
        // together across two pieces is kept apart.
        const QByteArrayView piece(m_piece.constData(), n);
        std::optional<TaskError> failure;
        const auto take = [&](QByteArrayView line) {
            ++m_cut;
            if (line.size() > kMaxItemLineBytes) {
                failure = tooLong(m_cut);
                return false;
            }
            if (line.isEmpty()) {
                ++m_heldEmpty;
                return true;
            }
            for (; m_heldEmpty > 0; --m_heldEmpty)
                m_ready.emplace_back();
            if (line.data() < piece.data() || line.data() >= piece.data() + piece.size()) {
                m_pieced.push_back(line.toByteArray());
                line = m_pieced.back();
            }
            m_ready.push_back(line);
            return true;
        };
        if (n == 0) {
            m_atEnd = true;
            m_splitter.finishViews(take);
        } else {
            m_splitter.feedViews(piece, take);
            if (!failure && m_splitter.pendingSize() > kMaxItemLineBytes)
                failure = tooLong(m_cut + 1);
        }
        if (failure)
            return *failure;
        return {};
    }

    QString m_path;
    const tasks::TaskContext &m_context;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_read = 0;
    bool m_atEnd = false;
    QByteArray m_piece;
    ItemLineSplitter m_splitter;
    std::deque<QByteArrayView> m_ready; // cut, not yet handed out: in m_piece or m_pieced
    std::deque<QByteArray> m_pieced;    // the lines of this piece that began in the one before
    QByteArray m_converted;             // the line handed out last, when it was read as Windows-1252
    int m_heldEmpty = 0;            // empty lines held back until a line with text follows
    int m_cut = 0;                  // lines cut so far, empty ones included
    int m_number = 0;
    int m_windowsLines = 0;
};

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// One stored value of a row, as it is bound: no QVariant or QString between
// the file's bytes and the engine. A text is read where it lies in its line
// unless it had to be changed (an escape undone); keep() copies it out of
// the line for a row stored after the line is gone.
struct BoundValue {
    enum class Kind { Integer, Double, Text };
    Kind kind = Kind::Integer;
    qint64 integer = 0;
    double number = 0;
    std::string_view inLine; // UTF-8, in the line the row was made from
    std::string owned;       // UTF-8, when the text is not the line's as it stands
    bool isOwned = false;

    std::string_view text() const { return isOwned ? std::string_view(owned) : inLine; }
    void keep()
    {
        if (kind == Kind::Text && !isOwned) {
            owned.assign(inLine.data(), inLine.size());
            isOwned = true;
        }
    }
};

void setInteger(BoundValue *out, qint64 value)
{
    out->kind = BoundValue::Kind::Integer;
    out->integer = value;
}

// A text value, "" when blank: `text` lies in the line, or in out->owned
// when `owned` says so. The bytes are what a QString made from them by
// QString::fromUtf8 gives back as UTF-8 (the line is valid UTF-8): the same
// bytes, less a byte order mark at the start, which fromUtf8 drops.
void setText(BoundValue *out, std::string_view text, bool owned = false)
{
    constexpr std::string_view byteOrderMark("\xEF\xBB\xBF");
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    out->kind = BoundValue::Kind::Text;
    if (owned) {
        // `text` is part of out->owned: keep just that part.
        const std::size_t at = std::size_t(text.data() - out->owned.data());
        out->owned = out->owned.substr(at, text.size());
    }
    out->inLine = owned ? std::string_view() : text;
    out->isOwned = owned;
}

// The value a field takes from a checked cell. Cells stay UTF-8 bytes until
// they are bound: the escapes and blanks are ASCII. A Yes/No value is -1 or
// 0, as the database layer stores one.
Result<void> cellValue(std::string_view cell, db::FieldType type, char delimiter, BoundValue *out)
{
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Memo: {
        // Most cells hold no escape and are trimmed where they lie; one look
        // for the escapes' first characters tells.
        std::string_view text(cell);
        const bool mayBeEscaped = std::any_of(text.begin(), text.end(), [](char c) { return c == '@' || c == '<'; });
        const bool escaped = mayBeEscaped && (text.find("@*@") != std::string_view::npos
                                              || text.find("<BR>") != std::string_view::npos);
        if (escaped) {
            out->owned.assign(cell.data(), cell.size());
            replaceAll(out->owned, "@*@", std::string_view(&delimiter, 1));
            replaceAll(out->owned, "<BR>", "\r\n");
            text = out->owned;
        }
        const std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos) {
            setText(out, {});
            return {};
        }
        const std::size_t end = text.find_last_not_of(' ');
        setText(out, text.substr(begin, end - begin + 1), escaped);
        return {};
    }
    case db::FieldType::Boolean:
        setInteger(out, cell == "True" ? -1 : 0);
        return {};
    case db::FieldType::Binary:
        // Never asked: long-binary fields are not stored from cells.
        return Error{Error::kUnnumbered, QString()};
    case db::FieldType::Double:
    case db::FieldType::Long:
    case db::FieldType::Integer:
    case db::FieldType::AutoNumber:
        break;
    }
    const auto number = ReadNumber(cell);
    const auto overflow = [&] {
        return Error{Error::kUnnumbered,
                     QStringLiteral("Overflow (\"%1\").").arg(QString::fromUtf8(cell.data(), qsizetype(cell.size())))};
    };
    if (!number)
        return overflow();
    if (type == db::FieldType::Double) {
        out->kind = BoundValue::Kind::Double;
        out->number = *number;
        return {};
    }
    const double low = type == db::FieldType::Integer ? double(std::numeric_limits<qint16>::min())
                                                      : double(std::numeric_limits<qint32>::min());
    const double high = type == db::FieldType::Integer ? double(std::numeric_limits<qint16>::max())
                                                       : double(std::numeric_limits<qint32>::max());
    const double rounded = double(RoundHalfEven(*number));
    if (rounded < low || rounded > high)
        return overflow();
    setInteger(out, qint64(rounded));
    return {};
}

// An unchecked field's value: an empty text, No, or 0.
void emptyValue(db::FieldType type, BoundValue *out)
{
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Memo:
        setText(out, {});
        break;
    default:
        setInteger(out, 0);
        break;
    }
}

// A bound value as the QVariant the field's type reads it as, for the two
// fields the import looks at itself (the picture option and file).
QVariant variantOf(const BoundValue &value, db::FieldType type)
{
    switch (value.kind) {
    case BoundValue::Kind::Integer:
        return type == db::FieldType::Boolean ? QVariant(value.integer != 0) : QVariant(qlonglong(value.integer));
    case BoundValue::Kind::Double:
        return QVariant(value.number);
    case BoundValue::Kind::Text:
        break;
    }
    // Kept whole: a mark at the front was dropped when the value was made.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const std::string_view text = value.text();
    return QVariant(QString(decoder(QByteArrayView(text.data(), qsizetype(text.size())))));
}

// A text is bound where it lies: the value, and the line it may lie in, must
// outlive the statement's run.
void bind(db::PreparedStatement &statement, int position, const BoundValue &value)
{
    switch (value.kind) {
    case BoundValue::Kind::Integer:
        statement.bindInteger(position, value.integer);
        break;
    case BoundValue::Kind::Double:
        statement.bindDouble(position, value.number);
        break;
    case BoundValue::Kind::Text:
        statement.bindTextKept(position, QByteArrayView(value.text().data(), qsizetype(value.text().size())));
        break;
    }
}

// The item columns whose length the builder's boxes hold the user to; an
// imported cell is held to the same length, so a file cannot store what the
// editor would refuse. Paths and the clips' types keep no limit.
int importedTextLength(const QString &column)
{
    static const QHash<QString, int> lengths{
        {QStringLiteral("itemname"), catalogue::kItemNameLength},
        {QStringLiteral("partno"), catalogue::kPartNoLength},
        {QStringLiteral("htmlpagetitle"), catalogue::kWebTitleLength},
        {QStringLiteral("htmlpagedesc"), catalogue::kWebDescriptionLength},
        {QStringLiteral("htmlpagekeywords"), catalogue::kWebKeywordsLength},
        {QStringLiteral("mmaudiobuttonlabel"), catalogue::kClipButtonLabelLength},
        {QStringLiteral("mmvideobuttonlabel"), catalogue::kClipButtonLabelLength},
    };
    return lengths.value(column.toLower(), 0);
}

// What the worker needs; nothing in it belongs to the window's thread.
struct ImportJob {
    QString filePath;
    QString databasePath;
    // Whether the builder's own connection needed the key: the worker's then
    // opens with it at once.
    bool withKey = false;
    // The item table's columns, as the builder's connection knows them.
    std::vector<db::Database::Column> columns;
    int categoryCode = 0;
    CheckedFields checked;
    ThumbnailMaker makeThumbnail;
};

struct ImportOutcome {
    // Why the head lines are not an item file's; empty when they are.
    QString invalidFormat;
    int count = 0;
    int windowsLines = 0; // lines read as Windows-1252
    // The last stored item whose picture is a file, and that file.
    qint64 lastPictureItem = 0;
    QString lastPictureFile;
    std::vector<qint64> codes; // of the stored items, for the shared recordset
};

// One data line made into the values of its new row.
struct PreparedRow {
    int lineNumber = 0;
    std::vector<BoundValue> values; // CategoryCode, then the stored fields in order
    qlonglong imgOption = 0;
    QString imageFile; // read only when imgOption is 0

    // Copies the texts out of the line, for a row stored after the next line
    // has been read.
    void keep()
    {
        for (BoundValue &value : values)
            value.keep();
    }
};

// How a line becomes a row: which fields are stored, and where.
class RowBuilder
{
public:
    RowBuilder(const ImportJob &job, char delimiter) : m_job(job), m_delimiters(1, delimiter), m_delimiter(delimiter)
    {
        const auto &columns = job.columns;
        m_last = lastExportedField(int(columns.size()));
        for (int p = kFirstField; p <= m_last; ++p) {
            if (columns[std::size_t(p)].type != db::FieldType::Binary) {
                m_stored.push_back(p);
                m_lengths.push_back(importedTextLength(columns[std::size_t(p)].name));
                m_fromCell.push_back(!isNeverExported(p) && isChecked(job.checked, p));
            }
        }
        for (int p = 0; p < int(columns.size()); ++p) {
            if (columns[std::size_t(p)].name.compare(QLatin1String("imgoption"), Qt::CaseInsensitive) == 0)
                m_imgOption = p;
            else if (columns[std::size_t(p)].name.compare(QLatin1String("imagefile"), Qt::CaseInsensitive) == 0)
                m_imageFile = p;
        }
    }

    // One statement for every row.
    QString insertStatement() const
    {
        const auto &columns = m_job.columns;
        QString sql = QStringLiteral("INSERT INTO ItemMaster (\"%1\"").arg(columns[2].name);
        QString marks = QStringLiteral("?");
        for (const int p : m_stored) {
            sql += QStringLiteral(",\"%1\"").arg(columns[std::size_t(p)].name);
            marks += QStringLiteral(",?");
        }
        return sql + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    }

    // A failure's number is the line's. The row's texts lie in `line` (see
    // PreparedRow::keep()).
    Result<void> build(QByteArrayView line, int lineNumber, PreparedRow *row)
    {
        const auto &columns = m_job.columns;
        const int needed = m_last - 1; // cells 0 to last - 2
        const std::size_t cells =
            ParseDelimited(std::string_view(line.constData(), std::size_t(line.size())), m_cells, m_delimiters);
        if (int(cells) < needed)
            return TaskError{lineNumber, QStringLiteral("The line has %1 cells; %2 are needed.").arg(cells).arg(needed)};
        // A NUL would cut a text short wherever it is read back.
        if (line.contains('\0')) {
            for (std::size_t i = 0; i < cells; ++i) {
                if (m_cells[i].find('\0') == std::string_view::npos)
                    continue;
                const QString field = i + 2 < columns.size() ? columns[i == 0 ? 0 : i + 2].name
                                                              : QStringLiteral("beyond the last field");
                return TaskError{lineNumber,
                                 QStringLiteral("Cell %1 (%2) holds a NUL character.").arg(i + 1).arg(field)};
            }
        }
        row->lineNumber = lineNumber;
        // Sized once and reused row after row, with the texts' memory.
        row->values.resize(m_stored.size() + 1);
        setInteger(&row->values[0], m_job.categoryCode);
        const BoundValue *imageFile = nullptr;
        db::FieldType imageFileType = db::FieldType::Text;
        for (std::size_t i = 0; i < m_stored.size(); ++i) {
            const int p = m_stored[i];
            const db::FieldType type = columns[std::size_t(p)].type;
            BoundValue &value = row->values[i + 1];
            if (!m_fromCell[i]) {
                emptyValue(type, &value);
            } else if (auto made = cellValue(m_cells[std::size_t(p - 2)], type, m_delimiter, &value); !made) {
                return TaskError{lineNumber, made.error().description};
            } else if (value.kind == BoundValue::Kind::Text && m_lengths[i] > 0
                       && value.text().size() > std::size_t(m_lengths[i])) {
                // A UTF-8 text has at least as many bytes as characters, so
                // only a long one is decoded to be counted.
                const std::string_view bytes = value.text();
                const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                if (auto fits = catalogue::CheckStoredText(text, m_lengths[i], columns[std::size_t(p)].name); !fits)
                    return TaskError{lineNumber, fits.error().description};
            }
            if (p == m_imgOption) {
                row->imgOption = value.kind == BoundValue::Kind::Integer && type != db::FieldType::Boolean
                                     ? value.integer
                                     : variantOf(value, type).toLongLong();
            } else if (p == m_imageFile) {
                imageFile = &value;
                imageFileType = type;
            }
        }
        row->imageFile = imageFile && row->imgOption == 0 ? variantOf(*imageFile, imageFileType).toString() : QString();
        return {};
    }

    // Binds the row's values to the insert statement. Texts are bound where
    // they lie: the row must stay as it is until the statement has run.
    void bindRow(db::PreparedStatement &insert, const PreparedRow &row) const
    {
        for (std::size_t i = 0; i < row.values.size(); ++i)
            bind(insert, int(i) + 1, row.values[i]);
    }

private:
    const ImportJob &m_job;
    std::string m_delimiters;
    char m_delimiter;
    int m_last = 0;
    int m_imgOption = -1;
    int m_imageFile = -1;
    std::vector<int> m_stored;
    std::vector<int> m_lengths; // per stored field; 0: no limit
    std::vector<bool> m_fromCell; // for each stored field: whether its cell is read
    std::vector<std::string_view> m_cells; // of the line being made into a row
};

using OpenedDatabase = Result<std::unique_ptr<db::Database>>;

// Adds one item per data line in a single transaction on the worker's own
// connection; on failure or cancel the transaction rolls back as this returns.
// Opening a keyed connection takes a while, so the first lines are made into
// rows meanwhile. Thumbnail failures, which do not stop the run, are added
// to `notes`. A failure's number is its line's, 0 or less for the file as a
// whole.
Result<void> storeItems(std::future<OpenedDatabase> &opening, const ImportJob &job, ItemFileReader &file,
                        char delimiter, tasks::TaskContext &context, QStringList *notes, ImportOutcome *outcome)
{
    const auto cancelled = [] { return TaskError{0, QString()}; };
    RowBuilder builder(job, delimiter);

    // Rows made before the connection is there, kept within a bound.
    constexpr qint64 kMaxEarlyBytes = qint64(64) << 20;
    std::deque<PreparedRow> early;
    std::optional<TaskError> earlyFailure; // the line that stopped the early rows
    bool ended = false;
    qint64 earlyBytes = 0;
    while (earlyBytes < kMaxEarlyBytes && opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        auto line = file.next();
        if (!line) {
            earlyFailure = line.error();
            break;
        }
        if (!line.value()) {
            ended = true;
            break;
        }
        PreparedRow row;
        if (auto built = builder.build(*line.value(), file.lineNumber(), &row); !built) {
            earlyFailure = built.error();
            break;
        }
        earlyBytes += line.value()->size();
        row.keep();
        early.push_back(std::move(row));
    }

    OpenedDatabase opened = opening.get();
    if (!opened)
        return outsideTheFile(opened.error().description);
    const std::unique_ptr<db::Database> connection = std::move(opened).value();
    db::Database &database = *connection;
    const QString sql = builder.insertStatement();
    const QString thumbSql = QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code = ?");

    db::Transaction tx(database);
    if (!tx.isActive())
        return outsideTheFile(database.lastError().description);
    // Another program may have deleted the category since it was chosen; the
    // engine would refuse the first row in its own words.
    const auto category =
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE Code = ?"), {job.categoryCode});
    if (!category)
        return outsideTheFile(database.lastError().description);
    if (category->toInt() == 0)
        return outsideTheFile(QStringLiteral("Record is deleted."));

    int count = 0;
    // The progress is told a few times a second, not at every chance: each
    // report wakes the window's thread.
    constexpr auto kProgressInterval = std::chrono::milliseconds(40);
    auto nextProgress = std::chrono::steady_clock::now();
    // Prepared once, at the first row, and run for every row.
    std::unique_ptr<db::PreparedStatement> insert;
    const auto store = [&](const PreparedRow &row) -> Result<void> {
        if (count % 64 == 0) {
            if (const auto now = std::chrono::steady_clock::now(); now >= nextProgress) {
                context.setValue(file.progressValue());
                nextProgress = now + kProgressInterval;
            }
            if (context.isCancelled())
                return cancelled();
        }
        if (!insert && !(insert = database.prepare(sql)))
            return outsideTheFile(database.lastError().description);
        builder.bindRow(*insert, row);
        if (!insert->run())
            return outsideTheFile(database.lastError().description);
        const qint64 code = database.lastInsertRowId();
        outcome->codes.push_back(code);
        ++count;
        // A picture file gets its thumbnail; a path that names no readable
        // picture stays as text only (the maker tells which is which).
        if (row.imgOption == 0) {
            outcome->lastPictureItem = code;
            outcome->lastPictureFile = row.imageFile;
            if (job.makeThumbnail) {
                const auto made = job.makeThumbnail(row.imageFile);
                if (!made) {
                    *notes << QStringLiteral("Error:") + made.error().description;
                } else if (const std::optional<QByteArray> &jpeg = made.value()) {
                    if (!database.execute(thumbSql, {*jpeg, code}))
                        *notes << QStringLiteral("Error:") + database.lastError().description;
                }
            }
        }
        return {};
    };

    for (const PreparedRow &row : early) {
        if (auto stored = store(row); !stored)
            return stored;
    }
    early.clear();
    if (earlyFailure)
        return *earlyFailure;
    PreparedRow row;
    while (!ended) {
        auto line = file.next();
        if (!line)
            return line.error();
        if (!line.value())
            break;
        if (auto built = builder.build(*line.value(), file.lineNumber(), &row); !built)
            return built;
        if (auto stored = store(row); !stored)
            return stored;
    }
    context.setValue(file.progressMaximum());
    // The last chance to stop: after the commit the items are there to stay.
    if (context.isCancelled())
        return cancelled();
    if (!tx.commit())
        return outsideTheFile(database.lastError().description);
    outcome->count = count;
    return {};
}

// What the file must hold, told after "Invalid File Format".
QString layoutText(int line, const QString &expected, int cells)
{
    return QStringLiteral("Line %1: %2\nAn item file starts with the lines \"Category Name = \" and the category's "
                          "name, then \"Delimiter = TAB\" or \"Delimiter = |\", then the field names; every further "
                          "line holds one item in %3 cells.")
        .arg(line)
        .arg(expected)
        .arg(cells);
}

// The worker's whole run: the head lines are checked, then the items stored
// as the file is read.
Result<ImportOutcome> importItems(const ImportJob &job, tasks::TaskContext &context, QStringList *notes)
{
    // Opened alongside the reading; waited for whatever happens next. The
    // key's derivation takes a while, and the task runner runs one work at a
    // time, so this one step of the import's own work overlaps the reading
    // on a thread of its own, joined before the work returns.
    const auto open = [path = job.databasePath, withKey = job.withKey]() -> OpenedDatabase {
        // Opened here, then used by the import's thread alone.
        return OpenCatalogueDatabase(path, Sharing::Shared, withKey, Access::ReadWrite, true).database;
    };
    std::future<OpenedDatabase> opening = std::async(std::launch::async, open);

    ItemFileReader file(job.filePath, context);
    if (auto opened = file.open(); !opened)
        return opened.error();
    context.setMaximum(file.progressMaximum());

    ImportOutcome outcome;
    const int cells = lastExportedField(int(job.columns.size())) - 1;
    const QString endOfFile = QStringLiteral("The file ends before this line.");
    auto line = file.next();
    if (!line)
        return line.error();
    if (!line.value())
        return TaskError{1, endOfFile};
    if (!QString::fromUtf8(*line.value()).startsWith(kCategoryPrefix)) {
        outcome.invalidFormat =
            layoutText(1, QStringLiteral("\"Category Name = \" and the category's name were expected."), cells);
        return outcome;
    }
    const QString badDelimiter = QStringLiteral("\"Delimiter = TAB\" or \"Delimiter = |\" was expected.");
    if (!(line = file.next()))
        return line.error();
    if (!line.value())
        return TaskError{2, endOfFile};
    QString word = QString::fromUtf8(*line.value());
    if (!word.startsWith(kDelimiterPrefix)) {
        outcome.invalidFormat = layoutText(2, badDelimiter, cells);
        return outcome;
    }
    word.remove(kDelimiterPrefix);
    word = trimBlanks(word.left(3));
    QChar delimiter;
    if (word == QLatin1String("TAB"))
        delimiter = QLatin1Char('\t');
    else if (!word.isEmpty())
        delimiter = word.at(0);
    if (delimiter != QLatin1Char('\t') && delimiter != QLatin1Char('|')) {
        outcome.invalidFormat = layoutText(2, badDelimiter, cells);
        return outcome;
    }
    // The field names are not read.
    if (!(line = file.next()))
        return line.error();
    if (!line.value())
        return TaskError{3, endOfFile};

    if (auto stored = storeItems(opening, job, file, char(delimiter.unicode()), context, notes, &outcome); !stored)
        return stored.error();
    outcome.windowsLines = file.windowsLines();
    return outcome;
}

void reportImportFailure(int line, const QString &description)
{
    auto &ui = ui::current();
    const QString title = QStringLiteral("Kestovar Import Error");
    if (line == kOutsideTheFile) {
        ui.message(description, ui::Icon::Critical, title);
        return;
    }
    const QString where = line > 0 ? QStringLiteral("Line %1: ").arg(line) : QString();
    ui.message(where + description, ui::Icon::None);
    ui.message(QStringLiteral("Un Supported File Format For Import"), ui::Icon::Critical, title);
}

} // namespace

ImportReport runImport(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, int categoryCode,
                       const QString &filePath, const CheckedFields &checked, const ImportHooks &hooks)
{
    auto &ui = ui::current();
    ImportReport report;

    const QString path = trimBlanks(filePath);
    if (path.isEmpty()) {
        ui.message(QStringLiteral("Please Select File to Import"), ui::Icon::None);
        return report;
    }
    if (!QFileInfo::exists(path)) {
        ui.message(QStringLiteral("File Does Not Exist..."), ui::Icon::Information);
        return report;
    }
    if (!catalogue.gDB || !catalogue.rsCategory || !catalogue.rsItem)
        return report;

    // Asked here, on the window's thread, before any work starts.
    const auto fail = [&](int line, const QString &description) {
        reportImportFailure(line, description);
        report.result = ImportResult::Failed;
        report.count = 0;
        return report;
    };

    // A protection or password that cannot be read keeps the category closed,
    // told as a failure outside the file (a set without a current row to read
    // has no protection).
    if (!catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {categoryCode}))
        return fail(kOutsideTheFile, catalogue.rsCategory->lastError().description);
    const bool isProtected = catalogue.rsCategory->value(QStringLiteral("Protected")).toBool();
    if (catalogue.rsCategory->lastError() && catalogue.rsCategory->lastError().number != db::ErrNoCurrentRecord)
        return fail(kOutsideTheFile, catalogue.rsCategory->lastError().description);
    if (isProtected) {
        const Result<bool> matches = hooks.askPassword ? hooks.askPassword(categoryCode) : Result<bool>(false);
        if (!matches)
            return fail(kOutsideTheFile, matches.error().description);
        if (!matches.value()) {
            ui.message(QStringLiteral("Password Does not Match"), ui::Icon::None);
            return report;
        }
    }
    // Devices and pipes never end or never start; the worker checks again on
    // what it actually opens.
    if (!QFileInfo(path).isFile())
        return fail(0, notRegularFileText(path));

    const auto &columns = catalogue.gDB->tableColumns(kItemTable);
    if (lastExportedField(int(columns.size())) < kFirstField)
        return fail(0, catalogue.gDB->lastError().description);
    const ImportJob job{path,    catalogue.gDB->path(), catalogue.gDBUsePassword, columns, categoryCode,
                        checked, hooks.makeThumbnail};
    QStringList notes;
    tasks::TaskResult<ImportOutcome> result;
    {
        auto progress = ui.startProgress(QStringLiteral("Importing items..."), 0, true);
        ui::BusyCursor busy;
        result = tasks::runAndWait<ImportOutcome>(
            [&job, &notes](tasks::TaskContext &context) { return importItems(job, context, &notes); },
            progress.get());
    }
    // Written by the worker, which has ended.
    for (const QString &note : std::as_const(notes))
        ui.message(note, ui::Icon::None);

    switch (result.status) {
    case tasks::TaskStatus::Succeeded:
        break;
    case tasks::TaskStatus::Failed:
        selection.gImageFile.clear();
        return fail(result.outcome.error().number, result.outcome.error().description);
    default: // cancelled: nothing was stored
        selection.gImageFile.clear();
        return report;
    }
    const ImportOutcome &outcome = result.outcome.value();
    if (!outcome.invalidFormat.isEmpty()) {
        ui.message(QStringLiteral("Invalid File Format\n") + outcome.invalidFormat, ui::Icon::Information);
        return report;
    }
    // The rows came in through the worker's connection: the shared recordset
    // learns of them, without reading the table again, and stands on the last
    // one, the newest item.
    if (outcome.count > 0) {
        catalogue.rsItem->appendRows(outcome.codes);
        catalogue.rsItem->moveLast();
    }
    if (outcome.lastPictureItem > 0) {
        selection.gItemCode = int(outcome.lastPictureItem);
        selection.gImageFile = outcome.lastPictureFile;
    }
    report.count = outcome.count;
    QString closing = QStringLiteral("Total %1 Items imported. ").arg(report.count);
    if (outcome.windowsLines == 1)
        closing += QStringLiteral("1 line was not valid UTF-8 and was read as Windows-1252.");
    else if (outcome.windowsLines > 1)
        closing += QStringLiteral("%1 lines were not valid UTF-8 and were read as Windows-1252.")
                       .arg(outcome.windowsLines);
    ui.message(closing, ui::Icon::Information);
    Tree1_Click(link);
    report.result = ImportResult::Imported;
    return report;
}

} // namespace kv::transfer
