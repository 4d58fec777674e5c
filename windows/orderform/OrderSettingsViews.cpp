/*
 * Shows or edits one catalogue's order e-mail or terms in a dialog. The shared base holds the
 * database, catalogue code and access mode, and builds OK, Cancel, Help and the border shape. Each
 * subclass builds and lays out its own controls, then calls Form_Load. Form_Load reads the row
 * through loaded(), which keeps a failed read in m_loadError instead of reporting it at once.
 * exec() reports that failure and returns Rejected without showing the window. In the read-only
 * view the boxes are locked after loading and only Cancel, captioned "OK", stays visible.
 */
#include "windows/orderform/OrderSettingsViews.h"

#include "platform/db/Database.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv::orderform {

namespace {

constexpr int kEmailHelpTopic = 723;
constexpr int kTermsHelpTopic = 726;

} // namespace

// Both branches use the critical icon and differ only in the prefix, which is joined to the
// description with no space between them.
void ReportOrderFormFailure(const Error &error)
{
    // A catalogue gone meanwhile has its own sentence; anything else is an
    // unexpected failure.
    if (error.number == db::ErrRecordDeleted)
        ui::current().message(error.description, ui::Icon::Critical);
    else
        ui::current().message(QStringLiteral("Error:") + error.description, ui::Icon::Critical);
}

// ---- What both windows share ----------------------------------------------

OrderSettingsView::OrderSettingsView(db::Database &db, int catalogCode, ViewAccess access, const char *name,
                                     const QString &title, int helpTopic, QWidget *parent)
    : QDialog(parent), m_db(db), m_catalogCode(catalogCode), m_access(access)
{
    setObjectName(QLatin1StringView(name));
    setWindowTitle(title);
    // CustomizeWindowHint turns off the default decorations, so the window gets only a title bar
    // and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyDialogLook(this);
    SetHelpContext(this, helpTopic);

    // The base only creates the buttons; each subclass places them in its own button row through
    // buttonRow.
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");
    // Lies below the controls whenever it was made.
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    // Nothing here connects cmdOK, so OK does nothing until an editor connects it; Cancel and the
    // close button both end in Rejected.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // helpTopic is a constructor parameter, so the lambda captures it by value.
    connect(cmdHelp, &QPushButton::clicked, this, [helpTopic] { ShowHelpTopic(helpTopic); });
}

void OrderSettingsView::showCloseButtonOnly()
{
    cmdOK->hide();
    // EmailOrderFormView makes OK the default before this runs; clearing the flag here keeps the
    // hidden button from being the dialog's default.
    cmdOK->setDefault(false);
    cmdHelp->hide();
    // The caption changes but the button still rejects, so every way out of the read-only view
    // returns Rejected.
    cmdCancel->setText(QStringLiteral("OK"));
}

int OrderSettingsView::exec()
{
    // m_loadError is set by loaded() during construction, so a failed read is known before
    // anything is shown.
    if (m_loadError) {
        ReportOrderFormFailure(m_loadError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void OrderSettingsView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore; only the program's own
    // show recentres the window.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

// ---- The terms ------------------------------------------------------------

QWidget *TermsOrderFormView::termsBox() const
{
    return txtTerms;
}

TermsOrderFormView::TermsOrderFormView(db::Database &db, int catalogCode, QWidget *parent)
    : TermsOrderFormView(db, catalogCode, ViewAccess::ReadOnly, parent)
{
}

TermsOrderFormView::TermsOrderFormView(db::Database &db, int catalogCode, ViewAccess access, QWidget *parent)
    : OrderSettingsView(db, catalogCode, access, "frmTermsOrderForm", QStringLiteral("Terms & Conditions"),
                        kTermsHelpTopic, parent)
{
    // Pastes and drops arrive as plain text; the clipboard keeps what it held.
    txtTerms = new PlainPasteTextEdit;
    txtTerms->setObjectName(QStringLiteral("txtTerms"));
    // Rich text is refused, so the box only ever holds plain text.
    txtTerms->setAcceptRichText(false);
    // Tab moves the focus on instead of typing a tab character into the terms.
    txtTerms->setTabChangesFocus(true);
    txtTerms->setMinimumSize(pixelsOfTwips(6600), pixelsOfTwips(3600));
    // OK is not the default button: Enter makes a new line in the terms.

    auto *layout = dialogColumn(this);
    // A stretch factor of 1 gives the terms box all extra height when the window grows.
    layout->addWidget(txtTerms, 1);
    // The row is kept so that addEditorButton can insert into it later.
    m_buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    layout->addLayout(m_buttons);

    // Loading has to follow the creation of txtTerms, which it writes into; a failed read leaves
    // the box empty.
    Form_Load();
    if (isReadOnlyView()) {
        // Locking comes after loading, so the stored text is already in the box when it becomes
        // read-only.
        LockControl(txtTerms);
        showCloseButtonOnly();
    }
}

void TermsOrderFormView::Form_Load()
{
    if (const auto terms = loaded(catalogue::ReadTerms(database(), catalogCode())))
        txtTerms->setPlainText(*terms);
}

void TermsOrderFormView::addEditorButton(QPushButton *button)
{
    // After the row's leading stretch.
    m_buttons->insertWidget(1, button);
    // This places the button directly after the terms in the tab chain, whatever its place in the
    // row.
    setTabOrder(txtTerms, button);
}

// ---- The order e-mail -----------------------------------------------------

EmailOrderFormView::EmailOrderFormView(db::Database &db, int catalogCode, QWidget *parent)
    : EmailOrderFormView(db, catalogCode, ViewAccess::ReadOnly, parent)
{
}

EmailOrderFormView::EmailOrderFormView(db::Database &db, int catalogCode, ViewAccess access, QWidget *parent)
    : OrderSettingsView(db, catalogCode, access, "frmEmailOrderForm", QStringLiteral("Email Order Details"),
                        kEmailHelpTopic, parent)
{
    txtEmailAddress = textBox("txtEmailAddress", kEmailAddressLength);
    // Each label is made after its box, because it takes that box as an argument.
    lblEmailAddress = label(QStringLiteral("Email &Address"), "lblEmailAddress", txtEmailAddress);
    txtEmailSubject = textBox("txtEmailSubject", kEmailSubjectLength);
    lblEmailSubject = label(QStringLiteral("Email &Subject"), "lblEmailSubject", txtEmailSubject);
    txtEmailText = new QPlainTextEdit;
    txtEmailText->setObjectName(QStringLiteral("txtEmailText"));
    // The scroll bar stays visible even when the message fits.
    txtEmailText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEmailText->setTabChangesFocus(true);
    lblEmailText = label(QStringLiteral("Email &Message"), "lblEmailText", txtEmailText);
    // This holds only for the editable view; showCloseButtonOnly clears it again in the read-only
    // one.
    cmdOK->setDefault(true);

    auto *layout = dialogColumn(this);
    // The casts give the initializer list a single element type; the message box is added
    // separately with its stretch.
    for (QWidget *w : {static_cast<QWidget *>(lblEmailAddress), static_cast<QWidget *>(txtEmailAddress),
                       static_cast<QWidget *>(lblEmailSubject), static_cast<QWidget *>(txtEmailSubject),
                       static_cast<QWidget *>(lblEmailText)})
        layout->addWidget(w);
    layout->addWidget(txtEmailText, 1);
    layout->addLayout(buttonRow({cmdOK, cmdCancel, cmdHelp}));
    setMinimumSize(pixelsOfTwips(6000), pixelsOfTwips(4800));

    // While the message has the focus Enter starts a new line there, not OK.
    txtEmailText->installEventFilter(this);

    Form_Load();
    if (isReadOnlyView()) {
        for (QWidget *box : {static_cast<QWidget *>(txtEmailAddress), static_cast<QWidget *>(txtEmailSubject),
                             static_cast<QWidget *>(txtEmailText)})
            LockTextBox(box);
        showCloseButtonOnly();
    }
}

void EmailOrderFormView::Form_Load()
{
    // All three boxes come from one read; on failure every box stays empty.
    if (const auto email = loaded(catalogue::ReadOrderEmail(database(), catalogCode()))) {
        txtEmailAddress->setText(email->address);
        txtEmailSubject->setText(email->subject);
        txtEmailText->setPlainText(email->message);
    }
}

bool EmailOrderFormView::eventFilter(QObject *watched, QEvent *event)
{
    // In the read-only view OK is hidden and no longer default, so skipping this keeps focus-out
    // from making it default again.
    if (watched == txtEmailText && !isReadOnlyView()) {
        if (event->type() == QEvent::FocusIn)
            cmdOK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdOK->setDefault(true);
    }
    // The event always goes on to the base handler, so the message box still gets its focus and
    // keys.
    return QDialog::eventFilter(watched, event);
}

} // namespace kv::orderform
