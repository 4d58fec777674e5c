#include "platform/widgets/WidgetHelpers.h"

#include "platform/AppPaths.h"
#include "platform/ui/UserInterface.h"

#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QValidator>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

constexpr char kHelpTopicProperty[] = "kvHelpTopic";

class SelectAllFilter : public QObject
{
public:
    explicit SelectAllFilter(QLineEdit *box) : QObject(box), m_box(box) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the focus-in, so the click that gave the focus does not undo
        // the selection.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_box, [box = m_box] { box->selectAll(); });
        return false;
    }

private:
    QLineEdit *m_box;
};

class NumberKeyFilter : public QObject
{
public:
    NumberKeyFilter(NumberKeys keys, QObject *parent) : QObject(parent), m_keys(keys) {}
    bool eventFilter(QObject *box, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        if (TypeCommaAsPoint(box, event))
            return true;
        const auto *key = static_cast<QKeyEvent *>(event);
        return !NumberKeyPasses(key->key(), key->text(), key->modifiers(), m_keys);
    }

private:
    NumberKeys m_keys;
};

// Refuses an edit that brings in a character the keys could not have typed;
// the line edit then undoes it. What the program set (the open top "+" of a
// discount ladder, a price an older file kept as text) is shown as it is, and
// the user may still edit around it: an edit is refused only when the text
// would hold more such characters than before it. A text the box holds with
// no undo step behind it is the program's (QLineEdit::setText clears the
// undo history), or the user's undo back to it.
class NumberTextValidator : public QValidator
{
public:
    NumberTextValidator(NumberKeys keys, QLineEdit *box)
        : QValidator(box), m_keys(keys), m_box(box), m_held(box->text())
    {
    }
    State validate(QString &text, int &) const override
    {
        if (m_box->isUndoAvailable() && foreignCharacters(text) > foreignCharacters(m_held))
            return Invalid;
        m_held = text;
        return Acceptable;
    }

private:
    qsizetype foreignCharacters(const QString &text) const
    {
        return std::count_if(text.begin(), text.end(), [this](QChar c) { return !NumberCharacterPasses(c, m_keys); });
    }

    NumberKeys m_keys;
    QLineEdit *m_box;
    // What the box held after the last change it kept.
    mutable QString m_held;
};

void setEditable(QWidget *w, bool editable)
{
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setReadOnly(!editable);
    else if (auto *text = qobject_cast<QTextEdit *>(w))
        text->setReadOnly(!editable);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setReadOnly(!editable);
}

QWidget *viewportOf(QWidget *w)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        return area->viewport();
    return w;
}

bool isLockedBox(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return rich->isReadOnly();
    return false;
}

} // namespace

void LockTextBox(QWidget *box)
{
    LockTextBox(box, QColor(226, 208, 164));
}

void LockTextBox(QWidget *box, const QColor &background)
{
    if (!box)
        return;
    setEditable(box, false);
    viewportOf(box)->setCursor(Qt::ArrowCursor);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, background);
    box->setPalette(p);
}

void UnlockTextBox(QWidget *box)
{
    if (!box)
        return;
    setEditable(box, true);
    viewportOf(box)->unsetCursor();
    box->setPalette(QPalette());
}

void LockControl(QWidget *control)
{
    LockTextBox(control);
}

QWidget *FocusFirstUsable(QWidget *window)
{
    if (!window)
        return nullptr;
    // The tab order, as Tab walks it; the window may not be shown yet, so
    // visibility is judged against the window rather than the screen.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || isLockedBox(w))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return w;
    }
    return nullptr;
}

void SelectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

void LimitLength(QPlainTextEdit *box, int limit)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, limit] {
        const QString text = box->toPlainText();
        if (text.size() <= limit)
            return;
        const QSignalBlocker block(box);
        box->setPlainText(text.left(limit));
        box->moveCursor(QTextCursor::End);
    });
}

void SetHelpContext(QWidget *window, int topic)
{
    if (!window)
        return;
    const bool first = !window->property(kHelpTopicProperty).isValid();
    window->setProperty(kHelpTopicProperty, topic);
    if (first) {
        auto *shortcut = new QShortcut(QKeySequence::HelpContents, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [window] { ShowHelpTopic(window->property(kHelpTopicProperty).toInt()); });
    }
}

bool ShowHelpTopic(int topic)
{
    QString page = AppPaths::helpTopicPath(topic);
    if (!QFileInfo::exists(page))
        page = AppPaths::resourcePath(QStringLiteral("KESTOVAR.HLP/index.html"));
    if (!QFileInfo::exists(page)) {
        ui::current().message(QStringLiteral("The help page for this window is missing from '%1'.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(page).absolutePath())),
                              ui::Icon::Critical);
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        return true;
    // Without a desktop (or without a program for web pages) nothing opens
    // the page; say where it is so the user can open it another way.
    ui::current().message(QStringLiteral("No program to show the help page was found. The page is '%1'.")
                              .arg(QDir::toNativeSeparators(page)),
                          ui::Icon::Critical);
    return false;
}

void CentreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void MakeNumberBox(QLineEdit *box, NumberKeys keys)
{
    box->installEventFilter(new NumberKeyFilter(keys, box));
    box->setValidator(new NumberTextValidator(keys, box));
}

bool TypeCommaAsPoint(QObject *box, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->text() != QLatin1String(","))
        return false;
    auto *line = qobject_cast<QLineEdit *>(box);
    if (!line || line->isReadOnly())
        return false;
    line->insert(QStringLiteral("."));
    return true;
}

} // namespace kv
