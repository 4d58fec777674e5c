#pragma once

// An explorer for tests that make no window: it installs itself in the
// builder's state it is given while it exists and records what it is asked.

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace kv::test {

class RecordingExplorer final : public ExplorerView
{
public:
    explicit RecordingExplorer(BuilderState &state);
    ~RecordingExplorer() override;
    RecordingExplorer(const RecordingExplorer &) = delete;
    RecordingExplorer &operator=(const RecordingExplorer &) = delete;

    void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) override;
    void Tree1_Click() override;
    bool SelectTreeNode(const QString &) override { return false; }

    // Every call in order, as "RefreshExplorer(1,0)" and "Tree1_Click".
    QStringList calls;
    // The refreshes' arguments and the number of list refills.
    QList<QPair<bool, bool>> refreshes;
    int clicks = 0;

private:
    BuilderState &m_state;
};

} // namespace kv::test
