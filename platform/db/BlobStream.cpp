#include "platform/db/BlobStream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace kv::db {

// What the reading thread and the devices share. The bytes below
// `available` are written once and never again, so devices copy them
// without the lock from where `data` pointed when they took it; `head` and
// `bytes` keep them alive for a device that outlives its stream.
struct BlobStream::State {
    std::mutex mutex;
    std::condition_variable changed;
    qint64 size = 0;
    qint64 available = 0;
    bool ended = false;
    bool failed = false;
    const char *data = nullptr;
    QByteArray head;
    QByteArray bytes;

    void publish(const char *at, qint64 count)
    {
        {
            std::lock_guard lock(mutex);
            data = at;
            available = count;
        }
        changed.notify_all();
    }

    void end(bool failure)
    {
        {
            std::lock_guard lock(mutex);
            failed = failure;
            ended = true;
        }
        changed.notify_all();
    }
};

class BlobStream::Device final : public QIODevice
{
public:
    explicit Device(std::shared_ptr<State> state) : m_state(std::move(state)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_state->size; }

protected:
    qint64 readData(char *into, qint64 maxSize) override
    {
        const qint64 at = pos();
        qint64 available = 0;
        bool failed = false;
        const char *data = nullptr;
        {
            std::unique_lock lock(m_state->mutex);
            m_state->changed.wait(lock, [&] { return m_state->ended || m_state->available > at; });
            available = m_state->available;
            failed = m_state->failed;
            data = m_state->data;
        }
        if (available <= at)
            return failed ? -1 : 0;
        const qint64 n = std::min(maxSize, available - at);
        std::memcpy(into, data + at, size_t(n));
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<State> m_state;
};

std::unique_ptr<BlobStream> BlobStream::open(Database &db, const QString &table, const QString &column, qint64 rowid)
{
    auto reader = db.openBlob(table, column, rowid);
    if (!reader)
        return nullptr;
    std::unique_ptr<BlobStream> stream(new BlobStream);
    stream->m_state = std::make_shared<State>();
    stream->m_state->size = reader->size();
    stream->m_reader = std::move(reader);
    stream->m_db = &db;
    return stream;
}

BlobStream::~BlobStream()
{
    if (m_reader) {
        m_reader.reset();
        m_state->end(true);
    }
}

qint64 BlobStream::size() const
{
    return m_state->size;
}

std::unique_ptr<QIODevice> BlobStream::device() const
{
    return std::make_unique<Device>(m_state);
}

Result<QByteArray> BlobStream::read()
{
    if (!m_reader)
        return Error{Error::kUnnumbered, QStringLiteral("The value was read already.")};
    std::unique_ptr<BlobReader> reader = std::move(m_reader);
    State &state = *m_state;
    const qint64 size = reader->size();
    std::optional<Error> failure;
    qint64 at = 0;
    const auto readInto = [&](char *out, qint64 end) {
        while (at < end && !failure) {
            const qint64 n = std::min(kPieceBytes, end - at);
            if (!reader->read(at, out + at, n)) {
                failure = m_db->lastError();
                break;
            }
            at += n;
            state.publish(out, at);
        }
    };
    // Making a buffer of megabytes ready takes milliseconds, which a device
    // waiting for its first bytes would wait too. Such a value's first bytes
    // are read into a small buffer of their own, and the devices go on from
    // there while the whole one is made; they are then copied over.
    QByteArray head;
    if (size >= kHeadAheadBytes) {
        head = QByteArray(kHeadBytes, Qt::Uninitialized);
        char *first = head.data();
        {
            std::lock_guard lock(state.mutex);
            state.head = head;
        }
        readInto(first, kHeadBytes);
    }
    // Null stays a null QByteArray, an empty value an empty one. The buffer
    // is never moved once a device can see it.
    QByteArray bytes;
    if (!reader->isNull())
        bytes = size > 0 ? reader->newBuffer() : QByteArray("");
    char *out = size > 0 ? bytes.data() : nullptr;
    if (at > 0)
        std::memcpy(out, head.constData(), size_t(at));
    {
        std::lock_guard lock(state.mutex);
        state.bytes = bytes;
    }
    if (!failure) {
        if (at > 0)
            state.publish(out, at);
        readInto(out, size);
    }
    // The value is closed (and the connection's cache restored) first: its
    // error, if any, was taken before.
    reader.reset();
    state.end(failure.has_value());
    if (failure)
        return *failure;
    return bytes;
}

} // namespace kv::db
