/*
 * Builds the item editor's window once and loads it afresh on every showing. The constructor
 * creates, lays out and wires the controls; each exec() runs Form_Load, which empties the boxes,
 * picks the insert, edit or search layout and, for an existing item, positions rsItem on its row
 * and fills the boxes from items::ReadItemForEditing. Form_Activate redraws the picture from
 * intImgOption and strImgFile after the load and after each satellite dialog. cmdOK_Click gathers
 * boxes and variables into an ItemEdit for InsertItem or SaveItem; a successful insert keeps the
 * window open on the new row. The temporary picture path is shared by the read and the save, and
 * is deleted on every close.
 */
#include "builder/items/frmEditItem.h"

#include "builder/items/ItemRecords.h"
#include "builder/items/ItemWindows.h"
#include "builder/items/frmHTMLSearchInfo.h"
#include "builder/items/frmImageDetails.h"
#include "builder/items/frmImageText.h"
#include "builder/items/frmMultimediaData.h"
#include "builder/items/frmOrderInformation.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/TextColumns.h"
#include "platform/AppPaths.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// The topic that Form_Load registers with SetHelpContext and that the Help button shows.
constexpr int kHelpTopic = 48;
constexpr int kNameLength = catalogue::kItemNameLength;
constexpr int kPartNoLength = catalogue::kPartNoLength;
// The price box is capped at the same length as the catalogue's other number boxes.
constexpr int kPriceLength = catalogue::kNumberBoxLength;
// The design's client area; without the search row the window ends above it.
constexpr int kDesignWidth = 4980;
constexpr int kDesignHeight = 7515;
// fitWindow uses this height when the search row is hidden: 7515 − 6185 = 1330 twips less than the
// full design.
constexpr int kHeightWithoutSearch = 6185;
// The picture box is a fixed square of this many twips on each side.
constexpr int kPictureSide = 2055;

// %d and %f are not printf formats: Form_Load swaps them with QString::replace, so match 3 of 7
// reads "Item  3   of   7".
const QString kCounterText = QStringLiteral("Item  %d   of   %f");

// maxLength stops typing past the column's width, e.g. kNameLength characters for the name.
QLineEdit *makeTextBox(const char *name, int maxLength, QWidget *parent)
{
    auto *t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setMaxLength(maxLength);
    return t;
}

// The buddy makes the label's & key move the focus into that box.
QLabel *makeLabel(const QString &caption, const char *name, QWidget *buddy, QWidget *parent)
{
    auto *l = PlainLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(dialogFont());
    l->setBuddy(buddy);
    return l;
}

// Read and save failures are reported this way and leave the window as it stands.
void showFailure(const Error &error)
{
    ui::current().message(error.description, ui::Icon::Information);
}

} // namespace

// The order matters: layOutControls and connectSignals use the pointers createControls sets.
frmEditItem::frmEditItem(BuilderState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmEditItem"));
    setWindowTitle(QStringLiteral("Edit Item"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);
    createControls();
    layOutControls();
    connectSignals();
}

void frmEditItem::createControls()
{
    // The rectangle first, so every control lies above it.
    Shape1 = new BorderShape(this, pixelsOfTwips(25), BorderShape::Corners::Rounded);

    txtName = makeTextBox("txtName", kNameLength, this);
    lblName = makeLabel(QStringLiteral("&Name:"), "lblName", txtName, this);
    txtDetails = new QPlainTextEdit(this);
    txtDetails->setObjectName(QStringLiteral("txtDetails"));
    txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the box instead of typing a tab, so the tab order reaches txtPartNo.
    txtDetails->setTabChangesFocus(true);
    lblDetails = makeLabel(QStringLiteral("&Details:"), "lblDetails", txtDetails, this);
    txtPartNo = makeTextBox("txtPartNo", kPartNoLength, this);
    lblPartNo = makeLabel(QStringLiteral("It&em No:"), "lblPartNo", txtPartNo, this);
    txtPrice = makeTextBox("txtPrice", kPriceLength, this);
    lblPrice = makeLabel(QStringLiteral("&Price:"), "lblPrice", txtPrice, this);

    imgItemImage = new PictureBox(this);
    imgItemImage->setObjectName(QStringLiteral("imgItemImage"));
    imgItemImage->setFixedSize(pixelsOfTwips(kPictureSide), pixelsOfTwips(kPictureSide));
    imgItemImage->setFrameShape(QFrame::Box);
    // The picture that OK re-encodes is loaded by the record rules; the
    // control stays as the window's invisible part.
    imgDatabaseImage = new PictureBox(this);
    imgDatabaseImage->setObjectName(QStringLiteral("imgDatabaseImage"));
    imgDatabaseImage->hide();

    cmdImage = dialogButton(QStringLiteral("&Image Details"), "cmdImage", this);
    cmdText = dialogButton(QStringLiteral("Item &Text"), "cmdText", this);
    cmdHTMLSearchInfo = dialogButton(QStringLiteral("HTML &Search Info..."), "cmdHTMLSearchInfo", this);
    cmdOrderInformation = dialogButton(QStringLiteral("Order In&formation..."), "cmdOrderInformation", this);
    cmdMultimediaData = dialogButton(QStringLiteral("&Multimedia Data..."), "cmdMultimediaData", this);
    cmdEditImage = dialogButton(QStringLiteral("Edit Ima&ge"), "cmdEditImage", this);
    cmdOK = dialogButton(QStringLiteral("&OK"), "cmdOK", this);
    // Enter clicks OK; eventFilter lifts this while the details box has the focus.
    cmdOK->setDefault(true);
    cmdCancel = dialogButton(QStringLiteral("&Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);

    // One child widget for the counter and both buttons, so fitWindow can hide or show them with a
    // single call.
    m_searchRow = new QWidget(this);
    m_searchRow->setObjectName(QStringLiteral("searchRow"));
    // The label starts with the placeholder text; Form_Load replaces it with the numbers in search
    // mode.
    lblSearch = PlainLabel(kCounterText, m_searchRow);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setFont(dialogFont());
    lblSearch->setAlignment(Qt::AlignCenter);
    cmdSearchPrev = dialogButton(QStringLiteral("Pre&vious Item"), "cmdSearchPrev", m_searchRow);
    cmdSearchNext = dialogButton(QStringLiteral("Ne&xt Item"), "cmdSearchNext", m_searchRow);
}

void frmEditItem::layOutControls()
{
    // The boxes above; below them the picture beside the satellite buttons;
    // then OK, Cancel and Help; the search row last.
    auto *fields = new QGridLayout;
    fields->addWidget(lblName, 0, 0, 1, 2);
    fields->addWidget(txtName, 1, 0, 1, 2);
    fields->addWidget(lblDetails, 2, 0, 1, 2);
    fields->addWidget(txtDetails, 3, 0, 1, 2);
    fields->addWidget(lblPartNo, 4, 0);
    fields->addWidget(lblPrice, 4, 1);
    fields->addWidget(txtPartNo, 5, 0);
    fields->addWidget(txtPrice, 5, 1);
    auto *satellites = new QVBoxLayout;
    satellites->setSpacing(pixelsOfTwips(45));
    // The list's order is the buttons' order from top to bottom.
    for (QPushButton *b : {cmdImage, cmdText, cmdHTMLSearchInfo, cmdOrderInformation, cmdMultimediaData, cmdEditImage})
        satellites->addWidget(b);
    // The stretch keeps the buttons packed at the top beside the picture.
    satellites->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(imgItemImage, 0, Qt::AlignTop);
    // Stretch factor 1 gives any spare width to the buttons' column rather than the fixed picture.
    middle->addLayout(satellites, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *search = new QGridLayout(m_searchRow);
    search->setContentsMargins(0, pixelsOfTwips(60), 0, 0);
    search->addWidget(lblSearch, 0, 0, 1, 2);
    search->addWidget(cmdSearchPrev, 1, 0);
    search->addWidget(cmdSearchNext, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pixelsOfTwips(150), pixelsOfTwips(120), pixelsOfTwips(150), pixelsOfTwips(120));
    layout->addLayout(fields);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    layout->addWidget(m_searchRow);
    // The window's fixed size can exceed what the controls need; the stretch leaves that space at
    // the bottom.
    layout->addStretch();

    // One chain from txtName to cmdSearchNext; while the search row is hidden, Qt gives its
    // buttons no focus.
    setTabOrder(txtName, txtDetails);
    setTabOrder(txtDetails, txtPartNo);
    setTabOrder(txtPartNo, txtPrice);
    setTabOrder(txtPrice, cmdImage);
    setTabOrder(cmdImage, cmdText);
    setTabOrder(cmdText, cmdHTMLSearchInfo);
    setTabOrder(cmdHTMLSearchInfo, cmdOrderInformation);
    setTabOrder(cmdOrderInformation, cmdMultimediaData);
    setTabOrder(cmdMultimediaData, cmdEditImage);
    setTabOrder(cmdEditImage, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);
    setTabOrder(cmdHelp, cmdSearchPrev);
    setTabOrder(cmdSearchPrev, cmdSearchNext);
}

void frmEditItem::connectSignals()
{
    // Lets eventFilter see the details box gaining and losing the focus.
    txtDetails->installEventFilter(this);
    MakeNumberBox(txtPrice, {});

    // OK is enabled only while the name holds a non-blank character, so "   " keeps it disabled;
    // this also follows setText in Form_Load.
    connect(txtName, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdOK->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmdOK, &QPushButton::clicked, this, &frmEditItem::cmdOK_Click);
    // reject ends in done(), which clears the modes and the temporary picture.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    connect(cmdImage, &QPushButton::clicked, this, &frmEditItem::cmdImage_Click);
    connect(cmdText, &QPushButton::clicked, this, &frmEditItem::cmdText_Click);
    connect(cmdHTMLSearchInfo, &QPushButton::clicked, this, &frmEditItem::cmdHTMLSearchInfo_Click);
    connect(cmdOrderInformation, &QPushButton::clicked, this, &frmEditItem::cmdOrderInformation_Click);
    connect(cmdMultimediaData, &QPushButton::clicked, this, &frmEditItem::cmdMultimediaData_Click);
    connect(cmdEditImage, &QPushButton::clicked, this, &frmEditItem::cmdEditImage_Click);
    connect(cmdSearchPrev, &QPushButton::clicked, this, [this] { stepSearch(SearchStep::Previous); });
    connect(cmdSearchNext, &QPushButton::clicked, this, [this] { stepSearch(SearchStep::Next); });
}

// The copy is also deleted when the window goes with its owner, not only when it closes.
frmEditItem::~frmEditItem()
{
    removeTemporaryPicture();
}

// Static and fixed, so every editor uses the same file; fails with the temporary folder's error
// when that cannot be had.
Result<QString> frmEditItem::temporaryPicturePath()
{
    const auto folder = AppPaths::tempFolder();
    if (!folder)
        return folder.error();
    return QDir(folder.value()).filePath(QStringLiteral("itmtempimage.jpg"));
}

// A copy that cannot be removed stays in the private folder, which goes
// when the program ends.
void frmEditItem::removeTemporaryPicture()
{
    // Without a folder there is no copy to remove; the delete's result is dropped.
    if (const auto path = temporaryPicturePath())
        static_cast<void>(DeleteFileIfExists(path.value()));
}

// Form_Load must run before the modal loop starts, so each showing reflects the current variables
// and row.
int frmEditItem::exec()
{
    Form_Load();
    return QDialog::exec();
}

void frmEditItem::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    // A close by anything but Previous or Next Item then reads as None to the search.
    m_step = SearchStep::None;
    // Stays 0 unless a row is read below; OK and the row dialogs depend on it.
    m_itemCode = 0;
    txtName->clear();
    txtDetails->clear();
    txtPartNo->clear();
    txtPrice->clear();
    // clear() signals textChanged only when the box held text, so OK is disabled here explicitly.
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true);
    txtName->setFocus();

    // Insert mode: no row exists yet, so nothing is read and the dialogs that write into the row
    // are disabled.
    if (isNew) {
        cmdOK->setText(QStringLiteral("C&ontinue"));
        fitWindow(false);
        setWindowTitle(QStringLiteral("Insert Item"));
        strImgFile.clear();
        strImageText.clear();
        intImgOption = int(items::ImageOption::None);
        setRowDialogsEnabled(false);
        Form_Activate();
        return;
    }

    cmdOK->setText(QStringLiteral("&OK"));
    if (isSearch) {
        fitWindow(true);
        // The index counts from 1: at 1 of 3 only Next is enabled, at 3 of 3 only Previous.
        cmdSearchPrev->setEnabled(m_state.lastSearch.gFindHitIndex != 1);
        cmdSearchNext->setEnabled(m_state.lastSearch.gFindHitIndex < m_state.lastSearch.gFindHitCount);
        QString counter = kCounterText;
        counter.replace(QStringLiteral("%d"), QString::number(m_state.lastSearch.gFindHitIndex));
        counter.replace(QStringLiteral("%f"), QString::number(m_state.lastSearch.gFindHitCount));
        lblSearch->setText(counter);
    } else {
        fitWindow(false);
    }
    setWindowTitle(QStringLiteral("Edit Item"));
    setRowDialogsEnabled(true);

    // The variables of an item that is not there: no picture, no text.
    intImgOption = int(items::ImageOption::File);
    strImgFile.clear();
    strImageText.clear();
    m_refusedPictureCopy.reset();
    const int code = m_state.selection.gItemCode;
    const auto picture = temporaryPicturePath();
    if (!picture) {
        // The item is not shown, so OK cannot write it over with empty boxes.
        showFailure(picture.error());
    } else if (m_state.catalogue.gDB && positionOnItem(code)) {
        const auto read = items::ReadItemForEditing(*m_state.catalogue.gDB, code, picture.value());
        if (!read) {
            showFailure(read.error());
        } else if (read.value()) {
            const items::ItemEdit &edit = *read.value();
            m_itemCode = code;
            txtName->setText(edit.name);
            txtDetails->setPlainText(edit.details);
            txtPartNo->setText(edit.partNo);
            txtPrice->setText(edit.price);
            intImgOption = int(edit.imageOption);
            strImgFile = edit.imageFile;
            strImageText = edit.itemText;
            m_refusedPictureCopy = edit.refusedPictureCopy;
            // The refusal is shown once per load; OK then receives it with the edit.
            if (m_refusedPictureCopy)
                ui::current().message(items::refusedPictureCopyText(*m_refusedPictureCopy), ui::Icon::Exclamation);
        }
    }
    // Without a row the satellite dialogs would write into whatever row
    // rsItem stands on; OK refuses to write, as the row is gone.
    if (m_itemCode == 0)
        setRowDialogsEnabled(false);
    Form_Activate();
}

// Requery first, so a row added since the recordset was opened (such as a just-inserted item) can
// be found. True only when the search succeeds and lands on a match; false also without rsItem.
bool frmEditItem::positionOnItem(int code)
{
    if (!m_state.catalogue.rsItem)
        return false;
    m_state.catalogue.rsItem->requery();
    return m_state.catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {code})
        && !m_state.catalogue.rsItem->noMatch();
}

// For a stored picture strImgFile is the temporary copy, so the same load serves both options.
void frmEditItem::Form_Activate()
{
    const bool hasPicture = intImgOption != int(items::ImageOption::None);
    if (hasPicture)
        imgItemImage->loadFile(strImgFile);
    else
        imgItemImage->clearPicture();
    // Edit Image is enabled only when the item has a picture of either kind.
    cmdEditImage->setEnabled(hasPicture);
}

// Only the three dialogs that write into the row; Image and Text write into the variables and stay
// usable without a row.
void frmEditItem::setRowDialogsEnabled(bool enabled)
{
    cmdHTMLSearchInfo->setEnabled(enabled);
    cmdMultimediaData->setEnabled(enabled);
    cmdOrderInformation->setEnabled(enabled);
}

// activate() makes the layout take in the row's new visibility before it is measured. The size is
// the largest of design, minimum and hint, e.g. 4980 × 6185 twips without the search row, then
// fixed so it cannot be resized.
void frmEditItem::fitWindow(bool withSearchRow)
{
    m_searchRow->setVisible(withSearchRow);
    layout()->activate();
    const QSize design(pixelsOfTwips(kDesignWidth), pixelsOfTwips(withSearchRow ? kDesignHeight : kHeightWithoutSearch));
    const QSize size = design.expandedTo(layout()->totalMinimumSize()).expandedTo(layout()->totalSizeHint());
    setFixedSize(size);
}

void frmEditItem::cmdOK_Click()
{
    // Without a database OK does nothing and the window stays open.
    if (!m_state.catalogue.gDB)
        return;
    items::ItemEdit edit;
    edit.name = txtName->text();
    edit.details = txtDetails->toPlainText();
    edit.partNo = txtPartNo->text();
    // An empty price is saved as 0, and the box shows the 0.
    if (txtPrice->text().trimmed().isEmpty())
        txtPrice->setText(QStringLiteral("0"));
    edit.price = txtPrice->text();
    edit.imageOption = items::ImageOption(intImgOption);
    edit.imageFile = strImgFile;
    edit.itemText = strImageText;
    edit.refusedPictureCopy = m_refusedPictureCopy;

    // A missing temporary path fails the save like any other error; the busy cursor covers only
    // the write.
    const Result<items::ItemSaved> saved = [&]() -> Result<items::ItemSaved> {
        const auto picture = temporaryPicturePath();
        if (!picture)
            return picture.error();
        ui::BusyCursor busy;
        // A new item goes into the category currently selected.
        return isNew ? items::InsertItem(*m_state.catalogue.gDB, m_state.selection.gCategoryCode, edit, picture.value())
                     : items::SaveItem(*m_state.catalogue.gDB, m_itemCode, edit, picture.value());
    }();
    if (!saved) {
        // Nothing of the row was written; the boxes keep what was typed.
        showFailure(saved.error());
        return;
    }
    // Both modes record the written row, so a following Finish saves the same code.
    m_itemCode = saved->code;
    m_state.selection.gItemCode = saved->code;
    m_state.selection.gImageFile = saved->picturePath;
    // The box takes the price text the save returns.
    txtPrice->setText(saved->priceText);

    if (!isNew) {
        // The save made or emptied the thumbnail; the explorer's list shows it.
        if (saved->thumbnailError)
            ui::current().message(QStringLiteral("Error:") + saved->thumbnailError->description, ui::Icon::Critical);
        // Tree1_Click refreshes the explorer's view when the save changed what its list shows.
        if (saved->listChanged)
            Tree1_Click(m_state.explorerLink);
        accept();
        return;
    }

    // The new row exists: the dialog edits it from now on, and the dialogs
    // that write straight into the row can be used on it.
    isNew = false;
    cmdOK->setText(QStringLiteral("&Finish"));
    // Puts rsItem on the new row, so the dialogs enabled next write into it.
    positionOnItem(saved->code);
    setRowDialogsEnabled(true);
    Form_Activate();
}

void frmEditItem::cmdImage_Click()
{
    // The selection gets the editor's path before the dialog is made from it.
    m_state.selection.gImageFile = strImgFile;
    frmImageDetails dialog(m_state.selection, m_state.images, m_state.remembered, this);
    dialog.setPicture(intImgOption, strImgFile);
    // The variables change only when the dialog is accepted; the picture is redrawn either way.
    if (dialog.exec() == QDialog::Accepted) {
        intImgOption = dialog.intImgOption();
        strImgFile = dialog.strImgFile();
    }
    Form_Activate();
}

void frmEditItem::cmdText_Click()
{
    frmImageText dialog(this);
    dialog.bWelcomeText = false;
    dialog.setText(strImageText);
    // Cancel leaves the item text as it was.
    if (dialog.exec() == QDialog::Accepted)
        strImageText = dialog.text();
    Form_Activate();
}

void frmEditItem::cmdHTMLSearchInfo_Click()
{
    // The dialog writes the row rsItem stands on, where Form_Load or OK positioned it.
    if (!m_state.catalogue.rsItem)
        return;
    frmHTMLSearchInfo dialog(*m_state.catalogue.rsItem, this);
    dialog.exec();
    Form_Activate();
}

void frmEditItem::cmdOrderInformation_Click()
{
    // The button is disabled while m_itemCode is 0, so this gets a found row's code.
    ShowOrderInformation(m_state.catalogue, m_itemCode, this);
    Form_Activate();
}

void frmEditItem::cmdMultimediaData_Click()
{
    frmMultimediaData dialog(m_state.catalogue, this);
    dialog.exec();
    Form_Activate();
}

void frmEditItem::cmdEditImage_Click()
{
    switch (items::ImageOption(intImgOption)) {
    case items::ImageOption::None:
        ui::current().message(QStringLiteral("There is no associated Image with this Item.\n"
                                             "If you want to associate an image with this Item,\n"
                                             "Please goto Edit Item and click on Image File button"),
                              ui::Icon::Information);
        return;
    // A stored picture is edited only while rsItem stands on a row, and the editor gets the
    // stored-picture marker as its caption instead of a path.
    case items::ImageOption::Database:
        if (m_state.catalogue.rsItem && m_state.catalogue.rsItem->noMatch())
            return;
        editPicture(catalogue::kStoredPictureMarker);
        break;
    case items::ImageOption::File:
        // A file picture is edited with its path as the caption.
        editPicture(strImgFile);
        break;
    }
    Form_Activate();
}

// The image editor, storing into the item's row once it exists; while a new
// item has no row yet, the item editor's own OK stores the picture.
void frmEditItem::editPicture(const QString &caption)
{
    // Code 0 while the item is new, so nothing is stored into a row.
    EditItemPicture(m_state, this, isNew ? 0 : m_itemCode, strImgFile, caption);
}

void frmEditItem::stepSearch(SearchStep step)
{
    // Closes without saving; the search moves on and opens the editor again.
    m_step = step;
    // reject, not accept, so the search loop reads m_step after exec returns.
    reject();
}

void frmEditItem::done(int result)
{
    // Openers must set the modes before every exec; ShowResults does so before each match.
    isNew = false;
    isSearch = false;
    removeTemporaryPicture();
    QDialog::done(result);
}

bool frmEditItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDetails) {
        // Enter makes a new line in the details box, so OK is not the
        // default button while the box has the focus.
        if (event->type() == QEvent::FocusIn)
            cmdOK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdOK->setDefault(true);
    }
    // The event is passed on, so the box still receives its focus events.
    return QDialog::eventFilter(watched, event);
}

void frmEditItem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as un-minimizing, keep where the window is; only shows from code
    // centre it.
    if (event->spontaneous())
        return;
    CentreOnScreen(this);
}

frmEditItem &ItemEditorOf(BuilderState &state, QWidget *owner)
{
    // Found by object name among direct children only, so each owner has at most one editor.
    auto *editor = owner->findChild<frmEditItem *>(QStringLiteral("frmEditItem"), Qt::FindDirectChildrenOnly);
    if (!editor)
        editor = new frmEditItem(state, owner);
    return *editor;
}

} // namespace kv
