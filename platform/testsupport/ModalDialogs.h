#pragma once

// Helpers for tests of windows: acting on a modal dialog once it shows,
// showing a window as the active one, and finding a window's controls by
// object name. Not for the logic-only build.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace kv::test {

// Runs `act` on the modal dialog with this object name as soon as it is the
// active modal window (the caller then opens it with exec()).
void whenModal(const QString &objectName, std::function<void(QWidget *)> act);

// Shows `window` and makes it the active window, as a user's click would;
// false when it never became active.
bool showActive(QWidget &window);

template<class T>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1StringView(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// The same, under a window the test holds by reference.
template<class T>
T *child(const QWidget &parent, const char *name)
{
    T *w = parent.findChild<T *>(QLatin1StringView(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// The controls tests reach most, by their object names.
inline QPushButton *button(QWidget *window, const char *name)
{
    return child<QPushButton>(window, name);
}

inline QLineEdit *box(QWidget *window, const char *name)
{
    return child<QLineEdit>(window, name);
}

inline QCheckBox *checkBox(QWidget *window, const char *name)
{
    return child<QCheckBox>(window, name);
}

inline QComboBox *comboBox(QWidget *window, const char *name)
{
    return child<QComboBox>(window, name);
}

} // namespace kv::test
