/*
 * Declares the widget implementation of each UserInterface operation: messages and questions,
 * file, folder and colour choosers, progress, the busy state and the program's end. Its only state
 * is the parent window, which setParentWindow stores for the dialogs to use.
 */
#pragma once

#include "platform/ui/UserInterface.h"

#include <QPointer>
#include <QWidget>

namespace kv::ui {

// The real interface: message boxes, file dialogs, a progress dialog and the
// application-wide wait cursor.
class WidgetsUserInterface final : public UserInterface
{
public:
    explicit WidgetsUserInterface(const QString &applicationTitle);
    // Dialogs are centred on this window.
    void setParentWindow(QWidget *window) { m_parent = window; }

    void message(const QString &text, Icon icon, const QString &title) override;
    Answer ask(const QString &text, Buttons buttons, Icon icon, const QString &title, Answer defaultAnswer) override;
    QString openFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override;
    QString saveFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    std::optional<quint32> chooseColour(const QString &caption, quint32 initial) override;
    // The caller owns the returned progress object.
    std::unique_ptr<Progress> startProgress(const QString &label, int maximum, bool cancellable) override;
    void setBusy(bool busy) override;
    void endProgram(int exitCode) override;

private:
    // A QPointer reads as null once the parent widget is destroyed, so it never dangles.
    QPointer<QWidget> m_parent;
};

} // namespace kv::ui
