#pragma once

// The web page search fields of a catalogue, category or item: the page
// title, description and keywords that the web site generator writes into
// the page's head. The three fields have the same names in CatalogMaster,
// CategoryMaster and ItemMaster. The builder's dialogs write them
// (builder/items/HtmlSearchRecords.h).

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <optional>

namespace kv::catalogue {

struct WebSearchFields {
    QString title;
    QString description;
    QString keywords;
    bool operator==(const WebSearchFields &) const = default;
};

// The three fields of the row `rs` stands on (it must have a current row),
// each trimmed; Null reads as empty.
WebSearchFields WebSearchFieldsOfRow(db::Recordset &rs);

// Refuses fields whose trimmed texts hold a NUL or are longer than their
// columns (kWebTitleLength, kWebDescriptionLength, kWebKeywordsLength of
// catalogue-db/TextColumns.h); the error names the field.
Result<void> CheckWebSearchFields(const WebSearchFields &fields);

} // namespace kv::catalogue
