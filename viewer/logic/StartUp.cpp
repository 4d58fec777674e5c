/*
 * Runs the viewer's start-up in order. StartViewer checks the temp folder, FindDatabase locates
 * main.mdb (the first folder, then the CD-ROM drives with retries, then the user's choice),
 * ReadOnlyReasonFor decides whether it may be written, and OpenViewerCatalogue opens the database
 * and the company recordset into ViewerState. OpenViewerDatabase records in the state whether the
 * key was needed and whether the file is keyed, so later opens of the run reuse that. Any failure
 * ends with exit code 1, after ReportStartUpFailure has either started the setup program or shown
 * the reason.
 */
#include "viewer/logic/StartUp.h"

#include "catalogue-db/CatalogueSearch.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/Upgrade.h"
#include "platform/ProgramNames.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace kv::viewer {

namespace {

const QString kDatabaseName = QStringLiteral("main.mdb");

bool fileExists(const QString &path)
{
    // The empty path is refused before QFileInfo, and only a regular file counts, so a folder
    // named main.mdb does not.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

std::optional<QString> FindDatabase(const QString &firstFolder, const Drives &drives)
{
    auto &ui = ui::current();
    QString path = CatalogueFileIn(firstFolder);
    if (!fileExists(path)) {
        bool found = false;
        // Searches again after each Retry; the loop ends when a catalogue is found, when no CD-ROM
        // drive was seen, or when the user declines.
        for (;;) {
            const CdRomSearch search = SearchCdRomsForCatalogue(drives);
            if (!search.found.isEmpty()) {
                path = search.found;
                found = true;
                break;
            }
            // With no CD-ROM drive at all there is nothing to insert a disc into, so the user is
            // not asked.
            if (!search.driveSeen)
                break;
            if (ui.ask(QStringLiteral("Please Insert CD Containing Catalogue Database in CD Drive "),
                       ui::Buttons::RetryCancel, ui::Icon::None, QStringLiteral("Insert CD"), ui::Answer::Retry)
                != ui::Answer::Retry)
                break;
        }
        if (!found) {
            const auto answer = ui.ask(QStringLiteral("Database File Not Found Do you want to set Manually ?"),
                                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("File Not Found"),
                                       ui::Answer::Yes);
            // A No leaves `path` as the missing file, so the check below reports it and the
            // start-up ends.
            if (answer == ui::Answer::Yes) {
                // A cancelled choice is no file: never a "main.mdb" that
                // happens to be in the current folder.
                const QString chosen =
                    ui.openFile(QString(), firstFolder, kDatabaseName, QStringLiteral("MDB File | *.mdb"));
                if (!fileExists(chosen)) {
                    ui.message(QStringLiteral("Error Opening Database"), ui::Icon::Critical,
                               QStringLiteral("File Open Error"));
                    return std::nullopt;
                }
                // The absolute path is kept, so the stored path does not depend on the current
                // folder.
                path = QFileInfo(chosen).absoluteFilePath();
            }
        }
    }
    if (!fileExists(path)) {
        ui.message(QStringLiteral("Database File not found."), ui::Icon::Critical, QStringLiteral("File Not Found"));
        return std::nullopt;
    }
    return path;
}

bool FileIsReadOnly(const QString &path)
{
    // The owner's write bit is the file's read-only attribute; a user who may
    // write anything (root) still honours it.
    if (!(QFileInfo(path).permissions() & QFileDevice::WriteOwner))
        return true;
    // With the owner's bit set, access() decides whether this process may write the file.
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

ReadOnlyReason ReadOnlyReasonFor(const QString &path, const Drives &drives)
{
    // The first matching reason wins: a CD-ROM with no free bytes reports CdRom.
    const Volume volume = drives.volumeOf(path);
    if (volume.cdRom)
        return ReadOnlyReason::CdRom;
    if (volume.freeBytes == 0)
        return ReadOnlyReason::NoFreeSpace;
    if (volume.readOnly)
        return ReadOnlyReason::ReadOnlyVolume;
    if (FileIsReadOnly(path))
        return ReadOnlyReason::ReadOnlyFile;
    return ReadOnlyReason::None;
}

const QStringList &ViewerTables()
{
    // Built once, on the first call, and shared by every caller.
    static const QStringList tables{
        QStringLiteral("CatalogMaster"),  QStringLiteral("CategoryMaster"), QStringLiteral("ItemMaster"),
        QStringLiteral("CompanyDefault"), QStringLiteral("Colors"),         QStringLiteral("LabelMaster"),
        QStringLiteral("OrderLabel"),     QStringLiteral("ShipChoices"),    QStringLiteral("PaymentChoices"),
        QStringLiteral("DiscountMaster"), QStringLiteral("SetMaster"),      QStringLiteral("SetDetail"),
        QStringLiteral("SetUsed")};
    return tables;
}

Result<void> CheckViewerTables(db::Database &db)
{
    return CheckCatalogueTables(db, ViewerTables());
}

Result<void> OpenViewerDatabase(ViewerState &s, const QString &path, bool readOnly)
{
    // Reset first, so that any failure below leaves no database in the state.
    s.gDB.reset();
    const auto open = [&](Sharing sharing, bool withKey, Access access) {
        auto opening = OpenCatalogueDatabase(path, sharing, withKey, access);
        // Once the file has refused to open without the key, every later
        // open of the run uses it.
        if (opening.keyUsed && !withKey)
            s.gDBUsePassword = true;
        return std::move(opening.database);
    };

    // The first open uses the key only if an earlier open of the run needed it.
    auto first = readOnly ? open(Sharing::Exclusive, s.gDBUsePassword, Access::ReadOnly)
                          : open(Sharing::Shared, s.gDBUsePassword, Access::ReadWrite);
    if (!first)
        return first.error();
    std::unique_ptr<db::Database> database = std::move(first).value();
    s.gDBHasPassword = database->isKeyed();
    // Checked before anything could be written: a file of another program
    // is never upgraded, nor given the key.
    if (auto tables = CheckViewerTables(*database); !tables)
        return tables.error();

    if (!readOnly) {
        // A check that cannot be made counts as a need.
        const auto needs = catalogue::DatabaseNeedsUpgrade(*database);
        // A shared writable handle that needs no upgrade is kept as it is.
        if (!needs || needs.value()) {
            // The shared handle is released before the exclusive open, so this process does not
            // hold the file while asking for it alone.
            database.reset();
            auto exclusive = open(Sharing::Exclusive, s.gDBHasPassword, Access::ReadWrite);
            if (!exclusive)
                return exclusive.error();
            // What failed is left as it was; the viewer reads the file all the
            // same, as it would an older one on a CD-ROM.
            static_cast<void>(catalogue::UpgradeOpenDatabase(*exclusive.value()));
            // Re-read after the upgrade, since the upgrade may have changed whether the file is
            // keyed.
            s.gDBHasPassword = exclusive.value()->isKeyed();
            // Replacing the result destroys the exclusive database before the shared reopen.
            exclusive = Error{};
            // After an upgrade the viewer keeps a read-only handle, even though the file itself is
            // writable.
            auto reopened = open(Sharing::Shared, s.gDBHasPassword, Access::ReadOnly);
            if (!reopened)
                return reopened.error();
            database = std::move(reopened).value();
        }
    }
    s.gDB = std::move(database);
    return {};
}

QString SetupProgramPath(const QString &programFolder)
{
    return QDir(WithTrailingSlash(programFolder) + QStringLiteral("setup")).filePath(QString(programs::Setup));
}

void ReportStartUpFailure(const Error &error, const QString &databasePath, const StartUpEnvironment &env)
{
    // A file another program holds for the moment is no reason to install
    // the catalogue again.
    if (error.number != db::ErrLocked) {
        const QString setup = SetupProgramPath(env.programFolder);
        const QFileInfo info(setup);
        // The setup program puts the catalogue back; the viewer says nothing
        // and does not wait for it.
        if (info.isFile() && info.isExecutable() && env.startProgram && env.startProgram(setup, {}))
            return;
    }
    ui::current().message(QStringLiteral("Error Opening Database\n\n") + CatalogueOpenFailureText(error, databasePath),
                          ui::Icon::Critical, QStringLiteral("File Open Error"));
}

StartUpEnd StartViewer(ViewerState &s, const StartUpEnvironment &env)
{
    // Without the temp folder nothing else is tried, and its error text is shown to the user.
    if (!env.tempFolder) {
        ui::current().message(env.tempFolder.error().description, ui::Icon::Critical, QStringLiteral("Kestovar Viewer"));
        return {false, 1};
    }
    s.gTempPath = env.tempFolder.value();
    const auto found = FindDatabase(env.databaseFolder, env.drives);
    if (!found)
        return {false, 1};
    s.gDBPath = *found;
    // Any reason, from a CD-ROM to a file without write permission, makes the whole run read-only.
    s.gDBReadOnly = ReadOnlyReasonFor(s.gDBPath, env.drives) != ReadOnlyReason::None;

    if (auto opened = OpenViewerCatalogue(s, s.gDBPath, s.gDBReadOnly); !opened) {
        ReportStartUpFailure(opened.error(), s.gDBPath, env);
        return {false, 1};
    }
    return {true, 0};
}

Result<void> OpenViewerCatalogue(ViewerState &s, const QString &path, bool readOnly)
{
    if (auto opened = OpenViewerDatabase(s, path, readOnly); !opened)
        return opened.error();
    s.rsCompany = s.gDB->openRecordset(QStringLiteral("SELECT * FROM CompanyDefault"), {}, db::RecordsetType::Snapshot);
    if (!s.rsCompany) {
        const Error error = s.gDB->lastError();
        // The database is closed on this failure too, so a failed open leaves s.gDB empty.
        s.gDB.reset();
        return error;
    }
    s.gCurrencySymbol = QStringLiteral("Rs");
    return {};
}

} // namespace kv::viewer
