#pragma once

// A media layer for tests, with no sound card or window: it records every
// call as the command it stands for and answers from a script. Like the real
// one, every command but close all fails while no clip is open.

#include "platform/media/MediaLayer.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QStringList>

#include <optional>

namespace kv::media::test {

class RecordingMediaLayer final : public MediaLayer
{
public:
    // The script.
    int lengthReply = 0;                  // length of every clip opened
    std::optional<QRect> videoRect;       // the destination; none: the query fails (audio)
    QList<int> positions;                 // successive positions; the last one repeats
    QSet<Command::Kind> failing;          // these commands fail even with a clip open

    // What was sent, in order.
    QList<Command> commands;
    QStringList texts() const;
    void clear() { commands.clear(); }
    bool isOpen() const { return m_open; }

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
    PlaybackState state() const override { return m_state; }

private:
    Result<void> sent(const Command &command);

    bool m_open = false;
    PlaybackState m_state = PlaybackState::Closed;
    qsizetype m_nextPosition = 0;
};

} // namespace kv::media::test
