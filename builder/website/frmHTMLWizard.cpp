/*
 * Walks the user through ten steps that turn a catalogue into an HTML site, holding the choices in
 * widgets and in m_pages, m_buttonImages and strWelcomeText until Finish. The constructor builds
 * every step page, lays them over one another, connects the signals and hands the pages to a
 * WizardEngine, which calls setUpStep on each step shown and leaveFirstStep before leaving step 0.
 * Clicks on the previews, their labels and the button picture reach eventFilter, which routes them
 * to the colour chooser or the image browser. Finish gathers the choices into site options, asks
 * the folder questions, then runs the build as a task on a worker thread, feeding its progress to
 * the bars through a shared mailbox. While that run is under way, m_runner points at it, so Cancel
 * stops the run instead of closing the window.
 */
#include "builder/website/frmHTMLWizard.h"

#include "builder/catalogue/DialogParts.h"
#include "builder/items/frmImageBrowser.h"
#include "builder/items/frmImageText.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/settings/SettingsWindows.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/CatalogueReads.h"
#include "platform/AppPaths.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/FolderPicker.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"
#include "platform/widgets/WizardEngine.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace kv {

using htmlwizard::ColourPart;
using htmlwizard::kPageKinds;

// ---------------------------------------------------------------------------

PagePreview::PagePreview(QWidget *parent) : QFrame(parent)
{
    // The box and the hand cursor mark the preview as clickable; the wizard's event filter turns a
    // click on it into a choice of the page's background colour.
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(320, 200);
}

// The colour goes into the palette's Window role, which paintEvent reads to fill the inside of the
// frame.
void PagePreview::setBackground(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    update();
}

// Shows a single copy at the top left, not tiled; a null image clears the wallpaper.
void PagePreview::showWallpaper(const QImage &picture)
{
    m_picture = picture;
    m_tiled = false;
    update();
}

// Draws the picture repeated over the box, at the positions WallpaperTilePositions gives for the
// current size.
void PagePreview::tileWallpaper(const QImage &picture)
{
    m_picture = picture;
    m_tiled = true;
    update();
}

// No picture gives no positions, an untiled picture gives one copy at the origin, and a tiled one
// gives the grid computed from the picture's size and the inside of the frame.
QList<QPoint> PagePreview::wallpaperPositions() const
{
    if (m_picture.isNull())
        return {};
    if (!m_tiled)
        return {QPoint(0, 0)};
    return htmlwizard::WallpaperTilePositions(m_picture.size(), contentsRect().size());
}

// The painter lives in its own scope so it has ended before QFrame draws the border, and the clip
// keeps tiles from spilling over that border.
void PagePreview::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        const QRect inner = contentsRect();
        p.fillRect(inner, palette().color(QPalette::Window));
        p.setClipRect(inner);
        for (const QPoint &at : wallpaperPositions())
            p.drawImage(inner.topLeft() + at, m_picture);
    }
    QFrame::paintEvent(event);
}

// ---------------------------------------------------------------------------

namespace {

// Each step page is named frameWizard<step>, in the same numbering the engine uses.
QWidget *stepPage(int index)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("frameWizard%1").arg(index));
    return w;
}

// Sets the object name and returns the same widget, so a widget can be created and named in one
// expression.
template <class T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel *wrapped(const QString &text)
{
    auto *l = PlainLabel(text);
    l->setWordWrap(true);
    return l;
}

// Converts the stored colour value with ColourOfValue and sets it as the label's text colour.
void setForeground(QLabel *label, qint64 value)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColourOfValue(value));
    label->setPalette(p);
}

// One heading per page kind, indexed in the same order as the previews: top, left, catalogue,
// category, item, other.
const char *const kColourTitles[kPageKinds] = {
    "Color Scheme for  Top Page",      "Color Scheme for Left Page",     "Color Scheme for Catalogue Page",
    "Color Scheme for  Category Page", "Color Scheme for  Item Page",    "Color Scheme for  Other Pages",
};

// The run's latest progress, handed to the window's thread one delivery at
// a time however often the run reports.
struct ProgressMailbox {
    // The mutex guards both fields; pending stays true from the moment a delivery is posted until
    // the window thread takes latest, so reports made in between only overwrite latest.
    std::mutex mutex;
    web::SiteProgress latest;
    bool pending = false;
};

} // namespace

// m_pages is filled in the initialiser list because pageKindStep already calls showColours on it;
// buttons must exist before layOut and connectSignals, and every page before the engine starts.
frmHTMLWizard::frmHTMLWizard(BuilderState &state, QWidget *parent)
    : QDialog(parent), m_state(state), m_pages(htmlwizard::DefaultPages()),
      m_buttonImages(htmlwizard::DefaultButtonImages(AppPaths::programFolder()))
{
    setObjectName(QStringLiteral("frmHTMLWizard"));
    setWindowTitle(htmlwizard::StepCaption(0));
    const QList<QWidget *> pages = buildPages();
    buildButtons();
    layOut(pages);
    connectSignals();
    startEngine(pages);
}

// One page per step, in the steps' order.
QList<QWidget *> frmHTMLWizard::buildPages()
{
    // The position in this list is the step number: 0 catalogue, 1 company, 2 to 7 the six page
    // kinds, 8 buttons, 9 folder.
    QList<QWidget *> pages{catalogueStep(), companyStep()};
    for (int kind = 0; kind < kPageKinds; ++kind)
        pages << pageKindStep(kind);
    pages << buttonPicturesStep() << folderStep();
    return pages;
}

// Step 0: the catalogue and the mail mode.
QWidget *frmHTMLWizard::catalogueStep()
{
    QWidget *p = stepPage(0);
    cmbSelectCatalog = named(new QComboBox, QStringLiteral("cmbSelectCatalog"));
    cmbSelectCatalog->setEditable(false);
    // Index 0 is the client mail mode and index 1 the server one; choices() reads only optMail[1]
    // to decide.
    optMail[0] = named(new QRadioButton(QStringLiteral("Local Client - TEXT")), QStringLiteral("optMail0"));
    optMail[1] = named(new QRadioButton(QStringLiteral("Server Side HTML ")), QStringLiteral("optMail1"));
    // Checking the client option matches the Client mail mode that WizardChoices starts with.
    optMail[0]->setChecked(true);
    cmdEmail = button(QStringLiteral("&Email Options"), "cmdEmail");
    auto *mailFrame = named(new QGroupBox(QStringLiteral("Select Your Email Via")), QStringLiteral("fraMail"));
    auto *mailRow = new QHBoxLayout(mailFrame);
    mailRow->addWidget(optMail[0]);
    mailRow->addWidget(optMail[1]);
    auto *l = new QVBoxLayout(p);
    l->addWidget(heading(QStringLiteral("Select Catalogue to Convert")));
    l->addWidget(wrapped(QStringLiteral(
        "Use this wizard to convert Catalogues to Internet HTML Pages. Just Follow the steps and select color, "
        "wrappers and style buttons for catalogue, category , item and image pages.")));
    l->addWidget(BuddyLabel(QStringLiteral("Select Catalogue to Convert"), cmbSelectCatalog));
    l->addWidget(cmbSelectCatalog);
    l->addWidget(mailFrame);
    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(named(wrapped(QStringLiteral("Click 'Email Options' Button to change Email Address, "
                                                     "Subject, Message. ")),
                              QStringLiteral("Label15")),
                        1);
    emailRow->addWidget(cmdEmail);
    l->addLayout(emailRow);
    l->addStretch();
    return p;
}

// Step 1: company name, logo and welcome text over a sketch of the frames.
QWidget *frmHTMLWizard::companyStep()
{
    QWidget *p = stepPage(1);
    txtCompanyName = lineEdit("txtCompanyName", 0);
    txtLogo = lineEdit("txtLogo", 0);
    // The logo path is read-only, so it changes only through Command1's image browser or the
    // default filled in on step 1; every change reloads imgxLogo.
    LockTextBox(txtLogo);
    imgxLogo = pictureBox("imgxLogo");
    imgxLogo->setFixedSize(90, 68);
    // Mirrors the company name typed above, so the sketch of the frames shows it at the top.
    lblFramTopCompanyName = named(PlainLabel(), QStringLiteral("lblFramTopCompanyName"));
    cmdWelcomeText = button(QStringLiteral("Click Here To Enter &Welcome Text"), "cmdWelcomeText");
    Command1 = button(QStringLiteral("Select &Image"), "Command1");

    auto *sketch = new QGridLayout;
    auto *top = named(new QGroupBox(QStringLiteral("Top Page")), QStringLiteral("fraTopPage"));
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(imgxLogo);
    topRow->addWidget(lblFramTopCompanyName, 1);
    auto *left = new QGroupBox(QStringLiteral("Left Page"));
    left->setMinimumHeight(80);
    auto *main = new QGroupBox(QStringLiteral("Main Page like Catalogue ,     Category  and    Item"));
    auto *mainColumn = new QVBoxLayout(main);
    mainColumn->addWidget(cmdWelcomeText);
    sketch->addWidget(top, 0, 0, 1, 2);
    sketch->addWidget(left, 1, 0);
    sketch->addWidget(main, 1, 1);
    sketch->setColumnStretch(1, 1);

    auto *l = new QVBoxLayout(p);
    l->addWidget(heading(QStringLiteral("Select Company Name ")));
    l->addWidget(wrapped(QStringLiteral(
        "Company Name will be apear top of the HTML Pages this will be your default Company Name ")));
    l->addWidget(txtCompanyName);
    l->addWidget(heading(QStringLiteral("Select Company Logo")));
    l->addWidget(wrapped(QStringLiteral("Company Logo will be apear top left Corner of the page")));
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(txtLogo, 1);
    logoRow->addWidget(Command1);
    l->addLayout(logoRow);
    l->addLayout(sketch);
    l->addStretch();
    return p;
}

// Steps 2 to 7: the colours and wallpaper of each page kind; step 5 also
// the items per page.
QWidget *frmHTMLWizard::pageKindStep(int kind)
{
    // Page kind n is edited on step n + 2.
    QWidget *p = stepPage(htmlwizard::StepOfPageKind(kind));
    auto *preview = named(new PagePreview, QStringLiteral("picPageFormat%1").arg(kind));
    picPageFormat[kind] = preview;
    lblBody[kind] = named(wrapped(QStringLiteral("This Text is displayed in selected color as normal text. You can "
                                                 "change background color.")),
                          QStringLiteral("lblBody%1").arg(kind));
    lblLink[kind] = named(PlainLabel(QStringLiteral("Link Color")), QStringLiteral("lblLink%1").arg(kind));
    lblSel[kind] = named(PlainLabel(QStringLiteral("Selected Link Color")), QStringLiteral("lblSel%1").arg(kind));
    lblPrev[kind] = named(PlainLabel(QStringLiteral("Previously Visited Link Color")),
                          QStringLiteral("lblPrev%1").arg(kind));
    // The four labels sit inside the preview, and each one and the preview are filtered, so a
    // click on a label picks that text colour and a click elsewhere on the preview picks the
    // background.
    auto *inside = new QVBoxLayout(preview);
    for (QLabel *label : {lblBody[kind], lblLink[kind], lblSel[kind], lblPrev[kind]}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        inside->addWidget(label);
    }
    inside->addStretch();
    preview->installEventFilter(this);
    optBackImage[kind] = named(new QRadioButton(QStringLiteral("Background Image")),
                               QStringLiteral("optBackImage%1").arg(kind));
    // Not auto-exclusive, so the option can be unchecked again after each click;
    // optBackImage_Click does that, making it act like a button.
    optBackImage[kind]->setAutoExclusive(false);

    auto *l = new QVBoxLayout(p);
    l->addWidget(heading(QString::fromLatin1(kColourTitles[kind])));
    auto *row = new QHBoxLayout;
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(PlainLabel(QStringLiteral("Preview Window")));
    previewColumn->addWidget(preview);
    row->addLayout(previewColumn, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(wrapped(QStringLiteral("Click on the Background and Text area of the Preview Window at Left.")));
    side->addWidget(wrapped(QStringLiteral("Click On Background Image Option to  Select Wall Paper for  Page")));
    side->addWidget(optBackImage[kind]);
    // Kind 3 is the category page, shown on step 5, the only step with the items-per-page box.
    if (kind == 3) {
        txtItemPerPage = lineEdit("txtItemPerPage", 0);
        txtItemPerPage->setText(QString::number(htmlwizard::kDefaultItemsPerPage));
        // Restricts the keys to the items-per-page set: digits, the decimal point, Esc, Enter and
        // Backspace, with no minus and no shortcuts.
        MakeNumberBox(txtItemPerPage, htmlwizard::kItemsPerPageKeys);
        side->addSpacing(12);
        side->addWidget(BuddyLabel(QStringLiteral("Items Per Page"), txtItemPerPage));
        auto *perPage = new QHBoxLayout;
        perPage->addWidget(txtItemPerPage);
        perPage->addWidget(PlainLabel(QStringLiteral("Items Will be Displayed per Page")));
        side->addLayout(perPage);
    }
    side->addStretch();
    row->addLayout(side);
    l->addLayout(row);
    // Paints the labels and background from the starting colours of this page kind.
    showColours(kind);
    return p;
}

// Step 8: the button pictures.
QWidget *frmHTMLWizard::buttonPicturesStep()
{
    QWidget *p = stepPage(8);
    listButtons = named(new QListWidget, QStringLiteral("listButtons"));
    for (int i = 0; i < web::kButtonPictures; ++i) {
        auto *entry = new QListWidgetItem(htmlwizard::SiteButtons()[i].caption, listButtons);
        // The button's index is stored with its entry, so lookups into m_buttonImages use that
        // index rather than the row.
        entry->setData(Qt::UserRole, i);
    }
    imgButtons = pictureBox("imgButtons");
    imgButtons->setFixedSize(162, 42);
    imgButtons->setFrameShape(QFrame::Box);
    imgButtons->setCursor(Qt::PointingHandCursor);
    // Filtered so a left click on the picture opens the image browser for the selected button.
    imgButtons->installEventFilter(this);
    auto *frame = named(new QGroupBox(QStringLiteral("Image Buttons")), QStringLiteral("fraButtons"));
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->addWidget(listButtons);
    auto *l = new QVBoxLayout(p);
    l->addWidget(heading(QStringLiteral("Image Buttons Scheme ")));
    l->addWidget(wrapped(QStringLiteral("Click On Below Button Options to Change Images For Your HTML Buttons "
                                        "Preview Will Be Displayd On Left.")));
    auto *row = new QHBoxLayout;
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(imgButtons);
    previewColumn->addWidget(wrapped(QStringLiteral("Click The Image Above To  Select  Your   Own Image.")));
    previewColumn->addStretch();
    row->addLayout(previewColumn);
    row->addWidget(frame, 1);
    l->addLayout(row);
    return p;
}

// Step 9: the output folder and the run's progress.
QWidget *frmHTMLWizard::folderStep()
{
    QWidget *p = stepPage(9);
    arFolder1 = named(new FolderPicker, QStringLiteral("arFolder1"));
    txtHTMLDir = lineEdit("txtHTMLDir", 0);
    // The site folder box is read-only; it is recomputed from the picker and the selected
    // catalogue.
    LockTextBox(txtHTMLDir);
    lblCtg = named(PlainLabel(QStringLiteral("Categories")), QStringLiteral("lblCtg"));
    lblItm = named(PlainLabel(QStringLiteral("Items")), QStringLiteral("lblItm"));
    pbCtg = named(new QProgressBar, QStringLiteral("pbCtg"));
    pbItm = named(new QProgressBar, QStringLiteral("pbItm"));
    auto *l = new QFormLayout(p);
    l->addRow(BuddyLabel(QStringLiteral("Base Folder :"), arFolder1), arFolder1);
    l->addRow(BuddyLabel(QStringLiteral("Build To Folder :"), txtHTMLDir), txtHTMLDir);
    l->addRow(lblCtg, pbCtg);
    l->addRow(lblItm, pbItm);
    // The progress labels and bars stay hidden, while keeping their room, until setRunning shows
    // them for a run.
    for (QWidget *w : std::initializer_list<QWidget *>{lblCtg, lblItm, pbCtg, pbItm}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
        w->hide();
    }
    return p;
}

void frmHTMLWizard::buildButtons()
{
    cmdBack = button(QStringLiteral("< &Back"), "cmdBack");
    cmdNext = button(QStringLiteral("&Next >"), "cmdNext");
    cmdFinish = button(QStringLiteral("&Finish"), "cmdFinish");
    cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = button(QStringLiteral("&Help"), "cmdHelp");
}

void frmHTMLWizard::layOut(const QList<QWidget *> &pages)
{
    // The pages lie over one another in one cell, each keeping its room when
    // hidden, so the window keeps one size from step to step.
    auto *stack = new QGridLayout;
    for (QWidget *p : pages) {
        QSizePolicy policy = p->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        p->setSizePolicy(policy);
        stack->addWidget(p, 0, 0);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(stack);
    layout->addLayout(buttonRow({cmdBack, cmdNext, cmdFinish, cmdCancel, cmdHelp}));
    new BorderShape(this, 2);
}

void frmHTMLWizard::connectSignals()
{
    // Keeps the sketch's top frame showing the company name as it is typed.
    connect(txtCompanyName, &QLineEdit::textChanged, lblFramTopCompanyName, &QLabel::setText);
    // Each change of the logo path reloads the logo preview from that file.
    connect(txtLogo, &QLineEdit::textChanged, imgxLogo, &PictureBox::loadFile);
    connect(cmdWelcomeText, &QPushButton::clicked, this, &frmHTMLWizard::cmdWelcomeText_Click);
    connect(Command1, &QPushButton::clicked, this, &frmHTMLWizard::Command1_Click);
    for (int kind = 0; kind < kPageKinds; ++kind)
        connect(optBackImage[kind], &QRadioButton::clicked, this, [this, kind] { optBackImage_Click(kind); });
    connect(listButtons, &QListWidget::currentRowChanged, this, &frmHTMLWizard::listButtons_Click);
    // A new base folder recomputes the site folder shown, for the catalogue selected at that
    // moment.
    connect(arFolder1, &FolderPicker::folderChanged, this, [this](const QString &folder) {
        txtHTMLDir->setText(QDir::toNativeSeparators(
            htmlwizard::SiteFolderShown(folder, AppPaths::dataFolder(), selectedCode())));
    });
    connect(cmdFinish, &QPushButton::clicked, this, &frmHTMLWizard::cmdFinish_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHTMLWizard::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(htmlwizard::kHelpTopic); });
    connect(cmdEmail, &QPushButton::clicked, this, &frmHTMLWizard::cmdEmail_Click);
    // activated fires only on the user's own pick, so fillCatalogues positions the record set
    // itself after it sets the index.
    connect(cmbSelectCatalog, &QComboBox::activated, this, &frmHTMLWizard::cmbSelectCatalog_Click);
}

void frmHTMLWizard::startEngine(const QList<QWidget *> &pages)
{
    SetHelpContext(this, htmlwizard::kHelpTopic);

    m_engine = new WizardEngine(this, pages, cmdBack, cmdNext, cmdFinish, nullptr);
    // The engine calls pageSetUp with the number of each step it shows, and asks leaveFirstPage
    // before moving on from step 0.
    m_engine->pageSetUp = [this](int step) { setUpStep(step); };
    m_engine->leaveFirstPage = [this] { return leaveFirstStep(); };
    // The catalogues are listed once the database is known to hold some.
    if (m_state.catalogue.rsCatalog)
        m_state.catalogue.rsCatalog->requery();
    // The engine starts only when a database is open and holds at least one catalogue; otherwise
    // exec refuses to show the window.
    if (m_state.catalogue.gDB && m_state.catalogue.rsCatalog && m_state.catalogue.rsCatalog->recordCount() > 0)
        m_engine->start();
}

frmHTMLWizard::~frmHTMLWizard() = default;

// Repeats the engine's condition: with no database or no catalogue rows it shows a critical
// message and returns Rejected without showing the wizard.
int frmHTMLWizard::exec()
{
    if (!m_state.catalogue.gDB || !m_state.catalogue.rsCatalog || m_state.catalogue.rsCatalog->recordCount() == 0) {
        ui::current().message(htmlwizard::NoCatalogueMessage(), ui::Icon::Critical);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Gives 0 when nothing is selected; otherwise it returns the catalogue code stored as the entry's
// data.
int frmHTMLWizard::selectedCode() const
{
    return cmbSelectCatalog->currentIndex() < 0 ? 0 : cmbSelectCatalog->currentData().toInt();
}

void frmHTMLWizard::fillCatalogues()
{
    // The catalogue chosen before stays chosen when the user comes back.
    const int chosen = selectedCode();
    // The choice was read before clear() resets the index; if the list cannot be read, the box
    // keeps its earlier entries.
    const auto entries = catalogue::CatalogueList(*m_state.catalogue.gDB);
    if (!entries) {
        ShowError(entries.error().description);
        return;
    }
    cmbSelectCatalog->clear();
    for (const auto &e : entries.value())
        cmbSelectCatalog->addItem(e.text, e.code);
    // With no catalogues nothing is selected and the record set is not positioned.
    if (cmbSelectCatalog->count() == 0)
        return;
    const int at = cmbSelectCatalog->findData(chosen);
    // Falls back to the first entry when the earlier code is no longer listed, as on the first
    // visit, when selectedCode gave 0.
    cmbSelectCatalog->setCurrentIndex(at >= 0 ? at : 0);
    // setCurrentIndex does not emit activated, so the record set is positioned here as if the user
    // had picked the entry.
    cmbSelectCatalog_Click();
}

void frmHTMLWizard::cmbSelectCatalog_Click()
{
    catalogue::RequeryAndPosition(m_state.catalogue.rsCatalog.get(), selectedCode());
}

void frmHTMLWizard::setUpStep(int step)
{
    setWindowTitle(htmlwizard::StepCaption(step));
    // A page kind's step reloads its stored wallpaper path on each visit and shows it untiled; a
    // path that fails to load shows no wallpaper.
    if (const int kind = htmlwizard::PageKindOfStep(step); kind >= 0) {
        QImage wallpaper;
        if (!m_pages[kind].WallPaper.isEmpty()) {
            if (auto loaded = imaging::loadPicture(m_pages[kind].WallPaper))
                wallpaper = std::move(loaded).value();
        }
        picPageFormat[kind]->showWallpaper(wallpaper);
        return;
    }
    switch (step) {
    case 0:
        fillCatalogues();
        break;
    case 1: {
        txtCompanyName->setFocus();
        // Step 1 fills only empty boxes, so whatever the user typed survives a return to this
        // step; a read error is shown and the boxes are left as they were.
        const auto defaults = htmlwizard::ReadStepOneDefaults(*m_state.catalogue.gDB, selectedCode());
        if (!defaults) {
            ShowError(defaults.error().description);
            break;
        }
        if (txtCompanyName->text().isEmpty())
            txtCompanyName->setText(defaults.value().companyName);
        if (txtLogo->text().isEmpty())
            txtLogo->setText(htmlwizard::LogoDefault(defaults.value().logoImage, AppPaths::programFolder()));
        break;
    }
    case 8:
        // Selecting row 0 emits no currentRowChanged when row 0 is already current, so the picture
        // is loaded explicitly afterwards.
        listButtons->setCurrentRow(0);
        listButtons_Click();
        imgButtons->show();
        break;
    case htmlwizard::kLastStep:
        // The picker starts at the data folder, which can be written also
        // where the program's cannot; a folder the user chose stays chosen,
        // and the site folder follows the catalogue chosen now.
        if (arFolder1->folder().isEmpty())
            arFolder1->setFolder(AppPaths::dataFolder());
        txtHTMLDir->setText(QDir::toNativeSeparators(
            htmlwizard::SiteFolderShown(arFolder1->folder(), AppPaths::dataFolder(), selectedCode())));
        cmdFinish->setFocus();
        break;
    default:
        break;
    }
}

// Returning false keeps the wizard on step 0 after a critical message, as long as no catalogue
// name is shown.
bool frmHTMLWizard::leaveFirstStep()
{
    if (cmbSelectCatalog->currentText().isEmpty()) {
        ui::current().message(htmlwizard::SelectCatalogueMessage(), ui::Icon::Critical);
        return false;
    }
    return true;
}

void frmHTMLWizard::showColours(int kind)
{
    const web::Page &page = m_pages[kind];
    setForeground(lblBody[kind], page.TextColor);
    setForeground(lblLink[kind], page.LinkColor);
    setForeground(lblSel[kind], page.SelectedLinkColor);
    setForeground(lblPrev[kind], page.PrevLinkColor);
    picPageFormat[kind]->setBackground(ColourOfValue(page.Background));
}

// The starting colour is masked to its 24 RGB bits for the chooser; a cancelled chooser leaves the
// page and its preview unchanged.
void frmHTMLWizard::chooseColour(int kind, ColourPart part)
{
    const QColor start = ColourOfValue(htmlwizard::ColourOf(m_pages[kind], part));
    const std::optional<quint32> chosen = ui::current().chooseColour(QStringLiteral("Color"), start.rgb() & 0xFFFFFF);
    if (!chosen)
        return;
    htmlwizard::SetColour(m_pages[kind], part, ValueOfColour(QColor::fromRgb(*chosen)));
    showColours(kind);
}

void frmHTMLWizard::optBackImage_Click(int kind)
{
    // Cleared first, so a cancelled browse leaves it empty and removes the wallpaper instead of
    // reusing an earlier pick.
    m_state.selection.gImageFile.clear();
    ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, this);
    QImage picture;
    if (!m_state.selection.gImageFile.isEmpty()) {
        if (auto loaded = imaging::loadPicture(m_state.selection.gImageFile))
            picture = std::move(loaded).value();
    }
    // The new pick is shown tiled, and the option is unchecked so it can be clicked again.
    picPageFormat[kind]->tileWallpaper(picture);
    optBackImage[kind]->setChecked(false);
    // A cancelled browse leaves no wallpaper.
    m_pages[kind].WallPaper = m_state.selection.gImageFile;
    // Cleared again so this pick does not carry over to the next use of the image browser.
    m_state.selection.gImageFile.clear();
}

void frmHTMLWizard::listButtons_Click()
{
    const int row = listButtons->currentRow();
    // No current row, as in an empty list, loads nothing.
    if (row < 0)
        return;
    imgButtons->loadFile(m_buttonImages[listButtons->item(row)->data(Qt::UserRole).toInt()]);
}

void frmHTMLWizard::imgButtons_Click()
{
    const int row = listButtons->currentRow();
    // Only a browse that returns true replaces the button's picture; a cancelled one keeps the old
    // file.
    if (row < 0 || !ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, this))
        return;
    m_buttonImages[listButtons->item(row)->data(Qt::UserRole).toInt()] = m_state.selection.gImageFile;
    imgButtons->loadFile(m_state.selection.gImageFile);
}

void frmHTMLWizard::Command1_Click()
{
    // Setting the path also reloads the logo preview, through the textChanged connection.
    if (ShowImageBrowser(m_state.selection, m_state.images, m_state.remembered, this))
        txtLogo->setText(m_state.selection.gImageFile);
}

void frmHTMLWizard::cmdWelcomeText_Click()
{
    frmImageText editor(this);
    editor.bWelcomeText = true;
    editor.setText(strWelcomeText);
    // The welcome text is stored only when the editor is accepted.
    if (editor.exec() == QDialog::Accepted)
        strWelcomeText = editor.text();
}

void frmHTMLWizard::cmdEmail_Click()
{
    const int code = selectedCode();
    // Code 0 means no catalogue is selected, so there is nothing to edit.
    if (code == 0)
        return;
    // Positions the catalogue record set on the selected code first, since the email form works on
    // m_state.catalogue.
    catalogue::RequeryAndPosition(m_state.catalogue.rsCatalog.get(), code);
    ShowEmailOrderForm(m_state.catalogue, this);
}

bool frmHTMLWizard::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts, and none while a run is in progress, so the choices
    // cannot change under a running build; a handled click is consumed by returning true.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && !isGenerating()) {
        if (watched == imgButtons) {
            imgButtons_Click();
            return true;
        }
        for (int i = 0; i < kPageKinds; ++i) {
            // Maps each clickable control of page kind i to the colour it chooses: the labels to
            // the text and link colours, the preview itself to the background.
            const std::pair<QObject *, ColourPart> parts[] = {
                {lblBody[i], ColourPart::Text},        {lblLink[i], ColourPart::Link},
                {lblSel[i], ColourPart::ActiveLink},   {lblPrev[i], ColourPart::VisitedLink},
                {picPageFormat[i], ColourPart::Background}};
            for (const auto &[control, part] : parts) {
                if (watched == control) {
                    chooseColour(i, part);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies every choice out of the widgets and members, so the run works on a snapshot rather than
// on the live window.
htmlwizard::WizardChoices frmHTMLWizard::choices() const
{
    htmlwizard::WizardChoices c;
    c.catalogCode = selectedCode();
    c.catalogName = cmbSelectCatalog->currentText();
    c.mail = optMail[1]->isChecked() ? web::MailMode::Server : web::MailMode::Client;
    c.companyName = txtCompanyName->text();
    c.logoPath = txtLogo->text();
    c.welcomeText = strWelcomeText;
    c.pages = m_pages;
    c.buttonImages = m_buttonImages;
    c.itemsPerPageText = txtItemPerPage->text();
    c.chosenBaseFolder = arFolder1->folder();
    return c;
}

void frmHTMLWizard::showRunProgress(const web::SiteProgress &progress)
{
    // A total of 0 still gives a maximum of 1, since a bar with maximum 0 shows a busy indicator;
    // for example 0 categories gives maximum 1 and value 0, and done counts are clamped into
    // 0..maximum.
    pbCtg->setMaximum(std::max(progress.categories, 1));
    pbCtg->setValue(std::clamp(progress.categoriesDone, 0, pbCtg->maximum()));
    pbItm->setMaximum(std::max(progress.items, 1));
    pbItm->setValue(std::clamp(progress.itemsDone, 0, pbItm->maximum()));
}

void frmHTMLWizard::setRunning(bool running)
{
    // During a run every control except Cancel is disabled, including the folder picker; the
    // progress widgets are shown only then.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdBack, cmdNext, cmdFinish, cmdHelp, arFolder1})
        w->setEnabled(!running);
    for (QWidget *w : std::initializer_list<QWidget *>{lblCtg, lblItm, pbCtg, pbItm})
        w->setVisible(running);
    pbCtg->setValue(0);
    pbItm->setValue(0);
    if (!running) {
        // Back to what the last step allows.
        cmdBack->setEnabled(true);
        cmdNext->setEnabled(false);
        cmdFinish->setEnabled(true);
    }
}

void frmHTMLWizard::cmdFinish_Click()
{
    // Finish works only on the last step and only when no run is already in progress.
    if (isGenerating() || m_engine->step() != htmlwizard::kLastStep)
        return;
    auto &ui = ui::current();
    QString logoFailure;
    const web::SiteOptions options =
        htmlwizard::GatherSiteOptions(choices(), AppPaths::programFolder(), AppPaths::dataFolder(), &logoFailure);
    // Shows the site folder the run will actually use before any question about it is asked.
    txtHTMLDir->setText(QDir::toNativeSeparators(options.siteFolder));
    const std::optional<htmlwizard::FolderAnswers> answers = htmlwizard::PrepareRun(options, ui);
    // No answers means a check failed or the user declined, so the run does not start.
    if (!answers)
        return;

    tasks::Task<web::SiteReport> task;
    // Shared by the worker's callback and by every posted delivery, so it lives until the last of
    // them has finished.
    const auto mailbox = std::make_shared<ProgressMailbox>();
    // Only the path is passed to the worker, which opens its own connection instead of using the
    // window's.
    const QString databasePath = m_state.catalogue.gDB->path();
    // Points at the local task only for the duration of the run, so reject can cancel it; it is
    // reset before the task goes out of scope.
    m_runner = &task;
    setRunning(true);
    cmdCancel->setFocus();
    {
        ui::BusyCursor busy;
        task.start([this, options, databasePath, answers = *answers,
                    mailbox](tasks::TaskContext &context) -> Result<web::SiteReport> {
            // Runs on the worker thread: each report replaces latest, and a new delivery is posted
            // only when none is pending, so three reports made before the window thread catches up
            // become one update showing the third.
            const auto progress = [this, mailbox, &context](const web::SiteProgress &p) {
                const std::lock_guard lock(mailbox->mutex);
                mailbox->latest = p;
                if (mailbox->pending)
                    return;
                mailbox->pending = true;
                // On the window thread, takes the latest report and clears pending under the lock,
                // then updates the bars outside it.
                context.post([this, mailbox] {
                    web::SiteProgress latest;
                    {
                        const std::lock_guard lock(mailbox->mutex);
                        latest = mailbox->latest;
                        mailbox->pending = false;
                    }
                    showRunProgress(latest);
                });
            };
            // The task's cancel flag is handed to the run, which is how reject's cancel reaches
            // the work.
            return htmlwizard::RunOnOwnConnection(options, databasePath, answers, progress, &context.cancelFlag());
        });
        // Returns only once the run has ended, finished or cancelled, so the controls are restored
        // afterwards.
        task.waitForFinished();
    }
    m_runner = nullptr;
    setRunning(false);

    const tasks::TaskResult<web::SiteReport> result = task.result();
    // A cancelled run shows no message.
    if (result.status == tasks::TaskStatus::Cancelled)
        return; // the wizard stays on its last step; what was written stays
    if (!result.outcome) {
        ui.message(result.outcome.error().description, ui::Icon::Critical);
        return;
    }
    const web::SiteReport &report = result.outcome.value();
    // A run the user declined ends without any message or question.
    if (report.outcome == web::SiteOutcome::Declined)
        return;
    QStringList failures = report.failures;
    // The logo failure is listed before the run's own picture failures.
    if (!logoFailure.isEmpty())
        failures.prepend(logoFailure);
    if (const QString text = htmlwizard::PictureFailuresText(failures); !text.isEmpty())
        ui.message(text, ui::Icon::Exclamation);
    if (ui.ask(htmlwizard::FinishedQuestion(), ui::Buttons::YesNo, ui::Icon::Information, htmlwizard::FinishedTitle())
        == ui::Answer::Yes) {
        // Falls back to index.html in the site folder when the report names no index page.
        const QString index = report.indexPage.isEmpty()
                                  ? QDir(options.siteFolder).filePath(QStringLiteral("index.html"))
                                  : report.indexPage;
        htmlwizard::OpenSitePage(index, ui);
    }
    // The wizard closes after a completed run whether or not the site was opened.
    accept();
}

void frmHTMLWizard::reject()
{
    // The run cannot be left behind: Cancel stops it, and the wizard closes
    // only once it has.
    if (m_runner) {
        m_runner->cancel();
        return;
    }
    QDialog::reject();
}

void ShowHtmlWizard(BuilderState &s, QWidget *parent)
{
    // Runs modally; exec itself refuses to show the wizard when there is no catalogue.
    frmHTMLWizard wizard(s, parent);
    wizard.exec();
}

} // namespace kv
