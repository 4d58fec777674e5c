#pragma once

// The screen saver's show: the shared full-screen slide window with the
// saver's look, on the database its settings choose, opened read-only, or
// with the "not found" banner when there is none.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "saver/logic/SaverStart.h"
#include "windows/slideshow/frmSlideShow.h"

#include <memory>

namespace kv::saver {

struct SaverShow {
    // Declared before the window, so the window goes first.
    std::unique_ptr<db::Database> database; // none in banner mode
    bool selCategory = false;               // the window's; the saver has no category choice
    std::unique_ptr<frmSlideShow> window;
};

// The show for the settings `loaded`: every item of the database file
// ChooseSaverDatabase finds, at the settings' interval (at least a second)
// with the item name as they say; without a file, the banner naming the file
// the settings name. A file that cannot be opened is the error.
Result<std::unique_ptr<SaverShow>> OpenSaverShow(const LoadedSaverSettings &loaded, const QString &catalogueFolder,
                                                 const Drives &drives);

} // namespace kv::saver
