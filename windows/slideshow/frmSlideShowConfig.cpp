/*
 * Builds and runs the modal "Configure" dialog for a slide show, in one of two modes. With
 * SlideShowControls, Form_Load copies the interval, the title's visibility and the category flag
 * from the show's window into the widgets. cmdOK_Click then checks the interval, writes the values
 * back and reloads the show's cursor from the database in m_source. With a SaverSettingsForm, it
 * edits the screen saver's path, interval and label flag and hands them to the form's store
 * function instead. makeControls must run before Form_Load, because Form_Load fills the widgets it
 * creates; ConfigLook only changes captions, the message title and the border.
 */
#include "windows/slideshow/frmSlideShowConfig.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Each box gets an object name so the dialog's children can be found by name, as the tests do with
// "chkFileTitle".
QCheckBox *makeCheckBox(const QString &text, const char *name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(QLatin1StringView(name));
    return box;
}

} // namespace

ConfigLook ConfigLook::builder()
{
    // Builder: no message title (the tests expect an empty one), a border, and mnemonics on Cancel
    // and on the T of Title.
    return {QString(), true, QStringLiteral("&Cancel"), QStringLiteral("Show File &Title")};
}

ConfigLook ConfigLook::viewer(const QString &mainWindowCaption)
{
    // Viewer: messages carry the caption passed in; there is no border and Cancel has no mnemonic.
    return {mainWindowCaption, false, QStringLiteral("Cancel"), QStringLiteral("&Show File Title")};
}

ConfigLook ConfigLook::saver()
{
    // Saver: the viewer's captions and no border, but an empty message title.
    return {QString(), false, QStringLiteral("Cancel"), QStringLiteral("&Show File Title")};
}

// The show's dialog: m_saver keeps its default false, so makeControls leaves out the path row and
// lays out the category box. Form_Load needs the controls, hence the order; focus starts in the
// interval box.
frmSlideShowConfig::frmSlideShowConfig(QWidget *parent, const SlideShowControls &show, const SlideShowSource &source,
                                       const ConfigLook &look)
    : QDialog(parent), m_show(show), m_source(source), m_look(look)
{
    setWindowTitle(QStringLiteral("Configure"));
    makeControls(look);
    Form_Load();
    txtInterval->setFocus();
}

// m_saver is set here, before makeControls reads it; m_show and m_source stay empty because the
// saver path never touches them.
frmSlideShowConfig::frmSlideShowConfig(QWidget *parent, const SaverSettingsForm &form, const ConfigLook &look)
    : QDialog(parent), m_look(look), m_saver(true), m_form(form)
{
    setWindowTitle(QStringLiteral("Configure Slide Show"));
    makeControls(look);
    Form_Load();
    txtInterval->setFocus();
}

void frmSlideShowConfig::makeControls(const ConfigLook &look)
{
    // The object name lets code that waits for a modal window pick out this dialog, as the looks
    // test does through whenModal.
    setObjectName(QStringLiteral("frmSlideShowConfig"));
    setModal(true);

    txtInterval = new QLineEdit;
    txtInterval->setObjectName(QStringLiteral("txtInterval"));
    SelectAllOnFocus(txtInterval);
    // A plain box, not a number box: it keeps whatever is typed or pasted,
    // and OK says what is wrong with it (cmdOK_Click). A key rule would drop
    // a minus sign or a letter unseen, and OK would then take a number the
    // user never meant.
    chkFileTitle = makeCheckBox(look.fileTitleCaption, "chkFileTitle");
    chkSelCategory = makeCheckBox(QStringLiteral("&Selected Category Only"), "chkSelCategory");
    cmdOK = commandButton(QStringLiteral("OK"), "cmdOK");
    // Enter anywhere in the dialog triggers OK as the default button.
    cmdOK->setDefault(true);
    cmdCancel = commandButton(look.cancelCaption, "cmdCancel");

    auto *intervalLabel = PlainLabel(QStringLiteral("Time &Interval"));
    intervalLabel->setBuddy(txtInterval);
    auto *form = new QFormLayout;
    if (m_saver) {
        // The path is shown, not typed: the browse button alone changes it.
        txtDatabasePath = new QLineEdit;
        txtDatabasePath->setObjectName(QStringLiteral("txtDatabasePath"));
        txtDatabasePath->setReadOnly(true);
        // A read-only box still paints its base white; giving it the window colour as its base
        // shows it greyed.
        QPalette grey = txtDatabasePath->palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        txtDatabasePath->setPalette(grey);
        txtDatabasePath->setMinimumWidth(pixelsOfTwips(4500));
        Command1 = commandButton(QStringLiteral("..."), "Command1");
        // Without this, a focused browse button would take Enter away from OK.
        Command1->setAutoDefault(false);
        auto *pathLabel = PlainLabel(QStringLiteral("&Database File"));
        pathLabel->setObjectName(QStringLiteral("Label2"));
        // The box is read-only, so the label's mnemonic jumps to the browse button instead.
        pathLabel->setBuddy(Command1);
        auto *pathRow = new QHBoxLayout;
        pathRow->addWidget(txtDatabasePath, 1);
        pathRow->addWidget(Command1);
        form->addRow(pathLabel, pathRow);
        connect(Command1, &QPushButton::clicked, this, &frmSlideShowConfig::Command1_Click);
    }
    form->addRow(intervalLabel, txtInterval);
    form->addRow(chkFileTitle);
    // Only the show's dialog offers the category choice; in the saver the box stays out of the
    // layout and hidden.
    if (m_saver)
        chkSelCategory->hide();
    else
        form->addRow(chkSelCategory);
    auto *buttons = buttonRow({cmdOK, cmdCancel});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // With a border, a BorderShape inset by 25 twips is added; the tests find it as Shape1 and, at
    // 300x200, expect it at (2, 2, 296, 196). Without one, the size grip is turned off.
    if (look.border)
        new BorderShape(this, pixelsOfTwips(25));
    else
        setSizeGripEnabled(false);

    connect(cmdOK, &QPushButton::clicked, this, &frmSlideShowConfig::cmdOK_Click);
    // Cancel rejects at once, so nothing reaches the show or the store function.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSlideShowConfig::Form_Load()
{
    // Saver values come from the form as given; intervalSeconds is an int, so 5 becomes "5".
    if (m_saver) {
        txtDatabasePath->setText(m_form.databasePath);
        txtInterval->setText(QString::number(m_form.intervalSeconds));
        chkFileTitle->setChecked(m_form.showItemLabel);
        return;
    }
    // The timer's milliseconds become seconds as text: per the tests, 2000 gives "2", 500 gives
    // "0.5" and 100000 gives "100".
    txtInterval->setText(slideshow::IntervalText(m_show.Timer1->interval()));
    // This uses isHidden rather than isVisible: the label's window may not be on screen, and
    // isVisible would then read false even for a title that shows.
    chkFileTitle->setChecked(!m_show.lblFileTitle->isHidden());
    chkSelCategory->setChecked(*m_show.bSelCategory);
}

// Shows a critical message under the look's title and puts the focus back in the interval box; the
// dialog stays open because nothing accepts it.
void frmSlideShowConfig::refuse(const QString &text)
{
    ui::current().message(text, ui::Icon::Critical, m_look.messageTitle);
    txtInterval->setFocus();
}

void frmSlideShowConfig::cmdOK_Click()
{
    // The interval is checked first in both modes, so a refused entry changes nothing. Per the
    // tests, "" and "abc" are not numeric, "0", "-3" and "100.0001" are out of range, and "0.0001"
    // is taken as 1 ms.
    const slideshow::IntervalEntry entry = slideshow::ReadInterval(txtInterval->text());
    switch (entry.check) {
    case slideshow::IntervalCheck::NotNumeric:
        refuse(QStringLiteral("Please Enter Numeric Value..."));
        return;
    case slideshow::IntervalCheck::OutOfRange:
        refuse(QStringLiteral("Invalid Value...."));
        return;
    case slideshow::IntervalCheck::Ok:
        break;
    }
    if (m_saver) {
        // The saver stores the path last chosen by Command1_Click and the interval text as typed,
        // not entry.milliseconds; a failure is shown and the dialog stays open.
        const auto stored = m_form.store(m_form.databasePath, txtInterval->text(), chkFileTitle->isChecked());
        if (!stored) {
            ui::current().message(stored.error().description, ui::Icon::Critical, m_look.messageTitle);
            return;
        }
        accept();
        return;
    }
    // The settings are written into the show before its items are read. The flag is then read back
    // from the show, so the codes follow what was stored.
    m_show.Timer1->setInterval(entry.milliseconds);
    m_show.lblFileTitle->setHidden(!chkFileTitle->isChecked());
    *m_show.bSelCategory = chkSelCategory->isChecked();
    const bool category = *m_show.bSelCategory;
    // The category scope reads by category code, otherwise by the catalogue's code; with Hats as
    // the category, only Hats' items come back.
    const auto codes = slideshow::ReadSlideCodes(*m_source.db,
                                                 category ? slideshow::Scope::Category : slideshow::Scope::Catalogue,
                                                 category ? m_source.categoryCode : m_source.catalogCode);
    if (codes) {
        // Replacing the codes starts the show again from position 0, whatever item it stood on.
        m_show.rs->reset(codes.value());
    } else {
        // None of the items the show had stands for the new choice.
        m_show.rs->reset({});
        // The failure is kept for readFailure and not shown here; OK still accepts below.
        m_readFailure = codes.error();
    }
    accept();
}

void frmSlideShowConfig::Command1_Click()
{
    // The file dialog opens in the folder of the current path.
    const QString folder = QFileInfo(txtDatabasePath->text()).absolutePath();
    const QString chosen = ui::current().openFile(QStringLiteral("Database File"), folder, QString(),
                                                  QStringLiteral("Access Database (*.mdb)"));
    // An empty result means the choice was cancelled; the path and the box stay as they were.
    if (chosen.isEmpty())
        return;
    // The form's copy is what cmdOK_Click passes to store.
    m_form.databasePath = chosen;
    txtDatabasePath->setText(chosen);
}

} // namespace kv
