#pragma once

// The calls that change or probe the disk through a platform::Folder, named,
// so that a test can make any one of them fail as the system would (a full
// disk, a refused permission, another file system, a file system without
// rename flags) or end the program there. Every operation of a Folder goes
// through the hook before it reaches the system, and so does a
// PrivateFolder's making, locking and removal. Only the tests' support
// library sets it (platform/testsupport/FolderFaults.h); without it every
// call goes straight to the system. Probes that change nothing (kindOf,
// statusOf, status, mayChange, a walk's reading) do not go through it.
// Writing a file's bytes is not folder work: the whole-file writer of
// platform/Files has its own seam, platform/WriteCalls.h (the making of a
// file and each write into it).

#include <QString>

#include <functional>

namespace kv::platform::foldercalls {

enum class Call {
    Open,       // a folder opened to work in (by path, or an entry of an open folder)
    MakeFolder, // mkdirat
    Rename,     // renameat2 without an exchange, a rename over a file included; `flags` says which
    Exchange,   // renameat2 with RENAME_EXCHANGE
    Remove,     // unlinkat, of a file (flags 0) or an empty folder (flags AT_REMOVEDIR)
    SetMode,    // fchmod of a folder
    Copy,       // a file copied into another folder
    SameMount,  // whether two folders are on one mount; a non-zero answer says they are not
    Link,       // linkat: a second name for a file, a link linked as a link
    SetOwner,   // fchown of a folder
    Sync,       // syncfs: the whole file system a folder is on put on the disk
    Lock,       // flock of a folder or of a lock file in one, never waiting
    Flush,      // fsync: a folder's own entries, or a file written whole in it (its path), put on the disk
    Write,      // a small file written whole as a new file in a folder (writeNewFile)
};

struct Attempt {
    Call call;
    QString path;       // the entry or folder the call is about
    QString to;         // where a rename, exchange, link or copy goes; the other folder of SameMount
    unsigned flags = 0; // renameat2's flags of a rename, unlinkat's of a removal
};

// Called before each call with what it is about to do; 0 lets it go ahead,
// an errno makes it fail with that number without being made. One call at a
// time reaches it, whatever thread makes the call.
using Hook = std::function<int(const Attempt &)>;

} // namespace kv::platform::foldercalls
