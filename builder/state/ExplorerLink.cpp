/*
 * Forwards tree rebuilds and list refills to the installed explorer, doing nothing while
 * link.explorer is null.
 */
#include "builder/state/ExplorerLink.h"

namespace kv {

void RefreshExplorer(ExplorerLink &link, bool withPrevVal, bool newCatOrCtg)
{
    if (link.explorer)
        link.explorer->RefreshExplorer(withPrevVal, newCatOrCtg);
}

void Tree1_Click(ExplorerLink &link)
{
    if (link.explorer)
        link.explorer->Tree1_Click();
}

} // namespace kv
