/*
 * whenModal polls every 5 ms for the active modal widget with the given name while the caller's
 * exec() runs, acts on it once, and warns after 2000 misses.
 */
#include "platform/testsupport/ModalDialogs.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>

namespace kv::test {

void whenModal(const QString &objectName, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    // The lambda is not mutable, so the miss counter lives behind a shared pointer its copies can
    // change.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, objectName, act, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->objectName() == objectName) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 2000) {
            timer->stop();
            timer->deleteLater();
            qWarning("modal dialog %s never showed", qPrintable(objectName));
        }
    });
    timer->start();
}

bool showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace kv::test
