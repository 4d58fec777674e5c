#include "platform/AppPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/ProgramHelp.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "viewer/browse/ColourButton.h"
#include "viewer/browse/frmMain.h"
#include "viewer/logic/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

// Main: the viewer's start-up. It finds and opens the catalogue beside
// itself (or, installed with the builder, the builder's database in the
// data folder; or on a CD-ROM, or where the user says) and shows its main
// window.
int main(int argc, char *argv[])
{
    kv::ignoreFileSizeLimitSignal();
    if (const auto help = kv::AnswerHelp(
            argc, argv,
            QStringLiteral("Usage: KestovarViewer\n\n"
                           "The Kestovar catalogue viewer: shows the catalogues of the database main.mdb found beside "
                           "it, in the builder's data folder, on a CD-ROM or where you choose, and takes orders.\n\n"
                           "  -h, --help  Shows this text.")))
        return *help;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestovar Viewer"));
    // A logout ends the viewer as closing it does: the order page goes.
    kv::quitOnTerminationSignals();
    kv::SmokeRun smoke;
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Viewer"));
    kv::ui::install(&ui);

    // The viewer's state lives as long as its window and is handed to it.
    kv::viewer::ViewerState state;
    const kv::SystemDrives drives;
    const kv::viewer::StartUpEnvironment environment{
        kv::AppPaths::programFolder(), kv::AppPaths::catalogueFolder(), kv::AppPaths::tempFolder(), drives,
        [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
        }};
    const auto started = kv::viewer::StartViewer(state, environment);
    if (!started.ready)
        return started.exitCode;

    kv::viewer::frmMain window(state);
    ui.setParentWindow(&window);
    window.onSplash = [&smoke](QDialog *splash) { smoke.acceptWhenShown(splash); };
    const auto loaded = window.Form_Load();
    if (!loaded) {
        kv::viewer::ReportStartUpFailure(loaded.error(), state.gDBPath, environment);
        return 1;
    }
    // Exit in the splash, or no catalogue to show.
    if (!loaded.value())
        return 0;
    if (smoke.active()) {
        // What the smoke run of a built catalogue checks it shows.
        QStringList names;
        for (size_t i = 1; i < window.catalogueButtons().size(); ++i)
            names << window.catalogueButtons()[i]->caption();
        qInfo("Smoke run: catalogues shown: %s", qUtf8Printable(names.join(QStringLiteral(", "))));
    }
    smoke.closeWhenShown(&window);
    window.showMaximized();
    return app.exec();
}
