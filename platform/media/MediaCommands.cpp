/*
 * Turns typed commands into their exact text and reads the replies that come back. formatCommand
 * is the only place text is built, and describeCommand wraps it for the log. Every reply reader
 * first cuts the reply at its first NUL. After that, readNumber parses leniently,
 * readNumberStrictly takes the whole rest as an integer, and splitDestination reads four
 * blank-separated fields; destinationReply builds that same form back.
 */
#include "platform/media/MediaCommands.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kv::media {

namespace {

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// The reply as the interpreter leaves it: text up to the first NUL.
QStringView untilNul(QStringView reply)
{
    // With no NUL the whole reply is kept; "12\0junk" gives "12".
    const qsizetype nul = reply.indexOf(QChar(u'\0'));
    return nul < 0 ? reply : reply.left(nul);
}

Error unsafePath(const QString &path)
{
    return Error{ErrUnsafeCommand,
                 QStringLiteral("The file name \"%1\" cannot be written into a media command.").arg(path)};
}

} // namespace

// The numbers match VideoType in MediaTypes.h: 0 AVI, 1 MPEG, 2 wave. Any other number gives None,
// which QtMediaLayer::open refuses as a clip it cannot load.
DeviceType deviceTypeFromVideoType(int videoType)
{
    switch (videoType) {
    case 0:
        return DeviceType::AviVideo;
    case 1:
        return DeviceType::MpegVideo;
    case 2:
        return DeviceType::WaveAudio;
    default:
        return DeviceType::None;
    }
}

QByteArray deviceTypeText(DeviceType type)
{
    switch (type) {
    case DeviceType::AviVideo:
        return QByteArrayLiteral("avivideo");
    case DeviceType::MpegVideo:
        return QByteArrayLiteral("MPEGVideo");
    case DeviceType::WaveAudio:
        return QByteArrayLiteral("waveaudio");
    case DeviceType::None:
        break;
    }
    return {};
}

Result<QByteArray> formatCommand(const Command &command)
{
    using Kind = Command::Kind;
    switch (command.kind) {
    case Kind::PlainOpen:
    case Kind::EmbeddedOpen: {
        // A NUL is refused together with the double quote, with ErrUnsafeCommand, before any text
        // is built.
        if (command.path.contains(u'"') || command.path.contains(QChar(u'\0')))
            return unsafePath(command.path);
        const QByteArray quoted = QByteArray('"' + command.path.toUtf8() + '"');
        const QByteArray type = deviceTypeText(command.type);
        // The two opens differ in word order and doubled blanks as well as the parent clause. With
        // parent 42 the embedded text is 'open "a.avi" type avivideo  alias movie parent 42 style
        // child '.
        if (command.kind == Kind::PlainOpen)
            return QByteArray("open " + quoted + " alias  movie  type " + type + ' ');
        return QByteArray("open " + quoted + " type " + type + "  alias movie parent " +
                          number(command.parentWindow) + " style child ");
    }
    case Kind::DestinationQuery:
        return QByteArrayLiteral("Where movie destination");
    case Kind::EmbeddedPlacement:
        return QByteArray("put movie window at  0 0  " + number(command.size.width()) + ' ' +
                          number(command.size.height()));
    case Kind::OwnWindowPlacement:
        return QByteArrayLiteral("put movie window at  100 100  0 0 ");
    case Kind::LengthQuery:
        return QByteArrayLiteral("status movie length");
    case Kind::MillisecondsFormat:
        return QByteArrayLiteral("set movie time format ms");
    case Kind::LongMillisecondsFormat:
        return QByteArrayLiteral("set movie time format milliseconds");
    case Kind::FramesFormat:
        return QByteArrayLiteral("set movie time format frames");
    case Kind::Play:
        return QByteArrayLiteral("play movie  ");
    case Kind::PlayFromStart:
        return QByteArrayLiteral("play movie  from 0 ");
    case Kind::PlayFullScreen:
        return QByteArrayLiteral("play movie  fullscreen ");
    case Kind::PlayFromStartFullScreen:
        return QByteArrayLiteral("play movie  from 0 fullscreen ");
    case Kind::PlayFromPosition:
        return QByteArray("play movie from " + number(command.position));
    case Kind::Resume:
        return QByteArrayLiteral(" play movie ");
    case Kind::Pause:
        return QByteArrayLiteral("pause movie  ");
    case Kind::ButtonPause:
        return QByteArrayLiteral(" pause movie ");
    case Kind::Stop:
        return QByteArrayLiteral("stop movie ");
    case Kind::Seek:
        return QByteArray("seek movie to " + number(command.position) + ' ');
    case Kind::PositionQuery:
        return QByteArrayLiteral("status movie position");
    case Kind::ScreenPositionQuery:
        return QByteArrayLiteral("status movie position ");
    case Kind::WaitingPositionQuery:
        return QByteArrayLiteral("status movie position wait");
    case Kind::Close:
        return QByteArrayLiteral("close movie ");
    case Kind::CloseAll:
        return QByteArrayLiteral("close all");
    }
    // Reached only for a kind value outside the enumeration, since every listed kind returns
    // above.
    return Error{ErrUnsafeCommand, QStringLiteral("Unknown media command.")};
}

QString describeCommand(const Command &command)
{
    // Never fails: a refused command yields its error text after "(refused) ".
    const auto text = formatCommand(command);
    if (!text)
        return QStringLiteral("(refused) ") + text.error().description;
    return QString::fromUtf8(text.value());
}

int readNumber(QStringView reply)
{
    const QStringView text = untilNul(reply);
    qsizetype i = 0;
    // Only spaces are skipped, not tabs, so a reply starting with a tab has no digits and reads as
    // 0.
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    bool point = false;
    // Takes the longest run of digits with at most one point. A second point or any other
    // character ends it, so " 12.5ms" gives "12.5" and "1.2.3" gives "1.2".
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    // A lone sign or point, or an empty reply, has no digits and reads as 0.
    if (!digits)
        return 0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    if (!ok)
        return 0;
    // Halves to even, as every conversion to a whole number rounds.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    // A value outside int range, such as "3000000000", reads as 0 rather than being pinned to the
    // limit.
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        return 0;
    return int(rounded);
}

Result<int> readNumberStrictly(QStringView reply)
{
    // The trim comes after the NUL cut, so " 42 \0x" gives 42, while "12.5", an empty reply or a
    // value beyond int fail.
    const QStringView text = untilNul(reply).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return Error{ErrTypeMismatch, QStringLiteral("Type mismatch")};
    return value;
}

std::optional<QSize> splitDestination(QStringView reply)
{
    const QStringView text = untilNul(reply);
    const qsizetype first = text.indexOf(u' ');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = text.indexOf(u' ', first + 1);
    if (second < 0)
        return std::nullopt;
    // Without the third blank the height is missing; that is no size, not a
    // failure of the whole open.
    const qsizetype third = text.indexOf(u' ', second + 1);
    if (third < 0)
        return std::nullopt;
    // For "0 0 320 240" the blanks sit at 1, 3 and 7. The width is " 320", whose leading blank
    // readNumber skips, and the height is " 240". Anything after the height's digits is ignored.
    return QSize(readNumber(text.mid(second, third - second)), readNumber(text.mid(third)));
}

QByteArray destinationReply(const QRect &rect)
{
    // Single blanks, the form splitDestination reads back: QRect(0, 0, 320, 240) gives "0 0 320
    // 240".
    return QByteArray(number(rect.left()) + ' ' + number(rect.top()) + ' ' + number(rect.width()) + ' ' +
                      number(rect.height()));
}

} // namespace kv::media
