#include "viewer/order/QuantityBox.h"

#include "platform/widgets/WidgetHelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace kv::viewer {

namespace {

class QuantityFilter : public QObject
{
public:
    QuantityFilter(QLineEdit *box, bool selectOnFocus) : QObject(box), m_box(box), m_selectOnFocus(selectOnFocus) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            if (TypeCommaAsPoint(watched, event))
                return true;
            const auto *key = static_cast<QKeyEvent *>(event);
            if (!QuantityKeyPasses(key->key(), key->text(), key->modifiers()))
                return true;
        } else if (event->type() == QEvent::FocusIn && m_selectOnFocus) {
            // After the focus change has placed the cursor, or the click
            // that gave the focus would undo the selection.
            QTimer::singleShot(0, m_box, [box = m_box] { box->selectAll(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_box;
    bool m_selectOnFocus;
};

} // namespace

bool QuantityKeyPasses(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    // Shortcuts (copy, select all, paste) type nothing of their own; what a
    // paste would bring in is held to digits and points by the box's
    // validator.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    if (text.isEmpty())
        return true;
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

void MakeQuantityBox(QLineEdit *box, bool selectOnFocus)
{
    box->installEventFilter(new QuantityFilter(box, selectOnFocus));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), box));
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        if (text.trimmed().isEmpty()) {
            box->setText(QStringLiteral("1"));
            box->selectAll();
        }
    });
}

} // namespace kv::viewer
