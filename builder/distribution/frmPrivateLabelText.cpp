/*
 * Builds the ownership texts dialog, fills it from the company row when it is made, and writes the
 * row back on OK. The constructor makes six length-capped text boxes, the logo path box and its
 * picture, and wires the buttons. It then calls Form_Load, so the stored or default texts are in
 * place before exec. The picture follows the path box through its textChanged connection and
 * through explicit loadFile calls. cmdOK_Click checks four names with firstFailingName before
 * SaveOwnershipTexts and accepts only once the row is saved.
 */
#include "builder/distribution/frmPrivateLabelText.h"

#include "builder/distribution/OwnershipTexts.h"
#include "builder/items/frmImageBrowser.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/TextColumns.h"
#include "platform/AppPaths.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace kv {

namespace {

// The same topic serves the window's context help, set in Form_Load, and the Help button.
constexpr int kHelpTopic = 14;
// Every editable box is capped at the stored column's length, so anything typed fits the row.
constexpr int kMaxLength = catalogue::kOwnershipTextLength;

// Makes one of the six editable boxes: named for lookup and limited to kMaxLength characters.
QLineEdit *textBox(const char *name)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1StringView(name));
    box->setMaxLength(kMaxLength);
    return box;
}

// The buddy makes the caption's & mnemonic move focus to its box.
QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *label = PlainLabel(text);
    label->setFont(dialogFont());
    label->setBuddy(buddy);
    return label;
}

// Used for both load and save failures; the description follows the "Error:" prefix and no icon is
// shown.
void showError(const Error &error)
{
    ui::current().message(QStringLiteral("Error:") + error.description, ui::Icon::None);
}

} // namespace

frmPrivateLabelText::frmPrivateLabelText(BuilderState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmPrivateLabelText"));
    setWindowTitle(QStringLiteral("Cobaltine Label Text"));
    // CustomizeWindowHint with only the title and close hints leaves the title bar and the close
    // box, with no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);

    txtCatalogTitle1 = textBox("txtCatalogTitle1");
    txtCatalogTitle2 = textBox("txtCatalogTitle2");
    txtSetupCompany = textBox("txtSetupCompany");
    txtPGName = textBox("txtPGName");
    txtPGItemName = textBox("txtPGItemName");
    txtInstallFolder = textBox("txtInstallFolder");
    // Not made by textBox, so the logo path has no length cap.
    txtLogoImage = new QLineEdit;
    txtLogoImage->setObjectName(QStringLiteral("txtLogoImage"));
    LockTextBox(txtLogoImage); // only the logo button writes it
    cmdLogoImage = dialogButton(QStringLiteral("Company &Logo"), "cmdLogoImage", this);
    imgLogoImage = new PictureBox;
    imgLogoImage->setObjectName(QStringLiteral("imgLogoImage"));
    imgLogoImage->setFrameShape(QFrame::Box);
    // The picture's least size is given in twips and turned into pixels.
    imgLogoImage->setMinimumSize(pixelsOfTwips(2400), pixelsOfTwips(1500));
    cmdOK = dialogButton(QStringLiteral("OK"), "cmdOK", this);
    // As the default button, OK runs cmdOK_Click when Enter is pressed in any box.
    cmdOK->setDefault(true);
    cmdCancel = dialogButton(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);

    auto *grid = new QGridLayout;
    // The order of these pairs sets grid rows 0 to 5, which puts the logo button on row 6 and the
    // picture on row 7.
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Company Title &1 :", txtCatalogTitle1},   {"Company Title &2 :", txtCatalogTitle2},
        {"Viewer &Setup Name :", txtSetupCompany},   {"Viewer Program &Group Name :", txtPGName},
        {"Viewer Program &Item Name :", txtPGItemName}, {"Viewer Install &Folder :", txtInstallFolder},
    };
    int row = 0;
    for (const auto &[text, box] : rows) {
        grid->addWidget(caption(QString::fromLatin1(text), box), row, 0);
        // Boxes span columns 1 and 2, and column 1 stretches so that the boxes widen with the
        // window.
        grid->addWidget(box, row, 1, 1, 2);
        ++row;
    }
    grid->addWidget(cmdLogoImage, row, 0);
    grid->addWidget(txtLogoImage, row, 1, 1, 2);
    ++row;
    grid->addWidget(imgLogoImage, row, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *layout = dialogColumn(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // Any change to the path text reloads the picture, whether Form_Load or the logo button made
    // it.
    connect(txtLogoImage, &QLineEdit::textChanged, imgLogoImage, &PictureBox::loadFile);
    connect(cmdLogoImage, &QPushButton::clicked, this, &frmPrivateLabelText::cmdLogoImage_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPrivateLabelText::cmdOK_Click);
    // Cancel writes nothing; the row is written only in cmdOK_Click.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    Form_Load();
}

void frmPrivateLabelText::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    // The defaults stand unless the company recordset is open and loading succeeds; a load failure
    // is shown and the defaults are kept.
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    if (m_state.catalogue.rsCompany) {
        auto loaded = build::LoadOwnershipTexts(*m_state.catalogue.rsCompany, AppPaths::programFolder());
        if (loaded)
            texts = loaded.value();
        else
            showError(loaded.error());
    }
    txtCatalogTitle1->setText(texts.title1);
    txtCatalogTitle2->setText(texts.title2);
    txtSetupCompany->setText(texts.setupCompany);
    txtPGName->setText(texts.pgName);
    txtPGItemName->setText(texts.pgItemName);
    txtInstallFolder->setText(texts.installFolder);
    txtLogoImage->setText(texts.logoImage);
    imgLogoImage->loadFile(texts.logoImage);
}

// A cancelled browser empties the path and the picture.
void frmPrivateLabelText::cmdLogoImage_Click()
{
    // Clearing first means that whatever is in gImageFile after the browser closes is the
    // browser's own choice. Clearing afterwards keeps the path from lingering in the shared
    // selection.
    m_state.selection.gImageFile.clear();
    ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, this);
    // Trimmed so that padding spaces never reach the stored path.
    txtLogoImage->setText(m_state.selection.gImageFile.trimmed());
    m_state.selection.gImageFile.clear();
    imgLogoImage->loadFile(txtLogoImage->text());
}

void frmPrivateLabelText::cmdOK_Click()
{
    build::OwnershipTexts texts;
    texts.title1 = txtCatalogTitle1->text();
    texts.title2 = txtCatalogTitle2->text();
    texts.setupCompany = txtSetupCompany->text();
    texts.pgName = txtPGName->text();
    texts.pgItemName = txtPGItemName->text();
    texts.installFolder = txtInstallFolder->text();
    texts.logoImage = txtLogoImage->text();

    // The failing value indexes boxes, so the array must follow that value's numbering of the four
    // checked names.
    if (const auto failing = build::firstFailingName(texts)) {
        QLineEdit *boxes[] = {txtSetupCompany, txtPGName, txtPGItemName, txtInstallFolder};
        QLineEdit *box = boxes[int(*failing)];
        // The message comes from checking the failing box's name again with CheckPlainName.
        ui::current().message(build::CheckPlainName(*failing, box->text()).error().description,
                              ui::Icon::Exclamation);
        // Focus and selection go to the rejected box, and the dialog stays open for correction.
        box->setFocus();
        box->selectAll();
        return;
    }
    // A closed database is reported only after every typed name has passed.
    if (!m_state.catalogue.rsCompany) {
        showError(Error{Error::kUnnumbered, QStringLiteral("The catalogue database is not open.")});
        return;
    }
    auto saved = build::SaveOwnershipTexts(*m_state.catalogue.rsCompany, texts);
    if (!saved) {
        // The row was not written; what was typed stays for another try.
        showError(saved.error());
        return;
    }
    // A logo problem is shown but does not keep the dialog open, because the texts are already
    // saved.
    if (saved->logoError)
        showError(*saved->logoError);
    accept();
}

void frmPrivateLabelText::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show that the program requests centres the dialog; a spontaneous show from the window
    // system leaves it in place.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void ShowPrivateLabelText(BuilderState &s, QWidget *parent)
{
    // The dialog lives for one modal run, and its result is unused because OK has already saved.
    frmPrivateLabelText dialog(s, parent);
    dialog.exec();
}

} // namespace kv
