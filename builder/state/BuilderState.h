#pragma once

// The builder's one open catalogue database, its shared recordsets and the
// state its windows share (current selection, internal clipboard, image
// filters, search state, the installed explorer). The program owns one object
// for the whole run and hands it to its windows and commands by reference;
// reopening the database replaces only the database objects.

#include "builder/state/CommandStates.h"
#include "builder/state/LaterWindows.h"
#include "builder/state/OrderListPositions.h"
#include "catalogue-db/ItemSearch.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace kv {

class ExplorerView;

struct BuilderState {
    BuilderState() = default;
    // The recordsets are declared after gDB so they are destroyed first.
    BuilderState(const BuilderState &) = delete;
    BuilderState &operator=(const BuilderState &) = delete;

    std::unique_ptr<db::Database> gDB;
    std::unique_ptr<db::Recordset> rsCatalog;  // SELECT * FROM CATALOGMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsCategory; // SELECT * FROM CATEGORYMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsItem;     // SELECT * FROM ITEMMASTER ORDER BY CODE
    std::unique_ptr<db::Recordset> rsCompany;  // SELECT * FROM CompanyDefault ORDER BY CODE
    std::unique_ptr<db::Recordset> rsSpare;    // scratch recordset, null after every open

    int gCatalogCode = 0;
    int gCategoryCode = 0;
    int gItemCode = 0;
    QString gImageFile;

    QString gClipOp; // "CopyCtg", "CutCtg", "CopyItm", "CutItm", "CopyClip" or empty
    int gClipCode = 0;
    bool gDragPaste = false;

    int gThumbWidth = 64;
    int gThumbHeight = 64;
    QString gOpenImageFilter;
    QString gSaveImageFilter;
    bool gBrowseCancelled = false;

    // The last item search: its condition with placeholders and values (never
    // a criteria string with the user's words in it), the number of matches
    // and the 1-based position of the match shown. 64-bit: a search may
    // match more items than a 16-bit counter holds.
    catalogue::ItemQuery gFindCriteria;
    qint64 gFindHitCount = 0;
    qint64 gFindHitIndex = 0;

    QString gDBPath;
    bool gDBUsePassword = false;
    bool gDBHasPassword = false;
    QStringList gImageTypeNames; // 30 names, indexes 0 to 29

    // The mode frmCompanyDetails was last opened in (the defaults or a
    // catalogue's), which the order form's read-only display shows again.
    bool gCompanyLastIsDefault = false;
    // A scan is running; a second one must not start (Scanning.h).
    bool gScanning = false;
    // The slide show's bSelCategory: kept from one show to the next for as
    // long as the program runs, so its settings dialog opens as last left.
    bool slideShowSelCategory = false;
    // The positions the order-form label editor and choice lists select,
    // kept from one opening to the next for as long as the program runs.
    settings::OrderListPositions orderListPositions;

    // The windows of later subsystems the catalogue dialogs open.
    LaterWindows laterWindows;

    // The explorer window installs itself here while it exists; null before
    // it is made and in tests that make none (ExplorerLink.h).
    ExplorerView *explorer = nullptr;

    // Which command groups the explorer's selection enables, and the main
    // window that applies them. Mutable: they follow what the user selects,
    // not what the catalogue holds, and the commands that only read the
    // builder's state set them whenever they read a code from a key.
    mutable CurrentCommands commandStates;
};

// Finds (when gDBPath is empty), opens and prepares the builder's database.
// On failure it tells the user, ends the program through the user interface
// and returns false.
bool OpenMainDatabase(BuilderState &s, bool exclusive);
void CloseMainDatabase(BuilderState &s);

// The builder's upgrade: reopens exclusively, runs the steps, reopens shared.
// Fails when a step failed or a reopening failed (which has told the user).
Result<void> UpgradeDatabase(BuilderState &s);

} // namespace kv
