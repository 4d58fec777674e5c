// The image editor and its adjustment dialogs on a small picture file, and
// what a save does to the item whose picture was edited.

#include "builder/items/EditedPicture.h"
#include "builder/items/ItemRecords.h"
#include "builder/items/ItemWindows.h"
#include "builder/items/frmImageAdjust.h"
#include "builder/items/frmImageEditor.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/db/Database.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/WorkWatch.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QBuffer>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace kv;

using Operation = std::function<QImage(const QImage &)>;
// Lets QTest data columns carry a std::function; QTest::addColumn<Operation> and QFETCH(Operation,
// …) need the type registered with the meta-type system, or they do not compile.
Q_DECLARE_METATYPE(Operation)

namespace {

// A picture whose every pixel differs from its neighbours, so that every
// edit shows.
QImage gradient(int width, int height)
{
    // Red rises with x and green with y, and blue is (x*y)%256. For example, at x=47 in a width of
    // 48, red is 47*255/48 = 249, and at x=20, y=13 blue is 260%256 = 4.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
    return picture;
}

// Puts every picture into one pixel format before QCOMPARE. An image decoded from a file and one
// built in memory can otherwise differ only in format.
QImage comparable(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// A missing or undecodable file gives a null image, so a comparison against m_original then fails
// rather than passes.
QImage fileImage(const QString &path)
{
    return comparable(QImage(path));
}

} // namespace

// Each private slot is a QtTest case. Those with a matching _data slot run once per data row, and
// init and cleanup run around every row.
class TestImageEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test row, giving every row its own temporary folder, picture file, database
    // and scripted dialog answers.
    void init();
    // Runs after each test row. A row that leaves an answer unused or the busy count raised fails
    // here, not in its own body.
    void cleanup();

    void commandsEditAndUndoTakesBack_data();
    void commandsEditAndUndoTakesBack();
    void unknownKeyDoesNothing();
    void cancelledEditChangesNothing();
    void saveAsksAndWritesImageName_data();
    void saveAsksAndWritesImageName();
    void saveAsLeavesImageNameAlone();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void closingUnchangedAsksNothing();
    void pictureThatCannotLoad();
    void pictureTooLargeToEditSaysSo();
    void adjustmentApplyMatchesPreviewAndUndoes_data();
    void adjustmentApplyMatchesPreviewAndUndoes();
    void adjustmentCloseChangesNothing();
    void adjustmentPreviewWorksAtTheShownSize_data();
    void adjustmentPreviewWorksAtTheShownSize();
    void gammaLabel_data();
    void gammaLabel();
    void savedEditIsStoredInTheItem_data();
    void savedEditIsStoredInTheItem();
    void storeIntoGoneItemFails();

private:
    // Only valid between init and cleanup, while m_state exists and its main database is open.
    db::Database &db() { return *m_state->catalogue.gDB; }
    // Opens the editor on m_file and runs `act` once it shows; `act` closes it.
    int runEditor(frmImageEditor &editor, std::function<void(frmImageEditor *)> act)
    {
        // Each use of runEditor shows the same picture file that init wrote.
        editor.ImageName = m_file;
        // Registered before exec because exec blocks in the dialog's modal loop. `act` runs inside
        // that loop, on the widget named "frmViewer".
        test::whenModal(QStringLiteral("frmViewer"), [act](QWidget *w) { act(static_cast<frmImageEditor *>(w)); });
        // Returns the dialog's result code. If `act` does not close the dialog, exec does not
        // return.
        return editor.exec();
    }

    // Holds both the picture file and the database. It is reset last but one in cleanup, after the
    // database is closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::RecordingExplorer> m_explorer;
    // Path of the picture every editor opens unless a test sets ImageName itself.
    QString m_file;
    // The picture as read back from m_file, used to show that a file was left unchanged.
    QImage m_original;
};

void TestImageEditor::init()
{
    // Fixes number formatting, so labels such as the gamma "2.75" use a dot in every system
    // locale.
    QLocale::setDefault(QLocale::c());
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The picture is 48 x 30, so a quarter turn visibly swaps its width and height.
    m_original = gradient(48, 30);
    m_file = m_dir->filePath(QStringLiteral("picture.png"));
    QVERIFY(m_original.save(m_file));
    // Replaced by what the saved PNG decodes to, so later fileImage(m_file) comparisons match it
    // exactly when nothing was written.
    m_original = fileImage(m_file);
    m_state = std::make_unique<BuilderState>();
    // A new empty main database in the temporary folder, so item codes and rows never carry over
    // between rows.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    // Created after the state it takes, and reset before the database closes in cleanup.
    m_explorer = std::make_unique<test::RecordingExplorer>(*m_state);
}

void TestImageEditor::cleanup()
{
    // Each answer queued with answer() or choose() must have been taken by a question or file
    // prompt. A leftover means the expected prompt never came.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Every busy state entered during the row must have been left again.
    QCOMPARE(m_ui->busyDepth, 0);
    // Teardown runs in reverse of setup: the explorer goes before the database it uses is closed,
    // and the folder goes only after the state that used files in it.
    m_explorer.reset();
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

// Each row pairs a command key with the imaging call the editor's result must equal pixel for
// pixel.
void TestImageEditor::commandsEditAndUndoTakesBack_data()
{
    using namespace imaging;
    QTest::addColumn<QString>("key");
    QTest::addColumn<Operation>("operation");
    // The fill colour handed to rotated() in the expected result; the editor must use the same one
    // for the comparison to hold.
    const QColor white = Qt::white;
    QTest::newRow("HFlip") << "HFlip" << Operation([](const QImage &p) { return mirroredLeftRight(p); });
    QTest::newRow("VFlip") << "VFlip" << Operation([](const QImage &p) { return upsideDown(p); });
    QTest::newRow("Rotate90") << "Rotate90" << Operation([white](const QImage &p) { return rotated(p, 90, white); });
    QTest::newRow("Rotate180") << "Rotate180" << Operation([white](const QImage &p) { return rotated(p, 180, white); });
    QTest::newRow("Rotate270") << "Rotate270" << Operation([white](const QImage &p) { return rotated(p, 270, white); });
    // Black and white is expected to equal an HSL adjustment with only the middle argument set, at
    // -100.
    QTest::newRow("BNW") << "BNW" << Operation([](const QImage &p) { return adjustedHsl(p, 0, -100, 0); });
    QTest::newRow("Sharpen") << "Sharpen" << Operation([](const QImage &p) { return sharpened(p, 1); });
    QTest::newRow("Soften") << "Soften" << Operation([](const QImage &p) { return softened(p, 2); });
    QTest::newRow("Blur") << "Blur" << Operation([](const QImage &p) { return blurred(p); });
}

void TestImageEditor::commandsEditAndUndoTakesBack()
{
    // The key names the toolbar action; the menu action is found as "mnu" plus the key, for
    // example "mnuHFlip".
    QFETCH(QString, key);
    QFETCH(Operation, operation);
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) {
        // The editor's own loaded copy is the baseline, not m_original, so the check covers only
        // the edit and not decoding.
        const QImage loaded = w->picture().image();
        // The toolbar's button and the menu item do the same.
        QAction *button = w->Toolbar1->findChild<QAction *>(key);
        QVERIFY(button);
        button->trigger();
        // Recomputed from `loaded` each time, so a second trigger after undo must give the same
        // single application, not a double one.
        QCOMPARE(w->picture().image(), operation(loaded));
        QVERIFY(w->isModified());
        // The shown picture follows the edit's size. For Rotate90 the 48 x 30 picture must show as
        // 30 x 48.
        QCOMPARE(w->ImagX->decodedPicture().size(), operation(loaded).size());
        // One undo returns to the loaded picture.
        w->findChild<QAction *>(QStringLiteral("mnuUndo"))->trigger();
        QCOMPARE(w->picture().image(), loaded);
        // The same command from the menu redoes the edit after the undo.
        w->findChild<QAction *>(QStringLiteral("mnu") + key)->trigger();
        QCOMPARE(w->picture().image(), operation(loaded));
        // Queued before reject because the modified editor asks about saving while closing.
        // Answering No closes it without writing.
        m_ui->answer(ui::Answer::No, QStringLiteral("save the changes"));
        w->reject();
    });
    // Nothing was saved: the file is as it was.
    QCOMPARE(fileImage(m_file), m_original);
}

// Command keys are matched exactly. A wrong case ("hflip", "SAVE"), an unknown angle and an empty
// key must neither edit the picture nor prompt.
void TestImageEditor::unknownKeyDoesNothing()
{
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) {
        const QImage loaded = w->picture().image();
        for (const char *key : {"hflip", "Rotate45", "", "SAVE"})
            w->ButtonClick(QLatin1StringView(key));
        QCOMPARE(w->picture().image(), loaded);
        QVERIFY(!w->isModified());
        w->reject();
    });
    // Not even "SAVE" raised the save question, so it was not taken as Save.
    QVERIFY(m_ui->questions.isEmpty());
}

// Cancel in the progress of a long edit: the picture, its undo copy and the
// modified state stay as they were, and commands pressed meanwhile are dropped.
void TestImageEditor::cancelledEditChangesNothing()
{
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) {
        const QImage loaded = w->picture().image();
        w->Toolbar1->findChild<QAction *>(QStringLiteral("HFlip"))->trigger();
        // The flip gives an undo point from before the cancelled edit.
        const QImage flipped = w->picture().image();
        QCOMPARE(flipped, imaging::mirroredLeftRight(loaded));

        // While the edit runs: a command is dropped, not queued behind it;
        // then the progress's Cancel is pressed.
        bool pressedDuringEdit = false;
        bool secondEditRefused = false;
        // Fires 30 ms into the long edit, which needs applyToPicture to keep handling events while
        // the edit runs.
        QTimer::singleShot(30, w, [this, w, &pressedDuringEdit, &secondEditRefused] {
            pressedDuringEdit = true;
            // Two commands pressed while the edit runs; the final compare shows that neither was
            // applied then or later.
            w->Toolbar1->findChild<QAction *>(QStringLiteral("VFlip"))->trigger();
            w->findChild<QAction *>(QStringLiteral("mnuRotate90"))->trigger();
            // An adjustment dialog's Apply meanwhile is refused as well.
            secondEditRefused = !w->applyToPicture([](const QImage &p) { return imaging::upsideDown(p); },
                                                   QStringLiteral("Flip"));
            w->reject(); // Esc meanwhile: the work ends first
            // Set last, so the progress is cancelled only after the other commands were tried
            // while it ran.
            m_ui->cancelProgressAt = true;
        });
        bool sawCancel = false;
        // The operation waits on the cancel flag, with a 20-second cap so a missing cancel fails
        // the test rather than hanging it.
        const bool applied = w->applyToPicture(
            [&](const QImage &picture) {
                // Works until the progress's Cancel reaches it, as a long
                // operation on a large picture would.
                QElapsedTimer waited;
                waited.start();
                while (!imaging::workCancelled() && waited.elapsed() < 20000)
                    QThread::msleep(5);
                sawCancel = imaging::workCancelled();
                // A result is still returned after the cancel; `applied` being false shows it is
                // thrown away.
                return imaging::blurred(picture);
            },
            QStringLiteral("Blur"));
        // Cleared, so no later progress in this row is cancelled.
        m_ui->cancelProgressAt = false;
        QVERIFY(sawCancel);
        QVERIFY(pressedDuringEdit);
        QVERIFY(secondEditRefused);
        QVERIFY(!applied);
        QVERIFY(w->isVisible());
        QCOMPARE(w->picture().image(), flipped);
        // The shown picture is still the flipped one's size as well.
        QCOMPARE(w->ImagX->decodedPicture().size(), flipped.size());
        // Undo still takes back the flip, the edit before the cancelled one.
        w->findChild<QAction *>(QStringLiteral("mnuUndo"))->trigger();
        QCOMPARE(w->picture().image(), loaded);
        m_ui->answer(ui::Answer::No, QStringLiteral("save the changes"));
        w->reject();
    });
    QCOMPARE(fileImage(m_file), m_original);
}

void TestImageEditor::saveAsksAndWritesImageName_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes writes the file") << true;
    QTest::newRow("No leaves everything") << false;
}

void TestImageEditor::saveAsksAndWritesImageName()
{
    QFETCH(bool, yes);
    frmImageEditor editor;
    QStringList saved;
    // Records each file name the editor reports as saved, to tell Save from Save As.
    editor.afterSave = [&saved](const QString &file) { saved << file; };
    QImage edited;
    runEditor(editor, [&](frmImageEditor *w) {
        w->ButtonClick(QStringLiteral("HFlip"));
        edited = comparable(w->picture().image());
        // The first question must be the Save prompt, with the title and icon checked after the
        // editor closes.
        m_ui->answer(yes ? ui::Answer::Yes : ui::Answer::No, QStringLiteral("Do You want to save the changes ?"));
        w->ButtonClick(QStringLiteral("Save"));
        // Only Yes clears the modified state; No leaves the edit pending.
        QCOMPARE(w->isModified(), !yes);
        if (!yes)
            m_ui->answer(ui::Answer::No, QStringLiteral("save the changes"));
        w->reject();
    });
    QCOMPARE(m_ui->messages.first().title, QStringLiteral("Save"));
    QCOMPARE(m_ui->messages.first().icon, ui::Icon::Question);
    // Yes writes the flipped picture over m_file; No leaves the file as init wrote it.
    QCOMPARE(fileImage(m_file), yes ? edited : m_original);
    QCOMPARE(saved, yes ? QStringList{m_file} : QStringList{});
}

void TestImageEditor::saveAsLeavesImageNameAlone()
{
    const QString other = m_dir->filePath(QStringLiteral("other.png"));
    frmImageEditor editor;
    QStringList saved;
    editor.afterSave = [&saved](const QString &file) { saved << file; };
    QImage flipped;
    QImage turned;
    runEditor(editor, [&](frmImageEditor *w) {
        w->ButtonClick(QStringLiteral("VFlip"));
        flipped = comparable(w->picture().image());
        // The name the Save As file prompt will return.
        m_ui->choose(other);
        w->findChild<QAction *>(QStringLiteral("mnuSaveAs"))->trigger();
        // Save As does not count as saving the file that was opened.
        QVERIFY(w->isModified());
        // A cancelled Save As writes nothing.
        m_ui->choose(QString());
        w->ButtonClick(QStringLiteral("Rotate180"));
        turned = comparable(w->picture().image());
        w->findChild<QAction *>(QStringLiteral("mnuSaveAs"))->trigger();
        // Save after Save As writes ImageName.
        m_ui->answer(ui::Answer::Yes, QStringLiteral("save the changes"));
        // Save writes the current picture, flipped and then turned, to the opened file.
        w->ButtonClick(QStringLiteral("Save"));
        w->reject();
    });
    QCOMPARE(fileImage(other), flipped);
    QCOMPARE(fileImage(m_file), turned);
    // Only the Save reached afterSave; the Save As to `other` did not.
    QCOMPARE(saved, QStringList{m_file});
    // Save As did not change ImageName to `other`.
    QCOMPARE(editor.ImageName, m_file);
}

void TestImageEditor::closingWithChangesAsks_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    // The answers are carried as ints and turned back into ui::Answer when queued.
    const int yes = int(ui::Answer::Yes), no = int(ui::Answer::No), cancel = int(ui::Answer::Cancel);
    QTest::newRow("Esc, No") << "Esc" << no << true << false;
    QTest::newRow("Esc, Yes") << "Esc" << yes << true << true;
    // Cancel keeps the editor open and writes nothing; the Esc, Exit and close-box rows show all
    // three closing paths ask the same question.
    QTest::newRow("Esc, Cancel") << "Esc" << cancel << false << false;
    QTest::newRow("Exit, No") << "Exit" << no << true << false;
    QTest::newRow("Exit, Cancel") << "Exit" << cancel << false << false;
    QTest::newRow("close box, Yes") << "close" << yes << true << true;
}

void TestImageEditor::closingWithChangesAsks()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, written);
    frmImageEditor editor;
    QImage edited;
    runEditor(editor, [&](frmImageEditor *w) {
        w->ButtonClick(QStringLiteral("Blur"));
        // The expected file content if the answer is Yes.
        edited = comparable(w->picture().image());
        m_ui->answer(ui::Answer(answer), QStringLiteral("Do You want to save the changes ?"));
        if (how == QLatin1String("Esc"))
            QTest::keyClick(w, Qt::Key_Escape);
        else if (how == QLatin1String("Exit"))
            w->findChild<QAction *>(QStringLiteral("mnuExit"))->trigger();
        else
            w->close();
        // Each answer but Cancel closes the editor.
        QCOMPARE(w->isVisible(), !closes);
        if (!closes) {
            // After Cancel the edit is still pending, so the test's own close is asked again and
            // answered No.
            m_ui->answer(ui::Answer::No, QStringLiteral("save the changes"));
            w->reject();
        }
    });
    QCOMPARE(fileImage(m_file), written ? edited : m_original);
}

void TestImageEditor::closingUnchangedAsksNothing()
{
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) { QTest::keyClick(w, Qt::Key_Escape); });
    // With no edit, Esc closes without asking.
    QVERIFY(m_ui->questions.isEmpty());
    QVERIFY(!editor.isVisible());
}

void TestImageEditor::pictureThatCannotLoad()
{
    // A file with a picture's extension but text content.
    const QString broken = m_dir->filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // Covers both a file that cannot be decoded and a path that does not exist.
    for (const QString &path : {broken, m_dir->filePath(QStringLiteral("missing.jpg"))}) {
        m_ui->messages.clear();
        frmImageEditor editor;
        editor.ImageName = path;
        // No handler is registered for "frmViewer". The editor must report and return Rejected by
        // itself, without waiting for input.
        QCOMPARE(editor.exec(), int(QDialog::Rejected));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages[0].text));
        // "Error:" is 6 characters, so the message must say more than the prefix alone.
        QVERIFY(m_ui->messages[0].text.size() > 6);
    }
}

void TestImageEditor::pictureTooLargeToEditSaysSo()
{
    // The header of a BMP of 9000 x 8000 pixels (some 275 MB decoded); a
    // reader tells its size from it alone.
    QByteArray bmp("BM");
    // Appends `value` lowest byte first, for example word(24, 2) appends 0x18 then 0x00.
    const auto word = [&bmp](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.append(char((value >> (8 * i)) & 0xFF));
    };
    // 54 + 9000 * 8000 * 3 = 216,000,054, well inside quint32.
    word(54 + 9000u * 8000u * 3u, 4);
    word(0, 4);
    // The header written here comes to exactly 54 bytes (2 + 4*3 + 4*3 + 2*2 + 4*6), and no pixel
    // data follows it.
    word(54, 4);
    for (const quint32 field : {40u, 9000u, 8000u})
        word(field, 4);
    word(1, 2);
    word(24, 2);
    for (int i = 0; i < 6; ++i)
        word(0, 4);
    const QString huge = m_dir->filePath(QStringLiteral("huge.bmp"));
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();

    frmImageEditor editor;
    editor.ImageName = huge;
    // The refusal must come from the size in the header alone. At four bytes a pixel, 9000 x 8000
    // is 288,000,000 bytes, about 275 MiB.
    QCOMPARE(editor.exec(), int(QDialog::Rejected));
    QCOMPARE(m_ui->messages.size(), 1);
    const QString said = m_ui->messages[0].text;
    QVERIFY2(said.startsWith(QStringLiteral("Error:The picture is too large to edit")), qPrintable(said));
    // The message must name the size it refused.
    QVERIFY2(said.contains(QStringLiteral("9000 x 8000")), qPrintable(said));
}

void TestImageEditor::adjustmentApplyMatchesPreviewAndUndoes_data()
{
    using namespace imaging;
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    // One value per slider in order. The colour levels dialog takes three.
    QTest::addColumn<QList<int>>("values"); // empty: Apply without moving a slider
    QTest::addColumn<Operation>("operation");
    QTest::newRow("brightness") << "Brightness" << "frmBrightness" << "Brightness" << QList<int>{40}
                                << Operation([](const QImage &p) { return adjustedBrightnessContrast(p, 40, 0); });
    QTest::newRow("brightness unmoved") << "Brightness" << "frmBrightness" << "Brightness" << QList<int>{}
                                        << Operation([](const QImage &p) { return adjustedBrightnessContrast(p, 0, 0); });
    QTest::newRow("contrast") << "Contrast" << "frmContrast" << "Contrast" << QList<int>{-55}
                              << Operation([](const QImage &p) { return adjustedBrightnessContrast(p, 0, -55); });
    QTest::newRow("colour levels") << "RGB" << "frmColorLevels" << "Color Levels" << QList<int>{30, -20, 75}
                                   << Operation([](const QImage &p) { return balancedColours(p, 30, -20, 75); });
    QTest::newRow("colour levels unmoved") << "RGB" << "frmColorLevels" << "Color Levels" << QList<int>{}
                                           << Operation([](const QImage &p) { return balancedColours(p, 0, 0, 0); });
    // Slider 275 is expected to mean gamma 2.75, the slider value divided by 100.
    QTest::newRow("gamma") << "Gamma" << "frmGamma" << "Adjust Gamma" << QList<int>{275}
                           << Operation([](const QImage &p) { return gammaCorrected(p, 2.75f); });
    QTest::newRow("gamma unmoved") << "Gamma" << "frmGamma" << "Adjust Gamma" << QList<int>{}
                                   << Operation([](const QImage &p) { return gammaCorrected(p, 1.0f); });
}

void TestImageEditor::adjustmentApplyMatchesPreviewAndUndoes()
{
    QFETCH(QString, key);
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QList<int>, values);
    QFETCH(Operation, operation);
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) {
        // An edit before, which the adjustment's undo copy replaces.
        w->ButtonClick(QStringLiteral("HFlip"));
        const QImage before = w->picture().image();
        // Registered before the button because the adjustment dialog runs modally inside
        // ButtonClick.
        test::whenModal(dialog, [&](QWidget *shown) {
            auto *d = static_cast<frmImageAdjust *>(shown);
            QCOMPARE(d->windowTitle(), caption);
            // The 48 x 30 picture is previewed unscaled here, so the preview source equals the
            // editor's picture.
            QCOMPARE(d->previewSource(), before);
            QCOMPARE(d->previewPicture(), before);
            for (int i = 0; i < values.size(); ++i) {
                // Back and forth: the preview shows one application of the last value.
                d->sliders[i]->setValue(d->sliders[i]->maximum());
                d->sliders[i]->setValue(d->sliders[i]->minimum());
                d->sliders[i]->setValue(values[i]);
            }
            // Unmoved rows skip the preview check; they test only that Apply uses the neutral
            // values.
            if (!values.isEmpty())
                QCOMPARE(comparable(d->previewPicture()), comparable(operation(d->previewSource())));
            d->cmdApply->click();
        });
        // Returns after the handler has pressed Apply and the dialog has closed.
        w->ButtonClick(key);
        QCOMPARE(w->picture().image(), operation(before));
        QVERIFY(w->isModified());
        // A single undo removes the adjustment.
        w->ButtonClick(QStringLiteral("Undo"));
        QCOMPARE(w->picture().image(), before);
        m_ui->answer(ui::Answer::No, QStringLiteral("save the changes"));
        w->reject();
    });
}

void TestImageEditor::adjustmentCloseChangesNothing()
{
    frmImageEditor editor;
    runEditor(editor, [&](frmImageEditor *w) {
        const QImage loaded = w->picture().image();
        test::whenModal(QStringLiteral("frmContrast"), [](QWidget *shown) {
            auto *d = static_cast<frmImageAdjust *>(shown);
            // The slider is moved before Cancel, so a preview existed that must not reach the
            // picture.
            d->sliders[0]->setValue(80);
            d->cmdCancel->click();
        });
        w->ButtonClick(QStringLiteral("Contrast"));
        QCOMPARE(w->picture().image(), loaded);
        QVERIFY(!w->isModified());
        // Cancel leaves no undo copy either.
        QVERIFY(!w->picture().canUndo());
        w->reject();
    });
}

void TestImageEditor::adjustmentPreviewWorksAtTheShownSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box"); // the preview box made larger or smaller; none: as the dialog makes it
    QTest::newRow("wide picture") << QSize(1000, 500) << QSize();
    QTest::newRow("tall picture") << QSize(300, 900) << QSize();
    QTest::newRow("picture smaller than the box") << QSize(100, 60) << QSize();
    QTest::newRow("box made larger") << QSize(1000, 700) << QSize(640, 480);
    QTest::newRow("box made smaller") << QSize(1000, 700) << QSize(150, 150);
}

void TestImageEditor::adjustmentPreviewWorksAtTheShownSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    frmImageEditor editor;
    // Set directly, without exec, so the dialog can be built on pictures of any size.
    editor.picture().setImage(gradient(picture.width(), picture.height()));
    frmImageAdjust d(Adjustment::Contrast, editor);
    // Shown so the layout gives the preview box its real size before it is measured.
    d.show();
    if (box.isValid())
        d.Imagx->setFixedSize(box);
    // The expected size comes from the same fitting helper, applied to the box's inner area.
    const QSize shown = imaging::sizeFittedInside(picture, d.Imagx->contentsRect().size());
    QCOMPARE(d.previewSource().size(), shown);
    // The contrast dialog's slider is the second value of adjustedBrightnessContrast, as in the
    // contrast row above.
    d.sliders[0]->setValue(40);
    QCOMPARE(d.previewPicture().size(), shown);
    // Shown as worked out, not scaled again.
    QCOMPARE(d.Imagx->pixmap().size(), shown);
    QCOMPARE(comparable(d.Imagx->pixmap().toImage()), comparable(d.previewPicture()));
    QCOMPARE(comparable(d.previewPicture()),
             comparable(imaging::adjustedBrightnessContrast(d.previewSource(), 0, 40)));
}

void TestImageEditor::gammaLabel_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<float>("gamma");
    QTest::newRow("lowest") << 1 << "0.01" << 0.01f;
    QTest::newRow("half") << 50 << "0.5" << 0.5f;
    QTest::newRow("neutral") << 100 << "1" << 1.0f;
    QTest::newRow("quarter steps") << 275 << "2.75" << 2.75f;
    QTest::newRow("highest") << 1000 << "10" << 10.0f;
}

void TestImageEditor::gammaLabel()
{
    QFETCH(int, slider);
    QFETCH(QString, label);
    QFETCH(float, gamma);
    frmImageEditor editor;
    QVERIFY(editor.picture().load(m_file));
    frmImageAdjust dialog(Adjustment::Gamma, editor);
    // The gamma dialog opens at slider 100, which is gamma 1.
    QCOMPARE(dialog.sliders[0]->value(), 100);
    QCOMPARE(dialog.lblGamma->text(), QStringLiteral("1"));
    QCOMPARE(dialog.sliders[0]->minimum(), 1);
    QCOMPARE(dialog.sliders[0]->maximum(), 1000);
    QCOMPARE(dialog.sliders[0]->singleStep(), 50);
    QCOMPARE(dialog.sliders[0]->pageStep(), 100);
    // A different value first, so setting `slider` is always a change even when it is 100.
    dialog.sliders[0]->setValue(slider == 100 ? 101 : 100); // so that setting `slider` is a change
    dialog.sliders[0]->setValue(slider);
    // The label is the slider value over 100 with no trailing zeros: 50 shows "0.5", 1000 shows
    // "10".
    QCOMPARE(dialog.lblGamma->text(), label);
    QCOMPARE(dialog.gamma(), gamma);
}

void TestImageEditor::savedEditIsStoredInTheItem_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("stored picture: picture and thumbnail") << int(items::ImageOption::Database);
    QTest::newRow("picture file: thumbnail") << int(items::ImageOption::File);
}

void TestImageEditor::savedEditIsStoredInTheItem()
{
    QFETCH(int, option);
    // Database keeps the picture in the item row; File keeps only a path in it.
    const bool stored = option == int(items::ImageOption::Database);
    const int category = test::addCategory(db(), test::addCatalog(db(), QStringLiteral("Home")), QStringLiteral("Lights"));
    const int lamp = test::addItem(db(), category, QStringLiteral("Lamp"), 12.5, QStringLiteral("L-1"));
    const QByteArray oldThumb("old");
    // The old thumbnail is a short non-picture value, so a rewritten one is told apart by content
    // and by decoding.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ?, Thumb = ? "
                                        "WHERE Code = ?"),
                         {option, stored ? catalogue::kStoredPictureMarker : m_file,
                          stored ? QVariant(test::jpegOf({48, 30}, Qt::red)) : QVariant(), oldThumb, lamp}));
    // The opener's temporary copy of the stored picture (or the picture file).
    const QString imageName = stored ? m_dir->filePath(QStringLiteral("itmtempimage.jpg")) : m_file;
    if (stored)
        QVERIFY(gradient(48, 30).save(imageName, "JPEG"));

    test::whenModal(QStringLiteral("frmViewer"), [&](QWidget *shown) {
        auto *w = static_cast<frmImageEditor *>(shown);
        // For a stored picture the title shows the marker, not the temporary path.
        QCOMPARE(w->windowTitle(), stored ? catalogue::kStoredPictureMarker : m_file);
        // A quarter turn makes the 48 x 30 picture 30 x 48, which the checks below look for.
        w->ButtonClick(QStringLiteral("Rotate90"));
        m_ui->answer(ui::Answer::Yes, QStringLiteral("save the changes"));
        w->ButtonClick(QStringLiteral("Save"));
        w->reject();
    });
    // Runs the editor modally; the handler above saves and closes it, and then the item is
    // updated.
    EditItemPicture(*m_state, nullptr, lamp, imageName, stored ? catalogue::kStoredPictureMarker : m_file);

    // The picture file last edited is kept in the selection state.
    QCOMPARE(m_state->selection.gImageFile, imageName);
    // The picture was turned: 30 wide, 48 high, in the file and in the item.
    QCOMPARE(QImage(imageName).size(), QSize(30, 48));
    const QByteArray thumb = db().scalar(QStringLiteral("SELECT Thumb FROM ItemMaster WHERE Code = ?"), {lamp})
                                 .value_or(QVariant()).toByteArray();
    // The thumbnail was rebuilt for both options.
    QVERIFY(thumb != oldThumb);
    QImage thumbnail;
    QVERIFY(thumbnail.loadFromData(thumb));
    QVERIFY2(thumbnail.height() > thumbnail.width(), "the thumbnail shows the turned picture");
    const QByteArray image = db().scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {lamp})
                                 .value_or(QVariant()).toByteArray();
    if (stored) {
        QImage storedPicture;
        QVERIFY(storedPicture.loadFromData(image));
        QCOMPARE(storedPicture.size(), QSize(30, 48));
    } else {
        // For a picture file, the Image column stays empty; only the thumbnail is stored.
        QVERIFY(image.isEmpty());
    }
    // The item's other fields are as they were.
    QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM ItemMaster WHERE Code = ?"), {lamp}).value_or(QVariant()),
             QVariant(QStringLiteral("Lamp")));
    QCOMPARE(db().scalar(QStringLiteral("SELECT imgoption FROM ItemMaster WHERE Code = ?"), {lamp})
                 .value_or(QVariant()).toInt(),
             option);
    // At least one click was recorded by the explorer after the save.
    QVERIFY(m_explorer->clicks > 0);
}

void TestImageEditor::storeIntoGoneItemFails()
{
    // Item code 4242 does not exist in the fresh database, so storing into it must fail.
    const auto stored = items::StoreEditedPicture(db(), 4242, m_file, m_dir->filePath(QStringLiteral("scratch.jpg")));
    QVERIFY(!stored);
    // The failure is reported as a deleted record.
    QCOMPARE(stored.error().number, db::ErrRecordDeleted);
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestImageEditor)
#include "tst_imageeditor.moc"
