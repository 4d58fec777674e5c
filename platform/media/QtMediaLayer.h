#pragma once

// The media layer over QtMultimedia: a QMediaPlayer with its audio output for
// the clip open under the alias, its picture in a VideoSurface. Opening,
// length and size wait for the clip to load, for a bounded time, running the
// event loop meanwhile so the window stays responsive.

#include "platform/media/MediaLayer.h"
#include "platform/media/VideoSurface.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace kv::media {

class QtMediaLayer final : public MediaLayer
{
public:
    using OwnWindowFactory = std::function<std::unique_ptr<VideoSurface>()>;

    explicit QtMediaLayer(std::chrono::milliseconds loadWait = std::chrono::seconds(10));
    ~QtMediaLayer() override;

    // Makes the layer's own video window for a clip opened without a parent.
    // Without one, such a clip plays its sound only.
    void setOwnWindowFactory(OwnWindowFactory factory);

    Result<void> open(const OpenRequest &request) override;
    Result<QRect> destination() override;
    Result<void> placeInParent(const QSize &size) override;
    Result<void> placeOwnWindow() override;
    Result<int> length() override;
    Result<void> play(const PlayRequest &request) override;
    Result<void> resume() override;
    Result<void> pause() override;
    Result<void> stop() override;
    Result<void> seek(int position) override;
    Result<int> position() override;
    Result<void> close() override;
    void closeAll() override;
    PlaybackState state() const override;

private:
    struct Clip;
    static QList<QtMediaLayer *> &layers();
    void release();
    Error noClip() const;
    bool waitForLoad();
    VideoSurface *surface() const;
    QSize naturalSize();

    std::chrono::milliseconds m_loadWait;
    OwnWindowFactory m_ownWindowFactory;
    std::unique_ptr<Clip> m_clip;
};

} // namespace kv::media
