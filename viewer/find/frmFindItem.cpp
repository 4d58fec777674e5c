/*
 * Builds the search dialog from its design rectangles in twips, taking the text box and the check
 * boxes from the shared FindItemFields, then sets the tab order and wires the commands. Search
 * keeps the built criteria and accepts only when they are non-empty. Cancel and Esc reject, which
 * leaves the criteria empty.
 */
#include "viewer/find/frmFindItem.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace kv::viewer {

namespace {

// Places `w` at its design rectangle in twips, widened when its text needs more.
void place(QWidget *w, int left, int top, int width, int height)
{
    // The height stays as designed, but the width grows to the size hint: for example, a 735-twip
    // box whose caption needs more room is widened to fit.
    const int px = std::max(pixelsOfTwips(width), w->sizeHint().width());
    w->setGeometry(pixelsOfTwips(left), pixelsOfTwips(top), px, pixelsOfTwips(height));
}

QCheckBox *box(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

frmFindItem::frmFindItem(const QString &title, QWidget *parent)
    : QDialog(parent)
    , Search(new QGroupBox(QStringLiteral("Search"), this))
    , m_title(title)
    , m_fields(this, Search, {QStringLiteral("&Name"), QStringLiteral("&Item No."), QStringLiteral("&Price"),
                              QStringLiteral("&Details"), QStringLiteral("&Text")},
               box)
{
    setObjectName(QStringLiteral("frmFindItem"));
    setWindowTitle(QStringLiteral("Find Item(s)"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    buildControls();
    placeControls();
    setTabOrders();
    connectCommands();
    txtFind->setFocus();
}

// The text and its caption, the two buttons, and the shared fields' boxes.
void frmFindItem::buildControls()
{
    txtFind = m_fields.txtFind;
    lblFind = PlainLabel(QStringLiteral("&Find:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    lblFind->setBuddy(txtFind);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    // Search's enabled state now follows the shared fields, and cmdSearch_Click checks that state.
    m_fields.enableWhileText(cmdSearch);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter pressing the default Search button even while Cancel has the focus.
    cmdCancel->setAutoDefault(false);
    Search->setObjectName(QStringLiteral("Search"));
    chkName = m_fields.chkName;
    chkDetails = m_fields.chkDetails;
    chkText = m_fields.chkText;
    chkPrice = m_fields.chkPrice;
    chkPartNo = m_fields.chkPartNo;
}

void frmFindItem::placeControls()
{
    place(lblFind, 240, 303, 345, 195);
    place(txtFind, 960, 240, 2535, 320);
    place(cmdSearch, 3600, 240, 975, 360);
    place(cmdCancel, 3600, 840, 975, 360);
    place(Search, 240, 720, 3255, 1095);
    // These rectangles are relative to the Search group box, which holds the boxes.
    place(chkName, 120, 240, 735, 255);
    place(chkDetails, 1200, 240, 855, 255);
    place(chkText, 2280, 240, 615, 255);
    place(chkPrice, 120, 720, 735, 255);
    place(chkPartNo, 1200, 720, 975, 255);
    // The design's client area, wide enough for what the font made wider.
    int right = pixelsOfTwips(4665);
    // Only the top-level controls count here, each given a 90-twip margin; the boxes inside the
    // group box are not measured.
    for (const QWidget *w : std::initializer_list<const QWidget *>{lblFind, txtFind, cmdSearch, cmdCancel, Search})
        right = std::max(right, w->geometry().right() + pixelsOfTwips(90));
    // The height stays at the design's value, and only the width may grow.
    setFixedSize(right, pixelsOfTwips(1920));
}

// The text, Search, the boxes as they stand, Cancel.
void frmFindItem::setTabOrders()
{
    setTabOrder(txtFind, cmdSearch);
    setTabOrder(cmdSearch, chkName);
    setTabOrder(chkName, chkDetails);
    setTabOrder(chkDetails, chkText);
    setTabOrder(chkText, chkPrice);
    setTabOrder(chkPrice, chkPartNo);
    setTabOrder(chkPartNo, cmdCancel);
}

void frmFindItem::connectCommands()
{
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    // Esc, too.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFindItem::showEvent(QShowEvent *event)
{
    // Only a show the program asks for moves the dialog to the corner; a spontaneous show from the
    // window system, such as a restore, leaves it where it is.
    QDialog::showEvent(event);
    // The top left corner of the screen.
    if (!event->spontaneous())
        move(0, 0);
}

catalogue::ItemQuery frmFindItem::BuildQuery() const
{
    return m_fields.query();
}

void frmFindItem::cmdSearch_Click()
{
    // Nothing to search for while the box is empty (a direct call, too).
    if (!cmdSearch->isEnabled())
        return;
    // The criteria are kept even when empty, so criteria() then reports them as empty.
    m_criteria = BuildQuery();
    if (m_criteria.isEmpty()) {
        // The dialog stays open for another try.
        ui::current().message(FindItemFields::noFieldText(), ui::Icon::Critical, m_title);
        return;
    }
    accept();
}

} // namespace kv::viewer
