/*
 * Checks how a clip's type is chosen from the last three characters of its path, without regard to
 * case, and how the type field is taken from those characters in upper case. Types are compared
 * through a text rendering, so a mismatch prints their device and type numbers.
 */
#include "platform/media/MediaTypes.h"

#include <QFileInfo>
#include <QTest>

using namespace kv::media;

Q_DECLARE_METATYPE(std::optional<kv::media::MediaType>)

namespace {

// mp3 clips are audio played through the MPEG video type, so kMp3 differs from kMpegVideo only in
// its device.
const std::optional<MediaType> kAvi = MediaType{Device::Video, VideoType::AVIVideo};
const std::optional<MediaType> kMpegVideo = MediaType{Device::Video, VideoType::MPEGVideo};
const std::optional<MediaType> kMp3 = MediaType{Device::Audio, VideoType::MPEGVideo};
const std::optional<MediaType> kWave = MediaType{Device::Audio, VideoType::WaveAudio};
const std::optional<MediaType> kNone;

// Turns a type, or its absence, into text, so QCOMPARE can print both sides when they differ.
QString describe(const std::optional<MediaType> &type)
{
    if (!type)
        return QStringLiteral("none");
    return QStringLiteral("device %1, type %2").arg(int(type->device)).arg(int(type->videoType));
}

} // namespace

class TestMediaTypes : public QObject
{
    Q_OBJECT

private slots:
    void typeByEnding_data();
    void typeByEnding();
    void typeField_data();
    void typeField();
};

void TestMediaTypes::typeByEnding_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<MediaType>>("expected");

    QTest::newRow("avi") << "/clips/intro.avi" << kAvi;
    QTest::newRow("AVI") << "/clips/INTRO.AVI" << kAvi;
    QTest::newRow("mpg") << "/clips/tour.mpg" << kMpegVideo;
    QTest::newRow("Mpg") << "/clips/tour.Mpg" << kMpegVideo;
    // tour.mpeg counts as MPEG because its last three characters are peg, which is also why the
    // bare word peg matches.
    QTest::newRow("mpeg ends in peg") << "/clips/tour.mpeg" << kMpegVideo;
    QTest::newRow("peg alone") << "peg" << kMpegVideo;
    QTest::newRow("mp3 is audio through the MPEG device") << "/music/song.mp3" << kMp3;
    QTest::newRow("MP3") << "/music/SONG.MP3" << kMp3;
    QTest::newRow("mP3") << "/music/song.mP3" << kMp3;
    QTest::newRow("wav") << "/sounds/bell.wav" << kWave;
    QTest::newRow("WaV") << "/sounds/bell.WaV" << kWave;
    QTest::newRow("midi") << "/music/tune.mid" << kNone;
    QTest::newRow("ogg") << "/music/tune.ogg" << kNone;
    // The trailing blank makes the last three characters "vi " with a blank, and that matches no
    // type.
    QTest::newRow("a blank after the ending") << "/clips/intro.avi " << kNone;
    QTest::newRow("two characters") << "vi" << kNone;
    QTest::newRow("empty") << "" << kNone;
    QTest::newRow("no extension") << "clip" << kNone;
    QTest::newRow("a script") << "run.sh" << kNone;
    QTest::newRow("double extension") << "clip.wav.sh" << kNone;
    // Only the last three characters count, not a dot before them.
    QTest::newRow("no dot") << "/clips/introavi" << kAvi;
}

void TestMediaTypes::typeByEnding()
{
    QFETCH(QString, path);
    QFETCH(std::optional<MediaType>, expected);

    // For a path with no type, the message must name the file without its folder.
    const auto type = MediaTypeOf(path);
    QCOMPARE(describe(type), describe(expected));
    if (!type)
        QVERIFY(UnknownClipMessage(path).contains(QFileInfo(path).fileName()));
}

void TestMediaTypes::typeField_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // MediaTypeField keeps at most the last three characters, upper-cased, and returns shorter
    // paths whole. It does not check that the type is known, and it keeps blanks, so "/clips/a.avi
    // " gives "I  ".
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one character") << "a" << "A";
    QTest::newRow("two characters") << "x3" << "X3";
    QTest::newRow("three characters") << "wav" << "WAV";
    QTest::newRow("a path") << "/home/ann/Music/song.mp3" << "MP3";
    QTest::newRow("four-letter ending") << "/clips/tour.mpeg" << "PEG";
    QTest::newRow("not a known type") << "/music/tune.Mid" << "MID";
    QTest::newRow("blanks are kept") << "/clips/a.avi  " << "I  ";
}

void TestMediaTypes::typeField()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QCOMPARE(MediaTypeField(path), expected);
}

QTEST_GUILESS_MAIN(TestMediaTypes)
#include "tst_mediatypes.moc"
