/*
 * Lists a folder's entries through platform::Folder rather than through Qt, so names that are not
 * valid UTF-8 still appear, escaped byte by byte. collect recurses into subfolders without
 * following links, and rawEntriesOf sorts the result once at the end.
 */
#include "platform/testsupport/RawEntries.h"

#include "platform/Folders.h"

#include <QStringDecoder>

#include <sys/stat.h>

namespace kv::test {

namespace {

QString shownName(const char *name)
{
    const QByteArray bytes(name);
    // A stateless decoder, so its error flag covers this name alone; any invalid sequence switches
    // the whole name to the escaped form, and the bytes 'a', 0xC3 give "a\xc3".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    QString shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

void collect(const platform::Folder &folder, const QString &prefix, bool below, QStringList &entries)
{
    static_cast<void>(folder.forEachEntry([&](const char *name, mode_t kind) -> kv::Result<bool> {
        const QString shown = prefix + shownName(name);
        entries << shown;
        if (below && S_ISDIR(kind)) {
            const platform::Folder inside(folder, name, platform::Links::DoNotFollow);
            // A subfolder that cannot be opened is listed but not entered.
            if (inside.isOpen())
                collect(inside, shown + QLatin1Char('/'), below, entries);
        }
        return false;
    }));
}

} // namespace

QStringList rawEntriesOf(const QString &folder, bool below)
{
    QStringList entries;
    const platform::Folder opened(folder);
    if (opened.isOpen())
        collect(opened, QString(), below, entries);
    entries.sort();
    return entries;
}

} // namespace kv::test
