/*
 * Reads a category's print settings and its catalogue's company lines, works out the print
 * dialog's option states, and lays out the chosen document on the print engine. GetValues fills a
 * PrintValues, and the option functions and CataloguePrint read it. CataloguePrint::Print counts
 * the items for progress, then either prints one category in a document of its own or calls
 * PrintCatalog, which prints every category and an optional contents page. PrintCategory walks the
 * item rows, calls PrintItem for each and PrintHeader at each new page. It leaves the header's
 * category name and the item box height in members that PrintHeader and PrintItem then read.
 * PrintConnection picks, before the work starts, which connection the worker reads through.
 */
#include "viewer/print/CataloguePrint.h"

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/Numbers.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/PrintSettings.h"
#include "platform/text/ShownText.h"
#include "viewer/print/PrintTexts.h"

namespace kv::viewer {

namespace {

// Both queries select every column. PrintCategory and PrintItem read Code, ItemName, PartNo,
// Price, imgoption, Image, imagefile, ItemDetails and itemtext from the item rows; PrintCatalog
// reads Code and CategoryName from the category rows.
const QString kItemsOfCategory = QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?");
const QString kCategoriesOfCatalogue = QStringLiteral("SELECT * FROM CategoryMaster WHERE CatalogCode = ?");

// An item block's picture box, in twips.
constexpr double kPictureWidth = 2000;
constexpr double kPictureHeight = 1320;
// The room the item number and price line may take below the picture.
constexpr double kPriceLineBox = 720;

// Falls back to a generic engine error when the database recorded none, so a failed read never
// returns an empty error.
Error readError(const db::Database &db)
{
    return db.lastError() ? db.lastError() : Error{db::ErrEngine, QStringLiteral("The catalogue could not be read.")};
}

// An empty scalar result counts as a failed read. Otherwise the value is taken as a 64-bit count.
Result<qint64> countOf(db::Database &db, const QString &sql, qint64 code)
{
    const auto count = db.scalar(sql, {code});
    if (!count)
        return readError(db);
    return count->toLongLong();
}

// Only the size and the side margins are copied; the other PageSetup fields keep their defaults.
print::PageSetup pageOf(const print::PrintEngine &vp)
{
    print::PageSetup page;
    page.width = vp.PageWidth();
    page.height = vp.PageHeight();
    page.marginLeft = vp.MarginLeft();
    page.marginRight = vp.MarginRight();
    return page;
}

} // namespace

Result<PrintValues> GetValues(db::Database &db, qint64 categoryCode)
{
    PrintValues v;
    v.categoryCode = categoryCode;
    {
        auto category = db.openRecordset(QStringLiteral("SELECT CategoryName, CatalogCode FROM CategoryMaster WHERE Code = ?"),
                                         {categoryCode}, db::RecordsetType::Snapshot);
        if (!category)
            return readError(db);
        // With no category row, catalogCode stays 0 and the catalogue query below still runs with
        // that code.
        if (!category->eof()) {
            v.categoryName = text::ShownLine(category->text(QStringLiteral("CategoryName")));
            v.catalogCode = category->value(QStringLiteral("CatalogCode")).toLongLong();
            // Text and value reads record failures on the recordset instead of failing at once, so
            // one check after both reads covers them.
            if (category->lastError())
                return category->lastError();
            auto settings = catalogue::ReadCategorySettings(db, int(categoryCode));
            if (!settings)
                return settings.error();
            // With no settings row, the defaults stay: 5 items per page and every contents and
            // whole-catalogue flag false.
            if (settings.value()) {
                const catalogue::CategorySettings &s = *settings.value();
                v.itemsPerPage = catalogue::ItemsPerPage(s.printcitemsperpage);
                v.itemContents = s.printctitle;
                v.priceContents = s.printptitle;
                v.itemAllowWhole = s.printcallowwhole;
                v.priceAllowWhole = s.printpallowwhole;
            }
        }
    }

    auto catalogue = db.openRecordset(QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code = ?"),
                                      {v.catalogCode}, db::RecordsetType::Snapshot);
    if (!catalogue)
        return readError(db);
    if (!catalogue->eof()) {
        v.catalogueName = text::ShownLine(catalogue->text(QStringLiteral("catalogname")));
        if (catalogue->lastError())
            return catalogue->lastError();
        auto company = catalogue::ReadCatalogueCompany(db, int(v.catalogCode), false);
        if (!company)
            return company.error();
        // A missing company prints the prefixes alone, for example "Tel : " with nothing after it.
        const catalogue::CompanyTexts c = company.value().value_or(catalogue::CompanyTexts{});
        v.companyName = text::ShownLine(c.name);
        // Each CR LF pair becomes one blank so the address fits on one paragraph, e.g. "1 High
        // St\r\nTown" becomes "1 High St Town".
        v.addressLine = text::ShownText(c.address).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        v.telephoneLine = QStringLiteral("Tel : ") + text::ShownLine(c.telephone);
        v.faxLine = QStringLiteral("Fax: ") + text::ShownLine(c.fax);
        v.emailLine = QStringLiteral("Email: ") + text::ShownLine(c.email);
        v.internetLine = QStringLiteral("Internet: ") + text::ShownLine(c.internet);
    }
    return v;
}

// State starts from its defaults (WholeCategory, ItemDetails), so with items "Whole Catalogue"
// follows itemAllowWhole. Without items, only the two category scopes are disabled.
PrintOptionsState OptionsAtLoad(bool hasItems, const PrintValues &values)
{
    PrintOptionsState state;
    if (hasItems) {
        state.wholeCatalogueEnabled = values.allowsWholeCatalogue(state.mode);
    } else {
        state.wholeCategoryEnabled = false;
        state.selectedItemsEnabled = false;
    }
    return state;
}

// The enabled flags are left as they are; only the scope and the list change.
PrintOptionsState ChooseScope(PrintOptionsState state, PrintScope scope)
{
    state.scope = scope;
    state.listEnabled = scope == PrintScope::SelectedItems;
    return state;
}

// Example: switching to PriceList with priceAllowWhole false while WholeCatalogue is chosen
// disables that option, moves the scope to WholeCategory and, through ChooseScope, disables the
// list.
PrintOptionsState ChooseMode(PrintOptionsState state, PrintMode mode, const PrintValues &values)
{
    state.mode = mode;
    state.wholeCatalogueEnabled = values.allowsWholeCatalogue(mode);
    if (!state.wholeCatalogueEnabled && state.scope == PrintScope::WholeCatalogue)
        state = ChooseScope(state, PrintScope::WholeCategory);
    return state;
}

QString WholeCatalogueRefusedText()
{
    return QStringLiteral("This catalogue does not allow the whole catalogue to be printed this way.");
}

// Judged from the choice's mode and the values alone, whatever the dialog's enabled flags say.
bool WholeCatalogueRefused(const PrintChoice &choice, const PrintValues &values)
{
    return choice.scope == PrintScope::WholeCatalogue && !values.allowsWholeCatalogue(choice.mode);
}

QString PrintCancelledText()
{
    return QStringLiteral("The print was cancelled.");
}

// ---- CataloguePrint ----------------------------------------------------------

CataloguePrint::CataloguePrint(db::Database &db, print::PrintEngine &engine, PrintValues values, PrintChoice choice,
                               PrintContext context, PrintProgress progress)
    : m_db(db), vp(engine), m_values(std::move(values)), m_choice(std::move(choice)), m_context(std::move(context)),
      m_progress(std::move(progress))
{
    // A number outside 1 to 5 would leave the item boxes without a height.
    m_values.itemsPerPage = catalogue::ItemsPerPage(m_values.itemsPerPage);
    // The price table format is built once from the page at construction, and both PrintHeader and
    // PrintItem reuse it.
    strPriceFormat = PriceFormat(pageOf(vp));
}

CataloguePrint::~CataloguePrint() = default;

// Returns true to go on. Once the engine has stopped, the progress callback is not called again.
bool CataloguePrint::report()
{
    // A document stopped within a layout reports nothing more.
    if (vp.stopped())
        return false;
    if (m_progress)
        m_progress(m_done, m_total);
    return !vp.checkStop();
}

Error CataloguePrint::cancelled() const
{
    return Error{Error::kUnnumbered, PrintCancelledText()};
}

Result<void> CataloguePrint::Print()
{
    m_done = 0;
    // The total is counted before any page is laid out, so the first report already has a
    // denominator. For the whole catalogue it spans every category of the catalogue.
    if (m_choice.scope == PrintScope::WholeCatalogue) {
        auto total = countOf(m_db,
                             QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode IN "
                                            "(SELECT Code FROM CategoryMaster WHERE CatalogCode = ?)"),
                             m_values.catalogCode);
        if (!total)
            return total.error();
        m_total = int(total.value());
        if (!report())
            return cancelled();
        return PrintCatalog();
    }
    // For selected items the total is still every item of the category, matching PrintCategory,
    // which counts each row it passes whether printed or not.
    auto total = countOf(m_db, QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"),
                         m_values.categoryCode);
    if (!total)
        return total.error();
    m_total = int(total.value());
    if (!report())
        return cancelled();
    // A single category starts its document here. PrintCatalog starts its own only after finding a
    // category.
    vp.StartDoc();
    if (auto printed = PrintCategory(m_values.categoryCode, m_values.categoryName); !printed)
        return printed;
    // A stop inside a layout leaves the engine stopped; EndDoc is then skipped and the cancel
    // error returned.
    if (vp.stopped())
        return cancelled();
    vp.EndDoc();
    return {};
}

void CataloguePrint::PrintHeader(bool printCat)
{
    // "Price List" heads only the category pages of a price list. Every header then has the
    // company block, the catalogue line between two rules and, on price-list category pages, the
    // price table's header row.
    const bool priceList = m_choice.mode == PrintMode::PriceList;
    const QString threeBlanks = QStringLiteral("   ");
    if (priceList && printCat) {
        vp.setFontSize(14);
        vp.setFontBold(true);
        vp.setTextAlign(7);
        vp.Paragraph(QStringLiteral("Price List"));
    }
    vp.setFontSize(12);
    vp.setFontBold(true);
    vp.setTextAlign(6);
    vp.Paragraph(QString());
    vp.Paragraph(m_values.companyName);

    vp.setFontBold(false);
    vp.setFontSize(8);
    vp.Paragraph(m_values.addressLine);
    vp.Paragraph(m_values.telephoneLine + threeBlanks + m_values.faxLine);
    vp.Paragraph(m_values.emailLine + threeBlanks + m_values.internetLine);

    // Leaves 100 units of space on each side of a full-width line between the margins.
    const auto rule = [this] {
        vp.setCurrentY(vp.CurrentY() + 100);
        vp.DrawLine(vp.MarginLeft(), vp.CurrentY(), vp.PageWidth() - vp.MarginRight(), vp.CurrentY());
        vp.setCurrentY(vp.CurrentY() + 100);
    };
    rule();
    vp.setFontSize(12);
    vp.setFontBold(true);
    // strHeaderCategory is the one PrintCategory set last; the contents page shows the catalogue
    // name alone.
    vp.Paragraph(printCat ? m_values.catalogueName + QStringLiteral(" - ") + strHeaderCategory : m_values.catalogueName);
    vp.setFontBold(false);
    rule();

    if (priceList && printCat) {
        vp.setFontBold(false);
        vp.setFontSize(10);
        vp.setTextAlign(0);
        const QString blank = QStringLiteral(" ");
        // PrintItem adds its rows with the same format and header, so their columns line up with
        // this one.
        vp.AddTable(strPriceFormat, kPriceHeader, blank, blank, blank);
    }
}

QImage CataloguePrint::itemPicture(db::Recordset &rs)
{
    // A null option means no picture. Option 1 decodes the row's Image bytes, 0 loads the file in
    // imagefile, and any other value gives no picture. An empty image is still handed to
    // DrawPicture.
    const QVariant option = rs.value(QStringLiteral("imgoption"));
    if (option.isNull())
        return {};
    const QSize box = PrintPixels(kPictureWidth, kPictureHeight);
    switch (option.toInt()) {
    case 1:
        // Straight from the row's bytes; a picture many items share is
        // decoded once.
        return m_pictures.stored(rs.value(QStringLiteral("Image")).toByteArray(), box);
    case 0:
        return m_pictures.file(rs.text(QStringLiteral("imagefile")), box);
    default:
        return {};
    }
}

Result<void> CataloguePrint::PrintItem(db::Recordset &rs)
{
    vp.setFontSize(10);
    const QString name = text::ShownLine(rs.text(QStringLiteral("ItemName")));
    const QString partNo = text::ShownLine(rs.text(QStringLiteral("PartNo")));
    // The price is the currency, one blank, then FormatMoney's text, e.g. currency "$" gives "$ "
    // followed by the formatted Price.
    const QString price = m_context.currency + QLatin1Char(' ') + FormatMoney(rs.value(QStringLiteral("Price")).toDouble());
    if (rs.lastError())
        return rs.lastError();

    if (m_choice.mode == PrintMode::PriceList) {
        // A price-list item is a single table row whose cells are split at '|': name, part number,
        // price.
        vp.AddTable(strPriceFormat, kPriceHeader, name + QLatin1Char('|') + partNo + QLatin1Char('|') + price, QVariant(),
                    QVariant(), true);
        return {};
    }

    const QImage picture = itemPicture(rs);
    const QString details = text::ShownText(rs.text(QStringLiteral("ItemDetails")));
    const QString itemText = text::ShownText(rs.text(QStringLiteral("itemtext")));
    if (rs.lastError())
        return rs.lastError();

    vp.setFillColour(QColor(Qt::white));
    vp.setFontBold(true);
    vp.Paragraph(name);
    vp.setFontBold(false);

    // The block's top is kept so that, after the picture and the price line below it, the frame
    // and the details are drawn from the same height.
    double dblItemTop = vp.CurrentY();
    vp.DrawPicture(picture, vp.CurrentX(), vp.CurrentY(), kPictureWidth, kPictureHeight, 10, true);
    vp.setCurrentY(vp.CurrentY() + 1500);
    // The item number and price are drawn in the item's block rather than
    // flowed as a paragraph: below the picture of the last block of a full
    // page there is not always a line's room left above the bottom margin,
    // and a paragraph would then start a page of its own.
    vp.TextBox(TrimBlanks(partNo + QStringLiteral("     ") + price), vp.CurrentX(), vp.CurrentY(),
               vp.PageWidth() - vp.MarginRight() - vp.CurrentX(), kPriceLineBox, true);

    vp.setCurrentY(dblItemTop);
    dblItemTop = vp.CurrentY();
    const double dblItemLeft = vp.CurrentX();
    // The frame starts 2400 right of the block's left and reaches from 100 above the top to 100
    // below the box height.
    vp.DrawRectangle(vp.CurrentX() + 2400, vp.CurrentY() - 100, vp.PageWidth() - 1600,
                     vp.CurrentY() + intItemHeight + 100);

    vp.setCurrentX(dblItemLeft);
    vp.setCurrentY(dblItemTop);
    // Details and item text are separated by one blank line and clipped to the item box height.
    vp.TextBox(details + QStringLiteral("\r\n\r\n") + itemText, vp.CurrentX() + 2500, vp.CurrentY(), vp.PageWidth() - 5700,
               intItemHeight, true);

    vp.setCurrentX(0);
    // Each block takes intItemHeight + 500 down the page: 250 to the separating line and 250 after
    // it.
    vp.setCurrentY(dblItemTop + intItemHeight + 250);
    vp.DrawLine(vp.MarginLeft(), vp.CurrentY(), vp.PageWidth() - vp.MarginRight(), vp.CurrentY());
    vp.setCurrentY(vp.CurrentY() + 250);
    return {};
}

// strHeaderCategory must be set before PrintHeader is called below, or the header shows the
// previous category. intItemHeight is set from the page height and items per page before PrintItem
// reads it.
Result<void> CataloguePrint::PrintCategory(qint64 categoryCode, const QString &headerCategory)
{
    // No order is asked for: the rows come in the order the database gives.
    auto rsItems = m_db.openRecordset(kItemsOfCategory, {categoryCode}, db::RecordsetType::Snapshot);
    if (!rsItems)
        return readError(m_db);
    strHeaderCategory = headerCategory;

    vp.setPageBorder(1);
    vp.setHeaderFooterFont(QStringLiteral("Arial"), 10);
    vp.setFooter(QStringLiteral("||%d"));
    // A category without items prints its header alone.
    PrintHeader(true);
    const int perPage = m_values.itemsPerPage;
    intItemHeight = ItemBoxHeight(vp.PageHeight(), perPage);

    const bool selectedOnly = m_choice.scope == PrintScope::SelectedItems;
    int counter = 0;
    // counter counts printed items only, while m_done counts every row passed. A new page is
    // started only when another row follows a full page, so no empty page trails. Example: perPage
    // 3 with five items gives pages of 3 and 2.
    while (!rsItems->eof()) {
        const qint64 code = rsItems->value(QStringLiteral("Code")).toLongLong();
        if (rsItems->lastError())
            return rsItems->lastError();
        if (!selectedOnly || m_choice.selected.contains(code)) {
            if (auto printed = PrintItem(*rsItems); !printed)
                return printed;
            ++counter;
        }
        ++m_done;
        if (!report())
            return cancelled();
        rsItems->moveNext();
        if (rsItems->eof())
            break;
        if (counter >= perPage) {
            vp.NewPage();
            PrintHeader(true);
            counter = 0;
        }
    }
    return {};
}

Result<void> CataloguePrint::PrintCatalog()
{
    auto rsCategories = m_db.openRecordset(kCategoriesOfCatalogue, {m_values.catalogCode}, db::RecordsetType::Snapshot);
    if (!rsCategories)
        return readError(m_db);
    // Cleared on each run so the accessors show the last whole-catalogue print only.
    m_categoryNames.clear();
    m_categoryPages.clear();
    // Without categories no document is started.
    if (rsCategories->eof())
        return {};

    vp.StartDoc();
    m_categoryNames.reserve(size_t(rsCategories->recordCount()));
    m_categoryPages.reserve(size_t(rsCategories->recordCount()));
    for (;;) {
        const qint64 code = rsCategories->value(QStringLiteral("Code")).toLongLong();
        const QString name = text::ShownLine(rsCategories->text(QStringLiteral("CategoryName")));
        if (rsCategories->lastError())
            return rsCategories->lastError();
        m_categoryNames.push_back(name);
        // The page is taken before the category prints, so it is that category's first page.
        m_categoryPages.push_back(vp.CurrentPage());
        if (auto printed = PrintCategory(code, name); !printed)
            return printed;
        if (vp.stopped())
            return cancelled();
        rsCategories->moveNext();
        if (rsCategories->eof())
            break;
        // Only between categories. The last category is followed by the contents page or the end
        // of the document.
        vp.NewPage();
    }

    // The contents page lists each category's name and first page, one row each, in print order.
    if (m_values.hasContents(m_choice.mode)) {
        vp.NewPage();
        PrintHeader(false);
        vp.Paragraph(QString());
        vp.setTableBorder(7);
        vp.StartTable();
        const QString format = ContentsFormat(pageOf(vp));
        for (size_t n = 0; n < m_categoryNames.size(); ++n)
            vp.AddTable(format, kContentsHeader, m_categoryNames[n] + QLatin1Char('|') + PageNumberText(m_categoryPages[n]),
                        QVariant(), QVariant(), n > 0);
        vp.setTableCell(print::tcFontBold, 0, 0, 0, 2, true);
        vp.setTable(print::tcRowHeight, QStringLiteral("0.25in"));
        vp.setTable(print::tcAlign, 6);
        vp.EndTable();
    }
    if (vp.stopped())
        return cancelled();
    vp.EndDoc();
    return {};
}

// ---- PrintConnection ---------------------------------------------------------

// The layer opens the viewer's connection in the engine's serialized mode, so
// calls on it from two threads are taken one at a time by the engine; what
// the layer's connection object itself keeps (the column lists of the tables
// a recordset reads) is read here, on the window's thread, before the work
// starts, so the worker only finds it. The print's recordsets and their
// statements are its own, and the window's thread meanwhile reads no more
// than the card list's rows and the print dialog's list's names (the print
// dialog is modal).
PrintConnection::PrintConnection(db::Database &main, bool usesKey)
    : m_main(main), m_path(main.path()), m_usesKey(usesKey || main.isKeyed()), m_shared(main.isExclusive())
{
    // Column lists are loaded now only when the worker will share the viewer's connection; the
    // returned lists are discarded, the call only makes the connection keep them.
    if (m_shared) {
        for (const char *table : {"ItemMaster", "CategoryMaster", "CatalogMaster"})
            static_cast<void>(m_main.tableColumns(QLatin1StringView(table)));
    }
}

PrintConnection::~PrintConnection() = default;

// The print's own connection is opened on the first call and reused after that. A failed open
// leaves it unset, so a later call tries again.
Result<db::Database *> PrintConnection::open()
{
    if (m_shared)
        return &m_main;
    if (!m_own) {
        auto opening = OpenCatalogueDatabase(m_path, Sharing::Shared, m_usesKey, Access::ReadOnly, true);
        if (!opening.database)
            return opening.database.error();
        m_own = std::move(opening.database).value();
    }
    return m_own.get();
}

} // namespace kv::viewer
