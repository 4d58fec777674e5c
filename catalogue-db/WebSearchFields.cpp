/*
 * Reads the three web search fields of a row and checks them against their column lengths. Reading
 * trims each text. Checking trims again and passes each text to CheckStoredText, returning the
 * first failure in the order title, description, keywords.
 */
#include "catalogue-db/WebSearchFields.h"

#include "catalogue-db/TextColumns.h"

namespace kv::catalogue {

WebSearchFields WebSearchFieldsOfRow(db::Recordset &rs)
{
    return WebSearchFields{rs.text(QStringLiteral("HTMLPageTitle")).trimmed(),
                           rs.text(QStringLiteral("HTMLPageDesc")).trimmed(),
                           rs.text(QStringLiteral("HTMLPageKeywords")).trimmed()};
}

Result<void> CheckWebSearchFields(const WebSearchFields &fields)
{
    // The fields are trimmed again here because a caller may build WebSearchFields by hand rather
    // than through WebSearchFieldsOfRow.
    if (auto title = CheckStoredText(fields.title.trimmed(), kWebTitleLength, QStringLiteral("page title")); !title)
        return title;
    if (auto description = CheckStoredText(fields.description.trimmed(), kWebDescriptionLength,
                                           QStringLiteral("page description"));
        !description)
        return description;
    return CheckStoredText(fields.keywords.trimmed(), kWebKeywordsLength, QStringLiteral("page keywords"));
}

} // namespace kv::catalogue
