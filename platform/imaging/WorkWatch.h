#pragma once

// Progress and Cancel for the picture operations. A caller that shows
// progress (the image editor on a 12-megapixel picture) puts a WorkWatch in
// place on the thread that runs the operation; the operations that work in
// row bands report the share of bands done and stop handing out bands once
// the cancel flag is up. A cancelled operation returns a partly worked
// picture, which the caller drops.
//
// The same caller may hand in a spare picture: memory it holds anyway and no
// longer needs (the editor's undo copy as a new one replaces it). An
// operation that writes its result pixel by pixel then writes it there
// instead of into a new picture, so a large picture's edit costs no fresh
// memory; a spare of another shape (the picture before a quarter turn) is
// lent to a result of that shape when its memory holds it.

#include <atomic>
#include <functional>

class QImage;

namespace kv::imaging {

struct WorkWatch {
    // Bands done of all; may be called from the pool's threads.
    std::function<void(int done, int total)> progress;
    const std::atomic<bool> *cancel = nullptr;
    // Taken (left null) by an operation whose result fits in its memory
    // (the same size and format, or up to twice the bytes the result
    // needs), when nothing else holds its pixels; otherwise left alone.
    QImage *spare = nullptr;
};

// Puts `watch` in place for the operations this thread runs while it lives.
class WatchScope
{
public:
    explicit WatchScope(const WorkWatch &watch);
    ~WatchScope();
    WatchScope(const WatchScope &) = delete;
    WatchScope &operator=(const WatchScope &) = delete;

private:
    const WorkWatch *m_previous;
};

// The watch in place on this thread, or null.
const WorkWatch *currentWatch();
// Whether the watch in place on this thread has been cancelled.
bool workCancelled();
// The spare picture of the watch in place on this thread, or null.
QImage *currentSpare();

} // namespace kv::imaging
