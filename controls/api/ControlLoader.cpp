/*
 * Finds control libraries by file name in a single folder, loads each library once and creates
 * controls through the factory it exports. create() looks the identifier up in the table that maps
 * identifiers to files, goes through load(), and then asks the factory. load() keeps every
 * QPluginLoader in m_loaded, keyed by file name, so a second load returns the same factory without
 * initialising it again. Every refusal except a missing file carries ErrCannotCreateControl.
 */
#include "controls/api/ControlLoader.h"

#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <cerrno>

namespace kv::controls {

namespace {

Error cannotCreate(const QString &text)
{
    return Error{ErrCannotCreateControl, text};
}

} // namespace

ControlLoader::ControlLoader() : ControlLoader(AppPaths::programFolder(), programs::controlLibraries()) {}

ControlLoader::ControlLoader(QString folder, QHash<QString, QString> libraries)
    : m_folder(std::move(folder)), m_libraries(std::move(libraries))
{
}

ControlLoader::~ControlLoader() = default;

Result<ControlFactory *> ControlLoader::load(const QString &fileName)
{
    // Names with a '/' are refused, so a name such as "../plugins/x.so" cannot reach another
    // folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return cannotCreate(QStringLiteral("'%1' is not the name of a control library in the program's folder; "
                                           "controls are loaded from there only.")
                                .arg(fileName));

    const QString path = QDir(m_folder).absoluteFilePath(fileName);
    // A library already loaded is answered from the cache and not initialised again; the cache is
    // checked before the file, so a library whose file was removed after loading still answers.
    if (const auto found = m_loaded.find(fileName); found != m_loaded.end())
        return qobject_cast<ControlFactory *>(found->second->instance());

    // A missing file gives the file error with ENOENT rather than ErrCannotCreateControl.
    if (!QFileInfo(path).isFile())
        return fileError(path, ENOENT, FileAccess::Read);

    auto library = std::make_unique<QPluginLoader>(path);
    // instance() loads the library and creates its root object; null means the file is not a
    // loadable plugin, and errorString() says why.
    QObject *root = library->instance();
    if (!root)
        return cannotCreate(QStringLiteral("'%1' cannot be loaded as a control library: %2")
                                .arg(QDir::toNativeSeparators(path), library->errorString()));
    auto *factory = qobject_cast<ControlFactory *>(root);
    if (!factory)
        return cannotCreate(
            QStringLiteral("'%1' is not a control library of this program.").arg(QDir::toNativeSeparators(path)));

    // The services are handed over before the library is stored or returned, as ControlFactory
    // requires initialise to come first.
    factory->initialise(HostServices::ofThisProgram());
    // The loader is stored only after every check has passed, so a refused library is not cached
    // and a later call tries it again.
    m_loaded.emplace(fileName, std::move(library));
    return factory;
}

Result<std::unique_ptr<QObject>> ControlLoader::create(const QString &identifier)
{
    const auto library = m_libraries.constFind(identifier);
    if (library == m_libraries.cend())
        return cannotCreate(QStringLiteral("No control library makes '%1'.").arg(identifier));
    auto factory = load(*library);
    if (!factory)
        return factory.error();
    // The control is owned from here on; a null from the factory means the library does not make
    // this identifier.
    std::unique_ptr<QObject> control(factory.value()->create(identifier));
    if (!control)
        return cannotCreate(QStringLiteral("The control library '%1' does not make '%2'.").arg(*library, identifier));
    return control;
}

} // namespace kv::controls
