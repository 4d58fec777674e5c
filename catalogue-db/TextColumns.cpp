/*
 * The NUL test runs before the length test, so a text that breaks both rules gets the NUL message.
 * A maxLength of 0 or below skips the length test.
 */
#include "catalogue-db/TextColumns.h"

namespace kv::catalogue {

Result<void> CheckStoredText(const QString &text, int maxLength, const QString &what)
{
    if (text.contains(QChar(u'\0')))
        return Error{kErrTextHasNul,
                     QStringLiteral("The %1 holds a NUL character, which cannot be stored. Please remove it.")
                         .arg(what)};
    // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (maxLength > 0 && text.size() > maxLength)
        return Error{kErrTextTooLong, QStringLiteral("The %1 may hold at most %2 characters; this one has %3. "
                                                     "Please shorten it.")
                                          .arg(what)
                                          .arg(maxLength)
                                          .arg(text.size())};
    return {};
}

} // namespace kv::catalogue
