#pragma once

// A category's items written to and read back from the item text file:
//   line 1  "Category Name = " + name
//   line 2  "Delimiter = " + "TAB" or "|"
//   line 3  Code, then the names of fields 3 to 28
//   line 4+ an item's Code, then one cell per field of that range
// Written in UTF-8 (older versions wrote Windows-1252, which is still read),
// every line ending in CR LF; files whose lines end in LF alone are read too. A cell is never empty: a blank stands for no
// value; CR LF inside a value is written "<BR>", the delimiter "@*@".

#include "builder/state/BuilderState.h"
#include "platform/db/Database.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace kv::transfer {

// Field positions of the exported range: 3 to (field count - 3).
constexpr int kFirstField = 3;
int lastExportedField(int fieldCount);

QString ItemFieldCaption(int position);
// Whether a field gets a check box: not long binary, not "DisplayOption",
// no name ending in "Type".
bool isOfferedField(const QString &name, db::FieldType type);
// Positions that are always written blank and read as empty values.
bool isNeverExported(int position);

// One box per offered field of the range.
struct FieldChoice {
    int position;
    QString caption;
};
std::vector<FieldChoice> fieldChoices(db::Database &db);

// Which fields take part, indexed by position - kFirstField; a missing
// entry counts as unchecked.
using CheckedFields = std::vector<bool>;
CheckedFields allChecked();

// --- Export ------------------------------------------------------------------

int countCategoryItems(db::Database &db, int categoryCode);

// Takes the next block of an export's bytes; a failure stops the export.
using ExportBlockWriter = std::function<Result<void>(QByteArrayView block)>;

// The file's bytes for the category's items, handed to `write` in blocks of
// about 64 KB as the rows are read, so that neither the rows nor the file are
// ever held whole. Fails with `write`'s failure, or with the database's when
// the rows cannot be read.
Result<void> writeExportText(db::Database &db, int categoryCode, const QString &categoryName, QChar delimiter,
                             const CheckedFields &checked, const ExportBlockWriter &write);

// The whole file text for the category's items, held in memory: for a small
// category. Empty when the rows cannot be read.
QString buildExportText(db::Database &db, int categoryCode, const QString &categoryName, QChar delimiter,
                        const CheckedFields &checked);

// The category name as one file-name component: separators, wildcards,
// control characters and the other characters file systems reject become "_";
// a name of dots only, or none, becomes "_".
QString safeFileNameComponent(const QString &name);
// The file the export writes: the safe name + ".txt" inside `folder`; empty
// when the folder is empty or the result would lie outside it.
QString exportFilePath(const QString &folder, const QString &categoryName);

enum class ExportResult { Stay, Done };
// The Export button: checks the folder, asks before replacing, writes the
// file through the whole-file writer as the rows are read, and reports. A
// refused write or rows that cannot be read leave the earlier file.
ExportResult runExport(db::Database &db, int categoryCode, const QString &categoryName, const QString &folder,
                       QChar delimiter, const CheckedFields &checked);

// --- Import ------------------------------------------------------------------

// The most the import reads: far above any real export, low enough that a
// wrong file cannot exhaust memory.
constexpr qint64 kMaxItemFileBytes = qint64(1) << 30;
constexpr qint64 kMaxItemLineBytes = qint64(64) << 20;

// Makes the JPEG thumbnail of the file an imported item's picture path names
// (the builder's is pictureThumbnails() in ImportPictures.h, which also decides
// what is a picture). Image work only: it runs on the import's worker thread
// and touches neither the database, the builder's state nor the user
// interface. No value: no picture, the path is kept as text only; an error:
// the user is told "Error:" and its description, and the import goes on.
using ThumbnailMaker = std::function<Result<std::optional<QByteArray>>(const QString &imagePath)>;

// Work that belongs to other windows, handed in by whoever starts the import.
struct ImportHooks {
    ThumbnailMaker makeThumbnail;
    // Asks for a protected category's password and checks it; true when it
    // matches, the error when the category could not be read (the import then
    // shows it and stays closed). Called on the window's thread before the
    // import starts.
    std::function<Result<bool>(int categoryCode)> askPassword;
};

enum class ImportResult {
    Stay,      // a check failed or the run was cancelled; nothing stored
    Failed,    // the run failed; nothing of the file stored
    Imported
};

struct ImportReport {
    ImportResult result = ImportResult::Stay;
    int count = 0;
};

// The Import button, into category `categoryCode` of the open catalogue's
// database. The file is read
// and its items stored on a worker thread, through a connection of its own,
// in one transaction, while the window keeps painting and shows progress with
// Cancel; this returns when the run has ended. Only regular files are read, up
// to kMaxItemFileBytes with lines up to kMaxItemLineBytes, one line at a time;
// a line that is not valid UTF-8 is read as Windows-1252, and the closing
// message says how many were. The shared item recordset is requeried
// afterwards, and the item with the last picture becomes the selection's
// gItemCode and gImageFile; the explorer's list is refilled.
ImportReport runImport(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, int categoryCode,
                       const QString &filePath, const CheckedFields &checked, const ImportHooks &hooks);

// Cuts an item file into lines as its bytes arrive, in pieces of any size.
// The file's first line end decides how it is read: after CR or CR LF (as this
// program writes) lines end at CR or CR LF and a lone LF stays in its line, as
// a value's line feed always has; after a lone LF (files made on Linux) CR,
// CR LF and LF all end a line. Empty lines are handed on like any other.
class ItemLineSplitter
{
public:
    // `onLine` takes each complete line and returns false to stop.
    template <typename OnLine>
    bool feed(QByteArrayView bytes, OnLine &&onLine);
    // The same lines as views, without a copy of each: a line that lies
    // wholly within `bytes` points into `bytes`; one pieced together from
    // earlier pieces lives only until `onLine` returns.
    template <typename OnLine>
    bool feedViews(QByteArrayView bytes, OnLine &&onLine);
    // The last line when the file does not end in a line end.
    template <typename OnLine>
    bool finish(OnLine &&onLine);
    // finish() with the line as a view that lives until `onLine` returns.
    template <typename OnLine>
    bool finishViews(OnLine &&onLine);
    // The bytes of the line not yet ended.
    qsizetype pendingSize() const { return m_line.size(); }

private:
    // Emptied; its memory kept for the next line that spans two pieces,
    // unless a long line made it large.
    void clearLine()
    {
        if (m_line.capacity() > (qsizetype(1) << 20))
            m_line = QByteArray();
        else
            m_line.resize(0);
    }

    enum class Ends { Undecided, CarriageReturn, Any };
    Ends m_ends = Ends::Undecided;
    bool m_skipLineFeed = false; // a CR ended the last piece
    QByteArray m_line;           // the start of a line that continues in the next piece
};

// The whole file's lines; trailing empty lines are dropped.
QList<QByteArray> splitItemFileLines(const QByteArray &bytes);

template <typename OnLine>
bool ItemLineSplitter::feed(QByteArrayView bytes, OnLine &&onLine)
{
    return feedViews(bytes, [&onLine](QByteArrayView line) { return onLine(line.toByteArray()); });
}

template <typename OnLine>
bool ItemLineSplitter::feedViews(QByteArrayView bytes, OnLine &&onLine)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    if (m_skipLineFeed && p < end) {
        m_skipLineFeed = false;
        if (*p == '\n')
            ++p;
    }
    // The first CR and the first LF at or after p, each searched for once and
    // kept while p has not passed it, so a file of LF lines is not searched
    // to its end for a CR at every line.
    const auto find = [end](const char *from, char c) {
        const void *at = std::memchr(from, c, std::size_t(end - from));
        return at ? static_cast<const char *>(at) : end;
    };
    const char *nextCr = nullptr;
    const char *nextLf = nullptr;
    while (p < end) {
        if (!nextCr || nextCr < p)
            nextCr = find(p, '\r');
        const char *q = nextCr;
        if (m_ends != Ends::CarriageReturn) {
            if (!nextLf || nextLf < p)
                nextLf = find(p, '\n');
            q = std::min(q, nextLf);
        }
        if (q == end) {
            m_line.append(p, q - p);
            break;
        }
        if (m_ends == Ends::Undecided)
            m_ends = *q == '\n' ? Ends::Any : Ends::CarriageReturn;
        const char *const lineEnd = q;
        if (*q == '\r') {
            if (q + 1 == end)
                m_skipLineFeed = true;
            else if (q[1] == '\n')
                ++q;
        }
        QByteArrayView line(p, lineEnd - p);
        if (!m_line.isEmpty()) {
            m_line.append(line);
            line = m_line;
        }
        p = q + 1;
        const bool more = onLine(line);
        clearLine();
        if (!more)
            return false;
    }
    return true;
}

template <typename OnLine>
bool ItemLineSplitter::finish(OnLine &&onLine)
{
    return finishViews([&onLine](QByteArrayView line) { return onLine(line.toByteArray()); });
}

template <typename OnLine>
bool ItemLineSplitter::finishViews(OnLine &&onLine)
{
    m_skipLineFeed = false;
    if (m_line.isEmpty())
        return true;
    const bool more = onLine(QByteArrayView(m_line));
    clearLine();
    return more;
}

} // namespace kv::transfer
