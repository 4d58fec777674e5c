#include "catalogue-db/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kv {

QString FormatMoney(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    // Fifteen significant digits give back the decimal the user typed
    // (1.005 and not 1.00499999999999989...), which is then rounded by hand.
    const double magnitude = std::fabs(value);
    const int wholeDigits = magnitude < 1.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const QString digits = QString::number(magnitude, 'f', std::max(0, 15 - wholeDigits));
    // Strip to a canonical decimal string, then round at the third decimal.
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    frac = frac.leftJustified(3, QLatin1Char('0'));
    const bool roundUp = frac.at(2) >= QLatin1Char('5');
    QString cents = whole + frac.left(2); // all digits, scaled by 100
    if (roundUp) {
        int i = cents.size() - 1;
        while (i >= 0) {
            if (cents[i] == QLatin1Char('9')) {
                cents[i] = QLatin1Char('0');
                --i;
            } else {
                cents[i] = QChar(cents[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            cents.prepend(QLatin1Char('1'));
    }
    while (cents.size() < 3)
        cents.prepend(QLatin1Char('0'));
    QString result = cents.left(cents.size() - 2) + QLatin1Char('.') + cents.right(2);
    while (result.size() > 4 && result.startsWith(QLatin1Char('0')) && result.at(1) != QLatin1Char('.'))
        result.remove(0, 1);
    const bool negative = value < 0 && result != QStringLiteral("0.00");
    return negative ? QLatin1Char('-') + result : result;
}

double RoundMoney(double value)
{
    return ReadLeadingNumber(FormatMoney(value));
}

QString FormatNumber(double value)
{
    char text[kFormattedNumberBytes];
    return QString::fromLatin1(text, FormatNumberTo(value, text));
}

int FormatNumberTo(double value, char *out)
{
    // The shortest digits that read back as a normal double, when there are
    // 15 or fewer, are also its exact value rounded to 15 digits with the
    // zeros after them dropped: the value lies within half a unit of its
    // last bit of them (2^-53 of it), far inside half a unit of a fifteenth
    // digit (5 * 10^-16 of it at least), so the rounding meets no tie. They
    // come far quicker than the rounding of the exact value Qt does, which
    // gives the same text in the layout below (its 'g' with precision 15).
    if (std::fpclassify(value) == FP_NORMAL) {
        char scientific[kFormattedNumberBytes];
        const char *const end =
            std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
        const char *p = scientific;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        char digits[20];
        int count = 0;
        for (; p < end && *p != 'e'; ++p) {
            if (*p != '.' && count < int(sizeof digits))
                digits[count++] = *p;
        }
        int exponent = 0;
        std::from_chars(p + 1 + (p + 1 < end && p[1] == '+'), end, exponent);
        if (count <= 15) {
            char *o = out;
            if (negative)
                *o++ = '-';
            if (exponent < -4 || exponent >= 15) {
                *o++ = digits[0];
                if (count > 1) {
                    *o++ = '.';
                    std::memcpy(o, digits + 1, std::size_t(count - 1));
                    o += count - 1;
                }
                *o++ = 'e';
                *o++ = exponent < 0 ? '-' : '+';
                const int magnitude = std::abs(exponent);
                if (magnitude < 10)
                    *o++ = '0';
                o = std::to_chars(o, o + 3, magnitude).ptr;
            } else if (exponent >= 0) {
                for (int i = 0; i <= exponent; ++i)
                    *o++ = i < count ? digits[i] : '0';
                if (count > exponent + 1) {
                    *o++ = '.';
                    std::memcpy(o, digits + exponent + 1, std::size_t(count - exponent - 1));
                    o += count - exponent - 1;
                }
            } else {
                *o++ = '0';
                *o++ = '.';
                for (int i = 0; i < -exponent - 1; ++i)
                    *o++ = '0';
                std::memcpy(o, digits, std::size_t(count));
                o += count;
            }
            return int(o - out);
        }
    }
    // Zero, the subnormals (fewer bits, so the argument above fails), the
    // values of 16 or 17 shortest digits, infinities and NaN.
    const QByteArray text = QString::number(value, 'g', 15).toLatin1();
    std::memcpy(out, text.constData(), std::size_t(text.size()));
    return int(text.size());
}

double ReadLeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    QString number;
    if (i < text.size() && text.at(i) == QLatin1Char('-')) {
        number += QLatin1Char('-');
        ++i;
    }
    bool point = false;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        number += c;
    }
    if (!digits)
        return 0.0;
    bool ok = false;
    const double value = number.toDouble(&ok); // QString::toDouble ignores the locale
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<double> ReadPlainNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool point = false;
    bool digits = false;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // QString::toDouble ignores the locale
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatPlainDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits undo the binary noise of a sum (1.2 + 1 is
    // 2.2 and not 2.2000000000000002); 'f' never writes an exponent.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        const double magnitude = std::fabs(value);
        const int wholeDigits = magnitude < 1.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
        const int leadingZeros = magnitude < 1.0 ? -int(std::floor(std::log10(magnitude))) - 1 : 0;
        text = QString::number(value, 'f', std::max(0, 15 - wholeDigits + leadingZeros));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace kv
