// libFuzzer target for the item file's line splitter and number reader.
// The first byte picks the delimiter; the rest is one line (or one cell).

#include "builder/workspace/transfer/ParseString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Splitting by taking one cell after the other off the rest of the line.
std::vector<std::string> referenceSplit(std::string_view line, std::string_view delimiters)
{
    std::vector<std::string> cells;
    const std::size_t p = kv::transfer::FirstNonDelimiter(line, delimiters);
    if (p == 0)
        return cells;
    std::string rest(line.substr(p - 1));
    std::string token;
    for (;;) {
        const bool more = kv::transfer::NextToken(rest, token, delimiters);
        cells.push_back(token);
        if (!more)
            return cells;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view delimiters = (data[0] & 1) ? std::string_view("|") : std::string_view("\t");
    const std::string_view line(reinterpret_cast<const char *>(data + 1), size - 1);

    std::vector<std::string> tokens;
    const std::size_t count = kv::transfer::ParseDelimited(line, tokens, delimiters);
    check(count == tokens.size());
    check(tokens == referenceSplit(line, delimiters));
    // No cell is empty or holds a delimiter, and the cells are the line's
    // non-delimiter text in order.
    std::string joined;
    for (const auto &token : tokens) {
        check(!token.empty());
        check(token.find(delimiters[0]) == std::string::npos);
        joined += token;
    }
    std::string stripped;
    for (const char c : line) {
        if (c != delimiters[0])
            stripped.push_back(c);
    }
    check(joined == stripped);
    check((count == 0) == (kv::transfer::FirstNonDelimiter(line, delimiters) == 0));

    const auto number = kv::transfer::ReadNumber(line);
    if (number)
        check(*number == *number); // never NaN
    return 0;
}
