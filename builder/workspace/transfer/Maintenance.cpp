#include "Maintenance.h"

#include "AppPaths.h"
#include "BuilderState.h"
#include "ExplorerLink.h"
#include "FileHelpers.h"
#include "db/Database.h"
#include "db/DatabaseKey.h"
#include "ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace kv::transfer {

namespace {

using namespace std::chrono_literals;

QString name(const char *fileName)
{
    return QString::fromLatin1(fileName);
}

bool samePath(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Runs work that cannot report its own progress on a worker thread while the
// window goes on handling events behind a busy progress indication.
template<typename Work>
auto runWithProgress(const QString &label, Work work)
{
    auto progress = ui::current().startProgress(label, 0, false);
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(30ms) != std::future_status::ready) {
        if (progress)
            progress->setValue(0);
    }
    return done.get();
}

// Copies a whole file through QSaveFile, so the target is either the complete
// copy or what it was before.
bool copyFile(const QString &source, const QString &target, const QString &label, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    constexpr qint64 chunk = 1 << 20;
    const qint64 size = in.size();
    auto progress = ui::current().startProgress(label, int((size + chunk - 1) / chunk), false);
    int step = 0;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString());
            out.cancelWriting();
            return false;
        }
        if (out.write(bytes) != bytes.size()) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
            out.cancelWriting();
            return false;
        }
        if (progress)
            progress->setValue(++step);
    }
    if (!out.commit()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(target), out.errorString());
        return false;
    }
    return true;
}

// Puts `from` in the place of `to` in one step: `to` is either the old file
// or the new one, never a mix.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    // The new file keeps the old one's permissions, and no journal left
    // beside the old file by a crash may be played back into the new one.
    if (QFileInfo::exists(to))
        QFile::setPermissions(from, QFileInfo(to).permissions());
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString stale = to + QString::fromLatin1(suffix);
        if (QFileInfo::exists(stale) && !QFile::remove(stale)) {
            *error = QStringLiteral("%1 could not be removed.").arg(QDir::toNativeSeparators(stale));
            return false;
        }
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void reportError(const QString &description)
{
    ui::current().message(QStringLiteral("Error:") + description, ui::Icon::None);
}

} // namespace

bool isCatalogueDatabase(const QString &path, QString *reason)
{
    QString local;
    QString &why = reason ? *reason : local;
    db::Error error;
    auto database = OpenDatabaseWithPassword(path, &error);
    if (!database) {
        why = error.description;
        return false;
    }
    for (const char *table : {"CatalogMaster", "CategoryMaster", "ItemMaster", "CompanyDefault", "LabelMaster"}) {
        if (!database->tableExists(QString::fromLatin1(table))) {
            why = QStringLiteral("The table %1 is missing.").arg(QString::fromLatin1(table));
            return false;
        }
    }
    return true;
}

bool CompactMainDatabase()
{
    auto &s = builderState();
    ui::BusyCursor busy;
    CloseMainDatabase();

    const QString live = s.gDBPath;
    const QString work = QFileInfo(live).absoluteDir().filePath(name(kCompactFileName));
    QString error;
    bool ok = true;
    if (samePath(live, work)) {
        error = QStringLiteral("The open database is itself named %1; open it under another name to compact it.")
                    .arg(name(kCompactFileName));
        ok = false;
    }
    // A work file left by an earlier failure is ours to remove; the live
    // database was never touched by it.
    if (ok && DeleteFileIfExists(work, &error) && !error.isEmpty())
        ok = false;
    bool madeWork = false;
    if (ok) {
        db::Error dbError;
        ok = runWithProgress(QStringLiteral("Compacting the database..."), [&] {
            return db::Database::compact(live, work, db::databaseKey(), &dbError);
        });
        madeWork = ok || QFileInfo::exists(work);
        if (!ok)
            error = dbError.description;
    }
    if (ok && !isCatalogueDatabase(work, &error))
        ok = false;
    if (ok)
        ok = replaceFile(work, live, &error);
    if (!ok && madeWork)
        DeleteFileIfExists(work);

    const bool reopened = OpenMainDatabase(false);
    if (!ok) {
        reportError(error);
        return false;
    }
    if (reopened)
        ui::current().message(QStringLiteral("Database Compacted..."), ui::Icon::Information,
                              QStringLiteral("Compact & Repair Database"));
    return reopened;
}

QString backupFilePath(const QString &folder)
{
    return AddBackslash(folder) + name(kBackupFileName);
}

bool BackupMainDatabase(const QString &folder)
{
    auto &ui = ui::current();
    auto &s = builderState();
    if (!FolderExists(folder)) {
        ui.message(QStringLiteral("Please Select Valid Path"), ui::Icon::Information);
        return false;
    }
    const QString target = backupFilePath(folder);
    if (QFileInfo::exists(target)
        && ui.ask(QStringLiteral("Backup File already exist...\n\nDo You Want to Overwrite"), ui::Buttons::YesNo,
                  ui::Icon::None)
               != ui::Answer::Yes)
        return false;

    QString error;
    bool ok;
    {
        ui::BusyCursor busy;
        CloseMainDatabase();
        ok = copyFile(s.gDBPath, target, QStringLiteral("Backing up the database..."), &error);
        OpenMainDatabase(false);
    }
    if (!ok) {
        reportError(error);
        return true;
    }
    ui.message(QStringLiteral("Backup Process Complete..."), ui::Icon::Information, QStringLiteral("Backup"));
    return true;
}

bool RestoreMainDatabase()
{
    auto &ui = ui::current();
    auto &s = builderState();
    CloseMainDatabase();

    QString chosen;
    for (;;) {
        chosen = ui.openFile(QStringLiteral("Please Select 'mainback.mdb'"), AppPaths::dataFolder(),
                             name(kBackupFileName), QStringLiteral("MDB File|*.mdb"));
        if (chosen.isEmpty()) {
            OpenMainDatabase(false);
            return false;
        }
        if (FileNameFromPath(chosen) == name(kBackupFileName))
            break;
        ui.message(QStringLiteral("Plese Select 'mainback.mdb'"), ui::Icon::None);
    }
    if (ui.ask(QStringLiteral("Do you want to restore?"), ui::Buttons::YesNo, ui::Icon::None) != ui::Answer::Yes) {
        OpenMainDatabase(false);
        return false;
    }

    const QString previous = s.gDBPath;
    const QString target = AppPaths::dataPath(QStringLiteral("main.mdb"));
    const QString work = AppPaths::dataPath(name(kRestoreWorkFileName));
    const auto giveUp = [&](const QString &text, ui::Icon icon) {
        if (!samePath(work, previous))
            DeleteFileIfExists(work);
        s.gDBPath = previous;
        OpenMainDatabase(false);
        ui.message(text, icon);
        return false;
    };

    int upgrade = 0;
    {
        ui::BusyCursor busy;
        QString error;
        if (samePath(work, previous) || samePath(work, chosen))
            return giveUp(QStringLiteral("Error:%1 is in use.").arg(QDir::toNativeSeparators(work)), ui::Icon::None);
        DeleteFileIfExists(work);
        if (!copyFile(chosen, work, QStringLiteral("Restoring the database..."), &error))
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        if (!isCatalogueDatabase(work, &error))
            return giveUp(QStringLiteral("The file %1 is not a catalogue database (%2).\n"
                                         "The working database has not been changed.")
                              .arg(QDir::toNativeSeparators(chosen), error),
                          ui::Icon::Critical);

        // The copy is opened and upgraded where it stands; only a copy that
        // went through that takes the place of "main.mdb".
        s.gDBPath = work;
        if (!OpenMainDatabase(false))
            return false;
        upgrade = UpgradeDatabase();
        CloseMainDatabase();
        if (!isCatalogueDatabase(work, &error))
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        if (!replaceFile(work, target, &error))
            return giveUp(QStringLiteral("Error:") + error, ui::Icon::None);
        s.gDBPath = target;
        if (!OpenMainDatabase(false))
            return false;
    }

    ui.message(QStringLiteral("Restore Complete"), ui::Icon::Information);
    if (upgrade != 2)
        ui.message(QStringLiteral("You are using Previous version of database \n"
                                  "Update of database is not done successfully.\n"
                                  "You may encounter Runtime error...."),
                   ui::Icon::Information);
    RefreshExplorer(true, false);
    Tree1_Click();
    return true;
}

} // namespace kv::transfer
