// The media player control as its hosts have it: made by libKVOPlay.so from
// the program's folder, driven through the names of its properties, methods
// and events, reporting through the host's user interface.

#include "controls/api/ControlLoader.h"
#include "controls/player/KVOPlayer.h"
#include "platform/media/testsupport/RecordingMediaLayer.h"
#include "platform/ProgramNames.h"
#include "platform/media/MediaCommands.h"
#include "platform/media/testsupport/TestClips.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QCheckBox>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace kv;

namespace {

// Empty when KV_BIN_DIR is unset.
QString binFolder()
{
    return qEnvironmentVariable("KV_BIN_DIR");
}

// Calls a member by name with a direct connection and returns its result in R; a name or argument
// list the control does not have aborts the whole test run.
template <typename R, typename... Args>
R call(QObject &control, const char *method, Args... args)
{
    R result{};
    if (!QMetaObject::invokeMethod(&control, method, Qt::DirectConnection, QReturnArgument<R>(QMetaType::fromType<R>().name(), result), args...))
        qFatal("the control has no method %s", method);
    return result;
}

} // namespace

class TestKVOPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void membersHaveTheirNames_data();
    void membersHaveTheirNames();
    void propertiesByName();
    void savedStateKeepsTheFileName();
    void failedOpenIsReportedThroughTheHost();
    void playsAWaveToItsEnd();
    void playsAVideoInsideItselfToItsEnd();
    void sizesItselfToAVideo_data();
    void sizesItselfToAVideo();

private:
    std::unique_ptr<controls::ControlLoader> m_loader;
    std::unique_ptr<QWidget> m_control;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each test gets a fresh scripted interface, a temporary folder and a control made by the loader
// from the program's libraries.
void TestKVOPlayer::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_loader = std::make_unique<controls::ControlLoader>(binFolder(), programs::controlLibraries());
    auto made = m_loader->create(programs::MediaPlayerControl);
    QVERIFY2(made.ok(), qPrintable(made.error().description));
    // The control is taken out of the result and held as a widget; a non-widget fails the test.
    QObject *object = std::move(made).value().release();
    m_control.reset(qobject_cast<QWidget *>(object));
    QVERIFY2(m_control, "the player is a widget");
}

// The control is destroyed before the loader that made it. The test then fails if the scripted
// interface reports anything unanswered.
void TestKVOPlayer::cleanup()
{
    m_control.reset();
    m_loader.reset();
    QVERIFY(!m_ui->unanswered());
    m_ui.reset();
    m_dir.reset();
}

void TestKVOPlayer::membersHaveTheirNames_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("type");
    const int method = int(QMetaMethod::Method);
    const int signal = int(QMetaMethod::Signal);
    QTest::newRow("PlayMovie") << QByteArray("PlayMovie(bool,bool)") << method;
    // The default arguments make moc list a separate PlayMovie() signature, which hosts can call
    // with no arguments.
    QTest::newRow("PlayMovie, defaults") << QByteArray("PlayMovie()") << method;
    QTest::newRow("StopMovie") << QByteArray("StopMovie()") << method;
    QTest::newRow("CloseMovie") << QByteArray("CloseMovie()") << method;
    QTest::newRow("CloseAll") << QByteArray("CloseAll()") << method;
    QTest::newRow("OpenMovie") << QByteArray("OpenMovie(int)") << method;
    QTest::newRow("PauseMovie") << QByteArray("PauseMovie()") << method;
    QTest::newRow("FForward") << QByteArray("FForward()") << method;
    QTest::newRow("Rewind") << QByteArray("Rewind()") << method;
    QTest::newRow("GetThisTime") << QByteArray("GetThisTime(int)") << method;
    QTest::newRow("TotalTime") << QByteArray("TotalTime()") << method;
    QTest::newRow("UpdateScreen") << QByteArray("UpdateScreen()") << method;
    QTest::newRow("seekTo") << QByteArray("seekTo(int)") << method;
    QTest::newRow("Playing") << QByteArray("Playing()") << signal;
    QTest::newRow("Resize") << QByteArray("Resize()") << signal;
    QTest::newRow("BeforeStart") << QByteArray("BeforeStart()") << signal;
    QTest::newRow("AfterFullStop") << QByteArray("AfterFullStop()") << signal;
}

void TestKVOPlayer::membersHaveTheirNames()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, type);
    const QMetaObject *meta = m_control->metaObject();
    const int index = meta->indexOfMethod(signature.constData());
    QVERIFY2(index >= 0, signature.constData());
    QCOMPARE(int(meta->method(index).methodType()), type);
    // Hosts pass named arguments, so these two parameter lists must keep their names.
    if (signature == "PlayMovie(bool,bool)")
        QCOMPARE(meta->method(index).parameterNames(), (QList<QByteArray>{"bFullScreen", "bFromStart"}));
    if (signature == "GetThisTime(int)")
        QCOMPARE(meta->method(index).parameterNames(), QList<QByteArray>{"timein"});
}

void TestKVOPlayer::propertiesByName()
{
    QWidget &control = *m_control;
    const QMetaObject *meta = control.metaObject();
    const QMetaProperty videoType = meta->property(meta->indexOfProperty("VideoType"));
    QVERIFY(videoType.isEnumType());
    QCOMPARE(QByteArray(videoType.enumerator().name()), QByteArray("VideoTypes"));
    QCOMPARE(videoType.enumerator().keyToValue("WaveAudio"), 2);
    QCOMPARE(videoType.enumerator().keyToValue("MPEGVideo"), 1);
    const QMetaProperty device = meta->property(meta->indexOfProperty("Device"));
    QCOMPARE(QByteArray(device.enumerator().name()), QByteArray("DeviceType"));
    QCOMPARE(device.enumerator().keyToValue("Video"), 1);

    // Initial values, and what setting them by name does.
    QCOMPARE(control.property("FileName").toString(), QString());
    QCOMPARE(control.property("VideoType").toInt(), 0);
    QCOMPARE(control.property("Device").toInt(), 0);
    QCOMPARE(control.property("ShowPlayer").toBool(), false);
    auto *fullScreen = control.findChild<QCheckBox *>(QStringLiteral("chkFullScreen"));
    QVERIFY(fullScreen);
    QVERIFY(control.setProperty("Device", 1));
    QVERIFY(fullScreen->isVisibleTo(&control));
    fullScreen->setChecked(true);
    QVERIFY(control.setProperty("Device", 0));
    QVERIFY(!fullScreen->isVisibleTo(&control));
    QVERIFY(!fullScreen->isChecked());
    QVERIFY(control.setProperty("VideoType", 2));
    QCOMPARE(control.property("VideoType").toInt(), 2);
    QVERIFY(control.setProperty("ShowPlayer", true));
    QCOMPARE(control.property("ShowPlayer").toBool(), true);

    // 3725000 ms is 3725 s, so 1 hour, 2 minutes and 5 seconds.
    QCOMPARE(call<QString>(control, "GetThisTime", Q_ARG(int, 3725000)), QStringLiteral("1:02:05"));
    auto *pause = control.findChild<QPushButton *>(QStringLiteral("imgPause"));
    QVERIFY(pause && !pause->isEnabled());
    // Its design size, 5970 x 4275 twips.
    QCOMPARE(control.size(), QSize(398, 285));
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    // Resizing the shown control raises Resize exactly once.
    QSignalSpy resized(&control, SIGNAL(Resize()));
    control.resize(500, 300);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(control.size(), QSize(500, 300));
}

void TestKVOPlayer::savedStateKeepsTheFileName()
{
    QWidget &control = *m_control;
    // An empty file name leaves the key out, so the bag is empty.
    QCOMPARE(call<QVariantMap>(control, "WriteProperties"), QVariantMap());
    const QVariantMap bag{{QStringLiteral("FileName"), m_dir->filePath(QStringLiteral("saved.wav"))}};
    QVERIFY(QMetaObject::invokeMethod(&control, "ReadProperties", Q_ARG(QVariantMap, bag)));
    // Restored, not opened: nothing reported although the file is missing.
    QCOMPARE(control.property("FileName").toString(), bag.value(QStringLiteral("FileName")).toString());
    // ReadProperties only restores the name, so the missing file raises no message.
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(call<QVariantMap>(control, "WriteProperties"), bag);
    // A bag without the key clears the name.
    QVERIFY(QMetaObject::invokeMethod(&control, "ReadProperties", Q_ARG(QVariantMap, QVariantMap())));
    QCOMPARE(control.property("FileName").toString(), QString());
}

void TestKVOPlayer::failedOpenIsReportedThroughTheHost()
{
    QWidget &control = *m_control;
    QVERIFY(control.setProperty("VideoType", 2));
    // Setting the name opens at once, so the missing file is reported during the property write.
    QVERIFY(control.setProperty("FileName", m_dir->filePath(QStringLiteral("absent.wav"))));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Error To Open File"));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("KVO"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(call<int>(control, "lastErrorNumber"), media::ErrFileNotFound);
    QVERIFY(!call<QString>(control, "lastError").isEmpty());
    auto *slider = control.findChild<QSlider *>(QStringLiteral("Slider1"));
    // A failed open leaves the slider range at 0 to 1.
    QCOMPARE(slider->maximum(), 1);
    // With no clip open, the play fails too and adds a second message.
    QVERIFY(!call<bool>(control, "PlayMovie", Q_ARG(bool, false), Q_ARG(bool, true)));
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages[1].text, QStringLiteral("Error To Play File"));
}

void TestKVOPlayer::playsAWaveToItsEnd()
{
    const QString path = m_dir->filePath(QStringLiteral("short clip.wav"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The clip is 700 ms long, and the slider's maximum must be within 5 ms of that.
        QVERIFY(file.write(media::test::silentWave(700)) > 0);
    }
    QWidget &control = *m_control;
    QVERIFY(control.setProperty("Device", 0));
    QVERIFY(control.setProperty("VideoType", 2));
    QVERIFY(control.setProperty("FileName", path));
    // Without a backend the open cannot work, so the test is skipped after clearing the messages
    // it caused.
    if (call<int>(control, "lastErrorNumber") == media::ErrNoBackend) {
        m_ui->messages.clear();
        QSKIP("No media backend in this system: the real playback is not tested here.");
    }
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.value(0).text));
    auto *slider = control.findChild<QSlider *>(QStringLiteral("Slider1"));
    QVERIFY(qAbs(slider->maximum() - 700) <= 5);

    QSignalSpy before(&control, SIGNAL(BeforeStart()));
    QSignalSpy playing(&control, SIGNAL(Playing()));
    QSignalSpy ended(&control, SIGNAL(AfterFullStop()));
    QVERIFY(call<bool>(control, "PlayMovie", Q_ARG(bool, false), Q_ARG(bool, true)));
    QCOMPARE(before.count(), 1);
    // Positions and the slider's maximum are both milliseconds, so the
    // slider reaches its end and the end is raised once.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QVERIFY(playing.count() > 0);
    QCOMPARE(slider->value(), slider->maximum());
    QVERIFY(slider->isEnabled());
    // The timer stopped at the end, so a later wait raises no second AfterFullStop.
    QTest::qWait(100);
    QCOMPARE(ended.count(), 1);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(call<bool>(control, "CloseMovie"));
}

void TestKVOPlayer::playsAVideoInsideItselfToItsEnd()
{
    const QString path = m_dir->filePath(QStringLiteral("grey.avi"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(media::test::greyVideo(QSize(160, 120), 8, 10)) > 0);
    }
    QWidget &control = *m_control;
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QSignalSpy resized(&control, SIGNAL(Resize()));
    QVERIFY(control.setProperty("ShowPlayer", true));
    QVERIFY(control.setProperty("Device", 1));
    QVERIFY(control.setProperty("VideoType", 0));
    QVERIFY(control.setProperty("FileName", path));
    if (call<int>(control, "lastErrorNumber") == media::ErrNoBackend) {
        m_ui->messages.clear();
        QSKIP("No media backend in this system: the real playback is not tested here.");
    }
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.value(0).text));
    // 160 pixels wide keeps the control's width; its height follows the video.
    auto *picture = control.findChild<QWidget *>(QStringLiteral("Picture1"));
    QCOMPARE(picture->size(), QSize(160, 120));
    // 160 pixels give 2629.6 twips, below 3765, so the width stays 398. The height is
    // (72+7+120)*15.2=3024.8 twips, 201.65 pixels, rounded to 202.
    QCOMPARE(control.size(), QSize(398, qRound((72 + 7 + 120) * 15.2 / 15)));
    QCOMPARE(resized.count(), 1);
    auto *video = picture->findChild<QWidget *>(QStringLiteral("video"));
    QVERIFY(video && video->isVisibleTo(picture));
    QCOMPARE(video->geometry(), QRect(0, 0, 160, 120));

    QSignalSpy ended(&control, SIGNAL(AfterFullStop()));
    auto *play = control.findChild<QPushButton *>(QStringLiteral("imgPlay"));
    play->click();
    // A windowed play from the button enables the pause button.
    QVERIFY(control.findChild<QPushButton *>(QStringLiteral("imgPause"))->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    auto *slider = control.findChild<QSlider *>(QStringLiteral("Slider1"));
    QVERIFY2(qAbs(slider->maximum() - 800) <= 5, qPrintable(QString::number(slider->maximum())));
    QCOMPARE(slider->value(), slider->maximum());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(call<bool>(control, "CloseMovie"));
    // Closing the clip hides the video widget inside the picture.
    QVERIFY(!video->isVisibleTo(picture));
}

void TestKVOPlayer::sizesItselfToAVideo_data()
{
    QTest::addColumn<bool>("showPlayer");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("control"); // pixels, 15 twips each
    // 320x240 gives 5061.6 by 4848.8 twips, i.e. 337.4 by 323.25 pixels.
    QTest::newRow("320 x 240 inside") << true << QSize(320, 240) << QSize(320, 240) << QSize(337, 323);
    // 200 wide gives 3237.6 twips, so the width stays 398; the height is (72+7+150)*15.2/15,
    // rounded to 232.
    QTest::newRow("200 wide keeps the width") << true << QSize(200, 150) << QSize(200, 150) << QSize(398, 232);
    // Not shown: the clip is placed in its own window and the design sizes stay.
    QTest::newRow("own window leaves the size") << false << QSize(320, 240) << QSize(233, 201) << QSize(398, 285);
    // 2213*15.2=33637.6 twips is more than 32767, so there is no sizing.
    QTest::newRow("too wide leaves the size") << true << QSize(2200, 100) << QSize(233, 201) << QSize(398, 285);
}

void TestKVOPlayer::sizesItselfToAVideo()
{
    QFETCH(bool, showPlayer);
    QFETCH(QSize, video);
    QFETCH(QSize, picture);
    QFETCH(QSize, control);
    // A recording layer reports the given video rectangle and a length of 12000 ms, so no media
    // backend is needed.
    media::test::RecordingMediaLayer layer;
    layer.videoRect = QRect(QPoint(0, 0), video);
    layer.lengthReply = 12000;
    auto owned = std::make_unique<player::KVOPlayer>(layer);
    player::KVOPlayer &player = *owned;
    QSignalSpy resized(&player, &player::KVOPlayer::Resize);
    player.setDevice(player::KVOPlayer::Video);
    player.setShowPlayer(showPlayer);
    player.setFileName(QStringLiteral("/clips/film.avi"));
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(player.findChild<QWidget *>(QStringLiteral("Picture1"))->size(), picture);
    QCOMPARE(player.size(), control);
    // Resize follows only a size change, so the cases that keep the design size raise none.
    QCOMPARE(resized.count(), control == QSize(398, 285) ? 0 : 1);
    QCOMPARE(player.findChild<QSlider *>(QStringLiteral("Slider1"))->maximum(), 12000);
    // The clip opens into the control's own video area when it is shown.
    QCOMPARE(layer.commands.value(1).parentWindow, showPlayer ? qint64(player.pictureWindow()) : 0);
    // A control that goes away closes every clip.
    owned.reset();
    // The last recorded command text must be the close-all sent when the control was destroyed.
    QCOMPARE(layer.texts().constLast(), QStringLiteral("close all"));
    QVERIFY(!layer.isOpen());
}

QTEST_MAIN(TestKVOPlayer)
#include "tst_kvoplayer.moc"
