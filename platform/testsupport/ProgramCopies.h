#pragma once

#include <QString>

namespace kv::test {

// A copy of the built programs' folder (KV_BIN_DIR) at `copy`, for a test
// that runs the programs themselves without touching bin/, with the demo
// catalogue (made by the tool KV_DEMO_CATALOGUE_TOOL names) as its
// main.mdb, since the template holds none to show. Empty when it worked,
// else what failed.
QString copyProgramsWithDemoCatalogue(const QString &copy);

} // namespace kv::test
