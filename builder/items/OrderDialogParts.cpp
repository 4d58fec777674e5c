/*
 * Installs a key filter on a line edit. Keys that type nothing or no printable character pass,
 * commas go to TypeCommaAsPoint, and any other typed text is swallowed unless it is a single digit
 * or a point.
 */
#include "builder/items/OrderDialogParts.h"

#include "platform/widgets/WidgetHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv::items {

namespace {

class NumericKeyFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *box, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (TypeCommaAsPoint(box, event))
            return true;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys that type nothing (arrows, Enter, Esc, Backspace) pass.
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        // Returning true swallows the key, so text of more than one character is dropped too.
        return !(typed.size() == 1 && ((typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9')) || typed.at(0) == QLatin1Char('.')));
    }
};

} // namespace

void AcceptNumericKeysOnly(QLineEdit *box)
{
    // The filter is a child of the box and is deleted with it.
    box->installEventFilter(new NumericKeyFilter(box));
}

} // namespace kv::items
