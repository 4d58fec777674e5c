/*
 * Runs the start-and-quit check from the environment, filtering every application event once the
 * constructor finds the run on. The setters only record the main window, the key mode or the
 * expected dialog. The filter reacts to top-level dialogs being shown and to the main window's
 * first paint, and it queues each accept, reject, close or key press for after the event in hand.
 */
#include "platform/widgets/SmokeRun.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace kv {

SmokeRun::SmokeRun()
{
    const QByteArray value = qgetenv("KESTOVAR_SMOKE_QUIT");
    // Any non-empty value but "0" turns the run on, "wait" included; otherwise no filter is
    // installed.
    m_active = !value.isEmpty() && value != "0";
    m_waiting = value == "wait";
    if (m_active)
        qApp->installEventFilter(this);
}

void SmokeRun::closeWhenShown(QWidget *mainWindow)
{
    m_main = mainWindow;
}

void SmokeRun::pressKeyWhenShown(QWidget *mainWindow)
{
    m_main = mainWindow;
    m_byKey = true;
}

void SmokeRun::acceptWhenShown(QDialog *dialog)
{
    m_expected = dialog;
}

bool SmokeRun::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);

    // When closeFirstDialog was asked for, the first top-level dialog becomes the main window. The
    // expected dialog is accepted once its show finishes, and any other is logged and rejected.
    if (event->type() == QEvent::Show && widget != m_main) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isWindow()) {
            if (m_active && m_closeFirstDialog && !m_main) {
                m_main = dialog;
                return false;
            }
            if (m_active && dialog == m_expected) {
                qInfo("Smoke run: going on from \"%s\"", qUtf8Printable(dialog->windowTitle()));
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
                return false;
            }
            const auto *box = qobject_cast<QMessageBox *>(dialog);
            qCritical("Unexpected dialog during the smoke run: %s \"%s\" %s", dialog->metaObject()->className(),
                      qUtf8Printable(dialog->windowTitle()), box ? qUtf8Printable(box->text()) : "");
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }

    // The first paint of the main window or any of its children means it is on
    // screen; closing it goes the way a user's close would.
    if (event->type() == QEvent::Paint && m_main && !m_closing && widget->window() == m_main) {
        // Set before acting, so later paints of the same window change nothing: the run acts once.
        m_closing = true;
        if (m_waiting) {
            qInfo("Smoke run: main window shown, waiting to be ended");
        } else if (m_byKey) {
            qInfo("Smoke run: main window shown, pressing a key");
            QCoreApplication::postEvent(m_main.data(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                                                                     QStringLiteral(" ")));
        } else {
            qInfo("Smoke run: main window shown, closing it");
            QMetaObject::invokeMethod(m_main.data(), &QWidget::close, Qt::QueuedConnection);
        }
    }
    return false;
}

} // namespace kv
