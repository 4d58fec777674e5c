#pragma once

// The idle show in the main window's banner strip while the catalogue list
// is shown and nobody touches the window: catalogue after catalogue, its
// logo, banner and name, then the pictures of its items one by one with the
// category and item name under the catalogue's. Two timers of 2000 ms drive
// it: the start timer pauses and resumes the step timer by the user's
// activity, and each tick of the step timer is one step here. The steps read
// rows through IdleShowSource and say what to show; the window loads the
// pictures and fits the banner.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace kv::viewer {

// Where a picture of the show comes from.
enum class PictureFrom {
    Nothing,
    File,            // the path in `path`, when a file of that name exists
    CatalogueLogo,   // CatalogMaster.Logo of the catalogue `code`
    CatalogueBanner, // CatalogMaster.Banner of the catalogue `code`
    ItemImage        // ItemMaster.Image of the item `code`
};
struct PictureSource {
    PictureFrom from = PictureFrom::Nothing;
    QString path;
    qint64 code = 0;
    bool operator==(const PictureSource &) const = default;
};

struct ShowCatalogue {
    qint64 code = 0;
    QString name;
    QString logoImage;   // LogoImage, Null as empty
    QString bannerImage; // bannerimage, Null as empty
};
struct ShowItem {
    qint64 code = 0;
    QString itemName;
    QString categoryName;
    int imgOption = 0;
    QString imageFile;
};

// The rows the show reads.
class IdleShowSource
{
public:
    virtual ~IdleShowSource() = default;
    // Every catalogue, in the order the table gives them.
    virtual Result<std::vector<ShowCatalogue>> catalogues() = 0;
    // The codes of a catalogue's items, in the order the database gives them.
    virtual Result<std::vector<qint64>> itemsOf(qint64 catalogCode) = 0;
    // One item with its category's name; nothing when it is gone.
    virtual Result<std::optional<ShowItem>> item(qint64 itemCode) = 0;
};

// The source on the open catalogue file.
class DatabaseShowSource final : public IdleShowSource
{
public:
    explicit DatabaseShowSource(db::Database &db) : m_db(db) {}
    Result<std::vector<ShowCatalogue>> catalogues() override;
    Result<std::vector<qint64>> itemsOf(qint64 catalogCode) override;
    Result<std::optional<ShowItem>> item(qint64 itemCode) override;

private:
    db::Database &m_db;
};

// The picture a source names, a stored one taken out through the file
// "ItemViewTemp1.jpg" in the temporary folder and deleted at once; null when
// there is none that can be shown (a missing file, "[No Image]", an empty
// field). A failed read of the row is the error.
Result<QImage> LoadShowPicture(db::Database &db, const PictureSource &source, const QString &tempFolder);

// What one step shows.
struct ShowFrame {
    enum class Kind {
        Nothing,     // the step changed nothing
        StopTimer,   // no catalogue at all: the step timer stops
        ItemsClosed, // a catalogue's items ended; the last picture stays
        Catalogue,   // a catalogue's logo, banner and name
        Item         // an item's picture and names under the catalogue's logo
    };
    Kind kind = Kind::Nothing;
    PictureSource logo;
    PictureSource banner;
    QString header;
    QString header1;
};

class IdleShow
{
public:
    // The show stands before the first catalogue.
    explicit IdleShow(IdleShowSource &source);
    // Reads the catalogue list; a failure leaves the show without catalogues.
    Result<void> load();

    // A tick of the start timer: activity since the last tick stops the step
    // timer and is forgotten; otherwise the step timer runs. The value is
    // whether the step timer runs after the tick.
    static bool StartTick(bool &userActivity);

    // A tick of the step timer. It does nothing while there was activity or
    // while a catalogue is open (currentCatalogCode not 0), and then keeps
    // its place. A failed read is the error; the show stays where it was.
    Result<ShowFrame> step(bool userActivity, qint64 currentCatalogCode);

    // Where the show stands, for tests: the catalogue's index (-1 before the
    // first) and the next item's index while a catalogue's items are open.
    int catalogueIndex() const { return m_current; }
    std::optional<size_t> nextItem() const
    {
        return m_items ? std::optional<size_t>(m_next) : std::nullopt;
    }

private:
    PictureSource logoOf(const ShowCatalogue &catalogue) const;

    IdleShowSource &m_source;
    std::vector<ShowCatalogue> m_catalogues;
    int m_current = -1;
    std::optional<std::vector<qint64>> m_items;
    size_t m_next = 0;
};

} // namespace kv::viewer
