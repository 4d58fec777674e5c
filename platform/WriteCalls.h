#pragma once

// The steps at which the whole-file writers of platform/Files (and the web
// site's files written through them) can fail, named, so that a test can
// make any one of them fail as the system would: a full disk (ENOSPC), a
// quota (EDQUOT) or a failing device (EIO) at the opening of one file, a
// write into it, its flush to the disk, its close (where a network or
// quota-limited file system reports what it could not write) or its rename
// into place. Only the tests' support library sets the hook
// (platform/testsupport/WriteFaults.h); without it every step goes straight
// to the system. Folder work (rename, exchange, remove, link, sync, lock)
// has its own seam, platform/FolderCalls.h; neither sees the writer's
// removal of a killed save's work file or its flush of the target's folder,
// whose failure changes nothing.

#include <QString>

#include <functional>

namespace kv::platform::writecalls {

enum class Step {
    Open,   // the file (or its work file) made
    Write,  // a block of bytes written into it
    Link,   // a further name of a written file made (linkFileUnsynced)
    Flush,  // the work file's bytes put on the disk (fsync), in a synced commit
    Close,  // the work file closed; a refusal closes it all the same, as the system does
    Rename, // the work file renamed over the target (or the file a link at it leads to)
};

// Called before each step with the path of the file being written (the
// target, never a work file's name); 0 lets it go ahead, an errno makes the
// step fail with that number. It may be called from several threads at once.
using Hook = std::function<int(Step step, const QString &path)>;

// What the hook says of a step: 0 without a hook. For the writers.
int injected(Step step, const QString &path);

} // namespace kv::platform::writecalls
