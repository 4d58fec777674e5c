/*
 * Base class for list-driven wizards. A subclass builds its pages with makeListPage and
 * makeWebPage, then calls startPages last; that adds the button row, creates the WizardEngine and
 * routes its page-setup and leave-first-page calls to the subclass's overrides. m_list is the
 * first page's combo. fillList, selectedCode, takeSelection and confirmDelete all work on it, and
 * takeSelection stores the chosen code in m_code. WizardNameDialog is the base for the small
 * Create dialogs a wizard opens, and it reaches the wizard's state through its pointer.
 */
#include "builder/catalogue/ListWizard.h"

#include "builder/state/BuilderState.h"
#include "builder/catalogue/DialogParts.h"
#include "builder/state/ExplorerLink.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WizardEngine.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace kv {

namespace {

// The decorative picture beside a wizard's first page, painted here rather
// than read from a file: an open catalogue page of items above a stack of
// catalogues, on an evening-blue ground.
QPixmap wizardPicture(qreal pixelRatio)
{
    // The size is logical. With a pixel ratio of 2 the pixmap holds 280 by 500 pixels but is
    // painted in 140 by 250 units, so it stays sharp on dense screens.
    const QSizeF size(140, 250);
    QPixmap pixmap((size * pixelRatio).toSize());
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(28, 54, 128));
    ground.setColorAt(1, QColor(118, 168, 228));
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    // Faint white circles at four fixed spots lighten the gradient ground.
    p.setBrush(QColor(255, 255, 255, 28));
    for (const auto &[x, y, r] : {std::tuple{24.0, 30.0, 18.0}, {112.0, 58.0, 26.0}, {40.0, 120.0, 12.0},
                                  {118.0, 150.0, 9.0}})
        p.drawEllipse(QPointF(x, y), r, r);

    // A catalogue page: four items with their pictures and lines of text.
    p.save();
    p.translate(70, 82);
    // Qt turns positive angles clockwise on screen, so the page tilts six degrees
    // counter-clockwise around its centre at (70, 82).
    p.rotate(-6);
    p.setPen(QPen(QColor(20, 40, 110), 1.2));
    p.setBrush(QColor(250, 248, 238));
    p.drawRoundedRect(QRectF(-44, -52, 88, 104), 3, 3);
    const QColor itemColours[] = {QColor(220, 90, 60), QColor(60, 150, 90), QColor(240, 190, 60),
                                  QColor(70, 110, 200)};
    for (int i = 0; i < 4; ++i) {
        // This lays the items out in a two-by-two grid: i 0 at (-36, -44), 1 at (4, -44), 2 at
        // (-36, 4) and 3 at (4, 4). Each item is a 32 by 24 picture with two text lines below it.
        const qreal x = -36 + (i % 2) * 40;
        const qreal y = -44 + (i / 2) * 48;
        p.setPen(Qt::NoPen);
        p.setBrush(itemColours[i]);
        p.drawRoundedRect(QRectF(x, y, 32, 24), 2, 2);
        p.setPen(QPen(QColor(120, 120, 130), 1.5));
        p.drawLine(QPointF(x, y + 30), QPointF(x + 30, y + 30));
        p.drawLine(QPointF(x, y + 36), QPointF(x + 20, y + 36));
    }
    p.restore();

    // A stack of catalogues.
    const QColor covers[] = {QColor(50, 90, 190), QColor(190, 60, 60), QColor(40, 130, 100)};
    for (int i = 0; i < 3; ++i) {
        // Each cover up the stack is 22 units higher, 3 further right and 6 narrower. For i = 2
        // that gives x 28, y 182 and width 84.
        const QRectF cover(22 + i * 3, 226 - i * 22, 96 - i * 6, 18);
        p.setPen(QPen(QColor(20, 30, 60), 1));
        p.setBrush(covers[i]);
        p.drawRoundedRect(cover, 2, 2);
        p.setBrush(QColor(245, 240, 225));
        p.drawRect(QRectF(cover.right() - 8, cover.top() + 3, 6, cover.height() - 6));
        p.setPen(QPen(QColor(240, 200, 60), 2));
        p.drawLine(QPointF(cover.left() + 10, cover.center().y()), QPointF(cover.left() + 40, cover.center().y()));
    }
    return pixmap;
}

} // namespace

ListWizard::ListWizard(BuilderState &state, QWidget *parent) : QDialog(parent), m_state(state) {}

void ListWizard::initializeFrames(int Index, bool isIncrement)
{
    m_engine->initializeFrames(Index, isIncrement);
}

void ListWizard::done(int result)
{
    // Every close, whether by Finish, Cancel or the window frame, passes through here and
    // refreshes the explorer first.
    RefreshExplorer(m_state.explorerLink, true, false);
    QDialog::done(result);
}

QWidget *ListWizard::makeListPage(const QString &title, const QString &welcomeText, const QString &listLabel,
                                  QComboBox *list, QPushButton *cmdNew, QPushButton *cmdDelete)
{
    // The combo is kept for selectedCode, fillList, takeSelection and confirmDelete.
    m_list = list;
    QWidget *page0 = page("frameWizard0");
    lblWelcome = heading(title, "lblWelcome");
    lblWelcomeText = PlainLabel(welcomeText);
    lblWelcomeText->setObjectName(QStringLiteral("lblWelcomeText"));
    lblSelectCatalog = BuddyLabel(listLabel, list, QStringLiteral("lblSelectCatalog"));
    auto *picture = PlainLabel();
    picture->setObjectName(QStringLiteral("picWizard"));
    // The picture is painted at the window's pixel ratio as it stands when the page is built.
    picture->setPixmap(wizardPicture(devicePixelRatioF()));
    picture->setAlignment(Qt::AlignTop);
    auto *beside = new QHBoxLayout(page0);
    beside->addWidget(picture);
    auto *l = new QVBoxLayout;
    beside->addLayout(l, 1);
    l->addWidget(lblWelcome);
    l->addWidget(lblWelcomeText);
    l->addWidget(lblSelectCatalog);
    l->addWidget(list);
    auto *row = new QHBoxLayout;
    row->addWidget(cmdNew);
    row->addWidget(cmdDelete);
    row->addStretch();
    l->addLayout(row);
    l->addStretch();
    return page0;
}

QWidget *ListWizard::makeWebPage(const char *name, const QString &title)
{
    QWidget *webPage = page(name);
    txtHTMLPageTitle = lineEdit("txtHTMLPageTitle", 40);
    txtHTMLPageDesc = multiLineBox("txtHTMLPageDesc", 255);
    txtHTMLPageKeywords = lineEdit("txtHTMLPageKeywords", 255);
    auto *l = new QFormLayout(webPage);
    l->addRow(heading(title));
    l->addRow(BuddyLabel(QStringLiteral("HTML &Page Title :"), txtHTMLPageTitle), txtHTMLPageTitle);
    l->addRow(BuddyLabel(QStringLiteral("HTML Page &Description :"), txtHTMLPageDesc), txtHTMLPageDesc);
    l->addRow(BuddyLabel(QStringLiteral("HTML Page &Keywords :"), txtHTMLPageKeywords), txtHTMLPageKeywords);
    return webPage;
}

void ListWizard::showWebData(const QString &title, const QString &description, const QString &keywords)
{
    txtHTMLPageTitle->setText(title);
    txtHTMLPageDesc->setPlainText(description);
    txtHTMLPageKeywords->setText(keywords);
}

void ListWizard::startPages(const QList<QWidget *> &pages, const QString &continueText, int helpTopic)
{
    cmdBack = button(QStringLiteral("< &Back"), "cmdBack");
    cmdNext = button(QStringLiteral("&Next >"), "cmdNext");
    cmdFinish = button(QStringLiteral("&Finish"), "cmdFinish");
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");
    chkCont = checkBox(continueText, "chkCont");
    chkCont->setChecked(true);
    // Shown on the last page only; its room is kept so the buttons beside it never move.
    QSizePolicy contPolicy = chkCont->sizePolicy();
    // A hidden check box keeps its room, so the buttons beside it do not shift when it appears.
    contPolicy.setRetainSizeWhenHidden(true);
    chkCont->setSizePolicy(contPolicy);

    // The pages lie over one another in one cell, and a hidden page keeps
    // its room there: the cell is as big as the biggest page, so the window
    // keeps one size and Back and Next stay under the pointer page after page.
    auto *stack = new QGridLayout;
    for (QWidget *p : pages) {
        QSizePolicy policy = p->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        p->setSizePolicy(policy);
        stack->addWidget(p, 0, 0);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkCont);
    buttons->addStretch();
    for (QPushButton *b : {cmdBack, cmdNext, cmdFinish, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(stack);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    connect(cmdFinish, &QPushButton::clicked, this, &ListWizard::cmdFinish_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The topic is captured by value, so the button does not depend on the caller's variable.
    connect(cmdHelp, &QPushButton::clicked, this, [helpTopic] { ShowHelpTopic(helpTopic); });

    SetHelpContext(this, helpTopic);
    // The engine is created only after the pages and buttons exist. Its callbacks go to the
    // virtual setUpPage and leaveFirstPage, and start() shows the first page.
    m_engine = new WizardEngine(this, pages, cmdBack, cmdNext, cmdFinish, chkCont);
    m_engine->pageSetUp = [this](int p) { setUpPage(p); };
    m_engine->leaveFirstPage = [this] { return leaveFirstPage(); };
    m_engine->start();
}

int ListWizard::selectedCode() const
{
    // A combo with nothing chosen (index -1) yields code 0, which the callers read as no
    // selection.
    return m_list->currentIndex() < 0 ? 0 : m_list->currentData().toInt();
}

void ListWizard::fillList(const QList<catalogue::ListEntry> &entries, db::Recordset *rs)
{
    // The old index survives a refill when it still fits. For example, index 3 of five entries
    // stays 3 after a refill with four entries, and the recordset moves to that entry. After a
    // refill with two entries it falls back to 0, and the recordset is not moved.
    const int remembered = m_list->count() > 0 ? qMax(0, m_list->currentIndex()) : 0;
    m_list->clear();
    // An empty result leaves the list empty and does not touch the recordset.
    if (entries.isEmpty())
        return;
    for (const auto &e : entries)
        m_list->addItem(e.text, e.code);
    m_list->setCurrentIndex(0);
    if (remembered < m_list->count()) {
        m_list->setCurrentIndex(remembered);
        catalogue::RequeryAndPosition(rs, selectedCode());
    }
}

void ListWizard::showLastEntry()
{
    if (m_list->count() > 0)
        m_list->setCurrentIndex(m_list->count() - 1);
}

bool ListWizard::takeSelection(const QString &pleaseSelect, db::Recordset *rs)
{
    // An entry with empty text counts as no selection, the same as an empty list.
    if (m_list->currentText().isEmpty() || !m_state.catalogue.gDB) {
        ui::current().message(pleaseSelect, ui::Icon::Critical);
        m_list->setFocus();
        return false;
    }
    // m_code becomes the code the later pages and Finish work on.
    m_code = selectedCode();
    catalogue::RequeryAndPosition(rs, m_code);
    return true;
}

void ListWizard::fillListFrom(const Result<QList<catalogue::ListEntry>> &entries, db::Recordset *rs)
{
    if (!entries) {
        ShowError(entries.error().description);
        return;
    }
    fillList(entries.value(), rs);
}

// `remove` deletes by code. Its Result tells apart a database error (no value) from a delete it
// refused (false).
bool ListWizard::confirmDelete(const QString &question, const QString &title,
                               Result<bool> (*remove)(db::Database &, int))
{
    auto &s = m_state;
    if (m_list->currentText().isEmpty() || !s.catalogue.gDB)
        return false;
    auto &ui = ui::current();
    if (ui.ask(question, ui::Buttons::YesNo, ui::Icon::Question, title) != ui::Answer::Yes)
        return false;
    const auto removed = remove(*s.catalogue.gDB, selectedCode());
    if (!removed) {
        ShowError(removed.error().description);
        return false;
    }
    if (!removed.value()) {
        ui.message(QStringLiteral("Can't Delete"), ui::Icon::Critical, QStringLiteral("Delete Error"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

WizardNameDialog::WizardNameDialog(QWidget *parent, ListWizard *wizard) : QDialog(parent), m_wizard(wizard) {}

OpenCatalogue &WizardNameDialog::openCatalogue() const
{
    // The name dialog works on the state of the wizard that opened it, through m_wizard.
    return m_wizard->m_state.catalogue;
}

ExplorerLink &WizardNameDialog::explorerLink() const
{
    return m_wizard->m_state.explorerLink;
}

QLineEdit *WizardNameDialog::makeNameBox(const char *name, QChar refused)
{
    QLineEdit *box = lineEdit(name, 40);
    box->setText(QStringLiteral("Untitled"));
    box->setToolTip(QStringLiteral("Catalog Name"));
    DropTypedCharacter(box, refused);
    return box;
}

void WizardNameDialog::layOut(const QString &nameLabel, QLineEdit *nameBox)
{
    cmdCreate = button(QStringLiteral("Create"), "cmdCreate");
    cmdCreate->setToolTip(QStringLiteral("Create Catalog"));
    // Create is this dialog's one default button, so Enter in the name box creates.
    cmdCreate->setDefault(true);
    cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel");

    auto *row = new QHBoxLayout;
    row->addWidget(BuddyLabel(nameLabel, nameBox));
    row->addWidget(nameBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    new BorderShape(this, 2);

    connect(cmdCreate, &QPushButton::clicked, this, &WizardNameDialog::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    nameBox->setFocus();
}

void WizardNameDialog::created()
{
    // The wizard is sent back to its first page before this dialog closes with accept.
    if (m_wizard)
        m_wizard->initializeFrames(0, true);
    accept();
}

} // namespace kv
