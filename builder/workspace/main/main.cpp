#include "AppPaths.h"
#include "BuilderState.h"
#include "Upgrade.h"
#include "widgets/WidgetsUserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestovar Builder"));
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Builder"));
    kv::ui::install(&ui);
    kv::AppPaths::seedDataFolder();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestovar Builder"));
    ui.setParentWindow(&window);
    if (!kv::OpenMainDatabase(false))
        return 1;
    auto &s = kv::builderState();
    if (kv::catalogue::DatabaseNeedsUpgrade(*s.gDB))
        kv::UpgradeDatabase();
    auto *label = new QLabel(QStringLiteral("%1 catalogue(s) in %2").arg(s.rsCatalog->recordCount()).arg(s.gDBPath));
    label->setMargin(24);
    window.setCentralWidget(label);
    window.show();
    const int rc = app.exec();
    kv::CloseMainDatabase();
    return rc;
}
