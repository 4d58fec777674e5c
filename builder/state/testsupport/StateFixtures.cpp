#include "builder/state/testsupport/StateFixtures.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace kv::test {

namespace {
std::unique_ptr<BuilderState> &current()
{
    static std::unique_ptr<BuilderState> s;
    return s;
}
} // namespace

BuilderState &newState()
{
    // An explorer a test installed stays installed, as the window would.
    ExplorerView *explorer = current() ? current()->explorer : nullptr;
    current().reset();
    current() = std::make_unique<BuilderState>();
    current()->explorer = explorer;
    return *current();
}

BuilderState &state()
{
    if (!current())
        newState();
    return *current();
}

void startTest(const QString &folder)
{
    newState();
    useFolder(folder);
}

bool openFreshMainDatabase(BuilderState &s, const QString &folder)
{
    QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
    useFolder(folder);
    makeTemplate(folder);
    return OpenMainDatabase(s, false);
}

bool openFreshMainDatabase(const QString &folder)
{
    return openFreshMainDatabase(newState(), folder);
}

} // namespace kv::test
