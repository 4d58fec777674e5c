#pragma once

// The item search of the builder and the viewer: which items of all
// catalogues have the search text in their name, details, text or item
// number, or its number as their price. The search is a condition with
// placeholders and its values, for the item recordset's finds and for a
// count; the filter text the user knows ("ITEMNAME LIKE '*chair*' OR ...")
// is kept beside it for display only and never reaches the engine.
//
// The text is matched as typed: "*" matches any run of characters and "?"
// any one character; every other character, "%", "_", "\", "[", "#" and the
// quote included, stands for itself. Letters compare without regard to case
// in every alphabet (the database layer's LIKE folds Unicode case).

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv::catalogue {

// The search dialog's boxes; all ticked when it first opens.
struct ItemSearchFields {
    bool name = true;
    bool details = true;
    bool text = true;
    bool partNo = true;
    bool price = true;
};

struct ItemQuery {
    QString condition;   // over ItemMaster's columns, with ? placeholders
    QVariantList params; // bound in order
    QString display;     // the filter text as the user reads it
    QString text;        // the search text it was built from
    bool isEmpty() const { return condition.isEmpty(); }
};

// The longest search text: a text is matched against four columns of every
// item, and a pattern of megabytes would take seconds and gigabytes. The
// search box takes no more; countItemMatches and startItemSearch refuse a
// longer text (kErrSearchTextTooLong, with the message) before the engine
// sees it.
inline constexpr int kMaxSearchTextLength = 255;
inline constexpr int kErrSearchTextTooLong = 3163; // the engine's number for a text too long for its field
Result<void> CheckSearchText(const QString &text);

// The LIKE pattern (escape character "\") for "contains `text`".
QString containsPattern(const QString &text);

// The price a search text stands for: blanks around an optional minus sign
// and digits with at most one decimal point ("12.50", "-3", ".5"); nothing
// for any other text (letters, signs, exponents, grouping characters).
std::optional<double> searchPrice(const QString &text);

// The clauses of the ticked boxes joined by OR, in the order name, details,
// text, item number, price; the price clause only when the text is a price.
// Empty when no clause applies.
ItemQuery buildItemQuery(const QString &text, const ItemSearchFields &fields);

// How many items match; no 16-bit limit.
Result<qint64> countItemMatches(db::Database &db, const ItemQuery &query);

// The codes of the matching items of one category, in code order: the hits
// a search of the open category steps through, their number its count (no
// 16-bit limit). Empty for an empty query; an overlong text is refused as
// countItemMatches refuses it.
Result<std::vector<qint64>> categoryItemMatches(db::Database &db, qint64 categoryCode, const ItemQuery &query);

// The state a search leaves for stepping through its matches: the query, the
// number of matches and the 1-based position of the match shown (0 when none).
struct ItemSearchState {
    ItemQuery query;
    qint64 hitCount = 0;
    qint64 hitIndex = 0;
};

// Runs `query` on the item recordset, the one over every item in code order
// ("SELECT * FROM ITEMMASTER ORDER BY CODE", so the count over the table is
// its count): requeries it, counts the matches and moves to the first. True with a current match; false when nothing matched
// (rsItem.noMatch()). An engine failure is the error.
Result<bool> startItemSearch(db::Database &db, db::Recordset &rsItem, const ItemQuery &query, ItemSearchState &state);

// Moves to the next or the previous match and adjusts the position. False,
// with the recordset where it was, when there is none that way.
Result<bool> nextItemMatch(db::Recordset &rsItem, ItemSearchState &state);
Result<bool> previousItemMatch(db::Recordset &rsItem, ItemSearchState &state);

} // namespace kv::catalogue
