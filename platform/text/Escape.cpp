/*
 * One escaper serves the three HTML functions. Breaks chooses what CR and LF become, and Beyond
 * chooses whether control and non-ASCII characters become numeric references. JsString and
 * PercentEncode escape on their own.
 */
#include "platform/text/Escape.h"

namespace kv::text {

namespace {

enum class Breaks { Kept, References, Tags };
enum class Beyond { Kept, References };

QString escapeHtml(const QString &text, Breaks breaks, Beyond beyond)
{
    QString out;
    // Room for an eighth more than the input, as a guess at how many escapes there will be.
    out.reserve(text.size() + text.size() / 8);
    // Writes decimal references: é (U+00E9) becomes "&#233;".
    const auto reference = [&out](char32_t code) { out += QStringLiteral("&#%1;").arg(quint32(code)); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // These five characters are escaped in every mode.
        switch (u) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'\'': out += QLatin1String("&#39;"); continue;
        default: break;
        }
        if (u == u'\r' || u == u'\n') {
            switch (breaks) {
            case Breaks::Kept: out += c; break;
            case Breaks::References: reference(u); break;
            // CR LF gives one <br>, and a lone CR or LF gives one each: "a\r\nb\rc" becomes
            // "a<br>b<br>c".
            case Breaks::Tags:
                out += QLatin1String("<br>");
                if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                break;
            }
            continue;
        }
        // Tab stays literal even when references are wanted.
        if (beyond == Beyond::Kept || u == u'\t') {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            reference(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            reference(0xFFFD); // a lone half of a pair stands for nothing
        } else if (u < 0x20 || u >= 0x7F) {
            // NUL and the C1 controls are not allowed as references in HTML.
            reference(u == 0 || (u >= 0x80 && u < 0xA0) ? 0xFFFD : u);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString HtmlText(const QString &text)
{
    return escapeHtml(text, Breaks::Kept, Beyond::References);
}

QString HtmlAttribute(const QString &text)
{
    return escapeHtml(text, Breaks::References, Beyond::References);
}

QString HtmlLines(const QString &text)
{
    return escapeHtml(text, Breaks::Tags, Beyond::Kept);
}

QString JsString(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'"': out += QLatin1String("\\\""); continue;
        case u'\'': out += QLatin1String("\\'"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        if (u < 0x20 || u >= 0x7F || u == u'<' || u == u'>' || u == u'&')
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// toPercentEncoding keeps only unreserved bytes and those listed in `keep`. "a b@c" gives
// "a%20b%40c", or "a%20b@c" with keepAt. The result is pure ASCII, so fromLatin1 reads it exactly.
QString PercentEncode(const QString &text, bool keepAt)
{
    const QByteArray keep = keepAt ? QByteArray("@") : QByteArray();
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(keep));
}

} // namespace kv::text
