#pragma once

// The builder's state for tests. Each test makes the BuilderState it uses
// (a member made fresh in init(), or a local) and passes it on by reference;
// nothing here keeps one.

#include "builder/state/BuilderState.h"
#include "catalogue-db/testsupport/Fixtures.h"

namespace kv::test {

// useFolder, a fresh template "main.mdb" there, and OpenMainDatabase (shared)
// into `s`: the builder's database as the program opens it.
bool openFreshMainDatabase(BuilderState &s, const QString &folder);

} // namespace kv::test
