/*
 * Edits eight print settings held as members of a frmCategorySettings: the constructor copies them
 * into seven tick boxes and an items-per-page box, and OK copies them back only after the
 * items-per-page text parses. Cancel leaves the members as they were, and nothing here reads or
 * writes the database. An event filter on the items-per-page box drops printable keys that
 * IsItemsPerPageCharacter rejects.
 */
#include "builder/settings/frmPrintOptions.h"

#include "builder/settings/frmCategorySettings.h"
#include "catalogue-db/PrintSettings.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Shared by the Help button and SetHelpContext.
constexpr int kHelpTopic = 471;

// The object name lets tests find the box; group below does the same for frames.
QCheckBox *tickBox(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1StringView(name));
    return box;
}

QGroupBox *group(const char *name, const QString &caption)
{
    auto *frame = new QGroupBox(caption);
    frame->setObjectName(QLatin1StringView(name));
    return frame;
}

// A tick box set in under the one above it.
QHBoxLayout *indented(QWidget *box)
{
    auto *row = new QHBoxLayout;
    // The 300-twip gap sets the title box in under the Allow to Print Whole Catalogue box above
    // it.
    row->addSpacing(pixelsOfTwips(300));
    row->addWidget(box);
    return row;
}

} // namespace

frmPrintOptions::frmPrintOptions(frmCategorySettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmPrintOptions"));
    setWindowTitle(QStringLiteral("Printing Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    fraItemPage = group("fraItemPage", QStringLiteral("Item Page"));
    chkPrintBorder = tickBox("chkPrintBorder", QStringLiteral("Print Surrounding Border"));
    (new QVBoxLayout(fraItemPage))->addWidget(chkPrintBorder);

    fraCatalogue = group("fraCatalogue", QStringLiteral("Catalogue"));
    chkPrintCItemDetails = tickBox("chkPrintCItemDetails", QStringLiteral("Print Item Details"));
    chkPrintCItemText = tickBox("chkPrintCItemText", QStringLiteral("Print Item Text"));
    chkPrintCAllowWhole = tickBox("chkPrintCAllowWhole", QStringLiteral("Allow to Print Whole Catalogue"));
    chkPrintCTitle = tickBox("chkPrintCTitle", QStringLiteral("Print Title  Page"));
    txtPrintCItemsPerPage = new QLineEdit;
    txtPrintCItemsPerPage->setObjectName(QStringLiteral("txtPrintCItemsPerPage"));
    // With the dialog as filter, eventFilter sees each key press before the line edit does.
    txtPrintCItemsPerPage->installEventFilter(this);
    SelectAllOnFocus(txtPrintCItemsPerPage);
    auto *perPage = new QHBoxLayout;
    perPage->addWidget(PlainLabel(QStringLiteral("Images Per Page")));
    perPage->addWidget(txtPrintCItemsPerPage);
    perPage->addStretch();
    auto *catalogue = new QVBoxLayout(fraCatalogue);
    catalogue->addWidget(chkPrintCItemDetails);
    catalogue->addWidget(chkPrintCItemText);
    catalogue->addWidget(chkPrintCAllowWhole);
    catalogue->addLayout(indented(chkPrintCTitle));
    catalogue->addLayout(perPage);

    fraPriceList = group("fraPriceList", QStringLiteral("Price List Printing Options"));
    chkPrintPAllowWhole = tickBox("chkPrintPAllowWhole", QStringLiteral("Allow to Print Whole Catalogue"));
    chkPrintPTitle = tickBox("chkPrintPTitle", QStringLiteral("Print Title  Page"));
    auto *priceList = new QVBoxLayout(fraPriceList);
    priceList->addWidget(chkPrintPAllowWhole);
    priceList->addLayout(indented(chkPrintPTitle));

    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    cmdOK->setDefault(true); // Enter presses OK; Esc presses Cancel

    auto *layout = dialogColumn(this);
    layout->addWidget(fraItemPage);
    layout->addWidget(fraCatalogue);
    layout->addWidget(fraPriceList);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdOK, &QPushButton::clicked, this, &frmPrintOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Form_Load, from the category settings dialog's members.
    SetHelpContext(this, kHelpTopic);
    chkPrintBorder->setChecked(m_settings.bPrintBorder);
    chkPrintCItemDetails->setChecked(m_settings.bPrintCItemDetails);
    chkPrintCItemText->setChecked(m_settings.bPrintCItemText);
    chkPrintCAllowWhole->setChecked(m_settings.bPrintCAllowWhole);
    chkPrintCTitle->setChecked(m_settings.bPrintCTitle);
    // The stored number is turned into the box's text by ItemsPerPageText, the reverse of what OK
    // parses with ItemsPerPageOfText.
    txtPrintCItemsPerPage->setText(catalogue::ItemsPerPageText(m_settings.intPrintCItemsPerPage));
    chkPrintPAllowWhole->setChecked(m_settings.bPrintPAllowWhole);
    chkPrintPTitle->setChecked(m_settings.bPrintPTitle);
}

// Returning true swallows the key: a key whose first character is printable is dropped unless it
// is a single character IsItemsPerPageCharacter accepts, so any multi-character text is dropped.
// Text that arrives other than by a key press, such as a context-menu paste, is not checked here,
// which is why OK parses the whole box again.
bool frmPrintOptions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPrintCItemsPerPage && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys that type nothing (arrows, Delete, Enter, Esc, Backspace) pass.
        if (!typed.isEmpty() && typed.at(0).isPrint()
            && !(typed.size() == 1 && catalogue::IsItemsPerPageCharacter(typed.at(0))))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrintOptions::cmdOK_Click()
{
    // An empty result means the text was rejected; then the range message is shown and focus
    // returns to the box.
    const std::optional<int> perPage = catalogue::ItemsPerPageOfText(txtPrintCItemsPerPage->text());
    if (!perPage) {
        ui::current().message(catalogue::itemsPerPageRangeText(), ui::Icon::None);
        txtPrintCItemsPerPage->setFocus();
        return;
    }
    // Nothing is copied until the number is valid, so the members change all together or not at
    // all.
    m_settings.bPrintBorder = chkPrintBorder->isChecked();
    m_settings.bPrintCItemDetails = chkPrintCItemDetails->isChecked();
    m_settings.bPrintCItemText = chkPrintCItemText->isChecked();
    m_settings.bPrintCAllowWhole = chkPrintCAllowWhole->isChecked();
    m_settings.bPrintCTitle = chkPrintCTitle->isChecked();
    m_settings.intPrintCItemsPerPage = *perPage;
    m_settings.bPrintPAllowWhole = chkPrintPAllowWhole->isChecked();
    m_settings.bPrintPTitle = chkPrintPTitle->isChecked();
    accept();
}

void frmPrintOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres only on shows the program asks for, not on those the window system sends.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
