#pragma once

// A picture kept in a long-binary field, decoded for showing or written out
// to a file, and the size a picture takes when fitted. Picture work, apart
// from the plain file helpers (FileHelpers.h) so that a program that needs
// only those does not load the imaging libraries.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace kv {

// Reads a picture field. With an empty fileName the picture is decoded in
// memory and returned, fitted so that its longer side is fitSize when fitSize
// is above 0; an empty field gives a null picture. With a fileName the bytes
// are written to that file in the data folder, which stays for the caller,
// and the result is a null picture. A field that cannot be read, a file that
// cannot be written or bytes that are no picture give an error.
Result<QImage> LoadFieldPicture(db::Recordset &rs, const QString &field, const QString &fileName, int fitSize);

// The size a picture of `size` takes when its longer side becomes `fit`,
// keeping its proportions (halves round to even); no side is below 1.
QSize FitPictureSize(QSize size, int fit);

} // namespace kv
