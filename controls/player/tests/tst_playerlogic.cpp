// The player's behaviour against a recording media layer: what it sends, in
// which order, what it shows and which events it raises.

#include "controls/player/PlayerLogic.h"
#include "platform/media/testsupport/RecordingMediaLayer.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>

using namespace kv;
using namespace kv::player;
using kv::media::Command;
using kv::media::test::RecordingMediaLayer;

// Registers std::optional<QRect> with Qt's meta-type system so that the data table can carry it as
// a column and QFETCH can read it back; an empty optional stands for a video layer that reports no
// picture rectangle.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// The path holds a space, and the expected open commands show it wrapped in double quotes.
const QString kClip = QStringLiteral("/clips/my clip.avi");
// setFileName passes this handle on, and it appears as "parent 77" in the embedded open command.
constexpr qint64 kPicture = 77; // the video area's window handle
// Audio and Video are the values handed to setDevice; Video is the only one that shows the
// full-screen box.
constexpr int Audio = 0;
constexpr int Video = 1;

} // namespace

class TestPlayerLogic : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void timeTexts_data();
    void timeTexts();
    void openSequences_data();
    void openSequences();
    void failedOpenLeavesTheButtonsAsTheyWere();
    void emptyFileNameSendsNothing();
    void deviceShowsTheFullScreenBox_data();
    void deviceShowsTheFullScreenBox();
    void ticksRunToTheEnd_data();
    void ticksRunToTheEnd();
    void buttons_data();
    void buttons();
    void failuresAreReported_data();
    void failuresAreReported();
    void skips_data();
    void skips();
    void sliderSeeksOnlyWhenNotPlaying();
    void membersSendTheirCommands_data();
    void membersSendTheirCommands();

private:
    // The player is built over the layer in init, so cleanup resets the player first and the layer
    // afterwards.
    std::unique_ptr<RecordingMediaLayer> m_layer;
    std::unique_ptr<PlayerLogic> m_player;
    std::unique_ptr<test::ScriptedUi> m_ui;
};

void TestPlayerLogic::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_layer = std::make_unique<RecordingMediaLayer>();
    m_player = std::make_unique<PlayerLogic>(*m_layer);
}

void TestPlayerLogic::cleanup()
{
    m_player.reset();
    m_layer.reset();
    // Runs after the player and layer are gone, so anything raised while they are destroyed is
    // counted as well.
    QVERIFY(!m_ui->unanswered());
    m_ui.reset();
}

// Positions are rounded to whole seconds, with halves going to the even second, and hours appear
// only when nonzero. Negative input reads as zero. For the largest row, 2147483647 ms rounds to
// 2147484 s, which is 596 h (2145600 s), 31 min and 24 s.
void TestPlayerLogic::timeTexts_data()
{
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0 << QStringLiteral("00:00");
    QTest::newRow("65 s") << 65000 << QStringLiteral("01:05");
    QTest::newRow("1 h 2 min 5 s") << 3725000 << QStringLiteral("1:02:05");
    QTest::newRow("2.5 s halves to even") << 2500 << QStringLiteral("00:02");
    QTest::newRow("3.5 s halves to even") << 3500 << QStringLiteral("00:04");
    QTest::newRow("1.499 s") << 1499 << QStringLiteral("00:01");
    QTest::newRow("59.999 s") << 59999 << QStringLiteral("01:00");
    QTest::newRow("one hour") << 3600000 << QStringLiteral("1:00:00");
    QTest::newRow("ten minutes") << 600000 << QStringLiteral("10:00");
    QTest::newRow("nine seconds") << 9000 << QStringLiteral("00:09");
    QTest::newRow("ten hours") << 36000000 << QStringLiteral("10:00:00");
    QTest::newRow("negative") << -1000 << QStringLiteral("00:00");
    QTest::newRow("very negative") << -7300000 << QStringLiteral("00:00");
    QTest::newRow("largest") << std::numeric_limits<int>::max() << QStringLiteral("596:31:24");
}

void TestPlayerLogic::timeTexts()
{
    QFETCH(int, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(timeText(milliseconds), text);
}

// Each row sets the device, the video type, the player flag and whether the open goes through
// openMovie. It then gives the exact commands expected, the picture and control size in twips, and
// whether an open error should be shown. The length is queried twice in every sequence, even when
// the open fails.
void TestPlayerLogic::openSequences_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("videoType");
    QTest::addColumn<bool>("showPlayer");
    QTest::addColumn<bool>("direct");          // OpenMovie(0) instead of setting the file name
    QTest::addColumn<std::optional<QRect>>("video");
    QTest::addColumn<bool>("openFails");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("widthTwips");
    QTest::addColumn<double>("heightTwips");
    QTest::addColumn<bool>("failed");

    const QString close = QStringLiteral("close movie ");
    const QString where = QStringLiteral("Where movie destination");
    const QString length = QStringLiteral("status movie length");
    const QString own = QStringLiteral("put movie window at  100 100  0 0 ");
    const QString plainAvi = QStringLiteral("open \"/clips/my clip.avi\" alias  movie  type avivideo ");
    const QString embeddedAvi =
        QStringLiteral("open \"/clips/my clip.avi\" type avivideo  alias movie parent 77 style child ");

    // Embedded rows expect a width and height in twips that grow with the picture. For 320 by 240
    // the expected values are (8+5+320)*15.2 and (72+7+240)*15.2.
    QTest::newRow("video inside the control")
        << Video << 0 << true << false << std::optional<QRect>(QRect(0, 0, 320, 240)) << false
        << QStringList{close, embeddedAvi, where, QStringLiteral("put movie window at  0 0  320 240"), length, length}
        << QSize(320, 240) << (8 + 5 + 320) * 15.2 << (72 + 7 + 240) * 15.2 << false;
    // A 200-pixel picture is narrower than the design width, so only the height changes.
    QTest::newRow("narrow video keeps the control's width")
        << Video << 0 << true << false << std::optional<QRect>(QRect(0, 0, 200, 150)) << false
        << QStringList{close, embeddedAvi, where, QStringLiteral("put movie window at  0 0  200 150"), length, length}
        << QSize(200, 150) << DesignWidthTwips << (72 + 7 + 150) * 15.2 << false;
    // Video type 1 with the player hidden opens without a parent, and the window is placed at the
    // fixed own-window position. The design size is kept.
    QTest::newRow("MPEG video in its own window")
        << Video << 1 << false << false << std::optional<QRect>(QRect(0, 0, 320, 240)) << false
        << QStringList{close, QStringLiteral("open \"/clips/my clip.avi\" alias  movie  type MPEGVideo "), where,
                       own, length, length}
        << DesignPictureSize << DesignWidthTwips << DesignHeightTwips << false;
    // This row has no leading close command, so restoreFileName sends nothing and openMovie(0)
    // performs a plain open. The picture is still measured and placed.
    QTest::newRow("video opened directly without a window still sizes")
        << Video << 0 << true << true << std::optional<QRect>(QRect(0, 0, 320, 240)) << false
        << QStringList{plainAvi, where, QStringLiteral("put movie window at  0 0  320 240"), length, length}
        << QSize(320, 240) << (8 + 5 + 320) * 15.2 << (72 + 7 + 240) * 15.2 << false;
    // For audio there is no destination query and no placement, only the plain wave-audio open and
    // the two length queries.
    QTest::newRow("audio: no destination, no placement")
        << Audio << 2 << true << false << std::optional<QRect>() << false
        << QStringList{close, QStringLiteral("open \"/clips/my clip.avi\" alias  movie  type waveaudio "), length,
                       length}
        << DesignPictureSize << DesignWidthTwips << DesignHeightTwips << false;
    // The destination is read, but a 2200-pixel picture is never placed. The design size stays and
    // no error is raised.
    QTest::newRow("very wide video: no size, no failure")
        << Video << 0 << true << false << std::optional<QRect>(QRect(0, 0, 2200, 100)) << false
        << QStringList{close, embeddedAvi, where, length, length} << DesignPictureSize << DesignWidthTwips
        << DesignHeightTwips << false;
    // The open succeeds but the rectangle cannot be read, so the design size stays and the open
    // error message is shown.
    QTest::newRow("video whose picture is unknown")
        << Video << 0 << true << false << std::optional<QRect>() << false
        << QStringList{close, embeddedAvi, where, length, length} << DesignPictureSize << DesignWidthTwips
        << DesignHeightTwips << true;
    // With no player shown, a plain open is attempted, and the length is still queried twice after
    // it fails.
    QTest::newRow("open fails")
        << Audio << 0 << false << false << std::optional<QRect>() << true
        << QStringList{close, plainAvi, length, length} << DesignPictureSize << DesignWidthTwips
        << DesignHeightTwips << true;
}

void TestPlayerLogic::openSequences()
{
    QFETCH(int, device);
    QFETCH(int, videoType);
    QFETCH(bool, showPlayer);
    QFETCH(bool, direct);
    QFETCH(std::optional<QRect>, video);
    QFETCH(bool, openFails);
    QFETCH(QStringList, sent);
    QFETCH(QSize, picture);
    QFETCH(double, widthTwips);
    QFETCH(double, heightTwips);
    QFETCH(bool, failed);

    m_layer->videoRect = video;
    m_layer->lengthReply = 4500;
    // Both open kinds fail, so whichever one the settings pick, the open cannot succeed.
    if (openFails)
        m_layer->failing = {Command::Kind::PlainOpen, Command::Kind::EmbeddedOpen};
    m_player->setDevice(device);
    m_player->setVideoType(videoType);
    m_player->setShowPlayer(showPlayer);
    // The spy is attached after the setters, so it counts only a resize caused by the open.
    QSignalSpy resized(m_player.get(), &PlayerLogic::sizeChanged);

    if (direct) {
        m_player->restoreFileName(kClip);
        QCOMPARE(m_player->openMovie(0), !failed);
    } else {
        m_player->setFileName(kClip, kPicture);
    }

    QCOMPARE(m_layer->texts(), sent);
    const PlayerView &view = m_player->view();
    QCOMPARE(view.picture, picture);
    QCOMPARE(view.widthTwips, widthTwips);
    QCOMPARE(view.heightTwips, heightTwips);
    // sizeChanged fires exactly once when the height moved away from the design height, and never
    // otherwise. The narrow row shows that a width left unchanged does not matter.
    QCOMPARE(resized.count(), view.heightTwips != DesignHeightTwips ? 1 : 0);
    QCOMPARE(view.sliderMinimum, 0);
    QCOMPARE(view.sliderValue, 0);
    // The length is read in milliseconds, the unit of every position.
    QCOMPARE(view.sliderMaximum, openFails ? 1 : 4500);
    QCOMPARE(m_player->totalLength(), openFails ? 0 : 4500);
    QCOMPARE(m_player->isPlaying(), false);
    if (failed) {
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, ErrorToOpen);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("KVO"));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QVERIFY(m_player->lastError().number != 0);
    } else {
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_player->lastError().number, 0);
    }
}

// A successful open and play enable pause first. Then a second, failing open is made over that
// state.
void TestPlayerLogic::failedOpenLeavesTheButtonsAsTheyWere()
{
    m_layer->lengthReply = 2000;
    m_player->setFileName(kClip, kPicture);
    m_player->playClicked();
    QVERIFY(m_player->isPlaying());
    const PlayerView before = m_player->view();
    QVERIFY(before.pauseEnabled);

    // Only the plain open is set to fail, because this player uses the plain form for the second
    // clip as well.
    m_layer->failing = {Command::Kind::PlainOpen};
    m_player->setFileName(QStringLiteral("/clips/broken.avi"), kPicture);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, ErrorToOpen);
    // The host learns of the failure and keeps its own buttons.
    QVERIFY(m_player->lastError().number != 0);
    const PlayerView &after = m_player->view();
    QCOMPARE(after.pauseEnabled, before.pauseEnabled);
    QCOMPARE(after.pauseToolTip, before.pauseToolTip);
    QCOMPARE(after.stopEnabled, before.stopEnabled);
    QCOMPARE(after.fullScreenVisible, before.fullScreenVisible);
    // The slider maximum is reset even though the buttons are not.
    QCOMPARE(after.sliderMaximum, 1);
    // Nothing is open: a play fails with its own message.
    QVERIFY(!m_player->playMovie(false, true));
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages[1].text, ErrorToPlay);
}

// An empty name clears fileName but sends no close command, so the earlier clip stays open in the
// layer.
void TestPlayerLogic::emptyFileNameSendsNothing()
{
    m_player->setFileName(kClip, kPicture);
    m_layer->clear();
    m_player->setFileName(QString(), kPicture);
    QVERIFY(m_layer->texts().isEmpty());
    QVERIFY(m_layer->isOpen());
    QCOMPARE(m_player->fileName(), QString());
}

void TestPlayerLogic::deviceShowsTheFullScreenBox_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("visible");
    QTest::newRow("audio hides") << Audio << false;
    QTest::newRow("video shows") << Video << true;
}

// The full-screen box is ticked first, to show that changing the device unticks it. The change
// itself sends no commands.
void TestPlayerLogic::deviceShowsTheFullScreenBox()
{
    QFETCH(int, device);
    QFETCH(bool, visible);
    m_player->setFullScreenChecked(true);
    m_player->setDevice(device);
    QCOMPARE(m_player->view().fullScreenVisible, visible);
    QCOMPARE(m_player->view().fullScreenChecked, false);
    QVERIFY(m_layer->commands.isEmpty());
}

// Every tick before the last raises Playing, and the last one raises AfterFullStop instead. A
// position at or past the length ends playback and clamps the slider. With an unknown length of 0
// the slider maximum is 1: the 0 tick still plays, and 400 ends with the slider at 1.
void TestPlayerLogic::ticksRunToTheEnd_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<int>("playingEvents");
    QTest::addColumn<int>("endValue");
    QTest::newRow("to the length") << 3000 << QList<int>{1000, 2000, 3000} << 2 << 3000;
    QTest::newRow("past the length is the end") << 3000 << QList<int>{1500, 3100} << 1 << 3000;
    QTest::newRow("unknown length") << 0 << QList<int>{0, 400} << 1 << 1;
}

void TestPlayerLogic::ticksRunToTheEnd()
{
    QFETCH(int, length);
    QFETCH(QList<int>, positions);
    QFETCH(int, playingEvents);
    QFETCH(int, endValue);
    m_layer->lengthReply = length;
    m_layer->positions = positions;
    m_player->setFileName(kClip, kPicture);
    QSignalSpy playing(m_player.get(), &PlayerLogic::Playing);
    QSignalSpy ended(m_player.get(), &PlayerLogic::AfterFullStop);
    QVERIFY(m_player->playMovie(false, true));
    QVERIFY(m_player->isTimerOn());
    // The log is cleared after play, so only the ticks' own commands are compared.
    m_layer->clear();

    for (qsizetype i = 0; i < positions.size(); ++i) {
        m_player->tick();
        const bool last = i == positions.size() - 1;
        // The timer stops on the final tick, and only then does the slider become enabled and the
        // pause tip switch to the resume text.
        QCOMPARE(m_player->isTimerOn(), !last);
        QCOMPARE(m_player->view().sliderEnabled, last);
        QCOMPARE(m_player->view().pauseToolTip, last ? ResumeTip : PauseTip);
    }
    QCOMPARE(playing.count(), playingEvents);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_player->view().sliderValue, endValue);
    QCOMPARE(m_player->isPlaying(), false);
    // Each tick reads the position and nothing else; no seek while playing.
    QCOMPARE(m_layer->texts(), QStringList(positions.size(), QStringLiteral("status movie position")));
}

// A full-screen play leaves pause disabled, as it was before the play. One pause sends "pause
// movie" and switches the tip. A second pause click resumes with " play movie ", which has a
// leading space.
void TestPlayerLogic::buttons_data()
{
    QTest::addColumn<bool>("fullScreenTicked");
    QTest::addColumn<int>("pauseClicks");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("pauseEnabled");
    QTest::addColumn<QString>("pauseTip");
    QTest::addColumn<bool>("playing");
    QTest::newRow("play") << false << 0 << QStringList{QStringLiteral("play movie  from 0 ")} << true << PauseTip
                          << true;
    QTest::newRow("play full screen leaves pause as it was")
        << true << 0 << QStringList{QStringLiteral("play movie  from 0 fullscreen ")} << false << PauseTip << true;
    QTest::newRow("pause")
        << false << 1 << QStringList{QStringLiteral("play movie  from 0 "), QStringLiteral("pause movie  ")} << true
        << ResumeTip << false;
    QTest::newRow("pause and resume")
        << false << 2
        << QStringList{QStringLiteral("play movie  from 0 "), QStringLiteral("pause movie  "),
                       QStringLiteral(" play movie ")}
        << true << PauseTip << true;
}

void TestPlayerLogic::buttons()
{
    QFETCH(bool, fullScreenTicked);
    QFETCH(int, pauseClicks);
    QFETCH(QStringList, sent);
    QFETCH(bool, pauseEnabled);
    QFETCH(QString, pauseTip);
    QFETCH(bool, playing);
    m_layer->lengthReply = 9000;
    m_layer->videoRect = QRect(0, 0, 160, 120);
    m_player->setDevice(Video);
    m_player->setFileName(kClip, kPicture);
    // Full screen is set after the open, because setDevice unticks it.
    m_player->setFullScreenChecked(fullScreenTicked);
    // BeforeStart is raised once for the play click and never for the pause or resume clicks that
    // follow.
    QSignalSpy before(m_player.get(), &PlayerLogic::BeforeStart);
    m_layer->clear();

    m_player->playClicked();
    for (int i = 0; i < pauseClicks; ++i)
        m_player->pauseClicked();
    QCOMPARE(before.count(), 1);
    QCOMPARE(m_layer->texts(), sent);
    QCOMPARE(m_player->view().pauseEnabled, pauseEnabled);
    QCOMPARE(m_player->view().pauseToolTip, pauseTip);
    QCOMPARE(m_player->isPlaying(), playing);
    QCOMPARE(m_player->isTimerOn(), playing);
    // Pausing enables the slider.
    if (pauseClicks == 1)
        QVERIFY(m_player->view().sliderEnabled);
    QVERIFY(m_ui->messages.isEmpty());
}

// Member 0 fails from rest. Members 1 and 2 are tried while playing, so the check covers that a
// failure changes neither the playing flag nor the timer.
void TestPlayerLogic::failuresAreReported_data()
{
    QTest::addColumn<int>("member"); // 0 play, 1 stop, 2 pause
    QTest::addColumn<Command::Kind>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("play") << 0 << Command::Kind::PlayFromStart << ErrorToPlay;
    QTest::newRow("stop") << 1 << Command::Kind::Stop << ErrorOnStop;
    QTest::newRow("pause") << 2 << Command::Kind::Pause << ErrorToPause;
}

void TestPlayerLogic::failuresAreReported()
{
    QFETCH(int, member);
    QFETCH(Command::Kind, failing);
    QFETCH(QString, message);
    m_layer->lengthReply = 5000;
    m_player->setFileName(kClip, kPicture);
    // Stop and pause fail while playing: the flag and the timer stay on.
    const bool playingBefore = member != 0;
    if (playingBefore)
        QVERIFY(m_player->playMovie(false, false));
    m_layer->failing = {failing};

    bool ok = true;
    switch (member) {
    case 0:
        ok = m_player->playMovie(false, true);
        break;
    case 1:
        ok = m_player->stopMovie();
        break;
    default:
        ok = m_player->pauseMovie();
        break;
    }
    QVERIFY(!ok);
    QVERIFY(m_player->lastError().number != 0);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, message);
    QCOMPARE(m_ui->messages[0].title, MessageTitle);
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_player->isPlaying(), playingBefore);
    QCOMPARE(m_player->isTimerOn(), playingBefore);
}

// A skip reads the position and plays from 5000 ms further on or further back. The rewind result
// is not clamped at 0, so 2000 gives -3000. A sum that passes the int maximum, or a position that
// cannot be read, returns an error and plays nothing.
void TestPlayerLogic::skips_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QList<int>>("position"); // empty: the query fails
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("error");
    const QString query = QStringLiteral("status movie position");
    QTest::newRow("forward") << true << QList<int>{10000} << QStringList{query, QStringLiteral("play movie from 15000")}
                             << 0;
    QTest::newRow("rewind") << false << QList<int>{10000} << QStringList{query, QStringLiteral("play movie from 5000")}
                            << 0;
    QTest::newRow("rewind before the start") << false << QList<int>{2000}
                                             << QStringList{query, QStringLiteral("play movie from -3000")} << 0;
    QTest::newRow("forward overflows") << true << QList<int>{std::numeric_limits<int>::max() - 1000}
                                       << QStringList{query} << media::ErrOverflow;
    QTest::newRow("position unreadable") << true << QList<int>() << QStringList{query} << media::ErrTypeMismatch;
}

void TestPlayerLogic::skips()
{
    QFETCH(bool, forward);
    QFETCH(QList<int>, position);
    QFETCH(QStringList, sent);
    QFETCH(int, error);
    m_player->setFileName(kClip, kPicture);
    m_layer->positions = position;
    // An empty position list goes with a failing position query, which the player reports as a
    // type mismatch.
    if (position.isEmpty())
        m_layer->failing = {Command::Kind::PositionQuery};
    m_layer->clear();

    const auto skipped = forward ? m_player->forward() : m_player->rewind();
    QCOMPARE(skipped.error().number, error);
    QCOMPARE(m_player->lastError().number, error);
    QCOMPARE(m_layer->texts(), sent);
    // After a successful skip the clip is playing but the timer stays off. No error produces a
    // message box; the error is only returned and stored.
    QCOMPARE(m_player->isPlaying(), error == 0);
    QVERIFY(!m_player->isTimerOn());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPlayerLogic::sliderSeeksOnlyWhenNotPlaying()
{
    m_layer->lengthReply = 8000;
    m_player->setFileName(kClip, kPicture);
    m_layer->clear();
    // When idle, a slider change seeks once. Setting the same value again sends nothing more.
    m_player->setSliderValue(2500);
    QCOMPARE(m_layer->texts(), QStringList{QStringLiteral("seek movie to 2500 ")});
    m_player->setSliderValue(2500);
    QCOMPARE(m_layer->texts().size(), 1);

    QVERIFY(m_player->playMovie(false, false));
    m_layer->clear();
    // While playing, the slider value still updates, but no seek is sent.
    m_player->setSliderValue(4000);
    QVERIFY(m_layer->texts().isEmpty());
    QCOMPARE(m_player->view().sliderValue, 4000);
}

// Only closeAll and closeMovie leave the layer closed. The other members send a single query or
// seek and keep the clip open.
void TestPlayerLogic::membersSendTheirCommands_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("CloseAll") << 0 << QStringList{QStringLiteral("close all")} << false;
    QTest::newRow("CloseMovie") << 1 << QStringList{QStringLiteral("close movie ")} << false;
    QTest::newRow("UpdateScreen") << 2 << QStringList{QStringLiteral("status movie position")} << true;
    QTest::newRow("seekTo 0") << 3 << QStringList{QStringLiteral("seek movie to 0 ")} << true;
    QTest::newRow("TotalTime") << 4 << QStringList{QStringLiteral("status movie length")} << true;
}

void TestPlayerLogic::membersSendTheirCommands()
{
    QFETCH(int, member);
    QFETCH(QStringList, sent);
    QFETCH(bool, stillOpen);
    m_layer->lengthReply = 6000;
    m_player->setFileName(kClip, kPicture);
    // The length reply is changed after the open, so totalTime reads 6500 while the slider keeps
    // the 6000 read at open time.
    m_layer->lengthReply = 6500;
    m_layer->clear();
    switch (member) {
    case 0:
        m_player->closeAll();
        break;
    case 1:
        QVERIFY(m_player->closeMovie());
        break;
    case 2:
        m_player->updateScreen();
        break;
    case 3:
        m_player->seekTo(0);
        break;
    default:
        m_player->totalTime();
        QCOMPARE(m_player->totalLength(), 6500);
        // The slider keeps the length read when the clip opened.
        QCOMPARE(m_player->view().sliderMaximum, 6000);
        break;
    }
    QCOMPARE(m_layer->texts(), sent);
    QCOMPARE(m_layer->isOpen(), stillOpen);
    QVERIFY(m_ui->messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestPlayerLogic)
#include "tst_playerlogic.moc"
