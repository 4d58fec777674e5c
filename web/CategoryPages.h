#pragma once

// The pages of one category: its pages of a fixed number of items, chained
// by previous and next links, each with the category's picture; for each
// item its two pictures and its own page filled from "showfull.html"; and
// two search entries per item added to the site's search script. The pages
// carry records for the site's own scripts (product, category, dropdownitem,
// mydropdown, displaycategory in index.html), which draw them.
//
// Record strings are HTML fragments (escaped text; item and category details
// keep their line breaks as <BR>) written as JavaScript string literals
// (web/Escape.h), so no name can break a page or search.js.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "web/ItemPictures.h"
#include "web/SitePictures.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace kv::web {

// The category row the run stands on.
struct SiteCategory {
    int code = 0;
    QString name, details;               // CategoryName, CategoryDetails
    QString logoImage;                   // LogoImage: a picture file, or empty
    QByteArray logoBytes;                // Logo, when LogoImage is the stored-picture marker
    QString keywords, description, title; // HTMLPageKeywords, HTMLPageDesc, HTMLPageTitle
};

// The categories of a catalogue in the database's order.
Result<std::vector<SiteCategory>> ReadSiteCategories(db::Database &db, int catalogCode);

// "0000042": a code in at least seven digits.
QString Code7(qint64 code);

// What the category pages need of the run, shared by every category.
struct CategoryPagesRun {
    QString siteFolder;
    QString showFullTemplate;     // the text of the data folder's showfull.html
    QString defaultPicture;       // the data folder's images/noitemimage.jpg
    int itemsPerPage = 10;        // 1 or more (ItemsPerPage)
    QString *searchScript = nullptr; // entries are appended
    QStringList *failures = nullptr; // pictures that could not be made, one line each
    // Items done in this category and its item count, after each item.
    std::function<void(int done, int total)> itemProgress;
    const std::atomic<bool> *cancel = nullptr; // checked between items
    // Worker threads making the item pictures while the pages are built; 1
    // makes them in turn on the calling thread. The files are the same.
    int pictureThreads = DefaultPictureThreads();
};

struct CategoryPagesDone {
    int pages = 0;
    int items = 0;
};

// Writes the category's pages, pictures, item pages and search entries.
// Fails naming the step on a page or file that cannot be written; a cancel
// is the error kErrSiteCancelled (web/SiteRun.h).
Result<CategoryPagesDone> PrepareCtgHTML(db::Database &db, const SiteCategory &category, CategoryPagesRun &run);

} // namespace kv::web
