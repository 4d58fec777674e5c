/*
 * Gives a line edit the quantity box's key rule, optional select-all on focus, and puts back a
 * selected "1" whenever the user's edit leaves it blank.
 */
#include "viewer/order/QuantityBox.h"

#include "platform/widgets/WidgetHelpers.h"

#include <QLineEdit>

namespace kv::viewer {

void MakeQuantityBox(QLineEdit *box, bool selectOnFocus)
{
    MakeNumberBox(box, kQuantityKeys);
    if (selectOnFocus)
        SelectAllOnFocus(box);
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        if (text.trimmed().isEmpty()) {
            box->setText(QStringLiteral("1"));
            box->selectAll();
        }
    });
}

} // namespace kv::viewer
