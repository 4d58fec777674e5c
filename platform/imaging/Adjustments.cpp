#include "platform/imaging/Adjustments.h"

#include "platform/imaging/WorkWatch.h"

#include <QColorSpace>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace kv::imaging {

namespace {

using Table = std::array<uchar, 256>;

int clampByte(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Works on ARGB32 (not premultiplied) so alpha stays as it was.
QImage workingCopy(const QImage &picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Runs `band`(first, end) over row bands of a picture `rows` high, spread
// over the free threads of the global pool, and returns when all are done.
// The calling thread takes bands as well, so the work ends even when no
// thread is free (or when called from a pooled thread). Each row is worked
// out the same way whichever band holds it, so the picture comes out the
// same for any number of threads; one thread (maxThreadCount 1) runs it all
// in order.
//
// A WorkWatch in place on the calling thread hears of each band done, and
// its cancel flag stops the handing out of bands.
template <typename Band>
void inBands(int rows, Band band)
{
    constexpr int leastRows = 32; // below this a band costs more to hand out than to do
    const WorkWatch *watch = currentWatch();
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    // A watched picture is cut into bands even on one thread, so that Cancel
    // is heard and progress moves.
    const int bands = std::min(std::max(threads * 4, watch ? 16 : 0), rows / leastRows);
    if (bands < 2 || (threads == 1 && !watch)) {
        band(0, rows);
        if (watch && watch->progress)
            watch->progress(1, 1);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    QSemaphore finished;
    auto work = [&] {
        for (int i = next++; i < bands; i = next++) {
            if (watch && watch->cancel && watch->cancel->load(std::memory_order_relaxed))
                return;
            band(int(qint64(rows) * i / bands), int(qint64(rows) * (i + 1) / bands));
            if (watch && watch->progress)
                watch->progress(++done, bands);
        }
    };
    if (threads == 1) {
        work();
        return;
    }
    int helpers = 0;
    for (; helpers < std::min(threads, bands) - 1; ++helpers) {
        if (!QThreadPool::globalInstance()->tryStart([&] {
                work();
                finished.release();
            }))
            break;
    }
    work();
    finished.acquire(helpers);
}

// The pixels of a working copy, one row after another; taken once, before
// the bands start, so that no thread detaches the picture.
struct Rows
{
    uchar *bits;
    qsizetype stride;
    QRgb *operator[](int y) const { return reinterpret_cast<QRgb *>(bits + y * stride); }
};

Rows rowsOf(QImage &image)
{
    return {image.bits(), image.bytesPerLine()};
}

// A picture wrapped around the memory of another, which it keeps alive:
// a spare of another shape lent to a result. The registry, by first byte,
// lets a lent picture that comes back as a spare pass on its owner instead
// of being wrapped again, so no chain of wrappers builds up over a session.
struct Lent
{
    QImage owner;
    const uchar *bits;
};

struct LentPictures
{
    QMutex lock;
    QHash<const uchar *, Lent *> byBits;
};

// Never destroyed, so that a lent picture that outlives the program's
// static objects still finds it.
LentPictures &lentPictures()
{
    static auto *pictures = new LentPictures;
    return *pictures;
}

void giveBack(void *info)
{
    auto *lent = static_cast<Lent *>(info);
    {
        LentPictures &pictures = lentPictures();
        const QMutexLocker lock(&pictures.lock);
        const auto found = pictures.byBits.constFind(lent->bits);
        if (found != pictures.byBits.cend() && found.value() == lent)
            pictures.byBits.erase(found);
    }
    delete lent;
}

// `spare`'s memory as an empty picture of `size` and `format`, rows
// `bytesPerLine` apart; the spare must be detached and large enough.
QImage lentPicture(QImage spare, QSize size, QImage::Format format, qsizetype bytesPerLine)
{
    uchar *bits = spare.bits(); // detached: no copy
    auto *lent = new Lent{QImage(), bits};
    {
        LentPictures &pictures = lentPictures();
        const QMutexLocker lock(&pictures.lock);
        const auto found = pictures.byBits.find(bits);
        if (found != pictures.byBits.end()) {
            // A lent picture itself: its owner moves on, and the emptied
            // wrapper goes when `spare` does.
            lent->owner = std::move(found.value()->owner);
            found.value() = lent;
        } else {
            lent->owner = std::move(spare);
            pictures.byBits.insert(bits, lent);
        }
    }
    return QImage(bits, size.width(), size.height(), bytesPerLine, format, giveBack, lent);
}

// The row length Qt gives a new picture: whole 32-bit words.
qsizetype rowBytes(int width, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return ((qsizetype(width) * depth + 31) / 32) * 4;
}

// An empty picture of `size` in `source`'s format, with its colour table
// and metadata (text values written over), for a result written pixel by
// pixel. The spare handed in by the caller (WorkWatch) when nothing else
// holds its pixels and they are enough: as it is when it has that size,
// format and row length (and the same text keys), else lent to a picture of
// that shape when it holds up to twice the bytes needed. A new picture
// otherwise, the spare left in place. Filled in bands, fresh memory is
// first touched by the threads that fill it, not copied into beforehand.
QImage blankOf(QSize size, const QImage &source, bool keepOffset = true)
{
    const QImage::Format format = source.format();
    QImage image;
    QImage *spare = currentSpare();
    if (spare && !spare->isNull() && spare->isDetached()) {
        const qsizetype bytesPerLine = rowBytes(size.width(), format);
        const qsizetype needed = bytesPerLine * size.height();
        if (spare->size() == size && spare->format() == format && spare->bytesPerLine() == bytesPerLine
            && spare->textKeys() == source.textKeys()) {
            image = std::exchange(*spare, QImage());
        } else if (needed > 0 && spare->sizeInBytes() >= needed && spare->sizeInBytes() <= 2 * needed) {
            image = lentPicture(std::exchange(*spare, QImage()), size, format, bytesPerLine);
        }
    }
    if (image.isNull())
        image = QImage(size, format);
    if (image.isNull())
        return image;
    if (source.colorCount() > 0)
        image.setColorTable(source.colorTable());
    image.setDotsPerMeterX(source.dotsPerMeterX());
    image.setDotsPerMeterY(source.dotsPerMeterY());
    image.setOffset(keepOffset ? source.offset() : QPoint());
    image.setDevicePixelRatio(source.devicePixelRatio());
    image.setColorSpace(source.colorSpace());
    for (const QString &key : source.textKeys())
        image.setText(key, source.text(key));
    return image;
}

QImage blankLike(const QImage &source)
{
    return blankOf(source.size(), source);
}

template <typename PerPixel>
QImage eachPixel(const QImage &picture, PerPixel perPixel)
{
    QImage source = workingCopy(picture);
    // A converted copy is ours to change in place; the caller's own pixels
    // (shared when no conversion was needed) go into a new picture.
    const bool converted = source.format() != picture.format();
    QImage image = converted ? std::move(source) : blankLike(source);
    if (image.isNull())
        return workingCopy(picture);
    const Rows rows = rowsOf(image);
    const uchar *sourceBits = converted ? rows.bits : source.constBits();
    const qsizetype sourceStride = converted ? rows.stride : source.bytesPerLine();
    const int width = image.width();
    inBands(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(sourceBits + y * sourceStride);
            QRgb *line = rows[y];
            for (int x = 0; x < width; ++x)
                line[x] = perPixel(from[x]);
        }
    });
    return image;
}

// Each colour through its table of all 256 values; alpha kept.
QImage throughTables(const QImage &picture, const Table &red, const Table &green, const Table &blue)
{
    const uchar *r = red.data();
    const uchar *g = green.data();
    const uchar *b = blue.data();
    return eachPixel(picture, [r, g, b](QRgb p) {
        return (p & 0xFF000000u) | (QRgb(r[(p >> 16) & 0xFF]) << 16) | (QRgb(g[(p >> 8) & 0xFF]) << 8)
               | QRgb(b[p & 0xFF]);
    });
}

// A curve worked out once for each of the 256 values, to the nearest and
// held to 0..255.
template <typename Curve>
Table tableOf(Curve curve)
{
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = uchar(clampByte(curve(v)));
    return table;
}

// The hue, saturation and lightness change, done the way QColor does it
// (toHsl, then fromHslF and back to red, green and blue, every value held in
// 16 bits between the steps, wrapping where QColor's do), written out here
// because a QColor per pixel is many times slower. Everything but the hue
// depends only on a pixel's largest and smallest colour, and the new hue
// only on the old one, so both are worked out once per operation into
// tables; a pixel then costs its hue (one division) and the three colours'
// way back from hue, saturation and lightness, in the same float steps as
// QColor's so that each value comes out the same.
class HslChange
{
public:
    HslChange(int turn, double s, double l)
    {
        constexpr float full = float(USHRT_MAX);
        for (int v = 0; v < 256; ++v)
            m_unit[std::size_t(v)] = float(v * 0x101) / full;
        for (int max = 0; max < 256; ++max) {
            for (int min = 0; min <= max; ++min) {
                const float delta = m_unit[std::size_t(max)] - m_unit[std::size_t(min)];
                const float sum = m_unit[std::size_t(max)] + m_unit[std::size_t(min)];
                const float lightness = 0.5f * sum;
                const quint16 light16 = quint16(qRound(lightness * full));
                quint16 saturation16 = 0;
                if (delta != 0.0f)
                    saturation16 = quint16(qRound((lightness < 0.5f ? delta / sum : delta / (2.0f - sum)) * full));
                double ss = saturation16 / full;
                double ll = light16 / full;
                // Grey has no hue to turn and gains no colour.
                if (delta != 0.0f)
                    ss = s < 0 ? ss * (1 + s) : ss + (1 - ss) * s;
                ll = l < 0 ? ll * (1 + l) : ll + (1 - ll) * l;
                const quint16 outSaturation = quint16(qRound(float(std::clamp(ss, 0.0, 1.0)) * full));
                const quint16 outLight = quint16(qRound(float(std::clamp(ll, 0.0, 1.0)) * full));
                Pair &pair = m_pairs[std::size_t(max * 256 + min)];
                if (outSaturation == 0 || outLight == 0) {
                    pair.flat = true;
                    const int v = outSaturation == 0 ? outLight : 0;
                    pair.grey = QRgb(eightBits(v));
                } else {
                    const float sf = outSaturation / full;
                    const float lf = outLight / full;
                    pair.high = lf < 0.5f ? lf * (1.0f + sf) : lf + sf - (lf * sf);
                    pair.low = (2.0f * lf) - pair.high;
                }
            }
        }
        // Every hue in hundredths of a degree, 0 to 360 degrees.
        for (int hue16 = 0; hue16 < int(m_hue.size()); ++hue16) {
            double hh = hue16 / 36000.0f;
            // fmod(hh + turn / 360, 1) with both below 1, which is exact.
            hh += turn / 360.0;
            if (hh >= 1.0)
                hh -= 1.0;
            quint16 outHue = quint16(qRound(float(hh) * 36000.0f));
            if (outHue == 36000)
                outHue = 0;
            m_hue[std::size_t(hue16)] = outHue / 36000.0f;
        }
    }

    QRgb operator()(QRgb p) const
    {
        const int rb = qRed(p), gb = qGreen(p), bb = qBlue(p);
        const int maxb = std::max({rb, gb, bb});
        const int minb = std::min({rb, gb, bb});
        const Pair &pair = m_pairs[std::size_t(maxb * 256 + minb)];
        if (pair.flat)
            return (p & 0xFF000000u) | (pair.grey << 16) | (pair.grey << 8) | pair.grey;
        const float r = m_unit[std::size_t(rb)];
        const float g = m_unit[std::size_t(gb)];
        const float b = m_unit[std::size_t(bb)];
        const float max = m_unit[std::size_t(maxb)];
        const float delta = max - m_unit[std::size_t(minb)];
        float hue = r == max ? (g - b) / delta : g == max ? 2.0f + (b - r) / delta : 4.0f + (r - g) / delta;
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        const float h = m_hue[std::size_t(std::min(qRound(hue * 100), 36000))];
        return (p & 0xFF000000u) | (channel(pair, h + (1.0f / 3.0f)) << 16) | (channel(pair, h) << 8)
               | channel(pair, h - (1.0f / 3.0f));
    }

private:
    struct Pair {
        bool flat = false; // no colour left (or black): every colour is `grey`
        QRgb grey = 0;
        float high = 0, low = 0;
    };

    // From 16 bits to 8, to the nearest.
    static int eightBits(int v) { return (v + 128) / 257; }

    static QRgb channel(const Pair &pair, float t)
    {
        constexpr float full = float(USHRT_MAX);
        const float high = pair.high, low = pair.low;
        if (t < 0.0f)
            t += 1.0f;
        else if (t > 1.0f)
            t -= 1.0f;
        int v;
        if (t * 6.0f < 1.0f)
            v = qRound((low + (high - low) * (t * 6.0f)) * full);
        else if (t * 2.0f < 1.0f)
            v = qRound(high * full);
        else if (t * 3.0f < 2.0f)
            v = qRound((low + (high - low) * (2.0f / 3.0f - t) * 6.0f) * full);
        else
            v = qRound(low * full);
        v = quint16(v);
        return QRgb(eightBits(v == 1 ? 0 : v));
    }

    std::array<float, 256> m_unit{};
    std::vector<Pair> m_pairs = std::vector<Pair>(256 * 256);
    std::array<float, 36001> m_hue{};
};

// Each colour's sum over the 3 x 3 square around each pixel (the edges
// repeating their outermost pixels) handed to `finish`(pixel, red sum, green
// sum, blue sum), whose colour the result takes. The three sums travel in one
// 64-bit word, 16 bits each (nine bytes add up to at most 2295).
quint64 spreadOut(QRgb p)
{
    return (quint64(qRed(p)) << 32) | (quint64(qGreen(p)) << 16) | quint64(qBlue(p));
}

template <typename Finish>
QImage boxFiltered(const QImage &picture, Finish finish)
{
    const QImage source = workingCopy(picture);
    QImage image = blankLike(source);
    if (image.isNull())
        return source;
    const int w = source.width(), h = source.height();
    const uchar *sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    const Rows out = rowsOf(image);
    inBands(h, [&](int first, int end) {
        // The sums across each of three rows (above, this, below), reused as the band moves down.
        std::vector<quint64> across[3] = {std::vector<quint64>(std::size_t(w)), std::vector<quint64>(std::size_t(w)),
                                          std::vector<quint64>(std::size_t(w))};
        auto sourceRow = [&](int y) {
            return reinterpret_cast<const QRgb *>(sourceBits + std::clamp(y, 0, h - 1) * sourceStride);
        };
        auto sumAcross = [&](int y, std::vector<quint64> &sums) {
            const QRgb *row = sourceRow(y);
            quint64 left = spreadOut(row[0]), here = left;
            for (int x = 0; x < w; ++x) {
                const quint64 right = x + 1 < w ? spreadOut(row[x + 1]) : here;
                sums[std::size_t(x)] = left + here + right;
                left = here;
                here = right;
            }
        };
        sumAcross(first - 1, across[0]);
        sumAcross(first, across[1]);
        for (int y = first; y < end; ++y) {
            sumAcross(y + 1, across[(y - first + 2) % 3]);
            const quint64 *above = across[(y - first) % 3].data();
            const quint64 *middle = across[(y - first + 1) % 3].data();
            const quint64 *below = across[(y - first + 2) % 3].data();
            const QRgb *row = sourceRow(y);
            QRgb *line = out[y];
            for (int x = 0; x < w; ++x) {
                const quint64 total = above[x] + middle[x] + below[x];
                line[x] = finish(row[x], int(total >> 32), int((total >> 16) & 0xFFFF), int(total & 0xFFFF));
            }
        }
    });
    return image;
}

// A sum of nine bytes divided by nine, to the nearest (a sum never falls
// half-way, so no tie is rounded).
int ninth(int sum)
{
    return (sum + 4) / 9;
}

// Each pixel moved from itself toward its 3 x 3 blur by `amount` (1: all the
// way; below 0 away from it), through a table of every pair of values.
QImage blendedWithBlur(const QImage &picture, double amount)
{
    std::vector<uchar> table(256 * 256);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b)
            table[std::size_t(a * 256 + b)] = uchar(clampByte(a + (b - a) * amount));
    }
    const uchar *moved = table.data();
    return boxFiltered(picture, [moved](QRgb p, int r, int g, int b) {
        return qRgba(moved[qRed(p) * 256 + ninth(r)], moved[qGreen(p) * 256 + ninth(g)],
                     moved[qBlue(p) * 256 + ninth(b)], qAlpha(p));
    });
}

// The right-angle turns and the two mirrorings move whole pixels, so they
// are written here for every format of whole bytes a pixel, as memory
// moves of that many bytes, spread over the threads in bands of the
// result's rows (pictures of fewer bits a pixel go through Qt's own). The
// pixels come out as QImage::mirrored and QImage::transformed put them; the
// result keeps the source's format, colour table and metadata, but not its
// offset, as Qt's do not.
enum class Turn { Mirror, UpsideDown, Right, Half, Left };

template <int Bytes>
struct Pixel
{
    uchar bytes[Bytes];
};

template <int Bytes>
void turnBand(Turn turn, const uchar *from, qsizetype fromStride, int w, int h, uchar *to, qsizetype toStride,
              int first, int end)
{
    using P = Pixel<Bytes>;
    const auto in = [&](int y) { return reinterpret_cast<const P *>(from + y * fromStride); };
    const auto out = [&](int y) { return reinterpret_cast<P *>(to + y * toStride); };
    switch (turn) {
    case Turn::UpsideDown:
        for (int y = first; y < end; ++y)
            std::memcpy(out(y), in(h - 1 - y), std::size_t(w) * Bytes);
        return;
    case Turn::Mirror:
    case Turn::Half:
        for (int y = first; y < end; ++y) {
            const P *source = in(turn == Turn::Half ? h - 1 - y : y);
            P *line = out(y);
            for (int x = 0; x < w; ++x)
                line[x] = source[w - 1 - x];
        }
        return;
    case Turn::Right:
    case Turn::Left: {
        // The result's row y is the source's column y, read down (a turn
        // to the left) or up (to the right). Worked in square tiles, so
        // that the source rows a tile reads stay in the cache while the
        // tile's result rows are written.
        constexpr int tile = 64 / (Bytes > 4 ? 2 : 1);
        for (int y0 = first; y0 < end; y0 += tile) {
            const int y1 = std::min(y0 + tile, end);
            for (int x0 = 0; x0 < h; x0 += tile) {
                const int x1 = std::min(x0 + tile, h);
                for (int y = y0; y < y1; ++y) {
                    P *line = out(y);
                    if (turn == Turn::Right) {
                        for (int x = x0; x < x1; ++x)
                            line[x] = in(h - 1 - x)[y];
                    } else {
                        const int column = w - 1 - y;
                        for (int x = x0; x < x1; ++x)
                            line[x] = in(x)[column];
                    }
                }
            }
        }
        return;
    }
    }
}

QImage turnedByQt(const QImage &picture, Turn turn)
{
    switch (turn) {
    case Turn::Mirror:
        return picture.mirrored(true, false);
    case Turn::UpsideDown:
        return picture.mirrored(false, true);
    case Turn::Right:
        return picture.transformed(QTransform().rotate(90));
    case Turn::Half:
        return picture.transformed(QTransform().rotate(180));
    case Turn::Left:
        return picture.transformed(QTransform().rotate(270));
    }
    return picture;
}

QImage turned(const QImage &picture, Turn turn)
{
    if (picture.isNull())
        return picture;
    const int depth = picture.depth();
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32 && depth != 64 && depth != 128)
        return turnedByQt(picture, turn);
    const int w = picture.width(), h = picture.height();
    const bool across = turn == Turn::Right || turn == Turn::Left;
    QImage image = blankOf(across ? QSize(h, w) : picture.size(), picture, false);
    if (image.isNull())
        return turnedByQt(picture, turn);
    const uchar *from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    uchar *to = image.bits();
    const qsizetype toStride = image.bytesPerLine();
    const auto band = [&](int first, int end) {
        switch (depth / 8) {
        case 1: return turnBand<1>(turn, from, fromStride, w, h, to, toStride, first, end);
        case 2: return turnBand<2>(turn, from, fromStride, w, h, to, toStride, first, end);
        case 3: return turnBand<3>(turn, from, fromStride, w, h, to, toStride, first, end);
        case 4: return turnBand<4>(turn, from, fromStride, w, h, to, toStride, first, end);
        case 8: return turnBand<8>(turn, from, fromStride, w, h, to, toStride, first, end);
        case 16: return turnBand<16>(turn, from, fromStride, w, h, to, toStride, first, end);
        }
    };
    inBands(image.height(), band);
    return image;
}

} // namespace

QImage mirroredLeftRight(const QImage &picture)
{
    return turned(picture, Turn::Mirror);
}

QImage upsideDown(const QImage &picture)
{
    return turned(picture, Turn::UpsideDown);
}

QImage rotated(const QImage &picture, double degrees, const QColor &background)
{
    if (picture.isNull())
        return picture;
    const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (turn == 0.0)
        return picture;
    if (turn == 90.0)
        return turned(picture, Turn::Right);
    if (turn == 180.0)
        return turned(picture, Turn::Half);
    if (turn == 270.0)
        return turned(picture, Turn::Left);
    const QImage turned = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .transformed(QTransform().rotate(turn), Qt::SmoothTransformation);
    // The uncovered corners, transparent after the turn, take the background.
    QImage result(turned.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(0, 0, turned);
    painter.end();
    return result.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage resized(const QImage &picture, int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage adjustedHsl(const QImage &picture, int hue, int saturation, int lightness)
{
    const double s = std::clamp(saturation, -100, 100) / 100.0;
    const double l = std::clamp(lightness, -100, 100) / 100.0;
    const int turn = ((hue % 360) + 360) % 360;
    if (turn == 0 && s == 0 && l == 0)
        return workingCopy(picture);
    const auto tables = std::make_unique<HslChange>(turn, s, l);
    const HslChange &change = *tables;
    return eachPixel(picture, [&change](QRgb p) { return change(p); });
}

QImage adjustedBrightnessContrast(const QImage &picture, int brightness, int contrast)
{
    const double shift = std::clamp(brightness, -100, 100) * 2.55;
    const int c = std::clamp(contrast, -100, 100);
    // Down to flat grey at -100; up to a fivefold spread at 100.
    const double factor = c < 0 ? (100 + c) / 100.0 : 1 + c / 25.0;
    const Table table = tableOf([&](int v) { return (v - 127.5) * factor + 127.5 + shift; });
    return throughTables(picture, table, table, table);
}

QImage balancedColours(const QImage &picture, int cyanRed, int magentaGreen, int yellowBlue)
{
    auto towards = [](int balance) {
        const double shift = std::clamp(balance, -100, 100) * 2.55;
        return tableOf([&](int v) { return v + shift; });
    };
    return throughTables(picture, towards(cyanRed), towards(magentaGreen), towards(yellowBlue));
}

QImage gammaCorrected(const QImage &picture, double gamma)
{
    const double g = std::clamp(gamma, 0.01, 10.0);
    const Table table = tableOf([&](int v) { return 255.0 * std::pow(v / 255.0, 1.0 / g); });
    return throughTables(picture, table, table, table);
}

QImage blurred(const QImage &picture)
{
    // A 3 x 3 box; the edges repeat their outermost pixels.
    return boxFiltered(picture, [](QRgb p, int r, int g, int b) { return qRgba(ninth(r), ninth(g), ninth(b), qAlpha(p)); });
}

QImage sharpened(const QImage &picture, int strength)
{
    const int k = std::clamp(strength, 0, 100);
    if (k == 0)
        return workingCopy(picture);
    // Away from the blurred picture: up to twice the detail added at 100.
    return blendedWithBlur(picture, -2.0 * k / 100.0);
}

QImage softened(const QImage &picture, int strength)
{
    const int k = std::clamp(strength, 0, 100);
    if (k == 0)
        return workingCopy(picture);
    return blendedWithBlur(picture, k / 100.0);
}

QRect fittedInto(QSize picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    const QSize shown = picture.scaled(area.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QRect(area.x() + (area.width() - shown.width()) / 2, area.y() + (area.height() - shown.height()) / 2,
                 shown.width(), shown.height());
}

} // namespace kv::imaging
