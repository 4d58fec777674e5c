#pragma once

// The item text file's line splitter and number reader. Plain C++ with no Qt,
// so the fuzzer can be built on its own; ItemImport wraps it for QString.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::transfer {

// 1-based position of the first character of `text` that is in `delimiters`
// (ASCII letters compared without regard to case); 0 when there is none.
std::size_t FirstDelimiter(std::string_view text, std::string_view delimiters);
// 1-based position of the first character that is not in `delimiters`; 0
// when there is none (also for an empty text).
std::size_t FirstNonDelimiter(std::string_view text, std::string_view delimiters);
// Takes the first cell off `rest` into `token`. True when another cell follows.
bool NextToken(std::string &rest, std::string &token, std::string_view delimiters);
// Splits `line` at the delimiters: a run of delimiters counts as one, leading
// and trailing delimiters are ignored, so no cell is ever empty. Returns the
// number of cells.
std::size_t ParseDelimited(std::string_view line, std::vector<std::string> &tokens, std::string_view delimiters);
// The same cells as views into `line`, which must outlive them.
std::size_t ParseDelimited(std::string_view line, std::vector<std::string_view> &cells, std::string_view delimiters);

// Reads the number at the start of a cell the way the file format has always
// been read: blanks, tabs and line feeds anywhere are skipped; an optional
// sign, digits, one ".", an exponent with "E" or "D"; "&H" and "&O" read a
// hexadecimal or octal integer (up to 16 bits, then 32 bits, as signed
// values). Reading stops at the first character that cannot continue the
// number; no leading number gives 0. nullopt when the value overflows.
std::optional<double> ReadNumber(std::string_view cell);

} // namespace kv::transfer
