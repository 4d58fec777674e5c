#include "platform/testsupport/ProgramCopies.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kv::test {

QString copyProgramsWithDemoCatalogue(const QString &copy)
{
    const QString from = qEnvironmentVariable("KV_BIN_DIR");
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString target = QDir(copy).filePath(QDir(from).relativeFilePath(file.filePath()));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file.filePath(), target))
            return QStringLiteral("%1 could not be copied to %2").arg(file.filePath(), target);
    }
    const QString catalogue = QDir(copy).filePath(QStringLiteral("main.mdb"));
    QFile::remove(catalogue);
    QProcess demo;
    demo.start(qEnvironmentVariable("KV_DEMO_CATALOGUE_TOOL"), {catalogue});
    if (!demo.waitForFinished(60000) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
        return QStringLiteral("the demo catalogue could not be made: %1").arg(QString::fromLocal8Bit(demo.readAll()));
    return {};
}

} // namespace kv::test
