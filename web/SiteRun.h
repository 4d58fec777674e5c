#pragma once

// One whole generation of a catalogue's web site into its site folder,
// without windows: the wizard runs it on the task runner and answers its
// questions and shows its progress through the callbacks. It reads the
// database and never writes to it.
//
// The site folder must be an absolute path, SiteFolderFor(base, code) or a
// folder directly under the base folder named "HTML" and four digits; the
// run refuses anything else (and never clears an empty path or a root). The
// site is written whole into a work folder on the site folder's file system
// and only then put in place (SiteMove.h): exchanged with the earlier site
// in one step where the file system allows it, else file by file with the
// index page last. Of an earlier site, only what its clearing sees goes: the
// files directly in the site folder and in its images folder; hidden files,
// folders and links to folders stay.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "web/SiteErrors.h"
#include "web/SiteOptions.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace kv::web {

enum class SiteQuestion {
    CreateBaseFolder,  // "Folder Does not exist" ... "Do you want to create?"
    OverwriteSiteFolder, // "Build Folder Already Exist" ... "Do You Want to Continue?"
};

// The question's text, as the message box shows it.
QString SiteQuestionText(SiteQuestion question);

struct SiteProgress {
    int categoriesDone = 0, categories = 0;
    int itemsDone = 0, items = 0; // of the category being written
    QString step;                 // what the run is doing, for the label
};

struct SiteCallbacks {
    // Yes is true. Asked before anything is written; a No ends the run with
    // nothing written (the result is then SiteOutcome::Declined).
    std::function<bool(SiteQuestion)> ask;
    std::function<void(const SiteProgress &)> progress;
    // Told of each rename that puts the finished site in place, with the
    // path it put there: the site folder itself when the site goes in whole
    // (a new one, or in exchange for the earlier one), else each file, the
    // index page last.
    std::function<void(const QString &)> placed;
    const std::atomic<bool> *cancel = nullptr;
};

// The refusals of the site folder (kErrSiteFolderRefused, with a message
// naming the folder and the rule), checked before any question.
Result<void> CheckSiteFolder(const SiteOptions &options);

enum class SiteOutcome { Written, Declined };

struct SiteReport {
    SiteOutcome outcome = SiteOutcome::Written;
    QString indexPage;      // the site's index.html
    // Pictures left out because their source could not be read, one line
    // each, what a put in place left for the next run, and where entries of
    // the user's wait in a work folder (said by every run until they are
    // back). A file that could not be written is never here: the run fails
    // instead.
    QStringList failures;
    int categories = 0, pages = 0, items = 0;
};

// The run. A failure or a cancel mid-run is an error whose text names the
// step (and, for a file that could not be written whole, the file); such a
// run is over before anything is put in place. The site folder holds a whole site (the earlier one wherever the
// folders could be exchanged). The run's work folder, with the earlier site
// after an exchange, is removed after it returns, on a thread of its own.
Result<SiteReport> generateSite(const SiteOptions &options, db::Database &db, const SiteCallbacks &callbacks);

// Waits until the work folders of the runs so far are removed; the program
// waits for them anyway as it ends.
void waitForWorkFoldersRemoved();

} // namespace kv::web
