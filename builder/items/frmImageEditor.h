#pragma once

// The image editor: one picture file (ImageName) edited in place with flips,
// rotations, the adjustment dialogs, sharpen, soften and blur, one undo copy,
// and saved back to its file or to another one. The opener sets ImageName,
// the caption and, for an item's picture, what a save does to the item
// (afterSave), then shows it modally.
//
// Every edit of the whole picture, the load and the saves run on a worker
// thread (a 12-megapixel picture takes a few hundred milliseconds per edit)
// while the window keeps handling its events; commands, Esc and the close
// box are dropped until the work is done.

#include "platform/imaging/Picture.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QToolBar;

namespace kv {

class PictureBox;

// Runs `work` on a worker thread and returns its picture; the window's
// events are handled meanwhile. With a label, a progress window titled by it
// shows when the work lasts, and its Cancel stops the work: the result is
// then a null picture. `spare`, when given, is the picture the work's
// operations may write their result into (WorkWatch::spare).
QImage RunPictureWork(std::function<QImage()> work, const QString &progressLabel = {}, QImage *spare = nullptr);

class frmImageEditor : public QDialog
{
    Q_OBJECT

public:
    explicit frmImageEditor(QWidget *parent = nullptr);
    ~frmImageEditor() override;

    // The full path of the picture being edited; the editor never changes it.
    QString ImageName;
    // The save dialog's filter (gSaveImageFilter).
    QString saveImageFilter;
    // Called after Save has written ImageName: the opener renews the item's
    // thumbnail or stores the picture back into the item. Empty: nothing more.
    std::function<void(const QString &savedFile)> afterSave;

    // Loads ImageName, then shows the window modally. A picture that cannot
    // be loaded shows "Error:" and its description and the window closes.
    int exec() override;
    // Asks about unsaved changes first: Yes saves, No drops them, Cancel stays.
    void reject() override;

    imaging::Picture &picture() { return m_picture; }
    // Edits made since the last save (or the load).
    bool isModified() const { return m_modified; }

    // A toolbar press, by the button's key (case-sensitive); an unknown key
    // does nothing.
    void ButtonClick(const QString &key);

    // Changes the whole picture with `operation` on a worker thread, with
    // progress titled `label` and Cancel; on success the picture before it
    // becomes the undo copy. False when cancelled: nothing changed.
    bool applyToPicture(const std::function<QImage(const QImage &)> &operation, const QString &label);

    QMenuBar *menuBar;
    QToolBar *Toolbar1;
    QFrame *Frame1;
    PictureBox *ImagX;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addCommand(QMenu *menu, const QString &caption, const char *name, const char *key, const QString &toolTip);
    void edit(const QString &key, const std::function<QImage(const QImage &)> &operation, bool relayout);
    void showPicture();
    void Form_Resize();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuUndo_Click();
    void showAdjustment(int kind);
    bool saveUnder(const QString &path);

    imaging::Picture m_picture;
    bool m_modified = false;
    bool m_working = false; // the picture is being edited, loaded or saved
};

// Opens the editor on `imageName` with this caption and the save filter, and
// `afterSave` as what Save does for the item; returns when it closes.
void ShowImageEditor(QWidget *parent, const QString &imageName, const QString &caption, const QString &saveFilter,
                     std::function<void(const QString &)> afterSave);

} // namespace kv
