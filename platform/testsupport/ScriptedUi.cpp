/*
 * Stands in for the user interface during a test. The constructor installs it as the current
 * interface, keeping the previous one and its title, and the destructor puts the previous one
 * back, so instances must nest. Questions, file and folder choices and colour picks are served in
 * order from queues the test fills beforehand. An empty queue fails the test and returns Cancel,
 * an empty path or nullopt. Progress and busy calls are only counted.
 */
#include "platform/testsupport/ScriptedUi.h"

#include <QTest>

namespace kv::test {

namespace {

// A progress that only counts values on the owning ScriptedUi and passes each to onProgress;
// cancellation reads cancelProgressAt live, so setting it mid-work is seen at the next check.
class CountingProgress final : public ui::Progress
{
public:
    explicit CountingProgress(ScriptedUi &ui) : m_ui(ui) {}
    void setMaximum(int) override {}
    void setValue(int value) override
    {
        ++m_ui.progressSteps;
        if (m_ui.onProgress)
            m_ui.onProgress(value);
    }
    void setLabel(const QString &) override {}
    bool wasCanceled() const override { return m_ui.cancelProgressAt; }

private:
    ScriptedUi &m_ui;
};

} // namespace

ScriptedUi::ScriptedUi()
{
    m_previous = &ui::current();
    setApplicationTitle(m_previous->applicationTitle());
    ui::install(this);
}

ScriptedUi::~ScriptedUi()
{
    ui::install(m_previous);
}

void ScriptedUi::answer(ui::Answer a, const QString &containing)
{
    m_answers.push_back(Scripted{a, containing});
}

void ScriptedUi::choose(const QString &path)
{
    m_paths.push_back(path);
}

void ScriptedUi::message(const QString &text, ui::Icon icon, const QString &title)
{
    const Shown shown{text, icon, titleOr(title)};
    messages.append(shown);
    // A copy, as what runs meanwhile may show more messages.
    if (const auto meanwhile = whileShown)
        meanwhile(shown);
}

ui::Answer ScriptedUi::ask(const QString &text, ui::Buttons, ui::Icon icon, const QString &title, ui::Answer)
{
    messages.append(Shown{text, icon, titleOr(title)});
    questions.append(text);
    // The question is recorded before the queue is checked, so an unexpected one still appears in
    // messages and questions.
    if (m_answers.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected question: ") + text), __FILE__, __LINE__);
        return ui::Answer::Cancel;
    }
    const Scripted next = m_answers.front();
    m_answers.pop_front();
    // A mismatch fails the test but still returns the queued answer, so the scripted run goes on.
    if (!next.containing.isEmpty() && !text.contains(next.containing)) {
        QTest::qFail(qPrintable(QStringLiteral("Question \"%1\" does not contain \"%2\"").arg(text, next.containing)),
                     __FILE__, __LINE__);
    }
    return next.answer;
}

QString ScriptedUi::nextPath(const char *what, const QString &caption)
{
    if (m_paths.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected %1: %2").arg(QString::fromLatin1(what), caption)), __FILE__,
                     __LINE__);
        return {};
    }
    const QString path = m_paths.front();
    m_paths.pop_front();
    return path;
}

QString ScriptedUi::openFile(const QString &caption, const QString &, const QString &, const QString &)
{
    return nextPath("open-file dialog", caption);
}

QString ScriptedUi::saveFile(const QString &caption, const QString &, const QString &, const QString &)
{
    return nextPath("save-file dialog", caption);
}

QString ScriptedUi::chooseFolder(const QString &caption, const QString &)
{
    return nextPath("folder dialog", caption);
}

void ScriptedUi::pickColour(std::optional<quint32> rgb)
{
    m_colours.push_back(rgb);
}

std::optional<quint32> ScriptedUi::chooseColour(const QString &caption, quint32 initial)
{
    // Recorded even when no colour is queued.
    colourPickerStarts << initial;
    if (m_colours.empty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected colour picker: ") + caption), __FILE__, __LINE__);
        return std::nullopt;
    }
    const std::optional<quint32> rgb = m_colours.front();
    m_colours.pop_front();
    return rgb;
}

std::unique_ptr<ui::Progress> ScriptedUi::startProgress(const QString &, int, bool)
{
    return std::make_unique<CountingProgress>(*this);
}

void ScriptedUi::setBusy(bool busy)
{
    // Not clamped: an unbalanced setBusy(false) drives the depth below zero.
    busyDepth += busy ? 1 : -1;
}

void ScriptedUi::endProgram(int code)
{
    ended = true;
    exitCode = code;
}

} // namespace kv::test
