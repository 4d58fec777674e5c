/*
 * Gives each surface the next handle from a counter starting at 1 and keeps a table from handle to
 * surface, so find resolves a handle until that surface's destructor removes it.
 */
#include "platform/media/VideoSurface.h"

#include <QHash>

namespace kv::media {

namespace {

// Surfaces live on the user-interface thread only.
QHash<qint64, VideoSurface *> &surfaces()
{
    static QHash<qint64, VideoSurface *> all;
    return all;
}

qint64 g_nextHandle = 1;

} // namespace

VideoSurface::VideoSurface() : m_handle(g_nextHandle++)
{
    surfaces().insert(m_handle, this);
}

VideoSurface::~VideoSurface()
{
    surfaces().remove(m_handle);
}

VideoSurface *VideoSurface::find(qint64 handle)
{
    return surfaces().value(handle, nullptr);
}

} // namespace kv::media
