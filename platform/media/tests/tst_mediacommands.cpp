/*
 * Checks the text side of the media commands: how each command kind is formatted and described,
 * that a quote or NUL in a path is refused, and how the layer's calls map to commands. It also
 * checks how numbers and destination rectangles are read back from replies, and how a clip is
 * copied into the application's temp folder. Most cases are data-driven, each row pairing an input
 * with the exact bytes or value expected.
 */
#include "platform/AppPaths.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/Results.h"
#include "platform/media/ClipFiles.h"
#include "platform/media/MediaCommands.h"
#include "platform/media/MediaLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::media;

// These types are used as QTest data columns, which keep their values in QVariant, so each one has
// to be declared as a metatype.
Q_DECLARE_METATYPE(kv::media::Command)
Q_DECLARE_METATYPE(kv::media::Command::Kind)
Q_DECLARE_METATYPE(std::optional<QSize>)

namespace {

// Builds an open command field by field rather than through commandForOpen, so that either open
// kind can be paired with any device type and any parent handle.
Command open(Command::Kind kind, const QString &path, DeviceType type, qint64 parent = 0)
{
    Command command;
    command.kind = kind;
    command.path = path;
    command.type = type;
    command.parentWindow = parent;
    return command;
}

// Starts from the default command for the kind and overrides only its position, for kinds that
// carry a number such as PlayFromPosition.
Command at(Command::Kind kind, int position)
{
    Command command = commandFor(kind);
    command.position = position;
    return command;
}

} // namespace

class TestMediaCommands : public QObject
{
    Q_OBJECT

private slots:
    void commandTexts_data();
    void commandTexts();
    void quoteInPathIsRefused_data();
    void quoteInPathIsRefused();
    void callsStandForTheirCommands_data();
    void callsStandForTheirCommands();
    void numbersAreReadFromReplies_data();
    void numbersAreReadFromReplies();
    void strictReading_data();
    void strictReading();
    void destinationSplits_data();
    void destinationSplits();
    void storedClipGoesToThePrivateFolder_data();
    void storedClipGoesToThePrivateFolder();
    void refusedClipLeavesNothing();
};

// The expected texts keep their doubled and trailing blanks byte for byte, because the comparison
// is exact: any change in the formatter's spacing fails these rows.
void TestMediaCommands::commandTexts_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("text");
    using K = Command::Kind;

    // A plain open puts alias before type, with each padded by blanks. An unknown device type
    // leaves the type word empty but keeps its blanks.
    QTest::newRow("plain open, path with blanks")
        << open(K::PlainOpen, QStringLiteral("/clips/my film.avi"), DeviceType::AviVideo)
        << QByteArray("open \"/clips/my film.avi\" alias  movie  type avivideo ");
    QTest::newRow("plain open of wave audio")
        << open(K::PlainOpen, QStringLiteral("/a.wav"), DeviceType::WaveAudio)
        << QByteArray("open \"/a.wav\" alias  movie  type waveaudio ");
    QTest::newRow("plain open of unknown type names none")
        << open(K::PlainOpen, QStringLiteral("/a.mid"), DeviceType::None)
        << QByteArray("open \"/a.mid\" alias  movie  type  ");
    // An embedded open puts the type first and spells it MPEGVideo. It then adds the parent handle
    // and the child style after the alias.
    QTest::newRow("embedded open of MPEG")
        << open(K::EmbeddedOpen, QStringLiteral("/v/clip.mpg"), DeviceType::MpegVideo, 132456)
        << QByteArray("open \"/v/clip.mpg\" type MPEGVideo  alias movie parent 132456 style child ");
    // The path is encoded as UTF-8, so the u-umlaut becomes the two bytes C3 BC. describeCommand
    // must decode those same bytes back to the original text.
    QTest::newRow("non-ASCII path as UTF-8")
        << open(K::PlainOpen, QStringLiteral("/m\u00fcsik.wav"), DeviceType::WaveAudio)
        << QByteArray("open \"/m\xc3\xbcsik.wav\" alias  movie  type waveaudio ");
    QTest::newRow("destination") << commandFor(K::DestinationQuery) << QByteArray("Where movie destination");
    QTest::newRow("embedded placement") << commandForPlacement(QSize(320, 240))
                                        << QByteArray("put movie window at  0 0  320 240");
    QTest::newRow("own window placement") << commandFor(K::OwnWindowPlacement)
                                          << QByteArray("put movie window at  100 100  0 0 ");
    QTest::newRow("length") << commandFor(K::LengthQuery) << QByteArray("status movie length");
    QTest::newRow("ms") << commandFor(K::MillisecondsFormat) << QByteArray("set movie time format ms");
    QTest::newRow("long ms") << commandFor(K::LongMillisecondsFormat)
                             << QByteArray("set movie time format milliseconds");
    QTest::newRow("frames") << commandFor(K::FramesFormat) << QByteArray("set movie time format frames");
    QTest::newRow("play") << commandFor(K::Play) << QByteArray("play movie  ");
    QTest::newRow("play from start") << commandFor(K::PlayFromStart) << QByteArray("play movie  from 0 ");
    QTest::newRow("play full screen") << commandFor(K::PlayFullScreen) << QByteArray("play movie  fullscreen ");
    QTest::newRow("play from start full screen")
        << commandFor(K::PlayFromStartFullScreen) << QByteArray("play movie  from 0 fullscreen ");
    QTest::newRow("play from position") << at(K::PlayFromPosition, 15000) << QByteArray("play movie from 15000");
    QTest::newRow("play from negative position") << at(K::PlayFromPosition, -5000)
                                                 << QByteArray("play movie from -5000");
    // Resume and button pause differ from play and pause only in where their blanks fall, so the
    // exact byte comparison is what tells them apart.
    QTest::newRow("resume") << commandFor(K::Resume) << QByteArray(" play movie ");
    QTest::newRow("pause") << commandFor(K::Pause) << QByteArray("pause movie  ");
    QTest::newRow("button pause") << commandFor(K::ButtonPause) << QByteArray(" pause movie ");
    QTest::newRow("stop") << commandFor(K::Stop) << QByteArray("stop movie ");
    QTest::newRow("seek to 0") << commandForSeek(0) << QByteArray("seek movie to 0 ");
    QTest::newRow("seek") << commandForSeek(2750) << QByteArray("seek movie to 2750 ");
    QTest::newRow("position") << commandFor(K::PositionQuery) << QByteArray("status movie position");
    QTest::newRow("screen position") << commandFor(K::ScreenPositionQuery) << QByteArray("status movie position ");
    QTest::newRow("waiting position") << commandFor(K::WaitingPositionQuery)
                                      << QByteArray("status movie position wait");
    QTest::newRow("close") << commandFor(K::Close) << QByteArray("close movie ");
    QTest::newRow("close all") << commandFor(K::CloseAll) << QByteArray("close all");
}

void TestMediaCommands::commandTexts()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, text);
    // Every row must format successfully, and a failure prints the error's description.
    // describeCommand is then held to the same text, read as UTF-8.
    const auto formatted = formatCommand(command);
    QVERIFY2(formatted.ok(), qPrintable(formatted.error().description));
    QCOMPARE(formatted.value(), text);
    QCOMPARE(describeCommand(command), QString::fromUtf8(text));
}

void TestMediaCommands::quoteInPathIsRefused_data()
{
    QTest::addColumn<Command::Kind>("kind");
    QTest::addColumn<QString>("path");
    // The injected path tries to close the quoted path early and append words of its own.
    // Formatting must refuse it outright rather than escape the quote.
    const QString injected = QStringLiteral("/a.wav\" alias other type waveaudio wait");
    QTest::newRow("plain open") << Command::Kind::PlainOpen << injected;
    QTest::newRow("embedded open") << Command::Kind::EmbeddedOpen << injected;
    QTest::newRow("lone quote") << Command::Kind::PlainOpen << QStringLiteral("\"");
    // A NUL in the middle would end the command text where it is read as a C string, so a path
    // containing one is refused as well.
    QTest::newRow("NUL cuts the command") << Command::Kind::PlainOpen << QStringLiteral("/a.wav") + QChar(u'\0') + QStringLiteral("x");
}

void TestMediaCommands::quoteInPathIsRefused()
{
    QFETCH(Command::Kind, kind);
    QFETCH(QString, path);
    // Every row passes parent 7, so the embedded open is otherwise complete and only the path can
    // make it fail, with ErrUnsafeCommand.
    const auto formatted = formatCommand(open(kind, path, DeviceType::WaveAudio, 7));
    QVERIFY(!formatted.ok());
    QCOMPARE(formatted.error().number, ErrUnsafeCommand);
    // describeCommand returns no error; for a refused command it returns text starting with
    // (refused).
    QVERIFY(describeCommand(open(kind, path, DeviceType::WaveAudio, 7)).startsWith(QStringLiteral("(refused)")));
}

// Checks that the request-based builders produce the same text as the hand-built commands above. A
// parent of 0 selects the plain open and any other value the embedded one; From together with the
// full-screen flag selects among the play kinds.
void TestMediaCommands::callsStandForTheirCommands_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("text");
    using From = PlayRequest::From;
    QTest::newRow("open without window")
        << commandForOpen({QStringLiteral("/a.avi"), DeviceType::AviVideo, 0})
        << QByteArray("open \"/a.avi\" alias  movie  type avivideo ");
    QTest::newRow("open into window")
        << commandForOpen({QStringLiteral("/a.avi"), DeviceType::AviVideo, 42})
        << QByteArray("open \"/a.avi\" type avivideo  alias movie parent 42 style child ");
    QTest::newRow("play") << commandForPlay({From::Current, 0, false}) << QByteArray("play movie  ");
    QTest::newRow("play full screen") << commandForPlay({From::Current, 0, true})
                                      << QByteArray("play movie  fullscreen ");
    QTest::newRow("play from start") << commandForPlay({From::Start, 0, false})
                                     << QByteArray("play movie  from 0 ");
    QTest::newRow("play from start full screen")
        << commandForPlay({From::Start, 0, true}) << QByteArray("play movie  from 0 fullscreen ");
    // From::Position uses the request's position, here 0, and gives the play form without padding
    // blanks.
    QTest::newRow("play from position") << commandForPlay({From::Position, 0, false})
                                        << QByteArray("play movie from 0");
}

void TestMediaCommands::callsStandForTheirCommands()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, text);
    QCOMPARE(formatCommand(command).value(), text);
}

// readNumber is lenient. It reads a leading number and ignores what follows, gives 0 when there is
// no number or the value is past 32 bits, and rounds halves to even, so 2.5 gives 2 and 3.5 gives
// 4.
void TestMediaCommands::numbersAreReadFromReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << QStringLiteral("12345") << 12345;
    // A reply padded with trailing NULs reads as the number in front of them.
    QTest::newRow("NUL padded") << QStringLiteral("5000") + QString(36, QChar(u'\0')) << 5000;
    QTest::newRow("followed by text") << QStringLiteral("320 240") << 320;
    QTest::newRow("leading blanks") << QStringLiteral("  77") << 77;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("all NUL") << QString(40, QChar(u'\0')) << 0;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0;
    QTest::newRow("negative") << QStringLiteral("-40") << -40;
    QTest::newRow("half rounds to even down") << QStringLiteral("2.5") << 2;
    QTest::newRow("half rounds to even up") << QStringLiteral("3.5") << 4;
    QTest::newRow("beyond 32 bits") << QStringLiteral("99999999999") << 0;
}

void TestMediaCommands::numbersAreReadFromReplies()
{
    QFETCH(QString, reply);
    QFETCH(int, number);
    QCOMPARE(readNumber(reply), number);
}

// Unlike readNumber, readNumberStrictly fails with ErrTypeMismatch on an empty reply, on trailing
// text, or on a value past 32 bits. Blanks around the number and anything after a NUL are still
// accepted.
void TestMediaCommands::strictReading_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("error");
    QTest::newRow("number") << QStringLiteral("4200") << 4200 << 0;
    QTest::newRow("blanks around") << QStringLiteral(" 4200 ") << 4200 << 0;
    QTest::newRow("NUL after") << QStringLiteral("4200") + QChar(u'\0') + QStringLiteral("junk") << 4200 << 0;
    QTest::newRow("empty reply") << QString() << 0 << ErrTypeMismatch;
    QTest::newRow("text") << QStringLiteral("12ab") << 0 << ErrTypeMismatch;
    QTest::newRow("beyond 32 bits") << QStringLiteral("3000000000") << 0 << ErrTypeMismatch;
}

void TestMediaCommands::strictReading()
{
    QFETCH(QString, reply);
    QFETCH(int, number);
    QFETCH(int, error);
    const auto read = readNumberStrictly(reply);
    // The success rows expect an error number of 0, so this comparison also covers successful
    // reads; the value is checked only when the read succeeded.
    QCOMPARE(read.error().number, error);
    if (read)
        QCOMPARE(read.value(), number);
}

// splitDestination takes the third and fourth blank-separated fields as width and height. Fewer
// than four fields, or an empty or all-NUL reply, gives no size. destinationReply is checked to
// round-trip through it.
void TestMediaCommands::destinationSplits_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<std::optional<QSize>>("size");
    QTest::newRow("320 x 240") << QString::fromLatin1(destinationReply(QRect(0, 0, 320, 240)))
                               << std::optional<QSize>(QSize(320, 240));
    QTest::newRow("offset rectangle") << QStringLiteral("10 20 640 480") << std::optional<QSize>(QSize(640, 480));
    QTest::newRow("NUL padded") << QStringLiteral("0 0 160 120") + QString(100, QChar(u'\0'))
                                << std::optional<QSize>(QSize(160, 120));
    QTest::newRow("failed query, empty") << QString() << std::optional<QSize>();
    QTest::newRow("failed query, NULs") << QString(128, QChar(u'\0')) << std::optional<QSize>();
    QTest::newRow("one blank") << QStringLiteral("0 0") << std::optional<QSize>();
    QTest::newRow("two blanks, no third") << QStringLiteral("0 0 320") << std::optional<QSize>();
}

void TestMediaCommands::destinationSplits()
{
    QFETCH(QString, reply);
    QFETCH(std::optional<QSize>, size);
    QCOMPARE(splitDestination(reply), size);
}

// Each row names a stored clip and the suffix its copy should get, where an empty suffix means the
// name is refused. Only the last extension decides, compared without case, and mpeg is written as
// mpg.
void TestMediaCommands::storedClipGoesToThePrivateFolder_data()
{
    QTest::addColumn<QString>("originalName");
    QTest::addColumn<QString>("suffix"); // empty: refused
    QTest::newRow("wave") << QStringLiteral("Intro.WAV") << QStringLiteral("wav");
    // Folder parts in the stored name must not move the copy out of the temp folder, and they do
    // not reach the copy's name.
    QTest::newRow("path in the name") << QStringLiteral("../../etc/clip.mpg") << QStringLiteral("mpg");
    QTest::newRow("mpeg, written as mpg") << QStringLiteral("tour.MPEG") << QStringLiteral("mpg");
    QTest::newRow("mp3") << QStringLiteral("song.mp3") << QStringLiteral("mp3");
    QTest::newRow("unknown kind") << QStringLiteral("clip.exe") << QString();
    QTest::newRow("double extension") << QStringLiteral("clip.wav.sh") << QString();
}

void TestMediaCommands::storedClipGoesToThePrivateFolder()
{
    QFETCH(QString, originalName);
    QFETCH(QString, suffix);
    // The bytes are never parsed, only compared after the round trip, so any content will do.
    const QByteArray bytes("RIFF-clip-bytes");
    const auto written = writeClipForPlayback(bytes, originalName);
    if (suffix.isEmpty()) {
        QVERIFY(!written.ok());
        QCOMPARE(written.error().number, ErrCannotLoad);
        // A refused name must leave no file at all in the temp folder.
        QVERIFY(QDir(kv::test::need(AppPaths::tempFolder())).entryList(QDir::Files).isEmpty());
        return;
    }
    QVERIFY2(written.ok(), qPrintable(written.error().description));
    const QFileInfo file(written.value());
    // The copy lands directly in the application's temp folder, whatever path the original name
    // contained.
    QCOMPARE(file.absolutePath(), QFileInfo(kv::test::need(AppPaths::tempFolder())).absoluteFilePath());
    QCOMPARE(file.suffix(), suffix);
    // Named by the program alone: nothing of the stored name but its kind.
    QVERIFY2(QRegularExpression(QStringLiteral("^clip-[A-Za-z0-9]{6}\\.") + suffix + QLatin1Char('$'))
                 .match(file.fileName())
                 .hasMatch(),
             qPrintable(file.fileName()));
    // The temp folder itself must grant no read access to group or others.
    QCOMPARE(QFileInfo(kv::test::need(AppPaths::tempFolder())).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QFile read(file.filePath());
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), bytes);
    // Removing the copy keeps the temp folder empty for the later refused rows, which require an
    // empty folder.
    QVERIFY(QFile::remove(file.filePath()));
}

// A disk that takes only part of the clip: the copy is refused with its
// file and the cause, and nothing cut short is left to be played.
void TestMediaCommands::refusedClipLeavesNothing()
{
    // The write runs under a 4096-byte file size limit, so the 20000-byte clip cannot be written
    // whole. The run reports either the error description or, with status 2, the path of an
    // unexpected success.
    const QString folder = kv::test::need(AppPaths::tempFolder());
    const auto listing = [&folder] {
        return kv::test::rawEntriesOf(folder);
    };
    // The raw listing taken before the run lets any partial file left behind show up as a
    // difference afterwards.
    const QStringList before = listing();
    const QByteArray bytes(20000, 'c');
    const auto run = kv::test::runWithFileSizeLimit(4096, [&](QString &report) {
        const auto written = writeClipForPlayback(bytes, QStringLiteral("Intro.WAV"));
        if (written) {
            report = written.value();
            return 2;
        }
        report = written.error().description;
        return 1;
    });
    // The run must have exited with status 1, which means the size limit came back to the caller
    // as an error result.
    QVERIFY(run.exited);
    QCOMPARE(run.status, 1);
    // The reported error must name the clip file, recognised by its clip- prefix, and the system's
    // file-too-large cause.
    QVERIFY2(run.report.contains(QStringLiteral("/clip-")) && run.report.contains(QStringLiteral("File too large")),
             qPrintable(run.report));
    // Equal listings before and after the run show that the cut-short copy was removed.
    QCOMPARE(listing(), before);
}

QTEST_GUILESS_MAIN(TestMediaCommands)
#include "tst_mediacommands.moc"
