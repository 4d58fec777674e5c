#pragma once

// The print dialog's work without its window: the open category's print
// settings and company lines, the rules of its choices, and the documents it
// builds on the print engine (the open category's items or a selection of
// them, or the whole catalogue with its contents page, as item pages or as a
// price list). Every read takes the database it is given, with bound values,
// so a print can run on a worker thread on a connection of its own.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "platform/printing/PrintEngine.h"
#include "viewer/print/PrintPictures.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kv::viewer {

// The option buttons' indexes.
enum class PrintScope { WholeCatalogue = 0, WholeCategory = 1, SelectedItems = 2 };
enum class PrintMode { ItemDetails = 0, PriceList = 1 };

// What the dialog reads at load from the open category's row and its
// catalogue's row.
struct PrintValues {
    qint64 categoryCode = 0;
    qint64 catalogCode = 0; // 0 when the category's row was not found
    QString categoryName;
    int itemsPerPage = 5; // always 1 to 5
    bool itemContents = false;    // printctitle
    bool priceContents = false;   // printptitle
    bool itemAllowWhole = false;  // printcallowwhole
    bool priceAllowWhole = false; // printpallowwhole
    QString catalogueName;
    QString companyName;
    QString addressLine; // the address, each CR LF pair one blank
    QString telephoneLine; // "Tel : " and the telephone
    QString faxLine;       // "Fax: " ...
    QString emailLine;     // "Email: " ...
    QString internetLine;  // "Internet: " ...

    bool allowsWholeCatalogue(PrintMode mode) const
    {
        return mode == PrintMode::ItemDetails ? itemAllowWhole : priceAllowWhole;
    }
    bool hasContents(PrintMode mode) const { return mode == PrintMode::ItemDetails ? itemContents : priceContents; }
};

// Reads the print settings of the category `categoryCode` and the company
// lines of its catalogue. A category or catalogue that is not there leaves
// the texts empty (and the catalogue code 0); a failed read is the error.
// The texts are clipped as a window shows them (platform/text/ShownText.h).
Result<PrintValues> GetValues(db::Database &db, qint64 categoryCode);

// The dialog's item list is viewer/print/PrintItemList's.

// The enabled and chosen states of the dialog's options and list.
struct PrintOptionsState {
    PrintScope scope = PrintScope::WholeCategory;
    PrintMode mode = PrintMode::ItemDetails;
    bool wholeCatalogueEnabled = true;
    bool wholeCategoryEnabled = true;
    bool selectedItemsEnabled = true;
    bool listEnabled = false;
    bool operator==(const PrintOptionsState &) const = default;
};
// At load: with items, "&Whole Catalogue" is enabled by the chosen mode's
// flag; without, the category and selection scopes are disabled.
PrintOptionsState OptionsAtLoad(bool hasItems, const PrintValues &values);
// A scope chosen: the list is enabled for "&Selected Items" only.
PrintOptionsState ChooseScope(PrintOptionsState state, PrintScope scope);
// A mode chosen: "&Whole Catalogue" is enabled by that mode's flag; when it
// is disabled while chosen, the choice moves to "Whole &Category", so a
// disabled option is never the one chosen.
PrintOptionsState ChooseMode(PrintOptionsState state, PrintMode mode, const PrintValues &values);

// The choice a print is made of.
struct PrintChoice {
    PrintScope scope = PrintScope::WholeCategory;
    PrintMode mode = PrintMode::ItemDetails;
    QSet<qint64> selected; // the codes of the selected list entries
};

// Why Print prints nothing: the whole catalogue chosen while the open
// category's setting for the chosen kind of print forbids it.
QString WholeCatalogueRefusedText();
bool WholeCatalogueRefused(const PrintChoice &choice, const PrintValues &values);

// Reports progress, items done of the total. A print is stopped only
// through the engine's stop check (PrintEngine::setStopCheck), which is
// asked before every line and after every item.
using PrintProgress = std::function<void(int done, int total)>;

// What the prints read besides the database.
struct PrintContext {
    QString currency; // written before every price
};

// The print dialog's operations on one document, in the order and with the
// texts and sizes of the printed pages.
class CataloguePrint
{
public:
    CataloguePrint(db::Database &db, print::PrintEngine &engine, PrintValues values, PrintChoice choice,
                   PrintContext context, PrintProgress progress = {});
    ~CataloguePrint();

    // The Print button's document: the whole catalogue, or the open
    // category's items (all or the selected ones) in a document of its own.
    // A failed read or a stop is the error; a stop's error is
    // PrintCancelledText(). A stop is the engine's stop check
    // (PrintEngine::setStopCheck) saying so, between items or within a
    // layout.
    Result<void> Print();

    // One page header: a category page's (printCat) or the contents page's.
    void PrintHeader(bool printCat = false);
    // The item `rs` stands on, as an item block or a price-list row.
    Result<void> PrintItem(db::Recordset &rs);
    // The items of one category under its header, items per page at most on
    // each page; a category without items prints its header alone.
    Result<void> PrintCategory(qint64 categoryCode, const QString &headerCategory);
    // Every category of the catalogue, each from a new page, then the
    // contents page when the chosen kind of print asks for it. A catalogue
    // without categories starts no document.
    Result<void> PrintCatalog();

    // The first page of each category of the last whole-catalogue print.
    const std::vector<QString> &categoryNames() const { return m_categoryNames; }
    const std::vector<int> &categoryPages() const { return m_categoryPages; }

private:
    bool report();
    Error cancelled() const;
    QImage itemPicture(db::Recordset &rs);

    db::Database &m_db;
    print::PrintEngine &vp;
    PrintValues m_values;
    PrintChoice m_choice;
    PrintContext m_context;
    PrintProgress m_progress;
    QString strHeaderCategory;
    QString strPriceFormat;
    int intItemHeight = 0;
    std::vector<QString> m_categoryNames;
    std::vector<int> m_categoryPages;
    int m_done = 0;
    int m_total = 0;
    PrintPictureCache m_pictures;
};

QString PrintCancelledText();

// The connection a print reads through while it runs on a worker thread. A
// file the viewer shares gets a connection of the print's own, opened
// read-only on the worker; a file the viewer holds exclusively (a CD-ROM, a
// read-only file) cannot be opened a second time, so the print reads through
// the viewer's own connection.
class PrintConnection
{
public:
    // Decided on the window's thread before the work starts. `main` is the
    // viewer's open connection; `usesKey` whether this run opens the file with
    // the key.
    PrintConnection(db::Database &main, bool usesKey);
    ~PrintConnection();
    // On the worker: the connection to read through, opened when it is the
    // print's own.
    Result<db::Database *> open();
    bool sharesMainConnection() const { return m_shared; }

private:
    db::Database &m_main;
    QString m_path;
    bool m_usesKey = false;
    bool m_shared = false;
    std::unique_ptr<db::Database> m_own;
};

} // namespace kv::viewer
