#include "platform/ProgramHelp.h"
#include "platform/TerminationSignals.h"
#include "platform/ProgramNames.h"
#include "setupkit/setup/CommandLine.h"
#include "setupkit/setup/Installer.h"
#include "setupkit/setup/WindowEntry.h"

#include <QFile>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <dlfcn.h>

namespace {

void printError(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("setup: %1\n").arg(text)), stderr);
}

bool hasArgument(int argc, char *argv[], const char *name)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// The window part, from the program's own folder only. The program itself
// links no window library: a run without a window (a script's install)
// starts without loading Qt's widgets and graphics, most of what starting
// the program would otherwise cost.
int runWithWindow(int &argc, char *argv[])
{
    const QByteArray path =
        QFile::encodeName(kv::setup::programFolder() + QLatin1Char('/') + kv::programs::SetupWindowLibrary);
    // Never unloaded: Qt's objects it made may still be torn down after its
    // entry returns.
    void *library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto entry =
        library ? reinterpret_cast<kv::setup::WindowEntry>(::dlsym(library, kv::setup::kWindowEntryName)) : nullptr;
    if (!entry) {
        const char *why = ::dlerror();
        printError(QStringLiteral("The setup window could not be loaded: %1")
                       .arg(why ? QString::fromLocal8Bit(why) : QString::fromUtf8(path)));
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

// Installs a catalogue from the setup list and cabinets beside the program
// (or --source): with its window, or without one for scripts and tests.
int main(int argc, char *argv[])
{
    kv::ignoreFileSizeLimitSignal();
    if (const auto help = kv::AnswerHelp(
            argc, argv,
            QStringLiteral("Usage: setup [--source <folder>] [--target <folder>] [--quiet]\n\n"
                           "Installs a Kestovar catalogue from its setup list and cabinets.\n\n"
                           "  --source <folder>  The folder with the setup list and the first cabinet (default: "
                           "setup's own).\n"
                           "  --target <folder>  The folder to install into.\n"
                           "  --quiet            Installs without a window into --target; errors go to standard "
                           "error.\n"
                           "  -h, --help         Shows this text.")))
        return *help;
    if (!hasArgument(argc, argv, "--quiet"))
        return runWithWindow(argc, argv);

    // A run without a window needs no display, nor Qt's application object:
    // nothing in it waits for events, and making the object (its event
    // dispatcher, logging rules and the like) is time a script's install
    // does without. The C library takes the user's locale, as the object
    // would have set it, so the system's error texts in the messages stay in
    // the user's language.
    std::setlocale(LC_ALL, "");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto line = kv::setup::parseCommandLine(arguments);
    if (!line) {
        printError(line.error().description);
        return kv::setup::kCommandLineRefused;
    }
    if (!line->targetGiven) {
        printError(QStringLiteral("--quiet needs --target <folder>."));
        return kv::setup::kCommandLineRefused;
    }
    auto loaded = kv::setup::loadSetup(line->sourceFolder);
    if (!loaded) {
        printError(loaded.error().description);
        return 1;
    }
    auto installed = kv::setup::installSet(loaded.value(), {line->targetFolder, kv::setup::applicationsFolder()});
    if (!installed) {
        printError(installed.error().description);
        return 1;
    }
    return 0;
}
