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
// What is carried is written down first, in the work folder, as names each
// ended by a NUL (a name may hold a line break), the file and its entry
// flushed before the first carry; with them the staged folder's identity,
// so that a later run tells the staged folder from the earlier one an
// exchange put in its place. A run killed on the way leaves its work
// folder, which nobody then holds: the next run (prepare) gives back first
// what it holds of the user's, and removes it only when all went back.
//
// Giving back renames each entry into the place without replacing
// anything, under its own name or, when another entry took that, under
// "name.recovered", "name.recovered-2"...; an entry that is already there,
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
// Written as a new file and flushed, with its entry (Folder::writeNewFile).
Result<void> writeCarriedList(const Folder &work, const CarriedList &list);
// None when the run wrote none (it carried nothing).
Result<std::optional<CarriedList>> readCarriedList(const Folder &work);

// Carries `users` (names relative to the place; "images/.htaccess" goes
// into the staged folder's own "images") from `place` into `staged`, in
// their order, each by a rename that replaces nothing; their list, with
// the staged folder's identity, is written in `work` first. Each name
// carried is added to `carried`; one gone meanwhile is passed over.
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

// Gives `name` back from `from` into `to` (see above); tried twice.
Result<void> giveBackEntry(const Folder &from, const char *name, const Folder &to);

// Gives back into the folder `placeName` in `parent` the entries of
// `names` (relative to the place) that are still in `from`. A subfolder
// of the place an entry goes into is made again when gone; the place never
// is. An error when something could not go back; it is then still in `from`.
Result<void> giveBackNamed(const Folder &from, const Folder &parent, const char *placeName,
                           const std::vector<QByteArray> &names);

// A staged folder and its way into its place (see above).
class StagedPlacement
{
public:
    struct Place {
        QString path;         // the place; its parent folder exists
        QString prefix;       // of the work folder's name, beside the place or inside it
        QString stagedName;   // the staged folder's name in the work folder
        bool mayBeMissing = false;
    };

    // Gives back what the runs killed for this place left of the user's
    // (their work folders beside it, and inside it when it is a folder),
    // removes those folders, then makes the work folder (inside the place
    // when the place is a mount root) and the staged folder in it (`mode`
    // less the umask).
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

    // Puts the staged folder in place, carrying `users` (names in the
    // place, relative to it) into it first where the way keeps the place
    // whole (Exchange, SetAside); the staged folder takes the place's
    // modes. Answers the way taken; EntryByEntry when the caller has to put
    // it in entry by entry (what was carried is then back). An error names
    // what failed; a refusal of the new name because something appeared
    // there meanwhile is ErrTakenMeanwhile.
    Result<PlacementWay> putInPlace(const std::vector<QByteArray> &users);

    // Gives back what was carried and not placed: false when something
    // could not go back (the error names it).
    Result<void> giveBack();

    // Removes the work folder now; false when it is still there.
    bool clear();

private:
    StagedPlacement(QString place, std::unique_ptr<PrivateFolder> work, QString staged, PlacementFacts facts);

    const QString m_place;
    std::unique_ptr<PrivateFolder> m_work;
    const QString m_staged;
    PlacementFacts m_facts;
    std::vector<QByteArray> m_carried; // carried and not placed yet
};

// The error number of a place taken by another program meanwhile.
inline constexpr int ErrTakenMeanwhile = 9311;

// What a killed run's work folder `work` holds of the place `place`: the
// earlier folder set aside, given back when the place is empty; then the
// carried entries still in the staged folder `stagedName`. False when
// something could not go back.
bool restoreFromWorkFolder(const QString &work, const QString &place, const QString &stagedName);

} // namespace kv::platform
