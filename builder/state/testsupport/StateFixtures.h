#pragma once

// The builder's state for tests. Each test makes the BuilderState it uses
// (a member made fresh in init(), or a local) and passes it on by reference;
// nothing here keeps one.

#include "builder/state/BuilderState.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace kv::test {

// useFolder, a fresh template "main.mdb" there, and OpenMainDatabase (shared)
// into `s`: the builder's database as the program opens it.
bool openFreshMainDatabase(BuilderState &s, const QString &folder);

// Gives the item a picture stored in the database, with its thumbnail.
bool storeItemPicture(db::Database &db, int itemCode, const QByteArray &image, const QByteArray &thumb);

// The names in `folder`, hidden ones included, sorted: what a run must leave
// as it found.
QStringList entriesOf(const QString &folder);

// What a run under runUnderFileSizeLimit saw.
struct LimitedStateRun {
    bool ran = false;  // the work ran to its end in the child
    QString failure;   // why not, when it did not
    bool lifted = false;
    QStringList shownLimited; // the messages and questions shown while the limit held
    QStringList shownLifted;  // those shown after the limit was lifted
    QJsonObject seen;         // what the work put in
};

// Runs `work` in a child whose files may not grow past `limit`
// (platform/testsupport/FileSizeLimit.h), on a builder state of its own with
// the builder's database open, a scripted interface and a recording
// explorer; the work shows windows as it likes and puts what it saw into
// `seen`. It calls `lift` to let files grow again, as when the database's
// disk has room while another is full. `s`'s database is closed for the
// while (a connection is not carried into a child) and opened again after.
using LimitedStateWork =
    std::function<void(BuilderState &child, const std::function<void()> &lift, QJsonObject &seen)>;
LimitedStateRun runUnderFileSizeLimit(BuilderState &s, qint64 limit, const LimitedStateWork &work);

} // namespace kv::test
