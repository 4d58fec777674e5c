#pragma once

// What the builder's dialogs share of their look: sizes given in twips, the
// sand colours, the designed font of the dialogs that set one, buttons that
// are never an automatic default (each dialog chooses its one default button
// itself, or none), and boxes and labels made with their object names.

#include "platform/widgets/Twips.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFont>
#include <QPalette>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

#include <initializer_list>

namespace kv {

inline QPushButton *commandButton(const QString &caption, const char *name, QWidget *parent = nullptr)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    return b;
}

// A named one-line box that takes at most `limit` characters.
inline QLineEdit *textBox(const char *name, int limit)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1StringView(name));
    box->setMaxLength(limit);
    return box;
}

// A named one-line box; maxLength 0 keeps the box's own limit.
inline QLineEdit *lineEdit(const char *name, int maxLength)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1StringView(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

// A named box of several lines that Tab leaves; limit 0 means no limit of
// its own.
inline QPlainTextEdit *multiLineBox(const char *name, int limit = 0)
{
    auto *box = new QPlainTextEdit;
    box->setObjectName(QLatin1StringView(name));
    box->setTabChangesFocus(true);
    if (limit > 0)
        LimitLength(box, limit);
    return box;
}

// A named caption whose access key moves the focus to `buddy`, when given;
// plain text, as every label (PlainText.h).
inline QLabel *label(const QString &caption, const char *name, QWidget *buddy = nullptr)
{
    auto *l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(caption);
    l->setObjectName(QLatin1StringView(name));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A caption whose access key moves the focus to `buddy`, named when a name
// is given; plain text, as every label.
inline QLabel *BuddyLabel(const QString &text, QWidget *buddy, const QString &objectName = {})
{
    auto *l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setBuddy(buddy);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}

// The dialogs' bottom row: the buttons at its right, in the order given.
inline QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

// A dialog's outer column, 180 twips inside its edge.
inline QVBoxLayout *dialogColumn(QWidget *dialog)
{
    auto *column = new QVBoxLayout(dialog);
    const int margin = pixelsOfTwips(180);
    column->setContentsMargins(margin, margin, margin, margin);
    return column;
}

// The builder dialogs' sand background and peach buttons.
inline void ApplySandColours(QWidget *dialog)
{
    QPalette sand = dialog->palette();
    sand.setColor(QPalette::Window, QColor(226, 208, 164));
    sand.setColor(QPalette::Button, QColor(255, 206, 132));
    dialog->setPalette(sand);
    dialog->setAutoFillBackground(true);
}

// Verdana 8.25 bold, as the item editor, the search and the multimedia
// dialogs are designed.
inline QFont dialogFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// The sand colours with the designed font, for the dialogs that set it.
inline void ApplyDialogLook(QWidget *dialog)
{
    ApplySandColours(dialog);
    dialog->setFont(dialogFont());
}

inline QPushButton *dialogButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = commandButton(caption, name, parent);
    b->setFont(dialogFont());
    return b;
}

inline QCheckBox *dialogCheckBox(const QString &caption, const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1StringView(name));
    c->setFont(dialogFont());
    return c;
}

} // namespace kv
