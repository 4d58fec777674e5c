#include "catalogue-db/WebSearchFields.h"

#include "catalogue-db/TextColumns.h"

namespace kv::catalogue {

namespace {

QString tableOf(SearchFieldsOf record)
{
    switch (record) {
    case SearchFieldsOf::Catalogue:
        return QStringLiteral("CatalogMaster");
    case SearchFieldsOf::Category:
        return QStringLiteral("CategoryMaster");
    case SearchFieldsOf::Item:
        break;
    }
    return QStringLiteral("ItemMaster");
}

} // namespace

WebSearchFields WebSearchFieldsOfRow(db::Recordset &rs)
{
    return WebSearchFields{rs.text(QStringLiteral("HTMLPageTitle")).trimmed(),
                           rs.text(QStringLiteral("HTMLPageDesc")).trimmed(),
                           rs.text(QStringLiteral("HTMLPageKeywords")).trimmed()};
}

Result<void> CheckWebSearchFields(const WebSearchFields &fields)
{
    if (auto title = CheckStoredText(fields.title.trimmed(), kWebTitleLength, QStringLiteral("page title")); !title)
        return title;
    if (auto description = CheckStoredText(fields.description.trimmed(), kWebDescriptionLength,
                                           QStringLiteral("page description"));
        !description)
        return description;
    return CheckStoredText(fields.keywords.trimmed(), kWebKeywordsLength, QStringLiteral("page keywords"));
}

Result<std::optional<WebSearchFields>> ReadWebSearchFields(db::Database &db, SearchFieldsOf record, int code)
{
    // The table name is one of the three above, never the caller's text.
    auto rs = db.openRecordset(
        QStringLiteral("SELECT HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords FROM %1 WHERE Code = ?").arg(tableOf(record)),
        {code}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (!rs->hasCurrent())
        return std::optional<WebSearchFields>();
    return std::optional<WebSearchFields>(WebSearchFieldsOfRow(*rs));
}

} // namespace kv::catalogue
