#pragma once

// A long-binary value read a piece at a time into one buffer the size of the
// value, while devices over that buffer, on other threads, read the bytes
// already there: a stored picture decodes on a worker thread while the rest
// of it is still being read from the file and decrypted, and the whole value
// is at hand afterwards without another copy.
//
// The reading is done by the thread that opened the stream, which owns the
// connection anyway: no thread is started for it, and the connection is
// never shared.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace kv::db {

class BlobStream
{
public:
    // Opens `column` of the row `rowid` of `table` as Database::openBlob()
    // does: null on failure, with the connection's lastError() saying why.
    // The value stays open, and the connection busy, until read() returns.
    static std::unique_ptr<BlobStream> open(Database &db, const QString &table, const QString &column, qint64 rowid);
    // A stream never read ends its devices' reads with an error.
    ~BlobStream();
    BlobStream(const BlobStream &) = delete;
    BlobStream &operator=(const BlobStream &) = delete;

    // The value's size in bytes (0 for Null).
    qint64 size() const;

    // A device over the value, open for reading, for one thread at a time
    // (any thread but the one that reads); it may outlive the stream. A read
    // waits for bytes not read yet. A value that could not be read ends its
    // device with an error (read() returns -1) where its bytes stop.
    std::unique_ptr<QIODevice> device() const;

    // Reads the whole value on the calling thread, handing each piece to the
    // devices as it lands: the value (a null QByteArray for Null, an empty
    // one for an empty value), or the error a read gave. Once only; the value
    // is closed, and the connection as it was, when it returns.
    Result<QByteArray> read();

    // The size of each piece read, in bytes.
    static constexpr qint64 kPieceBytes = 64 * 1024;
    // A value of kHeadAheadBytes or more has its first kHeadBytes read
    // before its whole buffer is made.
    static constexpr qint64 kHeadAheadBytes = 1024 * 1024;
    static constexpr qint64 kHeadBytes = 4 * kPieceBytes;

private:
    struct State;
    class Device;
    BlobStream() = default;
    std::shared_ptr<State> m_state;
    std::unique_ptr<BlobReader> m_reader; // until read()
    Database *m_db = nullptr;
};

} // namespace kv::db
