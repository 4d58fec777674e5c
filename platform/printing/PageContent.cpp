/*
 * Records a page as a list of items (text runs, lines, frames, fills, pictures) plus a table of
 * fonts that text items point into, and paints that list in order onto any painter whose transform
 * maps twips to its device. Items are added by the add methods and can be blanked by index with
 * erase. Pictures are shared pointers, so several items and pages may point at one PagePicture,
 * and the picture queries tell draws from distinct pictures by pointer. A process-wide counter
 * tracks how many pages are alive.
 */
#include "platform/printing/PageContent.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kv::print {

namespace {

// Raised by each constructor and lowered by each destructor; copying is deleted, so every page
// counts once.
std::atomic<int> g_livePages{0};

QPen linePen(double width)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

QFont fontOf(const FontKey &key)
{
    QFont font(key.family);
    // One pixel is one twip under the page's transform, so a 200-twip key gives a 10-point em;
    // setPixelSize needs a positive size, hence the floor of 1.
    font.setPixelSize(qMax(1, key.twips));
    font.setBold(key.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

PageContent::PageContent()
{
    ++g_livePages;
}

PageContent::~PageContent()
{
    --g_livePages;
}

int PageContent::liveCount()
{
    return g_livePages.load();
}

int PageContent::fontIndex(const FontKey &key)
{
    // The linear search keeps one entry per distinct key: adding A, B, then A again gives indexes
    // 0, 1, 0.
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == key)
            return int(i);
    }
    m_fonts.push_back(key);
    return int(m_fonts.size() - 1);
}

void PageContent::addText(QPointF baseline, const QString &text, int font, const QRectF &clip)
{
    m_items.emplace_back(Text{baseline, text, font, clip});
}

void PageContent::addLine(const QLineF &line, double width)
{
    m_items.emplace_back(Line{line, width});
}

void PageContent::addFrame(const QRectF &rect, double width)
{
    // normalized() turns negative widths and heights positive, so the rectangle is framed and
    // filled the same whichever corner it was given from.
    m_items.emplace_back(Frame{rect.normalized(), width});
}

void PageContent::addFill(const QRectF &rect, const QColor &colour)
{
    m_items.emplace_back(Fill{rect.normalized(), colour});
}

void PageContent::addPicture(const QRectF &target, SharedPicture picture)
{
    // A null picture adds no item, so itemCount does not grow.
    if (picture)
        m_items.emplace_back(Picture{target, std::move(picture)});
}

void PageContent::addPicture(const QRectF &target, const QImage &picture)
{
    addPicture(target, std::make_shared<PagePicture>(picture));
}

void PageContent::erase(std::size_t index)
{
    if (index < m_items.size())
        m_items[index] = std::monostate{};
}

std::vector<const PagePicture *> PageContent::distinctPictures() const
{
    std::vector<const PagePicture *> distinct;
    for (const Item &item : m_items) {
        if (const auto *picture = std::get_if<Picture>(&item)) {
            // Compared by pointer, so two PagePictures with equal pixels count twice; the search
            // is linear in the pictures found so far.
            if (std::find(distinct.begin(), distinct.end(), picture->picture.get()) == distinct.end())
                distinct.push_back(picture->picture.get());
        }
    }
    return distinct;
}

void PageContent::compactPictures()
{
    // A picture shared with earlier pages is already compact: it stays so.
    for (Item &item : m_items) {
        if (auto *picture = std::get_if<Picture>(&item))
            picture->picture->compact();
    }
}

qint64 PageContent::pictureBytes() const
{
    qint64 total = 0;
    for (const PagePicture *picture : distinctPictures())
        total += picture->bytes();
    return total;
}

int PageContent::pictureCount() const
{
    int count = 0;
    for (const Item &item : m_items)
        count += std::holds_alternative<Picture>(item) ? 1 : 0;
    return count;
}

int PageContent::distinctPictureCount() const
{
    return int(distinctPictures().size());
}

std::vector<PageContent::PlacedText> PageContent::placedTexts() const
{
    std::vector<PlacedText> result;
    for (const Item &item : m_items) {
        if (const auto *text = std::get_if<Text>(&item))
            result.push_back({text->text, text->baseline, m_fonts[std::size_t(text->font)]});
    }
    return result;
}

namespace {

// The most pixels a box of twips holds at `dpi`; none without a resolution.
QSize mostFor(const QRectF &target, double dpi)
{
    // A zero or negative dpi gives an empty size, which DecodedPictures takes as keeping the
    // picture's own size.
    if (dpi <= 0)
        return {};
    // Twips to inches, times dots: a box 2880 twips wide at 120 dpi allows 240 pixels; rounding up
    // and the floor of 1 keep a tiny box from giving an empty size.
    return {std::max(1, int(std::ceil(target.width() / 1440 * dpi))),
            std::max(1, int(std::ceil(target.height() / 1440 * dpi)))};
}

} // namespace

namespace {

// A colour's grey as a printer's grey mode makes it (qGray's weights).
QColor greyOf(const QColor &colour)
{
    const int grey = qGray(colour.rgb());
    return QColor(grey, grey, grey, colour.alpha());
}

QImage greyOf(const QImage &image)
{
    // An opaque image becomes 8-bit grey; with alpha, each pixel is greyed in place so its
    // transparency is kept.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

} // namespace

void PageContent::paint(QPainter &painter, double pictureDpi, DecodedPictures *decoded, Ink ink) const
{
    // Without a run's own, pictures are decoded for this page alone.
    DecodedPictures pageDecoded;
    DecodedPictures &pictures = decoded ? *decoded : pageDecoded;
    std::vector<QFont> fonts;
    fonts.reserve(m_fonts.size());
    for (const FontKey &key : m_fonts)
        fonts.push_back(fontOf(key));

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    // The index of the font now on the painter, so a run in the same font as the last one skips
    // setFont; -1 means none is known.
    int fontSet = -1;
    for (const Item &item : m_items) {
        if (const auto *text = std::get_if<Text>(&item)) {
            if (text->clip.isEmpty()) {
                if (text->font != fontSet) {
                    painter.setFont(fonts[std::size_t(text->font)]);
                    fontSet = text->font;
                }
                // Lines and frames change the pen, so each text run sets black again.
                painter.setPen(Qt::black);
                painter.drawText(text->baseline, text->text);
            } else {
                // The clip is saved and restored around the run so it cuts only this run.
                painter.save();
                painter.setClipRect(text->clip, Qt::IntersectClip);
                painter.setFont(fonts[std::size_t(text->font)]);
                painter.setPen(Qt::black);
                painter.drawText(text->baseline, text->text);
                painter.restore();
                // Forces the next unclipped run to set its font again.
                fontSet = -1;
            }
        } else if (const auto *line = std::get_if<Line>(&item)) {
            painter.setPen(linePen(line->width));
            painter.drawLine(line->line);
        } else if (const auto *frame = std::get_if<Frame>(&item)) {
            painter.setPen(linePen(frame->width));
            painter.drawRect(frame->rect);
        } else if (const auto *fill = std::get_if<Fill>(&item)) {
            painter.fillRect(fill->rect, ink == Ink::Grey ? greyOf(fill->colour) : fill->colour);
        } else if (const auto *picture = std::get_if<Picture>(&item)) {
            // The pixels come through the run's or this page's cache, capped at the box's size at
            // pictureDpi; drawImage then stretches them to the target.
            const QImage pixels = pictures.pixels(picture->picture, mostFor(picture->target, pictureDpi));
            painter.drawImage(picture->target, ink == Ink::Grey ? greyOf(pixels) : pixels);
        }
    }
    // Restores the caller's pen, brush, font and render hints.
    painter.restore();
}

} // namespace kv::print
