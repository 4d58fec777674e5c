#include "platform/widgets/WidgetsUserInterface.h"

#include "platform/text/ShownText.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QShortcut>

#include <cstdlib>
#include <functional>

namespace kv::ui {

namespace {

QMessageBox::Icon toIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::NoButton;
}

// Dialog filters are written "Name | *.ext | Other | *.x"; Qt wants "Name (*.ext);;Other (*.x)".
QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts.at(i).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

// Calls `shown` when the widget it watches is shown.
class ShowWatch final : public QObject
{
public:
    std::function<void()> shown;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shown)
            shown();
        return QObject::eventFilter(watched, event);
    }
};

class DialogProgress final : public Progress
{
public:
    DialogProgress(QWidget *parent, const QString &label, int maximum, bool cancellable)
        : m_dialog(QString(), cancellable ? QObject::tr("Cancel") : QString(), 0, maximum, parent)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(300);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        if (!cancellable) {
            m_dialog.setCancelButton(nullptr);
        } else {
            // Esc is Cancel wherever the keyboard focus is: without a window
            // manager it may stay on a window this one blocks, whose keys
            // reach only the program's shortcuts. The dialog's own Esc
            // shortcut takes the key only while the dialog is the active
            // window, and a second one beside it would make the key
            // ambiguous, so its own is made the program's. A shortcut of a
            // hidden window takes no key: this holds once the dialog shows.
            bool made = false;
            for (QShortcut *own : m_dialog.findChildren<QShortcut *>()) {
                if (own->key() == QKeySequence(Qt::Key_Escape)) {
                    own->setContext(Qt::ApplicationShortcut);
                    made = true;
                }
            }
            if (!made) {
                auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &m_dialog);
                escape->setContext(Qt::ApplicationShortcut);
                QObject::connect(escape, &QShortcut::activated, &m_dialog, &QProgressDialog::cancel);
            }
            // Until the dialog shows (a work that ends within its minimum
            // duration never shows it) the key is taken by a shortcut of the
            // window in front, the one the user last saw, and it gives way
            // once the dialog shows.
            QWidget *front = QApplication::activeModalWidget();
            if (!front)
                front = parent ? parent->window() : nullptr;
            if (front) {
                m_beforeShown = new QShortcut(QKeySequence(Qt::Key_Escape), front);
                m_beforeShown->setContext(Qt::ApplicationShortcut);
                QObject::connect(m_beforeShown, &QShortcut::activated, &m_dialog, &QProgressDialog::cancel);
                QObject::connect(m_beforeShown, &QShortcut::activatedAmbiguously, &m_dialog,
                                 &QProgressDialog::cancel);
                m_shows.shown = [this] {
                    if (m_beforeShown)
                        m_beforeShown->setEnabled(false);
                };
                m_dialog.installEventFilter(&m_shows);
            }
        }
        // The label takes names of files and records: plain text, clipped.
        auto *plain = new QLabel;
        plain->setTextFormat(Qt::PlainText);
        m_dialog.setLabel(plain);
        setLabel(label);
    }
    void setMaximum(int maximum) override { m_dialog.setMaximum(maximum); }
    // Values arrive through the task runner's wait, which handles the
    // window's events meanwhile; a modal dialog repaints in setValue itself.
    void setValue(int value) override { m_dialog.setValue(value); }
    void setLabel(const QString &text) override { m_dialog.setLabelText(text::ShownText(text)); }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }
    ~DialogProgress() override { delete m_beforeShown; }
    DialogProgress(const DialogProgress &) = delete;
    DialogProgress &operator=(const DialogProgress &) = delete;

private:
    ShowWatch m_shows; // outlives the dialog it watches
    QProgressDialog m_dialog;
    // Owned here, a child of another window; gone with that window first.
    QPointer<QShortcut> m_beforeShown;
};

// A message box whose text is plain: the programs' messages hold names of
// records and files as they were typed, and no message of theirs is markup.
// Its title and text are clipped, so a huge name costs no more than what
// fits on the screen.
void setPlainTexts(QMessageBox &box, const QString &title, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text::ShownText(text));
    box.setWindowTitle(text::ShownLine(title));
}

} // namespace

WidgetsUserInterface::WidgetsUserInterface(const QString &applicationTitle)
{
    setApplicationTitle(applicationTitle);
}

void WidgetsUserInterface::message(const QString &text, Icon icon, const QString &title)
{
    QMessageBox box(toIcon(icon), QString(), QString(), QMessageBox::Ok, m_parent);
    setPlainTexts(box, titleOr(title), text);
    box.exec();
}

Answer WidgetsUserInterface::ask(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                 Answer defaultAnswer)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok:
        set = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::RetryCancel:
        set = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(toIcon(icon), QString(), QString(), set, m_parent);
    setPlainTexts(box, titleOr(title), text);
    box.setDefaultButton(toButton(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

QString WidgetsUserInterface::openFile(const QString &caption, const QString &folder, const QString &fileName,
                                       const QString &filter)
{
    const QString start = fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
    return QFileDialog::getOpenFileName(m_parent, caption, start, toQtFilter(filter));
}

QString WidgetsUserInterface::saveFile(const QString &caption, const QString &folder, const QString &fileName,
                                       const QString &filter)
{
    const QString start = fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
    return QFileDialog::getSaveFileName(m_parent, caption, start, toQtFilter(filter));
}

QString WidgetsUserInterface::chooseFolder(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, folder);
}

std::optional<quint32> WidgetsUserInterface::chooseColour(const QString &caption, quint32 initial)
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(QRgb(initial & 0xFFFFFF)), m_parent, caption);
    if (!chosen.isValid())
        return std::nullopt;
    return quint32(chosen.rgb() & 0xFFFFFF);
}

std::unique_ptr<Progress> WidgetsUserInterface::startProgress(const QString &label, int maximum, bool cancellable)
{
    return std::make_unique<DialogProgress>(m_parent, label, maximum, cancellable);
}

void WidgetsUserInterface::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetsUserInterface::endProgram(int exitCode)
{
    // Nothing is left open that could lose data: the callers end the program
    // only when the database could not be opened.
    std::exit(exitCode);
}

} // namespace kv::ui
