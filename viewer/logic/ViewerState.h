#pragma once

// The viewer's run-time state: the database it found and opened, the codes
// of what is open, the private temporary folder, the currency text and the
// company row its splash and main window read. The program owns one object
// for the whole run and hands it to its windows by reference.

#include "platform/db/Database.h"

#include <QString>

#include <memory>

namespace kv::viewer {

struct ViewerState {
    ViewerState() = default;
    ViewerState(const ViewerState &) = delete;
    ViewerState &operator=(const ViewerState &) = delete;

    // The private folder (mode 0700) every temporary file of the viewer goes to.
    QString gTempPath;
    // Written before every price shown.
    QString gCurrencySymbol = QStringLiteral("Rs");

    // Declared before the recordsets, so they are destroyed first.
    std::unique_ptr<db::Database> gDB;
    // A snapshot of CompanyDefault; its first row is used. The main window's
    // load closes it.
    std::unique_ptr<db::Recordset> rsCompany;

    qint64 gCatalogCode = 0;  // 0 while the catalogue list is shown
    qint64 gCategoryCode = 0; // 0 on the catalogue and category lists
    qint64 gItemCode = 0;     // the item last opened, ordered or found
    QString gOrderFormTitle;

    QString gDBPath;
    // The file is opened read-only and exclusively (a CD-ROM, no free
    // space, a read-only file); it is never written then.
    bool gDBReadOnly = false;
    // Opens use the key: set for the rest of the run by the first open the
    // file refused without it.
    bool gDBUsePassword = false;
    // The file is known to be protected by the key.
    bool gDBHasPassword = false;

};

} // namespace kv::viewer
