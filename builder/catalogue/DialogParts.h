#pragma once

// Small pieces the catalogue and category windows share: the picture box,
// key filters and length limits (the border rectangle, Shape1, is
// platform/widgets/BorderShape.h). The hooks through which they reach windows
// of later subsystems are the builder state's (builder/state/LaterWindows.h).

#include "builder/catalogue/CatalogueRecords.h"
#include "builder/state/BuilderState.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/PictureBox.h"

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
// The whole text is selected whenever the box receives the focus.
void SelectAllOnFocus(QLineEdit *box);
// A several-line box that takes at most `limit` characters.
void LimitLength(QPlainTextEdit *box, int limit);

// Shows the image browser and puts its choice into `pathBox`. Cancelling the
// browser keeps the previous path.
void BrowseForPicture(QWidget *parent, BuilderState &s, QLineEdit *pathBox);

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
// browser for it and stays disabled while there is none.
void ConnectPicturePath(QWidget *window, BuilderState &s, QLineEdit *pathBox, PictureBox *picture, QPushButton *browse);
// `frame` holds the picture above its path box and browse button.
void LayOutPicturePath(QWidget *frame, PictureBox *picture, QLineEdit *pathBox, QPushButton *browse);

// "Error:" and the error's text, as a critical message.
void ShowError(const QString &error);

// `ok` stays enabled only while `nameBox` holds more than blanks.
void EnableWhileNamed(QPushButton *ok, QLineEdit *nameBox);

// Gives the focus to the first control of `window`'s tab order that takes it
// and is not a locked (read-only) box, where typing would do nothing: a box
// the user can type in when there is one before any other control. Call it
// once the window's controls are laid out and hidden as they will be shown.
// Returns the control, or nullptr when there is none.
QWidget *FocusFirstUsable(QWidget *window);

// A label with a mnemonic bound to its box.
QLabel *BuddyLabel(const QString &text, QWidget *buddy, const QString &objectName = {});

// Controls made with their object names. A button is never an automatic
// default (the windows choose their one default button themselves).
QPushButton *button(const QString &text, const char *name);
// maxLength 0 keeps the box's own limit.
QLineEdit *lineEdit(const char *name, int maxLength);
// Tab leaves the box; limit 0 means no limit of its own.
QPlainTextEdit *textBox(const char *name, int limit);
QCheckBox *checkBox(const QString &text, const char *name);
PictureBox *pictureBox(const char *name);
// A page's title: bold and larger than the window's font.
QLabel *heading(const QString &text, const char *name = nullptr);
// An empty page of a wizard.
QWidget *page(const char *name);

} // namespace kv
