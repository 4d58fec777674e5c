#pragma once

// Tests only: a folder's entries as the file system holds them.

#include <QString>
#include <QStringList>

namespace kv::test {

// The names in `folder` but "." and "..", hidden ones included, sorted. A
// listing through Qt leaves out a name that is not valid UTF-8, which is
// what a work file cut inside a letter would be; here such a name is shown
// with each byte of it outside plain ASCII as \xNN, so it is seen and
// matches no name a test expects. With `below`, the entries of the folders
// inside too (links not followed), as paths relative to `folder`. Empty when
// the folder cannot be read.
QStringList rawEntriesOf(const QString &folder, bool below = false);

} // namespace kv::test
