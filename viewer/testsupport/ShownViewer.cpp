/*
 * Opens a catalogue into a new viewer state and builds the main window on it, with the splash
 * accepted at once. It then loads the window, sizes and shows it, and waits until it is exposed.
 */
#include "viewer/testsupport/ShownViewer.h"

#include "viewer/logic/StartUp.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

namespace kv::viewer {

Result<void> showViewer(ShownViewer &viewer, const QString &database, const QString &tempFolder, QSize size)
{
    // The state comes first because the window is built on it below.
    viewer.state = std::make_unique<ViewerState>();
    viewer.state->gTempPath = tempFolder;
    if (auto opened = OpenViewerCatalogue(*viewer.state, database, false); !opened)
        return opened.error();
    viewer.main = std::make_unique<frmMain>(*viewer.state);
    // A zero-delay timer accepts the splash once its event loop runs, so Form_Load never waits on
    // a click.
    viewer.main->onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
    const auto loaded = viewer.main->Form_Load();
    if (!loaded)
        return loaded.error();
    // A load that succeeds but returns false showed no catalogue, for example when none is
    // installed.
    if (!loaded.value())
        return Error{Error::kUnnumbered, QStringLiteral("The viewer showed no catalogue of %1.").arg(database)};
    viewer.main->resize(size);
    viewer.main->show();
    if (!QTest::qWaitForWindowExposed(viewer.main.get()))
        return Error{Error::kUnnumbered, QStringLiteral("The viewer's window was never shown.")};
    return {};
}

} // namespace kv::viewer
