/*
 * Makes a large and a small JPEG for each item, named by its seven-digit code under images/, from
 * a named file, from bytes stored in the item, or from the default picture. ItemPictureQueue::add
 * numbers each item in call order. With one thread it makes the pictures at once; otherwise it
 * hands them to a thread pool, and a semaphore caps the items waiting or in work at twice the
 * thread count. Workers record in the mutex-guarded State each unusable source, which the default
 * picture replaces, and the first error writing a file. add returns that error on its next call.
 * finish waits for the pool, passes on the failures in add order, and returns the error.
 */
#include "web/ItemPictures.h"

#include "platform/Files.h"
#include "platform/Rounding.h"
#include "platform/imaging/PictureFiles.h"
#include "web/SiteErrors.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace kv::web {

QSize ItemPictureSize(QSize picture, int longerSide)
{
    // An empty picture or a side of 0 or below gives an invalid size, which MakeItemPictures
    // reports as having no pixels.
    if (picture.isEmpty() || longerSide <= 0)
        return {};
    const bool wide = picture.width() >= picture.height();
    const double longer = wide ? picture.width() : picture.height();
    const double other = wide ? picture.height() : picture.width();
    // Example: 1000x600 at 400 gives 400x240, and 3000x10 at 100 rounds 0.33 to 0, so std::max
    // gives 100x1.
    const int side = int(std::max<qint64>(1, RoundHalfEven(other / longer * longerSide)));
    return wide ? QSize(longerSide, side) : QSize(side, longerSide);
}

QString ItemPictureFile(const QString &siteFolder, const QString &code7, bool small)
{
    // Code "0000042" gives images/0000042.jpg for the large picture and images/10000042.jpg for
    // the small one, the names the category pages link to.
    return siteFolder + (small ? QStringLiteral("/images/1") : QStringLiteral("/images/")) + code7
           + QStringLiteral(".jpg");
}

namespace {

// The box a picture is decoded into: the smallest reduction of the JPEG
// decoder (1/2, 1/4 or 1/8, which cost far less than a whole decode) that
// still covers `target`, so the one smooth reduction after it works from
// enough pixels. Sides rounded down: the decoder then picks that very
// reduction. Other types are decoded whole and fitted into it.
QSize decodeBox(QSize declared, QSize target)
{
    // Tried from the strongest reduction down. Example: 4000x3000 for a target of 600x450 fails at
    // 1/8 (500x375) and returns 1000x750 at 1/4.
    for (const int d : {8, 4, 2}) {
        const QSize reduced(declared.width() / d, declared.height() / d);
        if (reduced.width() >= target.width() && reduced.height() >= target.height())
            return reduced;
    }
    return declared;
}

Result<QByteArray> jpegOf(const QImage &image)
{
    imaging::SaveSettings settings;
    settings.type = imaging::PictureType::Jpeg;
    // Quality 75, the usual default of JPEG writers for pictures on the web.
    settings.jpegLuminance = 25;
    settings.jpegChrominance = 25;
    return imaging::encodePicture(image, imaging::PictureType::Jpeg, settings);
}

// An encoding failure is reported with the path; a write failure is passed on unchanged.
Result<void> writeJpeg(const QImage &image, const QString &path)
{
    auto bytes = jpegOf(image);
    if (!bytes)
        return Error{bytes.error().number,
                     QStringLiteral("%1 could not be made: %2").arg(path, bytes.error().description)};
    return platform::writeFileUnsynced(path, bytes.value());
}

} // namespace

// Errors numbered kErrSitePictureUnread mean the source cannot be used, and the queue then writes
// the default picture. Any other error comes from making or writing a file, and the queue treats
// it as fatal.
Result<void> MakeItemPictures(const ItemPictureSource &source, const QString &siteFolder, const QString &code7)
{
    QByteArray bytes;
    QString what;
    if (source.kind == ItemPictureSource::File) {
        if (source.file.trimmed().isEmpty())
            return Error{kErrSitePictureUnread, QStringLiteral("no picture file is named")};
        auto read = platform::readWholeFile(source.file);
        if (!read)
            return Error{kErrSitePictureUnread, read.error().description};
        bytes = std::move(read).value();
        what = QStringLiteral("The picture %1").arg(source.file);
    } else if (source.kind == ItemPictureSource::Stored) {
        bytes = source.bytes;
        what = QStringLiteral("The picture stored in the item");
    } else {
        return Error{kErrSitePictureUnread, QStringLiteral("the item has no picture of its own")};
    }
    if (bytes.isEmpty())
        return Error{kErrSitePictureUnread, QStringLiteral("%1 is empty").arg(what)};

    QSize declared;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Only the header is read here, for the declared size; the pixels are decoded below.
        declared = QImageReader(&buffer).size();
    }
    // Without a declared size, an empty box goes to the decoder.
    const QSize box = declared.isEmpty() ? QSize() : decodeBox(declared, ItemPictureSize(declared, kLargeItemPicture));
    auto decoded = imaging::decodePictureFitted(bytes, box, source.kind == ItemPictureSource::File ? source.file : QString());
    if (!decoded)
        return Error{kErrSitePictureUnread,
                     QStringLiteral("%1 cannot be read: %2").arg(what, decoded.error().description)};
    bytes = QByteArray(); // the source is no longer needed while the pictures are made
    // The sizes come from the picture as stored, not from the decoded one,
    // whose sides the decoder may have rounded.
    const QSize original = declared.isEmpty() ? decoded->size() : declared;
    const QSize large = ItemPictureSize(original, kLargeItemPicture);
    const QSize small = ItemPictureSize(original, kSmallItemPicture);
    if (large.isEmpty())
        return Error{kErrSitePictureUnread, QStringLiteral("%1 has no pixels").arg(what)};

    QImage picture = std::move(decoded).value();
    // The small picture is scaled from the large one rather than from the decoded one, which
    // leaves fewer pixels to reduce. That order is required, because picture is overwritten.
    picture = imaging::scaledInFullColour(picture, large);
    if (auto written = writeJpeg(picture, ItemPictureFile(siteFolder, code7, false)); !written)
        return written;
    picture = imaging::scaledInFullColour(picture, small);
    return writeJpeg(picture, ItemPictureFile(siteFolder, code7, true));
}

int DefaultPictureThreads()
{
    // At least 1 even when Qt reports no count, and at most 4.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

// ---- The queue ---------------------------------------------------------------

struct ItemPictureQueue::State {
    QString siteFolder;
    QByteArray defaultBytes;
    // Set by the constructor when the default picture cannot be read. add then returns it for
    // every item, so no picture is made.
    std::optional<Error> defaultUnreadable;
    int threads = 1;
    QThreadPool pool;
    // Free places in the queue: twice the threads keeps every worker busy
    // while the caller builds pages, and only that many sources in memory.
    QSemaphore places;
    std::atomic<bool> cancelled{false};

    QMutex mutex; // guards what follows
    // The first default picture written: the later ones are further names
    // of the same file, which costs the file system far less than a copy.
    QString firstDefault;
    std::vector<std::pair<qint64, QString>> failures;
    std::optional<Error> fatal;
    // The add-order number of each item. Workers finish in any order, so finish sorts the failures
    // by it.
    qint64 sequence = 0;

    // Links each target to the first default written, if there is one and the link succeeds;
    // otherwise it writes the full bytes. Two workers may both write before either records a
    // first; the check under the lock keeps only the earlier one.
    Result<void> writeDefault(const QString &code7)
    {
        for (const bool small : {false, true}) {
            const QString target = ItemPictureFile(siteFolder, code7, small);
            QString first;
            {
                QMutexLocker lock(&mutex);
                first = firstDefault;
            }
            if (!first.isEmpty() && platform::linkFileUnsynced(first, target))
                continue;
            if (auto written = platform::writeFileUnsynced(target, defaultBytes); !written)
                return written;
            QMutexLocker lock(&mutex);
            if (firstDefault.isEmpty())
                firstDefault = target;
        }
        return {};
    }

    // None adds a failure line and writes the default picture; Default writes it with no line. For
    // a file or stored source, a fatal error records only the first such error and writes no
    // default, while an unreadable source gets the default picture and a failure line.
    void make(qint64 number, int itemCode, const QString &itemName, const ItemPictureSource &source)
    {
        const QString code7 = QStringLiteral("%1").arg(itemCode, 7, 10, QLatin1Char('0'));
        QString failure;
        if (source.kind == ItemPictureSource::None) {
            failure = QStringLiteral("its picture option is none of 0, 1 and 2");
        } else if (source.kind != ItemPictureSource::Default) {
            auto made = MakeItemPictures(source, siteFolder, code7);
            if (made)
                return;
            if (made.error().number != kErrSitePictureUnread) {
                // Written in part, or not at all: the site is not whole.
                QMutexLocker lock(&mutex);
                if (!fatal)
                    fatal = Error{made.error().number, QStringLiteral("The pictures of the item \"%1\" (itm%2) could "
                                                                      "not be written: %3")
                                                           .arg(itemName, code7, made.error().description)};
                return;
            }
            failure = made.error().description;
        }
        auto written = writeDefault(code7);
        QMutexLocker lock(&mutex);
        if (!failure.isEmpty()) {
            failures.emplace_back(number, QStringLiteral("The pictures of the item \"%1\" (itm%2): %3; the default "
                                                         "picture stands in for them")
                                              .arg(itemName, code7, failure));
        }
        if (!written && !fatal) {
            fatal = Error{written.error().number, QStringLiteral("The default picture of the item \"%1\" could not "
                                                                 "be written: %2")
                                                      .arg(itemName, written.error().description)};
        }
    }
};

ItemPictureQueue::ItemPictureQueue(const QString &siteFolder, const QString &defaultPicture, int threads)
    : d(std::make_unique<State>())
{
    d->siteFolder = siteFolder;
    // A thread count of 0 or below is taken as 1.
    d->threads = std::max(1, threads);
    if (auto bytes = platform::readWholeFile(defaultPicture); bytes)
        d->defaultBytes = std::move(bytes).value();
    else
        d->defaultUnreadable = Error{bytes.error().number, QStringLiteral("The default item picture cannot be "
                                                                          "read: %1")
                                                               .arg(bytes.error().description)};
    if (d->threads > 1) {
        d->pool.setMaxThreadCount(d->threads);
        d->places.release(2 * d->threads);
    }
}

ItemPictureQueue::~ItemPictureQueue()
{
    // The queued tasks hold a raw pointer to State. They are told to skip their work, and all
    // running tasks are waited for before State is destroyed with d.
    d->cancelled = true;
    d->pool.waitForDone();
}

Result<void> ItemPictureQueue::add(int itemCode, const QString &itemName, ItemPictureSource source)
{
    // Checked before anything is numbered, so an unreadable default picture stops each item.
    if (d->defaultUnreadable)
        return *d->defaultUnreadable;
    qint64 number = 0;
    {
        QMutexLocker lock(&d->mutex);
        if (d->fatal)
            return *d->fatal;
        number = d->sequence++;
    }
    if (d->threads <= 1) {
        d->make(number, itemCode, itemName, source);
        QMutexLocker lock(&d->mutex);
        if (d->fatal)
            return *d->fatal;
        return {};
    }
    d->places.acquire();
    State *state = d.get();
    // itemName is copied and source moved into the task. The place is released even when the task
    // was cancelled, so an add waiting in acquire never blocks forever.
    d->pool.start([state, number, itemCode, itemName, source = std::move(source)] {
        if (!state->cancelled)
            state->make(number, itemCode, itemName, source);
        state->places.release();
    });
    return {};
}

Result<void> ItemPictureQueue::finish(QStringList *failures)
{
    d->pool.waitForDone();
    QMutexLocker lock(&d->mutex);
    // Restores add order, since workers append failures as they finish.
    std::sort(d->failures.begin(), d->failures.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    if (failures) {
        for (const auto &f : d->failures)
            *failures << f.second;
    }
    // Cleared so a later call passes on no line twice; a fatal error stays and is returned again.
    d->failures.clear();
    if (d->fatal)
        return *d->fatal;
    return {};
}

void ItemPictureQueue::cancel()
{
    // Only sets the flag. Tasks already inside make run to the end, and later ones skip their
    // work.
    d->cancelled = true;
}

} // namespace kv::web
