#pragma once

// Helpers for the window tests: the builder's database in a temporary
// folder, an explorer that records what it is asked, and a way to act on a
// modal dialog once it shows.

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kv::test {

class RecordingExplorer final : public ExplorerView
{
public:
    RecordingExplorer() { kv::test::state().explorer = this; }
    ~RecordingExplorer() override { kv::test::state().explorer = nullptr; }
    void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) override { refreshes.append({withPrevVal, newCatOrCtg}); }
    void Tree1_Click() override { ++clicks; }
    bool SelectTreeNode(const QString &) override { return false; }

    QList<QPair<bool, bool>> refreshes;
    int clicks = 0;
};

// A fresh template opened as the builder's database.
struct BuilderDatabase {
    QTemporaryDir dir;
    BuilderDatabase()
    {
        if (!openFreshMainDatabase(dir.path()))
            qFatal("cannot open the builder's database");
    }
    ~BuilderDatabase() { CloseMainDatabase(kv::test::state()); }
    db::Database &db() { return *kv::test::state().gDB; }
    int count(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).value_or(-1).toInt();
    }
};

// Runs `act` on the modal dialog with this object name as soon as it is the
// active modal window (the caller then opens it with exec()).
inline void whenModal(const QString &objectName, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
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

template<class T>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1StringView(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

} // namespace kv::test
