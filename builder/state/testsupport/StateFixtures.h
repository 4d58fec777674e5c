#pragma once

// The builder's state for tests. Each test starts with a fresh state object
// (newState or startTest), which the test and its helpers reach through
// state(); the previous test's object, with its database, goes away then.

#include "builder/state/BuilderState.h"
#include "catalogue-db/testsupport/Fixtures.h"

namespace kv::test {

// A fresh state for the running test; closes the previous test's database.
// An installed explorer stays installed.
BuilderState &newState();
// The state newState() made last.
BuilderState &state();

// newState() and useFolder(folder): a test's start when it opens the
// builder's database itself.
void startTest(const QString &folder);

// useFolder, a fresh template "main.mdb" there, and OpenMainDatabase (shared)
// into `s`: the builder's database as the program opens it.
bool openFreshMainDatabase(BuilderState &s, const QString &folder);
// The same into a fresh state().
bool openFreshMainDatabase(const QString &folder);

} // namespace kv::test
