// libKVOPlay.so: the control library that makes the media player.

#include "controls/api/ControlFactory.h"
#include "controls/player/KVOPlayer.h"
#include "platform/ProgramNames.h"

#include <QObject>
#include <QtPlugin>

namespace {

// A Qt plugin that makes the media player. Qt's plugin loader finds it by the IID, and create
// returns a new unparented player only for the one identifier it lists, or null for anything else.
class KVOPlayLibrary : public QObject, public kv::controls::ControlFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_CONTROL_FACTORY_IID)
    Q_INTERFACES(kv::controls::ControlFactory)
public:
    void initialise(const kv::controls::HostServices &services) override
    {
        // Passes the host's services on before any player is made.
        kv::controls::adoptHostServices(services);
    }
    QStringList identifiers() const override { return {QString(kv::programs::MediaPlayerControl)}; }
    QObject *create(const QString &identifier) override
    {
        if (identifier != kv::programs::MediaPlayerControl)
            return nullptr;
        return new kv::player::KVOPlayer;
    }
};

} // namespace

#include "KVOPlayLibrary.moc"
