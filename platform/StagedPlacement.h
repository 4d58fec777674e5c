#pragma once

// How a folder laid out under a hidden name takes the place of a folder the
// user publishes or keeps (a web site, a build's set), for every such
// caller. The new folder ("staged") is written in a marked work folder
// beside its place (a PrivateFolder), on the place's file system; what the
// earlier folder holds of the user's is carried into it, and it goes in by
// the first way the folders allow (PlacementWay, chosen by placementWayFor
// from facts, never from an errno at the caller):
//  - New: nothing is under the place's name; the staged folder is renamed
//    to it, never over anything that appeared there meanwhile.
//  - Exchange: the staged folder and the earlier one swap names in one step
//    (renameat2 with RENAME_EXCHANGE); the earlier one, now in the work
//    folder, goes with it.
//  - SetAside: the file system has no exchange; the earlier folder is
//    renamed into the work folder ("earlier"), then the staged one to the
//    place, the earlier one back when that fails. For a moment the place
//    is empty: a run killed then leaves the earlier folder whole in its
//    work folder, and the next run gives it back before anything else.
//    Only for a caller that allows the moment (the build); the site goes
//    entry by entry instead.
//  - EntryByEntry: the place is the root of a mount, another mount is in
//    the way, or an entry of the user's may not leave the place: the
//    caller puts the new folder in entry by entry, in its own order.
//
// Which entries are the user's is the caller's rule (UsersEntries): the
// site's top-level files are its own, hidden entries and folders the
// user's; in a build's set, what the set does not have is the user's. What
// is carried is written down first, in the work folder, as names each
// ended by a NUL (a name may hold a line break, or bytes that are no
// UTF-8), the file and its entry flushed before the first carry; with them
// the staged folder's identity, so that a later run tells the staged folder
// from the earlier one an exchange put in its place. What of the user's
// comes into the earlier folder after the carry (a late entry) goes back
// once the earlier folder has left the place. A run killed on the way
// leaves its work folder, which nobody then holds: the next run (prepare)
// gives back first what it holds of the user's (what the list names, or
// what the rule calls the user's in the earlier folder), and removes it
// only when all went back; until then every run says where they wait.
//
// Giving back renames each entry into the place without replacing
// anything, under its own name or, when another entry took that, under
// "name.recovered", "name.recovered-2"... (recoveredName: cut to fit a
// long name); an entry that is already there,
// the same file (device and inode: a rename without rename flags links
// first and removes the old name after), counts as given back. Each entry
// is tried twice. The place itself is never made again: a folder with none
// of its set is not the user's folder; the entries then stay in the work
// folder, and the error says so.
//
// Every call on folders goes through platform::Folder and its fault seam.

#include "platform/Folders.h"
#include "platform/PrivateFolder.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace kv::platform {

enum class PlacementWay { New, Exchange, SetAside, EntryByEntry };

// What the choice of the way rests on.
struct PlacementFacts {
    bool placeThere = false;    // something is under the place's name
    bool workInside = false;    // the work folder is inside the place (the place is a mount's root)
    bool oneMount = true;       // the work folder, the place and the folders in it that move are on one mount
    bool noExchange = false;    // the file system answered that it cannot exchange
    bool entryStays = false;    // an entry of the user's may not leave the place (read-only, another user's)
    bool mayBeMissing = false;  // the caller allows a moment with no folder at the place (SetAside)
};

// The way to take for `facts`: New where nothing is there and the work
// folder is beside; EntryByEntry for a mount root, another mount, an entry
// that stays, or no exchange where the place may not be missing; SetAside
// where there is no exchange and it may; else Exchange.
PlacementWay placementWayFor(const PlacementFacts &facts);

// What a refusal of a move tells about the folders, written into `facts`:
// EXDEV or EBUSY another mount, EINVAL or ENOSYS of an exchange no
// exchange, EACCES or EPERM of a carry an entry that stays. False when it
// tells nothing: the refusal is then a failure of the run.
enum class MoveKind { Carry, Exchange, Rename };
bool learnFromRefusal(MoveKind kind, int cause, PlacementFacts *facts);

// The list of what a run carried, in its work folder.
struct CarriedList {
    dev_t device = 0; // the staged folder's identity
    ino_t inode = 0;
    std::vector<QByteArray> names; // relative to the place: "notes.txt", "images/.htaccess"
};
inline constexpr const char *kCarriedListName = "carried";
// Written as a new file and flushed, with its entry (Folder::writeNewFile),
// before anything is carried, even when nothing is: a list then tells that
// the folder under the staged name may be the earlier one.
Result<void> writeCarriedList(const Folder &work, const CarriedList &list);
// Read whole, however long. None when the run wrote none (it carried
// nothing and exchanged nothing). A list whose last record is not ended by
// a NUL is an error: it was not written whole, and what it names cannot be
// told, so its work folder stays.
Result<std::optional<CarriedList>> readCarriedList(const Folder &work);

// Carries `users` (names relative to the place; "images/.htaccess" goes
// into the staged folder's own "images") from `place` into `staged`, in
// their order, each by a rename that replaces nothing; their list, with
// the staged folder's identity, is written in `work` first. Each name
// carried is added to `carried`; one gone meanwhile (its name no longer
// in the place) is passed over, any other refusal fails the carry.
// *cause is the errno of a refused carry, for learnFromRefusal.
Result<void> carryEntries(const Folder &place, const Folder &work, const Folder &staged,
                          const std::vector<QByteArray> &users, std::vector<QByteArray> *carried, int *cause);

// The modes of a staged folder and of its subfolders `nested`, as they
// were before it took its place's: given back to them when the placing is
// undone, so that what was carried can leave a folder the place's modes
// made read-only.
class StagedModes
{
public:
    StagedModes(const Folder &staged, std::vector<const char *> nested);
    // The staged folder takes the place's modes, each of `nested` those of
    // its namesake in the place (one the place lacks keeps its own), and
    // with `owner`, where the system lets this user give them, the place's
    // owner and group. *cause is the errno of a failure.
    Result<void> takeFrom(const Folder &place, bool owner, int *cause) const;
    void restore() const;

private:
    const Folder &m_staged;
    std::vector<const char *> m_nested;
    std::vector<mode_t> m_modes; // the staged folder's, then each nested one's
};

// The name an entry given back takes when `name` is taken: the n-th
// recovered form (n from 1), "name.recovered", "name.recovered-2"...; one
// that would be longer than a name may be (NAME_MAX bytes) is cut before
// its suffix, never inside a character where the name is UTF-8.
QByteArray recoveredName(const QByteArray &name, int n);

// Gives `name` back from `from` into `to` (see above); tried twice.
Result<void> giveBackEntry(const Folder &from, const char *name, const Folder &to);

// Gives back into the folder `placeName` in `parent` the entries of
// `names` (relative to the place) that are still in `from`. A subfolder
// of the place an entry goes into is made again when gone; the place never
// is. An error when something could not go back; it is then still in `from`.
Result<void> giveBackNamed(const Folder &from, const Folder &parent, const char *placeName,
                           const std::vector<QByteArray> &names);

// Which entries of a place are the user's: the caller's rule, the one thing
// about them a caller says. The place's own entries and those of its
// `nested` subfolders (the site's "images"; the subfolder itself is the
// caller's) are judged one by one, each listed as the bytes the file system
// holds, never decoded. `isUsers` says whether the entry `name` of kind
// `kind` (a link not followed) in `earlier` (the earlier folder or one of
// its nested subfolders, in the place or in a work folder) is the user's;
// `coming` is the folder that takes or took its place there.
struct UsersEntries {
    std::vector<QByteArray> nested;
    std::function<bool(const Folder &earlier, const char *name, mode_t kind, const Folder &coming)> isUsers;
};

// The entries of `earlier` (and of its nested subfolders) that `rule` calls
// the user's, named relative to it, a nested folder's first.
Result<std::vector<QByteArray>> usersEntriesIn(const Folder &earlier, const Folder &coming, const UsersEntries &rule);

// A staged folder and its way into its place (see above).
class StagedPlacement
{
public:
    struct Place {
        QString path;         // the place; its parent folder exists
        QString prefix;       // of the work folder's name beside the place
        QString insidePrefix; // of its name inside the place (a mount root), and of the caller's
                              // staging folders there and in the nested folders; empty: `prefix`
        QString stagedName;   // the staged folder's name in the work folder
        bool mayBeMissing = false; // SetAside allowed
        bool owner = false;        // the staged folder takes the place's owner and group too
        UsersEntries users;        // which entries of the place are the user's
    };

    // Gives back what the runs killed for this place left of the user's
    // (their work folders beside it, and inside it when it is a folder; the
    // caller's staging folders in it and its nested folders are only
    // cleared), removes those folders, then makes the work folder (inside
    // the place when the place is a mount root) and the staged folder in it
    // (`mode` less the umask). A work folder whose entries could not all go
    // back stays, and waiting() says where.
    static Result<std::unique_ptr<StagedPlacement>> prepare(const Place &place, mode_t mode);

    // Gives back what it carried and did not place; when that fails, the
    // work folder is left (unlocked, marked) for the next run. Else the work
    // folder goes with all in it.
    ~StagedPlacement();
    StagedPlacement(const StagedPlacement &) = delete;
    StagedPlacement &operator=(const StagedPlacement &) = delete;

    const QString &stagedPath() const { return m_staged; }
    const QString &workPath() const { return m_work->path(); }
    bool placeThere() const { return m_facts.placeThere; }
    bool workInside() const { return m_facts.workInside; }
    const PlacementFacts &facts() const { return m_facts; }

    // Puts the staged folder in place. Where the way keeps the place whole
    // (Exchange, SetAside) what the rule calls the user's is carried into
    // the staged folder first, after a check that none of it has a
    // namesake there (which fails the run with nothing touched), and the
    // staged folder and its nested folders take the place's modes; once
    // the earlier folder is out of the place, what of the user's came into
    // it after the carry goes back (a late entry). Answers the way taken;
    // EntryByEntry when the caller has to put it in entry by entry (what
    // was carried is then back), in a place that is there, or, where
    // nothing is there and the work folder turned out to be on another
    // mount (New refused), in none. An error names what failed; a refusal
    // of the new name because something appeared there meanwhile is
    // ErrTakenMeanwhile.
    Result<PlacementWay> putInPlace();

    // Gives back what was carried and not placed: false when something
    // could not go back (the error names it, and says where it stays); it
    // is then still carried, for the work folder to be kept.
    Result<void> giveBack();

    // Removes the work folder now; false when it is still there (it then
    // holds the user's entries, or could not be removed).
    bool clear();

    // The work folder, for the caller to remove in its own time (the site's
    // earlier pages on threads of their own); null while it holds entries
    // of the user's, which stays for the next run.
    std::unique_ptr<PrivateFolder> releaseWorkFolder();

    // Where entries of the user's wait in a work folder, this run's or a
    // killed run's, and why they are not back: a line each, for the run's
    // answer and the message the user sees. Empty when none wait.
    QStringList waiting() const;

private:
    StagedPlacement(Place place, std::unique_ptr<PrivateFolder> work, QString staged, PlacementFacts facts,
                    QStringList waiting);
    // What of the user's came into the earlier folder `earlierName` in the
    // work folder after the carry goes back to the place.
    void giveBackLate(const Folder &parent, const Folder &work, const char *earlierName);
    Error carryFailed(const Error &why, const Result<void> &back) const;

    const Place m_place;
    std::unique_ptr<PrivateFolder> m_work;
    const QString m_staged;
    PlacementFacts m_facts;
    std::vector<QByteArray> m_carried; // carried and not placed yet
    QStringList m_waiting;             // killed runs' work folders still holding the user's
    QString m_notBack;                 // why what was carried is not back
    QString m_lateNotBack;             // why entries of the earlier folder in this work folder are not back
};

// The error number of a place taken by another program meanwhile.
inline constexpr int ErrTakenMeanwhile = 9311;

} // namespace kv::platform
