/*
 * Builds what the explorer shows from database recordsets, with no widget involved. ReadTreeNodes
 * flattens the catalogue and category recordsets into one node list. ChooseTreeSelection then
 * picks the node to select from that list. GetCategorySettings reads the selected category's
 * display settings and writes its thumbnail size back into the image settings. ReadCatalogList
 * runs its own query for one catalogue's categories and leaves it in the scratch recordset.
 */
#include "builder/workspace/explorer/ExplorerModel.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/NodeKeys.h"

#include <QSet>

#include <algorithm>

namespace kv::explorerfill {

TreeContents ReadTreeNodes(db::Recordset &rsCatalog, db::Recordset &rsCategory)
{
    TreeContents tree;
    // Requeried first, so rows added or removed since the last read are seen.
    rsCatalog.requery();
    rsCategory.requery();
    QSet<int> catalogs;
    // The recordCount() guard keeps moveFirst() from running on an empty recordset.
    if (rsCatalog.recordCount() > 0) {
        for (rsCatalog.moveFirst(); !rsCatalog.eof(); rsCatalog.moveNext()) {
            const int code = rsCatalog.value(QStringLiteral("Code")).toInt();
            catalogs.insert(code);
            tree.nodes.push_back({MakeKey(NodeKind::Catalog, code), rsCatalog.text(QStringLiteral("catalogname")), {}});
        }
    }
    // Taken before any category is appended, so nodes[0] to nodes[catalogCount-1] are exactly the
    // catalogues.
    tree.catalogCount = int(tree.nodes.size());
    if (rsCategory.recordCount() > 0) {
        for (rsCategory.moveFirst(); !rsCategory.eof(); rsCategory.moveNext()) {
            const int catalog = rsCategory.value(QStringLiteral("CatalogCode")).toInt();
            // A category whose CatalogCode matches no catalogue read above is only counted, so
            // every category node's parent key names a node in the tree.
            if (!catalogs.contains(catalog)) {
                ++tree.orphanCount;
                continue;
            }
            tree.nodes.push_back({MakeKey(NodeKind::Category, rsCategory.value(QStringLiteral("Code")).toInt()),
                                  rsCategory.text(QStringLiteral("CategoryName")),
                                  MakeKey(NodeKind::Catalog, catalog)});
        }
    }
    return tree;
}

TreeSelection ChooseTreeSelection(const TreeContents &tree, const QString &previousKey, int previousIndex,
                                  bool newCatOrCtg)
{
    const int count = int(tree.nodes.size());
    if (count == 0)
        return {};
    // The key is searched first; only if it is missing is the index clamped. For example, with 5
    // nodes, a vanished key and previous index 7, node 4 is chosen; an index of -1 with a vanished
    // key gives node 0.
    if (!previousKey.isEmpty() || previousIndex >= 0) {
        for (int i = 0; i < count; ++i) {
            if (!previousKey.isEmpty() && tree.nodes[size_t(i)].key == previousKey)
                return {i, true};
        }
        return {std::clamp(previousIndex, 0, count - 1), true};
    }
    if (newCatOrCtg)
        return {count - 1, false};
    // For example, with 3 catalogues this gives index 2; with none it gives index 0, the std::max
    // keeping the result from becoming -1.
    return {std::max(tree.catalogCount, 1) - 1, false};
}

CategorySettings GetCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ImageSettings &images)
{
    CategorySettings settings;
    settings.thumbSize = images.gThumbWidth;
    // When the row is not found, settings keep their defaults, with thumbSize set to the current
    // width. When it is found, the current width is passed to MapCategorySettings as well.
    if (catalogue.rsCategory && catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {selection.gCategoryCode})
        && !catalogue.rsCategory->noMatch())
        settings = MapCategorySettings(catalogue.rsCategory->value(QStringLiteral("thumbsize")),
                                       catalogue.rsCategory->value(QStringLiteral("sortby")),
                                       catalogue.rsCategory->value(QStringLiteral("display")), images.gThumbWidth);
    // Height gets the same value as width, so thumbnails are square.
    images.gThumbWidth = settings.thumbSize;
    images.gThumbHeight = settings.thumbSize;
    return settings;
}

std::vector<ListEntry> ReadCatalogList(OpenCatalogue &s, int catalogCode)
{
    std::vector<ListEntry> entries;
    // Reset before anything else, so the scratch recordset never keeps an earlier query, even on
    // the early return without a database.
    s.rsSpare.reset();
    if (!s.gDB)
        return entries;
    s.rsSpare = s.gDB->openRecordset(QStringLiteral("SELECT * FROM CATEGORYMASTER WHERE CATALOGCODE = ? ORDER BY CODE"),
                                     {catalogCode});
    if (!s.rsSpare || s.rsSpare->recordCount() == 0)
        return entries;
    auto &rs = *s.rsSpare;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        entries.push_back({MakeKey(NodeKind::Category, rs.value(QStringLiteral("Code")).toInt()),
                           rs.text(QStringLiteral("CategoryName")), {}});
    return entries;
}

} // namespace kv::explorerfill
