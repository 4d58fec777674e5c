/*
 * Builds the change-quantity dialog for one order line: a label, a right-aligned quantity box, and
 * OK and Cancel in a fixed-size grid, with the line's description as the window title. OK reads
 * the number at the start of the box's text into the order form's OrderQty and accepts. Cancel
 * only rejects, leaving OrderQty as it was. The order form is both the dialog's Qt parent and the
 * receiver of the quantity.
 */
#include "viewer/order/frmOrderQty.h"

#include "catalogue-db/Numbers.h"
#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/Twips.h"
#include "viewer/order/QuantityBox.h"
#include "viewer/order/frmOrderForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv::viewer {

frmOrderQty::frmOrderQty(frmOrderForm &form, const QString &description, const QString &quantity)
    : QDialog(&form), m_form(form)
{
    setObjectName(QStringLiteral("frmOrderQty"));
    setWindowTitle(kv::text::ShownLine(description));
    lblQty = PlainLabel(QStringLiteral("&Quantity:"));
    lblQty->setObjectName(QStringLiteral("lblQty"));
    txtQty = new QLineEdit(quantity);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    txtQty->setAlignment(Qt::AlignRight);
    txtQty->setMinimumWidth(pixelsOfTwips(1500));
    lblQty->setBuddy(txtQty);
    MakeQuantityBox(txtQty, /*selectOnFocus*/ true);
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblQty, 0, 0);
    grid->addWidget(txtQty, 0, 1);
    grid->addWidget(cmdOK, 0, 2);
    grid->addWidget(cmdCancel, 1, 2);
    // The width is at least 4500 twips converted to pixels, and the size is fixed, so the dialog
    // cannot be resized.
    setFixedSize(sizeHint().expandedTo({pixelsOfTwips(4500), 0}));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Esc, too.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Done after the layout, so the dialog opens with the whole quantity selected and the first
    // key typed replaces it.
    txtQty->setFocus();
    txtQty->selectAll();
}

void frmOrderQty::cmdOK_Click()
{
    m_form.OrderQty = ReadLeadingNumber(txtQty->text());
    accept();
}

} // namespace kv::viewer
