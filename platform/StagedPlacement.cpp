#include "platform/StagedPlacement.h"

#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

constexpr const char *kEarlierAside = "earlier";

Folder openAt(const Folder &parent, const char *name)
{
    return Folder(parent, name, Links::DoNotFollow);
}

// "images/.htaccess" as the folder "images" and the name ".htaccess"; a
// name without a folder has an empty one.
std::pair<QByteArray, QByteArray> split(const QByteArray &relative)
{
    const qsizetype slash = relative.lastIndexOf('/');
    if (slash < 0)
        return {QByteArray(), relative};
    return {relative.left(slash), relative.mid(slash + 1)};
}

mode_t modeOf(const Folder &folder)
{
    struct stat info {};
    return folder.status(&info) ? (info.st_mode & 07777) : mode_t(0755);
}

Error placeGone(const QString &place, const QString &from)
{
    return Error{ErrFileAccess,
                 QStringLiteral("The folder \"%1\" is gone, and it is not made again for what was kept in it: that "
                                "stays in \"%2\" until the folder is there again.")
                     .arg(QDir::toNativeSeparators(place), QDir::toNativeSeparators(from))};
}

} // namespace

PlacementWay placementWayFor(const PlacementFacts &facts)
{
    if (!facts.placeThere && !facts.workInside)
        return facts.oneMount ? PlacementWay::New : PlacementWay::EntryByEntry;
    if (facts.workInside || !facts.oneMount || facts.entryStays)
        return PlacementWay::EntryByEntry;
    if (facts.noExchange)
        return facts.mayBeMissing ? PlacementWay::SetAside : PlacementWay::EntryByEntry;
    return PlacementWay::Exchange;
}

bool learnFromRefusal(MoveKind kind, int cause, PlacementFacts *facts)
{
    if (cause == EXDEV || cause == EBUSY) {
        facts->oneMount = false;
        return true;
    }
    if (kind == MoveKind::Exchange && (cause == EINVAL || cause == ENOSYS)) {
        facts->noExchange = true;
        return true;
    }
    if (kind == MoveKind::Carry && (cause == EACCES || cause == EPERM)) {
        facts->entryStays = true;
        return true;
    }
    return false;
}

Result<void> writeCarriedList(const Folder &work, const CarriedList &list)
{
    QByteArray bytes = QByteArray::number(quint64(list.device)) + ':' + QByteArray::number(quint64(list.inode));
    bytes += '\0';
    for (const QByteArray &name : list.names)
        bytes += name + '\0';
    if (const Done written = work.writeNewFile(kCarriedListName, bytes); !written)
        return written.error(work.pathOf(kCarriedListName));
    return {};
}

Result<std::optional<CarriedList>> readCarriedList(const Folder &work)
{
    if (work.kindOf(kCarriedListName) == 0)
        return std::optional<CarriedList>();
    const QString path = work.pathOf(kCarriedListName);
    QFile file(path);
    if (work.kindOf(kCarriedListName) != S_IFREG || !file.open(QIODevice::ReadOnly))
        return fileError(path, EIO, FileAccess::Read);
    // Whole, however long: a list of some thousands of long names is
    // megabytes, and a name left unread would go with the work folder.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileError(path, EIO, FileAccess::Read);
    if (!bytes.endsWith('\0'))
        return Error{ErrFileAccess,
                     QStringLiteral("The list of what a run carried, \"%1\", is cut short: what it names cannot be "
                                    "told, so its folder is kept as it is.")
                         .arg(QDir::toNativeSeparators(path))};
    const QList<QByteArray> records = bytes.split('\0');
    CarriedList list;
    const QList<QByteArray> identity = records.value(0).split(':');
    list.device = dev_t(identity.value(0).toULongLong());
    list.inode = ino_t(identity.value(1).toULongLong());
    // The last record is what follows the last NUL: nothing.
    for (qsizetype i = 1; i + 1 < records.size(); ++i)
        if (!records.at(i).isEmpty())
            list.names.push_back(records.at(i));
    return std::optional<CarriedList>(std::move(list));
}

QByteArray recoveredName(const QByteArray &name, int n)
{
    const QByteArray suffix = QByteArray(".recovered") + (n <= 1 ? QByteArray() : '-' + QByteArray::number(n));
    qsizetype keep = name.size();
    if (keep + suffix.size() > NAME_MAX) {
        keep = std::max<qsizetype>(1, NAME_MAX - suffix.size());
        // Not inside a character: a cut before a UTF-8 continuation byte
        // moves back to the character's first byte.
        while (keep > 1 && (uchar(name.at(keep)) & 0xC0) == 0x80)
            --keep;
    }
    return name.left(keep) + suffix;
}

Result<void> giveBackEntry(const Folder &from, const char *name, const Folder &to)
{
    Result<void> outcome;
    for (int attempt = 0; attempt < 2; ++attempt) {
        outcome = [&]() -> Result<void> {
            const QByteArray own(name);
            struct stat here {};
            if (!from.statusOf(name, &here))
                return errno == ENOENT ? Result<void>() : fileError(from.pathOf(name), errno, FileAccess::Read);
            for (int n = 1; n <= 100; ++n) {
                const QByteArray as = n == 1 ? own : recoveredName(own, n - 1);
                // Given back already by a run that ended between the link and
                // the removal of the old name (a file system without rename
                // flags): only that name is left to remove.
                struct stat there {};
                if (!S_ISDIR(here.st_mode) && to.statusOf(as.constData(), &there) && here.st_dev == there.st_dev
                    && here.st_ino == there.st_ino) {
                    if (const Done removed = from.remove(name); !removed && removed.cause() != ENOENT)
                        return removed.error(from.pathOf(name));
                    return {};
                }
                const Done renamed = from.renameWithoutReplacing(name, to, as.constData());
                if (renamed)
                    return {};
                if (renamed.cause() != EEXIST && renamed.cause() != ENOTEMPTY)
                    return renamed.error(from.pathOf(name));
            }
            return fileError(to.pathOf(name), EEXIST, FileAccess::Write);
        }();
        if (outcome)
            return outcome;
    }
    return outcome;
}

Result<void> giveBackNamed(const Folder &from, const Folder &parent, const char *placeName,
                           const std::vector<QByteArray> &names)
{
    Folder place; // opened when first needed
    Result<void> outcome;
    for (const QByteArray &relative : names) {
        const auto [folder, leaf] = split(relative);
        const Folder inner = folder.isEmpty() ? Folder() : openAt(from, folder.constData());
        const Folder &source = folder.isEmpty() ? from : inner;
        // A folder that is gone holds nothing to give back; one that could
        // not be opened may, and stays with it.
        if (!source.isOpen()) {
            if (source.openError() != ENOENT && outcome)
                outcome = source.error(FileAccess::Read);
            continue;
        }
        if (source.kindOf(leaf.constData()) == 0)
            continue;
        if (!place.isOpen()) {
            place = openAt(parent, placeName);
            if (!place.isOpen())
                return place.openError() == ENOENT ? placeGone(parent.pathOf(placeName), from.path())
                                                   : place.error(FileAccess::Write);
        }
        Folder innerTarget;
        if (!folder.isEmpty()) {
            if (const Done made = place.makeFolder(folder.constData(), modeOf(source)); !made && made.cause() != EEXIST)
                return made.error(place.pathOf(folder.constData()));
            innerTarget = openAt(place, folder.constData());
            if (!innerTarget.isOpen())
                return innerTarget.error(FileAccess::Write);
        }
        const Folder &target = folder.isEmpty() ? place : innerTarget;
        if (auto given = giveBackEntry(source, leaf.constData(), target); !given && outcome)
            outcome = given;
    }
    return outcome;
}

Result<void> carryEntries(const Folder &place, const Folder &work, const Folder &staged,
                          const std::vector<QByteArray> &users, std::vector<QByteArray> *carried, int *cause)
{
    *cause = 0;
    CarriedList list;
    struct stat own {};
    if (!staged.status(&own))
        return fileError(staged.path(), errno, FileAccess::Read);
    list.device = own.st_dev;
    list.inode = own.st_ino;
    list.names = users;
    if (auto written = writeCarriedList(work, list); !written)
        return written;
    for (const QByteArray &relative : users) {
        const auto [folder, leaf] = split(relative);
        Folder innerFrom, innerTo;
        if (!folder.isEmpty()) {
            innerFrom = openAt(place, folder.constData());
            if (!innerFrom.isOpen())
                return innerFrom.error(FileAccess::Write);
            innerTo = openAt(staged, folder.constData());
            if (!innerTo.isOpen())
                return innerTo.error(FileAccess::Write);
        }
        const Folder &from = folder.isEmpty() ? place : innerFrom;
        const Folder &to = folder.isEmpty() ? staged : innerTo;
        const Done moved = from.renameWithoutReplacing(leaf.constData(), to, leaf.constData());
        // Gone meanwhile only when its name is no longer there: ENOENT may
        // also say the folder it goes into is gone, and that entry is not
        // to be passed over.
        if (!moved && moved.cause() == ENOENT && from.kindOf(leaf.constData()) == 0 && errno == ENOENT)
            continue;
        if (!moved) {
            *cause = moved.cause();
            return moved.error(from.pathOf(leaf.constData()));
        }
        carried->push_back(relative);
    }
    return {};
}

StagedModes::StagedModes(const Folder &staged, std::vector<const char *> nested)
    : m_staged(staged), m_nested(std::move(nested))
{
    m_modes.push_back(modeOf(m_staged));
    for (const char *name : m_nested)
        m_modes.push_back(modeOf(openAt(m_staged, name)));
}

Result<void> StagedModes::takeFrom(const Folder &place, bool owner, int *cause) const
{
    struct stat earlier {};
    if (!place.status(&earlier)) {
        *cause = errno;
        return fileError(place.path(), *cause, FileAccess::Read);
    }
    if (owner && (earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid()))
        static_cast<void>(m_staged.setOwner(earlier.st_uid, earlier.st_gid));
    if (const Done set = m_staged.setMode(earlier.st_mode & 07777); !set) {
        *cause = set.cause();
        return set.error(m_staged.path());
    }
    for (const char *name : m_nested) {
        const Folder there = openAt(place, name);
        if (!there.isOpen())
            continue;
        const Folder here = openAt(m_staged, name);
        const Done set = here.isOpen() ? here.setMode(modeOf(there)) : Done::failed(here.openError());
        if (!set) {
            *cause = set.cause();
            return set.error(m_staged.pathOf(name));
        }
    }
    return {};
}

void StagedModes::restore() const
{
    static_cast<void>(m_staged.setMode(m_modes.front()));
    for (std::size_t i = 0; i < m_nested.size(); ++i)
        if (const Folder here = openAt(m_staged, m_nested[i]); here.isOpen())
            static_cast<void>(here.setMode(m_modes[i + 1]));
}

Result<std::vector<QByteArray>> usersEntriesIn(const Folder &earlier, const Folder &coming, const UsersEntries &rule)
{
    std::vector<QByteArray> names;
    if (!rule.isUsers)
        return names;
    for (const QByteArray &nested : rule.nested) {
        const Folder inner = openAt(earlier, nested.constData());
        if (!inner.isOpen()) {
            if (inner.openError() == ENOENT)
                continue;
            return inner.error(FileAccess::Read);
        }
        const Folder innerComing = coming.isOpen() ? openAt(coming, nested.constData()) : Folder();
        auto read = inner.forEachEntry([&](const char *name, mode_t kind) -> Result<bool> {
            if (rule.isUsers(inner, name, kind, innerComing))
                names.push_back(nested + '/' + QByteArray(name));
            return false;
        });
        if (!read)
            return read.error();
    }
    auto read = earlier.forEachEntry([&](const char *name, mode_t kind) -> Result<bool> {
        if (std::find(rule.nested.begin(), rule.nested.end(), QByteArray(name)) == rule.nested.end()
            && rule.isUsers(earlier, name, kind, coming))
            names.emplace_back(name);
        return false;
    });
    if (!read)
        return read.error();
    return names;
}

namespace {

// What the user's entries taken out of `place` and waiting in `work` are
// told as: a line of the run's answer.
QString waitingLine(const QString &place, const QString &work, const QString &why)
{
    return QStringLiteral("Files and folders of yours from \"%1\" could not be put back and are in \"%2\" until a "
                          "run puts them back: %3")
        .arg(QDir::toNativeSeparators(place), QDir::toNativeSeparators(work), why);
}

// What a killed run's work folder `work` holds of the place: the earlier
// folder set aside, given back whole when the place is empty; the carried
// entries still in the staged folder, by the list; what the rule calls the
// user's in an earlier folder that left the place (under the staged name
// after an exchange, set aside when the new one went in). An error when
// something could not go back; it is then still in the work folder.
Result<void> restoreFromWorkFolder(const QString &work, const StagedPlacement::Place &place)
{
    const Folder workFolder(work, Links::DoNotFollow);
    if (!workFolder.isOpen())
        return workFolder.openError() == ENOENT ? Result<void>() : workFolder.error(FileAccess::Read);
    const QFileInfo info(place.path);
    const Folder parent(info.absolutePath());
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    const QByteArray name = QFile::encodeName(info.fileName());
    // Killed while its earlier folder was set aside: that goes back first.
    if (parent.kindOf(name.constData()) == 0 && workFolder.kindOf(kEarlierAside) == S_IFDIR)
        if (const Done back = workFolder.renameWithoutReplacing(kEarlierAside, parent, name.constData()); !back)
            return back.error(place.path);
    const auto list = readCarriedList(workFolder);
    if (!list)
        return list.error();
    const auto lateEntries = [&](const Folder &earlier) -> Result<void> {
        // What is the user's is told against the folder in the place: one
        // that cannot be opened tells nothing, and all stays.
        const Folder now = openAt(parent, name.constData());
        if (!now.isOpen())
            return now.openError() == ENOENT ? placeGone(place.path, earlier.path()) : now.error(FileAccess::Read);
        auto users = usersEntriesIn(earlier, now, place.users);
        if (!users)
            return users.error();
        return giveBackNamed(earlier, parent, name.constData(), users.value());
    };
    const QByteArray stagedName = QFile::encodeName(place.stagedName);
    const Folder staged = openAt(workFolder, stagedName.constData());
    // Without a list the run neither carried nor exchanged: the folder
    // there is the run's own.
    if (staged.isOpen() && list->has_value()) {
        struct stat own {};
        if (!staged.status(&own))
            return fileError(staged.path(), errno, FileAccess::Read);
        // After an exchange, the folder there is the earlier one: what was
        // carried is in the place already, what came later is not.
        const bool earlier = own.st_dev != list->value().device || own.st_ino != list->value().inode;
        if (auto given = earlier ? lateEntries(staged) : giveBackNamed(staged, parent, name.constData(),
                                                                       list->value().names);
            !given)
            return given;
    } else if (!staged.isOpen() && staged.openError() != ENOENT) {
        return staged.error(FileAccess::Read);
    }
    // Set aside with the new folder in its place: what came later.
    if (const Folder aside = openAt(workFolder, kEarlierAside); aside.isOpen()) {
        if (auto given = lateEntries(aside); !given)
            return given;
    } else if (aside.openError() != ENOENT) {
        return aside.error(FileAccess::Read);
    }
    return {};
}

} // namespace

StagedPlacement::StagedPlacement(Place place, std::unique_ptr<PrivateFolder> work, QString staged,
                                 PlacementFacts facts, QStringList waiting)
    : m_place(std::move(place)), m_work(std::move(work)), m_staged(std::move(staged)), m_facts(facts),
      m_waiting(std::move(waiting))
{
}

Result<std::unique_ptr<StagedPlacement>> StagedPlacement::prepare(const Place &place, mode_t mode)
{
    const QFileInfo info(place.path);
    const QString parentPath = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    const QString insidePrefix = place.insidePrefix.isEmpty() ? place.prefix : place.insidePrefix;
    QStringList waiting;
    const auto restore = [&](const QString &work) {
        const auto back = restoreFromWorkFolder(work, place);
        if (!back)
            waiting << waitingLine(place.path, work, back.error().description);
        return back.ok();
    };
    removeAbandonedFolders(parentPath, place.prefix, restore);

    const Folder parent(parentPath);
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    PlacementFacts facts;
    facts.mayBeMissing = place.mayBeMissing;
    // Told after the clearing: a run killed while its earlier folder was
    // set aside left the place empty until then.
    facts.placeThere = parent.kindOf(name.constData()) != 0;
    if (parent.kindOf(name.constData()) == S_IFDIR) {
        // Work folders inside it that a killed run left, of the way entry by
        // entry, and the caller's staging folders in it and its nested
        // folders: they hold only what that run laid out.
        removeAbandonedFolders(place.path, insidePrefix, restore);
        const Folder earlier = openAt(parent, name.constData());
        for (const QByteArray &nested : place.users.nested)
            if (earlier.kindOf(nested.constData()) == S_IFDIR)
                removeAbandonedFolders(earlier.pathOf(nested.constData()), insidePrefix);
        facts.workInside = earlier.isOpen() && !parent.sameMount(earlier);
    }
    auto work = PrivateFolder::make(facts.workInside ? place.path : parentPath,
                                    facts.workInside ? insidePrefix : place.prefix);
    if (!work)
        return work.error();
    const Folder held(work.value()->path(), Links::DoNotFollow);
    if (!held.isOpen())
        return held.error(FileAccess::Write);
    const QByteArray staged = QFile::encodeName(place.stagedName);
    if (const Done made = held.makeFolder(staged.constData(), mode); !made)
        return made.error(held.pathOf(staged.constData()));
    return std::unique_ptr<StagedPlacement>(new StagedPlacement(place, std::move(work).value(),
                                                                held.pathOf(staged.constData()), facts,
                                                                std::move(waiting)));
}

StagedPlacement::~StagedPlacement()
{
    if (!m_work)
        return;
    if ((!m_carried.empty() && !giveBack()) || !m_lateNotBack.isEmpty()) {
        m_work->leave(); // what is the user's stays, for the next run to give back
        return;
    }
    m_work.reset();
}

bool StagedPlacement::clear()
{
    if (!m_work)
        return true;
    const QString path = m_work->path();
    if ((!m_carried.empty() && !giveBack()) || !m_lateNotBack.isEmpty())
        return false;
    m_work.reset();
    return !entryExists(path);
}

std::unique_ptr<PrivateFolder> StagedPlacement::releaseWorkFolder()
{
    if ((!m_carried.empty() && !giveBack()) || !m_lateNotBack.isEmpty())
        return nullptr;
    return std::move(m_work);
}

QStringList StagedPlacement::waiting() const
{
    QStringList lines = m_waiting;
    if (!m_carried.empty())
        lines << waitingLine(m_place.path, m_staged, m_notBack);
    if (!m_lateNotBack.isEmpty())
        lines << waitingLine(m_place.path, m_work ? m_work->path() : m_staged, m_lateNotBack);
    return lines;
}

Result<void> StagedPlacement::giveBack()
{
    if (m_carried.empty())
        return {};
    const QFileInfo info(m_place.path);
    const Folder parent(info.absolutePath());
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    const Folder staged(m_staged, Links::DoNotFollow);
    if (!staged.isOpen())
        return staged.error(FileAccess::Read);
    auto given = giveBackNamed(staged, parent, QFile::encodeName(info.fileName()).constData(), m_carried);
    // Kept while anything may still be in the staged folder: the work
    // folder is then left for the next run, never cleared with it.
    if (given)
        m_carried.clear();
    else
        m_notBack = given.error().description;
    return given;
}

Error StagedPlacement::carryFailed(const Error &why, const Result<void> &back) const
{
    if (back)
        return why;
    return Error{why.number,
                 QStringLiteral("%1 Some of the files and folders kept in \"%2\" could not be put back and are in "
                                "\"%3\" until the next run puts them back: %4")
                     .arg(why.description, QDir::toNativeSeparators(m_place.path), QDir::toNativeSeparators(m_staged),
                          back.error().description)};
}

void StagedPlacement::giveBackLate(const Folder &parent, const Folder &work, const char *earlierName)
{
    const QByteArray name = QFile::encodeName(QFileInfo(m_place.path).fileName());
    const Folder earlier = openAt(work, earlierName);
    const Folder now = openAt(parent, name.constData());
    auto users = !earlier.isOpen() ? Result<std::vector<QByteArray>>(earlier.error(FileAccess::Read))
                 : !now.isOpen()   ? Result<std::vector<QByteArray>>(now.error(FileAccess::Read))
                                   : usersEntriesIn(earlier, now, m_place.users);
    const auto given = users ? giveBackNamed(earlier, parent, name.constData(), users.value()) : users.error();
    if (!given)
        m_lateNotBack = given.error().description;
}

Result<PlacementWay> StagedPlacement::putInPlace()
{
    const QFileInfo info(m_place.path);
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray stagedName = QFile::encodeName(QFileInfo(m_staged).fileName());
    const Folder parent(info.absolutePath());
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    const Folder work(m_work->path(), Links::DoNotFollow);
    if (!work.isOpen())
        return work.error(FileAccess::Write);
    const auto takenMeanwhile = [&] {
        return Error{ErrTakenMeanwhile,
                     QStringLiteral("The folder \"%1\" was made by another program meanwhile; nothing was put in its "
                                    "place.")
                         .arg(QDir::toNativeSeparators(m_place.path))};
    };
    std::vector<const char *> nested;
    for (const QByteArray &folder : m_place.users.nested)
        nested.push_back(folder.constData());
    bool carried = false;
    for (;;) {
        const PlacementWay way = placementWayFor(m_facts);
        if (way == PlacementWay::New) {
            const Done renamed = work.renameWithoutReplacing(stagedName.constData(), parent, name.constData());
            if (renamed)
                return way;
            if (renamed.cause() == EEXIST || renamed.cause() == ENOTEMPTY)
                return takenMeanwhile();
            if (!learnFromRefusal(MoveKind::Rename, renamed.cause(), &m_facts))
                return renamed.error(m_place.path);
            continue;
        }
        if (way == PlacementWay::EntryByEntry) {
            if (auto given = giveBack(); !given)
                return carryFailed(Error{ErrFileAccess, QStringLiteral("The folder could not be put in place.")},
                                   given);
            return way;
        }
        const Folder place = openAt(parent, name.constData());
        if (!place.isOpen())
            return place.error(FileAccess::Write);
        const Folder staged = openAt(work, stagedName.constData());
        if (!staged.isOpen())
            return staged.error(FileAccess::Read);
        const StagedModes modes(staged, nested);
        if (!carried) {
            // A nested folder that is the root of a mount would go with the
            // earlier folder: the way is then entry by entry.
            for (const QByteArray &folder : m_place.users.nested)
                if (const Folder inner = openAt(place, folder.constData()); inner.isOpen() && !place.sameMount(inner))
                    m_facts.oneMount = false;
            if (placementWayFor(m_facts) != way)
                continue;
            carried = true;
            auto users = usersEntriesIn(place, staged, m_place.users);
            if (!users)
                return users.error();
            // Nothing is touched before it is sure that every entry has room.
            for (const QByteArray &relative : users.value())
                if (staged.kindOf(relative.constData()) != 0)
                    return fileError(place.pathOf(relative.constData()),
                                     place.kindOf(relative.constData()) == S_IFDIR ? EISDIR : EEXIST,
                                     FileAccess::Write);
            int cause = 0;
            if (auto moved = carryEntries(place, work, staged, users.value(), &m_carried, &cause); !moved) {
                if (learnFromRefusal(MoveKind::Carry, cause, &m_facts))
                    continue;
                return carryFailed(moved.error(), giveBack());
            }
        }
        // The folders keep the modes the user gave them (and, where asked
        // and the system lets this user give them, the owners).
        int cause = 0;
        if (auto kept = modes.takeFrom(place, m_place.owner, &cause); !kept) {
            modes.restore();
            return carryFailed(kept.error(), giveBack());
        }
        if (way == PlacementWay::Exchange) {
            const Done exchanged = work.exchange(stagedName.constData(), parent, name.constData());
            if (exchanged) {
                m_carried.clear();
                giveBackLate(parent, work, stagedName.constData());
                return way;
            }
            // Back as it was: the staged folders writable again for what
            // was carried to leave them.
            modes.restore();
            if (!learnFromRefusal(MoveKind::Exchange, exchanged.cause(), &m_facts))
                return carryFailed(exchanged.error(m_place.path), giveBack());
            continue;
        }
        // SetAside.
        if (const Done aside = parent.renameWithoutReplacing(name.constData(), work, kEarlierAside); !aside) {
            modes.restore();
            if (learnFromRefusal(MoveKind::Rename, aside.cause(), &m_facts))
                continue;
            return carryFailed(aside.error(m_place.path), giveBack());
        }
        const Done renamed = work.renameWithoutReplacing(stagedName.constData(), parent, name.constData());
        if (renamed) {
            m_carried.clear();
            giveBackLate(parent, work, kEarlierAside);
            return way;
        }
        if (const Done back = work.renameWithoutReplacing(kEarlierAside, parent, name.constData()); !back)
            m_lateNotBack = QStringLiteral("the earlier folder could not be put back: %1")
                                .arg(back.error(m_place.path).description);
        modes.restore();
        const Error why = renamed.cause() == EEXIST || renamed.cause() == ENOTEMPTY ? takenMeanwhile()
                                                                                    : renamed.error(m_place.path);
        return carryFailed(why, m_lateNotBack.isEmpty() ? giveBack() : Result<void>(Error{ErrFileAccess, m_lateNotBack}));
    }
}

} // namespace kv::platform
