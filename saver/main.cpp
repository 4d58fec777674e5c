#include "platform/AppPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/ProgramHelp.h"
#include "platform/ProgramNames.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "saver/SaverShow.h"
#include "saver/logic/SaverStart.h"
#include "windows/slideshow/frmSlideShowConfig.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace kv;
using namespace kv::saver;

namespace {

// The settings dialog on the settings read (or their defaults), writing the
// saver's own settings file on OK.
int RunSettings(const LoadedSaverSettings &loaded, const SaverSettingsFiles &files, SmokeRun &smoke)
{
    SaverSettingsForm form;
    form.databasePath = DatabasePathToWrite(loaded, files.own);
    form.intervalSeconds = ShowIntervalSeconds(loaded.settings);
    form.showItemLabel = loaded.settings.showItemLabel;
    // The catalogue code is read and written back unchanged.
    form.store = [own = files.own, code = loaded.settings.catalogCode](
                     const QString &path, const QString &interval, bool showItemLabel) -> Result<void> {
        QDir().mkpath(QFileInfo(own).absolutePath());
        return WriteSaverSettings(own, path, code, interval, showItemLabel);
    };
    frmSlideShowConfig dialog(nullptr, form, ConfigLook::saver());
    smoke.closeWhenShown(&dialog);
    dialog.exec();
    return 0;
}

} // namespace

// Main: what the command line asks for, once per user at a time: the show
// ("/s" or "--show") or the settings ("/c" or "--configure"); anything else
// ends at once without a window.
int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    if (const auto help = AnswerHelp(argc, argv,
                                     QStringLiteral("Usage: Panoscreen /s | --show | /c | --configure\n\n"
                                                    "The Kestovar screen saver: a slide show of a catalogue's items.\n\n"
                                                    "  /s, --show       Shows the slide show.\n"
                                                    "  /c, --configure  Shows its settings.\n"
                                                    "  -h, --help       Shows this text.\n\n"
                                                    "Without /s or /c it ends at once.")))
        return *help;
    QApplication app(argc, argv);
    const QString title(programs::ScreenSaver);
    QApplication::setApplicationName(title);
    quitOnTerminationSignals();
    SmokeRun smoke;
    ui::WidgetsUserInterface ui(title);
    ui::install(&ui);

    const SaverMode mode = SaverModeFromArguments(app.arguments().mid(1));
    if (mode == SaverMode::Nothing)
        return 0;
    const SingleInstance instance(SaverLockFolder(AppPaths::perUserFolder()));
    if (const auto end = EndUnlessOneInstance(instance, mode))
        return *end;

    // Without settings of its own, the show is of the catalogue the viewer
    // would open: installed beside the builder, the builder's per-user
    // database rather than the template shipped beside the programs.
    const QString catalogueFolder = AppPaths::catalogueFolder();
    const SaverSettingsFiles files = LocateSaverSettings(AppPaths::programFolder(), AppPaths::perUserFolder());
    const LoadedSaverSettings loaded = LoadSaverSettings(files, catalogueFolder);
    const SaverStartPlan plan = NextSaverStep(mode, loaded);
    if (plan.step == SaverStep::Settings) {
        if (plan.message)
            ui.message(*plan.message, ui::Icon::Exclamation, title);
        return RunSettings(loaded, files, smoke);
    }

    // Installed from a CD-ROM, the catalogue stays on the disc: found there
    // as the viewer finds it. The show asks nothing: a catalogue it cannot
    // open ends it, said only on the error output.
    const SystemDrives drives;
    auto show = OpenSaverShow(loaded, catalogueFolder, drives);
    if (!show) {
        qWarning("%s", qUtf8Printable(show.error().description));
        return 1;
    }
    if (smoke.active()) {
        frmSlideShow &window = *show.value()->window;
        qInfo("Smoke run: %s", window.bannerMode() ? "the banner"
                                                   : qUtf8Printable(
                                                         QStringLiteral("%1 items").arg(window.items().count())));
    }
    // Any key, mouse button or real movement of the mouse ends the show.
    smoke.pressKeyWhenShown(show.value()->window.get());
    show.value()->window->exec();
    return 0;
}
