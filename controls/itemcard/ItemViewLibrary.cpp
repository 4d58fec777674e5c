// libKVOItem.so: the control library that makes the item card.

#include "controls/api/ControlFactory.h"
#include "controls/itemcard/ItemView.h"
#include "platform/ProgramNames.h"

#include <QObject>
#include <QtPlugin>

namespace {

// Qt plugin that the host finds by the control factory interface id; it serves one identifier and
// makes item cards for it.
class ItemViewLibrary : public QObject, public kv::controls::ControlFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KV_CONTROL_FACTORY_IID)
    Q_INTERFACES(kv::controls::ControlFactory)
public:
    void initialise(const kv::controls::HostServices &services) override
    {
        kv::controls::adoptHostServices(services);
    }
    QStringList identifiers() const override { return {kv::programs::ItemViewControl}; }
    QObject *create(const QString &identifier) override
    {
        // Any other identifier yields null; the card is made without a parent, so the caller takes
        // ownership.
        return identifier == kv::programs::ItemViewControl ? new kv::itemcard::ItemView : nullptr;
    }
};

} // namespace

#include "ItemViewLibrary.moc"
