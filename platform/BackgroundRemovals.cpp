/*
 * A single static Removals keeps each started removal thread with a shared done flag. start first
 * joins and drops the threads whose flag is set, then adds the new one. waitForAll empties the
 * list under the lock and joins outside it, so removals started meanwhile are not held up. The
 * destructor waits in the same way when static objects go.
 */
#include "platform/BackgroundRemovals.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kv::platform {

namespace {

class Removals
{
public:
    ~Removals() { waitForAll(); }

    void start(std::function<void()> removal)
    {
        const std::lock_guard<std::mutex> held(m_mutex);
        // Only threads that are done are joined here, so start never blocks on a removal still
        // running.
        std::erase_if(m_running, [](Running &r) {
            if (!r.done->load())
                return false;
            r.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_running.push_back(Running{std::thread([removal = std::move(removal), done] {
                                        removal();
                                        // The flag is set after removal returns, so a true flag
                                        // means join ends at once.
                                        done->store(true);
                                    }),
                                    done});
    }

    void waitForAll()
    {
        std::vector<Running> running;
        {
            const std::lock_guard<std::mutex> held(m_mutex);
            // The swap lets joins run without the mutex, so start stays usable while waitForAll
            // waits.
            running.swap(m_running);
        }
        for (Running &r : running)
            r.thread.join();
    }

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::vector<Running> m_running;
};

Removals &removals()
{
    static Removals all;
    return all;
}

} // namespace

void removeInBackground(std::function<void()> removal)
{
    removals().start(std::move(removal));
}

void waitForBackgroundRemovals()
{
    removals().waitForAll();
}

} // namespace kv::platform
