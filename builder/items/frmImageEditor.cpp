/*
 * Builds the image editor window in code and sends every menu item and toolbar button to
 * ButtonClick, which turns each key into an operation on the whole picture, or into a save, an
 * undo or an adjustment dialog. Each picture operation goes from edit through applyToPicture to
 * RunPictureWork, which runs it on a worker thread through tasks::runAndWait while the window
 * keeps handling events. m_working marks that span, so further commands, Esc and the close box are
 * dropped. A successful operation sets m_modified, which reject and Save consult. exec must load
 * ImageName before the window is shown.
 */
#include "builder/items/frmImageEditor.h"

#include "builder/items/EditorToolIcons.h"
#include "builder/items/frmImageAdjust.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/WorkWatch.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QToolBar>

#include <variant>

namespace kv {

namespace {

// The window's help context and the Help command both use this topic, so they open the same page.
constexpr int kHelpTopic = 5;

// Save and closing with unsaved edits both ask this same question.
const QString kSaveQuestion = QStringLiteral("Do You want to save the changes ?");

// Reports a failed load or save with its description after "Error:"; the error number is not
// shown.
void showError(const Error &error)
{
    ui::current().message(QStringLiteral("Error:") + error.description, ui::Icon::Critical);
}

// Work on the picture object while the window keeps handling its events
// (the editor drops its commands meanwhile).
Result<void> runOnWorker(std::function<Result<void>()> work)
{
    // The void work is wrapped in a std::monostate result because runAndWait needs a value type;
    // an error from work becomes the task's error unchanged.
    const auto result = tasks::runAndWait<std::monostate>([&work](tasks::TaskContext &) -> Result<std::monostate> {
        if (auto done = work(); !done)
            return done.error();
        return std::monostate{};
    });
    if (!result.outcome)
        return result.outcome.error();
    return {};
}

} // namespace

QImage RunPictureWork(std::function<QImage()> work, const QString &progressLabel, QImage *spare)
{
    ui::BusyCursor busy;
    // Shown only when the work lasts long enough to notice (a large picture);
    // its Cancel stops the work between bands of rows.
    std::unique_ptr<ui::Progress> progress;
    // Without a label no progress window exists, and progress.get() hands runAndWait a null
    // pointer.
    if (!progressLabel.isEmpty())
        progress = ui::current().startProgress(progressLabel, 100, true);
    const auto result = tasks::runAndWait<QImage>(
        [&work, spare](tasks::TaskContext &context) -> Result<QImage> {
            context.setMaximum(100);
            imaging::WorkWatch watch;
            // Progress is counted in percent: with 3 of 12 bands done, 3 * 100 / 12 gives 25.
            watch.progress = [&context](int done, int total) { context.setValue(done * 100 / total); };
            watch.cancel = &context.cancelFlag();
            watch.spare = spare;
            // While the scope lives, the imaging operations inside work() reach the progress
            // callback, the task's cancel flag and the spare picture through the watch.
            const imaging::WatchScope scope(watch);
            QImage picture = work();
            // Whatever the work returned after a Cancel is discarded, so a cancelled run never
            // yields a picture.
            if (context.isCancelled())
                return Error{Error::kUnnumbered, QStringLiteral("Cancelled.")};
            return picture;
        },
        progress.get());
    // Any failed outcome, cancelled or not, becomes a null QImage, which is what applyToPicture
    // tests.
    return result.outcome ? result.outcome.value() : QImage();
}

// The bars, the frame and the picture view are placed by Form_Resize, not by layouts.
frmImageEditor::frmImageEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmViewer"));
    setWindowTitle(QStringLiteral("Image Viewer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinMaxButtonsHint);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    // Pictures with tool tips, as a toolbar of sixteen buttons must be to
    // fit the window's width; a button without a picture shows its key.
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar1->setIconSize(QSize(22, 22));

    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // Save gets both a menu item and a toolbar button; Save As and Exit pass a null key, so they
    // stay in the menu only.
    addCommand(file, QStringLiteral("&Save"), "mnuSave", "Save", QStringLiteral("Save Image"));
    addCommand(file, QStringLiteral("Save &As"), "mnuSaveAs", nullptr, {});
    addCommand(file, QStringLiteral("E&xit"), "mnuExit", nullptr, {});

    QMenu *image = menuBar->addMenu(QStringLiteral("&Image"));
    image->setObjectName(QStringLiteral("mnuImage"));
    addCommand(image, QStringLiteral("&Undo"), "mnuUndo", "Undo", QStringLiteral("Undo"));
    image->addSeparator();
    addCommand(image, QStringLiteral("Flip &Horizontal"), "mnuHFlip", "HFlip", QStringLiteral("Flip Horizontal"));
    addCommand(image, QStringLiteral("Flip &Vertical"), "mnuVFlip", "VFlip", QStringLiteral("Flip Vertical"));
    image->addSeparator();
    addCommand(image, QStringLiteral("Rotate 90 Degree"), "mnuRotate90", "Rotate90", QStringLiteral("Rotate 90 Degree"));
    addCommand(image, QStringLiteral("Rotate 180 Degree"), "mnuRotate180", "Rotate180",
               QStringLiteral("Rotate 180 Degree"));
    addCommand(image, QStringLiteral("Rotate 270 Degree"), "mnuRotate270", "Rotate270",
               QStringLiteral("Rotate 270 Degree"));
    image->addSeparator();
    addCommand(image, QStringLiteral("&Brigthness"), "mnuBrightness", "Brightness", QStringLiteral("Brightness"));
    addCommand(image, QStringLiteral("&Contrast"), "mnuContrast", "Contrast", QStringLiteral("Contrast"));
    addCommand(image, QStringLiteral("&Adjust RGB"), "mnuRGB", "RGB", QStringLiteral("Adjust RGB "));
    addCommand(image, QStringLiteral("Adjust &Gamma"), "mnuGamma", "Gamma", QStringLiteral("Adjust Gamma"));
    addCommand(image, QStringLiteral("Black && &White"), "mnuBNW", "BNW", QStringLiteral("Black & White"));
    image->addSeparator();
    addCommand(image, QStringLiteral("&Sharpen"), "mnuSharpen", "Sharpen", QStringLiteral("Sharpen"));
    addCommand(image, QStringLiteral("So&ften"), "mnuSoften", "Soften", QStringLiteral("Soften"));
    addCommand(image, QStringLiteral("B&lur"), "mnuBlur", "Blur", QStringLiteral("Blur"));

    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    // The Help item and the Help button both end in ShowHelpTopic, the item through the command
    // switch below, the button through ButtonClick.
    addCommand(help, QStringLiteral("&Image Additing Help"), "mnuHelpTopic", "Help", QStringLiteral("Help"));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    ImagX = new PictureBox(Frame1);
    ImagX->setObjectName(QStringLiteral("ImagX"));

    resize(640, 520);
    SetHelpContext(this, kHelpTopic);
}

frmImageEditor::~frmImageEditor() = default;

void frmImageEditor::addCommand(QMenu *menu, const QString &caption, const char *name, const char *key,
                                const QString &toolTip)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QLatin1StringView(name));
    const QString command = QLatin1StringView(name);
    connect(item, &QAction::triggered, this, [this, command] {
        // A command while the picture is being worked on (the window handles
        // its events meanwhile) is dropped, so work never overlaps.
        if (m_working)
            return;
        // Save As, Exit and the help topic are handled here; every other item drops its
        // three-letter "mnu" prefix, so "mnuHFlip" reaches ButtonClick as "HFlip", the same key as
        // its toolbar button.
        if (command == QLatin1StringView("mnuSaveAs"))
            mnuSaveAs_Click();
        else if (command == QLatin1StringView("mnuExit"))
            reject();
        else if (command == QLatin1StringView("mnuHelpTopic"))
            ShowHelpTopic(kHelpTopic);
        else
            ButtonClick(command.mid(3));
    });
    if (!key)
        return;
    QAction *button = Toolbar1->addAction(QLatin1StringView(key));
    // The key is also the object name, so edit can find the button with findChild and use its tool
    // tip as the progress label.
    button->setObjectName(QLatin1StringView(key));
    button->setToolTip(toolTip);
    button->setIcon(EditorToolIcon(QString::fromLatin1(key)));
    const QString buttonKey = QLatin1StringView(key);
    connect(button, &QAction::triggered, this, [this, buttonKey] { ButtonClick(buttonKey); });
}

void frmImageEditor::ButtonClick(const QString &key)
{
    using namespace imaging;
    if (m_working)
        return;
    // The background is read once, before the switch, and captured by value in the rotation
    // lambdas, so those lambdas read no member while they run on the worker.
    const QColor background = m_picture.background();
    if (key == QLatin1StringView("Save"))
        mnuSave_Click();
    else if (key == QLatin1StringView("Undo"))
        mnuUndo_Click();
    else if (key == QLatin1StringView("HFlip"))
        edit(key, [](const QImage &p) { return mirroredLeftRight(p); }, false);
    else if (key == QLatin1StringView("VFlip"))
        edit(key, [](const QImage &p) { return upsideDown(p); }, false);
    else if (key == QLatin1StringView("Rotate90"))
        edit(key, [background](const QImage &p) { return rotated(p, 90.0, background); }, true);
    else if (key == QLatin1StringView("Rotate180"))
        edit(key, [background](const QImage &p) { return rotated(p, 180.0, background); }, true);
    else if (key == QLatin1StringView("Rotate270"))
        edit(key, [background](const QImage &p) { return rotated(p, 270.0, background); }, true);
    else if (key == QLatin1StringView("Brightness"))
        showAdjustment(int(Adjustment::Brightness));
    else if (key == QLatin1StringView("Contrast"))
        showAdjustment(int(Adjustment::Contrast));
    else if (key == QLatin1StringView("RGB"))
        showAdjustment(int(Adjustment::ColorLevels));
    else if (key == QLatin1StringView("Gamma"))
        showAdjustment(int(Adjustment::Gamma));
    else if (key == QLatin1StringView("BNW"))
        edit(key, [](const QImage &p) { return adjustedHsl(p, 0, -100, 0); }, false);
    else if (key == QLatin1StringView("Sharpen"))
        edit(key, [](const QImage &p) { return sharpened(p, 1); }, false);
    else if (key == QLatin1StringView("Soften"))
        edit(key, [](const QImage &p) { return softened(p, 2); }, false);
    else if (key == QLatin1StringView("Blur"))
        edit(key, [](const QImage &p) { return blurred(p); }, false);
    else if (key == QLatin1StringView("Help"))
        ShowHelpTopic(kHelpTopic);
}

int frmImageEditor::exec()
{
    // Reset before loading, so reject asks about saving only for edits made after this load.
    m_modified = false;
    const QString path = ImageName;
    const Result<void> loaded = runOnWorker([this, path] { return m_picture.load(path); });
    // A picture that fails to load is reported and exec returns Rejected without ever showing the
    // window.
    if (!loaded) {
        showError(loaded.error());
        return QDialog::Rejected;
    }
    showPicture();
    return QDialog::exec();
}

void frmImageEditor::edit(const QString &key, const std::function<QImage(const QImage &)> &operation, bool relayout)
{
    if (m_picture.isEmpty())
        return;
    // The progress label is the button's tool tip with surrounding blanks trimmed; a key without a
    // button uses the key itself.
    const QAction *button = Toolbar1->findChild<QAction *>(key);
    if (!applyToPicture(operation, button ? button->toolTip().trimmed() : key))
        return;
    // Only the rotations pass true, so only they run Form_Resize again afterwards.
    if (relayout)
        Form_Resize();
}

bool frmImageEditor::applyToPicture(const std::function<QImage(const QImage &)> &operation, const QString &label)
{
    // A call while another operation is still running returns false at once, so only one operation
    // is on the worker at a time.
    if (m_working)
        return false;
    m_working = true;
    // The operation gets this copy, not m_picture, and m_picture is changed only after the work
    // has returned.
    const QImage source = m_picture.image();
    // The result may take the memory of the undo copy dropped last, which
    // the picture keeps for this.
    QImage spare = m_picture.takeSpare();
    QImage changed = RunPictureWork([&operation, source] { return operation(source); }, label, &spare);
    m_working = false;
    // The spare goes back to the picture whether or not the work succeeded, so its memory stays
    // available for the next edit.
    m_picture.keepSpare(std::move(spare));
    // Cancelled (or failed): the picture, its undo copy and the modified
    // state stay as they were.
    if (changed.isNull())
        return false;
    // keepUndo runs before setImage, so the undo copy is the picture as it was before this
    // operation.
    m_picture.keepUndo();
    m_picture.setImage(changed);
    m_modified = true;
    showPicture();
    return true;
}

void frmImageEditor::showAdjustment(int kind)
{
    if (m_picture.isEmpty())
        return;
    // The dialog gets the kind and this editor; nothing is read back here, so any change it makes
    // goes through the editor it was given.
    frmImageAdjust dialog(Adjustment(kind), *this);
    dialog.exec();
}

void frmImageEditor::mnuUndo_Click()
{
    // With nothing to undo, undo returns false and nothing changes; otherwise even an undo back to
    // the saved picture counts as an unsaved change.
    if (!m_picture.undo())
        return;
    m_modified = true;
    showPicture();
}

void frmImageEditor::showPicture()
{
    ImagX->showImage(m_picture.image());
}

bool frmImageEditor::saveUnder(const QString &path)
{
    // save() takes no path, so the name is set first; Save sets it back to ImageName every time,
    // after Save As has pointed it elsewhere.
    m_picture.setSaveFileName(path);
    ui::BusyCursor busy;
    m_working = true;
    const Result<void> saved = runOnWorker([this] { return m_picture.save(); });
    m_working = false;
    // A failed save is shown here and returns false; callers then leave m_modified and the window
    // as they were.
    if (!saved) {
        showError(saved.error());
        return false;
    }
    return true;
}

void frmImageEditor::mnuSave_Click()
{
    if (ui::current().ask(kSaveQuestion, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Save"))
        != ui::Answer::Yes)
        return;
    if (!saveUnder(ImageName))
        return;
    // Only a successful save of ImageName clears the modified flag and calls afterSave with that
    // path.
    m_modified = false;
    if (afterSave)
        afterSave(ImageName);
}

void frmImageEditor::mnuSaveAs_Click()
{
    const QString chosen = ui::current().saveFile(QStringLiteral("Save As"), {}, {}, saveImageFilter);
    if (chosen.isEmpty())
        return;
    // The editor keeps working on ImageName: the edits still count as unsaved.
    saveUnder(chosen);
}

void frmImageEditor::reject()
{
    // Esc or the close box while the picture is being worked on: the work
    // ends first.
    if (m_working)
        return;
    // Without edits the window closes with no question.
    if (m_modified) {
        const ui::Answer answer =
            ui::current().ask(kSaveQuestion, ui::Buttons::YesNoCancel, ui::Icon::Question, QStringLiteral("Save"));
        // Cancel keeps the window open, and so does a failed save after Yes, so the edits are not
        // lost.
        if (answer == ui::Answer::Cancel)
            return;
        if (answer == ui::Answer::Yes) {
            if (!saveUnder(ImageName))
                return;
            m_modified = false;
            if (afterSave)
                afterSave(ImageName);
        }
    }
    QDialog::reject();
}

void frmImageEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmImageEditor::Form_Resize()
{
    const int menuHeight = menuBar->sizeHint().height();
    menuBar->setGeometry(0, 0, width(), menuHeight);
    const int toolHeight = Toolbar1->sizeHint().height();
    Toolbar1->setGeometry(0, menuHeight, width(), toolHeight);
    // A window no more than 10 twips across or high stops after placing the bars.
    if (width() <= pixelsOfTwips(10) || height() <= pixelsOfTwips(10))
        return;
    // The outer size, with the title bar and the borders, as the sizes below
    // were laid out against it.
    const QSize outer = frameGeometry().size();
    // The frame starts 60 twips in from the left and 60 below the toolbar, and is 250 twips
    // narrower and 1100 twips shorter than the outer window; an outer width equal to 9600 twips
    // gives a frame of about 9350.
    Frame1->setGeometry(pixelsOfTwips(60), menuHeight + toolHeight + pixelsOfTwips(60),
                        qMax(0, outer.width() - pixelsOfTwips(250)), qMax(0, outer.height() - pixelsOfTwips(1100)));
    // Inside the frame the picture starts 125 twips in and 200 down and is 250 narrower and 350
    // shorter; a frame too small for that leaves the picture where it was.
    if (Frame1->height() > pixelsOfTwips(350) && Frame1->width() > pixelsOfTwips(250))
        ImagX->setGeometry(pixelsOfTwips(125), pixelsOfTwips(200), Frame1->width() - pixelsOfTwips(250),
                           Frame1->height() - pixelsOfTwips(350));
}

void ShowImageEditor(QWidget *parent, const QString &imageName, const QString &caption, const QString &saveFilter,
                     std::function<void(const QString &)> afterSave)
{
    frmImageEditor editor(parent);
    editor.ImageName = imageName;
    editor.setWindowTitle(caption);
    editor.saveImageFilter = saveFilter;
    editor.afterSave = std::move(afterSave);
    // exec loads first, so when loading fails this returns without the editor ever having been
    // shown.
    editor.exec();
}

} // namespace kv
