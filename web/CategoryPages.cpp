/*
 * Builds the web pages of one catalogue category from the database. readCategoryData first reads
 * the item rows and the lookups for option sets, their choices and discount schemes, each in one
 * pass. PrepareCtgHTML then walks the items in code order. For each item it appends a JavaScript
 * record to the current category page, writes the item's own page from the showfull template,
 * queues its pictures on an ItemPictureQueue and adds search entries. When a page is full and
 * another item arrives, the category record and a navigation table are appended, the page file is
 * written and a new page starts from the same head. After the last item the final page is written,
 * and the queue is finished so its picture failures reach the run. ReadSiteCategories supplies the
 * SiteCategory rows that a run takes.
 */
#include "web/CategoryPages.h"

#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/Schema.h"
#include "platform/Files.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/text/Tokens.h"
#include "web/PictureFileNames.h"
#include "web/SiteErrors.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kv::web {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
using catalogue::kStoredPictureMarker;

// ---- Texts -----------------------------------------------------------------

// A record string: the stored text as HTML, inside a script's string literal.
QString jsHtml(const QString &text)
{
    // Escaping for HTML first and for JavaScript second means the literal, once the page's script
    // reads it, yields the escaped HTML. The other order would HTML-escape the JavaScript escapes.
    return JsString(HtmlText(text));
}

// Every line break of escaped HTML (CR LF, or a lone CR or LF as texts
// typed elsewhere hold them) replaced by `by`.
QString replaceBreaks(QString html, const QString &by)
{
    // CR LF goes first so that a pair becomes one break: "a\r\nb" gives "a<BR>b", where replacing
    // the lone CR first would give "a<BR><BR>b".
    html.replace(QLatin1String("\r\n"), by);
    html.replace(QLatin1Char('\r'), by);
    html.replace(QLatin1Char('\n'), by);
    return html;
}

// A null price or shipping is written as 0, so the record's argument list never has an empty slot.
QString numberText(const QVariant &value)
{
    return FormatPlainDecimal(value.isNull() ? 0.0 : value.toDouble());
}

// For example, ctg7 "0000042" and page 3 give "0000042_3.html". The previous and next links and
// the search anchors all use this name.
QString pageName(const QString &ctg7, int page)
{
    return ctg7 + QLatin1Char('_') + QString::number(page) + QStringLiteral(".html");
}

// Opens the script function buildcategory. The item records of a page fill it, and closeRecords
// ends it with kMiddle. Keywords and description go into single-quoted attributes and the title
// goes in as text.
QString pageHead(const SiteCategory &category)
{
    QString head;
    head += QLatin1String("<html>\r\n<head>\r\n<META NAME='KeyWords' CONTENT='");
    head += HtmlAttribute(category.keywords);
    head += QLatin1String("'>\r\n<META NAME='description' CONTENT='");
    head += HtmlAttribute(category.description);
    head += QLatin1String("'>\r\n<LINK REL=stylesheet HREF=\"category.css\" TYPE=\"text/css\">\r\n<title>");
    head += HtmlText(category.title);
    head += QLatin1String("</title>\r\n<script language=\"javascript\">\r\nfunction buildcategory(){\r\n"
                          "var products=new Array(), p=0;\r\n");
    return head;
}

// Ends buildcategory and the head. The body then runs it and hands thiscategory to the parent
// frame's displaycategory.
const QLatin1String kMiddle("}\r\n</script>\r\n</head>\r\n<body>\r\n<script language=\"javascript\">\r\n"
                            "buildcategory();\r\nparent.displaycategory(this.document,thiscategory);\r\n</script>");
const QLatin1String kTail("</body></html>\r\n");
// Added only when the category has no items at all.
const QLatin1String kNoItems("<p> There are no Items in this category at present and will be added soon.</p>");

// ---- What the category's items need, read for the whole category ---------

struct ItemRow {
    // The fields follow the SELECT's column order. imgOption, price and shipping stay QVariant so
    // that a null stays visible: a null option gives no picture source, and a null price or
    // shipping prints as 0.
    int code = 0;
    QVariant imgOption;
    QString imageFile;
    int discount = 0;
    QString name, partNo, details, text;
    QVariant price, shipping;
    QString keywords, description, title;
};

// Everything one category's records need, read once. setsOfItem is keyed by item code,
// elementsOfSet by set code and schemes by the item's Discount value, so dropDowns runs no query.
struct CategoryData {
    std::vector<ItemRow> items;
    QHash<int, std::vector<catalogue::ItemSetLink>> setsOfItem;
    QHash<int, QStringList> elementsOfSet;
    QHash<int, catalogue::DiscountScheme> schemes;
};

Error readFailure(const Error &error, const QString &what, const SiteCategory &category)
{
    // Keeps the database's error number, or uses Error::kUnnumbered when the database gave 0.
    return Error{error.number ? error.number : Error::kUnnumbered,
                 QStringLiteral("The %1 of the category \"%2\" could not be read: %3")
                     .arg(what, category.name, error.description)};
}

// Items come in Code order, which is also their page order. The three lookups are read only when
// the category has items, so an empty category costs one query.
Result<CategoryData> readCategoryData(db::Database &db, const SiteCategory &category)
{
    CategoryData data;
    const QVariantList code{category.code};

    auto items = db.openRecordset(
        QStringLiteral("SELECT Code, imgoption, imagefile, Discount, ItemName, PartNo, ItemDetails, itemtext, Price, "
                       "Shipping, HTMLPageKeywords, HTMLPageDesc, HTMLPageTitle FROM ItemMaster "
                       "WHERE CategoryCode = ? ORDER BY Code"),
        code, db::RecordsetType::Snapshot);
    if (!items)
        return readFailure(db.lastError(), QStringLiteral("items"), category);
    // recordCount can be negative. std::max keeps the cast to size_t from turning a negative count
    // into a huge reservation.
    data.items.reserve(std::size_t(std::max(0, items->recordCount())));
    for (; !items->eof(); items->moveNext()) {
        ItemRow row;
        row.code = items->value(0).toInt();
        row.imgOption = items->value(1);
        row.imageFile = items->value(2).toString();
        row.discount = items->value(3).toInt();
        row.name = items->value(4).toString();
        row.partNo = items->value(5).toString();
        row.details = items->value(6).toString();
        row.text = items->value(7).toString();
        row.price = items->value(8);
        row.shipping = items->value(9);
        row.keywords = items->value(10).toString();
        row.description = items->value(11).toString();
        row.title = items->value(12).toString();
        data.items.push_back(std::move(row));
    }
    // With no items, the lookups stay empty and are never consulted.
    if (data.items.empty())
        return data;

    auto sets = catalogue::ItemSetLinksOfCategory(db, category.code);
    if (!sets)
        return readFailure(sets.error(), QStringLiteral("option sets"), category);
    data.setsOfItem = std::move(sets.value());
    auto elements = catalogue::SetElementsOfCategory(db, category.code);
    if (!elements)
        return readFailure(elements.error(), QStringLiteral("option set choices"), category);
    data.elementsOfSet = std::move(elements.value());
    auto schemes = catalogue::DiscountSchemesOfCategory(db, category.code);
    if (!schemes)
        return readFailure(schemes.error(), QStringLiteral("discount schemes"), category);
    data.schemes = std::move(schemes.value());
    return data;
}

// ---- Records ---------------------------------------------------------------

// The choices of the item's option sets and its discount steps; the same
// lines go to the category page and to the item page.
QString dropDowns(const ItemRow &item, const CategoryData &data)
{
    QString out;
    // Each option set that has choices becomes a values array of dropdownitem and one mydropdown
    // named after the set. The discount ladder then adds one more dropdown whose items carry a
    // label and a value.
    const auto sets = data.setsOfItem.constFind(item.code);
    if (sets != data.setsOfItem.constEnd()) {
        for (const catalogue::ItemSetLink &set : *sets) {
            const auto elements = data.elementsOfSet.constFind(set.setCode);
            if (elements == data.elementsOfSet.constEnd() || elements->isEmpty())
                continue; // a set without choices would be an empty list
            out += QLatin1String("var values=new Array(), v=0;\r\n");
            for (const QString &element : *elements) {
                out += QLatin1String(" values[v++]=new parent.dropdownitem(\"");
                out += jsHtml(element);
                out += QLatin1String("\"); \r\n");
            }
            out += QLatin1String("options[o++] = new parent.mydropdown(\"");
            out += jsHtml(set.setName);
            out += QLatin1String("\",values);\r\n");
        }
    }

    // A Discount of 0 or below means no scheme. A code absent from schemes likewise leaves only
    // the option lists.
    if (item.discount <= 0)
        return out;
    const auto scheme = data.schemes.constFind(item.discount);
    if (scheme == data.schemes.constEnd())
        return out;
    // Each step from one above the last bound that is a number (the first
    // from 1) to its own bound; a step whose bound is neither a number nor
    // the open top "+" is left out, and the open top ends the list.
    QString steps;
    std::optional<double> lastBound;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        const QString &to = scheme->ladder.to[std::size_t(i)];
        const bool openTop = to == discount::openTopText();
        // Example: bounds "10", "20", "+" with values 5, 10, 15 give " 1  To 10"/5, "11 To 20"/10
        // and "21 To +"/15, and then the loop stops. A skipped row does not move lastBound, so the
        // next label still starts one above the last numeric bound.
        const std::optional<double> bound = openTop ? std::nullopt : ReadPlainNumber(to);
        if (!openTop && !bound)
            continue;
        // If row 0 is skipped, the first written step takes the other branch, and value_or(0)
        // makes it start from 1 as well.
        const QString label = i == 0 ? QString(QStringLiteral(" 1  To ") + to)
                                     : QString(FormatPlainDecimal(lastBound.value_or(0) + 1) + QStringLiteral(" To ") + to);
        steps += QLatin1String(" values[v++]=new parent.dropdownitem(\"");
        steps += jsHtml(label);
        steps += QLatin1String("\",\"");
        steps += FormatPlainDecimal(scheme->ladder.value[std::size_t(i)].value_or(0.0));
        steps += QLatin1String("\"); \r\n");
        if (openTop)
            break;
        lastBound = bound;
    }
    // A ladder with no usable row adds no empty dropdown.
    if (steps.isEmpty())
        return out;
    out += QLatin1String("var values=new Array(), v=0;\r\n");
    out += steps;
    out += QLatin1String("options[o++] = new parent.mydropdown(\"");
    out += jsHtml(scheme->label);
    // The third argument tells the site's scripts whether to show the step values as a price or as
    // a percentage.
    out += scheme->displayAsPrice ? QLatin1String("\",values,\"price\");\r\n") : QLatin1String("\",values,\"percent\");\r\n");
    return out;
}

// The record lines of one item, built once and used by the category page, the item page and the
// search script.
struct ItemTexts {
    QString page;   // the item's lines in the category page
    QString script; // the item page's product data
    QString searchName, searchText;
};

// The category-page record and the item-page script share the same fields and option lines. The
// category page adds the small picture to myimages and passes shipping after the options; the item
// page has neither. Name, details and text each get a leading space, and apostrophes in the name
// become spaces before escaping.
ItemTexts itemTexts(const ItemRow &item, const QString &itm7, const CategoryData &data)
{
    const QString name = jsHtml(QLatin1Char(' ') + QString(item.name).replace(QLatin1Char('\''), QLatin1Char(' ')));
    const QString detailsHtml = HtmlText(item.details);
    const QString textHtml = HtmlText(item.text);
    const QString details = JsString(QLatin1Char(' ') + replaceBreaks(detailsHtml, QStringLiteral("<BR>")));
    const QString text = JsString(QLatin1Char(' ') + replaceBreaks(textHtml, QStringLiteral("<BR>")));
    const QString partNo = jsHtml(item.partNo);
    const QString options = dropDowns(item, data);

    ItemTexts t;
    // The large picture "./images/NNNNNNN.jpg", then the item page link. The names match
    // ItemPictureFile, which writes the files.
    const QString pictures = QStringLiteral("var myimages=new Array(\"./images/%1.jpg\",\"itm%1.html\"").arg(itm7);
    const QString fields = QStringLiteral("(\"itm%1\",\"").arg(itm7) + partNo + QLatin1String("\",\"") + name
                           + QLatin1String("\",\"") + details + QLatin1String("\",\"") + text
                           + QLatin1String("\",myimages,true,");

    // Reserves room up front, since the record is built by many appends.
    t.page.reserve(512 + options.size() + fields.size());
    t.page += QLatin1String("var options = new Array(), o=0;\r\n");
    t.page += pictures;
    t.page += QStringLiteral(",\"./images/1%1.jpg\");\r\n").arg(itm7);
    t.page += options;
    t.page += QLatin1String("products[p++] = new parent.product");
    t.page += fields;
    t.page += QLatin1String("  ");
    t.page += numberText(item.price);
    t.page += QLatin1String(" ,options,");
    t.page += numberText(item.shipping);
    t.page += QLatin1String(");\r\n\r\n");

    t.script += QLatin1String("var options = new Array(), o=0;\r\n");
    t.script += pictures;
    t.script += QLatin1String(");\r\n");
    t.script += options;
    t.script += QLatin1String("var product = new parent.product");
    t.script += fields;
    t.script += QLatin1String(" ");
    t.script += numberText(item.price);
    t.script += QLatin1String(" ,options);\r\n\r\n");

    t.searchName = jsHtml(QLatin1Char(' ') + item.name);
    // Line breaks become spaces here rather than <BR>, so the search text is one line of plain
    // escaped text.
    t.searchText = JsString(replaceBreaks(detailsHtml, QStringLiteral(" ")) + replaceBreaks(textHtml, QStringLiteral(" ")));
    return t;
}

// The tokens match in any case. Keywords and description are escaped as attribute values and the
// title as element text.
QString itemPage(const QString &showFull, const ItemRow &item, const QString &script)
{
    // One scan: a token-like text in the product data, which holds the
    // item's texts, is never taken for a token of the page.
    return kv::text::ReplaceTokens(showFull, {{QStringLiteral("$$PRODUCTDATA$$"), script, kv::text::Match::AnyCase},
                                    {QStringLiteral("$$KEYWORDS$$"), HtmlAttribute(item.keywords), kv::text::Match::AnyCase},
                                    {QStringLiteral("$$DESCRIPTION$$"), HtmlAttribute(item.description), kv::text::Match::AnyCase},
                                    {QStringLiteral("$$TITLE$$"), HtmlText(item.title), kv::text::Match::AnyCase}});
}

// Maps imgoption to a source. A null or non-numeric option, or any number other than 0, 1 and 2,
// gives None, for which the queue reports a failure and writes the default picture. Option 1 reads
// the Image column now, for this item only, instead of with the category's item rows.
ItemPictureSource pictureSource(db::Database &db, const ItemRow &item, Result<void> *failure, const SiteCategory &category)
{
    ItemPictureSource source;
    bool isNumber = false;
    const int option = item.imgOption.isNull() ? -1 : item.imgOption.toInt(&isNumber);
    switch (isNumber ? option : -1) {
    case 0:
        // An item that names no picture file (or the editor's "no picture"
        // marker) simply has none: it shows the default picture, and nothing
        // is reported, as nothing failed.
        if (const QString file = item.imageFile.trimmed();
            file.isEmpty() || file.compare(catalogue::kNoPictureMarker, Qt::CaseInsensitive) == 0) {
            source.kind = ItemPictureSource::Default;
        } else {
            source.kind = ItemPictureSource::File;
            source.file = item.imageFile;
        }
        break;
    case 1: {
        source.kind = ItemPictureSource::Stored;
        auto rs = db.openRecordset(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {item.code},
                                   db::RecordsetType::Snapshot);
        // The caller stops on *failure. The source still comes back as Stored without bytes.
        if (!rs) {
            *failure = readFailure(db.lastError(), QStringLiteral("item pictures"), category);
            break;
        }
        // A missing row leaves bytes empty, which MakeItemPictures reports as an empty picture.
        if (!rs->eof())
            source.bytes = rs->value(0).toByteArray();
        break;
    }
    case 2:
        source.kind = ItemPictureSource::Default;
        break;
    default:
        source.kind = ItemPictureSource::None;
        break;
    }
    return source;
}

// The category's picture as JPEG bytes at its own size; empty, with a line
// in the failures, when it cannot be made.
QByteArray categoryPicture(const SiteCategory &category, QStringList *failures)
{
    // An empty LogoImage means no picture and adds no failure line. The stored-picture marker,
    // compared case-insensitively, selects logoBytes; any other name is loaded as a file.
    const QString named = category.logoImage.trimmed();
    if (named.isEmpty())
        return {};
    const bool stored = named.compare(kStoredPictureMarker, Qt::CaseInsensitive) == 0;
    Result<QImage> picture = stored ? (category.logoBytes.isEmpty()
                                           ? Result<QImage>(Error{imaging::ErrInvalidPicture,
                                                                  QStringLiteral("no picture is stored")})
                                           : imaging::decodePicture(category.logoBytes))
                                    : imaging::loadPicture(named);
    // Starts as an empty success, so when decoding fails, the error picked below is the picture's
    // and not the encoder's.
    Result<QByteArray> jpeg = QByteArray();
    if (picture) {
        imaging::SaveSettings settings;
        settings.type = imaging::PictureType::Jpeg;
        // The same JPEG settings as the item pictures in web/ItemPictures.cpp.
        settings.jpegLuminance = 25;
        settings.jpegChrominance = 25;
        jpeg = imaging::encodePicture(picture.value(), imaging::PictureType::Jpeg, settings);
    }
    // A decode error takes precedence over an encode error; with neither, the JPEG bytes are
    // returned.
    const Error *error = !picture ? &picture.error() : !jpeg ? &jpeg.error() : nullptr;
    if (!error)
        return jpeg.value();
    if (failures) {
        *failures << QStringLiteral("The picture of the category \"%1\" (%2): %3; its pages show none")
                         .arg(category.name, stored ? QStringLiteral("stored in the category") : named,
                              error->description);
    }
    return {};
}

Result<void> writeSiteFile(const QString &path, const QByteArray &bytes, const QString &what)
{
    // Keeps the write error's number and prefixes the message with what was being written.
    if (auto written = platform::writeFileUnsynced(path, bytes); !written)
        return Error{written.error().number,
                     QStringLiteral("Writing %1 failed: %2").arg(what, written.error().description)};
    return {};
}

} // namespace

QString Code7(qint64 code)
{
    // At least seven digits with zero padding: 42 gives "0000042", and 12345678 stays eight
    // digits.
    return QStringLiteral("%1").arg(code, 7, 10, QLatin1Char('0'));
}

Result<std::vector<SiteCategory>> ReadSiteCategories(db::Database &db, int catalogCode)
{
    // The CASE reads the Logo blob only for rows whose trimmed LogoImage equals the marker in any
    // case. Other rows get null, which becomes an empty logoBytes.
    auto rs = db.openRecordset(
        QStringLiteral("SELECT Code, CategoryName, CategoryDetails, LogoImage, HTMLPageKeywords, HTMLPageDesc, "
                       "HTMLPageTitle, CASE WHEN trim(LogoImage) = ? COLLATE NOCASE THEN Logo END FROM CategoryMaster "
                       "WHERE CatalogCode = ? ORDER BY Code"),
        {kStoredPictureMarker, catalogCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return Error{db.lastError().number ? db.lastError().number : Error::kUnnumbered,
                     QStringLiteral("The categories of the catalogue could not be read: %1")
                         .arg(db.lastError().description)};
    std::vector<SiteCategory> categories;
    for (; !rs->eof(); rs->moveNext()) {
        SiteCategory c;
        c.code = rs->value(0).toInt();
        c.name = rs->value(1).toString();
        c.details = rs->value(2).toString();
        c.logoImage = rs->value(3).toString();
        c.keywords = rs->value(4).toString();
        c.description = rs->value(5).toString();
        c.title = rs->value(6).toString();
        c.logoBytes = rs->value(7).toByteArray();
        categories.push_back(std::move(c));
    }
    return categories;
}

// Example: 23 items at 10 per page give pages 1 and 2 with 10 items each and page 3 with 3, so
// done.pages is 3. Page 1's previous arrow and page 3's next arrow carry no link. With 20 items,
// page 2 ends the run, and no empty third page is made.
Result<CategoryPagesDone> PrepareCtgHTML(db::Database &db, const SiteCategory &category, CategoryPagesRun &run)
{
    auto data = readCategoryData(db, category);
    if (!data)
        return data.error();
    const std::vector<ItemRow> &items = data.value().items;
    const int total = int(items.size());
    // A setting of 0 or below becomes 1, so every page holds at least one item.
    const int perPage = std::max(1, run.itemsPerPage);
    const QString ctg7 = Code7(category.code);
    const QString head = pageHead(category);
    const QString details = JsString(replaceBreaks(HtmlText(category.details), QStringLiteral("<BR>")));
    const QString name = jsHtml(category.name);
    // Made once and written again for each page as images/ctg<ctg7>_<page>.jpg, always with the
    // same bytes.
    const QByteArray picture = categoryPicture(category, run.failures);

    // The queue exists only when there are items, so an empty category neither reads the default
    // picture nor starts threads. pictures is dereferenced only inside the item loop.
    std::optional<ItemPictureQueue> pictures;
    if (total > 0)
        pictures.emplace(run.siteFolder, run.defaultPicture, run.pictureThreads);

    CategoryPagesDone done;
    int page = 1;
    int onPage = 0;
    // text is the current page, from its head through its item records.
    QString text = head;

    // The category record, the picture of page `page` and the middle.
    const auto closeRecords = [&]() -> Result<void> {
        // Stays empty when the category has no picture, so the record then names no picture.
        QString picturePath;
        if (!picture.isEmpty()) {
            picturePath = QStringLiteral("images/ctg%1_%2.jpg").arg(ctg7).arg(page);
            if (auto written = writeSiteFile(run.siteFolder + QLatin1Char('/') + picturePath, picture,
                                             QStringLiteral("the picture of the category \"%1\"").arg(category.name));
                !written)
                return written;
        }
        text += QLatin1String("thiscategory=new parent.category(\"");
        text += name;
        text += QLatin1String("\" ,\"");
        text += details;
        text += QLatin1String("\",\"");
        text += picturePath;
        text += QLatin1String("\",products);\r\n");
        text += kMiddle;
        return {};
    };
    // Appends the tail and writes the page as UTF-8 under its pageName.
    const auto writePage = [&]() -> Result<void> {
        text += kTail;
        ++done.pages;
        return writeSiteFile(run.siteFolder + QLatin1Char('/') + pageName(ctg7, page), text.toUtf8(),
                             QStringLiteral("page %1 of the category \"%2\"").arg(page).arg(category.name));
    };
    // Sets the queue's cancel flag, so items not yet started make no pictures. Leaving the
    // function destroys the queue, whose destructor waits for the workers already running.
    const auto cancelled = [&]() -> Result<CategoryPagesDone> {
        if (pictures)
            pictures->cancel();
        return Error{kErrSiteCancelled, QStringLiteral("The generation of the web site was cancelled.")};
    };

    // Reports 0 of total before the first item, then once after each item.
    if (run.itemProgress)
        run.itemProgress(0, total);
    for (const ItemRow &item : items) {
        if (run.cancel && run.cancel->load())
            return cancelled();
        // A full page is closed only when another item arrives, so the page that the next link
        // names always gets an item.
        if (onPage == perPage) {
            if (auto closed = closeRecords(); !closed)
                return closed.error();
            if (page == 1) {
                text += QLatin1String("<table width=100%><tr><td width=50% align=left>"
                                      "<img src='images/prev.gif' border=0></td>");
            } else {
                text += QLatin1String("<table width=100%><tr><td width=50% align=left><a href='");
                text += pageName(ctg7, page - 1);
                text += QLatin1String("'><img src='images/prev.gif' border=0></a></td>");
            }
            text += QStringLiteral("<td width=50% align=right><a href='") + pageName(ctg7, page + 1)
                    + QStringLiteral("'><img src='images/next.gif' border=0 ></a></td></tr></table>");
            if (auto written = writePage(); !written)
                return written.error();
            // Each page restarts from the same head, which reopens buildcategory.
            text = head;
            ++page;
            onPage = 0;
        }

        const QString itm7 = Code7(item.code);
        // A default-constructed Result<void> is a success; pictureSource overwrites it only when
        // its read fails.
        Result<void> readFailed;
        ItemPictureSource source = pictureSource(db, item, &readFailed, category);
        if (!readFailed)
            return readFailed.error();
        // With worker threads, this can block until the queue has a free place. It also returns a
        // fatal error that an earlier item's pictures left.
        if (auto queued = pictures->add(item.code, item.name, std::move(source)); !queued)
            return queued.error();

        const ItemTexts t = itemTexts(item, itm7, data.value());
        text += t.page;
        if (auto written = writeSiteFile(run.siteFolder + QStringLiteral("/itm") + itm7 + QStringLiteral(".html"),
                                         itemPage(run.showFullTemplate, item, t.script).toUtf8(),
                                         QStringLiteral("the page of the item \"%1\"").arg(item.name));
            !written)
            return written.error();
        // Two search entries per item: its own page, and its anchor on the category page. page is
        // already the page that holds this record, since any page change happened above.
        if (run.searchScript) {
            QString &search = *run.searchScript;
            const std::array<QString, 2> targets = {QString(QStringLiteral("itm") + itm7 + QStringLiteral(".html")),
                                                    QString(pageName(ctg7, page) + QStringLiteral("#itm") + itm7)};
            for (const QString &target : targets) {
                search += QLatin1String("searchme[s++]=new searchthing(\"");
                search += target;
                search += QLatin1String("\",\"");
                search += t.searchName;
                search += QLatin1String("\",\"");
                search += t.searchText;
                search += QLatin1String("\");\r\n");
            }
        }
        ++onPage;
        ++done.items;
        if (run.itemProgress)
            run.itemProgress(done.items, total);
    }

    // Closes the last page. An empty category also gets one page, with an empty products array and
    // the no-items note after kMiddle.
    if (auto closed = closeRecords(); !closed)
        return closed.error();
    if (total == 0)
        text += kNoItems;
    // The last of several pages links back, and its next arrow carries no link.
    if (page > 1) {
        text += QStringLiteral("<table width=100%><tr><td align=left><a href='") + pageName(ctg7, page - 1)
                + QStringLiteral("'><img src='images/prev.gif' border=0></a></td><td align=right>"
                                 "<img src='images/next.gif' border=0></td></tr></table>  ");
    }
    if (auto written = writePage(); !written)
        return written.error();
    // Waits for every picture, appends the failure lines in item order, and returns the first
    // fatal error. By then all the category's pages are already written.
    if (pictures) {
        if (auto finished = pictures->finish(run.failures); !finished)
            return finished.error();
    }
    return done;
}

} // namespace kv::web
