/*
 * Checks the site's decoration pictures. The company logo is scaled so its longer side is 90 and
 * written as companylogo.gif in the site's images folder. Button pictures are stretched to 81 by
 * 21 GIFs with the exact grey 192, 192, 192 made transparent. One-bit palette sources keep their
 * exact colours through scaling. SaveAsJpeg copies a file or stored bytes to a JPEG, and
 * DefaultButtonPictures finds the starting buttons in a data folder whatever the letter case.
 * Every test makes its own temporary folders and reads the results back by content.
 */
#include "platform/imaging/PictureFiles.h"
#include "platform/testsupport/PalettePictures.h"
#include "web/SitePictures.h"
#include "web/SiteErrors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::web;
using namespace Qt::StringLiterals;

namespace {

// Three bands side by side: the buttons' grey, a grey one step off it, black.
QImage bands(QSize size)
{
    // third is width / 3 and the black band takes the rest: a width of 37 gives 12, 12 and 13
    // columns.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int third = size.width() / 3;
    p.fillRect(0, 0, third, size.height(), QColor(192, 192, 192));
    p.fillRect(third, 0, third, size.height(), QColor(193, 192, 192));
    p.fillRect(2 * third, 0, size.width() - 2 * third, size.height(), Qt::black);
    return image;
}

// The format is judged from the bytes, not the suffix, so a .gif name cannot hide other content;
// format is taken before reading.
QImage readBack(const QString &path, QByteArray *format = nullptr)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

// A failed save is not checked here and leaves the bytes empty or partial.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class tst_sitepictures : public QObject
{
    Q_OBJECT
private slots:
    void companyLogoSize_data();
    void companyLogoSize();
    void companyLogo();
    void paletteColoursKept_data();
    void paletteColoursKept();
    void buttons();
    void defaultButtons();
    void jpegCopies_data();
    void jpegCopies();
    void jpegFailures();
};

// Worked cases: 150*90/200 = 67.5 rounds to the even 68; 10*90/30 = 30 when small pictures are
// enlarged to 90; 45*90/91 = 44.5 and a little more, so 45; 1*90/1000 = 0.09 is kept at 1 pixel; a
// zero side gives an empty QSize.
void tst_sitepictures::companyLogoSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("logo");
    QTest::newRow("wide") << QSize(200, 150) << QSize(90, 68);
    QTest::newRow("tall") << QSize(150, 200) << QSize(68, 90);
    QTest::newRow("square") << QSize(100, 100) << QSize(90, 90);
    QTest::newRow("small, enlarged") << QSize(30, 10) << QSize(90, 30);
    QTest::newRow("small and tall") << QSize(10, 30) << QSize(30, 90);
    // 133 * 90 / 180 = 66.5: the half goes to the even 66.
    QTest::newRow("half to even") << QSize(180, 133) << QSize(90, 66);
    QTest::newRow("just under a half") << QSize(91, 45) << QSize(90, 45);
    QTest::newRow("a sliver keeps a pixel") << QSize(1, 1000) << QSize(1, 90);
    QTest::newRow("no pixels") << QSize(0, 10) << QSize();
}

void tst_sitepictures::companyLogoSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, logo);
    QCOMPARE(CompanyLogoSize(picture), logo);
}

// The steps run in order: with no images folder the call fails; once the folder exists, a null
// picture succeeds with false and writes nothing; a real picture succeeds with true.
void tst_sitepictures::companyLogo()
{
    QTemporaryDir site;
    QVERIFY(site.isValid());
    const QString logoPath = site.filePath(u"images/companylogo.gif"_s);

    // No images folder: an error naming the logo.
    const auto noFolder = MakeCompanyLogo(bands(QSize(200, 150)), site.path());
    QVERIFY(!noFolder.ok());
    QVERIFY2(noFolder.error().description.contains(u"companylogo.gif"_s), qPrintable(noFolder.error().description));

    QVERIFY(QDir(site.path()).mkdir(u"images"_s));
    const auto none = MakeCompanyLogo(QImage(), site.path());
    QVERIFY(none.ok());
    QVERIFY(!none.value());
    QVERIFY(!QFile::exists(logoPath));

    const auto made = MakeCompanyLogo(bands(QSize(150, 200)), site.path());
    QVERIFY2(made.ok(), qPrintable(made.error().description));
    QVERIFY(made.value());
    QByteArray format;
    const QImage logo = readBack(logoPath, &format);
    QCOMPARE(format, QByteArray("gif"));
    // 200*90/150 = 120, rounded to the even 68 on the short side: 150*90/200 = 67.5.
    QCOMPARE(logo.size(), QSize(68, 90));
    // The logo keeps its grey: only the buttons clear it.
    QCOMPARE(logo.pixel(5, 45), qRgb(192, 192, 192));
}

// Logo rows scale so the longer side is 90, e.g. 120x80 to 90x60; button rows always end at 81x21.
// Points are chosen well inside the scaled marked area and the ground so edge blending cannot
// touch them.
void tst_sitepictures::paletteColoursKept_data()
{
    QTest::addColumn<bool>("button"); // one of the buttons, else the company logo
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QRect>("marked");     // in the second colour; empty: one colour only
    QTest::addColumn<QSize>("made");
    QTest::addColumn<QPoint>("markedPoint"); // in the picture made
    QTest::addColumn<QPoint>("groundPoint");

    const QRect none;
    QTest::newRow("logo, plain, reduced by a quarter") << false << QSize(120, 80) << none << QSize(90, 60) << QPoint() << QPoint(80, 50);
    QTest::newRow("logo, two colours, reduced by a quarter")
        << false << QSize(120, 80) << QRect(10, 10, 50, 50) << QSize(90, 60) << QPoint(25, 25) << QPoint(80, 50);
    // Reduced to less than half, which Qt does in the picture's own format.
    QTest::newRow("logo, plain, reduced to less than half") << false << QSize(200, 150) << none << QSize(90, 68) << QPoint()
                                                      << QPoint(80, 60);
    QTest::newRow("logo, two colours, reduced to less than half")
        << false << QSize(200, 150) << QRect(20, 20, 100, 80) << QSize(90, 68) << QPoint(30, 25) << QPoint(80, 60);
    // 1*90/182 is below 1, yet the one row is kept.
    QTest::newRow("logo, a line just over twice the logo") << false << QSize(182, 1) << none << QSize(90, 1) << QPoint()
                                                     << QPoint(80, 0);
    QTest::newRow("logo, a line twice the logo") << false << QSize(180, 1) << none << QSize(90, 1) << QPoint() << QPoint(80, 0);
    // The buttons are stretched to 81 by 21 whatever the source's shape.
    QTest::newRow("button, two colours, reduced by a quarter")
        << true << QSize(108, 28) << QRect(10, 4, 40, 16) << QSize(81, 21) << QPoint(22, 10) << QPoint(70, 10);
    QTest::newRow("button, plain, reduced to less than half") << true << QSize(200, 60) << none << QSize(81, 21)
                                                              << QPoint() << QPoint(70, 10);
    QTest::newRow("button, two colours, reduced to less than half")
        << true << QSize(200, 60) << QRect(20, 10, 100, 40) << QSize(81, 21) << QPoint(28, 10) << QPoint(75, 10);
}

// A logo or a button of one or two colours, read from a one-bit palette
// file as the wizard reads it, keeps exactly those colours.
void tst_sitepictures::paletteColoursKept()
{
    QFETCH(bool, button);
    QFETCH(QSize, source);
    QFETCH(QRect, marked);
    QFETCH(QSize, made);
    QFETCH(QPoint, markedPoint);
    QFETCH(QPoint, groundPoint);

    // A single-colour source uses a blue ground; a two-colour source uses a white ground with a
    // green mark.
    const QRgb ground = marked.isEmpty() ? qRgb(0x33, 0x66, 0xCC) : qRgb(255, 255, 255);
    const QRgb mark = qRgb(0, 160, 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"images"_s));
    const QImage mono = kv::test::onePalettePicture(source, ground, mark, marked);
    const QString file = dir.filePath(u"source.png"_s);
    QVERIFY(mono.save(file, "png"));

    QString target;
    if (button) {
        std::array<QString, kButtonPictures> sources;
        // Every button gets the same readable source, so no failure may be reported and the first
        // button alone is checked.
        sources.fill(file);
        QStringList failures;
        const auto made = MakeButtonPictures(sources, dir.path(), failures);
        QVERIFY2(made.ok(), qPrintable(made.error().description));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        target = dir.filePath(u"images/"_s + ButtonFileNames().first());
    } else {
        // The logo is loaded with loadPicture, as the wizard does, so any conversion on loading is
        // part of what is checked.
        const auto loaded = kv::imaging::loadPicture(file);
        QVERIFY2(loaded, qPrintable(loaded.error().description));
        const auto logo = MakeCompanyLogo(loaded.value(), dir.path());
        QVERIFY2(logo.ok() && logo.value(), qPrintable(logo.ok() ? QString() : logo.error().description));
        target = dir.filePath(u"images/companylogo.gif"_s);
    }
    const QImage written = readBack(target);
    QCOMPARE(written.size(), made);
    // Corner pixels and a ground point must match the exact ground colour, with no blending.
    QCOMPARE(written.pixel(1, 0), ground);
    QCOMPARE(written.pixel(groundPoint), ground);
    // A one-row picture has no row 1.
    if (made.height() > 1)
        QCOMPARE(written.pixel(1, 1), ground);
    if (!marked.isEmpty())
        QCOMPARE(written.pixel(markedPoint), mark);
}

// Each source gets a shape from shapes and a type from png, gif and bmp in turn. Source 6 is
// deleted after saving, so exactly one failure must name both its button file and its source path,
// and every other button must be written.
void tst_sitepictures::buttons()
{
    QTemporaryDir sources, site;
    QVERIFY(sources.isValid() && site.isValid());
    QVERIFY(QDir(site.path()).mkdir(u"images"_s));

    // Sources of every shape and a few types; one missing.
    std::array<QString, kButtonPictures> files;
    const QList<QSize> shapes{QSize(90, 30), QSize(40, 40), QSize(30, 120), QSize(300, 20)};
    for (int i = 0; i < kButtonPictures; ++i) {
        const QSize shape = shapes.at(i % shapes.size());
        const char *type = i % 3 == 0 ? "png" : i % 3 == 1 ? "gif" : "bmp";
        files[i] = sources.filePath(QStringLiteral("button%1.%2").arg(i).arg(QLatin1String(type)));
        QVERIFY(kv::imaging::savePicture(bands(shape), files[i]).ok());
    }
    const int missing = 6;
    QVERIFY(QFile::remove(files[missing]));

    QStringList failures;
    const auto written = MakeButtonPictures(files, site.path(), failures);
    QVERIFY2(written.ok(), qPrintable(written.error().description));

    const QStringList &names = ButtonFileNames();
    QCOMPARE(names.size(), kButtonPictures);
    QCOMPARE(names.first(), u"addtocart.gif"_s);
    QCOMPARE(names.at(missing), u"viewdetails.gif"_s);
    QCOMPARE(names.last(), u"prev.gif"_s);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(names.at(missing)) && failures.first().contains(files[missing]),
             qPrintable(failures.first()));

    // The listing is sorted by name, so the expected names are sorted too before comparing.
    QStringList made = QDir(site.filePath(u"images"_s)).entryList(QDir::Files, QDir::Name);
    QStringList expected = names;
    expected.removeAt(missing);
    expected.sort();
    QCOMPARE(made, expected);

    for (int i = 0; i < kButtonPictures; ++i) {
        if (i == missing)
            continue;
        QByteArray format;
        const QImage button = readBack(site.filePath(u"images/"_s + names.at(i)), &format);
        QCOMPARE(format, QByteArray("gif"));
        // Every source shape is stretched to the same 81 by 21.
        QCOMPARE(button.size(), QSize(81, 21));
        // The middle of each band: the exact grey is clear, the rest opaque.
        QCOMPARE(qAlpha(button.pixel(13, 10)), 0);
        QCOMPARE(button.pixel(40, 10), qRgb(193, 192, 192));
        QCOMPARE(button.pixel(67, 10), qRgb(0, 0, 0));
    }
}

// type is the file suffix; stored rows give the picture as encoded bytes instead of a file.
void tst_sitepictures::jpegCopies_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("stored");
    QTest::newRow("GIF file") << "gif" << false;
    QTest::newRow("PNG file") << "png" << false;
    QTest::newRow("JPEG file") << "jpg" << false;
    QTest::newRow("stored PNG") << "png" << true;
    QTest::newRow("stored JPEG") << "jpg" << true;
}

void tst_sitepictures::jpegCopies()
{
    QFETCH(QString, type);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // At 37 wide the bands take columns 0 to 11, 12 to 23 and 24 to 36.
    const QImage picture = bands(QSize(37, 23));
    const QString file = dir.filePath(u"source."_s + type);
    QByteArray bytes;
    if (stored)
        bytes = encoded(picture, type == u"jpg" ? "jpeg" : "png");
    else
        QVERIFY(kv::imaging::savePicture(picture, file).ok());

    // A stored picture is taken from its bytes even when a file is named.
    const QString target = dir.filePath(u"catalogbanner.jpg"_s);
    // For stored rows a path that does not exist is passed, so success shows the bytes were used.
    const auto saved = SaveAsJpeg(stored ? u"/nonexistent/banner.gif"_s : file, bytes, target);
    QVERIFY2(saved.ok(), qPrintable(saved.error().description));
    QByteArray format;
    const QImage back = readBack(target, &format);
    QCOMPARE(format, QByteArray("jpeg"));
    // The copy keeps the source's size; nothing is scaled.
    QCOMPARE(back.size(), QSize(37, 23));
    // The black band stays dark and the grey stays light.
    QVERIFY(qGray(back.pixel(33, 11)) < 40);
    QVERIFY(qGray(back.pixel(5, 11)) > 150);
}

// Two unreadable sources both give kErrSitePictureUnread: a missing file, whose message names the
// source path, and non-picture bytes with no file name, whose message names the target. Neither
// leaves a target file.
void tst_sitepictures::jpegFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"cataloglogo.jpg"_s);
    const QString gone = dir.filePath(u"gone.png"_s);
    // A source that cannot be read is the run's note, not its failure.
    const auto missing = SaveAsJpeg(gone, {}, target);
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error().number, kErrSitePictureUnread);
    QVERIFY2(missing.error().description.contains(gone), qPrintable(missing.error().description));
    const auto garbage = SaveAsJpeg(QString(), QByteArray("not a picture"), target);
    QVERIFY(!garbage.ok());
    QCOMPARE(garbage.error().number, kErrSitePictureUnread);
    QVERIFY2(garbage.error().description.contains(u"cataloglogo.jpg"_s), qPrintable(garbage.error().description));
    QVERIFY(!QFile::exists(target));
}

// The wizard's starting buttons: found in the data folder's images folder
// whatever the letter case of each part, in the site's order; a missing one
// keeps its path there, and the run then lists it by that path.
void tst_sitepictures::defaultButtons()
{
    QTemporaryDir data, site;
    QVERIFY(data.isValid() && site.isValid());
    // The data folder's images folder is in capitals, unlike the site's lower-case name.
    QVERIFY(QDir(data.path()).mkpath(u"IMAGES"_s));
    QVERIFY(QDir(site.path()).mkdir(u"images"_s));
    const QStringList &names = ButtonFileNames();
    const int missing = 13; // prev.gif
    QStringList onDisk;
    for (int i = 0; i < kButtonPictures; ++i) {
        // Every other name in capitals: the folder's and the file's case differ from the site's.
        onDisk << (i % 2 ? names.at(i).toUpper() : names.at(i));
        if (i != missing)
            QVERIFY(kv::imaging::savePicture(bands(QSize(40 + i, 20)), data.filePath(u"IMAGES/"_s + onDisk.last())).ok());
    }
    // A file of another name in the folder is no button.
    QVERIFY(QFile::copy(data.filePath(u"IMAGES/"_s + onDisk.first()), data.filePath(u"IMAGES/prev.gif.bak"_s)));

    const auto paths = DefaultButtonPictures(data.path());
    for (int i = 0; i < kButtonPictures; ++i) {
        // The missing button's path uses the site's lower-case folder and file name, not the case
        // on disk, since nothing was found to take it from.
        const QString expected = i == missing ? data.filePath(u"images/"_s + names.at(i))
                                              : data.filePath(u"IMAGES/"_s + onDisk.at(i));
        QCOMPARE(paths[size_t(i)], expected);
    }

    QStringList failures;
    const auto written = MakeButtonPictures(paths, site.path(), failures);
    QVERIFY2(written.ok(), qPrintable(written.error().description));
    // Only the missing prev.gif fails, and its line names both the button and the path given for
    // it.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(names.at(missing)) && failures.first().contains(paths[size_t(missing)]),
             qPrintable(failures.first()));
    QCOMPARE(QDir(site.filePath(u"images"_s)).entryList(QDir::Files).size(), kButtonPictures - 1);
    // Index 1 was upper-cased on disk, yet its button is still made at 81 by 21 under the site's
    // name.
    QCOMPARE(readBack(site.filePath(u"images/"_s + names.at(1))).size(), QSize(81, 21));
}

QTEST_GUILESS_MAIN(tst_sitepictures)
#include "tst_sitepictures.moc"
