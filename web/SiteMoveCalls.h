#pragma once

// The calls that change or probe the disk while a site is put in place
// (SiteMove), named, so that a test can make any one of them fail as the
// system would (a full disk, a refused permission, another file system) or
// end the program there. Only the tests' support library sets the hook
// (web/testsupport/SiteMoveFaults.h); without it every call goes straight
// to the system.

#include <QString>

#include <functional>

namespace kv::web::movecalls {

enum class Call {
    Open,       // a folder opened to work in
    MakeFolder, // mkdirat
    Rename,     // renameat2 without an exchange, a rename over a file included
    Exchange,   // renameat2 with RENAME_EXCHANGE
    Remove,     // unlinkat, of a file or an empty folder
    SetMode,    // fchmod
    Copy,       // a file copied into a staging folder
    SameMount,  // whether two folders are on one mount; a non-zero answer says they are not
    Sync,       // syncfs of the file system a folder is on
    Link,       // linkat, a further name for a file (never following a link)
};

struct Attempt {
    Call call;
    QString path;
    QString to;         // where a rename, exchange, copy or link goes; the other folder of SameMount
    unsigned flags = 0; // renameat2's flags of a rename
};

// Called before each call with what it is about to do; 0 lets it go ahead,
// an errno makes it fail with that number without being made.
using Hook = std::function<int(const Attempt &)>;

} // namespace kv::web::movecalls
