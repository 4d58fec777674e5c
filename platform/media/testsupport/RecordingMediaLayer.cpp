/*
 * A media layer for tests that records each call as the Command it stands for and answers from
 * scripted fields: the failing kinds, videoRect, lengthReply and positions. Most calls pass
 * through sent, which records the command, applies any scripted failure, and then refuses if no
 * clip is open. play, resume, pause, stop and seek change the state only when sent succeeds, while
 * close and closeAll always leave the layer closed. texts returns the record as describeCommand
 * strings.
 */
#include "platform/media/testsupport/RecordingMediaLayer.h"

namespace kv::media::test {

QStringList RecordingMediaLayer::texts() const
{
    QStringList all;
    for (const Command &command : commands)
        all << describeCommand(command);
    return all;
}

// The command is recorded first, so failed calls also appear in the record. A scripted failure is
// reported ahead of the no-clip error.
Result<void> RecordingMediaLayer::sent(const Command &command)
{
    commands << command;
    if (failing.contains(command.kind))
        return Error{ErrCannotLoad, QStringLiteral("Scripted failure of \"%1\".").arg(describeCommand(command))};
    if (!m_open)
        return Error{ErrNoClipOpen, QStringLiteral("No clip is open.")};
    return {};
}

Result<void> RecordingMediaLayer::open(const OpenRequest &request)
{
    const Command command = commandForOpen(request);
    commands << command;
    // The previous clip is closed before the outcome is known, so a failed open leaves nothing
    // open.
    m_open = false;
    m_state = PlaybackState::Closed;
    // DeviceType::None fails like a scripted failure, whatever the failing set contains.
    if (failing.contains(command.kind) || request.type == DeviceType::None)
        return Error{ErrCannotLoad, QStringLiteral("Scripted failure to open.")};
    m_open = true;
    m_state = PlaybackState::Stopped;
    // Each successful open restarts the position script at its first entry.
    m_nextPosition = 0;
    return {};
}

Result<QRect> RecordingMediaLayer::destination()
{
    if (auto r = sent(commandFor(Command::Kind::DestinationQuery)); !r)
        return r.error();
    // An empty videoRect stands for a clip without a picture.
    if (!videoRect)
        return Error{ErrNoVideo, QStringLiteral("The clip has no picture.")};
    return *videoRect;
}

Result<void> RecordingMediaLayer::placeInParent(const QSize &size)
{
    return sent(commandForPlacement(size));
}

Result<void> RecordingMediaLayer::placeOwnWindow()
{
    return sent(commandFor(Command::Kind::OwnWindowPlacement));
}

Result<int> RecordingMediaLayer::length()
{
    if (auto r = sent(commandFor(Command::Kind::LengthQuery)); !r)
        return r.error();
    return lengthReply;
}

Result<void> RecordingMediaLayer::play(const PlayRequest &request)
{
    auto r = sent(commandForPlay(request));
    if (r)
        m_state = PlaybackState::Playing;
    return r;
}

Result<void> RecordingMediaLayer::resume()
{
    auto r = sent(commandFor(Command::Kind::Resume));
    if (r)
        m_state = PlaybackState::Playing;
    return r;
}

Result<void> RecordingMediaLayer::pause()
{
    auto r = sent(commandFor(Command::Kind::Pause));
    if (r)
        m_state = PlaybackState::Paused;
    return r;
}

Result<void> RecordingMediaLayer::stop()
{
    auto r = sent(commandFor(Command::Kind::Stop));
    if (r)
        m_state = PlaybackState::Stopped;
    return r;
}

Result<void> RecordingMediaLayer::seek(int position)
{
    auto r = sent(commandForSeek(position));
    // A successful seek leaves the clip stopped, whatever state it was in before.
    if (r)
        m_state = PlaybackState::Stopped;
    return r;
}

Result<int> RecordingMediaLayer::position()
{
    if (auto r = sent(commandFor(Command::Kind::PositionQuery)); !r)
        return r.error();
    if (positions.isEmpty())
        return 0;
    // Positions are handed out in order, and the last one repeats once the list runs out; with 100
    // and 200 scripted, the calls give 100, 200, 200.
    const int at = positions.at(qMin(m_nextPosition, positions.size() - 1));
    ++m_nextPosition;
    return at;
}

Result<void> RecordingMediaLayer::close()
{
    auto r = sent(commandFor(Command::Kind::Close));
    // close leaves the layer closed even when sent reported an error.
    m_open = false;
    m_state = PlaybackState::Closed;
    return r;
}

void RecordingMediaLayer::closeAll()
{
    // closeAll bypasses sent, so it never fails, not even with no clip open or with CloseAll in
    // the failing set.
    commands << commandFor(Command::Kind::CloseAll);
    m_open = false;
    m_state = PlaybackState::Closed;
}

} // namespace kv::media::test
