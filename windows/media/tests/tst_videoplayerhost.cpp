/*
 * Checks VideoPlayerHost and ClickTest against a FakePlayer that records each call it gets as a
 * string in `calls`; each test slot compares that list and the button's "text" property with what
 * the builder or the viewer should produce. A ScriptedUi made fresh in init collects the messages
 * shown to the user, and cleanup fails the test if it still reports anything unanswered.
 * LazyWindow makes the builder's host on the first loader call only, so `loads` counts how often
 * the window would be made. Events are emitted straight from the FakePlayer and reach the host's
 * slots through the connections it makes by name.
 */
#include "windows/media/VideoPlayerHost.h"
#include "windows/media/testsupport/FakePlayer.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::media;
using test::FakePlayer;
using test::playMovieCall;

// Needed so the enums can be columns of the data-driven tests, through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(kv::media::PlayerProgram)
Q_DECLARE_METATYPE(kv::media::TestClick)

namespace {

// A Test button as the logic sees it: an object with a caption.
std::unique_ptr<QObject> button(const QString &caption)
{
    // A plain QObject is enough here, since ClickTest and the host only read and write the "text"
    // property.
    auto b = std::make_unique<QObject>();
    b->setProperty("text", caption);
    return b;
}

QString captionOf(const QObject &b)
{
    return b.property("text").toString();
}

// The player window as the dialog keeps it: loaded on first use.
struct LazyWindow {
    FakePlayer player;
    std::unique_ptr<VideoPlayerHost> host;
    int loads = 0;
    // The lambda captures this, so the LazyWindow must outlive every call of the returned
    // function. `host` is declared after `player`, so it is destroyed first and its unload still
    // reaches a live player.
    std::function<VideoPlayerHost *()> loader()
    {
        return [this] {
            if (!host) {
                ++loads;
                host = std::make_unique<VideoPlayerHost>(PlayerProgram::Builder, &player);
            }
            return host.get();
        };
    }
};

void emitEvent(FakePlayer &player, const QString &event)
{
    // Only these two events are driven; any other name aborts the whole run through qFatal instead
    // of letting a row pass without an event.
    if (event == QLatin1String("Playing"))
        emit player.Playing();
    else if (event == QLatin1String("AfterFullStop"))
        emit player.AfterFullStop();
    else
        qFatal("no event %s", qPrintable(event));
}

} // namespace

class TestVideoPlayerHost : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testClickStartsAClip_data();
    void testClickStartsAClip();
    void eventsChangeTheCaptionOnlyWhileHidden_data();
    void eventsChangeTheCaptionOnlyWhileHidden();
    void stopDuringAHiddenTest();
    void loadAndUnload_data();
    void loadAndUnload();
    void missingMembersAreNamed();

private:
    std::unique_ptr<test::ScriptedUi> m_ui;
};

void TestVideoPlayerHost::init()
{
    // A fresh ScriptedUi for each test, so messages from one test never count in the next.
    m_ui = std::make_unique<test::ScriptedUi>();
}

void TestVideoPlayerHost::cleanup()
{
    QVERIFY(!m_ui->unanswered());
    m_ui.reset();
}

void TestVideoPlayerHost::testClickStartsAClip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("showPlayer");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("videoType");
    QTest::addColumn<kv::media::TestClick>("outcome");

    // `device` and `videoType` are the values the player is expected to record as Device= and
    // VideoType=; a device of -1 marks a row in which the player gets no call at all.
    QTest::newRow("wave audio, hidden") << "/s/bell.wav" << false << false << 0 << 2 << TestClick::Started;
    QTest::newRow("MP3 audio, hidden") << "/s/SONG.MP3" << false << false << 0 << 1 << TestClick::Started;
    QTest::newRow("AVI video, hidden, full screen") << "/v/tour.avi" << false << true << 1 << 0 << TestClick::Started;
    QTest::newRow("MPEG video, hidden") << "/v/tour.mpeg" << false << false << 1 << 1 << TestClick::Started;
    // With the player shown, its own Full Screen box decides.
    QTest::newRow("MPG video, shown") << "/v/tour.Mpg" << true << true << 1 << 1 << TestClick::ShowWindow;
    QTest::newRow("wave audio, shown") << "/s/bell.wav" << true << false << 0 << 2 << TestClick::ShowWindow;
    // The refusal comes from PlayableType, before the window is loaded, so no call reaches the
    // player.
    QTest::newRow("a MIDI file is refused") << "/s/tune.mid" << false << false << -1 << -1 << TestClick::Refused;
    // An empty path makes ClickTest return Nothing before it reads the caption or loads anything.
    QTest::newRow("no file") << "" << false << false << -1 << -1 << TestClick::Nothing;
    // The player tells why; the button stays as it was, since nothing plays.
    QTest::newRow("a clip that does not open") << "/s/broken.wav" << false << false << 0 << 2 << TestClick::NotPlayed;
}

void TestVideoPlayerHost::testClickStartsAClip()
{
    QFETCH(QString, path);
    QFETCH(bool, showPlayer);
    QFETCH(bool, fullScreen);
    QFETCH(int, device);
    QFETCH(int, videoType);
    QFETCH(kv::media::TestClick, outcome);

    LazyWindow window;
    // Marks this one path as one the player cannot open: the row for it expects NotPlayed and no
    // PlayMovie call, while every other row opens normally.
    window.player.unopenable = QStringLiteral("/s/broken.wav");
    const auto cmdTest = button(kTestCaption);
    QCOMPARE(ClickTest(cmdTest.get(), {path, showPlayer, fullScreen}, window.loader()), outcome);

    QStringList expected;
    // Any row that gets as far as StartClip: one CloseAll from the host's constructor, one from
    // StartClip, then the settings in the order StartClip sends them.
    if (device >= 0) {
        // The window's loading closes all, then the test itself does.
        expected << QStringLiteral("CloseAll") << QStringLiteral("CloseAll")
                 << QStringLiteral("ShowPlayer=%1").arg(showPlayer ? QStringLiteral("true") : QStringLiteral("false"))
                 << QStringLiteral("Device=%1").arg(device) << QStringLiteral("VideoType=%1").arg(videoType)
                 << QStringLiteral("FileName=") + path;
        // PlayMovie comes only for a hidden clip that opened; with the player shown, StartClip
        // returns ShowWindow right after setting the file name.
        if (!showPlayer && outcome != TestClick::NotPlayed)
            expected << playMovieCall(fullScreen, true);
        // StartClip remembers the button before opening the file, so `cmd` is set in the
        // ShowWindow and NotPlayed rows as well.
        QCOMPARE(window.host->cmd.data(), cmdTest.get());
    }
    QCOMPARE(window.player.calls, expected);
    // Only Started turns the caption to "&Stop"; every other outcome leaves "&Test" in place.
    QCOMPARE(captionOf(*cmdTest), outcome == TestClick::Started ? kStopCaption : kTestCaption);

    if (outcome == TestClick::Refused) {
        // No load proves the type is checked before the window is made.
        QCOMPARE(window.loads, 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text,
                 QStringLiteral("\"tune.mid\" is not a clip the player can open. Choose a WAV, MP3, AVI, MPG or MPEG file."));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Exclamation);
    } else {
        // No row but the refused one shows a message through the UI; in the NotPlayed row the
        // telling is left to the player.
        QVERIFY(m_ui->messages.isEmpty());
    }
}

void TestVideoPlayerHost::eventsChangeTheCaptionOnlyWhileHidden_data()
{
    QTest::addColumn<kv::media::PlayerProgram>("program");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("captionBefore");
    QTest::addColumn<QString>("captionAfter");
    QTest::addColumn<QStringList>("calls");

    const auto B = PlayerProgram::Builder;
    const auto V = PlayerProgram::Viewer;
    const QStringList none;
    const QStringList closeMovie{QStringLiteral("CloseMovie")};
    const QStringList closeMovieAll{QStringLiteral("CloseMovie"), QStringLiteral("CloseAll")};

    // Only the builder with the player hidden changes the caption: Playing turns it to "&Stop", a
    // full stop back to "&Test" with the movie closed. With the player shown both events do
    // nothing, and the viewer never touches the caption but closes the movie and all after a
    // hidden full stop.
    QTest::newRow("builder, hidden, playing") << B << false << "Playing" << kTestCaption << kStopCaption << none;
    QTest::newRow("builder, hidden, full stop") << B << false << "AfterFullStop" << kStopCaption << kTestCaption
                                                << closeMovie;
    QTest::newRow("builder, shown, playing") << B << true << "Playing" << kTestCaption << kTestCaption << none;
    QTest::newRow("builder, shown, full stop") << B << true << "AfterFullStop" << kStopCaption << kStopCaption
                                               << none;
    QTest::newRow("viewer, hidden, playing") << V << false << "Playing" << kTestCaption << kTestCaption << none;
    QTest::newRow("viewer, hidden, full stop") << V << false << "AfterFullStop" << kStopCaption << kStopCaption
                                               << closeMovieAll;
    QTest::newRow("viewer, shown, full stop") << V << true << "AfterFullStop" << kStopCaption << kStopCaption
                                              << none;
}

void TestVideoPlayerHost::eventsChangeTheCaptionOnlyWhileHidden()
{
    QFETCH(kv::media::PlayerProgram, program);
    QFETCH(bool, shown);
    QFETCH(QString, event);
    QFETCH(QString, captionBefore);
    QFETCH(QString, captionAfter);
    QFETCH(QStringList, calls);

    FakePlayer player;
    VideoPlayerHost host(program, &player);
    const auto cmd = button(captionBefore);
    // Set directly rather than through StartClip, so the event is the only thing acting on the
    // button.
    host.cmd = cmd.get();
    player.setShowPlayer(shown);
    // Clearing after the setup leaves only what the event itself causes, without the constructor's
    // CloseAll.
    player.calls.clear();

    emitEvent(player, event);
    QCOMPARE(captionOf(*cmd), captionAfter);
    QCOMPARE(player.calls, calls);
}

// A full hidden round: start, Playing, a click on "&Stop", then a new start, all on one lazily
// made window.
void TestVideoPlayerHost::stopDuringAHiddenTest()
{
    LazyWindow window;
    const auto cmdTestVideo = button(kTestCaption);
    const Clip clip{QStringLiteral("/v/tour.avi"), false, false};
    QCOMPARE(ClickTest(cmdTestVideo.get(), clip, window.loader()), TestClick::Started);
    emit window.player.Playing();
    // Playing while hidden sets "&Stop" again; the caption is already that after the click, so it
    // must not change.
    QCOMPARE(captionOf(*cmdTestVideo), kStopCaption);

    window.player.calls.clear();
    QCOMPARE(ClickTest(cmdTestVideo.get(), clip, window.loader()), TestClick::Stopped);
    // A click on "&Stop" only stops and closes the movie, without CloseAll, and reuses the window
    // that is already loaded.
    QCOMPARE(window.player.calls, (QStringList{QStringLiteral("StopMovie"), QStringLiteral("CloseMovie")}));
    QCOMPARE(captionOf(*cmdTestVideo), kTestCaption);
    QCOMPARE(window.loads, 1);

    // The next click starts the clip again on the same window.
    window.player.calls.clear();
    QCOMPARE(ClickTest(cmdTestVideo.get(), clip, window.loader()), TestClick::Started);
    // The restart plays hidden and not full screen, as the clip asks.
    QCOMPARE(window.player.calls.constLast(), playMovieCall(false, true));
    QCOMPARE(window.loads, 1);
}

void TestVideoPlayerHost::loadAndUnload_data()
{
    QTest::addColumn<kv::media::PlayerProgram>("program");
    QTest::addColumn<QStringList>("unloading");

    QTest::newRow("builder") << PlayerProgram::Builder << QStringList{QStringLiteral("CloseAll")};
    QTest::newRow("viewer") << PlayerProgram::Viewer
                            << QStringList{QStringLiteral("CloseMovie"), QStringLiteral("CloseAll")};
}

// The constructor sends CloseAll; unload sends each program's sequence once, and neither a second
// unload nor the destructor adds anything after that.
void TestVideoPlayerHost::loadAndUnload()
{
    QFETCH(kv::media::PlayerProgram, program);
    QFETCH(QStringList, unloading);

    FakePlayer player;
    {
        VideoPlayerHost host(program, &player);
        QCOMPARE(player.calls, QStringList{QStringLiteral("CloseAll")});
        player.calls.clear();
        host.unload();
        QCOMPARE(player.calls, unloading);
        host.unload();
        QCOMPARE(player.calls, unloading);
    }
    QCOMPARE(player.calls, unloading);

    // Unloaded by its owner's end when nobody unloaded it.
    player.calls.clear();
    { VideoPlayerHost host(program, &player); }
    // Without an explicit unload, the destructor sends the same unloading sequence after the
    // constructor's CloseAll.
    QCOMPARE(player.calls, QStringList{QStringLiteral("CloseAll")} + unloading);
}

void TestVideoPlayerHost::missingMembersAreNamed()
{
    FakePlayer complete;
    // The FakePlayer has every member the host drives, so nothing is missing for it.
    QCOMPARE(PlayerControl::missingMembers(&complete), QStringList());

    QObject bare;
    const QStringList missing = PlayerControl::missingMembers(&bare);
    // A bare QObject lacks them all: properties by name, methods by signature, events by signature
    // followed by " event".
    for (const char *name : {"FileName", "VideoType", "Device", "ShowPlayer", "CloseAll()", "CloseMovie()",
                             "StopMovie()", "PlayMovie(bool,bool)", "Playing() event", "AfterFullStop() event",
                             "Resize() event"})
        QVERIFY2(missing.contains(QLatin1String(name)), name);
    // A null control gives just this one entry instead of a list of members.
    QCOMPARE(PlayerControl::missingMembers(nullptr), QStringList{QStringLiteral("the control itself")});
}

// No widget is used here, so the test runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestVideoPlayerHost)
#include "tst_videoplayerhost.moc"
