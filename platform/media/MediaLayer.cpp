/*
 * Builds the Command value each MediaLayer call stands for, so the layer can log it and tests can
 * compare it. Fields a kind does not use keep their defaults.
 */
#include "platform/media/MediaLayer.h"

namespace kv::media {

Command commandForOpen(const OpenRequest &request)
{
    Command command;
    // Any nonzero parent handle makes the open embedded.
    command.kind = request.parentWindow != 0 ? Command::Kind::EmbeddedOpen : Command::Kind::PlainOpen;
    command.path = request.path;
    command.type = request.type;
    command.parentWindow = request.parentWindow;
    return command;
}

Command commandForPlay(const PlayRequest &request)
{
    Command command;
    switch (request.from) {
    case PlayRequest::From::Current:
        command.kind = request.fullScreen ? Command::Kind::PlayFullScreen : Command::Kind::Play;
        break;
    case PlayRequest::From::Start:
        command.kind = request.fullScreen ? Command::Kind::PlayFromStartFullScreen : Command::Kind::PlayFromStart;
        break;
    // Full screen is dropped here: only Current and Start have full-screen kinds.
    case PlayRequest::From::Position:
        command.kind = Command::Kind::PlayFromPosition;
        command.position = request.position;
        break;
    }
    return command;
}

// Fits every kind that carries no path, position or size.
Command commandFor(Command::Kind kind)
{
    Command command;
    command.kind = kind;
    return command;
}

Command commandForSeek(int position)
{
    Command command;
    command.kind = Command::Kind::Seek;
    command.position = position;
    return command;
}

Command commandForPlacement(const QSize &size)
{
    Command command;
    command.kind = Command::Kind::EmbeddedPlacement;
    command.size = size;
    return command;
}

} // namespace kv::media
