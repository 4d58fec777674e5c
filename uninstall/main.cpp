#include "platform/AppPaths.h"
#include "platform/ProgramHelp.h"
#include "platform/TerminationSignals.h"
#include "platform/ProgramNames.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "uninstall/logic/UninstallRun.h"

#include <QApplication>

using namespace kv;

// Main: no window and no arguments of its own. A package install is handed
// to the package tools and the program ends at once; a portable copy is
// removed after one question.
int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    if (const auto help = AnswerHelp(argc, argv,
                                     QStringLiteral("Usage: uninstall\n\n"
                                                    "Removes Kestovar: an install from its package through the package "
                                                    "tools, a copy in a folder of its own after one question, only the "
                                                    "suite's own files of it.\n\n"
                                                    "  -h, --help  Shows this text.")))
        return *help;
    QApplication app(argc, argv);
    const QString title(programs::Uninstaller);
    QApplication::setApplicationName(title);
    SmokeRun smoke;
    // Its question is the one window it shows; the smoke run closes it,
    // which answers No.
    smoke.closeFirstDialog();
    ui::WidgetsUserInterface ui(title);
    ui::install(&ui);

    const uninstall::DpkgPackageQuery packages;
    return uninstall::RunUninstall({AppPaths::programFolder(), AppPaths::perUserFolder(), &packages}, ui);
}
