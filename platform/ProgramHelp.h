#pragma once

// "--help" and "-h", answered alike by every program of the suite before it
// starts anything (no window, no question, no file touched): its usage on
// standard output and exit code 0. Each main() calls AnswerHelp first,
// after ignoreFileSizeLimitSignal() (platform/TerminationSignals.h).

#include <QString>

#include <optional>

namespace kv {

// True when an argument after the program's name, before a "--" that ends
// the options, is "--help" or "-h".
bool HelpRequested(int argc, const char *const argv[]);

// When help is asked for: `usage` ("Usage: <program> ..." and what the
// program does) written to standard output, a line end added when missing,
// and the exit code 0 to return; 1, said on standard error, when the text
// could not be written whole. Nothing otherwise.
std::optional<int> AnswerHelp(int argc, const char *const argv[], const QString &usage);

} // namespace kv
