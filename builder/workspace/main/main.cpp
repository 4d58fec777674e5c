#include "AppPaths.h"
#include "StartUp.h"
#include "frmMain.h"
#include "widgets/SmokeRun.h"
#include "widgets/WidgetsUserInterface.h"

#include <QApplication>
#include <QIcon>

#include <exception>

// Main: the builder's start-up.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestovar Builder"));
    kv::SmokeRun smoke;
    // Without a desktop icon theme (or one without the edit and document
    // pictures) the toolbar would fall back to unrelated style pictures.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Builder"));
    kv::ui::install(&ui);
    kv::AppPaths::seedDataFolder();

    try {
        kv::mainwindow::PrepareBuilderState();
        frmMain window;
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
