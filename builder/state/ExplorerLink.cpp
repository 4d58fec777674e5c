#include "builder/state/ExplorerLink.h"

namespace kv {

void RefreshExplorer(BuilderState &s, bool withPrevVal, bool newCatOrCtg)
{
    if (s.explorer)
        s.explorer->RefreshExplorer(withPrevVal, newCatOrCtg);
}

void Tree1_Click(BuilderState &s)
{
    if (s.explorer)
        s.explorer->Tree1_Click();
}

} // namespace kv
