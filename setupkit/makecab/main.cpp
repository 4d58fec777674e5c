// makecab /f <directive file>: see Makecab.h.

#include "platform/ProgramHelp.h"
#include "platform/TerminationSignals.h"
#include "setupkit/makecab/Makecab.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

// Ignores the file-size-limit signal and answers --help before any Qt application exists. It then
// hands runCommandLine the arguments without the program's name and the current folder, and
// flushes both streams so every message is out before its exit code is returned.
int main(int argc, char *argv[])
{
    kv::ignoreFileSizeLimitSignal();
    if (const auto help = kv::AnswerHelp(argc, argv, kv::makecab::usageText()))
        return *help;
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = kv::makecab::runCommandLine(arguments, QDir::currentPath(), out, err);
    out.flush();
    err.flush();
    return code;
}
