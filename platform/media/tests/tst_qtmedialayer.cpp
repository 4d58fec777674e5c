// The media layer over QtMultimedia with real clips made by the test. Where
// the system has no media backend the tests say so and are skipped; a
// machine without a sound card still plays (the backend's sink discards the
// sound in time).

#include "platform/media/QtMediaLayer.h"
#include "platform/media/testsupport/TestClips.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::media;

namespace {

// Writes the clip bytes into the test's temporary folder and returns the path. A failed or short
// write stops the whole run, since no test can go on without its clip.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test clip %s", qPrintable(path));
    return path;
}

} // namespace

class TestQtMediaLayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void waveOpensAndPlaysToItsEnd();
    void failedOpensLeaveNothingOpen_data();
    void failedOpensLeaveNothingOpen();
    void quoteInAFileNameIsPartOfTheName();
    void stopAndSeekKeepThePosition();
    void closeAllClosesTheClipsOfEveryPlayer();
    void videoAnswersItsSize();

private:
    // Opens a wave clip, or skips the test when there is no media backend.
    bool openWave(QtMediaLayer &layer, const QString &path);

    // init recreates the temporary folder before each test, so no test sees another test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_wave;
};

void TestQtMediaLayer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tests compare this wave's length against 600, within 5.
    m_wave = writeFile(*m_dir, QStringLiteral("clip.wav"), test::silentWave(600));
}

bool TestQtMediaLayer::openWave(QtMediaLayer &layer, const QString &path)
{
    // Parent 0 asks for no window. A missing backend gives false silently; any other failure is
    // logged first, so the caller's check shows its cause.
    const auto opened = layer.open({path, DeviceType::WaveAudio, 0});
    if (opened.error().number == ErrNoBackend)
        return false;
    if (!opened.ok())
        qWarning("%s", qPrintable(opened.error().description));
    return opened.ok();
}

void TestQtMediaLayer::waveOpensAndPlaysToItsEnd()
{
    QtMediaLayer layer;
    // Even when the open fails for lack of a backend, the layer must be left closed before the
    // test is skipped.
    if (!openWave(layer, m_wave)) {
        QVERIFY(layer.state() == PlaybackState::Closed);
        QSKIP("No media backend in this system: the real playback is not tested here.");
    }
    QCOMPARE(layer.state(), PlaybackState::Stopped);
    const auto length = layer.length();
    QVERIFY2(length.ok(), qPrintable(length.error().description));
    // The decoded length may differ slightly from the written one, so the test allows a tolerance
    // of 5.
    QVERIFY2(qAbs(length.value() - 600) <= 5, qPrintable(QString::number(length.value())));
    // A clip without a picture has no destination to size a window by.
    QCOMPARE(layer.destination().error().number, ErrNoVideo);
    QCOMPARE(layer.placeInParent(QSize(320, 240)).error().number, ErrNoVideo);

    QVERIFY(layer.play({PlayRequest::From::Start, 0, false}).ok());
    QCOMPARE(layer.state(), PlaybackState::Playing);
    // At its end the position reads the length, in the same unit.
    QTRY_COMPARE_WITH_TIMEOUT(layer.position().value(), length.value(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(layer.state(), PlaybackState::Stopped, 5000);

    QVERIFY(layer.close().ok());
    QCOMPARE(layer.state(), PlaybackState::Closed);
    // After close, every clip call must report ErrNoClipOpen, including a second close.
    QCOMPARE(layer.position().error().number, ErrNoClipOpen);
    QCOMPARE(layer.play({}).error().number, ErrNoClipOpen);
    QCOMPARE(layer.close().error().number, ErrNoClipOpen);
}

void TestQtMediaLayer::failedOpensLeaveNothingOpen_data()
{
    // Each row opens a file over a wave clip that is already open, to show that a failed open
    // still closes that clip.
    QTest::addColumn<QString>("name");   // a file of the test's folder
    QTest::addColumn<QByteArray>("bytes"); // written unless empty
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("window");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << QStringLiteral("absent.wav") << QByteArray() << int(DeviceType::WaveAudio)
                                  << qint64(0) << ErrFileNotFound;
    // clip.wav is the wave written by init and it exists, so only the None type can make this open
    // fail.
    QTest::newRow("unknown type") << QStringLiteral("clip.wav") << QByteArray() << int(DeviceType::None)
                                  << qint64(0) << ErrCannotLoad;
    // No surface with this handle exists in the test, so a video open into it must fail with
    // ErrNoVideo.
    QTest::newRow("no such window") << QStringLiteral("clip.wav") << QByteArray() << int(DeviceType::AviVideo)
                                    << qint64(987654) << ErrNoVideo;
    QTest::newRow("text, not a clip") << QStringLiteral("notes.wav") << QByteArray("just some words\n")
                                      << int(DeviceType::WaveAudio) << qint64(0) << ErrCannotLoad;
}

void TestQtMediaLayer::failedOpensLeaveNothingOpen()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(qint64, window);
    QFETCH(int, error);
    if (!bytes.isEmpty())
        writeFile(*m_dir, name, bytes);

    QtMediaLayer layer(std::chrono::seconds(5));
    // An open clip is closed by any open, even one that fails.
    if (!openWave(layer, m_wave))
        QSKIP("No media backend in this system.");
    const auto opened = layer.open({m_dir->filePath(name), DeviceType(type), window});
    QCOMPARE(opened.error().number, error);
    QCOMPARE(layer.state(), PlaybackState::Closed);
    QCOMPARE(layer.length().error().number, ErrNoClipOpen);
}

void TestQtMediaLayer::quoteInAFileNameIsPartOfTheName()
{
    // With a command string this name would end the path at the quote and
    // open another alias; the typed layer opens the file so named.
    const QString name = QStringLiteral("a\" alias other type waveaudio.wav");
    const QString path = writeFile(*m_dir, name, test::silentWave(300));
    QtMediaLayer layer;
    if (!openWave(layer, path))
        QSKIP("No media backend in this system.");
    const auto length = layer.length();
    QVERIFY(length.ok());
    QVERIFY(qAbs(length.value() - 300) <= 5);
    // The command formatter refuses this same path; the layer opens it because it never builds a
    // command string.
    QVERIFY(!formatCommand(commandForOpen({path, DeviceType::WaveAudio, 0})).ok());
}

void TestQtMediaLayer::stopAndSeekKeepThePosition()
{
    const QString path = writeFile(*m_dir, QStringLiteral("long.wav"), test::silentWave(3000));
    QtMediaLayer layer;
    if (!openWave(layer, path))
        QSKIP("No media backend in this system.");
    QVERIFY(layer.play({}).ok());
    // Waits until playback reaches at least 300, so that the stop happens in the middle of the
    // clip.
    QTRY_VERIFY_WITH_TIMEOUT(layer.position().value() >= 300, 5000);
    QVERIFY(layer.stop().ok());
    QCOMPARE(layer.state(), PlaybackState::Stopped);
    const int stoppedAt = layer.position().value();
    QVERIFY2(stoppedAt >= 300 && stoppedAt < 3000, qPrintable(QString::number(stoppedAt)));
    // After 200 ms the position must not have moved, which shows that stop keeps the position
    // rather than rewinding.
    QTest::qWait(200);
    QCOMPARE(layer.position().value(), stoppedAt);

    // seek leaves a stopped clip stopped. The position may settle a little later, so it is polled
    // first and then checked again after a wait to be sure it holds.
    QVERIFY(layer.seek(1500).ok());
    QCOMPARE(layer.state(), PlaybackState::Stopped);
    QTRY_COMPARE_WITH_TIMEOUT(layer.position().value(), 1500, 3000);
    QTest::qWait(200);
    QCOMPARE(layer.position().value(), 1500);
}

void TestQtMediaLayer::closeAllClosesTheClipsOfEveryPlayer()
{
    QtMediaLayer first;
    QtMediaLayer second;
    if (!openWave(first, m_wave))
        QSKIP("No media backend in this system.");
    // closeAll on the second layer must close the first layer's clip too, since layers are tracked
    // in a shared static list.
    QVERIFY(openWave(second, m_wave));
    second.closeAll();
    QCOMPARE(first.state(), PlaybackState::Closed);
    QCOMPARE(second.state(), PlaybackState::Closed);
    // Nothing open is no failure for close all.
    second.closeAll();
    QCOMPARE(second.state(), PlaybackState::Closed);
}

void TestQtMediaLayer::videoAnswersItsSize()
{
    // A 160x120 grey video. The test expects its destination to be the whole frame at the origin
    // and its length to be 1000, within 5.
    const QString path =
        writeFile(*m_dir, QStringLiteral("grey.avi"), test::greyVideo(QSize(160, 120), 10, 10));
    QtMediaLayer layer;
    const auto opened = layer.open({path, DeviceType::AviVideo, 0});
    if (opened.error().number == ErrNoBackend)
        QSKIP("No media backend in this system.");
    QVERIFY2(opened.ok(), qPrintable(opened.error().description));
    const auto destination = layer.destination();
    QVERIFY2(destination.ok(), qPrintable(destination.error().description));
    QCOMPARE(destination.value(), QRect(0, 0, 160, 120));
    // Formats the rectangle as a destination reply and splits it back, which ties the layer's
    // answer to the text reply format.
    QCOMPARE(splitDestination(QString::fromLatin1(destinationReply(destination.value()))), QSize(160, 120));
    const auto length = layer.length();
    QVERIFY(length.ok());
    QVERIFY2(qAbs(length.value() - 1000) <= 5, qPrintable(QString::number(length.value())));
}

QTEST_MAIN(TestQtMediaLayer)
#include "tst_qtmedialayer.moc"
