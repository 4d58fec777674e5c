/*
 * Builds the parts shared by the new-catalogue and new-category dialogs: a name box, the Create
 * and Cancel buttons, and a layout that wires every button to its handler. chkContinue, cmdCreate,
 * cmdCancel, cmdSetDetails and cmdHelp must all be set before layOut runs, because it adds and
 * connects each one. Creating and the details step are left to the pure virtual cmdCreate_Click
 * and cmdSetDetails_Click.
 */
#include "builder/catalogue/NewNameDialog.h"

#include "builder/catalogue/DialogParts.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

QLineEdit *NewNameDialog::makeNameBox(const char *name, QChar refused)
{
    QLineEdit *box = lineEdit(name, 40);
    box->setText(QStringLiteral("Untitled"));
    DropTypedCharacter(box, refused);
    // With the "Untitled" text, selecting everything on focus lets the first keystroke replace the
    // default name instead of appending to it.
    SelectAllOnFocus(box);
    return box;
}

QPushButton *NewNameDialog::makeCreateButton()
{
    QPushButton *b = button(QStringLiteral("C&reate"), "cmdCreate");
    // As the dialog's default button, Create is pressed by Enter in the name box.
    b->setDefault(true);
    return b;
}

QPushButton *NewNameDialog::makeCancelButton()
{
    return button(QStringLiteral("C&ancel"), "cmdCancel");
}

void NewNameDialog::layOut(const QString &nameLabel, QLineEdit *nameBox)
{
    auto *form = new QFormLayout;
    form->addRow(BuddyLabel(nameLabel, nameBox), nameBox);
    form->addRow(chkContinue);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdCreate, cmdCancel, cmdSetDetails, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    // Create goes to the subclass's own handler, which does the insert; Cancel only rejects.
    connect(cmdCreate, &QPushButton::clicked, this, &NewNameDialog::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSetDetails, &QPushButton::clicked, this, &NewNameDialog::cmdSetDetails_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(42); });
    // The focus is set last, after the box sits in the laid-out dialog, so typing starts in the
    // name box.
    nameBox->setFocus();
}

} // namespace kv
