#pragma once

// Opening windows one from another in tests of windows: a command opens a
// window, a button or menu command in it opens the next, and so on; each is
// found by its object name or class name, modal or not, and closed again
// (rejected when it is a dialog) once the windows it opens are done.
// Also a stand-in for the desktop's browser. Not for the logic-only build.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace kv::test {

// The object name or the class name of `window` is `name`.
bool isWindow(const QWidget *window, const QString &name);

// `chain` is: the first opener, the window it opens, a control of that window
// (button, action, list whose first row is clicked, or any other widget, by
// object name), the window that opens,
// ... The first opener is passed to `openFirst`; the others are clicked or
// triggered. `prepare`, when given, sees each window before its control is used.
// Every window found is appended to `opened` by its name in the chain, so a
// window that did not open leaves the list short. A window that is not the
// one expected and blocks (a modal one) is closed after a while and named
// in the failure.
void openChain(const QStringList &chain, const std::function<void(const QString &)> &openFirst, QStringList *opened,
               const std::function<void(const QString &name, QWidget *window)> &prepare = {});

// Install with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace kv::test
