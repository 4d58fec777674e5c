#pragma once

// The web page search data of a catalogue, category or item as the builder's
// dialogs read and write it: on the current row of whichever of the shared
// recordsets they are given. The fields, and reading them by a row's code,
// are shared (catalogue-db/WebSearchFields.h).

#include "catalogue-db/TextColumns.h"
#include "catalogue-db/WebSearchFields.h"
#include "platform/Result.h"

#include <QString>

namespace kv::db {
class Recordset;
}

namespace kv::items {

// The longest texts the boxes take.
constexpr int kHtmlTitleLength = catalogue::kWebTitleLength;
constexpr int kHtmlDescriptionLength = catalogue::kWebDescriptionLength;
constexpr int kHtmlKeywordsLength = catalogue::kWebKeywordsLength;

// The three fields of the current row (catalogue::WebSearchFieldsOfRow).
// Empty when there is no current row.
catalogue::WebSearchFields ReadHtmlSearchData(db::Recordset &rs);

// Writes the three texts, trimmed, to the current row and saves it. An empty
// text is stored as the empty text. Texts catalogue::CheckWebSearchFields
// refuses are its error, and nothing is written. On a failure the row is left
// as it was (the edit is cancelled) and the error says why.
Result<void> StoreHtmlSearchData(db::Recordset &rs, const catalogue::WebSearchFields &data);

} // namespace kv::items
