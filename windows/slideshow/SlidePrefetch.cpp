#include "windows/slideshow/SlidePrefetch.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kv {

SlidePrefetch::SlidePrefetch(Decoder decoder) : m_decoder(std::move(decoder))
{
    // One decode at a time: a show never needs more than the next picture,
    // and a 12-megapixel decode is memory enough.
    m_pool.setMaxThreadCount(1);
}

SlidePrefetch::~SlidePrefetch()
{
    m_pool.waitForDone();
}

void SlidePrefetch::prepare(qint64 code, slideshow::SlideRow row)
{
    // A decode already running for another item finishes on its own; its
    // result is never looked at.
    m_code = code;
    m_future = QtConcurrent::run(&m_pool, [decoder = m_decoder, row = std::move(row)] { return decoder(row); });
}

bool SlidePrefetch::isReady() const
{
    return m_code && m_future.isFinished();
}

std::optional<std::optional<slideshow::Slide>> SlidePrefetch::take(qint64 code)
{
    if (!m_code || *m_code != code)
        return std::nullopt;
    if (m_future.isFinished())
        ++m_ready;
    else
        ++m_waited;
    std::optional<slideshow::Slide> slide = m_future.result();
    drop();
    return slide;
}

void SlidePrefetch::drop()
{
    m_code.reset();
    m_future = {};
}

} // namespace kv
