#pragma once

// A 12-megapixel picture that compresses like a photograph (colour, shapes
// and sensor-like grain), for the benchmarks that decode camera pictures.
// The same seed gives the same picture.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace kv::bench {

// `width` x `height`, 12 megapixels unless told; the shapes scale with it.
inline QImage photographLike(int seed, int width = 4000, int height = 3000)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor::fromHsv(seed * 47 % 360, 120, 240));
    g.setColorAt(1, QColor::fromHsv(seed * 83 % 360, 200, 60));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(quint32(seed + 1));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2500; ++i) {
        p.setBrush(QColor::fromRgb(rng.generate()));
        const int r = std::max(2, width * 3 / 100); // 120 at 4000 pixels wide
        p.drawEllipse(QPointF(rng.bounded(width), rng.bounded(height)), 10 + rng.bounded(r), 10 + rng.bounded(r));
    }
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.generate() & 15) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

// `image` as JPEG bytes at `quality`; a benchmark whose fixture cannot be
// made stops.
inline QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode a benchmark picture as JPEG");
    return jpeg;
}

// photographLike(seed) as a camera would store it: JPEG at quality 90.
inline QByteArray photographJpeg(int seed)
{
    return jpegBytes(photographLike(seed), 90);
}

} // namespace kv::bench
