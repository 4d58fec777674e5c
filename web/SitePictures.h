#pragma once

// The site's pictures: the catalogue's banner and logo (JPEG, size kept), the
// 14 buttons (GIF, 81 x 21), the company logo (GIF, longer side 90), and each
// item's two pictures (JPEG, longer side 400 and 200). A picture whose
// source cannot be read is noted (kErrSitePictureUnread, or a line in the
// failures) and the caller leaves out what would link it; a picture that
// cannot be written is an error naming its file, which ends the run. Each
// is written whole through platform::writeFileUnsynced, as the pages are.

#include "platform/Result.h"
#include "web/SiteOptions.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

namespace kv::web {

// The site file names of the buttons, in the order of SiteOptions::buttonImages:
// "addtocart.gif", "back.gif", ... "next.gif", "prev.gif".
const QStringList &ButtonFileNames();

// The wizard's starting button pictures: `dataFolder`'s images/<name> for
// each of ButtonFileNames(), in that order, each found without regard to case
// (TemplatePath). A button missing there keeps the path it would have, so
// the run lists it among the pictures it could not make.
std::array<QString, kButtonPictures> DefaultButtonPictures(const QString &dataFolder);

// A picture from a file, or from bytes stored in a row when `bytes` is not
// empty, saved as JPEG at its own size to `target`. A source that cannot be
// read (or held as JPEG) is kErrSitePictureUnread, nothing written; a
// target that cannot be written is its file error.
Result<void> SaveAsJpeg(const QString &file, const QByteArray &bytes, const QString &target);

// Each button stretched to 81 x 21 and saved as GIF in `siteFolder`/images;
// a button whose source is not chosen or cannot be read is listed in
// `failures` and the rest go on. A button that cannot be written is the
// error, naming its file, and the buttons after it are not made.
Result<void> MakeButtonPictures(const std::array<QString, kButtonPictures> &sources, const QString &siteFolder,
                                QStringList &failures);

// 200 x 150 -> 90 x 68, 150 x 200 -> 68 x 90, 30 x 10 -> 90 x 30.
QSize CompanyLogoSize(QSize picture);

// The logo at CompanyLogoSize as `siteFolder`/images/companylogo.gif; false
// (nothing written) for a null logo; an error, naming the file, when it
// cannot be written.
Result<bool> MakeCompanyLogo(const QImage &logo, const QString &siteFolder);

} // namespace kv::web
