/*
 * Runs Find Item for the main window. The modal dialog yields the criteria, the search fills the
 * finder's FindState over the open category, and the first hit becomes the viewer's current item
 * and is handed to the ShowHits callback. Errors and empty results are shown as critical messages
 * under the main window's caption.
 */
#include "viewer/find/FindItem.h"

#include "platform/ui/UserInterface.h"
#include "viewer/find/frmFindItem.h"
#include "viewer/item/ViewItem.h"

#include <QWidget>

namespace kv::viewer {

namespace {

// The viewer's messages carry the main window's caption.
QString captionOf(QWidget *mainWindow)
{
    // A null window gives an empty caption.
    return mainWindow ? mainWindow->window()->windowTitle() : QString();
}

} // namespace

ItemFinder::ItemFinder(ViewerState &state, ShowHits showHits) : s(state), m_showHits(std::move(showHits)) {}

void ItemFinder::cmdFind_Click(QWidget *mainWindow)
{
    catalogue::ItemQuery criteria;
    {
        // Loaded afresh for each use, and gone before any result shows.
        frmFindItem dialog(captionOf(mainWindow), mainWindow);
        // Cancel leaves the last search's state untouched.
        if (dialog.exec() != QDialog::Accepted)
            return;
        criteria = dialog.criteria();
    }
    Search(mainWindow, criteria);
}

void ItemFinder::Search(QWidget *mainWindow, const catalogue::ItemQuery &criteria)
{
    // Cleared first, so with no database or no open category the old hits are gone and nothing
    // shows.
    m_find = FindState{criteria, {}, 0};
    if (!s.gDB || s.gCategoryCode <= 0)
        return;
    Result<bool> found = false;
    {
        // Only the search itself runs under the busy cursor, which is restored before any message
        // appears.
        ui::BusyCursor busy;
        found = SearchCategory(*s.gDB, s.gCategoryCode, criteria, m_find);
    }
    if (!found) {
        ui::current().message(QStringLiteral("Error:") + found.error().description, ui::Icon::Critical,
                              captionOf(mainWindow));
        return;
    }
    ShowResults(mainWindow);
}

void ItemFinder::ShowResults(QWidget *mainWindow)
{
    // A search that matched nothing leaves the index at 0, so the code here is 0.
    const qint64 code = m_find.currentCode();
    if (code == 0) {
        ui::current().message(QStringLiteral("No Items Found"), ui::Icon::Critical, captionOf(mainWindow));
        return;
    }
    s.gItemCode = code;
    if (m_showHits)
        m_showHits(mainWindow, code, m_find.hits, m_find.gFindHitIndex);
}

ItemFinder::ShowHits ShowHitsInItemViewer(ViewerState &state, std::function<ItemViewerHost()> host)
{
    // The state is held by reference and must outlive the callback. host is called at each show,
    // so the viewer gets the window's values as they are at that moment.
    return [&state, host = std::move(host)](QWidget *parent, qint64 itemCode, const std::vector<qint64> &hits,
                                            qint64 position) {
        const SearchHits searchHits{hits, qsizetype(position)};
        ViewItem(parent, state, host ? host() : ItemViewerHost{}, itemCode, &searchHits);
    };
}

} // namespace kv::viewer
