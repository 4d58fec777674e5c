#include "platform/printing/PageContent.h"

#include <QBuffer>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kv::print {

namespace {

std::atomic<int> g_livePages{0};

// Pictures smaller than this stay as pixels: encoding them saves little.
constexpr qsizetype kEncodeFrom = 16 * 1024;
constexpr int kJpegQuality = 90;

QPen linePen(double width)
{
    return QPen(QBrush(Qt::black), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

QFont fontOf(const FontKey &key)
{
    QFont font(key.family);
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
    m_items.emplace_back(Frame{rect.normalized(), width});
}

void PageContent::addFill(const QRectF &rect, const QColor &colour)
{
    m_items.emplace_back(Fill{rect.normalized(), colour});
}

void PageContent::addPicture(const QRectF &target, const QImage &picture)
{
    m_items.emplace_back(Picture{target, picture, {}});
}

void PageContent::erase(std::size_t index)
{
    if (index < m_items.size())
        m_items[index] = std::monostate{};
}

void PageContent::compactPictures()
{
    for (Item &item : m_items) {
        auto *picture = std::get_if<Picture>(&item);
        if (!picture || picture->image.isNull() || picture->image.sizeInBytes() < kEncodeFrom)
            continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool alpha = picture->image.hasAlphaChannel();
        if (!picture->image.save(&buffer, alpha ? "PNG" : "JPEG", alpha ? -1 : kJpegQuality))
            continue;
        if (bytes.size() >= picture->image.sizeInBytes())
            continue;
        picture->encoded = std::move(bytes);
        picture->image = QImage();
    }
}

qint64 PageContent::pictureBytes() const
{
    qint64 total = 0;
    for (const Item &item : m_items) {
        if (const auto *picture = std::get_if<Picture>(&item))
            total += picture->encoded.isEmpty() ? picture->image.sizeInBytes() : picture->encoded.size();
    }
    return total;
}

int PageContent::pictureCount() const
{
    int count = 0;
    for (const Item &item : m_items)
        count += std::holds_alternative<Picture>(item) ? 1 : 0;
    return count;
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

QImage atMost(const QImage &image, const QRectF &target, double dpi)
{
    if (dpi <= 0)
        return image;
    const int wide = std::max(1, int(std::ceil(target.width() / 1440 * dpi)));
    const int high = std::max(1, int(std::ceil(target.height() / 1440 * dpi)));
    if (image.width() <= wide && image.height() <= high)
        return image;
    return image.scaled(wide, high, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void PageContent::paint(QPainter &painter, double pictureDpi) const
{
    std::vector<QFont> fonts;
    fonts.reserve(m_fonts.size());
    for (const FontKey &key : m_fonts)
        fonts.push_back(fontOf(key));

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    int fontSet = -1;
    for (const Item &item : m_items) {
        if (const auto *text = std::get_if<Text>(&item)) {
            if (text->clip.isEmpty()) {
                if (text->font != fontSet) {
                    painter.setFont(fonts[std::size_t(text->font)]);
                    fontSet = text->font;
                }
                painter.setPen(Qt::black);
                painter.drawText(text->baseline, text->text);
            } else {
                painter.save();
                painter.setClipRect(text->clip, Qt::IntersectClip);
                painter.setFont(fonts[std::size_t(text->font)]);
                painter.setPen(Qt::black);
                painter.drawText(text->baseline, text->text);
                painter.restore();
                fontSet = -1;
            }
        } else if (const auto *line = std::get_if<Line>(&item)) {
            painter.setPen(linePen(line->width));
            painter.drawLine(line->line);
        } else if (const auto *frame = std::get_if<Frame>(&item)) {
            painter.setPen(linePen(frame->width));
            painter.drawRect(frame->rect);
        } else if (const auto *fill = std::get_if<Fill>(&item)) {
            painter.fillRect(fill->rect, fill->colour);
        } else if (const auto *picture = std::get_if<Picture>(&item)) {
            const QImage image = picture->encoded.isEmpty() ? picture->image : QImage::fromData(picture->encoded);
            painter.drawImage(picture->target, atMost(image, picture->target, pictureDpi));
        }
    }
    painter.restore();
}

} // namespace kv::print
