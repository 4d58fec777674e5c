#include "platform/TerminationSignals.h"
#include "platform/ProgramHelp.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/main/frmMain.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"

#include <QApplication>
#include <QIcon>

#include <exception>

// Main: the builder's start-up.
int main(int argc, char *argv[])
{
    kv::ignoreFileSizeLimitSignal();
    if (const auto help = kv::AnswerHelp(
            argc, argv,
            QStringLiteral("Usage: KestovarBuilder\n\n"
                           "The Kestovar catalogue builder: makes catalogues in the database main.mdb and builds "
                           "them, with the viewer, the screen saver and a setup program, for your customers.\n\n"
                           "  -h, --help  Shows this text.")))
        return *help;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestovar Builder"));
    kv::quitOnTerminationSignals();
    kv::SmokeRun smoke;
    // Without a desktop icon theme (or one without the edit and document
    // pictures) the toolbar would fall back to unrelated style pictures.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Builder"));
    kv::ui::install(&ui);
    // Without a seeded copy the opening that follows asks where the database is.
    kv::mainwindow::SeedDataFolder();

    try {
        // The builder's state lives as long as its window and is handed to it.
        kv::BuilderState state;
        kv::mainwindow::PrepareBuilderState(state.catalogue, state.images);
        frmMain window(state);
        ui.setParentWindow(&window);
        if (!window.MDIForm_Load())
            return 1;
        smoke.closeWhenShown(&window);
        window.showMaximized();
        return app.exec();
    } catch (const std::exception &error) {
        ui.message(QString::fromLocal8Bit(error.what()), kv::ui::Icon::Critical, {});
        return 1;
    }
}
