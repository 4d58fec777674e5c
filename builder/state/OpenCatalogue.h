#pragma once

// The builder's one open catalogue database and its shared recordsets, with
// where the file is and whether it is keyed. Reopening the database replaces
// these objects and nothing else of the builder's state.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <memory>

namespace kv {

struct OpenCatalogue {
    // The recordsets are declared after gDB so they are destroyed first.
    std::unique_ptr<db::Database> gDB;
    std::unique_ptr<db::Recordset> rsCatalog;  // SELECT * FROM CATALOGMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsCategory; // SELECT * FROM CATEGORYMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsItem;     // SELECT * FROM ITEMMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsCompany;  // SELECT * FROM CompanyDefault ORDER BY CODE
    std::unique_ptr<db::Recordset> rsSpare;    // scratch recordset, null after every open

    QString gDBPath;
    bool gDBUsePassword = false;
    bool gDBHasPassword = false;
};

// Finds (when gDBPath is empty), opens and prepares the builder's database.
// On failure it tells the user, ends the program through the user interface
// and returns false.
bool OpenMainDatabase(OpenCatalogue &s, bool exclusive);
void CloseMainDatabase(OpenCatalogue &s);

// The builder's upgrade: reopens exclusively, runs the steps, reopens shared.
// Fails when a step failed or a reopening failed (which has told the user).
Result<void> UpgradeDatabase(OpenCatalogue &s);

} // namespace kv
