// The picture box of the builder's dialogs: what it shows after it was given
// a picture while hidden, and a picture with a colour table reduced to fit.

#include "platform/testsupport/PalettePictures.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts the resize events a widget receives.
class ResizeCounter : public QObject
{
public:
    int resizes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++resizes;
        return QObject::eventFilter(watched, event);
    }
};

QString writeColour(const QString &folder, const char *name, QColor colour)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    return picture.save(path, "PNG") ? path : QString();
}

// The colour in the middle of what the box shows; invalid when it shows nothing.
QColor shownColour(const kv::PictureBox &box)
{
    const QPixmap shown = box.pixmap();
    if (shown.isNull())
        return {};
    const QImage image = shown.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestPictureBox : public QObject
{
    Q_OBJECT

private slots:
    void pictureGivenWhileHiddenShowsWhenShown_data();
    void pictureGivenWhileHiddenShowsWhenShown();
    void paletteColoursKept_data();
    void paletteColoursKept();
};

void TestPictureBox::pictureGivenWhileHiddenShowsWhenShown_data()
{
    QTest::addColumn<bool>("hideWindow"); // false: the box alone is hidden
    QTest::newRow("window hidden and shown again") << true;
    QTest::newRow("box hidden and shown again") << false;
}

void TestPictureBox::pictureGivenWhileHiddenShowsWhenShown()
{
    QFETCH(bool, hideWindow);
    QTemporaryDir dir;
    const QString red = writeColour(dir.path(), "red.png", Qt::red);
    const QString blue = writeColour(dir.path(), "blue.png", Qt::blue);
    QVERIFY(!red.isEmpty() && !blue.isEmpty());

    // As the item editor keeps its window between showings: a box of a
    // fixed size, laid out and shown once.
    QWidget window;
    auto *box = new kv::PictureBox(&window);
    box->setFixedSize(137, 137);
    window.resize(200, 200);
    box->loadFile(red);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(shownColour(*box), QColor(Qt::red));

    QWidget *hidden = hideWindow ? static_cast<QWidget *>(&window) : box;
    hidden->hide();
    box->loadFile(blue);
    ResizeCounter counter;
    box->installEventFilter(&counter);
    hidden->show();
    if (hideWindow)
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    QVERIFY(box->isVisible());
    // Showing it again gave the box no new size to decode for.
    QCOMPARE(counter.resizes, 0);
    QCOMPARE(shownColour(*box), QColor(Qt::blue));
    QCOMPARE(box->loadedPath(), blue);
}

void TestPictureBox::paletteColoursKept_data()
{
    QTest::addColumn<bool>("fromFile"); // decoded for a large box that is then made small; else shown from memory
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("twoColours"); // green on white, else plain blue
    // The box fits the picture into 88 by 66 pixels: reduced to less than
    // half, which Qt does in the picture's own format.
    QTest::newRow("from memory, plain") << false << QSize(400, 100) << false;
    QTest::newRow("from memory, two colours") << false << QSize(200, 150) << true;
    QTest::newRow("from a file, two colours") << true << QSize(200, 150) << true;
}

// A picture kept with one bit a pixel, as image tools save a picture of one
// or two colours (the image editor shows such a file as it is), shows in
// those colours however much the box reduces it.
void TestPictureBox::paletteColoursKept()
{
    QFETCH(bool, fromFile);
    QFETCH(QSize, size);
    QFETCH(bool, twoColours);
    const QRgb ground = twoColours ? qRgb(255, 255, 255) : qRgb(0x33, 0x66, 0xCC);
    const QRgb mark = qRgb(0, 160, 0);
    const QImage mono = kv::test::onePalettePicture(size, ground, mark, twoColours ? kv::test::middleOf(size) : QRect());

    kv::PictureBox box;
    box.setFrameShape(QFrame::NoFrame);
    box.setMinimumSize(1, 1);
    QTemporaryDir dir;
    if (fromFile) {
        // Decoded whole for a box it fits in, then the box shrinks.
        const QString file = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(mono.save(file, "png"));
        box.resize(size + QSize(20, 20));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.loadFile(file);
        QCOMPARE(box.decodedPicture().size(), size);
        box.resize(88, 66);
    } else {
        box.resize(88, 66);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showImage(mono);
    }
    QCoreApplication::processEvents();
    const QImage shown = box.pixmap().toImage();
    QVERIFY(!shown.isNull());
    QVERIFY2(shown.width() * 2 < size.width() || shown.height() * 2 < size.height(), "reduced to less than half");
    const int w = shown.width(), h = shown.height();
    QCOMPARE(QColor(shown.pixel(1, 1)), QColor(ground));
    QCOMPARE(QColor(shown.pixel(w - 2, h - 2)), QColor(ground));
    if (twoColours)
        QCOMPARE(QColor(shown.pixel(2 * w / 5, 2 * h / 5)), QColor(mark));
}

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
