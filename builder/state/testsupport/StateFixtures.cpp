#include "builder/state/testsupport/StateFixtures.h"

#include <QDir>
#include <QFile>

namespace kv::test {

bool openFreshMainDatabase(BuilderState &s, const QString &folder)
{
    QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
    useFolder(folder);
    makeTemplate(folder);
    return OpenMainDatabase(s.catalogue, false);
}

} // namespace kv::test
