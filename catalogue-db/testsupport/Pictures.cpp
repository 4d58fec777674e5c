/*
 * Makes one-colour pictures for tests: jpegOf encodes an image as JPEG into memory, and
 * writePicture saves a dark cyan image to a file named after its size and format.
 */
#include "catalogue-db/testsupport/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>

namespace kv::test {

QByteArray jpegOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

QString writePicture(const QString &folder, QSize size, const char *format)
{
    // For size 40x30 and format "png" the file is pic-40x30.png.
    const QString path = QDir(folder).filePath(
        QStringLiteral("pic-%1x%2.%3").arg(size.width()).arg(size.height()).arg(QString::fromLatin1(format)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path, format))
        qFatal("cannot write the test picture");
    return path;
}

} // namespace kv::test
