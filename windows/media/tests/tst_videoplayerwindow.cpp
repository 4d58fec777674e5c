/*
 * Checks frmVideoPlayer in two ways: with FakeFactory handing out a FakePlayerWidget, for the
 * window's look, its following of the player's size and its unloading, and with
 * LoadedPlayerFactory, for the messages when no usable player can be made and for a real hidden
 * play of a clip. Messages are collected by a ScriptedUi made fresh in init, and cleanup puts back
 * the program folder some tests change. A modal exec is ended by test::whenModal, which closes the
 * window found by its object name "frmVideoPlayer".
 */
#include "windows/media/frmVideoPlayer.h"
#include "windows/media/testsupport/FakePlayer.h"
#include "platform/media/testsupport/TestClips.h"
#include "windows/media/testsupport/FakePlayerWidget.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kv;
using media::PlayerProgram;
using test::FakePlayerWidget;

Q_DECLARE_METATYPE(kv::media::PlayerProgram)

namespace {

// A factory handing out one stand-in, which the test keeps an eye on.
struct FakeFactory {
    // The widget made last; the window becomes its parent and deletes it, so the pointer is valid
    // only while that window lives.
    FakePlayerWidget *made = nullptr;
    PlayerFactory factory()
    {
        return [this]() -> Result<std::unique_ptr<QObject>> {
            auto player = std::make_unique<FakePlayerWidget>();
            made = player.get();
            return std::unique_ptr<QObject>(std::move(player));
        };
    }
};

} // namespace

class TestVideoPlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachProgramsWindow_data();
    void eachProgramsWindow();
    void windowFollowsThePlayer_data();
    void windowFollowsThePlayer();
    void unloadingClosesTheClips_data();
    void unloadingClosesTheClips();
    void realPlayerPlaysAHiddenTest();
    void unusablePlayerIsReported_data();
    void unusablePlayerIsReported();

private:
    std::unique_ptr<test::ScriptedUi> m_ui;
};

void TestVideoPlayerWindow::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
}

void TestVideoPlayerWindow::cleanup()
{
    QVERIFY(!m_ui->unanswered());
    m_ui.reset();
    // Clears the folder a test may have set, so the next test does not load the library from it.
    AppPaths::setProgramFolder({});
}

void TestVideoPlayerWindow::eachProgramsWindow_data()
{
    QTest::addColumn<kv::media::PlayerProgram>("program");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client"); // pixels, at 15 twips a pixel

    // The LookOf extents at 15 twips a pixel: 3705 / 15 = 247 wide, 1035 / 15 = 69 high for the
    // builder and 1200 / 15 = 80 for the viewer.
    QTest::newRow("builder") << PlayerProgram::Builder << "Kestovar Player" << QSize(247, 69);
    QTest::newRow("viewer") << PlayerProgram::Viewer << "Video Player" << QSize(247, 80);
}

void TestVideoPlayerWindow::eachProgramsWindow()
{
    QFETCH(kv::media::PlayerProgram, program);
    QFETCH(QString, caption);
    QFETCH(QSize, client);

    FakeFactory fake;
    frmVideoPlayer window(program, fake.factory());
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.size(), client);
    QVERIFY(window.windowFlags() & Qt::Tool);
    QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));

    QCOMPARE(window.Player(), fake.made);
    QCOMPARE(window.Player()->objectName(), QStringLiteral("Player"));
    // Placed at 0, 0 and sized 3615 / 15 = 241 by 1095 / 15 = 73 pixels.
    QCOMPARE(window.Player()->geometry(), QRect(0, 0, 241, 73)); // 3615 x 1095 twips
    QCOMPARE(window.host()->program(), program);
    // So far the player has only had the CloseAll the host sends on loading.
    QCOMPARE(fake.made->calls, QStringList{QStringLiteral("CloseAll")});
    QVERIFY(m_ui->messages.isEmpty());
}

void TestVideoPlayerWindow::windowFollowsThePlayer_data()
{
    QTest::addColumn<kv::media::PlayerProgram>("program");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QSize>("clip");

    // 50 twips are 3 pixels, 220 twips 15 (14.67 rounded).
    QTest::newRow("builder, hidden, 320 x 240") << PlayerProgram::Builder << false << QSize(333, 319);
    QTest::newRow("builder, shown, 200 x 150") << PlayerProgram::Builder << true << QSize(248, 229);
    QTest::newRow("viewer, hidden, audio controls") << PlayerProgram::Viewer << false << QSize(248, 79);
    QTest::newRow("viewer, shown, wide video") << PlayerProgram::Viewer << true << QSize(653, 369);
}

void TestVideoPlayerWindow::windowFollowsThePlayer()
{
    QFETCH(kv::media::PlayerProgram, program);
    QFETCH(bool, shown);
    QFETCH(QSize, clip);

    FakeFactory fake;
    frmVideoPlayer window(program, fake.factory());
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The checks below rely on this resize reaching the host's Player_Resize, whose playerResized
    // signal makes the window follow.
    fake.made->sizeToClip(clip);
    // The outside grows by the allowance; a window frame larger than it
    // would cut into the player, so the inside never gets smaller than it.
    const QSize frame = window.frameGeometry().size() - window.size();
    QCOMPARE(window.frameGeometry().size(), QSize(clip.width() + qMax(3, frame.width()),
                                                  clip.height() + qMax(15, frame.height())));
    // Hidden, the exact inside size is checked: for a 333 x 319 player, 336 x 334.
    if (!shown)
        QCOMPARE(window.size(), QSize(clip.width() + 3, clip.height() + 15));
    // Following resizes only the window; the player stays at the window's corner.
    QCOMPARE(window.Player()->pos(), QPoint(0, 0));
}

void TestVideoPlayerWindow::unloadingClosesTheClips_data()
{
    QTest::addColumn<kv::media::PlayerProgram>("program");
    QTest::addColumn<QStringList>("unloading");

    QTest::newRow("builder") << PlayerProgram::Builder << QStringList{QStringLiteral("CloseAll")};
    QTest::newRow("viewer") << PlayerProgram::Viewer
                            << QStringList{QStringLiteral("CloseMovie"), QStringLiteral("CloseAll")};
}

void TestVideoPlayerWindow::unloadingClosesTheClips()
{
    QFETCH(kv::media::PlayerProgram, program);
    QFETCH(QStringList, unloading);

    FakeFactory fake;
    QStringList last;
    {
        auto window = std::make_unique<frmVideoPlayer>(program, fake.factory());
        // atEnd captures the calls the player had when it went; the window's destructor unloads
        // before its QDialog base deletes the child player, so `last` holds exactly the unloading
        // sequence.
        fake.made->atEnd = [&](const QStringList &calls) { last = calls; };
        fake.made->calls.clear();
        // The user closes the shown window; unloading follows.
        test::whenModal(QStringLiteral("frmVideoPlayer"), [](QWidget *w) { w->close(); });
        window->exec();
        // Closing the shown window sends nothing to the player; unloading comes only when the
        // window is destroyed.
        QVERIFY(fake.made->calls.isEmpty());
    }
    QCOMPARE(last, unloading);
}

void TestVideoPlayerWindow::unusablePlayerIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");

    // "missing" keeps LoadedPlayerFactory with the empty temporary folder as the program folder,
    // so the message must name the library; "bare" is a QWidget lacking the player's members;
    // "object" is a FakePlayer, which has every member but is no QWidget.
    QTest::newRow("no library beside the program") << "missing" << "libKVOPlay.so";
    QTest::newRow("a control without the player's members") << "bare" << "PlayMovie(bool,bool)";
    QTest::newRow("a control that is no window") << "object" << "it lacks a window";
}

void TestVideoPlayerWindow::unusablePlayerIsReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);

    QTemporaryDir empty;
    AppPaths::setProgramFolder(empty.path());
    PlayerFactory factory = LoadedPlayerFactory();
    if (kind == QLatin1String("bare"))
        factory = [] { return Result<std::unique_ptr<QObject>>(std::make_unique<QWidget>()); };
    else if (kind == QLatin1String("object"))
        factory = [] { return Result<std::unique_ptr<QObject>>(std::make_unique<test::FakePlayer>()); };

    {
        frmVideoPlayer window(PlayerProgram::Builder, factory);
        QVERIFY(!window.Player());
        QVERIFY(!window.host());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(
                     QStringLiteral("The media player cannot be used, so the clip cannot be played.")),
                 qPrintable(m_ui->messages[0].text));
        QVERIFY2(m_ui->messages[0].text.contains(said), qPrintable(m_ui->messages[0].text));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        // Without a player the window still shows and closes.
        test::whenModal(QStringLiteral("frmVideoPlayer"), [](QWidget *w) { w->close(); });
        window.exec();
    }
    // Showing and destroying the window without a player adds no further message.
    QCOMPARE(m_ui->messages.size(), 1);
}

void TestVideoPlayerWindow::realPlayerPlaysAHiddenTest()
{
    // The control library the programs ship, from the program's folder: it
    // has every member the window drives, and a hidden test of a short clip
    // turns the button to "&Stop" and back to "&Test" when the clip ends.
    AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
    QTemporaryDir dir;
    // A short silent wave file written into a temporary folder, so the test needs no clip of its
    // own.
    const QString clip = dir.filePath(QStringLiteral("bell.wav"));
    QFile file(clip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kv::media::test::silentWave(300));
    file.close();

    std::unique_ptr<frmVideoPlayer> window;
    QObject button;
    button.setProperty("text", kv::media::kTestCaption);
    // Mirrors the program's lazy loading: the window is made on the first call only, and nullptr
    // is returned when it could not make a player.
    const auto load = [&window]() -> kv::media::VideoPlayerHost * {
        if (!window)
            window = std::make_unique<frmVideoPlayer>(PlayerProgram::Builder);
        return window->Player() ? window->host() : nullptr;
    };
    const auto started = kv::media::ClickTest(&button, {clip, false, false}, load);
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.value(0).text));
    QVERIFY(window && window->Player());
    QCOMPARE(kv::media::PlayerControl::missingMembers(window->Player()), QStringList());
    // The members are checked before skipping, so the library is verified even where nothing can
    // play.
    if (started != kv::media::TestClick::Started)
        QSKIP("no media backend plays here");
    QCOMPARE(button.property("text").toString(), kv::media::kStopCaption);
    // Waits up to 10000 ms for the clip's end, whose AfterFullStop event turns the caption back.
    QTRY_COMPARE_WITH_TIMEOUT(button.property("text").toString(), kv::media::kTestCaption, 10000);
}

// The window and the player are widgets, so this test needs a QApplication.
QTEST_MAIN(TestVideoPlayerWindow)
#include "tst_videoplayerwindow.moc"
