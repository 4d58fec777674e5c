#include "platform/StagedPlacement.h"

#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    const QList<QByteArray> records = file.read(1 << 20).split('\0');
    CarriedList list;
    const QList<QByteArray> identity = records.value(0).split(':');
    list.device = dev_t(identity.value(0).toULongLong());
    list.inode = ino_t(identity.value(1).toULongLong());
    // The last record is what follows the last NUL: nothing in a whole list.
    for (qsizetype i = 1; i + 1 < records.size(); ++i)
        if (!records.at(i).isEmpty())
            list.names.push_back(records.at(i));
    return std::optional<CarriedList>(std::move(list));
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
                QByteArray as = own;
                if (n > 1)
                    as += ".recovered" + (n == 2 ? QByteArray() : "-" + QByteArray::number(n - 1));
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
        if (!moved && moved.cause() == ENOENT)
            continue; // gone meanwhile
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

bool restoreFromWorkFolder(const QString &work, const QString &place, const QString &stagedName)
{
    const Folder workFolder(work, Links::DoNotFollow);
    if (!workFolder.isOpen())
        return workFolder.openError() == ENOENT;
    const QFileInfo info(place);
    const Folder parent(info.absolutePath());
    if (!parent.isOpen())
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    // Killed while its earlier folder was set aside: that goes back first.
    if (parent.kindOf(name.constData()) == 0 && workFolder.kindOf(kEarlierAside) == S_IFDIR)
        if (const Done back = workFolder.renameWithoutReplacing(kEarlierAside, parent, name.constData()); !back)
            return false;
    const auto list = readCarriedList(workFolder);
    if (!list)
        return false;
    if (!list->has_value())
        return true;
    const QByteArray stagedEncoded = QFile::encodeName(stagedName);
    const Folder staged = openAt(workFolder, stagedEncoded.constData());
    if (!staged.isOpen())
        return staged.openError() == ENOENT;
    struct stat own {};
    if (!staged.status(&own))
        return false;
    // After an exchange, the folder there is the earlier one: what was
    // carried is in the place already.
    if (own.st_dev != list->value().device || own.st_ino != list->value().inode)
        return true;
    return giveBackNamed(staged, parent, name.constData(), list->value().names).ok();
}

StagedPlacement::StagedPlacement(QString place, std::unique_ptr<PrivateFolder> work, QString staged,
                                 PlacementFacts facts)
    : m_place(std::move(place)), m_work(std::move(work)), m_staged(std::move(staged)), m_facts(facts)
{
}

Result<std::unique_ptr<StagedPlacement>> StagedPlacement::prepare(const Place &place, mode_t mode)
{
    const QFileInfo info(place.path);
    const QString parentPath = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    const auto restore = [&](const QString &work) { return restoreFromWorkFolder(work, place.path, place.stagedName); };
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
        // entry: they hold only what that run laid out.
        removeAbandonedFolders(place.path, place.prefix, restore);
        const Folder earlier = openAt(parent, name.constData());
        facts.workInside = earlier.isOpen() && !parent.sameMount(earlier);
    }
    auto work = PrivateFolder::make(facts.workInside ? place.path : parentPath, place.prefix);
    if (!work)
        return work.error();
    const Folder held(work.value()->path(), Links::DoNotFollow);
    if (!held.isOpen())
        return held.error(FileAccess::Write);
    const QByteArray staged = QFile::encodeName(place.stagedName);
    if (const Done made = held.makeFolder(staged.constData(), mode); !made)
        return made.error(held.pathOf(staged.constData()));
    return std::unique_ptr<StagedPlacement>(
        new StagedPlacement(place.path, std::move(work).value(), held.pathOf(staged.constData()), facts));
}

StagedPlacement::~StagedPlacement()
{
    if (!m_work)
        return;
    if (!m_carried.empty() && !giveBack()) {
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
    if (!m_carried.empty() && !giveBack())
        return false;
    m_work.reset();
    return !entryExists(path);
}

Result<void> StagedPlacement::giveBack()
{
    if (m_carried.empty())
        return {};
    const QFileInfo info(m_place);
    const Folder parent(info.absolutePath());
    if (!parent.isOpen())
        return parent.error(FileAccess::Write);
    const Folder staged(m_staged, Links::DoNotFollow);
    if (!staged.isOpen())
        return staged.error(FileAccess::Read);
    auto given = giveBackNamed(staged, parent, QFile::encodeName(info.fileName()).constData(), m_carried);
    if (given)
        m_carried.clear();
    return given;
}

Result<PlacementWay> StagedPlacement::putInPlace(const std::vector<QByteArray> &users)
{
    const QFileInfo info(m_place);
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
                         .arg(QDir::toNativeSeparators(m_place))};
    };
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
                return renamed.error(m_place);
            continue;
        }
        if (way == PlacementWay::EntryByEntry) {
            if (auto given = giveBack(); !given)
                return given.error();
            return way;
        }
        const Folder place = openAt(parent, name.constData());
        if (!place.isOpen())
            return place.error(FileAccess::Write);
        const Folder staged = openAt(work, stagedName.constData());
        if (!staged.isOpen())
            return staged.error(FileAccess::Read);
        if (!carried) {
            carried = true;
            int cause = 0;
            if (!users.empty())
                if (auto moved = carryEntries(place, work, staged, users, &m_carried, &cause); !moved) {
                    if (learnFromRefusal(MoveKind::Carry, cause, &m_facts))
                        continue;
                    return moved.error();
                }
            // The folder keeps the modes the user gave it.
            if (auto kept = StagedModes(staged, {}).takeFrom(place, false, &cause); !kept)
                return kept.error();
        }
        if (way == PlacementWay::Exchange) {
            const Done exchanged = work.exchange(stagedName.constData(), parent, name.constData());
            if (exchanged) {
                m_carried.clear();
                return way;
            }
            if (!learnFromRefusal(MoveKind::Exchange, exchanged.cause(), &m_facts))
                return exchanged.error(m_place);
            continue;
        }
        // SetAside.
        if (const Done aside = parent.renameWithoutReplacing(name.constData(), work, kEarlierAside); !aside) {
            if (learnFromRefusal(MoveKind::Rename, aside.cause(), &m_facts))
                continue;
            return aside.error(m_place);
        }
        const Done renamed = work.renameWithoutReplacing(stagedName.constData(), parent, name.constData());
        if (renamed) {
            m_carried.clear();
            return way;
        }
        static_cast<void>(work.renameWithoutReplacing(kEarlierAside, parent, name.constData()));
        if (renamed.cause() == EEXIST || renamed.cause() == ENOTEMPTY)
            return takenMeanwhile();
        return renamed.error(m_place);
    }
}

} // namespace kv::platform
