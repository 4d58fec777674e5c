#pragma once

#include "platform/ui/UserInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace kv::test {

// Answers questions and file choices from a queue. Messages are recorded
// without being scripted; a question or a file choice that nothing in the
// queue answers fails the running test.
class ScriptedUi final : public ui::UserInterface
{
public:
    struct Shown {
        QString text;
        ui::Icon icon;
        QString title;
    };

    ScriptedUi();
    ~ScriptedUi() override;

    // Queue the answer to the next question; `containing`, when given, must
    // occur in the question's text.
    void answer(ui::Answer answer, const QString &containing = {});
    // Queue the path the next file or folder choice returns (empty: cancel).
    void choose(const QString &path);
    // Queue the colour (0xRRGGBB) the next colour picker returns; nullopt: cancel.
    void pickColour(std::optional<quint32> rgb);

    void message(const QString &text, ui::Icon icon, const QString &title) override;
    ui::Answer ask(const QString &text, ui::Buttons buttons, ui::Icon icon, const QString &title,
                   ui::Answer defaultAnswer) override;
    QString openFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override;
    QString saveFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    std::optional<quint32> chooseColour(const QString &caption, quint32 initial) override;
    std::unique_ptr<ui::Progress> startProgress(const QString &label, int maximum, bool cancellable) override;
    void setBusy(bool busy) override;
    void endProgram(int exitCode) override;

    QList<Shown> messages;  // messages and questions, in order
    QStringList questions;
    int busyDepth = 0;
    bool ended = false;
    int exitCode = 0;
    int progressSteps = 0;
    QList<quint32> colourPickerStarts; // the colour each picker opened on, 0xRRGGBB, in order
    bool cancelProgressAt = false; // progress reports cancel once set
    // Runs while a message is up, as the event loop of a real message box
    // would: a test lets the windows go on meanwhile (a view asking for more
    // rows, a timer firing).
    std::function<void(const Shown &)> whileShown;
    // Runs each time a progress is given a value, on the thread that shows
    // it: a test acts in the middle of long work (presses Cancel or a key).
    std::function<void(int value)> onProgress;
    bool unanswered() const { return !m_answers.empty() || !m_paths.empty() || !m_colours.empty(); }

private:
    QString nextPath(const char *what, const QString &caption);
    struct Scripted {
        ui::Answer answer;
        QString containing;
    };
    std::deque<Scripted> m_answers;
    std::deque<QString> m_paths;
    std::deque<std::optional<quint32>> m_colours;
    ui::UserInterface *m_previous = nullptr;
};

} // namespace kv::test
