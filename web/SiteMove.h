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
// Putting the site in place, by the first way the folders allow (Way,
// chosen by wayFor below):
//  - No site folder (NewSite): the new site is renamed to be it, never over a folder
//    or link that appeared meanwhile (that one is left alone and the run
//    fails). Where the work folder is on another mount, the site folder is
//    made and the site goes in file by file.
//  - Beside, on one mount (Exchange): what the clearing does not see is carried over
//    into the new site by rename, the new site takes the earlier one's
//    modes, and the two folders are exchanged in one step (renameat2 with
//    RENAME_EXCHANGE). The earlier site, now in the work folder, is removed
//    after the run, on a thread of its own. Anything that fails before the
//    exchange gives the carried items back; a file system without the
//    exchange, or another mount in the way, takes the way below instead.
//  - Otherwise (FileByFile: the site folder or its images folder the root
//    of a mount, or no exchange): file by file, each renamed over its namesake (a rename
//    over a file is atomic): the pictures, the style sheets and scripts, the
//    item pages, the other pages, then the menu and the index page last, so
//    that a page goes in after what it links. A folder whose files are on
//    another file system is first copied whole into a staging folder inside
//    the folder they go to. The earlier site's files the new one does not
//    have are removed after. Before the first rename, the folders the
//    renames go into are checked to be writable: a run that could not
//    finish changes nothing and names the folder.
// What is carried over for an exchange is written down in the work folder
// before it moves. A run killed on the way leaves its work folder; the next
// run gives back to the site folder exactly what the list names (or, when
// the exchange was made, what the earlier site put aside holds of the
// user's), never the files the killed run was writing, and only then
// removes it. A give-back never makes a site folder: one that is gone
// leaves the entries in the work folder for a later run.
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
}

namespace kv::web {

// The three ways a finished site goes in (see above).
enum class Way { NewSite, Exchange, FileByFile };

// What the choice of the way rests on, as the move finds the folders.
struct WayFacts {
    bool siteFolderThere = false;  // something is under the site folder's name
    bool workInsideSite = false;   // the work folder is inside the site folder (it is a mount's root)
    bool oneMount = true;          // the base folder, the site folder and its images folder on one mount
    bool exchangeRefused = false;  // the file system refused the exchange, or the new site's rename (EXDEV)
};

// The way to take: a new site where there is no site folder to replace, an
// exchange where the folders allow one, else file by file. Asked again with
// `exchangeRefused` once a refused exchange has put everything back.
Way wayFor(const WayFacts &facts);

class SiteMove
{
public:
    // Clears what killed runs for `site` left (giving back first what they
    // hold of the user's), then makes the work folder. `site` is the site
    // folder directly in `base`, already checked.
    static Result<std::unique_ptr<SiteMove>> prepare(const QString &base, const QString &site);

    // Removes the work folder with what is left in it (after an exchange,
    // the earlier site) on a thread of its own, holding it until it is gone
    // or a termination signal stops the removal;
    // unless it holds something of the user's that could not be given back:
    // then the folder stays, held, until the program ends, and the next run
    // gives it back.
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

    // Puts the new site in place. `placed` is told of each rename that puts
    // a part of it in place, with the path it put there: the site folder
    // itself when the site goes in whole, else each file, the index page
    // last. A failure leaves an index page whose links resolve and all of
    // the user's entries (in the site folder, or named in the error when
    // they could not be given back). What could not be tidied after the site
    // was in place is added to `notes`, a line each.
    Result<void> putInPlace(const std::function<void(const QString &)> &placed, QStringList *notes);

private:
    SiteMove(QString base, QString site, std::unique_ptr<PrivateFolder> work, bool inside);
    // The new site renamed to be the site folder, never over anything made
    // meanwhile; false when the work folder turned out to be on another
    // mount: the site folder is then made, empty, for the file-by-file way.
    Result<bool> placeNewSite(const platform::Folder &base, const platform::Folder &work, const platform::Folder &from);
    // The exchange, with what it needs carried over first; false when the
    // file system wants the file-by-file way (everything is back as it was).
    // `kept`: the user's entries carried, named relative to the site folder.
    Result<bool> exchange(const platform::Folder &base, const platform::Folder &work, const platform::Folder &site,
                          const platform::Folder &from, const std::vector<QByteArray> &kept);
    // After an exchange: what of the user's came into the earlier site, now
    // in the work folder, after it was carried over goes back.
    void giveBackLateEntries(const platform::Folder &base, const platform::Folder &work, QStringList *notes);
    Result<void> fileByFile(const platform::Folder &site, platform::Folder siteImages, platform::Folder from,
                            platform::Folder fromImages, const std::function<void(const QString &)> &placed,
                            QStringList *notes);

    const QString m_base, m_site, m_name;
    std::unique_ptr<PrivateFolder> m_work;
    const bool m_inside; // the work folder is inside the site folder
    QString m_newSite;
    bool m_holdsUsersEntries = false;
    bool m_earlierPutAside = false; // exchanged: the work folder holds the earlier site
};

} // namespace kv::web
