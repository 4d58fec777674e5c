#pragma once

// The setup program's command line, read alike by the program without a
// window and by its window part, which the program loads only to show one.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace kv::setup {

// The exit code of a command line setup refuses.
inline constexpr int kCommandLineRefused = 2;

struct CommandLine {
    QString sourceFolder; // the setup list's folder: --source, else the program's own
    QString targetFolder;
    bool targetGiven = false;
    bool quiet = false;
};

// Reads `arguments` (the program's name first). The error's text is the
// parser's. Needs no application object: the program without a window
// makes none.
Result<CommandLine> parseCommandLine(const QStringList &arguments);

// The folder of the running program, as the system knows it.
QString programFolder();

} // namespace kv::setup
