/*
 * Edits the items of one category in a five-page dialog driven by a WizardEngine, which calls
 * setUpPage for each page shown and loadSelectedItem on leaving page 0. loadSelectedItem copies
 * the item's row and order data into the boxes and keeps m_itemCode, m_discountCode and
 * m_refusedPictureCopy for Finish. Finish checks price and shipping, then writes the item, its
 * order information and its web search fields, in that order. New Item and Delete Item change rows
 * at once and send the engine back to page 0, whose setup refills the list. A stored picture is
 * edited through one temporary file, which done deletes.
 */
#include "builder/items/frmItemWizard.h"

#include "builder/items/HtmlSearchRecords.h"
#include "builder/items/ItemRecords.h"
#include "builder/items/OrderInformation.h"
#include "builder/items/frmImageBrowser.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/RtfText.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/TextColumns.h"
#include "platform/AppPaths.h"
#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"
#include "platform/widgets/WizardEngine.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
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

// Help topic number used both by the Help button and as the dialog's help context.
constexpr int kHelpTopic = 4443;
constexpr int kNameLength = catalogue::kItemNameLength;
constexpr int kNumberLength = catalogue::kNumberBoxLength;

// The price and shipping boxes: number boxes (MakeNumberBox), right-aligned.
// What they let through may still be no number ("1.2.3", "."), which Finish
// refuses.
QLineEdit *numberBox(const char *name)
{
    QLineEdit *box = textBox(name, kNumberLength);
    box->setAlignment(Qt::AlignRight);
    MakeNumberBox(box, {});
    return box;
}

QLabel *label(const QString &caption, QWidget *buddy)
{
    auto *l = PlainLabel(caption);
    l->setBuddy(buddy);
    return l;
}

// Each page is a frame named after its index, so page(2) is found as frameWizard2.
QFrame *page(int index)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("frameWizard%1").arg(index));
    QSizePolicy policy = frame->sizePolicy();
    // A hidden page keeps its room: the window keeps one size page after page.
    policy.setRetainSizeWhenHidden(true);
    frame->setSizePolicy(policy);
    return frame;
}

// Puts `rs` on the row `code`, reading the table again when the row came
// after the set was read. False when there is no such row.
bool positionOn(db::Recordset *rs, int code)
{
    if (!rs)
        return false;
    // Already on the row: no search and no requery.
    if (rs->hasCurrent() && rs->value(QStringLiteral("Code")).toInt() == code)
        return true;
    // findFirst reports failures; whether a row matched is noMatch().
    if (rs->findFirst(QStringLiteral("Code = ?"), {code}) && !rs->noMatch())
        return true;
    // Requery picks up rows added since the set was read; the search is then tried once more, and
    // its answer is final.
    rs->requery();
    return rs->findFirst(QStringLiteral("Code = ?"), {code}) && !rs->noMatch();
}

void showError(const Error &error)
{
    // The description is appended to "Error:" with no space between them.
    ui::current().message(QStringLiteral("Error:") + error.description, ui::Icon::Critical);
}

} // namespace

frmItemWizard::frmItemWizard(BuilderState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmItemWizard"));
    setWindowTitle(QStringLiteral("Item Wizard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The page order here is the step order. The buttons must exist before layOut places them, and
    // startEngine comes last, once every control its callbacks touch exists.
    frameWizard = {pickItemPage(), detailsPage(), picturePage(), textPage(), webPageDataPage()};
    buildButtons();
    layOut();
    connectSignals();
    startEngine();
}

// Page 0: pick, create or delete an item.
QFrame *frmItemWizard::pickItemPage()
{
    QFrame *p = page(0);
    cmbSelectItem = new QComboBox;
    cmbSelectItem->setObjectName(QStringLiteral("cmbSelectItem"));
    // Not editable: the selection is always an entry of the list, and each entry carries its item
    // code.
    cmbSelectItem->setEditable(false);
    cmdNewItem = commandButton(QStringLiteral("&New Item"), "cmdNewItem");
    cmdDeleteItem = commandButton(QStringLiteral("&Delete Item"), "cmdDeleteItem");
    auto *l = new QVBoxLayout(p);
    l->addWidget(PlainLabel(QStringLiteral("Use this Wizard to Create/Edit/Delete Items")));
    l->addWidget(label(QStringLiteral("Select Item To Edit"), cmbSelectItem));
    l->addWidget(cmbSelectItem);
    auto *row = new QHBoxLayout;
    row->addWidget(cmdNewItem);
    row->addWidget(cmdDeleteItem);
    row->addStretch();
    l->addLayout(row);
    l->addStretch();
    return p;
}

// Page 1: the item's details.
QFrame *frmItemWizard::detailsPage()
{
    QFrame *p = page(1);
    txtItemName = textBox("txtItemName", kNameLength);
    txtPartNo = textBox("txtPartNo", kNameLength);
    txtPrice = numberBox("txtPrice");
    txtShipping = numberBox("txtShipping");
    txtItemDetails = multiLineBox("txtItemDetails");
    auto *l = new QFormLayout(p);
    l->addRow(label(QStringLiteral("&Item Name :"), txtItemName), txtItemName);
    l->addRow(label(QStringLiteral("Item &No:"), txtPartNo), txtPartNo);
    l->addRow(label(QStringLiteral("Item &Price :"), txtPrice), txtPrice);
    l->addRow(label(QStringLiteral("&Shipping Cost :"), txtShipping), txtShipping);
    l->addRow(label(QStringLiteral("Item &Details :"), txtItemDetails), txtItemDetails);
    // Entering the name, item number, price or shipping box selects its text.
    for (QLineEdit *box : {txtItemName, txtPartNo, txtPrice, txtShipping})
        SelectAllOnFocus(box);
    return p;
}

// Page 2: the picture.
QFrame *frmItemWizard::picturePage()
{
    QFrame *p = page(2);
    // The path box takes up to 32767 characters and is read-only, so the path changes only through
    // Item Image or by loading an item.
    txtItemImage = textBox("txtItemImage", 32767);
    txtItemImage->setReadOnly(true);
    cmdItemImage = commandButton(QStringLiteral("&Item Image"), "cmdItemImage");
    picItemImage = new PictureBox;
    picItemImage->setObjectName(QStringLiteral("picItemImage"));
    // 3000 by 2250 twips keeps the picture area at 4:3.
    picItemImage->setMinimumSize(pixelsOfTwips(3000), pixelsOfTwips(2250));
    auto *l = new QVBoxLayout(p);
    auto *row = new QHBoxLayout;
    row->addWidget(txtItemImage, 1);
    row->addWidget(cmdItemImage);
    l->addLayout(row);
    l->addWidget(picItemImage, 1);
    return p;
}

// Page 3: the item text.
QFrame *frmItemWizard::textPage()
{
    QFrame *p = page(3);
    txtItemText = new PlainPasteTextEdit;
    txtItemText->setObjectName(QStringLiteral("txtItemText"));
    // Rich text pasted or dropped in arrives as plain text, matching the toPlainText that Finish
    // reads.
    txtItemText->setAcceptRichText(false);
    cmdImportText = commandButton(QStringLiteral("&Import Text File"), "cmdImportText");
    auto *l = new QVBoxLayout(p);
    l->addWidget(txtItemText, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdImportText);
    l->addLayout(row);
    return p;
}

// Page 4: the web page search data.
QFrame *frmItemWizard::webPageDataPage()
{
    QFrame *p = page(4);
    txtHTMLPageTitle = textBox("txtHTMLPageTitle", items::kHtmlTitleLength);
    txtHTMLPageDesc = multiLineBox("txtHTMLPageDesc");
    txtHTMLPageKeywords = textBox("txtHTMLPageKeywords", items::kHtmlKeywordsLength);
    auto *l = new QFormLayout(p);
    l->addRow(label(QStringLiteral("HTML &Page Title :"), txtHTMLPageTitle), txtHTMLPageTitle);
    l->addRow(label(QStringLiteral("HTML Page &Description :"), txtHTMLPageDesc), txtHTMLPageDesc);
    l->addRow(label(QStringLiteral("HTML Page &Keywords :"), txtHTMLPageKeywords), txtHTMLPageKeywords);
    return p;
}

void frmItemWizard::buildButtons()
{
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    cmdBack = commandButton(QStringLiteral("< &Back"), "cmdBack");
    cmdNext = commandButton(QStringLiteral("&Next >"), "cmdNext");
    cmdFinish = commandButton(QStringLiteral("&Finish"), "cmdFinish");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
}

void frmItemWizard::layOut()
{
    auto *stack = new QGridLayout;
    // All pages share cell (0, 0) of one grid, one above another. Because hidden pages keep their
    // room, the grid is sized for the largest page.
    for (QWidget *p : frameWizard)
        stack->addWidget(p, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    for (QPushButton *b : {cmdBack, cmdNext, cmdFinish, cmdCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    const int margin = pixelsOfTwips(180);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addLayout(stack, 1);
    layout->addLayout(buttons);
    setMinimumWidth(pixelsOfTwips(7200));
    Shape1 = new BorderShape(this, 2);
}

void frmItemWizard::connectSignals()
{
    connect(cmdNewItem, &QPushButton::clicked, this, &frmItemWizard::cmdNewItem_Click);
    connect(cmdDeleteItem, &QPushButton::clicked, this, &frmItemWizard::cmdDeleteItem_Click);
    connect(cmdItemImage, &QPushButton::clicked, this, &frmItemWizard::cmdItemImage_Click);
    connect(cmdImportText, &QPushButton::clicked, this, &frmItemWizard::cmdImportText_Click);
    connect(cmdFinish, &QPushButton::clicked, this, &frmItemWizard::cmdFinish_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    // Any change of the path text, whether set by loading or by browsing, redraws the picture
    // view.
    connect(txtItemImage, &QLineEdit::textChanged, this, &frmItemWizard::showPicture);
    // The description box holds at most 255 characters, as the field does.
    connect(txtHTMLPageDesc, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtHTMLPageDesc->toPlainText();
        // setPlainText emits textChanged again, but the shortened text passes this test, so the
        // handler runs at most twice. Pasting 300 characters keeps the first 255.
        if (text.size() > items::kHtmlDescriptionLength)
            txtHTMLPageDesc->setPlainText(text.left(items::kHtmlDescriptionLength));
    });
}

void frmItemWizard::startEngine()
{
    SetHelpContext(this, kHelpTopic);
    // The engine gets the pages and the Back, Next and Finish buttons. pageSetUp receives the page
    // index, and leaveFirstPage asks loadSelectedItem whether page 0 may be left.
    m_engine = new WizardEngine(this, frameWizard, cmdBack, cmdNext, cmdFinish, nullptr);
    m_engine->pageSetUp = [this](int p) { setUpPage(p); };
    m_engine->leaveFirstPage = [this] { return loadSelectedItem(); };
    m_engine->start();
}

frmItemWizard::~frmItemWizard() = default;

Result<QString> frmItemWizard::temporaryPicturePath()
{
    // A failure to find the temporary folder passes its error to the caller.
    const auto folder = AppPaths::tempFolder();
    if (!folder)
        return folder.error();
    // The file name is fixed, so loading, showPicture, Finish and done all work on the same file.
    return QDir(folder.value()).filePath(QStringLiteral("ItemWizardTemp.jpg"));
}

void frmItemWizard::initializeFrames(int Index, bool isIncrement)
{
    // Forwarded to the engine. New Item and Delete Item call it with page 0 to refill the list.
    m_engine->initializeFrames(Index, isIncrement);
}

int frmItemWizard::step() const
{
    return m_engine->step();
}

void frmItemWizard::fillItemList()
{
    // Cleared before the database check, so with no database the list stays empty.
    cmbSelectItem->clear();
    if (!m_state.catalogue.gDB)
        return;
    // No sort: the rows come in the order they were added, so a new item is last.
    auto rs = m_state.catalogue.gDB->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ?"),
                                                   {m_state.selection.gCategoryCode}, db::RecordsetType::Snapshot);
    if (!rs) {
        showError(m_state.catalogue.gDB->lastError());
        return;
    }
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        cmbSelectItem->addItem(rs->text(QStringLiteral("ItemName")), rs->value(QStringLiteral("Code")).toInt());
}

void frmItemWizard::setUpPage(int index)
{
    switch (index) {
    case 0: {
        // Read before fillItemList clears the list. Example: on index 3 of five entries (0 to 4),
        // deleting that item leaves four entries, and index 3 now selects the item that followed
        // it. On index 4 the same deletion puts the index out of range, so index 0 stays selected.
        const int remembered = cmbSelectItem->count() > 0 ? cmbSelectItem->currentIndex() : 0;
        setWindowTitle(QStringLiteral("Item Wizard"));
        fillItemList();
        if (cmbSelectItem->count() == 0)
            return;
        cmbSelectItem->setCurrentIndex(0);
        if (remembered >= 0 && remembered < cmbSelectItem->count()) {
            cmbSelectItem->setCurrentIndex(remembered);
            // The shared set follows the selection. Its false result, for a row gone missing, is
            // ignored here and caught later by loadSelectedItem.
            positionOn(m_state.catalogue.rsItem.get(), cmbSelectItem->currentData().toInt());
        }
        break;
    }
    case 1:
        setWindowTitle(QStringLiteral("Item Wizard - Item Details"));
        // A name already loaded or typed is kept; only an empty box takes the list's text.
        if (txtItemName->text().isEmpty())
            txtItemName->setText(cmbSelectItem->currentText());
        txtItemName->setFocus();
        break;
    case 2:
        setWindowTitle(QStringLiteral("Item Wizard - Item Image"));
        cmdItemImage->setFocus();
        break;
    case 3:
        setWindowTitle(QStringLiteral("Item Wizard - Item Text"));
        txtItemText->setFocus();
        break;
    default:
        break;
    }
}

// Next on page 0: the selected item's fields fill the boxes, afresh from the
// database each time, so edits not saved with Finish are dropped.
bool frmItemWizard::loadSelectedItem()
{
    // An empty list has empty current text, so Next there shows this message.
    if (cmbSelectItem->currentText().isEmpty()) {
        ui::current().message(QStringLiteral("Please Select Item"), ui::Icon::Critical);
        cmbSelectItem->setFocus();
        return false;
    }
    const int code = cmbSelectItem->currentData().toInt();
    if (!m_state.catalogue.gDB)
        return false;
    // The temporary path is needed before reading, since ReadItemForEditing is given it for the
    // stored picture's copy.
    const auto picture = temporaryPicturePath();
    if (!picture) {
        showError(picture.error());
        return false;
    }
    const auto edit = items::ReadItemForEditing(*m_state.catalogue.gDB, code, picture.value());
    const auto order = catalogue::ReadOrderInformation(*m_state.catalogue.gDB, code);
    // An outer failure is a read error. When both reads fail, the item read's error is the one
    // shown.
    if (!edit || !order) {
        showError(!edit ? edit.error() : order.error());
        return false;
    }
    // The shared set is read again: the record rules write through the
    // database, past the rows the set holds.
    if (m_state.catalogue.rsItem)
        m_state.catalogue.rsItem->requery();
    if (!edit.value() || !order.value() || !positionOn(m_state.catalogue.rsItem.get(), code)) {
        // Deleted behind the wizard's back: the list shows what is left.
        ui::current().message(QStringLiteral("Please Select Item"), ui::Icon::Critical);
        // Going back to page 0 refills the list before false is returned to the engine.
        initializeFrames(0, true);
        return false;
    }
    const items::ItemEdit &item = *edit.value();
    // Read from rsItem, which positionOn has just placed on this item's row.
    const catalogue::WebSearchFields web = items::ReadHtmlSearchData(*m_state.catalogue.rsItem);
    m_itemCode = code;
    // Finish writes this discount code back unchanged along with the new shipping text.
    m_discountCode = order.value()->discountCode;
    m_refusedPictureCopy = item.refusedPictureCopy;
    if (m_refusedPictureCopy)
        ui::current().message(items::refusedPictureCopyText(*m_refusedPictureCopy), ui::Icon::Exclamation);
    txtItemName->setText(item.name);
    txtItemDetails->setPlainText(item.details);
    txtPartNo->setText(item.partNo);
    txtPrice->setText(item.price);
    txtShipping->setText(order.value()->shippingText);
    txtItemImage->setText(items::ImagePathText(item.imageOption, item.imageFile));
    // Called directly as well: the temporary copy has just been rewritten even when the path text
    // stays the same marker, and unchanged text may raise no textChanged.
    showPicture();
    txtHTMLPageTitle->setText(web.title);
    txtHTMLPageDesc->setPlainText(web.description);
    txtHTMLPageKeywords->setText(web.keywords);
    txtItemText->setPlainText(item.itemText);
    return true;
}

// The picture view shows the file the path box names; a stored picture is
// shown from its temporary copy, and a marker or a missing file shows none.
void frmItemWizard::showPicture()
{
    const QString text = txtItemImage->text();
    const auto picture = temporaryPicturePath();
    // Example: the stored-picture marker with a temporary folder loads the copy. The same marker
    // with no folder, an empty box, the no-picture marker or a path to no file clears the view.
    // Any other existing path is loaded as it is.
    if (text == catalogue::kStoredPictureMarker && picture)
        picItemImage->loadFile(picture.value());
    else if (text == catalogue::kStoredPictureMarker || text.isEmpty() || text == catalogue::kNoPictureMarker
             || !QFile::exists(text))
        picItemImage->clearPicture();
    else
        picItemImage->loadFile(text);
}

void frmItemWizard::cmdNewItem_Click()
{
    // The wizard itself is passed so the new-item dialog can send it back to page 0 after
    // creating.
    frmWNewItem dialog(m_state.catalogue, m_state.selection, m_state.explorerLink, this, this);
    dialog.exec();
    // The last entry is selected whether or not an item was created. After a creation, the
    // unsorted list ends with the new item.
    if (cmbSelectItem->count() > 0)
        cmbSelectItem->setCurrentIndex(cmbSelectItem->count() - 1);
}

void frmItemWizard::cmdDeleteItem_Click()
{
    if (cmbSelectItem->currentText().isEmpty())
        return;
    // Any answer but Yes leaves the item in place.
    if (ui::current().ask(QStringLiteral("Are You Sure You Want to Delete Item?"), ui::Buttons::YesNo,
                          ui::Icon::Question, QStringLiteral("Delete Item")) != ui::Answer::Yes)
        return;
    // Read afresh: the row may have gone since the set was read.
    db::Recordset *rs = m_state.catalogue.rsItem.get();
    // Short-circuit order: a missing set, a failed requery, a failed search or no match all end in
    // the same Can't Delete message.
    if (!rs || !rs->requery() || !rs->findFirst(QStringLiteral("Code = ?"), {cmbSelectItem->currentData()})
        || rs->noMatch()) {
        ui::current().message(QStringLiteral("Can't Delete"), ui::Icon::Critical, QStringLiteral("Delete Error"));
        return;
    }
    if (!rs->remove()) {
        showError(rs->lastError());
        return;
    }
    // The set is read again without the removed row, and page 0 refills the list, where the
    // remembered index then falls on the next item.
    rs->requery();
    initializeFrames(0, true);
}

void frmItemWizard::cmdItemImage_Click()
{
    // The browser leaves its choice in gImageFile. A non-empty choice becomes the path, and that
    // change redraws the picture.
    ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, this);
    if (!m_state.selection.gImageFile.isEmpty())
        txtItemImage->setText(m_state.selection.gImageFile);
}

void frmItemWizard::cmdImportText_Click()
{
    // A file that cannot be read ends the import silently.
    if (const std::optional<ImportedTextFile> imported = ImportTextFile())
        txtItemText->setPlainText(imported->text);
}

void frmItemWizard::cmdFinish_Click()
{
    // m_itemCode stays 0 until an item has been loaded, so Finish before the first Next writes
    // nothing.
    if (!m_state.catalogue.gDB || m_itemCode == 0)
        return;
    db::Database &db = *m_state.catalogue.gDB;
    // A price or shipping cost that is no number is refused before anything
    // is written; the wizard stays open with the row as it was.
    if (!items::PriceFromText(txtPrice->text())) {
        ui::current().message(items::priceNotNumberError(txtPrice->text()).description, ui::Icon::Information);
        return;
    }
    if (!items::ShippingFromText(txtShipping->text())) {
        ui::current().message(items::shippingNotNumberError(txtShipping->text()).description, ui::Icon::Information);
        return;
    }

    const auto picture = temporaryPicturePath();
    if (!picture) {
        showError(picture.error());
        return;
    }
    items::ItemEdit edit;
    edit.name = txtItemName->text();
    edit.details = txtItemDetails->toPlainText();
    edit.partNo = txtPartNo->text();
    edit.price = txtPrice->text();
    edit.itemText = txtItemText->toPlainText();
    const QString path = txtItemImage->text();
    // Path text decides the picture source. The stored marker keeps the picture in the database
    // from the temporary copy, honouring a refused copy. The no-picture marker stores none. Any
    // other text is taken as a file path.
    if (path == catalogue::kStoredPictureMarker) {
        edit.imageOption = items::ImageOption::Database;
        edit.imageFile = picture.value();
        edit.refusedPictureCopy = m_refusedPictureCopy;
    } else if (path == catalogue::kNoPictureMarker) {
        edit.imageOption = items::ImageOption::None;
    } else {
        edit.imageOption = items::ImageOption::File;
        edit.imageFile = path;
    }

    // The steps write one after another. A failure shows its error and stops Finish, with the
    // earlier steps already written and the dialog still open.
    const auto saved = items::SaveItem(db, m_itemCode, edit, picture.value());
    if (!saved) {
        showError(saved.error());
        return;
    }
    if (const auto order = items::StoreOrderInformation(db, m_itemCode, txtShipping->text(), m_discountCode); !order) {
        showError(order.error());
        return;
    }
    db::Recordset *rs = m_state.catalogue.rsItem.get();
    if (rs) {
        // The set holds the row as it was read: read it again before its
        // web fields are written, so the save above is not undone.
        rs->requery();
        // If the row cannot be found, the web fields are skipped without a message and Finish goes
        // on.
        if (positionOn(rs, m_itemCode)) {
            const catalogue::WebSearchFields web{txtHTMLPageTitle->text(), txtHTMLPageDesc->toPlainText(),
                                            txtHTMLPageKeywords->text()};
            if (const auto stored = items::StoreHtmlSearchData(*rs, web); !stored) {
                showError(stored.error());
                return;
            }
        }
    }
    // The saved picture path and item code go to the shared selection.
    m_state.selection.gImageFile = saved->picturePath;
    m_state.selection.gItemCode = saved->code;
    // A thumbnail error is only reported: the item is already saved and the dialog still closes.
    if (saved->thumbnailError)
        showError(*saved->thumbnailError);
    // The explorer tree is redrawn only when SaveItem reports that the list changed.
    if (saved->listChanged)
        Tree1_Click(m_state.explorerLink);
    accept();
}

void frmItemWizard::done(int result)
{
    // A copy that cannot be removed stays in the private folder, which goes
    // when the program ends.
    if (const auto picture = temporaryPicturePath())
        static_cast<void>(DeleteFileIfExists(picture.value()));
    // done runs for accept and reject alike, so the temporary copy is removed and the explorer
    // refreshed however the wizard closes.
    RefreshExplorer(m_state.explorerLink, true, false);
    QDialog::done(result);
}

void frmItemWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Centring only on the program's own show leaves a window the user moved where it is.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

// ---------------------------------------------------------------------------

frmWNewItem::frmWNewItem(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, frmItemWizard *wizard,
                         QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_selection(selection), m_link(link), m_wizard(wizard)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmWNewItem"));
    setWindowTitle(QStringLiteral("New Item"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtItemName = textBox("txtItemName", kNameLength);
    // Default name. The box is not cleared, so pressing Create at once makes an item named
    // Untitled.
    txtItemName->setText(QStringLiteral("Untitled"));
    cmdCreate = commandButton(QStringLiteral("Create"), "cmdCreate");
    cmdCancel = commandButton(QStringLiteral("Cancel"), "cmdCancel");
    // Default button: Enter in the name box creates the item.
    cmdCreate->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    const int margin = pixelsOfTwips(180);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(label(QStringLiteral("Item &Name :"), txtItemName));
    layout->addWidget(txtItemName);
    layout->addLayout(buttons);
    Shape1 = new BorderShape(this, 2);

    connect(cmdCreate, &QPushButton::clicked, this, &frmWNewItem::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmWNewItem::cmdCreate_Click()
{
    if (!m_catalogue.gDB)
        return;
    // An empty name is accepted and names may repeat; the item has no
    // picture and no price until the wizard's Finish gives it some.
    items::ItemEdit edit = items::NewItemEdit();
    edit.name = txtItemName->text();
    const auto created = items::InsertItem(*m_catalogue.gDB, m_selection.gCategoryCode, edit, QString());
    if (!created) {
        showError(created.error());
        return;
    }
    // The set is read again so the new row is in it before the tree and the wizard's list are
    // refreshed.
    if (m_catalogue.rsItem)
        m_catalogue.rsItem->requery();
    Tree1_Click(m_link);
    // Going back to page 0 refills the wizard's list, so when exec returns, cmdNewItem_Click can
    // select the new last entry.
    m_wizard->initializeFrames(0, true);
    accept();
}

void ShowItemWizard(BuilderState &state, QWidget *parent)
{
    // Without an open database no wizard is shown.
    if (!state.catalogue.gDB)
        return;
    frmItemWizard wizard(state, parent);
    wizard.exec();
}

} // namespace kv
