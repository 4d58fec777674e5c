// The picture taken from the clipboard, as the image browser takes a
// scanned one; a window program's clipboard, so this test runs a GUI
// application (offscreen).

#include "platform/imaging/Picture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace kv::imaging;

class TestClipboardPicture : public QObject
{
    Q_OBJECT

private slots:
    void takesWhatTheClipboardHolds_data()
    {
        QTest::addColumn<bool>("imageOnClipboard");
        QTest::newRow("a picture") << true;
        QTest::newRow("text only") << false;
    }

    void takesWhatTheClipboardHolds()
    {
        QFETCH(bool, imageOnClipboard);

        // The picture already held; with no picture on the clipboard, takeFromClipboard must leave
        // it exactly as it was.
        QImage before(3, 3, QImage::Format_RGB32);
        before.fill(Qt::green);
        QImage scanned(7, 4, QImage::Format_RGB32);
        scanned.fill(qRgb(10, 20, 30));

        QClipboard *clipboard = QGuiApplication::clipboard();
        // Cleared first, so nothing left from the previous row decides what is taken.
        clipboard->clear();
        if (imageOnClipboard)
            clipboard->setImage(scanned);
        else
            clipboard->setText(QStringLiteral("not a picture"));

        Picture picture;
        picture.setImage(before);
        // ok() is true only when the clipboard held a picture.
        const auto taken = picture.takeFromClipboard();
        QCOMPARE(taken.ok(), imageOnClipboard);
        const QImage expected = imageOnClipboard ? scanned : before;
        // Converted to RGB32 because the clipboard may hand the picture back in another format,
        // and only the pixels are compared.
        QCOMPARE(picture.image().convertToFormat(QImage::Format_RGB32), expected);
        // With text only, the failure carries ErrInvalidPicture as its number.
        if (!imageOnClipboard)
            QCOMPARE(taken.error().number, int(ErrInvalidPicture));
    }
};

QTEST_MAIN(TestClipboardPicture)
#include "tst_clipboardpicture.moc"
