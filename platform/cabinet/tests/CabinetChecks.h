#pragma once

// What the cabinet tests share: files of known content, and cabextract (the
// reader the setup program's library comes from) run on what was written.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

namespace kv::test {

// `size` bytes that deflate cannot shrink (a photograph's), or that it can
// (text), the same for the same seed.
inline QByteArray noiseBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(rng.generate() & 0xFF);
    return bytes;
}

inline QByteArray textBytes(qint64 size, quint32 seed)
{
    QByteArray bytes;
    bytes.reserve(size);
    QRandomGenerator rng(seed);
    static const char *words[] = {"catalogue ", "item ", "picture ", "price ", "order\r\n", "discount ", "set "};
    while (bytes.size() < size)
        bytes.append(words[rng.bounded(7)]);
    bytes.truncate(size);
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct ToolRun {
    int exitCode = -1;
    QString output;
};

inline ToolRun runTool(const QString &program, const QStringList &arguments, const QString &workingFolder = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, arguments);
    if (!p.waitForFinished(120000))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// cabextract's test of every file in the cabinet (and the set it starts).
inline ToolRun cabextractTest(const QString &cabinet)
{
    return runTool(QStringLiteral("cabextract"), {QStringLiteral("-t"), cabinet});
}

// Extracts the cabinet (and the set it starts) into `folder`; the files
// found there afterwards, by their path below it, with their bytes.
inline QMap<QString, QByteArray> cabextractAll(const QString &cabinet, const QString &folder, ToolRun *run)
{
    QDir().mkpath(folder);
    *run = runTool(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-d"), folder, cabinet});
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

} // namespace kv::test
