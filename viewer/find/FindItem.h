#pragma once

// The main window's Find Item: the search dialog over the open category,
// then the search, whose first hit opens in the item viewer in search mode
// (its Previous and Next step through the hits); "No Items Found" when
// nothing matched. The finder keeps the last search's state until the next
// search replaces it.

#include "viewer/find/FindState.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/logic/ViewerState.h"

#include <functional>

class QWidget;

namespace kv::viewer {

class ItemFinder
{
public:
    // Opens the item `itemCode`, the hit at `position` (1-based) of the
    // `hits`, in the item viewer over `parent`; returns when the customer
    // has closed the last item window.
    using ShowHits = std::function<void(QWidget *parent, qint64 itemCode, const std::vector<qint64> &hits,
                                        qint64 position)>;

    ItemFinder(ViewerState &state, ShowHits showHits);

    // Find Item over the main window `mainWindow`: the dialog, modally, then
    // the search with what it closed with.
    void cmdFind_Click(QWidget *mainWindow);
    // A search of the open category with `criteria`, as Search runs it once
    // the dialog has closed; then ShowResults.
    void Search(QWidget *mainWindow, const catalogue::ItemQuery &criteria);
    // The hit on show in the item viewer, or "No Items Found".
    void ShowResults(QWidget *mainWindow);

    const FindState &state() const { return m_find; }

private:
    ViewerState &s;
    ShowHits m_showHits;
    FindState m_find;
};

// Opens the hits in the item viewer in search mode, as the program does,
// with what `host` gives when the hits show.
ItemFinder::ShowHits ShowHitsInItemViewer(ViewerState &state, std::function<ItemViewerHost()> host);

} // namespace kv::viewer
