/*
 * Replaces each character that could break a quoted style-sheet url or a file name with '_', one
 * for one. A result that is empty or a dot name becomes "_".
 */
#include "web/PictureFileNames.h"

namespace kv::web {

QString SafePictureFileName(const QString &fileName)
{
    QString out = fileName;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"\"'\\()/;{}<>").contains(c))
            c = QLatin1Char('_');
    }
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        return QStringLiteral("_");
    return out;
}

} // namespace kv::web
