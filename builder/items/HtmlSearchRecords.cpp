/*
 * Reads and writes a row's three web search texts on a recordset's current row, with an edit, one
 * value per field and an update, cancelling the edit on any failure.
 */
#include "builder/items/HtmlSearchRecords.h"

#include "platform/db/Database.h"

#include <array>
#include <utility>

namespace kv::items {

namespace {

const QString kTitle = QStringLiteral("HTMLPageTitle");
const QString kDescription = QStringLiteral("HTMLPageDesc");
const QString kKeywords = QStringLiteral("HTMLPageKeywords");

} // namespace

catalogue::WebSearchFields ReadHtmlSearchData(db::Recordset &rs)
{
    // With no current row, an empty set of fields is returned.
    if (!rs.hasCurrent())
        return {};
    return catalogue::WebSearchFieldsOfRow(rs);
}

Result<void> StoreHtmlSearchData(db::Recordset &rs, const catalogue::WebSearchFields &data)
{
    // Prefers the recordset's own error, falls back to the given text, and cancels any edit in
    // progress so the row keeps its values.
    const auto failed = [&rs](const QString &fallback) -> Result<void> {
        Error error = rs.lastError();
        if (!error)
            error = Error{Error::kUnnumbered, fallback};
        if (rs.editMode() != db::EditMode::None)
            rs.cancelUpdate();
        return error;
    };
    // Checked before edit(), so refused texts leave the recordset untouched.
    if (auto checked = catalogue::CheckWebSearchFields(data); !checked)
        return checked;
    if (!rs.hasCurrent())
        return Error{Error::kUnnumbered, QStringLiteral("No current record.")};
    if (!rs.edit())
        return failed(QStringLiteral("The record cannot be edited."));
    const std::array<std::pair<QString, QString>, 3> fields{{{kTitle, data.title.trimmed()},
                                                             {kDescription, data.description.trimmed()},
                                                             {kKeywords, data.keywords.trimmed()}}};
    for (const auto &[field, text] : fields) {
        // QString() would store Null; the empty text is what an empty box stores.
        if (!rs.setValue(field, text.isNull() ? QStringLiteral("") : text))
            return failed(QStringLiteral("The field %1 cannot be written.").arg(field));
    }
    // Only update() writes the row; a failure here also cancels the edit.
    if (!rs.update())
        return failed(QStringLiteral("The record cannot be saved."));
    return {};
}

} // namespace kv::items
