#pragma once

// A long-binary value read on a thread of its own, a piece at a time, into
// one buffer the size of the value, while devices over that buffer read the
// bytes already there: a stored picture decodes while the rest of it is still
// being read from the file and decrypted, and the whole value is at hand
// afterwards without another copy.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <thread>

namespace kv::db {

class BlobStream
{
public:
    // Starts reading `column` of the row `rowid` of `table` (as
    // Database::openBlob() opens it) on the stream's thread. Until finish()
    // has returned, the connection belongs to that thread: the caller
    // neither uses nor closes it.
    static std::unique_ptr<BlobStream> start(Database &db, const QString &table, const QString &column, qint64 rowid);
    // Waits for the read, as finish() does.
    ~BlobStream();
    BlobStream(const BlobStream &) = delete;
    BlobStream &operator=(const BlobStream &) = delete;

    // A device over the value, open for reading, for one thread at a time
    // (any thread); it may outlive the stream. A read waits for bytes not
    // read yet; size() waits for the value to be opened. A value that could
    // not be read ends its device with an error (read() returns -1) where
    // its bytes stop.
    std::unique_ptr<QIODevice> device() const;

    // Waits for the end of the read: the whole value (a null QByteArray for
    // Null, an empty one for an empty value), or the error openBlob() or a
    // read gave. The connection is the caller's again once it returns.
    Result<QByteArray> finish();

    // The size of each piece read, in bytes.
    static constexpr qint64 kPieceBytes = 64 * 1024;

private:
    struct State;
    class Device;
    BlobStream() = default;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace kv::db
