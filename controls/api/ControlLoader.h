#pragma once

// The host's side of the control libraries: loads a library by its file name
// from the program's own folder (never from a search path, so no other copy
// can stand in for it), checks that it is a control library, hands it the
// program's services, and creates controls by programmatic identifier.

#include "controls/api/ControlFactory.h"
#include "platform/Result.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QPluginLoader;

namespace kv::controls {

// The number a control that cannot be made reports, as the component error
// always has; a library file that is not there reports the file error.
inline constexpr int ErrCannotCreateControl = 429;

class ControlLoader
{
public:
    // Loads from the program's folder, with the suite's table of which library
    // makes which control.
    ControlLoader();
    // Loads from `folder` with the table `libraries` (identifier -> file name).
    ControlLoader(QString folder, QHash<QString, QString> libraries);
    ~ControlLoader();
    ControlLoader(const ControlLoader &) = delete;
    ControlLoader &operator=(const ControlLoader &) = delete;

    // The library `fileName` (a name, no folder) from the loader's folder,
    // initialised with the program's current services on its first load here.
    Result<ControlFactory *> load(const QString &fileName);
    // A new control made by the library the table names for `identifier`.
    Result<std::unique_ptr<QObject>> create(const QString &identifier);

private:
    QString m_folder;
    QHash<QString, QString> m_libraries;
    // Loaded libraries stay loaded: controls they made may outlive the loader.
    std::map<QString, std::unique_ptr<QPluginLoader>> m_loaded;
};

} // namespace kv::controls
