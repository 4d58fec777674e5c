/*
 * Cuts a text at `limit`, one unit sooner when the cut would split a surrogate pair; a negative
 * limit keeps the whole text.
 */
#include "platform/text/ShownText.h"

namespace kv::text {

QString Clipped(const QString &text, qsizetype limit)
{
    if (limit < 0 || text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

} // namespace kv::text
