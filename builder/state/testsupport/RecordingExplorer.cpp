/*
 * A windowless explorer that links itself into the given state while it exists and records each
 * refresh and click it is asked for.
 */
#include "builder/state/testsupport/RecordingExplorer.h"

namespace kv::test {

RecordingExplorer::RecordingExplorer(BuilderState &state) : m_state(state)
{
    m_state.explorerLink.explorer = this;
}

RecordingExplorer::~RecordingExplorer()
{
    // The link is cleared only while it still points here, so an explorer installed later in the
    // same state stays in place.
    if (m_state.explorerLink.explorer == this)
        m_state.explorerLink.explorer = nullptr;
}

void RecordingExplorer::RefreshExplorer(bool withPrevVal, bool newCatOrCtg)
{
    calls << QStringLiteral("RefreshExplorer(%1,%2)").arg(withPrevVal).arg(newCatOrCtg);
    refreshes.append({withPrevVal, newCatOrCtg});
}

void RecordingExplorer::Tree1_Click()
{
    calls << QStringLiteral("Tree1_Click");
    ++clicks;
}

} // namespace kv::test
