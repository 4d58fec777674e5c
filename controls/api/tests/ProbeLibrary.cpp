// A control library for the loader's test. Its one control does what a real
// control does with the platform: shows a message, asks a question and looks
// up files through AppPaths, all from inside the library's own copy of the
// platform library.

#include "controls/api/ControlFactory.h"
#include "platform/AppPaths.h"
#include "platform/ui/UserInterface.h"

#include <QObject>
#include <QtPlugin>

namespace {

class Probe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void tell(const QString &text) { kv::ui::current().message(text, kv::ui::Icon::Information); }
    Q_INVOKABLE bool confirm(const QString &text)
    {
        return kv::ui::current().ask(text, kv::ui::Buttons::YesNo, kv::ui::Icon::Question) == kv::ui::Answer::Yes;
    }
    Q_INVOKABLE QString databasePath() const { return kv::AppPaths::dataPath(QStringLiteral("main.mdb")); }
    Q_INVOKABLE QString helpPage() const { return kv::AppPaths::helpTopicPath(1000); }
    Q_INVOKABLE int initialisations() const;
};

int g_initialisations = 0;

int Probe::initialisations() const
{
    return g_initialisations;
}

class ProbeLibrary : public QObject, public kv::controls::ControlFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_CONTROL_FACTORY_IID)
    Q_INTERFACES(kv::controls::ControlFactory)
public:
    void initialise(const kv::controls::HostServices &services) override
    {
        kv::controls::adoptHostServices(services);
        ++g_initialisations;
    }
    QStringList identifiers() const override { return {QStringLiteral("KVTest.Probe")}; }
    QObject *create(const QString &identifier) override
    {
        return identifier == QLatin1String("KVTest.Probe") ? new Probe : nullptr;
    }
};

} // namespace

#include "ProbeLibrary.moc"
