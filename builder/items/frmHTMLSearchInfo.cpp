/*
 * Builds the web search data dialog, fills its three boxes from the current row of the recordset
 * it is given, and on OK writes the three texts back to that row through StoreHtmlSearchData. The
 * dialog keeps only a reference to the recordset, so the opener must keep it alive, on the same
 * row, while the dialog shows. A failed write shows the error and leaves the dialog open. Cancel,
 * Esc and the close box write nothing.
 */
#include "builder/items/frmHTMLSearchInfo.h"

#include "builder/items/HtmlSearchRecords.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// The one topic that both the Help button and the dialog's context help open.
constexpr int kHelpTopic = 62;

} // namespace

frmHTMLSearchInfo::frmHTMLSearchInfo(db::Recordset &parentRS, QWidget *parent)
    : QDialog(parent), m_parentRS(parentRS)
{
    ApplyDialogLook(this);
    setObjectName(QStringLiteral("frmHTMLSearchInfo"));
    setWindowTitle(QStringLiteral("HTML Search Engine Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Each box is given the length of the stored field it edits.
    txtHTMLPageTitle = textBox("txtHTMLPageTitle", items::kHtmlTitleLength);
    lblHTMLPageTitle = label(QStringLiteral("Page &Title"), "lblHTMLPageTitle", txtHTMLPageTitle);
    txtHTMLPageDesc = textBox("txtHTMLPageDesc", items::kHtmlDescriptionLength);
    lblHTMLPageDesc =
        label(QStringLiteral("Page &Description (One or Two Sentences)"), "lblHTMLPageDesc", txtHTMLPageDesc);
    txtHTMLKeyword = textBox("txtHTMLKeyword", items::kHtmlKeywordsLength);
    lblHTMLKeyword =
        label(QStringLiteral("Page &Keywords ( comma and space separated )"), "lblHTMLKeyword", txtHTMLKeyword);
    cmdOK = commandButton(QStringLiteral("&OK"), "cmdOK");
    cmdCancel = commandButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdHelp = commandButton(QStringLiteral("&Help"), "cmdHelp");

    auto *buttons = buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = dialogColumn(this);
    for (QWidget *w : {static_cast<QWidget *>(lblHTMLPageTitle), static_cast<QWidget *>(txtHTMLPageTitle),
                       static_cast<QWidget *>(lblHTMLPageDesc), static_cast<QWidget *>(txtHTMLPageDesc),
                       static_cast<QWidget *>(lblHTMLKeyword), static_cast<QWidget *>(txtHTMLKeyword)})
        layout->addWidget(w);
    layout->addLayout(buttons);
    setMinimumWidth(pixelsOfTwips(7200));
    Shape1 = new BorderShape(this, 2);

    connect(cmdOK, &QPushButton::clicked, this, &frmHTMLSearchInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

    // Form_Load
    SetHelpContext(this, kHelpTopic);
    // The boxes are filled once, at construction, from whatever row the recordset stands on at
    // that moment.
    const catalogue::WebSearchFields d = items::ReadHtmlSearchData(m_parentRS);
    txtHTMLPageTitle->setText(d.title);
    txtHTMLPageDesc->setText(d.description);
    txtHTMLKeyword->setText(d.keywords);
}

void frmHTMLSearchInfo::cmdOK_Click()
{
    const catalogue::WebSearchFields d{txtHTMLPageTitle->text(), txtHTMLPageDesc->text(), txtHTMLKeyword->text()};
    // accept() runs only after a successful write, so a caller that sees Accepted knows the row
    // holds the new texts.
    const Result<void> stored = items::StoreHtmlSearchData(m_parentRS, d);
    if (!stored) {
        // Nothing was written; the user can try again or cancel.
        ui::current().message(QStringLiteral("Error:") + stored.error().description, ui::Icon::Critical);
        return;
    }
    accept();
}

void frmHTMLSearchInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show that comes from show() or exec() centres the dialog. A spontaneous one, from the
    // window system restoring it, leaves it where the user put it.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

} // namespace kv
