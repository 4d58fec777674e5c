#include "controls/api/HostServices.h"

#include "platform/AppPaths.h"

namespace kv::controls {

namespace {

// Installed in the library as its interface; passes everything on to the
// host's interface of the moment.
class HostInterface final : public ui::UserInterface
{
public:
    void follow(ui::UserInterface &(*host)())
    {
        m_host = host;
        setApplicationTitle(m_host().applicationTitle());
    }

    void message(const QString &text, ui::Icon icon, const QString &title) override
    {
        m_host().message(text, icon, title);
    }
    ui::Answer ask(const QString &text, ui::Buttons buttons, ui::Icon icon, const QString &title,
                   ui::Answer defaultAnswer) override
    {
        return m_host().ask(text, buttons, icon, title, defaultAnswer);
    }
    QString openFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override
    {
        return m_host().openFile(caption, folder, fileName, filter);
    }
    QString saveFile(const QString &caption, const QString &folder, const QString &fileName,
                     const QString &filter) override
    {
        return m_host().saveFile(caption, folder, fileName, filter);
    }
    QString chooseFolder(const QString &caption, const QString &folder) override
    {
        return m_host().chooseFolder(caption, folder);
    }
    std::optional<quint32> chooseColour(const QString &caption, quint32 initial) override
    {
        return m_host().chooseColour(caption, initial);
    }
    std::unique_ptr<ui::Progress> startProgress(const QString &label, int maximum, bool cancellable) override
    {
        return m_host().startProgress(label, maximum, cancellable);
    }
    void setBusy(bool busy) override { m_host().setBusy(busy); }
    void endProgram(int exitCode) override { m_host().endProgram(exitCode); }

private:
    ui::UserInterface &(*m_host)() = nullptr;
};

} // namespace

HostServices HostServices::ofThisProgram()
{
    return HostServices{&ui::current, AppPaths::programFolder(), AppPaths::dataFolder()};
}

void adoptHostServices(const HostServices &services)
{
    // The same function means the library shares the host's platform state
    // after all (its symbols were bound to the host's); installing the
    // forwarder there would make the interface forward to itself.
    if (services.userInterface && services.userInterface != &ui::current) {
        static HostInterface host;
        host.follow(services.userInterface);
        ui::install(&host);
    }
    AppPaths::setProgramFolder(services.programFolder);
    AppPaths::setDataFolder(services.dataFolder);
}

} // namespace kv::controls
