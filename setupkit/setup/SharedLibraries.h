#pragma once

// Whether a program's shared libraries resolve on this computer, found the
// way the dynamic loader finds them but without starting any process: the
// libraries its ELF header needs (DT_NEEDED), looked up in its run paths
// (DT_RPATH, LD_LIBRARY_PATH, DT_RUNPATH, "$ORIGIN" expanded), the loader's
// cache (/etc/ld.so.cache) and the default folders, and the same for every
// library found, so a library that a library needs counts too.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::setup {

// What the dynamic section of an ELF file says about its libraries.
struct DynamicNeeds {
    QStringList needed;   // DT_NEEDED, in order
    QStringList rpath;    // DT_RPATH, split at ':'
    QStringList runpath;  // DT_RUNPATH, split at ':'
    int elfClass = 0;     // 1: 32-bit, 2: 64-bit
    int machine = 0;      // e_machine
};

// Reads the dynamic section of `bytes` (a whole ELF file). Nothing for a
// file that is not an ELF file of this computer's byte order, or has no
// dynamic section (a static program).
std::optional<DynamicNeeds> readDynamicNeeds(const QByteArray &bytes);

// The library paths of the loader's cache file (the "glibc-ld.so.cache1.1"
// format, alone or after the old format's table) named `name`, in the
// cache's order; none when the cache cannot be read.
QStringList cachedLibraryPaths(const QByteArray &cache, const QString &name);

// The libraries `program` and the libraries it loads need that resolve
// nowhere, each once, in the order met; none for a file that is not a
// dynamically linked program of this computer. `cacheFile` is the loader's
// cache to read.
Result<QStringList> unresolvedSharedLibraries(const QString &program,
                                              const QString &cacheFile = QStringLiteral("/etc/ld.so.cache"));

} // namespace kv::setup
