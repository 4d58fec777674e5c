#pragma once

// The web page search data of a catalogue, category or item: the page title,
// description and keywords that the web site generator writes into the
// page's head. The three fields have the same names in CatalogMaster,
// CategoryMaster and ItemMaster; these work on the current row of whichever
// of the shared recordsets they are given.

#include "platform/Result.h"

#include <QString>

namespace kv::db {
class Recordset;
}

namespace kv::items {

struct HtmlSearchData {
    QString title;
    QString description;
    QString keywords;
};

// The longest texts the boxes take.
constexpr int kHtmlTitleLength = 40;
constexpr int kHtmlDescriptionLength = 255;
constexpr int kHtmlKeywordsLength = 255;

// The three fields of the current row, each trimmed; Null reads as empty.
// Empty when there is no current row.
HtmlSearchData ReadHtmlSearchData(db::Recordset &rs);

// Writes the three texts, trimmed, to the current row and saves it. An empty
// text is stored as the empty text. On a failure the row is left as it was
// (the edit is cancelled) and the error says why.
Result<void> StoreHtmlSearchData(db::Recordset &rs, const HtmlSearchData &data);

} // namespace kv::items
