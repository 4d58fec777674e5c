#pragma once

// How logic talks to the user: messages, Yes/No questions, file and folder
// choices, progress and the busy cursor. Windows install the real one; tests
// install a scripted one that answers from a queue.

#include <QString>

#include <memory>
#include <optional>

namespace kv::ui {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setLabel(const QString &text) = 0;
    virtual bool wasCanceled() const = 0;
};

class UserInterface
{
public:
    virtual ~UserInterface() = default;

    // An empty title shows the program's title.
    virtual void message(const QString &text, Icon icon = Icon::None, const QString &title = {}) = 0;
    virtual Answer ask(const QString &text, Buttons buttons, Icon icon, const QString &title = {},
                       Answer defaultAnswer = Answer::Yes) = 0;
    // The chosen path, or the empty string when the user cancelled.
    virtual QString openFile(const QString &caption, const QString &folder, const QString &fileName,
                             const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &folder, const QString &fileName,
                             const QString &filter) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &folder) = 0;
    // A colour picker that opens on `initial` (0xRRGGBB): the chosen colour
    // as 0xRRGGBB, or nullopt when the user cancelled.
    virtual std::optional<quint32> chooseColour(const QString &caption, quint32 initial) = 0;
    // Shows progress until the returned object is destroyed; while it lives the
    // window keeps handling events whenever the value changes.
    virtual std::unique_ptr<Progress> startProgress(const QString &label, int maximum, bool cancellable) = 0;
    // The hourglass for the whole application; calls nest.
    virtual void setBusy(bool busy) = 0;
    // Ends the program after a failure it cannot go on from.
    virtual void endProgram(int exitCode) = 0;

    QString applicationTitle() const { return m_title; }
    void setApplicationTitle(const QString &title) { m_title = title; }

protected:
    QString titleOr(const QString &title) const { return title.isEmpty() ? m_title : title; }

private:
    QString m_title;
};

// The process-wide interface. Until one is installed, a silent one answers
// every question with its default and every file choice with "cancel".
UserInterface &current();
void install(UserInterface *ui);

// Shows the hourglass for as long as it lives, so an early return or a failure
// always restores the pointer.
class BusyCursor
{
public:
    BusyCursor() { current().setBusy(true); }
    ~BusyCursor() { current().setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace kv::ui
