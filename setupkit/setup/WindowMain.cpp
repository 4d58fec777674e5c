#include "platform/TerminationSignals.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "setupkit/setup/CommandLine.h"
#include "setupkit/setup/Installer.h"
#include "setupkit/setup/SetupWindow.h"
#include "setupkit/setup/WindowEntry.h"

#include <QApplication>

#include <cstdio>
#include <type_traits>

// The setup program with its window, started by the program's main().
extern "C" Q_DECL_EXPORT int kvSetupWindowMain(int &argc, char *argv[])
{
    static_assert(std::is_same_v<decltype(&kvSetupWindowMain), kv::setup::WindowEntry>);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kestovar Setup"));
    // Ended while it installs, setup cancels the install and waits for it:
    // the folder is left as it was, or wholly installed, and the work
    // folder is gone.
    kv::quitOnTerminationSignals();
    const auto line = kv::setup::parseCommandLine(QCoreApplication::arguments());
    if (!line) {
        std::fputs(qPrintable(QStringLiteral("setup: %1\n").arg(line.error().description)), stderr);
        return kv::setup::kCommandLineRefused;
    }

    kv::SmokeRun smoke;
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Setup"));
    kv::ui::install(&ui);
    auto loaded = kv::setup::loadSetup(line->sourceFolder);
    if (!loaded) {
        ui.message(loaded.error().description, kv::ui::Icon::Critical, {});
        return 1;
    }
    const QString folder = line->targetGiven ? line->targetFolder
                                             : kv::install::defaultInstallFolder(loaded.value().list,
                                                                                 kv::setup::programFilesFolder());
    SetupWindow window(std::move(loaded).value(), folder, kv::setup::applicationsFolder());
    ui.setParentWindow(&window);
    smoke.closeWhenShown(&window);
    window.show();
    return app.exec();
}
