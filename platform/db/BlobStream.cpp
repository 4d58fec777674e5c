#include "platform/db/BlobStream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>

namespace kv::db {

// What the reading thread and the devices share. The bytes below
// `available` are written once and never again, so devices copy them
// without the lock; `bytes` itself is only touched by the reading thread
// until the read has ended.
struct BlobStream::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
    bool ended = false;
    qint64 size = 0;
    qint64 available = 0;
    const char *data = nullptr;
    QByteArray bytes;
    std::optional<Error> error;

    void end(std::optional<Error> failure)
    {
        {
            std::lock_guard lock(mutex);
            error = std::move(failure);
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

    qint64 size() const override
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [this] { return m_state->opened || m_state->ended; });
        return m_state->size;
    }

protected:
    qint64 readData(char *into, qint64 maxSize) override
    {
        const qint64 at = pos();
        qint64 available = 0;
        bool failed = false;
        {
            std::unique_lock lock(m_state->mutex);
            m_state->changed.wait(lock, [&] { return m_state->ended || m_state->available > at; });
            available = m_state->available;
            failed = m_state->error.has_value();
        }
        if (available <= at)
            return failed ? -1 : 0;
        const qint64 n = std::min(maxSize, available - at);
        std::memcpy(into, m_state->data + at, size_t(n));
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<State> m_state;
};

std::unique_ptr<BlobStream> BlobStream::start(Database &db, const QString &table, const QString &column, qint64 rowid)
{
    std::unique_ptr<BlobStream> stream(new BlobStream);
    stream->m_state = std::make_shared<State>();
    stream->m_thread = std::thread([state = stream->m_state, &db, table, column, rowid] {
        std::optional<Error> failure;
        {
            auto reader = db.openBlob(table, column, rowid);
            if (!reader) {
                failure = db.lastError();
            } else {
                char *out = nullptr;
                {
                    std::lock_guard lock(state->mutex);
                    // Null stays a null QByteArray, an empty value an empty one.
                    if (!reader->isNull())
                        state->bytes = reader->size() > 0 ? reader->newBuffer() : QByteArray("");
                    out = reader->size() > 0 ? state->bytes.data() : nullptr;
                    state->data = out;
                    state->size = reader->size();
                    state->opened = true;
                }
                state->changed.notify_all();
                for (qint64 at = 0; at < reader->size();) {
                    const qint64 n = std::min(kPieceBytes, reader->size() - at);
                    if (!reader->read(at, out + at, n)) {
                        failure = db.lastError();
                        break;
                    }
                    at += n;
                    {
                        std::lock_guard lock(state->mutex);
                        state->available = at;
                    }
                    state->changed.notify_all();
                }
            }
            // The value is closed (and the connection's cache restored)
            // before the read is said to have ended.
        }
        state->end(std::move(failure));
    });
    return stream;
}

BlobStream::~BlobStream()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::unique_ptr<QIODevice> BlobStream::device() const
{
    return std::make_unique<Device>(m_state);
}

Result<QByteArray> BlobStream::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended: nothing writes the state any more.
    if (m_state->error)
        return *m_state->error;
    return m_state->bytes;
}

} // namespace kv::db
