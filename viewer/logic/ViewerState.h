#pragma once

// The viewer's run-time state: the database it found and opened, the codes
// of what is open, the private temporary folder, the currency text and the
// company row its splash and main window read. The program owns one object
// for the whole run and hands it to its windows by reference.

#include "platform/db/Database.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kv::viewer {

// Windows of later steps that the main window's buttons and cards open. Each
// hook stays empty until its window exists; the button that would open it
// follows its enabling rule all the same and only records the user's action.
struct LaterWindows {
    // The order form of each catalogue, made while the catalogues are listed
    // for the first time: `index` counts from 1 in code order.
    std::function<void(int index, qint64 catalogCode)> prepareOrderForm;
    // The item of card `row` in the item viewer, and its add-to-order dialog.
    std::function<void(QWidget *parent, qint64 itemCode)> viewItem;
    std::function<void(QWidget *parent, qint64 itemCode)> orderItem;
    // The footer's Print, Find Item and Slide Show on the open category.
    std::function<void(QWidget *parent)> print;
    std::function<void(QWidget *parent)> findItem;
    std::function<void(QWidget *parent)> slideShow;
};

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

    LaterWindows laterWindows;
};

} // namespace kv::viewer
