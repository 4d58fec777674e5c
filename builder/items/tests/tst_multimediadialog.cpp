/*
 * These tests cover the multimedia options dialog for the current item: loading its audio and
 * video fields, writing them on OK, browsing for files, and the Test buttons. Each test starts
 * from a fresh database in which the item sits between two others, with the catalogue's rsItem
 * positioned on it, since the dialog reads the item from that row. Test buttons obtain a player
 * through the factory passed to the dialog. PlayerSource builds FakePlayerWidget objects and keeps
 * each one's recorded calls after its window is gone. ScriptedUi answers file choices queued
 * before a Browse click and records messages, and cleanup fails if a queued answer was left over.
 */
#include "builder/items/frmMultimediaData.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/BorderShape.h"
#include "windows/media/testsupport/FakePlayer.h"
#include "windows/media/testsupport/FakePlayerWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using test::FakePlayerWidget;
using test::playMovieCall;

namespace {

// Builds a QStringList from UTF-8 literals, so expected player call sequences can be written
// inline.
QStringList list(std::initializer_list<const char *> texts)
{
    QStringList l;
    for (const char *t : texts)
        l << QString::fromUtf8(t);
    return l;
}

// Hands out a new stand-in player for every window loaded, and keeps what
// each was asked, also after its window has gone.
struct PlayerSource {
    // Players whose window still exists, oldest first. A player leaves this list when its atEnd
    // hook runs.
    QList<FakePlayerWidget *> live;
    // One call list per ended player, in the order they ended. It stays readable after the player
    // object is gone.
    QList<QStringList> ended;
    int made = 0;
    // The returned lambda captures this, so the PlayerSource must outlive every dialog using the
    // factory. It does, as a member of the test while each dialog is local to one test.
    PlayerFactory factory()
    {
        return [this]() -> Result<std::unique_ptr<QObject>> {
            auto player = std::make_unique<FakePlayerWidget>();
            ++made;
            FakePlayerWidget *p = player.get();
            live << p;
            // Moves the player from live to ended with its full call list, which lets tests check
            // calls made while a window was being unloaded.
            p->atEnd = [this, p](const QStringList &calls) {
                live.removeOne(p);
                ended << calls;
            };
            return std::unique_ptr<QObject>(std::move(player));
        };
    }
    // The newest live player, or null when none is loaded.
    FakePlayerWidget *current() const { return live.isEmpty() ? nullptr : live.constLast(); }
};

// The dialog's controls, found by their object names.
using kv::test::button;
using kv::test::box;
using kv::test::checkBox;

} // namespace

class TestMultimediaDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsTheCurrentItem();
    void okWritesCancelDoesNot_data();
    void okWritesCancelDoesNot();
    void buttonLabelsTakeFortyCharacters();
    void browsingPutsThePath();
    void hiddenTestFollowsThePlayer();
    void shownTestBlocksUntilClosed();
    void unknownTypeIsRefused();
    void missingPlayerIsReported();
    void shapeSitsInsideTheEdges();

private:
    // Updates the item row, then repositions rsItem on it, because the dialog reads rsItem rather
    // than the table.
    void setItem(const QString &assignments, const QVariantList &values);
    QVariant field(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Reset in init, so made, live and ended count only the current test's players.
    PlayerSource m_players;
    int m_item = 0;
};

void TestMultimediaDialog::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    const int category = test::addCategory(db, test::addCatalog(db, QStringLiteral("Music")), QStringLiteral("CDs"));
    QVERIFY(test::addItem(db, category, QStringLiteral("Before")) > 0);
    // Album sits between two other rows, so reading the first or last row instead of the current
    // one would give the wrong item.
    m_item = test::addItem(db, category, QStringLiteral("Album"));
    QVERIFY(test::addItem(db, category, QStringLiteral("After")) > 0);
    m_players = {};
    // The item editor keeps the item current while the dialog is open.
    m_state->catalogue.rsItem->requery();
    QVERIFY(m_state->catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {m_item}));
}

void TestMultimediaDialog::cleanup()
{
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

// Appends the item's Code as the last parameter for the trailing placeholder. It then requeries
// rsItem and finds the item again, so the change is visible to a dialog built afterwards.
void TestMultimediaDialog::setItem(const QString &assignments, const QVariantList &values)
{
    QVariantList params = values;
    params << m_item;
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("UPDATE ItemMaster SET %1 WHERE Code = ?").arg(assignments),
                                            params));
    m_state->catalogue.rsItem->requery();
    QVERIFY(m_state->catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {m_item}));
}

// Reads one column of the item's row straight from the table. The name is spliced into the SQL,
// and a missing value gives a null QVariant.
QVariant TestMultimediaDialog::field(const QString &name)
{
    return m_state->catalogue.gDB
        ->scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?").arg(name), {m_item})
        .value_or(QVariant());
}

// -1 in a flag column shows as ticked. Columns left unset show as empty text and unticked boxes.
void TestMultimediaDialog::loadsTheCurrentItem()
{
    // The video's file name and label stay Null.
    setItem(QStringLiteral("mmaudiofilename = ?, mmaudiobuttonlabel = ?, mmaudioshowplayer = -1, "
                           "mmvideofullscreen = -1, mminchtml = -1"),
            {QStringLiteral("/m/bell.wav"), QStringLiteral("Ring")});

    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestovar Viewer's Option for Multimedia Data"));
    QCOMPARE(box(&dialog, "txtAudioFileName")->text(), QStringLiteral("/m/bell.wav"));
    QCOMPARE(box(&dialog, "txtAudioButtonLabel")->text(), QStringLiteral("Ring"));
    QVERIFY(checkBox(&dialog, "chkAudioShowPlayer")->isChecked());
    QCOMPARE(box(&dialog, "txtVideoFileName")->text(), QString());
    QCOMPARE(box(&dialog, "txtVideoButtonLabel")->text(), QString());
    QVERIFY(!checkBox(&dialog, "chkVideoShowPlayer")->isChecked());
    QVERIFY(checkBox(&dialog, "chkVideoFullScreen")->isChecked());
    QVERIFY(!checkBox(&dialog, "chkIncCDROM")->isChecked());
    QVERIFY(checkBox(&dialog, "chkIncHTML")->isChecked());
    // The paths change only by browsing; the include boxes are not shown.
    QVERIFY(box(&dialog, "txtAudioFileName")->isReadOnly());
    QVERIFY(box(&dialog, "txtVideoFileName")->isReadOnly());
    QVERIFY(!box(&dialog, "txtAudioButtonLabel")->isReadOnly());
    QVERIFY(checkBox(&dialog, "chkIncCDROM")->isHidden());
    QVERIFY(checkBox(&dialog, "chkIncHTML")->isHidden());
    QCOMPARE(dialog.property("kvHelpTopic").toInt(), 483);
    QVERIFY(button(&dialog, "cmdOK")->isDefault());
    QCOMPARE(button(&dialog, "cmdTestAudio")->text(), QStringLiteral("&Test"));
    QCOMPARE(button(&dialog, "cmdTestVideo")->text(), QStringLiteral("&Test"));
    // Opening loads no player.
    QVERIFY(!dialog.videoPlayer());
    QCOMPARE(m_players.made, 0);
    for (const char *name : {"frameAudio", "lblAudioFileName", "lblButtonLabelAudio", "cmdBrowseForAudio", "frameVideo",
                             "lblVideoFileName", "lblButtonLabelVideo", "cmdBrowseForVideo", "cmdCancel", "cmdHelp",
                             "Shape1"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestMultimediaDialog::okWritesCancelDoesNot_data()
{
    QTest::addColumn<QString>("closing");
    QTest::addColumn<bool>("written");

    // Esc is checked separately from Cancel, because the key reaches the dialog rather than a
    // button.
    QTest::newRow("OK") << "cmdOK" << true;
    QTest::newRow("Cancel") << "cmdCancel" << false;
    QTest::newRow("Esc") << "Esc" << false;
}

void TestMultimediaDialog::okWritesCancelDoesNot()
{
    QFETCH(QString, closing);
    QFETCH(bool, written);

    // The hidden boxes hold one ticked and one clear value of their own.
    setItem(QStringLiteral("mmaudiofilename = ?, mmaudiotype = ?, mmaudiobuttonlabel = ?, mmvideofilename = ?, "
                           "mmvideotype = ?, mminccdrom = -1, mminchtml = 0"),
            {QStringLiteral("/m/old.wav"), QStringLiteral("WAV"), QStringLiteral("Old"), QStringLiteral("/v/old.avi"),
             QStringLiteral("AVI")});

    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    dialog.show();
    // Each Browse click takes the next queued choice, so a choice is queued right before each
    // click.
    m_ui->choose(QStringLiteral("/m/new.mp3"));
    button(&dialog, "cmdBrowseForAudio")->click();
    m_ui->choose(QStringLiteral("/v/new.mpg"));
    button(&dialog, "cmdBrowseForVideo")->click();
    // Leading and trailing spaces are kept and stored as typed.
    box(&dialog, "txtAudioButtonLabel")->setText(QStringLiteral(" Listen "));
    box(&dialog, "txtVideoButtonLabel")->setText(QStringLiteral("Watch"));
    checkBox(&dialog, "chkAudioShowPlayer")->setChecked(true);
    checkBox(&dialog, "chkVideoShowPlayer")->setChecked(true);
    checkBox(&dialog, "chkVideoFullScreen")->setChecked(true);

    if (closing == QLatin1String("Esc"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.findChild<QPushButton *>(closing)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(written ? QDialog::Accepted : QDialog::Rejected));

    const QStringList names{QStringLiteral("mmaudiofilename"),    QStringLiteral("mmaudiotype"),
                            QStringLiteral("mmaudiobuttonlabel"), QStringLiteral("mmaudioshowplayer"),
                            QStringLiteral("mmvideofilename"),    QStringLiteral("mmvideotype"),
                            QStringLiteral("mmvideobuttonlabel"), QStringLiteral("mmvideoshowplayer"),
                            QStringLiteral("mmvideofullscreen"),  QStringLiteral("mminccdrom"),
                            QStringLiteral("mminchtml")};
    // On OK, each type is the chosen file's extension in upper case ("new.mp3" gives MP3) and
    // ticked boxes store -1. On Cancel, the old values stay, the unset label reads empty and the
    // unset flags read "0".
    const QStringList expected =
        written ? list({"/m/new.mp3", "MP3", " Listen ", "-1", "/v/new.mpg", "MPG", "Watch", "-1", "-1", "-1", "0"})
                : list({"/m/old.wav", "WAV", "Old", "0", "/v/old.avi", "AVI", "", "0", "0", "-1", "0"});
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(field(names[i]).toString(), expected[i]);
    // The row the editor keeps stays current.
    QCOMPARE(m_state->catalogue.rsItem->value(QStringLiteral("Code")).toInt(), m_item);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestMultimediaDialog::buttonLabelsTakeFortyCharacters()
{
    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    dialog.show();
    // The label is 46 characters with two leading spaces. Typing stops at 40, and the stored value
    // keeps the spaces.
    const QString typed = QStringLiteral("  A label that is longer than forty characters");
    QVERIFY(typed.size() > 40);
    for (QLineEdit *edit : {box(&dialog, "txtAudioButtonLabel"), box(&dialog, "txtVideoButtonLabel")}) {
        // keyClicks sends the keys through the edit's input handling, so its 40-character limit
        // applies as it would for a user.
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed.left(40));
    }
    button(&dialog, "cmdOK")->click();
    QCOMPARE(field(QStringLiteral("mmaudiobuttonlabel")).toString(), typed.left(40));
    QCOMPARE(field(QStringLiteral("mmvideobuttonlabel")).toString(), typed.left(40));
}

void TestMultimediaDialog::browsingPutsThePath()
{
    setItem(QStringLiteral("mmaudiofilename = ?, mmvideofilename = ?"),
            {QStringLiteral("/m/kept.wav"), QStringLiteral("/v/kept.avi")});
    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    // Cancelling the file choice keeps the path.
    m_ui->choose(QString());
    button(&dialog, "cmdBrowseForAudio")->click();
    m_ui->choose(QString());
    button(&dialog, "cmdBrowseForVideo")->click();
    QCOMPARE(box(&dialog, "txtAudioFileName")->text(), QStringLiteral("/m/kept.wav"));
    QCOMPARE(box(&dialog, "txtVideoFileName")->text(), QStringLiteral("/v/kept.avi"));
    m_ui->choose(QStringLiteral("/v/chosen.mpeg"));
    button(&dialog, "cmdBrowseForVideo")->click();
    QCOMPARE(box(&dialog, "txtVideoFileName")->text(), QStringLiteral("/v/chosen.mpeg"));
    QCOMPARE(box(&dialog, "txtAudioFileName")->text(), QStringLiteral("/m/kept.wav"));
}

// With the player hidden, Test plays in a player window that stays hidden and reused. The button
// caption follows the player's events.
void TestMultimediaDialog::hiddenTestFollowsThePlayer()
{
    setItem(QStringLiteral("mmaudiofilename = ?, mmvideofilename = ?, mmvideofullscreen = -1"),
            {QStringLiteral("/m/bell.WAV"), QStringLiteral("/v/tour.avi")});
    auto dialog = std::make_unique<frmMultimediaData>(m_state->catalogue, nullptr, m_players.factory());

    // The dialog creates the hidden player window on the first Test click. The call list shows the
    // setup sent before playback, ending with the playMovieCall entry.
    button(dialog.get(), "cmdTestVideo")->click();
    FakePlayerWidget *player = m_players.current();
    QVERIFY(player);
    QCOMPARE(player->calls,
             list({"CloseAll", "CloseAll", "ShowPlayer=false", "Device=1", "VideoType=0", "FileName=/v/tour.avi"})
                 << playMovieCall(true, true));
    QCOMPARE(button(dialog.get(), "cmdTestVideo")->text(), QStringLiteral("&Stop"));
    QVERIFY(dialog->videoPlayer() && !dialog->videoPlayer()->isVisible());

    // The clip ends by itself: the button reads Test again and the clip closes.
    player->calls.clear();
    // AfterFullStop sets the caption back to Test and closes the clip.
    emit player->AfterFullStop();
    QCOMPARE(button(dialog.get(), "cmdTestVideo")->text(), QStringLiteral("&Test"));
    QCOMPARE(player->calls, list({"CloseMovie"}));

    // The audio test on the same hidden window; Playing keeps its caption
    // at Stop; Stop stops and closes the clip.
    player->calls.clear();
    // The audio test reuses the same hidden window, so made stays 1.
    button(dialog.get(), "cmdTestAudio")->click();
    QCOMPARE(m_players.made, 1);
    QCOMPARE(player->calls.constLast(), playMovieCall(false, true));
    emit player->Playing();
    QCOMPARE(button(dialog.get(), "cmdTestAudio")->text(), QStringLiteral("&Stop"));
    player->calls.clear();
    button(dialog.get(), "cmdTestAudio")->click();
    // Stop during playback stops and then closes the clip.
    QCOMPARE(player->calls, (list({"StopMovie", "CloseMovie"})));
    QCOMPARE(button(dialog.get(), "cmdTestAudio")->text(), QStringLiteral("&Test"));

    // Closing the dialog unloads the window, which closes every clip.
    button(dialog.get(), "cmdTestAudio")->click();
    QVERIFY(m_players.ended.isEmpty());
    // Rejecting unloads the window, whose last call is CloseAll, and the dialog then has no
    // player.
    dialog->reject();
    QCOMPARE(m_players.ended.size(), 1);
    QCOMPARE(m_players.ended[0].constLast(), QStringLiteral("CloseAll"));
    QVERIFY(!dialog->videoPlayer());
    dialog.reset();
    QVERIFY(m_ui->messages.isEmpty());
}

// With the player shown, the Test click blocks in the player window until the user closes it. Each
// round loads a new window and unloads it on close.
void TestMultimediaDialog::shownTestBlocksUntilClosed()
{
    setItem(QStringLiteral("mmaudiofilename = ?, mmaudioshowplayer = -1"), {QStringLiteral("/m/song.mp3")});
    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    dialog.show();

    for (int round = 1; round <= 2; ++round) {
        bool seen = false;
        test::whenModal(QStringLiteral("frmVideoPlayer"), [&](QWidget *w) {
            seen = true;
            FakePlayerWidget *player = m_players.current();
            // Setup for a shown audio clip: ShowPlayer is true, unlike the hidden video case.
            QCOMPARE(player->calls, (list({"CloseAll", "CloseAll", "ShowPlayer=true", "Device=0", "VideoType=1",
                                                 "FileName=/m/song.mp3"})));
            // While shown, the player's events leave the caption alone.
            emit player->Playing();
            QCOMPARE(button(&dialog, "cmdTestAudio")->text(), QStringLiteral("&Test"));
            emit player->AfterFullStop();
            QCOMPARE(player->calls.constLast(), QStringLiteral("FileName=/m/song.mp3"));
            QCOMPARE(w->windowTitle(), QStringLiteral("Kestovar Player"));
            w->close();
        });
        button(&dialog, "cmdTestAudio")->click();
        QVERIFY(seen);
        // Closed by the user: unloaded with close all; the next test loads it again.
        QCOMPARE(m_players.made, round);
        QCOMPARE(m_players.ended.size(), round);
        QCOMPARE(m_players.ended.constLast().constLast(), QStringLiteral("CloseAll"));
        QVERIFY(!dialog.videoPlayer());
        QCOMPARE(button(&dialog, "cmdTestAudio")->text(), QStringLiteral("&Test"));
    }
}

// A .mid clip is refused with a message naming the file and the accepted types. The video already
// started keeps playing.
void TestMultimediaDialog::unknownTypeIsRefused()
{
    setItem(QStringLiteral("mmaudiofilename = ?, mmvideofilename = ?"),
            {QStringLiteral("/m/tune.mid"), QStringLiteral("/v/tour.avi")});
    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    // A clip already playing goes on when another one is refused.
    button(&dialog, "cmdTestVideo")->click();
    FakePlayerWidget *player = m_players.current();
    player->calls.clear();
    button(&dialog, "cmdTestAudio")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text,
             QStringLiteral("\"tune.mid\" is not a clip the player can open. Choose a WAV, MP3, AVI, MPG or MPEG file."));
    // The refusal sends the loaded player no calls.
    QVERIFY(player->calls.isEmpty());
    QCOMPARE(button(&dialog, "cmdTestAudio")->text(), QStringLiteral("&Test"));
    QCOMPARE(button(&dialog, "cmdTestVideo")->text(), QStringLiteral("&Stop"));

    // With no file, Test does nothing at all.
    box(&dialog, "txtAudioFileName")->clear();
    button(&dialog, "cmdTestAudio")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(player->calls.isEmpty());
}

void TestMultimediaDialog::missingPlayerIsReported()
{
    setItem(QStringLiteral("mmaudiofilename = ?"), {QStringLiteral("/m/bell.wav")});
    // The program folder points at an empty folder, so LoadedPlayerFactory finds no player library
    // to load.
    QTemporaryDir empty;
    AppPaths::setProgramFolder(empty.path());
    frmMultimediaData dialog(m_state->catalogue, nullptr, LoadedPlayerFactory());
    button(&dialog, "cmdTestAudio")->click();
    // Reset straight after the click, before any check can leave the test early with the folder
    // still changed.
    AppPaths::setProgramFolder({});
    // Exactly one message is shown, naming the library that was not found. No player window is
    // left.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages[0].text.contains(QStringLiteral("libKVOPlay.so")), qPrintable(m_ui->messages[0].text));
    QCOMPARE(button(&dialog, "cmdTestAudio")->text(), QStringLiteral("&Test"));
    QVERIFY(!dialog.videoPlayer());
    // The dialog goes on working.
    box(&dialog, "txtAudioButtonLabel")->setText(QStringLiteral("Bell"));
    button(&dialog, "cmdOK")->click();
    QCOMPARE(field(QStringLiteral("mmaudiobuttonlabel")).toString(), QStringLiteral("Bell"));
}

void TestMultimediaDialog::shapeSitsInsideTheEdges()
{
    frmMultimediaData dialog(m_state->catalogue, nullptr, m_players.factory());
    dialog.show();
    // The dialog is at least 440 x 341 pixels once shown.
    QVERIFY(dialog.width() >= 440 && dialog.height() >= 341); // 6600 x 5115 twips at least
    // 25 twips (2 pixels) inside each edge.
    QCOMPARE(test::child<QWidget>(&dialog, "Shape1")->geometry(), QRect(2, 2, dialog.width() - 4, dialog.height() - 4));
}

QTEST_MAIN(TestMultimediaDialog)
#include "tst_multimediadialog.moc"
