/*
 * Decides everything a slide show paints without owning a window. ReadSlideCodes feeds item codes
 * into a SlideCursor, and each move of the cursor yields the code to show. LoadSlide, or
 * ReadSlideRow on the database's thread followed by DecodeSlide elsewhere, turns that code into a
 * fitted RGB32 picture and a title. RevealSchedule, the interval conversions and ReadColours serve
 * the drawing window. The banner functions take all their randomness from the Random passed in.
 */
#include "catalogue-db/SlideShow.h"

#include "catalogue-db/ColourScheme.h"

#include "catalogue-db/Numbers.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kv::slideshow {

// Example: 1000 by 600 gives 600/1000 × 500 = 300, so 500 by 300. 800 by 500 has a side not above
// 500 and is returned unchanged.
QSize FittedSize(QSize picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= kFitSide || h <= kFitSide)
        return picture;
    // Computed as the show always has: the ratio first, then times 500.
    if (w > h)
        return {kFitSide, int(RoundHalfEven(double(h) / double(w) * kFitSide))};
    // A square picture also takes this branch, so 600 by 600 becomes 500 by 500.
    return {int(RoundHalfEven(double(w) / double(h) * kFitSide)), kFitSide};
}

QImage PrepareSlidePicture(QImageReader &reader)
{
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid()) {
        // A known size with zero width or height gives no slide without trying to decode.
        if (size.isEmpty())
            return {};
        const QSize fitted = FittedSize(size);
        // The scaled size is set only when fitting changes it, so small pictures decode at their
        // own size.
        if (fitted != size) {
            reader.setScaledSize(fitted);
            // Smooth scaling after the decoder's own reduction by 1/2, 1/4 or 1/8.
            reader.setQuality(100);
        }
        picture = reader.read();
    } else {
        // A format that cannot tell its size before decoding.
        picture = reader.read();
        if (!picture.isNull() && FittedSize(picture.size()) != picture.size())
            picture = picture.scaled(FittedSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull())
        return {};
    // Converting drops any alpha channel, and a picture already in RGB32 is kept as decoded.
    if (picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_RGB32);
    return picture;
}

QImage PrepareSlidePictureFile(const QString &path)
{
    // A blank or whitespace-only file name gives a null image instead of opening a reader on it.
    if (path.trimmed().isEmpty())
        return {};
    QImageReader reader(path);
    return PrepareSlidePicture(reader);
}

QImage PrepareSlidePictureBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // The stored bytes go through an in-memory buffer, so option 1 pictures take the same decoding
    // path as files.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return PrepareSlidePicture(reader);
}

Result<std::optional<SlideRow>> ReadSlideRow(db::Database &db, qint64 itemCode)
{
    // The stored picture is read only for the rows that show it. The query is
    // read whole, so the fields cannot fail on their own afterwards.
    auto rs = db.openRecordset(QStringLiteral("SELECT imgoption, imagefile, ItemName, "
                                              "CASE WHEN imgoption = 1 THEN Image END FROM ItemMaster WHERE Code = ?"),
                               {itemCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<SlideRow>();
    const QVariant option = rs->value(0);
    // A Null imgoption counts as no picture option, like a missing row. Any non-Null value becomes
    // a SlideRow, even one that is neither 0 nor 1, and DecodeSlide then rejects it.
    if (option.isNull())
        return std::optional<SlideRow>();
    return std::optional<SlideRow>(
        SlideRow{option.toInt(), rs->value(1).toString(), rs->value(2).toString(), rs->value(3).toByteArray()});
}

std::optional<Slide> DecodeSlide(const SlideRow &row)
{
    QImage picture;
    // A picture that cannot be decoded also gives nothing, so for the show it counts the same as
    // an item without a picture.
    switch (row.option) {
    case 0:
        picture = PrepareSlidePictureFile(row.file);
        break;
    case 1:
        picture = PrepareSlidePictureBytes(row.stored);
        break;
    default:
        return std::nullopt;
    }
    if (picture.isNull())
        return std::nullopt;
    return Slide{std::move(picture), row.name};
}

Result<std::optional<Slide>> LoadSlide(db::Database &db, qint64 itemCode)
{
    auto row = ReadSlideRow(db, itemCode);
    // Only a failed read is an error; a missing row or an undecodable picture is an empty
    // optional.
    if (!row)
        return row.error();
    if (!row.value())
        return std::optional<Slide>();
    return DecodeSlide(*row.value());
}

// Example: 23 rows give a middle of RoundHalfEven(11.5) = 12, so top takes 0, 5 and 10. The steps
// are (0, 23, 5), (5, 18, 8 from 7.5) and (10, 13, 10). One row gives a middle of 0 and the single
// step (0, 1, 5).
std::vector<RevealStep> RevealSchedule(int pictureHeight)
{
    std::vector<RevealStep> steps;
    if (pictureHeight <= 0)
        return steps;
    const qint64 middle = RoundHalfEven(pictureHeight / 2.0);
    double height = 5;
    for (qint64 y = 0; y <= middle; y += 5) {
        steps.push_back({int(y), int(pictureHeight - y), int(RoundHalfEven(height))});
        height += 2.5;
    }
    return steps;
}

QString IntervalText(int milliseconds)
{
    // Dividing by 1000.0 keeps the fraction; integer division would turn 500 into 0.
    return FormatNumber(milliseconds / 1000.0);
}

IntervalEntry ReadInterval(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return {IntervalCheck::NotNumeric, 0};
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return {IntervalCheck::NotNumeric, 0};
    if (seconds <= 0 || seconds > 100)
        return {IntervalCheck::OutOfRange, 0};
    // Example: 0.0004 s is 0.4 ms, which rounds to 0 and is raised to kShortestInterval. 1.25 s
    // gives 1250.
    const int ms = int(RoundHalfEven(seconds * 1000));
    return {IntervalCheck::Ok, std::max(kShortestInterval, ms)};
}

Result<std::vector<qint64>> ReadSlideCodes(db::Database &db, Scope scope, int code)
{
    // The inner joins leave out items whose category or catalogue row is absent, while the All
    // query reads ItemMaster alone and so includes them.
    const QString join = QStringLiteral(
        "SELECT ItemMaster.Code FROM (CatalogMaster INNER JOIN CategoryMaster ON CatalogMaster.Code = "
        "CategoryMaster.CatalogCode) INNER JOIN ItemMaster ON CategoryMaster.Code = ItemMaster.CategoryCode");
    auto rs = scope == Scope::All
                  ? db.openRecordset(QStringLiteral("SELECT Code FROM ItemMaster ORDER BY Code"), {},
                                     db::RecordsetType::Snapshot)
                  : db.openRecordset(
                        join + (scope == Scope::Category
                                    ? QStringLiteral(" WHERE ItemMaster.CategoryCode = ? ORDER BY ItemMaster.Code")
                                    : QStringLiteral(
                                          " WHERE CatalogMaster.Code = ? ORDER BY CategoryMaster.Code, ItemMaster.Code")),
                        {code}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    std::vector<qint64> codes;
    // A negative count is treated as 0, so reserve never receives a wrapped size_t.
    codes.reserve(size_t(std::max(0, rs->recordCount())));
    for (; !rs->eof(); rs->moveNext())
        codes.push_back(rs->value(0).toLongLong());
    return codes;
}

// Only the position is reset; the stopped flag and the step-end rule carry over to the new set.
void SlideCursor::reset(std::vector<qint64> codes)
{
    m_codes = std::move(codes);
    m_position = 0;
}

// Example with three codes at position 2: the third code is shown and the position stays at 2, so
// a second activate shows it again, while tick would wrap to 0.
std::optional<qint64> SlideCursor::activate()
{
    m_stopped = false;
    if (m_codes.empty())
        return std::nullopt;
    const qint64 shown = m_codes[size_t(m_position)];
    m_position = std::min(m_position + 1, count() - 1);
    return shown;
}

std::optional<qint64> SlideCursor::upcoming() const
{
    if (m_codes.empty())
        return std::nullopt;
    return m_codes[size_t(m_position)];
}

// For three codes the position runs 0, 1, 2, 0, and so on. Tick never clears the stopped flag;
// only activate and play do.
std::optional<qint64> SlideCursor::tick()
{
    if (m_stopped || m_codes.empty())
        return std::nullopt;
    const qint64 shown = m_codes[size_t(m_position)];
    m_position = (m_position + 1) % count();
    return shown;
}

// Unlike tick, the position moves first and the code now at it is returned. The next tick after
// play therefore shows the same item again.
std::optional<qint64> SlideCursor::stepTo(int position)
{
    m_stopped = true;
    if (m_codes.empty())
        return std::nullopt;
    // The double modulo brings negative positions round: with four codes, previous from 0 asks for
    // -1, and (-1 % 4 + 4) % 4 = 3. Stay clamps -1 to 0 instead.
    m_position = m_ends == StepEnds::Wrap ? (position % count() + count()) % count()
                                          : std::clamp(position, 0, count() - 1);
    return m_codes[size_t(m_position)];
}

std::optional<qint64> SlideCursor::first()
{
    return stepTo(0);
}

std::optional<qint64> SlideCursor::previous()
{
    return stepTo(m_position - 1);
}

std::optional<qint64> SlideCursor::next()
{
    return stepTo(m_position + 1);
}

std::optional<qint64> SlideCursor::last()
{
    return stepTo(count() - 1);
}

QColor ColourFromValue(qint64 value)
{
    return colours::ColourOfValue(value);
}

Colours FactoryColours()
{
    return {QColor(0, 0, 0), QColor(255, 255, 255)};
}

Colours SaverColours()
{
    return {QColor(0, 0, 0), QColor(255, 255, 0)};
}

Result<Colours> ReadColours(db::Database &db)
{
    const Colours factory = FactoryColours();
    auto rs = db.openRecordset(QStringLiteral("SELECT SlideShow_Back, SlideShow_Font FROM Colors ORDER BY rowid LIMIT 1"),
                               {}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return factory;
    const QVariant back = rs->value(0);
    const QVariant title = rs->value(1);
    // Each field falls back on its own: a Null SlideShow_Font next to a set SlideShow_Back keeps
    // the stored background and gives a white title.
    return Colours{back.isNull() ? factory.back : ColourFromValue(back.toLongLong()),
                   title.isNull() ? factory.title : ColourFromValue(title.toLongLong())};
}

// Example: events at (5,5), (5,5) and (6,5) return false, false and true; the recorded point is
// replaced on every call.
bool MovementWatch::ends(QPoint position)
{
    const bool moved = m_last && *m_last != position;
    m_last = position;
    return moved;
}

QString BannerText(const QString &databasePath)
{
    return QStringLiteral("Database File  ") + databasePath + QStringLiteral(" Not Found ! ! !") +
           QString(23, QLatin1Char(' ')) + QStringLiteral("Change Database Path by changing Settings of Panoscreen.");
}

QColor BannerColour(const Random &random)
{
    // Each attempt takes three draws. Only an attempt in which all three parts round to 0 (each
    // draw below about 0.002) is repeated.
    for (;;) {
        const int red = int(RoundHalfEven(random() * 255));
        const int green = int(RoundHalfEven(random() * 255));
        const int blue = int(RoundHalfEven(random() * 255));
        if (red || green || blue)
            return QColor(red, green, blue);
    }
}

int BannerTop(int innerHeight, int bannerHeight, const Random &random)
{
    // floor((inner − banner + 1) × r) ranges from 0 to inner − banner. Example: inner 300 and
    // banner 40 give 261 × r, a top from 0 to 260. A banner taller than the inner height gets 0.
    return std::max(0, int(std::floor((innerHeight - bannerHeight + 1) * random())));
}

BannerPlace BannerTick(const BannerPlace &place, int bannerWidthTwips, int windowWidthTwips, int innerHeight,
                       int bannerHeight, const Random &random)
{
    BannerPlace next = place;
    // The test uses the place before this tick's step, so the step that carries the banner fully
    // past the left edge is returned first. The following tick restarts it at the window's width,
    // then moves it: a 9000-twip window gives a left of 8980.
    if (place.leftTwips + bannerWidthTwips < 0) {
        next.top = BannerTop(innerHeight, bannerHeight, random);
        next.leftTwips = windowWidthTwips;
        next.colour = BannerColour(random);
    }
    next.leftTwips -= kBannerStepTwips;
    return next;
}

} // namespace kv::slideshow
