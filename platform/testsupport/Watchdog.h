#pragma once

// Ends the test program when the guarded call has not returned in time, so a
// call that waits on a FIFO or a device that never ends fails at once instead
// of hanging until the test runner gives up.

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::test {

class Watchdog
{
public:
    explicit Watchdog(const char *what, std::chrono::seconds limit = std::chrono::seconds(20))
        : m_thread([this, what, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  qFatal("%s did not return in time: it is waiting on a file that never ends", what);
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace kv::test
