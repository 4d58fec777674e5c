/*
 * Turns the setup program's argument list into a CommandLine. The source folder falls back to the
 * running program's own folder, the target is recorded only when given, and quiet is a plain flag.
 * A list the parser rejects becomes an error carrying the refusal exit code and the parser's own
 * text.
 */
#include "setupkit/setup/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace kv::setup {

QString programFolder()
{
    // /proc/self/exe is resolved to the real file first, so a program started through a link
    // reports the folder it actually lives in.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

Result<CommandLine> parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption source(QStringLiteral("source"),
                                    QStringLiteral("The folder with the setup list and the first cabinet (default: setup's own)."),
                                    QStringLiteral("folder"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("The folder to install into."),
                                    QStringLiteral("folder"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Install without a window into --target; errors go to standard error."));
    parser.addOptions({source, target, quiet});
    if (!parser.parse(arguments))
        return Error{kCommandLineRefused, parser.errorText()};
    CommandLine line;
    line.sourceFolder = parser.isSet(source) ? parser.value(source) : programFolder();
    line.targetGiven = parser.isSet(target);
    if (line.targetGiven)
        line.targetFolder = parser.value(target);
    line.quiet = parser.isSet(quiet);
    return line;
}

} // namespace kv::setup
