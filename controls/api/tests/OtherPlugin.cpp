// A Qt plugin that is not a control library: it loads, but exports another
// interface.

#include <QObject>
#include <QtPlugin>

namespace {

class OtherPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.kestovar.test.NotAControl/1")
};

} // namespace

#include "OtherPlugin.moc"
