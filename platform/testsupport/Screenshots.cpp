#include "platform/testsupport/Screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace kv::test {

int distinctColours(const QImage &image, int enough)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            seen.insert(line[x] & 0xffffff);
            if (seen.size() >= enough)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

QImage grabShown(QWidget *window)
{
    QScreen *screen = window->screen();
    QPixmap shown;
    // The display's own pixels, where the platform can read them back.
    if (screen && QGuiApplication::platformName() == QLatin1String("xcb"))
        shown = screen->grabWindow(window->winId());
    if (shown.isNull())
        shown = window->grab();
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

void shoot(QWidget *window, const QString &name, int minColours)
{
    QVERIFY(window);
    QVERIFY2(window->isVisible(), qPrintable(name));
    QVERIFY2(QTest::qWaitForWindowExposed(window), qPrintable(name));
    // Paint now. The grab reads the display back over the same connection
    // the painted picture went out on, so it sees that picture.
    window->repaint();
    const QImage image = grabShown(window);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QVERIFY2(image.width() <= 1280 && image.height() <= 960, qPrintable(name));
    const int colours = distinctColours(image, minColours);
    QVERIFY2(colours >= minColours,
             qPrintable(QStringLiteral("%1 shows only %2 colours").arg(name).arg(colours)));
    const QString folder = qEnvironmentVariable("KV_TOUR_DIR");
    QVERIFY2(!folder.isEmpty(), "KV_TOUR_DIR names no folder");
    QVERIFY(QDir().mkpath(folder));
    // Quality 0 is the strongest compression.
    QVERIFY(image.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG", 0));
}

} // namespace kv::test
