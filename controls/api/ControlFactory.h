#pragma once

// The interface every control library (libKVOPlay.so, libKVOItem.so) exports
// through Qt's plugin system. A host does not use it directly: ControlLoader
// loads the library, checks it exports this, hands it the host's services and
// then creates controls by programmatic identifier ("KVOMedia.KVOPlayer").
// A control's properties are Q_PROPERTY, its methods Q_INVOKABLE and its
// events signals, so a host can also drive it by name.

#include "controls/api/HostServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kv::controls {

class ControlFactory
{
public:
    virtual ~ControlFactory() = default;

    // Called by the loader before anything else, and again whenever another
    // loader of the host loads the library. An implementation calls
    // adoptHostServices(services) before it does its own setting up.
    virtual void initialise(const HostServices &services) = 0;
    // The programmatic identifiers of the controls this library makes.
    virtual QStringList identifiers() const = 0;
    // A new control (a widget for the controls that show something), owned by
    // the caller; nullptr for an identifier this library does not make.
    virtual QObject *create(const QString &identifier) = 0;
};

} // namespace kv::controls

#define KV_CONTROL_FACTORY_IID "org.kestovar.ControlFactory/1"
Q_DECLARE_INTERFACE(kv::controls::ControlFactory, KV_CONTROL_FACTORY_IID)
