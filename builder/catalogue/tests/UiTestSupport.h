#pragma once

// Helpers for the window tests: the builder's database in a temporary
// folder, with the recording explorer and the modal dialog helpers they use.

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ModalDialogs.h"

#include <QTemporaryDir>
#include <QTest>

namespace kv::test {

// A fresh template opened as the builder's database of its own state.
struct BuilderDatabase {
    QTemporaryDir dir;
    BuilderState state;
    BuilderDatabase()
    {
        if (!openFreshMainDatabase(state, dir.path()))
            qFatal("cannot open the builder's database");
    }
    ~BuilderDatabase() { CloseMainDatabase(state.catalogue); }
    db::Database &db() { return *state.catalogue.gDB; }
    int count(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).value_or(-1).toInt();
    }
};

} // namespace kv::test
