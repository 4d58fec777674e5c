/*
 * Reads back the item records a generated category page passes to its script. ReadItemRecords
 * finds each "new parent.product(" call, reads the picture names from the nearest "var
 * myimages=new Array(" before it, then five quoted fields, the fixed "myimages,true," and the
 * price before ",options". literalAt cuts each quoted body out still escaped. UnescapeJsString
 * then undoes the JavaScript escapes, and for the five fields HtmlFragmentText turns the markup
 * back into text. The first thing that does not parse ends the whole page with an error naming the
 * page and the record's offset.
 */
#include "e2e/run/SiteRecords.h"

namespace kv::e2e {

namespace {

// Every parse failure here is an unnumbered Error carrying only its message, which the Result
// return types take as their failure.
Error bad(const QString &what)
{
    return Error{Error::kUnnumbered, what};
}

// Only ASCII hex digits count, so a full-width digit in an escape is refused.
bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Reads a literal quoted with " starting at `at` (on the quote); `at` ends
// after the closing quote. The body is given still escaped.
Result<QString> literalAt(const QString &text, qsizetype &at)
{
    // Precondition: `at` sits on the opening quote; anything else is an error and `at` is left
    // where it was.
    if (at >= text.size() || text.at(at) != QLatin1Char('"'))
        return bad(QStringLiteral("no string literal at %1").arg(at));
    const qsizetype start = ++at;
    while (at < text.size() && text.at(at) != QLatin1Char('"')) {
        // A backslash also steps over the character after it, so \" does not end the literal; the
        // escape itself stays in the body.
        if (text.at(at) == QLatin1Char('\\'))
            ++at;
        ++at;
    }
    // An unclosed literal reports where its body began, not where the text ran out.
    if (at >= text.size())
        return bad(QStringLiteral("a string literal without its end at %1").arg(start));
    // For `"a\"b",` with `at` 0 the body is `a\"b` and `at` ends at 6, on the comma.
    return text.mid(start, (at++) - start);
}

// Blanks around `what` are skipped; on a mismatch `at` is still moved past the leading blanks.
bool expect(const QString &text, qsizetype &at, QLatin1StringView what)
{
    while (at < text.size() && text.at(at) == QLatin1Char(' '))
        ++at;
    if (!QStringView(text).mid(at).startsWith(what))
        return false;
    at += what.size();
    while (at < text.size() && text.at(at) == QLatin1Char(' '))
        ++at;
    return true;
}

// A number written with "." up to `end`.
Result<double> numberBefore(const QString &text, qsizetype &at, QLatin1StringView end, QString *written)
{
    // The terminator is searched anywhere after `at`, and the number is the trimmed text before
    // it: " 12.50 ,options" gives "12.50", 12.5, and `at` just past ",options".
    const qsizetype stop = text.indexOf(end, at);
    if (stop < 0)
        return bad(QStringLiteral("no \"%1\" after a number at %2").arg(end).arg(at));
    *written = text.mid(at, stop - at).trimmed();
    at = stop + end.size();
    bool ok = false;
    const double value = written->toDouble(&ok);
    if (!ok)
        return bad(QStringLiteral("\"%1\" is no number").arg(*written));
    return value;
}

} // namespace

Result<QString> UnescapeJsString(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= literal.size())
            return bad(QStringLiteral("a lone backslash ends \"%1\"").arg(literal));
        const QChar e = literal.at(i);
        switch (e.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u':
        case 'x': {
            const int digits = e == QLatin1Char('u') ? 4 : 2;
            const QString hex = literal.mid(i + 1, digits);
            if (hex.size() != digits || !std::all_of(hex.begin(), hex.end(), isHex))
                return bad(QStringLiteral("a broken \\%1 escape in \"%2\"").arg(e).arg(literal));
            out += QChar(char16_t(hex.toUInt(nullptr, 16)));
            i += digits;
            break;
        }
        default:
            // \\, \", \' and \/ stand for themselves.
            if (e.isLetterOrNumber())
                return bad(QStringLiteral("an unknown escape \\%1 in \"%2\"").arg(e).arg(literal));
            out += e;
        }
    }
    return out;
}

Result<QString> HtmlFragmentText(const QString &fragment)
{
    QString out;
    for (qsizetype i = 0; i < fragment.size(); ++i) {
        const QChar c = fragment.at(i);
        if (c == QLatin1Char('<')) {
            // Only <BR>, in any case, is allowed; the i += 3 plus the loop's step skip all four
            // characters.
            if (QStringView(fragment).mid(i, 4).compare(QLatin1String("<BR>"), Qt::CaseInsensitive) != 0)
                return bad(QStringLiteral("markup other than <BR> in \"%1\"").arg(fragment));
            out += QLatin1String("\r\n");
            i += 3;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('"')) {
            return bad(QStringLiteral("an unescaped %1 in \"%2\"").arg(c).arg(fragment));
        } else if (c == QLatin1Char('&')) {
            // The reference runs from & to the next semicolon; with none the & was not escaped.
            const qsizetype end = fragment.indexOf(QLatin1Char(';'), i);
            if (end < 0)
                return bad(QStringLiteral("an unescaped & in \"%1\"").arg(fragment));
            const QString name = fragment.mid(i + 1, end - i - 1);
            static const QList<std::pair<QString, QChar>> named = {
                {QStringLiteral("amp"), QLatin1Char('&')}, {QStringLiteral("lt"), QLatin1Char('<')},
                {QStringLiteral("gt"), QLatin1Char('>')},  {QStringLiteral("quot"), QLatin1Char('"')},
                {QStringLiteral("apos"), QLatin1Char('\'')}};
            bool found = false;
            for (const auto &[n, ch] : named)
                if (name == n) {
                    out += ch;
                    found = true;
                }
            if (!found) {
                bool ok = false;
                // "#x41" is read as hex, 65, and "#65" as decimal; any other unknown name gives 0,
                // which is refused like &#0;.
                const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                  : name.startsWith(QLatin1Char('#'))                        ? name.mid(1).toUInt(&ok, 10)
                                                                                             : 0;
                if (!ok || code == 0)
                    return bad(QStringLiteral("an unknown reference &%1; in \"%2\"").arg(name, fragment));
                const char32_t point = code;
                // fromUcs4 turns a code point above 0xFFFF into its surrogate pair.
                out += QString::fromUcs4(&point, 1);
            }
            // The loop's step then resumes after the semicolon.
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

Result<std::vector<SiteItemRecord>> ReadItemRecords(const QString &pageName, const QString &pageText)
{
    std::vector<SiteItemRecord> records;
    const QLatin1StringView product("new parent.product(");
    const QLatin1StringView pictures("var myimages=new Array(");
    qsizetype from = 0;
    while ((from = pageText.indexOf(product, from)) >= 0) {
        const auto failed = [&](const QString &why) {
            return bad(QStringLiteral("%1: the record at %2: %3").arg(pageName).arg(from).arg(why));
        };
        SiteItemRecord r;
        r.page = pageName;
        // The pictures' array comes just before its record.
        qsizetype p = pageText.lastIndexOf(pictures, from);
        if (p < 0)
            return failed(QStringLiteral("no pictures before it"));
        p += pictures.size();
        // Picture names are read until a literal is not followed by a comma; they are only
        // un-escaped, not treated as HTML.
        for (;;) {
            auto name = literalAt(pageText, p);
            if (!name)
                return failed(name.error().description);
            auto plain = UnescapeJsString(name.value());
            if (!plain)
                return failed(plain.error().description);
            r.pictures << plain.value();
            if (!expect(pageText, p, QLatin1StringView(",")))
                break;
        }

        qsizetype at = from + product.size();
        // The five quoted fields come in this order, each followed by a comma.
        QString *fields[] = {&r.id, &r.partNo, &r.name, &r.details, &r.text};
        for (int i = 0; i < 5; ++i) {
            auto literal = literalAt(pageText, at);
            if (!literal)
                return failed(literal.error().description);
            auto js = UnescapeJsString(literal.value());
            if (!js)
                return failed(js.error().description);
            auto text = HtmlFragmentText(js.value());
            if (!text)
                return failed(text.error().description);
            *fields[i] = text.value();
            if (!expect(pageText, at, QLatin1StringView(",")))
                return failed(QStringLiteral("no comma after field %1").arg(i));
        }
        // Between the text and the price the page must have exactly "myimages,true,", apart from
        // blanks.
        if (!expect(pageText, at, QLatin1StringView("myimages,true,")))
            return failed(QStringLiteral("no pictures and availability after the texts"));
        auto price = numberBefore(pageText, at, QLatin1StringView(",options"), &r.priceText);
        if (!price)
            return failed(price.error().description);
        r.price = price.value();
        records.push_back(r);
        // The next search starts after this record's price, so no record is read twice.
        from = at;
    }
    return records;
}

} // namespace kv::e2e
