#include "builder/workspace/transfer/ParseString.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>

namespace kv::transfer {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isAsciiLetter(char c)
{
    return lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z';
}

bool isDelimiter(char c, std::string_view delimiters)
{
    const char lc = lowerAscii(c);
    for (const char d : delimiters) {
        if (lowerAscii(d) == lc)
            return true;
    }
    return false;
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// "&H" and "&O" constants: four hex (six octal) digits and less are 16-bit
// values, longer ones 32-bit, both read as signed.
std::optional<double> readRadix(std::string_view digits, int radix)
{
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = digitValue(c);
        if (d >= radix)
            break;
        value = value * std::uint64_t(radix) + std::uint64_t(d);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (value <= 0xFFFFull)
        return double(std::int16_t(std::uint16_t(value)));
    return double(std::int32_t(std::uint32_t(value)));
}

} // namespace

std::size_t FirstDelimiter(std::string_view text, std::string_view delimiters)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDelimiter(text[i], delimiters))
            return i + 1;
    }
    return 0;
}

std::size_t FirstNonDelimiter(std::string_view text, std::string_view delimiters)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isDelimiter(text[i], delimiters))
            return i + 1;
    }
    return 0;
}

bool NextToken(std::string &rest, std::string &token, std::string_view delimiters)
{
    const std::size_t p = FirstDelimiter(rest, delimiters);
    if (p == 0) {
        token = rest;
        return false;
    }
    token.assign(rest, 0, p - 1);
    rest.erase(0, p - 1);
    const std::size_t q = FirstNonDelimiter(rest, delimiters);
    if (q > 1) {
        rest.erase(0, q - 1);
        return true;
    }
    return false;
}

std::size_t ParseDelimited(std::string_view line, std::vector<std::string> &tokens, std::string_view delimiters)
{
    std::vector<std::string_view> cells;
    const std::size_t count = ParseDelimited(line, cells, delimiters);
    tokens.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        tokens[i].assign(cells[i]);
    return count;
}

std::size_t ParseDelimited(std::string_view line, std::vector<std::string_view> &cells, std::string_view delimiters)
{
    // The same cells as taking them off one by one with NextToken, without
    // copying the rest of the line for every cell.
    cells.clear();
    const char *p = line.data();
    const char *const end = p + line.size();
    // The file's own delimiters, TAB and "|", are single characters that are
    // not letters: the next one is found by a scan of the whole run at once.
    if (delimiters.size() == 1 && !isAsciiLetter(delimiters[0])) {
        const char d = delimiters[0];
        for (;;) {
            while (p < end && *p == d)
                ++p;
            if (p >= end)
                break;
            const void *next = std::memchr(p, d, std::size_t(end - p));
            const char *stop = next ? static_cast<const char *>(next) : end;
            cells.emplace_back(p, std::size_t(stop - p));
            p = stop;
        }
        return cells.size();
    }
    bool isDelim[256] = {};
    for (const char d : delimiters) {
        isDelim[static_cast<unsigned char>(d)] = true;
        const char lower = lowerAscii(d);
        isDelim[static_cast<unsigned char>(lower)] = true;
        if (lower >= 'a' && lower <= 'z')
            isDelim[static_cast<unsigned char>(lower - 'a' + 'A')] = true;
    }
    for (;;) {
        while (p < end && isDelim[static_cast<unsigned char>(*p)])
            ++p;
        if (p >= end)
            break;
        const char *start = p;
        while (p < end && !isDelim[static_cast<unsigned char>(*p)])
            ++p;
        cells.emplace_back(start, std::size_t(p - start));
    }
    return cells.size();
}

namespace {

// The number when the cell is nothing but one in its plainest form: an
// optional minus, digits, and at most one point with digits after it. It then
// reads as the general reading below would read it.
std::optional<double> readPlainNumber(std::string_view cell)
{
    std::size_t i = cell.size() > 1 && cell[0] == '-' ? 1 : 0;
    if (i >= cell.size() || cell[i] < '0' || cell[i] > '9')
        return std::nullopt;
    bool point = false;
    for (; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == '.' && !point && i + 1 < cell.size()) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (read.ec != std::errc() || read.ptr != cell.data() + cell.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ReadNumber(std::string_view cell)
{
    // Most cells of a file hold a number as this program writes one.
    if (const auto plain = readPlainNumber(cell))
        return plain;
    std::string s;
    s.reserve(cell.size());
    for (const char c : cell) {
        if (c != ' ' && c != '\t' && c != '\n')
            s.push_back(c);
    }
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = lowerAscii(s[1]);
        if (kind == 'h')
            return readRadix(std::string_view(s).substr(2), 16);
        if (kind == 'o')
            return readRadix(std::string_view(s).substr(2), 8);
    }

    // Collect the longest prefix that forms a number, in the form from_chars
    // reads (which ignores the locale).
    std::string number;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number.push_back(s[i++]);
        anyDigit = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            number.push_back(s[i++]);
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < s.size() && (lowerAscii(s[i]) == 'e' || lowerAscii(s[i]) == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigit = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exponent.push_back(s[j++]);
            expDigit = true;
        }
        if (expDigit)
            number += exponent;
    }
    if (number.front() == '.')
        number.insert(number.begin(), '0');

    double value = 0;
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Too small rounds to 0; too large is an overflow.
        const std::size_t e = number.find('e');
        if (e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-')
            return 0.0;
        return std::nullopt;
    }
    if (read.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace kv::transfer
