/*
 * Edits the twelve settings of either the current category or the company defaults, chosen by
 * isDefault. The constructor builds the controls but loads nothing; the first program-made show
 * loads, after the caller has set isDefault. Loaded values go into the lists, the check box and
 * the public print members, which frmPrintOptions edits through a reference to this dialog. OK
 * rebuilds the settings from the controls and those members and stores them in one call. Restore
 * Default only replaces what is shown.
 */
#include "builder/settings/frmCategorySettings.h"

#include "builder/settings/frmPrintOptions.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Which topic is used depends on isDefault, read through helpTopic().
constexpr int kDefaultsTopic = 46;
constexpr int kCategoryTopic = 47;
const QString kCaption = QStringLiteral("Category Settings");

// A list's index is the stored code: index 0 is code 0, and "Medium (64 X 64)" is code 1.
QComboBox *dropDownList(const char *name, const QStringList &entries)
{
    auto *list = new QComboBox;
    list->setObjectName(QLatin1StringView(name));
    list->setEditable(false);
    list->addItems(entries);
    list->setCurrentIndex(-1); // nothing selected until a load
    return list;
}

// A stored code the list cannot show (such as thumbnail size 3) leaves the
// list without a selection instead of failing.
void selectCode(QComboBox *list, int code)
{
    // A stored thumbnail size of 3 in a three-entry list leaves it at -1, with nothing selected.
    list->setCurrentIndex(code >= 0 && code < list->count() ? code : -1);
}

int codeOf(const QComboBox *list, int loaded)
{
    // With nothing selected, the loaded code is kept. A stored 3 that was shown as no selection is
    // written back as 3.
    return list->currentIndex() >= 0 ? list->currentIndex() : loaded;
}

} // namespace

frmCategorySettings::frmCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ExplorerLink &link,
                                         QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_selection(selection), m_link(link)
{
    setObjectName(QStringLiteral("frmCategorySettings"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    setFont(dialogFont());

    fraThumbnail = new QGroupBox(QStringLiteral("Thumbnail Settings"));
    fraThumbnail->setObjectName(QStringLiteral("fraThumbnail"));
    cmbThumbSize = dropDownList("cmbThumbSize", {QStringLiteral("Small (32 X 32)"), QStringLiteral("Medium (64 X 64)"),
                                                 QStringLiteral("Large (128 X 128)")});
    cmbSortby = dropDownList("cmbSortby", {QStringLiteral("Insersion Order"), QStringLiteral("Item Name"),
                                           QStringLiteral("Item No."), QStringLiteral("Price")});
    cmbDisplay = dropDownList("cmbDisplay",
                              {QStringLiteral("Item Name"), QStringLiteral("File Name"), QStringLiteral("No Text")});
    auto *lists = new QFormLayout(fraThumbnail);
    lists->addRow(QStringLiteral("Thumbnail Size"), cmbThumbSize);
    lists->addRow(QStringLiteral("Sort by"), cmbSortby);
    lists->addRow(QStringLiteral("Display"), cmbDisplay);
    chkOrdering = new QCheckBox(QStringLiteral("Allow Ordering of Items"));
    chkOrdering->setObjectName(QStringLiteral("chkOrdering"));

    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    cmdRestore = commandButton(QStringLiteral("&Restore Default"), "cmdRestore");
    cmdPrinting = commandButton(QStringLiteral("&Printing Options"), "cmdPrinting");
    auto *side = new QHBoxLayout;
    side->addWidget(cmdRestore);
    side->addWidget(cmdPrinting);
    side->addStretch();

    auto *layout = dialogColumn(this);
    layout->addWidget(fraThumbnail);
    layout->addWidget(chkOrdering);
    layout->addLayout(side);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    connect(cmdOK, &QPushButton::clicked, this, &frmCategorySettings::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(helpTopic()); });
    connect(cmdRestore, &QPushButton::clicked, this, &frmCategorySettings::cmdRestore_Click);
    connect(cmdPrinting, &QPushButton::clicked, this, &frmCategorySettings::cmdPrinting_Click);
}

int frmCategorySettings::helpTopic() const
{
    return isDefault ? kDefaultsTopic : kCategoryTopic;
}

settings::SettingsTarget frmCategorySettings::target() const
{
    // The mode and the current category code together tell the records layer which settings to
    // read and write.
    return {isDefault, m_selection.gCategoryCode};
}

// Loads when shown, after the caller set isDefault; once per opening.
void frmCategorySettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The flag stops a second show from reloading and wiping edits that have not been stored yet.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    CentreOnScreen(this);
}

void frmCategorySettings::Form_Load()
{
    SetHelpContext(this, helpTopic());
    setWindowTitle(isDefault ? QStringLiteral("Default ") + kCaption : kCaption);
    // Without a database the dialog still opens, empty. OK then refuses with the same message.
    if (!m_catalogue.gDB) {
        ui::current().message(QStringLiteral("Internal Error"), ui::Icon::Critical);
        return;
    }
    const auto loaded = settings::LoadCategorySettings(*m_catalogue.gDB, target());
    if (!loaded) {
        // The dialog still opens, with nothing loaded.
        ui::current().message(loaded.error().description, ui::Icon::Critical);
        return;
    }
    showSettings(loaded.value());
}

void frmCategorySettings::showSettings(const settings::CategorySettings &s)
{
    // The copy is kept so that codeOf can fall back to it for lists with no selection.
    m_shown = s;
    selectCode(cmbThumbSize, s.thumbsize);
    selectCode(cmbSortby, s.sortby);
    selectCode(cmbDisplay, s.display);
    chkOrdering->setChecked(s.order);
    // Each load or restore overwrites the print members, so edits made in the print options before
    // a restore are lost.
    bPrintBorder = s.printborder;
    bPrintCItemDetails = s.printcitemdetails;
    bPrintCItemText = s.printcitemtext;
    bPrintCAllowWhole = s.printcallowwhole;
    bPrintCTitle = s.printctitle;
    intPrintCItemsPerPage = s.printcitemsperpage;
    bPrintPAllowWhole = s.printpallowwhole;
    bPrintPTitle = s.printptitle;
}

settings::CategorySettings frmCategorySettings::shownSettings() const
{
    settings::CategorySettings s;
    s.thumbsize = codeOf(cmbThumbSize, m_shown.thumbsize);
    s.sortby = codeOf(cmbSortby, m_shown.sortby);
    s.display = codeOf(cmbDisplay, m_shown.display);
    s.order = chkOrdering->isChecked();
    s.printborder = bPrintBorder;
    s.printcitemdetails = bPrintCItemDetails;
    s.printcitemtext = bPrintCItemText;
    s.printcallowwhole = bPrintCAllowWhole;
    s.printctitle = bPrintCTitle;
    s.printcitemsperpage = intPrintCItemsPerPage;
    s.printpallowwhole = bPrintPAllowWhole;
    s.printptitle = bPrintPTitle;
    return s;
}

void frmCategorySettings::cmdOK_Click()
{
    if (!m_catalogue.gDB) {
        ui::current().message(QStringLiteral("Internal Error"), ui::Icon::Critical);
        return;
    }
    // The store gets the lists, the check box and the print members together.
    const Result<void> stored = settings::StoreCategorySettings(*m_catalogue.gDB, target(), shownSettings());
    if (!stored) {
        // Nothing was written; the dialog stays open.
        ui::current().message(stored.error().description, ui::Icon::Critical);
        return;
    }
    // Only a category's own settings change what the explorer shows, so the refresh is skipped for
    // defaults.
    if (!isDefault)
        Tree1_Click(m_link);
    accept();
}

void frmCategorySettings::cmdRestore_Click()
{
    if (!m_catalogue.gDB)
        return;
    // The restored values are shown but not written; OK stores them and Cancel drops them.
    const auto restored = settings::RestoredCategorySettings(*m_catalogue.gDB, target());
    if (!restored) {
        ui::current().message(restored.error().description, ui::Icon::Critical);
        return;
    }
    showSettings(restored.value());
}

void frmCategorySettings::cmdPrinting_Click()
{
    // The print options edit this dialog's public print members, which reach the database only
    // through OK.
    frmPrintOptions options(*this, this);
    options.exec();
}

} // namespace kv
