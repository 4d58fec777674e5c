#include "setupkit/setup/Installer.h"

#include "platform/FileErrors.h"
#include "platform/install/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

namespace kv::setup {

Result<LoadedSetup> loadSetup(const QString &sourceFolder)
{
    const QString listPath = cabinet::findFileIgnoringCase(sourceFolder, QString(install::kSetupListName));
    if (listPath.isEmpty())
        return Error{cabinet::ErrCabinetMissing,
                     QStringLiteral("The setup list \"%1\" was not found in \"%2\".")
                         .arg(QString(install::kSetupListName), QDir::toNativeSeparators(sourceFolder))};
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(listPath, file, errno, FileAccess::Read);
    auto list = install::parseSetupList(QString::fromUtf8(file.readAll()));
    if (!list)
        return Error{list.error().number,
                     QStringLiteral("%1 (%2)").arg(list.error().description, QDir::toNativeSeparators(listPath))};
    LoadedSetup setup{std::move(list).value(), listPath, {}};
    // A missing first cabinet is reported when installing, so the window
    // still opens and names what is missing.
    setup.firstCabinet = cabinet::findFileIgnoringCase(sourceFolder, setup.list.firstCabinet);
    if (setup.firstCabinet.isEmpty())
        setup.firstCabinet = QDir(sourceFolder).absoluteFilePath(setup.list.firstCabinet);
    return setup;
}

QString programFilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QStringList missingLibraries(const QString &lddOutput)
{
    static const QRegularExpression notFound(QStringLiteral("^\\s*(\\S+)\\s*=>\\s*not found\\s*$"),
                                             QRegularExpression::MultilineOption);
    QStringList libraries;
    auto matches = notFound.globalMatch(lddOutput);
    while (matches.hasNext()) {
        const QString library = matches.next().captured(1);
        if (!libraries.contains(library))
            libraries << library;
    }
    return libraries;
}

QStringList debianPackagesFor(const QStringList &libraries)
{
    // The shared objects our programs link (Debian 12 package names).
    static const QHash<QString, QString> packages{
        {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libqt6core6")},
        {QStringLiteral("libQt6Gui.so.6"), QStringLiteral("libqt6gui6")},
        {QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("libqt6widgets6")},
        {QStringLiteral("libQt6PrintSupport.so.6"), QStringLiteral("libqt6printsupport6")},
        {QStringLiteral("libQt6Concurrent.so.6"), QStringLiteral("libqt6concurrent6")},
        {QStringLiteral("libQt6DBus.so.6"), QStringLiteral("libqt6dbus6")},
        {QStringLiteral("libQt6Network.so.6"), QStringLiteral("libqt6network6")},
        {QStringLiteral("libQt6OpenGL.so.6"), QStringLiteral("libqt6opengl6")},
        {QStringLiteral("libQt6Multimedia.so.6"), QStringLiteral("libqt6multimedia6")},
        {QStringLiteral("libQt6MultimediaWidgets.so.6"), QStringLiteral("libqt6multimediawidgets6")},
        {QStringLiteral("libsqlcipher.so.0"), QStringLiteral("libsqlcipher0")},
        {QStringLiteral("libgif.so.7"), QStringLiteral("libgif7")},
        {QStringLiteral("libsane.so.1"), QStringLiteral("libsane1")},
        {QStringLiteral("libmspack.so.0"), QStringLiteral("libmspack0")},
        {QStringLiteral("libz.so.1"), QStringLiteral("zlib1g")},
    };
    QStringList names;
    for (const QString &library : libraries) {
        const QString package = packages.value(library);
        if (!package.isEmpty() && !names.contains(package))
            names << package;
    }
    return names;
}

Result<QStringList> unresolvedLibraries(const QString &program)
{
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(program, file, errno, FileAccess::Read);
    if (file.read(4) != QByteArray("\x7f" "ELF", 4))
        return QStringList{};
    file.close();
    // ldd asks the dynamic loader to resolve the program's libraries without
    // running it; started with an argument list, never through a shell.
    QProcess ldd;
    ldd.setProcessChannelMode(QProcess::MergedChannels);
    ldd.start(QStringLiteral("ldd"), {QFileInfo(program).absoluteFilePath()});
    if (!ldd.waitForStarted(30000) || !ldd.waitForFinished(60000))
        return Error{ErrMissingLibraries, QStringLiteral("The libraries of \"%1\" could not be checked: %2.")
                                              .arg(QDir::toNativeSeparators(program), ldd.errorString())};
    const QString output = QString::fromLocal8Bit(ldd.readAll());
    // A static program or one for another machine has nothing to resolve here.
    if (output.contains(QLatin1String("not a dynamic executable")))
        return QStringList{};
    return missingLibraries(output);
}

QString missingLibrariesText(const QString &program, const QStringList &libraries)
{
    const QStringList packages = debianPackagesFor(libraries);
    QString text = QStringLiteral("\"%1\" needs libraries that are not installed on this computer:\n%2")
                       .arg(QFileInfo(program).fileName(), libraries.join(QLatin1Char('\n')));
    if (!packages.isEmpty())
        text += QStringLiteral("\n\nInstall them with:\nsudo apt install %1").arg(packages.join(QLatin1Char(' ')));
    text += QStringLiteral("\n\nThen run setup again. Nothing was installed.");
    return text;
}

Result<InstallOutcome> installSet(const LoadedSetup &setup, const InstallRequest &request,
                                  const cabinet::ExtractProgress &progress, const std::atomic<bool> *cancel)
{
    const QString target = QDir::cleanPath(QDir(request.targetFolder).absolutePath());
    if (request.targetFolder.trimmed().isEmpty())
        return Error{ErrNoInstallFolder, QStringLiteral("Choose the folder to install into.")};

    cabinet::CabinetReader reader;
    if (auto opened = reader.open(setup.firstCabinet); !opened)
        return opened.error();
    const auto &info = reader.info();
    if (info.cabinets.size() != setup.list.cabinets)
        return Error{ErrCabinetCountDiffers,
                     QStringLiteral("The setup list names %1 cabinets, but the set that starts with \"%2\" has %3.")
                         .arg(setup.list.cabinets)
                         .arg(QDir::toNativeSeparators(setup.firstCabinet))
                         .arg(info.cabinets.size())};
    for (const install::SetupFile &file : setup.list.files) {
        const bool present = std::any_of(info.files.begin(), info.files.end(), [&](const cabinet::CabinetFile &entry) {
            return entry.name.compare(file.name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            return Error{ErrFileNotInCabinets, QStringLiteral("The file \"%1\" of the setup list is not in the cabinets "
                                                              "that start with \"%2\".")
                                                   .arg(file.name, QDir::toNativeSeparators(setup.firstCabinet))};
    }

    const bool targetExisted = QFileInfo::exists(target);
    if (!QDir().mkpath(target))
        return fileError(target, EACCES, FileAccess::Write);
    const auto removeEmptyTarget = [&] {
        if (!targetExisted)
            QDir().rmdir(target);
    };

    // The staging folder lies inside the target, on the same file system, so
    // the files move into place by renaming.
    auto staging = std::make_unique<QTemporaryDir>(QDir(target).filePath(QStringLiteral(".setup-XXXXXX")));
    if (!staging->isValid()) {
        removeEmptyTarget();
        return fileError(target, EACCES, FileAccess::Write);
    }
    auto extracted = reader.extractAll(staging->path(), progress, cancel);
    if (!extracted) {
        staging.reset();
        removeEmptyTarget();
        return extracted.error();
    }

    // Where each file goes: the list's folder, or the install folder itself
    // for a file of the cabinets the list does not name.
    const auto destinationOf = [&](const QString &name) {
        const auto entry = setup.list.file(QFileInfo(name).fileName());
        const QString folder = entry && !name.contains(QLatin1Char('/')) ? QDir(target).filePath(entry->subFolder) : target;
        return QDir(folder).filePath(entry ? entry->name : name);
    };

    const QString program = destinationOf(setup.list.program);
    const QString stagedProgram = QDir(staging->path()).filePath(
        *std::find_if(extracted.value().begin(), extracted.value().end(), [&](const QString &name) {
            return name.compare(setup.list.program, Qt::CaseInsensitive) == 0;
        }));
    QFile::setPermissions(stagedProgram, QFile::permissions(stagedProgram) | QFile::ExeOwner | QFile::ExeGroup
                                             | QFile::ExeOther);
    auto unresolved = unresolvedLibraries(stagedProgram);
    if (!unresolved || !unresolved.value().isEmpty()) {
        staging.reset();
        removeEmptyTarget();
        if (!unresolved)
            return unresolved.error();
        return Error{ErrMissingLibraries, missingLibrariesText(program, unresolved.value())};
    }

    InstallOutcome outcome;
    for (const QString &name : extracted.value()) {
        const QString from = QDir(staging->path()).filePath(name);
        const QString to = destinationOf(name);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()))
            return fileError(to, EACCES, FileAccess::Write);
        QFile::remove(to);
        if (!QFile::rename(from, to))
            return fileError(to, EACCES, FileAccess::Write);
        const auto entry = setup.list.file(QFileInfo(name).fileName());
        if (entry && entry->program)
            QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        outcome.files << QDir(target).relativeFilePath(to);
    }
    staging.reset();
    outcome.program = program;

    if (!request.applicationsFolder.isEmpty()) {
        install::DesktopEntry entry{setup.list.itemTitle, setup.list.group, program, QFileInfo(program).absolutePath(), {}};
        auto written = install::writeDesktopEntry(request.applicationsFolder, entry);
        if (!written)
            return written.error();
        outcome.desktopEntry = written.value();
    }
    return outcome;
}

} // namespace kv::setup
