#pragma once

// Whether a program's shared libraries resolve on this computer, found the
// way the dynamic loader finds them but without starting any process: the
// libraries its ELF header needs (DT_NEEDED), looked up in its run paths
// (DT_RPATH, LD_LIBRARY_PATH, DT_RUNPATH, "$ORIGIN" expanded), the loader's
// cache (/etc/ld.so.cache) and the default folders, and the same for every
// library found, so a library that a library needs counts too.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace kv::setup {

// The libraries `program` and the libraries it loads need that resolve
// nowhere, each once, in the order met; none for a file that is not a
// dynamically linked program of this computer. `cacheFile` is the loader's
// cache to read.
Result<QStringList> unresolvedSharedLibraries(const QString &program,
                                              const QString &cacheFile = QStringLiteral("/etc/ld.so.cache"));

} // namespace kv::setup
