/*
 * Turns a search text into a condition with placeholders over the item table, then uses it to
 * count matches, list one category's matching codes, or move an item recordset from match to
 * match. buildItemQuery relies on containsPattern for the text columns and on searchPrice for the
 * price column. The ItemQuery it returns goes to countItemMatches, categoryItemMatches or
 * startItemSearch, and the last of these fills the ItemSearchState that nextItemMatch and
 * previousItemMatch then move. Each database function checks the text length before the engine
 * runs, and replaces an engine failure that carries no error with a generic one.
 */
#include "catalogue-db/ItemSearch.h"

#include <QLocale>

#include <algorithm>
#include <QRegularExpression>

namespace kv::catalogue {

namespace {

struct TextColumn {
    // Pointer to the ItemSearchFields box that switches this column's clause on.
    bool ItemSearchFields::*ticked;
    const char *column;  // as the condition names it
    const char *display; // as the filter text names it
};

// The order of the clauses in the filter text.
constexpr TextColumn kTextColumns[] = {
    {&ItemSearchFields::name, "ItemName", "ITEMNAME"},
    {&ItemSearchFields::details, "ItemDetails", "ITEMDETAILS"},
    {&ItemSearchFields::text, "itemtext", "ITEMTEXT"},
    {&ItemSearchFields::partNo, "PartNo", "PARTNO"},
};

Error engineError(const Error &error)
{
    // An error that tests true is passed through unchanged; otherwise the caller gets the generic
    // engine error.
    return error ? error : Error{db::ErrEngine, QStringLiteral("The item search failed.")};
}

} // namespace

// Example: "a*b_c" becomes "%a%b\_c%". The outer "%" make it a contains match, "*" and "?" become
// the LIKE wildcards, and LIKE's own specials are escaped with "\".
QString containsPattern(const QString &text)
{
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '*':
            pattern += QLatin1Char('%');
            break;
        case '?':
            pattern += QLatin1Char('_');
            break;
        case '%':
        case '_':
        case '\\':
            pattern += QLatin1Char('\\');
            pattern += c;
            break;
        default:
            pattern += c;
        }
    }
    pattern += QLatin1Char('%');
    return pattern;
}

std::optional<double> searchPrice(const QString &text)
{
    // Accepts "12.", "-3" and ".5" with blanks around them, but not "." or "-", because each
    // branch needs at least one digit.
    static const QRegularExpression plain(QStringLiteral("^ *(-?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)) *$"));
    const auto m = plain.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Only digits, one point and a minus: the C locale's reading is exact here.
    bool ok = false;
    // When the conversion fails, the text gives no price and no price clause is built.
    const double value = m.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

ItemQuery buildItemQuery(const QString &text, const ItemSearchFields &fields)
{
    QStringList conditions;
    QStringList shown;
    ItemQuery query;
    const QString pattern = containsPattern(text);
    for (const TextColumn &c : kTextColumns) {
        if (!(fields.*c.ticked))
            continue;
        // The same pattern is bound once per ticked column, so params stay in placeholder order.
        // With name and price ticked and text "12", the condition is "ItemName LIKE ? ESCAPE '\'
        // OR Price = ?" and params are ["%12%", 12.0].
        conditions << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(QLatin1String(c.column));
        query.params << pattern;
        // The display shows the text as typed, not the escaped pattern.
        shown << QStringLiteral("%1 LIKE '*%2*'").arg(QLatin1String(c.display), text);
    }
    if (fields.price) {
        // With only price ticked and text "chair" there is no clause at all, and the query comes
        // back empty.
        if (const auto price = searchPrice(text)) {
            conditions << QStringLiteral("Price = ?");
            query.params << *price;
            // Plain decimal notation in the C locale, never an exponent.
            shown << QStringLiteral("PRICE =") + QString::number(*price, 'f', QLocale::FloatingPointShortest);
        }
    }
    // A default ItemQuery has an empty condition, so isEmpty() is true and callers skip the
    // engine.
    if (conditions.isEmpty())
        return {};
    query.condition = conditions.join(QStringLiteral(" OR "));
    query.display = shown.join(QStringLiteral(" OR "));
    // Kept so the later length checks see the text as typed.
    query.text = text;
    return query;
}

Result<void> CheckSearchText(const QString &text)
{
    // Counts UTF-16 code units: 255 passes, 256 is refused.
    if (text.size() <= kMaxSearchTextLength)
        return {};
    return Error{kErrSearchTextTooLong, QStringLiteral("The search text may hold at most %1 characters; this one has "
                                                       "%2. Please search for a shorter part of it.")
                                            .arg(kMaxSearchTextLength)
                                            .arg(text.size())};
}

Result<qint64> countItemMatches(db::Database &db, const ItemQuery &query)
{
    // An empty query counts 0 before the length check, so it never fails.
    if (query.isEmpty())
        return qint64(0);
    if (auto checked = CheckSearchText(query.text); !checked)
        return checked.error();
    // Only the condition is spliced into the SQL; every searched value travels as a parameter.
    const auto n = db.scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE ") + query.condition, query.params);
    if (!n)
        return engineError(db.lastError());
    return n->toLongLong();
}

Result<std::vector<qint64>> categoryItemMatches(db::Database &db, qint64 categoryCode, const ItemQuery &query)
{
    std::vector<qint64> codes;
    if (query.isEmpty())
        return codes;
    if (auto checked = CheckSearchText(query.text); !checked)
        return checked.error();
    // The category's index narrows the rows; the match conditions run on those only.
    auto rs = db.openRecordset(
        QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? AND (%1) ORDER BY Code").arg(query.condition),
        QVariantList{categoryCode} + query.params, db::RecordsetType::Snapshot);
    if (!rs)
        return engineError(db.lastError());
    // A negative record count is clamped to 0 before the size_t conversion.
    codes.reserve(size_t(std::max(0, rs->recordCount())));
    for (; !rs->eof(); rs->moveNext())
        codes.push_back(rs->value(0).toLongLong());
    return codes;
}

Result<bool> startItemSearch(db::Database &db, db::Recordset &rsItem, const ItemQuery &query, ItemSearchState &state)
{
    // Reset before any early return, so on failure or no match both counts are 0 and the new query
    // is kept.
    state = ItemSearchState{query, 0, 0};
    if (query.isEmpty())
        return false;
    if (auto checked = CheckSearchText(query.text); !checked)
        return checked.error();
    // Requeried before the count and the find, so both run over the same current rows.
    if (!rsItem.requery())
        return engineError(rsItem.lastError());
    const auto count = countItemMatches(db, query);
    if (!count)
        return count.error();
    if (!rsItem.findFirst(query.condition, query.params))
        return engineError(rsItem.lastError());
    if (rsItem.noMatch())
        return false;
    state.hitCount = count.value();
    // Positions are 1-based; 0 stays for "no current match".
    state.hitIndex = 1;
    return true;
}

namespace {

// direction is +1 or -1. hitIndex moves by it only after a find that matched, for example 3
// stepping back to 2. It is not checked against hitCount.
Result<bool> step(db::Recordset &rsItem, ItemSearchState &state, int direction)
{
    if (state.query.isEmpty())
        return false;
    const bool ran = direction > 0 ? rsItem.findNext(state.query.condition, state.query.params)
                                   : rsItem.findPrevious(state.query.condition, state.query.params);
    if (!ran)
        return engineError(rsItem.lastError());
    if (rsItem.noMatch())
        return false;
    state.hitIndex += direction;
    return true;
}

} // namespace

Result<bool> nextItemMatch(db::Recordset &rsItem, ItemSearchState &state)
{
    return step(rsItem, state, 1);
}

Result<bool> previousItemMatch(db::Recordset &rsItem, ItemSearchState &state)
{
    return step(rsItem, state, -1);
}

} // namespace kv::catalogue
