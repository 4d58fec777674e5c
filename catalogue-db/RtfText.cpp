/*
 * Turns an imported file's bytes into plain text. ImportTextFile asks the user interface for a
 * path and reads the whole file. It hands the bytes to ImportedText, which sends RTF to
 * RtfToPlainText and anything else to DecodeTextFile. RtfToPlainText makes a single forward scan
 * and keeps a stack of Group states, one for each open brace. It holds \'hh bytes back until other
 * text is emitted, the code page changes or the scan ends, so a character written as several bytes
 * decodes as one.
 */
#include "catalogue-db/RtfText.h"

#include "platform/ui/UserInterface.h"

#include <QFile>

#include <QStringDecoder>

#include <vector>

namespace kv {

namespace {

// ASCII letters only: these are the characters a control word's name may hold.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// ASCII digits, which form a control word's parameter after an optional leading minus.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Destinations whose text is not part of the document's body.
bool isSkippedDestination(const QByteArray &word)
{
    // Each name is matched case-sensitively against the whole word, so "headerl" needs its own
    // entry: "header" does not match it.
    static const char *const skipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header",
                                          "footer", "headerl", "headerr", "headerf", "footerl", "footerr",
                                          "footerf", "object", "datastore", "themedata", "listtable",
                                          "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "fldinst",
                                          "latentstyles", "filetbl", "revtbl", "footnote", "bkmkstart", "bkmkend"};
    for (const char *s : skipped) {
        if (word == s)
            return true;
    }
    return false;
}

// The state a group takes from its parent when it opens and loses at its closing brace.
struct Group {
    bool skip = false;
    int unicodeSkip = 1; // \ucN: characters that stand in for a \u character
};

} // namespace

bool IsRtf(const QByteArray &bytes)
{
    return bytes.trimmed().startsWith("{\\rtf");
}

QString RtfToPlainText(const QByteArray &rtf)
{
    QByteArray codec = "windows-1252";
    QString out;
    QByteArray pendingBytes; // \'hh bytes, decoded together so multi-byte code pages work
    // The bottom group is never popped, so groups.back() always exists, even after a stray '}'.
    std::vector<Group> groups{Group{}};
    // Kept once for the whole scan rather than per group, and cleared at every brace, so fallback
    // characters are never looked for past the group that ends.
    int fallbackToSkip = 0; // characters after a \u that stand in for it

    const auto flushBytes = [&] {
        if (pendingBytes.isEmpty())
            return;
        // A decoder is made for the code page in force at this flush; a code page name the decoder
        // does not know leaves it invalid, and the bytes are then read as Latin-1.
        QStringDecoder decode(codec.constData());
        out += decode.isValid() ? decode(pendingBytes) : QString::fromLatin1(pendingBytes);
        pendingBytes.clear();
    };
    const auto emitText = [&](const QString &text) {
        // Flushing first keeps the buffered bytes ahead of the new text in the output.
        flushBytes();
        out += text;
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        Group &g = groups.back();
        if (c == '{') {
            // The copy is taken before push_back because push_back may reallocate the vector and
            // leave g pointing at freed storage.
            const Group inner = g; // a nested group starts with its parent's state
            groups.push_back(inner);
            ++i;
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.pop_back();
            fallbackToSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (fallbackToSkip > 0)
                --fallbackToSkip;
            else if (!g.skip)
                emitText(QString(QLatin1Char(c)));
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (!isLetter(s)) {
            ++i;
            if (s == '\'') {
                bool ok = false;
                // Two hex digits: "\'e9" gives the byte 0xE9. A malformed pair such as "\'zz"
                // leaves ok false and is dropped, but it still uses up a pending fallback count.
                const int byte = rtf.mid(i, 2).toInt(&ok, 16);
                // Near the end of the input i may pass n; the loop condition then ends the scan.
                i += 2;
                if (fallbackToSkip > 0)
                    --fallbackToSkip;
                else if (ok && !g.skip)
                    pendingBytes += char(byte);
            } else if (s == '*') {
                // "\*" marks the rest of this group as skippable; the flag ends with the group's
                // closing brace.
                g.skip = true; // an optional destination we do not know
            } else if (s == '\\' || s == '{' || s == '}') {
                if (!g.skip)
                    emitText(QString(QLatin1Char(s)));
            } else if (s == '~') {
                if (!g.skip)
                    emitText(QString(QChar(0x00A0)));
            } else if (s == '_') {
                if (!g.skip)
                    emitText(QString(QChar(0x2011)));
            } else if (s == '\r' || s == '\n') {
                if (!g.skip)
                    emitText(QStringLiteral("\n"));
            }
            continue;
        }
        const qsizetype wordStart = i;
        while (i < n && isLetter(rtf[i]))
            ++i;
        const QByteArray word = rtf.mid(wordStart, i - wordStart);
        bool hasParam = false;
        int param = 0;
        const qsizetype paramStart = i;
        if (i < n && (rtf[i] == '-' || isDigit(rtf[i]))) {
            ++i;
            while (i < n && isDigit(rtf[i]))
                ++i;
            param = rtf.mid(paramStart, i - paramStart).toInt(&hasParam);
        }
        // Only one space is taken as the delimiter; a second space is text.
        if (i < n && rtf[i] == ' ')
            ++i; // the delimiter belongs to the control word

        if (isSkippedDestination(word)) {
            g.skip = true;
        } else if (word == "ansicpg" && hasParam) {
            // Bytes already buffered are decoded under the old code page. "\ansicpg1251" then
            // selects "windows-1251".
            flushBytes();
            codec = "windows-" + QByteArray::number(param);
        } else if (word == "uc" && hasParam) {
            g.unicodeSkip = param;
        } else if (word == "u" && hasParam) {
            if (!g.skip) {
                const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
                emitText(QString(QChar(unit)));
            }
            fallbackToSkip = g.unicodeSkip;
        } else if (g.skip) {
            // Inside a skipped group, the remaining control words emit nothing.
            continue;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            emitText(QStringLiteral("\n"));
        } else if (word == "tab") {
            emitText(QStringLiteral("\t"));
        } else if (word == "emdash") {
            emitText(QString(QChar(0x2014)));
        } else if (word == "endash") {
            emitText(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            emitText(QString(QChar(0x2022)));
        } else if (word == "lquote") {
            emitText(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            emitText(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            emitText(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            emitText(QString(QChar(0x201D)));
        }
    }
    // Bytes still buffered when the input ends would otherwise be lost.
    flushBytes();
    // A document usually ends with \par; the box holds no line end after the last line.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QString DecodeTextFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        text = ansi.isValid() ? QString(ansi(bytes)) : QString::fromLatin1(bytes);
    }
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString ImportedText(const QByteArray &bytes)
{
    return IsRtf(bytes) ? RtfToPlainText(bytes) : DecodeTextFile(bytes);
}

std::optional<ImportedTextFile> ImportTextFile()
{
    const QString path = ui::current().openFile(QStringLiteral("Select Text File to Import"), QString(), QString(),
                                                QStringLiteral("Text Files|*.txt"));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return ImportedTextFile{path, ImportedText(bytes)};
}

} // namespace kv
