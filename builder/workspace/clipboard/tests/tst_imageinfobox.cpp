/*
 * Opens the Image Information dialog and checks its title and that each named label exists. It
 * then fills the dialog from an ImageInfoBox with an empty size text and a false last field, and
 * expects the size-on-disk value and its caption to be hidden. Finally it presses the OK button
 * and expects the dialog to end as accepted.
 */
#include "builder/workspace/clipboard/ImageInfo.h"
#include "builder/workspace/clipboard/frmImageInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kv;
using namespace kv::imageinfo;

// The Image Information box; what it shows is worked out in tst_imageinfo.
class TestImageInfoBox : public QObject
{
    Q_OBJECT

private slots:
    void showsAndHidesSizeRow();
};

void TestImageInfoBox::showsAndHidesSizeRow()
{
    frmImageInfo box;
    // The box must be shown, because a child widget reports isVisible() only while its window is
    // visible; otherwise the hidden-row checks below would pass whatever setInfo did.
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("Image Information"));
    for (const char *name : {"lblImageTitle", "lblImageFormat", "lblImageWidth", "lblImageHeight", "lblColorDepth",
                             "lblSizeonDisk", "Label9"})
        QVERIFY2(box.findChild<QLabel *>(QLatin1String(name)), name);
    QCOMPARE(box.Label9->text(), QStringLiteral("Size on Disk (bytes):"));

    // The empty size text and the false last field are the inputs the two hidden-row checks rest
    // on.
    ImageInfoBox info{QStringLiteral("Boot"), QStringLiteral("PNG - Portable Network Graphics"), QStringLiteral("20"),
                      QStringLiteral("10"), QStringLiteral("24"), QString(), false};
    box.setInfo(info);
    QCOMPARE(box.lblImageTitle->text(), QStringLiteral("Boot"));
    QCOMPARE(box.lblColorDepth->text(), QStringLiteral("24"));
    QVERIFY(!box.lblSizeonDisk->isVisible());
    QVERIFY(!box.Label9->isVisible());

    QPushButton *ok = box.findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(ok);
    ok->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestImageInfoBox)
#include "tst_imageinfobox.moc"
