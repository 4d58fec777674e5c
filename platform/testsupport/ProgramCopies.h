#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace kv::test {

// A copy of the built programs' folder (KV_BIN_DIR) at `copy`, for a test
// that runs the programs themselves without touching bin/, with the demo
// catalogue (made by the tool KV_DEMO_CATALOGUE_TOOL names) as its
// main.mdb, since the template holds none to show. Empty when it worked,
// else what failed.
QString copyProgramsWithDemoCatalogue(const QString &copy);

// The environment a copied program runs in with a home of its own below
// `folder`: its folders for the home, temporary and run-time files, data,
// settings, caches and state made there (0700), so what is left in them
// after the run is the program's; the offscreen platform;
// KESTOVAR_SMOKE_QUIT set to `smokeQuit` (platform/widgets/SmokeRun.h); and
// every Qt message on the error output with its kind ("kv-warning: ...").
// Empty when a folder could not be made.
QProcessEnvironment environmentWithHomeIn(const QString &folder, const QString &smokeQuit);

} // namespace kv::test
