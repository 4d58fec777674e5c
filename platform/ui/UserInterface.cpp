/*
 * Holds the process-wide interface pointer. It starts at a silent implementation that shows
 * nothing, answers with the default, cancels every choice and hands out a progress that is never
 * cancelled. install stores a raw pointer, so the caller keeps ownership and the object must
 * outlive its use.
 */
#include "platform/ui/UserInterface.h"

namespace kv::ui {

namespace {

class NullProgress final : public Progress
{
public:
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setLabel(const QString &) override {}
    bool wasCanceled() const override { return false; }
};

class SilentUi final : public UserInterface
{
public:
    void message(const QString &, Icon, const QString &) override {}
    Answer ask(const QString &, Buttons, Icon, const QString &, Answer defaultAnswer) override { return defaultAnswer; }
    QString openFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    std::optional<quint32> chooseColour(const QString &, quint32) override { return std::nullopt; }
    std::unique_ptr<Progress> startProgress(const QString &, int, bool) override { return std::make_unique<NullProgress>(); }
    void setBusy(bool) override {}
    void endProgram(int) override {}
};

// Function-local statics are built on first use, so current() works even before any install.
UserInterface *&slot()
{
    static SilentUi silent;
    static UserInterface *installed = &silent;
    return installed;
}

} // namespace

UserInterface &current()
{
    return *slot();
}

void install(UserInterface *ui)
{
    static SilentUi fallback;
    // A null pointer goes back to a silent interface.
    slot() = ui ? ui : &fallback;
}

} // namespace kv::ui
