/*
 * Builds the text dialog in code: the text box, below it a row with the imported file's path and
 * Import File, then OK, Cancel and Help. setText and text move the box's content in and out as
 * plain text, and Import File replaces it with a file's text and shows that file's path.
 * bWelcomeText must be set before the window is shown, since showEvent and Help both read it to
 * decide whether a help topic applies.
 */
#include "builder/items/frmImageText.h"

#include "catalogue-db/RtfText.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 481;

} // namespace

frmImageText::frmImageText(QWidget *parent) : QDialog(parent)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmImageText"));
    setWindowTitle(QStringLiteral("Item Text"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtImageText = new PlainPasteTextEdit;
    txtImageText->setObjectName(QStringLiteral("txtImageText"));
    // With rich text refused, pasted or dropped text arrives without formatting.
    txtImageText->setAcceptRichText(false);
    // Tab moves the focus on instead of typing a tab into the text.
    txtImageText->setTabChangesFocus(true);
    txtImageText->setMinimumSize(pixelsOfTwips(6600), pixelsOfTwips(3600));
    txtTextFileName = new QLineEdit;
    txtTextFileName->setObjectName(QStringLiteral("txtTextFileName"));
    // Disabled, the path box only shows which file was imported.
    txtTextFileName->setEnabled(false);
    cmdImportFile = commandButton(QStringLiteral("&Import File"), "cmdImportFile");
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *file = new QHBoxLayout;
    file->addWidget(txtTextFileName, 1);
    file->addWidget(cmdImportFile);
    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    layout->addWidget(txtImageText, 1);
    layout->addLayout(file);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdImportFile, &QPushButton::clicked, this, &frmImageText::cmdImportFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmImageText::cmdHelp_Click);
}

void frmImageText::setText(const QString &text)
{
    txtImageText->setPlainText(text);
}

QString frmImageText::text() const
{
    return txtImageText->toPlainText();
}

void frmImageText::cmdImportFile_Click()
{
    // A file that cannot be read ends the import silently; the boxes keep
    // what they held.
    const std::optional<ImportedTextFile> imported = ImportTextFile();
    if (!imported)
        return;
    txtTextFileName->setText(imported->path);
    txtImageText->setPlainText(imported->text);
}

void frmImageText::cmdHelp_Click()
{
    if (!bWelcomeText)
        ShowHelpTopic(kHelpTopic);
}

void frmImageText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, skip the help setup and the recentring.
    if (event->spontaneous())
        return;
    // The opener has chosen the mode by now; the welcome text has no topic.
    if (!bWelcomeText)
        SetHelpContext(this, kHelpTopic);
    CentreOnScreen(this);
}

} // namespace kv
