/*
 * Keeps one watch pointer per thread. WatchScope swaps a watch in and puts the previous one back
 * on destruction, so scopes nest; the queries read whichever watch is current.
 */
#include "platform/imaging/WorkWatch.h"

namespace kv::imaging {

namespace {
thread_local const WorkWatch *t_watch = nullptr;
}

WatchScope::WatchScope(const WorkWatch &watch) : m_previous(t_watch)
{
    t_watch = &watch;
}

WatchScope::~WatchScope()
{
    t_watch = m_previous;
}

const WorkWatch *currentWatch()
{
    return t_watch;
}

bool workCancelled()
{
    // False when no watch is in place or it has no cancel flag.
    return t_watch && t_watch->cancel && t_watch->cancel->load(std::memory_order_relaxed);
}

QImage *currentSpare()
{
    return t_watch ? t_watch->spare : nullptr;
}

} // namespace kv::imaging
