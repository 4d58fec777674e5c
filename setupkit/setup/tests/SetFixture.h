#pragma once

// A one-cabinet install set made with gcab, the way a CD-ROM build lays out
// its "setup" folder: the setup list and the cabinet side by side. The viewer
// in it is a copy of a real program (so its libraries resolve), or one whose
// library is made to be missing.

#include "platform/install/SetupList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

namespace kv::test {

inline bool writeFileBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline QByteArray setupTemplate()
{
    return fileBytes(qEnvironmentVariable("KV_SETUP_TEMPLATES") + QStringLiteral("/Setup.Lst"));
}

enum class Viewer { Resolving, MissingLibrary };

// The files the template names, with their content.
inline QMap<QString, QByteArray> setFiles(Viewer viewer = Viewer::Resolving)
{
    QByteArray program = fileBytes(QStringLiteral("/bin/true"));
    if (viewer == Viewer::MissingLibrary)
        program.replace(QByteArray("libc.so.6\0", 10), QByteArray("libQ.so.6\0", 10));
    QRandomGenerator generator(19);
    QByteArray library(150 * 1024, '\0');
    for (char &c : library)
        c = char(generator.bounded(256));
    return {
        {QStringLiteral("KestovarViewer"), program},
        {QStringLiteral("libKVOPlay.so"), library},
        {QStringLiteral("libKVOItem.so"), library.left(4000)},
        {QStringLiteral("Panoscreen"), QByteArray("#!/bin/sh\nexit 0\n")},
        {QStringLiteral("RevOriro.ini"), QByteArray("[Saver]\r\nDatabase=C:\\Program Files\\Acme\\main.mdb\r\n")},
    };
}

// Writes the set into `folder`: the customised template as "setup.lst" and
// the cabinet under `cabinetName`. False when gcab fails.
inline bool makeOneCabinetSet(const QString &folder, const QMap<QString, QByteArray> &files,
                              const QString &cabinetName = QStringLiteral("KestovarViewer1.CAB"))
{
    const QString staging = QDir(folder).filePath(QStringLiteral(".files"));
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("-n"), QStringLiteral("-z"),
                          QDir(folder).filePath(cabinetName)};
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!writeFileBytes(QDir(staging).filePath(it.key()), it.value()))
            return false;
        arguments << QDir(staging).filePath(it.key());
    }
    QProcess gcab;
    gcab.start(QStringLiteral("gcab"), arguments);
    if (!gcab.waitForFinished(60000) || gcab.exitCode() != 0)
        return false;
    QDir(staging).removeRecursively();
    const QString list = install::customizeSetupList(
        install::setCabinetCount(QString::fromUtf8(setupTemplate()), 1),
        install::OwnershipTexts{QStringLiteral("Acme Toys"), QStringLiteral("Acme"), QStringLiteral("Acme Catalogue"),
                                QStringLiteral("AcmeToys")},
        install::BuildTarget::CdRom, {});
    return writeFileBytes(QDir(folder).filePath(QStringLiteral("setup.lst")), list.toUtf8());
}

} // namespace kv::test
