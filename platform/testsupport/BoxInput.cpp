/*
 * Puts text into a line box or a several-line box the way a user would. Selecting everything first
 * makes the text replace what the box held. The text is then typed as key clicks, pasted through
 * the clipboard and the box's paste slot, or dropped at the target's centre after a drag enter.
 */
#include "platform/testsupport/BoxInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

namespace kv::test {

void putIntoBox(QWidget *box, BoxInput how, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(box))
        lines->selectAll();
    switch (how) {
    case BoxInput::Typed:
        QTest::keyClicks(box, text);
        break;
    case BoxInput::Pasted:
        // Replaces the application's clipboard text for the rest of the test.
        QGuiApplication::clipboard()->setText(text);
        // Both boxes' paste slot, what their menus call.
        QMetaObject::invokeMethod(box, "paste");
        break;
    case BoxInput::Dropped: {
        // A box that scrolls takes drops on its viewport.
        QWidget *target = box;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
            target = area->viewport();
        // The mime data lives on the stack; both events are sent synchronously, so it outlives
        // them.
        QMimeData data;
        data.setText(text);
        const QPoint at = target->rect().center();
        // A drag enter comes before the drop, as in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        break;
    }
    }
}

} // namespace kv::test
