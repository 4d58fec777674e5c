/*
 * Makes the site's pictures from the wizard's and the catalogue's sources. Each routine loads or
 * decodes a source, resizes it where needed through imaging::scaledInFullColour, encodes it as
 * JPEG or GIF, and writes it whole into the site's images folder with platform::writeFileUnsynced.
 * A source that cannot be read becomes a note: kErrSitePictureUnread, or a line in `failures`. A
 * failed encoding or write of a button or the logo is returned as an error that ends the run.
 * ButtonFileNames fixes one index order, and DefaultButtonPictures, MakeButtonPictures and
 * SiteOptions::buttonImages all share it.
 */
#include "web/SitePictures.h"

#include "platform/Files.h"
#include "platform/Rounding.h"
#include "platform/imaging/PictureFiles.h"
#include "web/SiteErrors.h"
#include "web/TemplatePages.h"

#include <QDir>

#include <algorithm>

namespace kv::web {

namespace {

// The buttons' background, written transparent so the button sits on any
// page colour.
constexpr QRgb kButtonBackground = qRgb(192, 192, 192);
// The width and height every button is stretched to. MakeButtonPictures passes this straight to
// the scaling, so the source's proportions are not kept.
const QSize kButtonSize(81, 21);
// The longer side of the company logo in pixels. CompanyLogoSize scales the shorter side by the
// same factor.
constexpr int kLogoSide = 90;

// Joins the folder and "images/<name>" with QDir::filePath, which does not check whether the file
// exists.
QString imagesPath(const QString &siteFolder, const QString &fileName)
{
    return QDir(siteFolder).filePath(QStringLiteral("images/") + fileName);
}

// Every pixel of exactly the background colour made clear; the GIF writer
// writes a clear pixel through its transparent index.
QImage backgroundCleared(const QImage &picture)
{
    // Converted to ARGB32 first, so each pixel can be read and written as one QRgb word whether
    // the source was indexed or not.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Only fully opaque pixels with exactly the background's red, green and blue are
            // cleared. A pixel that is already partly clear, or one shade off, keeps its colour
            // and alpha.
            if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == (kButtonBackground & 0xFFFFFF))
                line[x] = qRgba(192, 192, 192, 0);
        }
    }
    return out;
}

} // namespace

const QStringList &ButtonFileNames()
{
    // A function-local static, built once on the first call. Each name's index is the index of its
    // source in the arrays the other routines take.
    static const QStringList names{
        QStringLiteral("addtocart.gif"),  QStringLiteral("back.gif"),        QStringLiteral("close.gif"),
        QStringLiteral("emptycart.gif"),  QStringLiteral("mailorder.gif"),   QStringLiteral("viewcart.gif"),
        QStringLiteral("viewdetails.gif"), QStringLiteral("search.gif"),     QStringLiteral("home.gif"),
        QStringLiteral("categories.gif"), QStringLiteral("contactus.gif"),   QStringLiteral("order.gif"),
        QStringLiteral("next.gif"),       QStringLiteral("prev.gif")};
    return names;
}

std::array<QString, kButtonPictures> DefaultButtonPictures(const QString &dataFolder)
{
    std::array<QString, kButtonPictures> paths;
    const QStringList &names = ButtonFileNames();
    for (size_t i = 0; i < paths.size(); ++i) {
        const QString name = QStringLiteral("images/") + names.at(qsizetype(i));
        const auto found = TemplatePath(dataFolder, name);
        // When TemplatePath finds no match in any case, the exact-case path is kept.
        // MakeButtonPictures then fails to load it and lists the button, rather than the button
        // going missing silently.
        paths[i] = found ? found.value() : QDir(dataFolder).filePath(name);
    }
    return paths;
}

Result<void> SaveAsJpeg(const QString &file, const QByteArray &bytes, const QString &target)
{
    // The source as messages name it: the file's native path, or a fixed wording when stored bytes
    // are given. Non-empty `bytes` wins over `file` here and below.
    const QString source = bytes.isEmpty() ? QDir::toNativeSeparators(file) : QStringLiteral("the stored picture");
    const auto unread = [&](const Error &why) {
        return Error{kErrSitePictureUnread, QStringLiteral("Making %1 from %2: %3")
                                                .arg(QDir::toNativeSeparators(target), source, why.description)};
    };
    auto picture = bytes.isEmpty() ? imaging::loadPicture(file) : imaging::decodePicture(bytes);
    if (!picture)
        return unread(picture.error());
    // A picture JPEG cannot hold is the source's fault, as one that cannot be read.
    auto jpeg = imaging::encodePicture(picture.value(), imaging::PictureType::Jpeg);
    if (!jpeg)
        return unread(jpeg.error());
    // Only a write failure reaches the caller as its own file error. Run::pictureTag tells it
    // apart from kErrSitePictureUnread and ends the run on it.
    return platform::writeFileUnsynced(target, jpeg.value());
}

Result<void> MakeButtonPictures(const std::array<QString, kButtonPictures> &sources, const QString &siteFolder,
                                QStringList &failures)
{
    const QStringList &names = ButtonFileNames();
    for (int i = 0; i < kButtonPictures; ++i) {
        const QString target = imagesPath(siteFolder, names.at(i));
        const auto fail = [&](const QString &why) {
            failures.append(QStringLiteral("The button %1 (from %2) could not be made: %3")
                                .arg(names.at(i), QDir::toNativeSeparators(sources.at(i)), why));
        };
        // An unchosen source and an unloadable one (below) both add a line and continue. One bad
        // source never stops the other buttons.
        if (sources.at(i).isEmpty()) {
            fail(QStringLiteral("no picture was chosen."));
            continue;
        }
        auto picture = imaging::loadPicture(sources.at(i));
        if (!picture) {
            fail(picture.error().description);
            continue;
        }
        // Stretched whatever the source's proportions.
        const QImage button = backgroundCleared(imaging::scaledInFullColour(picture.value(), kButtonSize));
        // Grey is cleared after the scaling, so only pixels that are still exactly grey at 81 x 21
        // become clear.
        auto gif = imaging::encodePicture(button, imaging::PictureType::Gif);
        // Unlike an unreadable source, an encoding failure returns at once, and the buttons after
        // this one are not made.
        if (!gif)
            return Error{gif.error().number, QStringLiteral("The button %1 could not be made: %2")
                                                 .arg(names.at(i), gif.error().description)};
        if (auto written = platform::writeFileUnsynced(target, gif.value()); !written)
            return written;
    }
    return {};
}

QSize CompanyLogoSize(QSize picture)
{
    const int width = picture.width();
    const int height = picture.height();
    // A zero or negative side gives an empty QSize, which MakeCompanyLogo takes as no logo.
    if (width <= 0 || height <= 0)
        return {};
    // The other side in single precision, halves to even; a sliver keeps
    // at least one pixel.
    const auto other = [](int side, int longer) {
        // The product is formed in 64 bits before the float conversion, so large sides cannot
        // overflow int. For 200 x 150, 150 * 90 / 200 = 67.5, which rounds half to even to 68.
        const float scaled = float(qint64(side) * kLogoSide) / float(longer);
        // For a 1000 x 1 picture, 1 * 90 / 1000 = 0.09 rounds to 0, and the max keeps it at 1, so
        // the size is never empty.
        return int(std::max<qint64>(1, RoundHalfEven(double(scaled))));
    };
    // A square picture takes the second branch and becomes 90 x 90.
    if (height > width)
        return {other(width, height), kLogoSide};
    return {kLogoSide, other(height, width)};
}

Result<bool> MakeCompanyLogo(const QImage &logo, const QString &siteFolder)
{
    const QSize size = CompanyLogoSize(logo.size());
    // A null logo, or any image CompanyLogoSize leaves empty, returns false with nothing written.
    if (logo.isNull() || size.isEmpty())
        return false;
    const QString target = imagesPath(siteFolder, QStringLiteral("companylogo.gif"));
    // In full colour: a logo of one or two colours is often stored with a
    // colour table, which Qt's reduction would turn black and white.
    const QImage scaled = imaging::scaledInFullColour(logo, size);
    auto gif = imaging::encodePicture(scaled, imaging::PictureType::Gif);
    if (!gif)
        return Error{gif.error().number, QStringLiteral("Making the company logo %1: %2")
                                             .arg(QDir::toNativeSeparators(target), gif.error().description)};
    if (auto written = platform::writeFileUnsynced(target, gif.value()); !written)
        return written.error();
    return true;
}

} // namespace kv::web
