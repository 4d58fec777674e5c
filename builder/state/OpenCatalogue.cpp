#include "builder/state/OpenCatalogue.h"

#include "platform/AppPaths.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/Upgrade.h"
#include "platform/ui/UserInterface.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

constexpr auto kOpenErrorTitle = "File Open Error";

// What the user reads when the database cannot be used at all: which file,
// what is wrong with it, and where a backup waits when there is one.
QString openFailureText(const db::Error &error, const QString &path, bool opened)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo file(path);
    QString text;
    if (file.isFile() && file.size() == 0)
        text = QStringLiteral("The database file '%1' is empty.").arg(shown);
    else if (opened)
        // It opened, so it is a database, but one of the four tables is missing.
        text = QStringLiteral("The file '%1' is not a catalogue database. %2").arg(shown, error.description);
    else if (error.description.contains(shown))
        text = error.description;
    else
        text = QStringLiteral("The database file '%1' could not be opened. %2").arg(shown, error.description);

    const QString backup = AppPaths::dataPath(QStringLiteral("mainback.mdb"));
    if (QFileInfo(backup).isFile() && QFileInfo(backup).canonicalFilePath() != file.canonicalFilePath()) {
        // The restore command lives in the main window, which needs a working
        // database; say how to get the backup back either way.
        text += QStringLiteral("\n\nA backup of the database is in '%1'. File > Restore brings it back once a "
                               "working database opens; or copy it to '%2' and start %3 again.")
                    .arg(QDir::toNativeSeparators(backup), shown,
                         ui::current().applicationTitle().isEmpty() ? QStringLiteral("the program")
                                                                    : ui::current().applicationTitle());
    }
    return text;
}

void reportOpenFailure(const db::Error &error, const QString &path, bool opened)
{
    auto &ui = ui::current();
    if (error.number == db::ErrLocked) {
        ui.message(QStringLiteral("Database is Read only or Exclusively opened by another application\n"
                                  "Please change read only mode or close the application using the database. \n"
                                  "Restart %1.")
                       .arg(ui.applicationTitle()),
                   ui::Icon::Critical, QString::fromLatin1(kOpenErrorTitle));
    } else {
        ui.message(openFailureText(error, path, opened), ui::Icon::Critical, QString::fromLatin1(kOpenErrorTitle));
    }
}

std::unique_ptr<db::Recordset> openShared(db::Database &db, const char *sql, db::Error *error)
{
    auto rs = db.openRecordset(QString::fromLatin1(sql));
    if (!rs)
        *error = db.lastError();
    return rs;
}

} // namespace

bool OpenMainDatabase(OpenCatalogue &s, bool exclusive)
{
    auto &ui = ui::current();

    if (s.gDBPath.isEmpty()) {
        s.gDBPath = AppPaths::dataPath(QStringLiteral("main.mdb"));
        if (!QFileInfo(s.gDBPath).isFile()) {
            const auto answer = ui.ask(QStringLiteral("Database File Not Found Do you want to set Manually ?"),
                                       ui::Buttons::YesNo, ui::Icon::Critical, QStringLiteral("File Not Found"),
                                       ui::Answer::Yes);
            if (answer == ui::Answer::Yes) {
                const QString chosen = ui.openFile(QString(), AppPaths::dataFolder(), QStringLiteral("main.mdb"),
                                                   QStringLiteral("MDB File | *.mdb"));
                if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) {
                    ui.message(QStringLiteral("Error Opening Database"), ui::Icon::Critical,
                               QString::fromLatin1(kOpenErrorTitle));
                    s.gDBPath.clear();
                    ui.endProgram(1);
                    return false;
                }
                s.gDBPath = QFileInfo(chosen).absoluteFilePath();
            }
        }
    }

    // Without the key first; once a file has refused that, the key for the
    // rest of the run. A plaintext file still opens when the key is given.
    auto opening = OpenCatalogueDatabase(s.gDBPath, exclusive ? Sharing::Exclusive : Sharing::Shared,
                                         s.gDBUsePassword);
    s.gDBUsePassword = opening.keyUsed;
    db::Error error = opening.database.error();
    std::unique_ptr<db::Database> database = opening.database ? std::move(opening.database).value() : nullptr;

    std::unique_ptr<db::Recordset> catalog, category, item, company;
    if (database) {
        if ((catalog = openShared(*database, "SELECT * FROM CATALOGMASTER ORDER BY CODE", &error))
            && (category = openShared(*database, "SELECT * FROM CATEGORYMASTER ORDER BY CODE", &error))
            && (item = openShared(*database, "SELECT * FROM ITEMMASTER ORDER BY CODE", &error)))
            company = openShared(*database, "SELECT * FROM CompanyDefault ORDER BY CODE", &error);
    }
    if (!database || !company) {
        reportOpenFailure(error, s.gDBPath, bool(database));
        ui.endProgram(1);
        return false;
    }

    // Whether the file itself is protected, which is what the upgrade needs
    // to know; a plaintext file opened after the key was in use is not.
    s.gDBHasPassword = database->isKeyed();
    s.gDB = std::move(database);
    s.rsCatalog = std::move(catalog);
    s.rsCategory = std::move(category);
    s.rsItem = std::move(item);
    s.rsCompany = std::move(company);
    s.rsSpare.reset();
    return true;
}

void CloseMainDatabase(OpenCatalogue &s)
{
    s.rsCatalog.reset();
    s.rsCategory.reset();
    s.rsItem.reset();
    s.rsSpare.reset();
    s.rsCompany.reset();
    s.gDB.reset();
}

Result<void> UpgradeDatabase(OpenCatalogue &s)
{
    // What a failed reopening reports here; the opening has told the user why.
    const Error reopenFailed{db::ErrEngine, QStringLiteral("The database could not be opened again.")};
    CloseMainDatabase(s);
    if (!OpenMainDatabase(s, true))
        return reopenFailed;
    const Result<void> result = catalogue::UpgradeOpenDatabase(*s.gDB);
    CloseMainDatabase(s);
    if (!OpenMainDatabase(s, false))
        return reopenFailed;
    return result;
}

} // namespace kv
