/*
 * Runs the idle show of the banner strip. DatabaseShowSource reads the catalogue list, a
 * catalogue's item codes and one item through snapshot recordsets. LoadShowPicture turns a
 * PictureSource into an image; a stored field is written to a temporary file, loaded and deleted.
 * IdleShow keeps the catalogue list, the current catalogue's index and the open catalogue's item
 * codes with the next index. Each step() moves one place: a catalogue frame, one frame per item,
 * an ItemsClosed frame, then the next catalogue, wrapping after the last. load() must run first;
 * until it succeeds, step() only returns StopTimer.
 */
#include "viewer/logic/IdleShow.h"

#include "viewer/logic/StoredPictures.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Schema.h"

namespace kv::viewer {

// Columns 0 to 3 follow the SELECT order; a Null path comes out of toString() as an empty string.
Result<std::vector<ShowCatalogue>> DatabaseShowSource::catalogues()
{
    auto rs = m_db.openRecordset(QStringLiteral("SELECT Code, catalogname, LogoImage, bannerimage FROM CatalogMaster"),
                                 {}, db::RecordsetType::Snapshot);
    if (!rs)
        return m_db.lastError();
    std::vector<ShowCatalogue> list;
    // The count is checked first, so an empty table returns an empty list without calling
    // moveFirst().
    if (rs->recordCount() > 0)
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            list.push_back({rs->value(0).toLongLong(), rs->value(1).toString(), rs->value(2).toString(),
                            rs->value(3).toString()});
    return list;
}

Result<std::vector<qint64>> DatabaseShowSource::itemsOf(qint64 catalogCode)
{
    auto rs = m_db.openRecordset(
        QStringLiteral("SELECT ItemMaster.Code FROM CatalogMaster INNER JOIN (CategoryMaster INNER JOIN ItemMaster "
                       "ON CategoryMaster.Code = ItemMaster.CategoryCode) ON CatalogMaster.Code = "
                       "CategoryMaster.CatalogCode WHERE CatalogMaster.Code = ?"),
        {catalogCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return m_db.lastError();
    std::vector<qint64> codes;
    codes.reserve(size_t(rs->recordCount()));
    if (rs->recordCount() > 0)
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            codes.push_back(rs->value(0).toLongLong());
    return codes;
}

// The inner join also yields no row when the item's category row is missing. Both cases return an
// empty optional, not an error.
Result<std::optional<ShowItem>> DatabaseShowSource::item(qint64 itemCode)
{
    auto rs = m_db.openRecordset(
        QStringLiteral("SELECT ItemMaster.Code, ItemMaster.ItemName, CategoryMaster.CategoryName, "
                       "ItemMaster.imgoption, ItemMaster.imagefile FROM CategoryMaster INNER JOIN ItemMaster "
                       "ON CategoryMaster.Code = ItemMaster.CategoryCode WHERE ItemMaster.Code = ?"),
        {itemCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return m_db.lastError();
    if (rs->recordCount() == 0)
        return std::optional<ShowItem>();
    rs->moveFirst();
    return std::optional<ShowItem>(ShowItem{rs->value(0).toLongLong(), rs->value(1).toString(),
                                            rs->value(2).toString(), rs->value(3).toInt(), rs->value(4).toString()});
}

// File and Nothing sources never touch the database. The three stored kinds differ only in the SQL
// and field chosen in the switch.
Result<QImage> LoadShowPicture(db::Database &db, const PictureSource &source, const QString &tempFolder)
{
    const char *sql = nullptr;
    const char *field = nullptr;
    switch (source.from) {
    case PictureFrom::Nothing:
        return QImage();
    case PictureFrom::File:
        return PictureOfFile(source.path);
    case PictureFrom::CatalogueLogo:
        sql = "SELECT Logo FROM CatalogMaster WHERE Code = ?";
        field = "Logo";
        break;
    case PictureFrom::CatalogueBanner:
        sql = "SELECT Banner FROM CatalogMaster WHERE Code = ?";
        field = "Banner";
        break;
    case PictureFrom::ItemImage:
        sql = "SELECT Image FROM ItemMaster WHERE Code = ?";
        field = "Image";
        break;
    }
    // The source's code is bound as the only parameter of the chosen query.
    auto rs = db.openRecordset(QString::fromLatin1(sql), {source.code}, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->recordCount() == 0)
        return QImage();
    rs->moveFirst();
    // A failed extraction is passed on as the error. An empty result, with no file written, gives
    // a null image just below.
    auto file = ExtractFieldToFile(*rs, QString::fromLatin1(field), tempFolder, QStringLiteral("ItemViewTemp1.jpg"));
    if (!file)
        return file.error();
    if (!file.value())
        return QImage();
    QImage picture = PictureOfFile(*file.value());
    // The delete's result is ignored: the image has already been loaded, so a leftover temporary
    // file does not fail the load.
    static_cast<void>(DeleteFileIfExists(*file.value()));
    return picture;
}

IdleShow::IdleShow(IdleShowSource &source) : m_source(source) {}

// On failure the list is emptied, so the next step() returns StopTimer whatever position was kept.
// On success the show goes back to before the first catalogue.
Result<void> IdleShow::load()
{
    auto list = m_source.catalogues();
    if (!list) {
        m_catalogues.clear();
        return list.error();
    }
    m_catalogues = std::move(list).value();
    m_current = -1;
    m_items.reset();
    return {};
}

// The flag is cleared through the reference, so only activity since the last start tick pauses the
// step timer.
bool IdleShow::StartTick(bool &userActivity)
{
    if (userActivity) {
        userActivity = false;
        return false;
    }
    return true;
}

PictureSource IdleShow::logoOf(const ShowCatalogue &catalogue) const
{
    // The marker string means the logo lives in CatalogMaster.Logo. Any other text is taken as a
    // file path, with blanks trimmed.
    if (catalogue.logoImage == catalogue::kStoredPictureMarker)
        return {PictureFrom::CatalogueLogo, QString(), catalogue.code};
    return {PictureFrom::File, catalogue.logoImage.trimmed(), 0};
}

// With two catalogues of two items each, the steps give Catalogue, Item, Item, ItemsClosed,
// Catalogue, Item, Item, ItemsClosed, then the first catalogue again.
Result<ShowFrame> IdleShow::step(bool userActivity, qint64 currentCatalogCode)
{
    ShowFrame frame;
    // This check comes first, so an empty list stops the timer even while there is activity.
    if (m_catalogues.empty()) {
        frame.kind = ShowFrame::Kind::StopTimer;
        return frame;
    }
    // A default frame has kind Nothing, and no member changes, so the show resumes exactly where
    // it paused.
    if (userActivity || currentCatalogCode != 0)
        return frame;

    // The next step finds no open items and moves on to the next catalogue.
    if (m_items && m_next >= m_items->size()) {
        m_items.reset();
        frame.kind = ShowFrame::Kind::ItemsClosed;
        return frame;
    }

    if (m_items) {
        const ShowCatalogue &catalogue = m_catalogues[size_t(m_current)];
        const qint64 code = (*m_items)[m_next];
        auto item = m_source.item(code);
        // m_next is advanced only after a successful read, so a failed item is tried again on the
        // next tick.
        if (!item)
            return item.error();
        ++m_next;
        frame.kind = ShowFrame::Kind::Item;
        frame.logo = logoOf(catalogue);
        frame.header = catalogue.name;
        // An item that is gone still gives an Item frame with the catalogue's logo and name, but
        // no banner and an empty header1.
        if (item.value()) {
            const ShowItem &shown = *item.value();
            // imgOption 1 reads the stored ItemMaster.Image; any other value shows the item's
            // image file path.
            frame.banner = shown.imgOption == 1 ? PictureSource{PictureFrom::ItemImage, QString(), shown.code}
                                                : PictureSource{PictureFrom::File, shown.imageFile, 0};
            // For example, category "Tools" and item "Hammer" give "Tools  -  Hammer".
            frame.header1 = shown.categoryName + QStringLiteral("  -  ") + shown.itemName;
        }
        return frame;
    }

    // The next catalogue, and after the last the first again.
    const int next = (m_current + 1) % int(m_catalogues.size());
    const ShowCatalogue &catalogue = m_catalogues[size_t(next)];
    auto items = m_source.itemsOf(catalogue.code);
    if (!items)
        return items.error();
    m_current = next;
    frame.kind = ShowFrame::Kind::Catalogue;
    frame.logo = logoOf(catalogue);
    frame.banner = catalogue.bannerImage == catalogue::kStoredPictureMarker
                       ? PictureSource{PictureFrom::CatalogueBanner, QString(), catalogue.code}
                       : PictureSource{PictureFrom::File, catalogue.bannerImage, 0};
    frame.header = catalogue.name;
    // A catalogue without items opens no list, so the next step goes straight to the next
    // catalogue with no ItemsClosed frame.
    if (items.value().empty())
        m_items.reset();
    else
        m_items = std::move(items).value();
    m_next = 0;
    return frame;
}

} // namespace kv::viewer
