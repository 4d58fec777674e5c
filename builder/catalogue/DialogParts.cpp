/*
 * Helpers the catalogue and category windows share. They cover a key filter that drops one typed
 * character, the link from a path box to its picture and the image browser, messages for refused
 * names and errors, an OK button that follows its name box, and factories for controls, headings
 * and wizard pages that carry object names.
 */
#include "builder/catalogue/DialogParts.h"

#include "builder/items/frmImageBrowser.h"
#include "builder/state/BuilderState.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

namespace {

// The filter is parented to the box it watches, so it is deleted with that box.
class TypedCharacterFilter : public QObject
{
public:
    TypedCharacterFilter(QObject *parent, QChar c) : QObject(parent), m_char(c) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            return static_cast<QKeyEvent *>(event)->text() == QString(m_char);
        return false;
    }

private:
    QChar m_char;
};

} // namespace

void DropTypedCharacter(QLineEdit *box, QChar character)
{
    box->installEventFilter(new TypedCharacterFilter(box, character));
}

void BrowseForPicture(QWidget *parent, Selection &selection, ImageSettings &images, Remembered &remembered,
                      QLineEdit *pathBox)
{
    // The path changes only when the browser reports a choice; the chosen file comes back through
    // selection.gImageFile.
    if (ShowImageBrowser(selection, images, remembered, parent))
        pathBox->setText(selection.gImageFile);
}

void ConnectPicturePath(QWidget *window, Selection &selection, ImageSettings &images, Remembered &remembered,
                        QLineEdit *pathBox, PictureBox *picture, QPushButton *browse)
{
    // textChanged also fires for setText, so filling the box from a record loads the picture too.
    QObject::connect(pathBox, &QLineEdit::textChanged, picture, &PictureBox::loadFile);
    // The lambda keeps references to the selection, images and remembered state, so these must
    // outlive the window.
    QObject::connect(browse, &QPushButton::clicked, window, [window, &selection, &images, &remembered, pathBox] {
        BrowseForPicture(window, selection, images, remembered, pathBox);
    });
}

void LayOutPicturePath(QWidget *frame, PictureBox *picture, QLineEdit *pathBox, QPushButton *browse)
{
    auto *l = new QGridLayout(frame);
    l->addWidget(picture, 0, 0, 1, 2);
    l->addWidget(pathBox, 1, 0);
    l->addWidget(browse, 1, 1);
}

bool ReportRefusedName(NamedRecord kind, const Result<catalogue::NameCheck> &check, const QString &title,
                       DuplicateTitle duplicateTitleOf)
{
    using catalogue::NameCheck;
    const bool isCatalogue = kind == NamedRecord::Catalogue;
    auto &ui = ui::current();
    // A failed check shows the database error and counts as refused.
    if (!check) {
        ShowError(check.error().description);
        return true;
    }
    switch (check.value()) {
    case NameCheck::Ok:
        return false;
    case NameCheck::Empty:
        ui.message(isCatalogue ? catalogue::emptyCatalogueNameText() : catalogue::emptyCategoryNameText(),
                   ui::Icon::Information, title);
        break;
    case NameCheck::Duplicate:
        ui.message(isCatalogue ? catalogue::duplicateCatalogueText() : catalogue::duplicateCategoryText(),
                   ui::Icon::Information, duplicateTitleOf == DuplicateTitle::Shared ? catalogue::duplicateTitle() : title);
        break;
    }
    // Empty and Duplicate both end here, and so refuse the name.
    return true;
}

void ShowError(const QString &error)
{
    ui::current().message(QStringLiteral("Error:") + error, ui::Icon::Critical);
}

void EnableWhileNamed(QPushButton *ok, QLineEdit *nameBox)
{
    // Trimming means a name of only blanks disables OK.
    const auto follow = [ok](const QString &text) { ok->setEnabled(!text.trimmed().isEmpty()); };
    QObject::connect(nameBox, &QLineEdit::textChanged, ok, follow);
    // This call sets the button's first state, because textChanged fires only on later edits.
    follow(nameBox->text());
}

QPushButton *button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1StringView(name));
    // Without auto-default, Enter triggers only a button a window makes default itself.
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(const QString &text, const char *name)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QLatin1StringView(name));
    return c;
}

PictureBox *pictureBox(const char *name)
{
    auto *p = new PictureBox;
    p->setObjectName(QLatin1StringView(name));
    return p;
}

QLabel *heading(const QString &text, const char *name)
{
    auto *l = PlainLabel(text);
    if (name)
        l->setObjectName(QLatin1StringView(name));
    QFont f = l->font();
    f.setBold(true);
    // The size grows by 1.4 times; for example, a 9-point font becomes 12.6 points.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    l->setFont(f);
    return l;
}

QWidget *page(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1StringView(name));
    return w;
}

} // namespace kv
