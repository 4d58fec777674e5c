#include "ItemTransfer.h"

#include "BuilderState.h"
#include "ExplorerLink.h"
#include "FileHelpers.h"
#include "Numbers.h"
#include "ParseString.h"
#include "ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <array>
#include <limits>
#include <optional>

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

QString cellText(const QVariant &value, db::FieldType type, QChar delimiter)
{
    if (value.isNull())
        return QStringLiteral(" ");
    QString text;
    switch (type) {
    case db::FieldType::Boolean:
        return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::Double:
        return FormatNumber(value.toDouble());
    case db::FieldType::AutoNumber:
    case db::FieldType::Long:
    case db::FieldType::Integer:
        return QString::number(value.toLongLong());
    case db::FieldType::Binary:
        return QStringLiteral(" ");
    case db::FieldType::Text:
    case db::FieldType::Memo:
        text = value.toString();
        break;
    }
    if (text.isEmpty())
        return QStringLiteral(" ");
    text.replace(kCrLf, kLineBreakEscape);
    text.replace(delimiter, kDelimiterEscape);
    return text;
}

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

QString buildExportText(db::Database &db, int categoryCode, const QString &categoryName, QChar delimiter,
                        const CheckedFields &checked)
{
    const auto &columns = db.tableColumns(kItemTable);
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

    QString text = kCategoryPrefix + categoryName + kCrLf;
    text += kDelimiterPrefix + (delimiter == QLatin1Char('\t') ? QStringLiteral("TAB") : d) + kCrLf;
    text += columns[0].name;
    for (int p = kFirstField; p <= last; ++p)
        text += d + columns[std::size_t(p)].name;
    text += kCrLf;

    // rowid order, which is the order the category's rows have always come in.
    auto rs = db.openRecordset(QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY rowid")
                                   .arg(selected.join(QLatin1Char(','))),
                               {categoryCode});
    if (!rs)
        return text;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        text += QString::number(rs->value(0).toLongLong());
        for (int p = kFirstField; p <= last; ++p) {
            const int i = columnOf[std::size_t(p)];
            text += d;
            text += i < 0 ? QStringLiteral(" ") : cellText(rs->value(i), columns[std::size_t(p)].type, delimiter);
        }
        text += kCrLf;
    }
    return text;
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
    const QString text = buildExportText(db, categoryCode, categoryName, delimiter, checked);

    QString failure;
    // A link is replaced itself, never followed to whatever it names.
    if (target.isSymLink() && !QFile::remove(path))
        failure = QStringLiteral("The old file could not be removed.");
    if (failure.isEmpty()) {
        QSaveFile file(path);
        const QByteArray bytes = text.toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            failure = file.errorString();
    }
    if (!failure.isEmpty()) {
        ui.message(QStringLiteral("Error:The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), failure),
                   ui::Icon::Critical);
        return ExportResult::Stay;
    }
    ui.message(QStringLiteral("Export Complete"), ui::Icon::None);
    return ExportResult::Done;
}

// --- Import ------------------------------------------------------------------

QList<QByteArray> splitItemFileLines(const QByteArray &bytes)
{
    // A CR byte never occurs inside a UTF-8 sequence, so the bytes can be
    // split before they are decoded.
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes.at(i) == '\r') {
            lines << bytes.mid(start, i - start);
            if (i + 1 < n && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines << bytes.mid(start);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool isPictureFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

namespace {

struct ImportFailure {
    int line = 0;
    QString description;
};

void reportImportFailure(const ImportFailure &failure)
{
    auto &ui = ui::current();
    const QString where = failure.line > 0 ? QStringLiteral("Line %1: ").arg(failure.line) : QString();
    ui.message(where + failure.description, ui::Icon::None);
    ui.message(QStringLiteral("Un Supported File Format For Import"), ui::Icon::Critical,
               QStringLiteral("Kestovar Import Error"));
}

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// The value a field takes from a checked cell, or a failure text. Cells stay
// UTF-8 bytes until they become values: the escapes and blanks are ASCII.
std::optional<QVariant> cellValue(const std::string &cell, db::FieldType type, char delimiter, QString *failure)
{
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Memo: {
        std::string text = cell;
        replaceAll(text, "@*@", std::string_view(&delimiter, 1));
        replaceAll(text, "<BR>", "\r\n");
        const std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string::npos)
            return QVariant(QString(QLatin1String("")));
        const std::size_t end = text.find_last_not_of(' ');
        return QVariant(QString::fromUtf8(text.data() + begin, qsizetype(end - begin + 1)));
    }
    case db::FieldType::Boolean:
        return QVariant(cell == "True");
    case db::FieldType::Binary:
        return std::nullopt;
    case db::FieldType::Double:
    case db::FieldType::Long:
    case db::FieldType::Integer:
    case db::FieldType::AutoNumber:
        break;
    }
    const auto number = ReadNumber(cell);
    const auto overflow = [&] {
        *failure = QStringLiteral("Overflow (\"%1\").").arg(QString::fromUtf8(cell.data(), qsizetype(cell.size())));
        return std::nullopt;
    };
    if (!number)
        return overflow();
    if (type == db::FieldType::Double)
        return QVariant(*number);
    const double low = type == db::FieldType::Integer ? double(std::numeric_limits<qint16>::min())
                                                      : double(std::numeric_limits<qint32>::min());
    const double high = type == db::FieldType::Integer ? double(std::numeric_limits<qint16>::max())
                                                       : double(std::numeric_limits<qint32>::max());
    const double rounded = double(RoundHalfEven(*number));
    if (rounded < low || rounded > high)
        return overflow();
    return QVariant(qlonglong(rounded));
}

QVariant emptyValue(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Text:
    case db::FieldType::Memo:
        return QVariant(QString(QLatin1String("")));
    case db::FieldType::Boolean:
        return QVariant(false);
    default:
        return QVariant(qlonglong(0));
    }
}

// Adds one item per data line in a single transaction; on failure (line -1:
// cancelled) the transaction rolls back as this returns.
std::optional<ImportFailure> storeItems(const QList<QByteArray> &lines, QChar delimiter, const CheckedFields &checked,
                                        const ImportHooks &hooks, ui::Progress *progress, int *stored)
{
    auto &s = builderState();
    db::Database &database = *s.gDB;
    db::Recordset &items = *s.rsItem;
    const int categoryCode = s.gCategoryCode;
    const int fieldCount = items.fieldCount();
    const int last = lastExportedField(fieldCount);
    const int needed = last - 1; // cells 0 to last - 2
    std::vector<db::FieldType> types(std::size_t(fieldCount), db::FieldType::Text);
    for (int p = 0; p < fieldCount; ++p)
        types[std::size_t(p)] = items.fieldType(p);
    const int imgOptionField = items.fieldIndex(QStringLiteral("imgoption"));
    const int imageFileField = items.fieldIndex(QStringLiteral("imagefile"));
    const char delimiterByte = char(delimiter.unicode());
    const std::string delimiters(1, delimiterByte);

    db::Transaction tx(database);
    if (!tx.isActive())
        return ImportFailure{0, database.lastError().description};

    std::vector<std::string> tokens;
    int count = 0;
    for (int index = 3; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        if (progress && (index - 3) % 64 == 0) {
            progress->setValue(index - 3);
            if (progress->wasCanceled())
                return ImportFailure{-1, QString()};
        }
        const QByteArray &line = lines.at(index);
        const std::size_t cells =
            ParseDelimited(std::string_view(line.constData(), std::size_t(line.size())), tokens, delimiters);
        if (int(cells) < needed)
            return ImportFailure{lineNumber,
                                 QStringLiteral("The line has %1 cells; %2 are needed.").arg(cells).arg(needed)};
        if (!items.addNew() || !items.setValue(2, categoryCode))
            return ImportFailure{lineNumber, items.lastError().description};
        QString reason;
        qlonglong imgOption = 0;
        QString imageFile;
        for (int p = kFirstField; p <= last && reason.isEmpty(); ++p) {
            const db::FieldType type = types[std::size_t(p)];
            if (type == db::FieldType::Binary)
                continue;
            QVariant value;
            if (isNeverExported(p) || !isChecked(checked, p)) {
                value = emptyValue(type);
            } else {
                auto v = cellValue(tokens[std::size_t(p - 2)], type, delimiterByte, &reason);
                if (!v)
                    break;
                value = *v;
            }
            if (p == imgOptionField)
                imgOption = value.toLongLong();
            else if (p == imageFileField)
                imageFile = value.toString();
            if (!items.setValue(p, value))
                reason = items.lastError().description;
        }
        if (reason.isEmpty() && !items.update())
            reason = items.lastError().description;
        if (!reason.isEmpty()) {
            items.cancelUpdate();
            return ImportFailure{lineNumber, reason};
        }
        ++count;

        // A picture file gets its thumbnail; a path that names no readable
        // picture stays as text only.
        if (imgOption == 0) {
            s.gItemCode = int(items.lastModified());
            s.gImageFile = imageFile;
            if (hooks.makeThumbnail && isPictureFile(imageFile)) {
                items.moveLast();
                hooks.makeThumbnail(items, imageFile);
            }
        }
    }
    if (!tx.commit())
        return ImportFailure{0, database.lastError().description};
    *stored = count;
    return std::nullopt;
}

} // namespace

ImportReport runImport(const QString &filePath, const CheckedFields &checked, const ImportHooks &hooks)
{
    auto &ui = ui::current();
    auto &s = builderState();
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
    if (!s.gDB || !s.rsCategory || !s.rsItem)
        return report;

    const int categoryCode = s.gCategoryCode;
    if (s.rsCategory->findFirst(QStringLiteral("Code = ?"), {categoryCode})
        && s.rsCategory->value(QStringLiteral("Protected")).toBool()) {
        const bool matches = hooks.askPassword && hooks.askPassword(categoryCode);
        if (!matches) {
            ui.message(QStringLiteral("Password Does not Match"), ui::Icon::None);
            return report;
        }
    }

    const auto fail = [&](int line, const QString &description) {
        reportImportFailure({line, description});
        report.result = ImportResult::Failed;
        report.count = 0;
        return report;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(0, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(0, file.errorString());
    file.close();
    const QList<QByteArray> lines = splitItemFileLines(bytes);

    const auto invalid = [&] {
        ui.message(QStringLiteral("Invalid File Format"), ui::Icon::Information);
        return report;
    };
    const QString endOfFile = QStringLiteral("The file ends before this line.");
    if (lines.isEmpty())
        return fail(1, endOfFile);
    if (!QString::fromUtf8(lines.at(0)).startsWith(kCategoryPrefix))
        return invalid();
    if (lines.size() < 2)
        return fail(2, endOfFile);
    QString word = QString::fromUtf8(lines.at(1));
    if (!word.startsWith(kDelimiterPrefix))
        return invalid();
    word.remove(kDelimiterPrefix);
    word = trimBlanks(word.left(3));
    QChar delimiter;
    if (word == QLatin1String("TAB"))
        delimiter = QLatin1Char('\t');
    else if (!word.isEmpty())
        delimiter = word.at(0);
    if (delimiter != QLatin1Char('\t') && delimiter != QLatin1Char('|'))
        return invalid();
    if (lines.size() < 3)
        return fail(3, endOfFile);

    auto progress = ui.startProgress(QStringLiteral("Importing items..."), int(lines.size()) - 3, true);
    std::optional<ImportFailure> failure;
    {
        ui::BusyCursor busy;
        failure = storeItems(lines, delimiter, checked, hooks, progress.get(), &report.count);
    }
    progress.reset();
    if (failure) {
        // The rows were rolled back; the shared recordset forgets them too.
        s.rsItem->requery();
        s.gImageFile.clear();
        report.count = 0;
        if (failure->line < 0)
            return report; // cancelled
        return fail(failure->line, failure->description);
    }
    ui.message(QStringLiteral("Total %1 Items imported. ").arg(report.count), ui::Icon::Information);
    Tree1_Click();
    report.result = ImportResult::Imported;
    return report;
}

} // namespace kv::transfer
