#include "viewer/item/ViewItem.h"

namespace kv::viewer {

void ViewItem(QWidget *parent, ViewerState &s, qint64 itemCode, const SearchHits *hits)
{
    Q_UNUSED(parent);
    Q_UNUSED(hits);
    s.gItemCode = itemCode;
}

} // namespace kv::viewer
