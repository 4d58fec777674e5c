/*
 * Drives a test through a chain of windows, each opened from the one before. openChain gives the
 * first opener to the caller, and openStep then waits for the named window. A modal window blocks
 * its opener inside its own event loop, so a polling timer finds it there. A window that is not
 * modal is picked up after the opener returns, as a visible top-level window that was not showing
 * before. Each window found is recorded and handed to prepare. Its next control is then used,
 * recursing into the next step while the window is still open, and only after that is the window
 * closed.
 */
#include "platform/testsupport/WindowChains.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace kv::test {

namespace {

// How long a wrong modal window may block before it is closed: 2,000 polls.
constexpr int kPollMs = 5;
// 2,000 polls of 5 ms let a wrong modal window block for about 10 seconds.
constexpr int kMaxPolls = 2000;
// How long a window may take to show after its opener returned.
constexpr int kWaitMs = 5000;

// A snapshot that openStep takes before opening, so that windows already showing are never taken
// for the new one.
QSet<QWidget *> visibleWindows()
{
    QSet<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            shown.insert(w);
    }
    return shown;
}

// A dialog is rejected so that its exec() returns and the code that opened it carries on; other
// windows are only closed.
void closeWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

// Looks for the name first among buttons, then actions, then item views, then any widget, so the
// first kind that matches wins. A failed QVERIFY2 returns from this function only and records the
// failure.
void useControl(QWidget *window, const QString &control)
{
    if (auto *button = window->findChild<QAbstractButton *>(control)) {
        QVERIFY2(button->isEnabled(), qPrintable(control + QStringLiteral(" is disabled")));
        button->click();
        return;
    }
    if (auto *action = window->findChild<QAction *>(control)) {
        QVERIFY2(action->isEnabled(), qPrintable(control + QStringLiteral(" is disabled")));
        action->trigger();
        return;
    }
    if (auto *view = window->findChild<QAbstractItemView *>(control)) {
        // A list or table: a click on its first row.
        QVERIFY2(view->model() && view->model()->rowCount() > 0, qPrintable(control + QStringLiteral(" is empty")));
        const QRect row = view->visualRect(view->model()->index(0, 0));
        // visualRect is in viewport coordinates, so the click goes to the viewport at the centre
        // of row 0.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        return;
    }
    if (auto *widget = window->findChild<QWidget *>(control)) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no control %1 in %2").arg(control, window->objectName())));
}

using Prepare = std::function<void(const QString &, QWidget *)>;

// chain[at] is the opener, already wrapped in `open`, and chain[at + 1] is the window expected.
// For {"cmd", "Main", "btnA", "Dlg"}, step 0 waits for Main, and visiting it starts step 2, which
// clicks btnA and waits for Dlg.
void openStep(const QStringList &chain, int at, const std::function<void()> &open, QStringList *opened,
              const Prepare &prepare)
{
    const QString name = chain.value(at + 1);
    struct Watch {
        bool found = false;
        bool done = false;
        int polls = 0;
    };
    // Shared by the timer's lambda and by visit, and kept alive by them even after this call
    // returns.
    auto watch = std::make_shared<Watch>();
    // For a modal window this runs inside the timer tick, that is inside the window's exec loop,
    // so the window's controls can still be used.
    const auto visit = [chain, at, name, opened, watch, prepare](QWidget *window) {
        watch->found = true;
        opened->append(name);
        if (prepare)
            prepare(name, window);
        if (at + 2 < chain.size()) {
            // If the window is destroyed before the next opener runs, nothing is clicked and the
            // next step times out.
            QPointer<QWidget> parent(window);
            const QString control = chain[at + 2];
            openStep(chain, at + 2, [parent, control] {
                if (parent)
                    useControl(parent, control);
            }, opened, prepare);
        }
        // The control just used may already have closed the window.
        if (window->isVisible())
            closeWindow(window);
    };

    const QSet<QWidget *> before = visibleWindows();
    // Has no parent, so that it fires inside any modal loop that open() starts; it is freed by
    // deleteLater below.
    auto *timer = new QTimer;
    timer->setInterval(kPollMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch, name, visit] {
        // Ticks that arrive after the step is over only stop the timer.
        if (watch->found || watch->done) {
            timer->stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && isWindow(modal, name)) {
            timer->stop();
            visit(modal);
        } else if (modal && ++watch->polls > kMaxPolls) {
            watch->polls = 0;
            QTest::qFail(qPrintable(QStringLiteral("%1 showed instead of %2")
                                        .arg(modal->objectName().isEmpty() ? QString::fromLatin1(
                                                                                 modal->metaObject()->className())
                                                                           : modal->objectName(),
                                             name)),
                         __FILE__, __LINE__);
            closeWindow(modal);
        }
    });
    timer->start();
    // May block in a modal window's exec(); the timer handles that case.
    open();
    // A window that is not modal is shown and left open by its opener; one
    // made on a worker's result shows a little later, modal or not.
    QWidget *shown = nullptr;
    // Not finding it in time is reported below, by name.
    static_cast<void>(QTest::qWaitFor([&] {
        if (watch->found)
            return true;
        for (QWidget *w : visibleWindows()) {
            // The active modal window is skipped because the timer handles it.
            if (!before.contains(w) && isWindow(w, name) && w != QApplication::activeModalWidget())
                shown = w;
        }
        return shown != nullptr;
    }, kWaitMs));
    watch->done = true;
    timer->stop();
    timer->deleteLater();
    // When neither way found the window, nothing is appended and `opened` stays short.
    if (!watch->found && shown)
        visit(shown);
}

} // namespace

bool isWindow(const QWidget *window, const QString &name)
{
    return window->objectName() == name || QLatin1StringView(window->metaObject()->className()) == name;
}

// A chain needs an opener and at least one window; a shorter chain does nothing and leaves
// `opened` as it was.
void openChain(const QStringList &chain, const std::function<void(const QString &)> &openFirst, QStringList *opened,
               const Prepare &prepare)
{
    if (chain.size() < 2)
        return;
    const QString first = chain.first();
    openStep(chain, 0, [&openFirst, first] { openFirst(first); }, opened, prepare);
}

} // namespace kv::test
