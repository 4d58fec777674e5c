#pragma once

// How a finished site takes the place of its site folder, so that the folder
// holds at every moment an index page whose links all lead somewhere: the
// whole earlier site or the whole new one wherever the file system can
// exchange two folders, and nothing of the earlier site removed before the
// new one is complete on the site folder's own file system.
//
// The run writes the site into `newSite()`, the folder "site" inside a work
// folder of its own (a PrivateFolder). That work folder is
// "HTML0001.unfinished-XXXXXX" beside the site folder, or, when the site
// folder is the root of a mount of its own (a share, a stick), the hidden
// ".HTML0001.unfinished-XXXXXX" inside it, so the site is always written on
// the file system it goes to.
//
// The clearing of an earlier site deletes what a listing of files shows:
// the files directly in the site folder and in its images folder. What it
// does not see stays: hidden entries (".htaccess"), folders, links to
// folders; and a link to a file goes as a link, what it points to untouched.
//
// Putting the site in place is the staged placement's
// (platform/StagedPlacement.h), the site passing only its rule of what is
// the user's (what the clearing does not see, in the site folder and in its
// images folder) and that the site folder's modes and owner go to the new
// one: a new site by one rename that never replaces what appeared
// meanwhile; over an earlier site, by an exchange of the two folders with
// the user's entries carried over first (written down before they move,
// given back when anything fails, and what came late given back after it).
// The site keeps its own way, file by file, where the placement answers
// EntryByEntry (the site folder or its images folder the root of a mount,
// no exchange, another mount in the way, a folder of the user's that may
// not move): each file renamed over its namesake (a rename over a file is
// atomic): the pictures, the style sheets and scripts, the item pages, the
// other pages, then the menu and the index page last, so that a page goes
// in after what it links. A folder whose files are on another file system
// is first copied whole into a staging folder inside the folder they go
// to. The earlier site's files the new one does not have are removed
// after. Before the first rename, the folders the renames go into are
// checked to be writable: a run that could not finish changes nothing and
// names the folder. Where no site folder is there and the work folder is on
// another mount, the site folder is made for the files to go in.
//
// A run killed on the way leaves its work folder; the next run's placement
// gives back to the site folder exactly what the list names (or, when the
// exchange was made, what the earlier site put aside holds of the user's),
// never the files the killed run was writing, and only then removes it. A
// give-back never makes a site folder: one that is gone leaves the entries
// in the work folder, and every run says where (waiting()) until a later
// one gives them back.
//
// Every call on folders, the work folders' own making and clearing
// included, is an operation of platform::Folder and goes through its one
// fault seam (platform/FolderCalls.h), where tests fail or end any of them.

#include "platform/PrivateFolder.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kv::platform {
class Folder;
class StagedPlacement;
} // namespace kv::platform

namespace kv::web {

class SiteMove
{
public:
    // Clears what killed runs for `site` left (giving back first what they
    // hold of the user's), then makes the work folder. `site` is the site
    // folder directly in `base`, already checked.
    static Result<std::unique_ptr<SiteMove>> prepare(const QString &base, const QString &site);

    // Removes the work folder with what is left in it (after an exchange,
    // the earlier site) on a thread of its own, holding it until it is gone
    // or a termination signal stops the removal; unless it holds something
    // of the user's that could not be given back: then the folder stays,
    // let go of, and the next run gives it back.
    ~SiteMove();
    SiteMove(const SiteMove &) = delete;
    SiteMove &operator=(const SiteMove &) = delete;

    // Where the run writes the whole site.
    const QString &newSite() const { return m_newSite; }

    // Waits until the work folders of the runs so far are gone. The program
    // waits for them anyway as it ends. A termination signal (after
    // quitOnTerminationSignals) stops each at its next entry: the wait then
    // ends at once, and the folder is left, let go of, for the next run's
    // prepare() to clear.
    static void waitForRemovals();

    // Where entries of the user's wait in a work folder (a killed run's, or
    // this run's when they could not go back), a line each; empty when none
    // do. The run says them in its answer.
    QStringList waiting() const;

    // Puts the new site in place. `placed` is told of each rename that puts
    // a part of it in place, with the path it put there: the site folder
    // itself when the site goes in whole, else each file, the index page
    // last. A failure leaves an index page whose links resolve and all of
    // the user's entries (in the site folder, or named in the error when
    // they could not be given back). What could not be tidied after the site
    // was in place is added to `notes`, a line each.
    Result<void> putInPlace(const std::function<void(const QString &)> &placed, QStringList *notes);

private:
    SiteMove(QString base, QString site, std::unique_ptr<platform::StagedPlacement> placement);
    Result<void> fileByFile(const platform::Folder &site, platform::Folder siteImages, platform::Folder from,
                            platform::Folder fromImages, const std::function<void(const QString &)> &placed,
                            QStringList *notes);

    const QString m_base, m_site, m_name;
    std::unique_ptr<platform::StagedPlacement> m_placement;
    QString m_newSite;
    bool m_earlierPutAside = false; // exchanged: the work folder holds the earlier site
};

} // namespace kv::web
