#include "platform/ProgramHelp.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "setupkit/setup/Installer.h"
#include "setupkit/setup/SetupWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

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

} // namespace

// Installs a catalogue from the setup list and cabinets beside the program
// (or --source): with its window, or without one for scripts and tests.
int main(int argc, char *argv[])
{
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
    // A run without a window needs no display.
    const bool windowless = hasArgument(argc, argv, "--quiet");
    std::unique_ptr<QCoreApplication> app;
    if (windowless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestovar Setup"));

    QCommandLineParser parser;
    const QCommandLineOption source(QStringLiteral("source"),
                                    QStringLiteral("The folder with the setup list and the first cabinet (default: setup's own)."),
                                    QStringLiteral("folder"));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("The folder to install into."),
                                    QStringLiteral("folder"));
    const QCommandLineOption quiet(QStringLiteral("quiet"),
                                   QStringLiteral("Install without a window into --target; errors go to standard error."));
    parser.addOptions({source, target, quiet});
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        return 2;
    }
    const QString sourceFolder = parser.isSet(source) ? parser.value(source) : QCoreApplication::applicationDirPath();
    if (parser.isSet(quiet)) {
        if (!parser.isSet(target)) {
            printError(QStringLiteral("--quiet needs --target <folder>."));
            return 2;
        }
        auto loaded = kv::setup::loadSetup(sourceFolder);
        if (!loaded) {
            printError(loaded.error().description);
            return 1;
        }
        auto installed = kv::setup::installSet(loaded.value(), {parser.value(target), kv::setup::applicationsFolder()});
        if (!installed) {
            printError(installed.error().description);
            return 1;
        }
        return 0;
    }

    kv::SmokeRun smoke;
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Setup"));
    kv::ui::install(&ui);
    auto loaded = kv::setup::loadSetup(sourceFolder);
    if (!loaded) {
        ui.message(loaded.error().description, kv::ui::Icon::Critical, {});
        return 1;
    }
    const QString folder = parser.isSet(target) ? parser.value(target)
                                                : kv::install::defaultInstallFolder(loaded.value().list,
                                                                                    kv::setup::programFilesFolder());
    SetupWindow window(std::move(loaded).value(), folder, kv::setup::applicationsFolder());
    ui.setParentWindow(&window);
    smoke.closeWhenShown(&window);
    window.show();
    return app->exec();
}
