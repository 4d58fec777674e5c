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
            if (!NumberKeyPasses(key->key(), key->text(), key->modifiers(), kQuantityKeys))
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
