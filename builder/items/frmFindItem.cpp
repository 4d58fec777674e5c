/*
 * Runs the Find Item(s) dialog and steps the shared item editor through the matches. The text and
 * check boxes in m_fields become an ItemQuery, kept with the hit index and count in
 * LastItemSearch, where the editor reads them for its counter. A search hides the dialog, starts
 * the search on rsItem and loops in ShowResults: the editor opens on the current match, and
 * Previous or Next Item move the search and open it again. The criteria stay in the boxes between
 * searches; reject (Cancel) resets them.
 */
#include "builder/items/frmFindItem.h"

#include "builder/items/frmEditItem.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/ItemSearch.h"
#include "catalogue-db/Numbers.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The topic for both SetHelpContext and the Help button.
constexpr int kHelpTopic = 485;

} // namespace

// m_fields supplies the find box and the five check boxes, with these captions in this order; the
// constructor only takes their pointers and places them.
frmFindItem::frmFindItem(OpenCatalogue &catalogue, Selection &selection, LastItemSearch &lastSearch,
                         frmEditItem &editor, QWidget *parent)
    : QDialog(parent)
    , Frame1(new QGroupBox(QStringLiteral("Search"), this))
    , m_catalogue(catalogue)
    , m_selection(selection)
    , m_lastSearch(lastSearch)
    , m_editor(editor)
    , m_fields(this, Frame1,
               {QStringLiteral("Na&me"), QStringLiteral("It&em No."), QStringLiteral("P&rice"), QStringLiteral("&Details"),
                QStringLiteral("&Text")},
               dialogCheckBox)
{
    setObjectName(QStringLiteral("frmFindItem"));
    setWindowTitle(QStringLiteral("Find Item(s)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplySandColours(this);

    Shape1 = new BorderShape(this, pixelsOfTwips(25), BorderShape::Corners::Rounded);

    txtFind = m_fields.txtFind;
    lblFind = PlainLabel(QStringLiteral("&Find:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    lblFind->setFont(dialogFont());
    lblFind->setBuddy(txtFind);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(dialogFont());
    chkName = m_fields.chkName;
    chkPartNo = m_fields.chkPartNo;
    chkPrice = m_fields.chkPrice;
    chkDetails = m_fields.chkDetails;
    chkText = m_fields.chkText;
    cmdSearch = dialogButton(QStringLiteral("&Search"), "cmdSearch", this);
    cmdSearch->setDefault(true);
    cmdCancel = dialogButton(QStringLiteral("&Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);

    auto *find = new QHBoxLayout;
    find->addWidget(lblFind);
    find->addWidget(txtFind, 1);
    auto *boxes = new QGridLayout(Frame1);
    boxes->addWidget(chkName, 0, 0);
    boxes->addWidget(chkPartNo, 0, 1);
    boxes->addWidget(chkPrice, 0, 2);
    boxes->addWidget(chkDetails, 1, 0);
    boxes->addWidget(chkText, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdSearch, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pixelsOfTwips(150), pixelsOfTwips(120), pixelsOfTwips(150), pixelsOfTwips(120));
    layout->addLayout(find);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    // The design size in twips, grown when the layout needs more.
    const QSize design(pixelsOfTwips(4605), pixelsOfTwips(2580));
    setFixedSize(design.expandedTo(layout->totalSizeHint()));

    m_fields.enableWhileText(cmdSearch);
    connect(cmdSearch, &QPushButton::clicked, this, &frmFindItem::cmdSearch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindItem::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Loaded once here; later resets come from reject.
    Form_Load();
}

// What the window shows when it is loaded: the first Find, or the first
// after Cancel closed it.
void frmFindItem::Form_Load()
{
    SetHelpContext(this, kHelpTopic);
    m_fields.reset();
    // Moves the window back to position 0,0.
    move(0, 0);
}

catalogue::ItemQuery frmFindItem::BuildQuery() const
{
    return m_fields.query();
}

void frmFindItem::cmdSearch_Click()
{
    // The query is kept before it is checked, and the old numbers are zeroed, so no stale counter
    // survives.
    m_lastSearch.gFindCriteria = BuildQuery();
    m_lastSearch.gFindHitIndex = 0;
    m_lastSearch.gFindHitCount = 0;
    // Nothing is checked: the message shows and the dialog stays open for a correction.
    if (m_lastSearch.gFindCriteria.isEmpty()) {
        ui::current().message(FindItemFields::noFieldText(), ui::Icon::Critical);
        return;
    }
    // Hidden, not closed: the text and boxes stay for the next Find.
    hide();
    // Without a database or recordset the dialog is hidden and nothing is searched.
    if (!m_catalogue.gDB || !m_catalogue.rsItem)
        return;
    catalogue::ItemSearchState search{m_lastSearch.gFindCriteria, 0, 0};
    const Result<bool> started = catalogue::startItemSearch(*m_catalogue.gDB, *m_catalogue.rsItem, search.query,
                                                            search);
    // The counts are copied back even when the start failed, so they match what the search
    // reached.
    m_lastSearch.gFindHitCount = search.hitCount;
    m_lastSearch.gFindHitIndex = search.hitIndex;
    if (!started) {
        ui::current().message(QStringLiteral("Error:") + started.error().description, ui::Icon::Critical);
        return;
    }
    ShowResults();
}

void frmFindItem::ShowResults()
{
    // The editor's Previous Item and Next Item close it; the search moves to
    // that match and opens the editor again, until it is closed otherwise.
    for (;;) {
        // No recordset, no match or no current row ends the loop, also after a step that moved off
        // the matches.
        if (!m_catalogue.rsItem || m_catalogue.rsItem->noMatch() || !m_catalogue.rsItem->hasCurrent()) {
            ui::current().message(QStringLiteral("No Items Found"), ui::Icon::Critical);
            return;
        }
        // The editor's Form_Load reads the item named by gItemCode, so it is taken from the
        // current row.
        m_selection.gItemCode = m_catalogue.rsItem->value(QStringLiteral("Code")).toInt();
        // Set before each exec because the editor's done() clears both flags.
        m_editor.isNew = false;
        m_editor.isSearch = true;
        m_editor.exec();

        const frmEditItem::SearchStep step = m_editor.searchStep();
        // OK, Cancel or closing the editor ends the search.
        if (step == frmEditItem::SearchStep::None)
            return;
        // Rebuilt from LastItemSearch each time, since the editor only reads it; the step moves
        // rsItem and updates the index.
        catalogue::ItemSearchState search{m_lastSearch.gFindCriteria, m_lastSearch.gFindHitCount,
                                          m_lastSearch.gFindHitIndex};
        const Result<bool> moved = step == frmEditItem::SearchStep::Next
            ? catalogue::nextItemMatch(*m_catalogue.rsItem, search)
            : catalogue::previousItemMatch(*m_catalogue.rsItem, search);
        if (!moved) {
            ui::current().message(QStringLiteral("Error:") + moved.error().description, ui::Icon::Critical);
            return;
        }
        m_lastSearch.gFindHitCount = search.hitCount;
        m_lastSearch.gFindHitIndex = search.hitIndex;
    }
}

void frmFindItem::reject()
{
    // Closes first, then resets the boxes, so the next Find starts empty.
    QDialog::reject();
    Form_Load();
}

frmFindItem &FindItemOf(BuilderState &state, QWidget *owner)
{
    auto *dialog = owner->findChild<frmFindItem *>(QStringLiteral("frmFindItem"), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new frmFindItem(state.catalogue, state.selection, state.lastSearch, ItemEditorOf(state, owner), owner);
    return *dialog;
}

} // namespace kv
