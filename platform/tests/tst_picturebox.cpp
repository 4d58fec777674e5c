// The picture box of the builder's dialogs: what it shows after it was given
// a picture while hidden.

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

QTEST_MAIN(TestPictureBox)
#include "tst_picturebox.moc"
