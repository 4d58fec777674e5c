#pragma once

// The item viewer's entry point: the main window's ViewItem. It fills the
// item window for one item of the open category and shows it modally,
// returning once the customer has closed it. Opened for the hits of an item
// search, the window also shows the hit counter and steps through the hits
// with Previous and Next; each step closes the window and opens it again on
// the other hit, and ViewItem returns when the last of them is closed.

#include "viewer/logic/ViewerState.h"

#include <QtGlobal>

#include <vector>

class QWidget;

namespace kv::viewer {

struct ItemViewerHost;

// The hits of an item search: the codes of the matching items in the order
// Previous and Next step through them, and the 1-based position of the hit
// shown. The counter reads the position and the number of codes.
struct SearchHits {
    std::vector<qint64> codes;
    qsizetype position = 1;

    qsizetype count() const { return qsizetype(codes.size()); }
    // The code at `position`; 0 when the position is outside the hits.
    qint64 codeAt(qsizetype position) const
    {
        return position >= 1 && position <= count() ? codes[size_t(position - 1)] : 0;
    }
};

// Shows the item `itemCode` in the item window, modally over `parent` (the
// main window, or a window over it), with what `host` gives: the colours,
// the Order setting and the order forms, the print border, the messages'
// title and the idle show. With `hits`, the window is in search mode on the hit at
// hits->position, which is `itemCode`. A failure while the window is filled
// is told with the main window's caption as title; the window then closes
// and the idle show is back on.
void ViewItem(QWidget *parent, ViewerState &s, const ItemViewerHost &host, qint64 itemCode,
              const SearchHits *hits = nullptr);

} // namespace kv::viewer
