#include "builder/items/OrderDialogParts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv::items {

namespace {

class NumericKeyFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Keys that type nothing (arrows, Enter, Esc, Backspace) pass.
        if (typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        return !(typed.size() == 1 && ((typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9')) || typed.at(0) == QLatin1Char('.')));
    }
};

} // namespace

void AcceptNumericKeysOnly(QLineEdit *box)
{
    box->installEventFilter(new NumericKeyFilter(box));
}

} // namespace kv::items
