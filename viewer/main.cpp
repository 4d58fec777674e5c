#include "platform/AppPaths.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/SmokeRun.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "viewer/browse/ColourButton.h"
#include "viewer/browse/frmMain.h"
#include "viewer/find/FindItem.h"
#include "viewer/item/ViewItem.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/OrderForms.h"
#include "viewer/print/frmPrint.h"
#include "viewer/print/frmPrintOrder.h"
#include "windows/slideshow/frmSlideShow.h"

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestovar Viewer"));
    kv::SmokeRun smoke;
    kv::ui::WidgetsUserInterface ui(QStringLiteral("Kestovar Viewer"));
    kv::ui::install(&ui);

    // The viewer's state lives as long as its window and is handed to it.
    kv::viewer::ViewerState state;
    const kv::viewer::SystemDrives drives;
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
    // One order form per catalogue, made while the catalogues are first
    // listed and unloaded when the main window closes; the cards' Order
    // buttons open the add-to-order dialog.
    kv::viewer::OrderForms gOrderForms(state, &window);
    state.laterWindows.prepareOrderForm = [&gOrderForms](int index, qint64 catalogCode) {
        gOrderForms.prepareOrderForm(index, catalogCode);
    };
    state.laterWindows.orderItem = [&gOrderForms](QWidget *parent, qint64 itemCode) {
        gOrderForms.Itm_Order(parent, itemCode);
    };
    // A card's picture opens the item in the item viewer.
    state.laterWindows.viewItem = [&state](QWidget *parent, qint64 itemCode) {
        kv::viewer::ViewItem(parent, state, itemCode);
    };
    // The footer's Print opens the print dialog over the main window, with
    // the idle show off while it is open; the order form's Print shows its
    // order in the preview window.
    state.laterWindows.print = [&state, &window](QWidget *parent) {
        kv::viewer::ShowPrintDialog(state, parent, [&window](bool on) { window.SetIdleShowTimers(on); });
    };
    state.laterWindows.printOrder = [](QWidget *parent, const kv::viewer::OrderPrintData &order) {
        kv::viewer::PrintOrder(parent, order);
    };
    // The footer's Slide Show: the open catalogue full screen, in the main
    // window's slide-show colours, with the idle show resting while it runs.
    // Its settings dialog's category choice lasts one opening.
    state.laterWindows.slideShow = [&state, &window](QWidget *parent) {
        bool selCategory = false;
        const kv::slideshow::Colours colours{kv::ColourOfValue(window.SlideShow_Back),
                                             kv::ColourOfValue(window.SlideShow_Font)};
        kv::frmSlideShow show({state.gDB.get(), int(state.gCatalogCode), int(state.gCategoryCode)}, selCategory,
                              kv::SlideShowLook::viewer(window.windowTitle(), colours,
                                                        [&window](bool on) { window.SetIdleShowTimers(on); }),
                              parent);
        show.exec();
    };
    // Find Item searches the open category; the first hit opens in the item
    // viewer, whose Previous and Next step through the hits.
    kv::viewer::ItemFinder finder(state, kv::viewer::ShowHitsInItemViewer(state));
    state.laterWindows.findItem = [&finder](QWidget *parent) { finder.cmdFind_Click(parent); };
    window.onSplash = [&smoke](QDialog *splash) { smoke.acceptWhenShown(splash); };
    const auto loaded = window.Form_Load();
    if (!loaded) {
        kv::viewer::ReportStartUpFailure(loaded.error(), environment);
        return 1;
    }
    // Exit in the splash, or no catalogue to show.
    if (!loaded.value())
        return 0;
    if (smoke.active()) {
        // What the smoke run of a built catalogue checks it shows.
        QStringList names;
        for (size_t i = 1; i < window.cmdSB.size(); ++i)
            names << window.cmdSB[i]->caption();
        qInfo("Smoke run: catalogues shown: %s", qUtf8Printable(names.join(QStringLiteral(", "))));
    }
    smoke.closeWhenShown(&window);
    window.showMaximized();
    return app.exec();
}
