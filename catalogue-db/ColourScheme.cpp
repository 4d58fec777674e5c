/*
 * Reads one row of the Colors table into a 24-value scheme. ColourFieldNames gives the column list
 * in the table's own order. ReadColourScheme builds its SELECT from that list, so the value at
 * index i of the result belongs to the name at index i.
 */
#include "catalogue-db/ColourScheme.h"

namespace kv::colours {

const QStringList &ColourFieldNames()
{
    // A function-local static is built once, on the first call, so every caller shares the same
    // list and the returned reference stays valid.
    static const QStringList names{
        QStringLiteral("Header_Back"),          QStringLiteral("Header_CatalogName"),
        QStringLiteral("Header_CategoryName"),  QStringLiteral("SideBar_Back"),
        QStringLiteral("Main_Back"),            QStringLiteral("Main_ItemBack"),
        QStringLiteral("Main_ItemSel"),         QStringLiteral("Footer_Back"),
        QStringLiteral("Footer_Name1"),         QStringLiteral("Footer_Name1S"),
        QStringLiteral("Footer_Name2"),         QStringLiteral("Footer_Name2S"),
        QStringLiteral("View_Back"),            QStringLiteral("View_Font"),
        QStringLiteral("SlideShow_Back"),       QStringLiteral("SlideShow_Font"),
        QStringLiteral("Catalog_Button_Back"),  QStringLiteral("Catalog_Button_Sel"),
        QStringLiteral("Catalog_Button_Text"),  QStringLiteral("Catalog_Button_SelText"),
        QStringLiteral("Category_Button_Back"), QStringLiteral("Category_Button_Sel"),
        QStringLiteral("Category_Button_Text"), QStringLiteral("Category_Button_SelText")};
    return names;
}

Result<std::optional<ColourScheme>> ReadColourScheme(db::Database &db, SchemeRow row)
{
    // The table has no key of its own: its stored order is the order of its rowids.
    const QString sql = QStringLiteral("SELECT %1 FROM Colors ORDER BY rowid %2 LIMIT 1")
                            .arg(ColourFieldNames().join(QStringLiteral(", ")),
                                 row == SchemeRow::InUse ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    auto rs = db.openRecordset(sql, {}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<ColourScheme>();
    ColourScheme scheme{};
    // Values are read by position, which follows ColourFieldNames because the SELECT lists exactly
    // those names. A Null converts to 0.
    for (int i = 0; i < kSchemeSize; ++i)
        scheme[size_t(i)] = rs->value(i).toLongLong();
    return std::optional<ColourScheme>(scheme);
}

} // namespace kv::colours
