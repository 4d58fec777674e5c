/*
 * Helpers for builder-state tests: they open a fresh template database, store an item's picture,
 * list a folder, and run work in a child process whose files may not grow past a limit.
 * runUnderFileSizeLimit closes the caller's database and runs the work in the child, on a state of
 * its own with a scripted interface and a recording explorer. The child sends what it saw back as
 * compact JSON in the run's report. The parent then reopens its database and decodes that JSON
 * into a LimitedStateRun.
 */
#include "builder/state/testsupport/StateFixtures.h"

#include "builder/state/testsupport/RecordingExplorer.h"
#include "catalogue-db/Schema.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace kv::test {

bool openFreshMainDatabase(BuilderState &s, const QString &folder)
{
    // Any main.mdb already in the folder is removed before the template is made there, so the
    // database opened is the one just made.
    QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
    useFolder(folder);
    makeTemplate(folder);
    return OpenMainDatabase(s.catalogue, false);
}

bool storeItemPicture(db::Database &db, int itemCode, const QByteArray &image, const QByteArray &thumb)
{
    // Marks the item's picture as stored in the database, with imgoption 1 and the marker as its
    // file name, and writes both blobs. The four values bind in order to the four placeholders,
    // and the result is whatever execute reports.
    return db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ?, Thumb = ? "
                                     "WHERE Code = ?"),
                      {catalogue::kStoredPictureMarker, image, thumb, itemCode});
}

QStringList entriesOf(const QString &folder)
{
    return rawEntriesOf(folder);
}

namespace {

QJsonArray textsOf(const QList<ScriptedUi::Shown> &shown, qsizetype from, qsizetype to)
{
    QJsonArray texts;
    for (qsizetype i = from; i < to; ++i)
        texts.append(shown[i].text);
    return texts;
}

QStringList listOf(const QJsonValue &texts)
{
    QStringList list;
    for (const QJsonValue &text : texts.toArray())
        list << text.toString();
    return list;
}

} // namespace

LimitedStateRun runUnderFileSizeLimit(BuilderState &s, qint64 limit, const LimitedStateWork &work)
{
    const bool wasOpen = bool(s.catalogue.gDB);
    CloseMainDatabase(s.catalogue);
    // This lambda is the child's work: its return value is the child's status, and report carries
    // its text back. It returns 2 when the database cannot be opened, and 0 with the JSON summary
    // after the work.
    const LimitedRun run = runWithFileSizeLimit(limit, [&work](QString &report) {
        ScriptedUi ui;
        BuilderState child;
        if (!OpenMainDatabase(child.catalogue, false)) {
            report = QStringLiteral("the child could not open the database");
            return 2;
        }
        RecordingExplorer explorer(child);
        QJsonObject seen;
        // -1 means the limit still holds; otherwise it is the number of messages shown before the
        // lift, which splits ui.messages into the limited and after lists.
        qsizetype shownWhenLifted = -1;
        const auto lift = [&ui, &shownWhenLifted] {
            // Once a lift succeeds, later calls skip liftFileSizeLimit through the short-circuit
            // and keep the first position; a lift that returns false records nothing.
            if (shownWhenLifted < 0 && liftFileSizeLimit())
                shownWhenLifted = ui.messages.size();
        };
        work(child, lift, seen);
        // Example: five messages with the lift after the second give limited [0,2) and after
        // [2,5); with no lift all five are limited and after is empty.
        const qsizetype limited = shownWhenLifted < 0 ? ui.messages.size() : shownWhenLifted;
        QJsonObject out;
        out[QStringLiteral("seen")] = seen;
        out[QStringLiteral("lifted")] = shownWhenLifted >= 0;
        out[QStringLiteral("limited")] = textsOf(ui.messages, 0, limited);
        out[QStringLiteral("after")] = textsOf(ui.messages, limited, ui.messages.size());
        report = QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
        CloseMainDatabase(child.catalogue);
        return 0;
    });
    LimitedStateRun result;
    // The caller's database is reopened only if it was open before, whatever the child did; a
    // reopen failure is kept as a prefix to any failure of the child.
    if (wasOpen && !OpenMainDatabase(s.catalogue, false))
        result.failure = QStringLiteral("the database could not be opened again; ");
    // A child that did not exit normally or returned non-zero leaves ran false, with the status
    // and the child's report in the failure text.
    if (!run.exited || run.status != 0) {
        result.failure += QStringLiteral("the child ended with %1: %2").arg(run.status).arg(run.report);
        return result;
    }
    const QJsonObject out = QJsonDocument::fromJson(run.report.toUtf8()).object();
    // ran is true only when the child succeeded and the reopen raised no failure.
    result.ran = result.failure.isEmpty();
    result.lifted = out[QStringLiteral("lifted")].toBool();
    result.shownLimited = listOf(out[QStringLiteral("limited")]);
    result.shownLifted = listOf(out[QStringLiteral("after")]);
    result.seen = out[QStringLiteral("seen")].toObject();
    return result;
}

} // namespace kv::test
