#pragma once

// The next picture of a running show, decoded and fitted on a worker thread
// while the current one is on the screen, so that a tick of the show finds it
// ready instead of decoding a large photograph in between two frames. The
// row is read on the show's own thread (a database connection stays with its
// thread); only the decode moves.

#include "catalogue-db/SlideShow.h"

#include <QFuture>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace kv {

class SlidePrefetch
{
public:
    using Decoder = std::function<std::optional<slideshow::Slide>(const slideshow::SlideRow &)>;

    explicit SlidePrefetch(Decoder decoder = &slideshow::DecodeSlide);
    // Waits for a decode still running: it may use what the decoder holds.
    ~SlidePrefetch();
    SlidePrefetch(const SlidePrefetch &) = delete;
    SlidePrefetch &operator=(const SlidePrefetch &) = delete;

    // Starts preparing item `code` from its row; what was prepared before is
    // dropped.
    void prepare(qint64 code, slideshow::SlideRow row);
    // The item being prepared, if any.
    std::optional<qint64> preparing() const { return m_code; }
    bool isReady() const;
    // The slide of item `code` when it is the one prepared (an empty slide
    // when its picture could not be decoded); nothing when another item, or
    // none, was prepared. A decode still running is waited for, and counted.
    std::optional<std::optional<slideshow::Slide>> take(qint64 code);
    void drop();

    // Takes that found their slide ready, and takes that had to wait.
    int ready() const { return m_ready; }
    int waited() const { return m_waited; }

private:
    Decoder m_decoder;
    QThreadPool m_pool;
    QFuture<std::optional<slideshow::Slide>> m_future;
    std::optional<qint64> m_code;
    int m_ready = 0;
    int m_waited = 0;
};

} // namespace kv
