#pragma once

// Small pieces the catalogue and category windows share: the picture box,
// key filters and name checks (the border rectangle, Shape1, is
// platform/widgets/BorderShape.h; the boxes and labels made with their
// names, the length limit of a box of several lines and the first usable
// control's focus are platform/widgets/DialogLook.h's and WidgetHelpers.h's).

#include "builder/records/CatalogueRecords.h"
#include "builder/state/BuilderState.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kv {

// A typed character is dropped; pasted text is not filtered.
void DropTypedCharacter(QLineEdit *box, QChar character);

// Shows the image browser and puts its choice into `pathBox`. Cancelling the
// browser keeps the previous path.
void BrowseForPicture(QWidget *parent, Selection &selection, ImageSettings &images, Remembered &remembered,
                      QLineEdit *pathBox);

// Tells the user why a catalogue or category name was refused: an empty name,
// a duplicate, or the database's error, under the title of the window that
// refused it. A duplicate message carries either the title the duplicate
// messages share (duplicateTitle(), "New Catalogue") or, where a window makes
// a duplicate test of its own (the catalogue editor, the wizards' Finish),
// that window's title. Says nothing for NameCheck::Ok and returns false then;
// true when the name was refused or the check failed.
enum class NamedRecord { Catalogue, Category };
enum class DuplicateTitle { Shared, Own };
bool ReportRefusedName(NamedRecord kind, const Result<catalogue::NameCheck> &check, const QString &title,
                       DuplicateTitle duplicateTitleOf);

// The picture shows the file `pathBox` names; `browse` opens the image
// browser for it.
void ConnectPicturePath(QWidget *window, Selection &selection, ImageSettings &images, Remembered &remembered,
                        QLineEdit *pathBox, PictureBox *picture, QPushButton *browse);
// `frame` holds the picture above its path box and browse button.
void LayOutPicturePath(QWidget *frame, PictureBox *picture, QLineEdit *pathBox, QPushButton *browse);

// "Error:" and the error's text, as a critical message.
void ShowError(const QString &error);

// `ok` stays enabled only while `nameBox` holds more than blanks.
void EnableWhileNamed(QPushButton *ok, QLineEdit *nameBox);

// Controls made with their object names. A button is never an automatic
// default (the windows choose their one default button themselves).
QPushButton *button(const QString &text, const char *name);
QCheckBox *checkBox(const QString &text, const char *name);
PictureBox *pictureBox(const char *name);
// A page's title: bold and larger than the window's font.
QLabel *heading(const QString &text, const char *name = nullptr);
// An empty page of a wizard.
QWidget *page(const char *name);

} // namespace kv
