/*
 * Builds small catalogue databases for tests: a keyed template, a file laid out as older versions
 * wrote it with its labels, and single rows that carry only the fields a test names. Each add
 * function runs one parameterised statement through insert(), which turns a failed statement into
 * code 0, so callers check for 0 rather than for an error. markUpTexts puts a prefix on the shown
 * text columns of eleven tables, one UPDATE per table, after it makes sure a company row exists.
 * Setup failures in makeTemplate and makeOldFormatFile end the test program with qFatal instead of
 * returning.
 */
#include "catalogue-db/testsupport/Fixtures.h"

#include <QDir>

#include "platform/testsupport/Results.h"

#include "platform/AppPaths.h"
#include "catalogue-db/Schema.h"
#include "platform/db/DatabaseKey.h"

#include <QDir>
#include <QFile>

namespace kv::test {

QString makeTemplate(const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    // The template is created with the program's database key, and any failure ends the test
    // program with the error's description.
    if (const auto made = catalogue::createTemplateDatabase(path, db::databaseKey()); !made)
        qFatal("cannot write template %s: %s", qPrintable(path), qPrintable(made.error().description));
    return path;
}

void useFolder(const QString &folder)
{
    // Both folders point at the same place, so resources and the database are looked up in
    // `folder` alike.
    AppPaths::setProgramFolder(folder);
    AppPaths::setDataFolder(folder);
}

QString makeOldFormatFile(const QString &folder, bool partNumber, bool otherDiscount, int catalogues, bool keyed)
{
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    // Any file left from an earlier call is removed first, so the new database does not meet it.
    QFile::remove(path);
    db::Error error;
    // `keyed` chooses between the program's key and an empty one.
    auto db = kv::test::take(db::Database::create(path, keyed ? db::databaseKey() : QByteArray()), &error);
    if (!db || !catalogue::createSchema(*db))
        qFatal("fixture");
    // The label is a copy made on each pass, so renaming "Item No" to "Part Number" changes only
    // the inserted row and not the schema's list.
    for (QString label : catalogue::orderLabelNames()) {
        if (label == QLatin1String("Item No") && partNumber)
            label = QStringLiteral("Part Number");
        if (label == QLatin1String("Other Discount") && !otherDiscount)
            continue;
        if (!db->execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {label}))
            qFatal("fixture");
    }
    // Each catalogue gets one OrderLabel row per LabelMaster row, so with partNumber set every
    // catalogue carries "Part Number"; catalogues = 2 gives "Cat 0" and "Cat 1".
    for (int i = 0; i < catalogues; ++i) {
        const int code = addCatalog(*db, QStringLiteral("Cat %1").arg(i));
        if (!db->execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                        "SELECT ?, LabelName, LabelName FROM LabelMaster"),
                         {code}))
            qFatal("fixture");
    }
    return path;
}

std::unique_ptr<db::Database> openKeyed(const QString &path, bool exclusive)
{
    // Opens with the program's key; `exclusive` is passed through unchanged.
    auto database = db::Database::open(path, db::OpenOptions{exclusive, false, db::databaseKey()});
    if (!database) {
        qWarning("cannot open %s: %s", qPrintable(path), qPrintable(database.error().description));
        return nullptr;
    }
    return std::move(database).value();
}

namespace {
int insert(db::Database &db, const QString &sql, const QVariantList &params)
{
    // Returns the rowid of the row just inserted, narrowed to int, or 0 when the statement failed.
    return db.execute(sql, params) ? int(db.lastInsertRowId()) : 0;
}
} // namespace

int addCatalog(db::Database &db, const QString &name)
{
    // Banner and logo get a single space rather than staying empty.
    return insert(db, QStringLiteral("INSERT INTO CatalogMaster (catalogname, bannerimage, LogoImage) VALUES (?, ' ', ' ')"),
                  {name});
}

int addCategory(db::Database &db, int catalogCode, const QString &name)
{
    // Only the catalogue code, the name and a thumbsize of 1 are set; the other columns keep their
    // schema defaults.
    return insert(db, QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName, thumbsize) VALUES (?, ?, 1)"),
                  {catalogCode, name});
}

int addItem(db::Database &db, int categoryCode, const QString &name, double price, const QString &partNo)
{
    return insert(db, QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price, PartNo) VALUES (?, ?, ?, ?)"),
                  {categoryCode, name, price, partNo});
}

bool addOrderLabels(db::Database &db, int catalogCode)
{
    // ORDER BY rowid copies the master labels in the order they were inserted; the web labels are
    // copied only when the first copy succeeded, because && stops at the first failure.
    return db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                     "SELECT ?, LabelName, LabelName FROM LabelMaster ORDER BY rowid"),
                      {catalogCode})
           && db.execute(QStringLiteral("INSERT INTO WebOrderLabel (CatalogCode, LabelName, DefaultName) "
                                        "SELECT ?, LabelName, LabelName FROM WebLabelMaster ORDER BY rowid"),
                         {catalogCode});
}

bool addOrderChoices(db::Database &db, int catalogCode, int itemCode)
{
    // The scheme and the set are inserted first so that their codes can be linked to the item; a 0
    // from either stops the chain below before any update runs.
    const int scheme = insert(db, QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, "
                                                 "DisplayAsPrice, To0, To1, Disc0, Disc1) "
                                                 "VALUES ('Bulk', 'Buy more', 0, '10', '+', 5, 10)"),
                              {});
    const int set = insert(db, QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Size', 'Pick a size')"),
                           {});
    return scheme > 0 && set > 0
           && db.execute(QStringLiteral("UPDATE ItemMaster SET Discount = ? WHERE Code = ?"), {scheme, itemCode})
           && db.execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, 'Small'), (?, 'Large')"),
                         {set, set})
           && db.execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {itemCode, set})
           && db.execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, 'Post')"), {catalogCode})
           && db.execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, 'Cash')"),
                         {catalogCode});
}

bool markUpTexts(db::Database &db, const QString &markup)
{
    // Each entry pairs a table with its text columns separated by ", "; the split below matches
    // that exact separator, so any other spacing would produce wrong column names.
    static const std::pair<const char *, const char *> shown[] = {
        {"CatalogMaster", "catalogname, compname, address, telephone, fax, email, internetaddress, EmailAddress, "
                          "EmailSubject, Emailtext, OFTitle, Terms, HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords"},
        {"CategoryMaster", "CategoryName, CategoryDetails, HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords"},
        {"ItemMaster", "ItemName, ItemDetails, itemtext, PartNo, mmaudiobuttonlabel, mmvideobuttonlabel, "
                       "HTMLPageTitle, HTMLPageDesc, HTMLPageKeywords"},
        {"CompanyDefault", "Name, address, telephone, fax, email, internet, Title1, Title2, SetupCompany, PGName, "
                           "pgitemname"},
        {"DiscountMaster", "DiscountName, DiscountLabel"},
        {"OrderLabel", "LabelName"},
        {"WebOrderLabel", "LabelName"},
        {"PaymentChoices", "Name"},
        {"ShipChoices", "Name"},
        {"SetMaster", "SetName, SetLabel"},
        {"SetDetail", "SetElement"},
    };
    // A template without a company row gets one, so the company's texts are there.
    if (!db.execute(QStringLiteral("INSERT INTO CompanyDefault (Name) SELECT '' "
                                   "WHERE NOT EXISTS (SELECT * FROM CompanyDefault)")))
        return false;
    // For markup "[x]" and a column Name holding "Cap", each assignment becomes Name = ?1 ||
    // IFNULL(Name, ''), which gives "[x]Cap"; a NULL column becomes just "[x]". ?1 lets one bound
    // value serve every column.
    for (const auto &[table, columns] : shown) {
        QStringList sets;
        for (const QString &column : QString::fromLatin1(columns).split(QStringLiteral(", ")))
            sets << QStringLiteral("%1 = ?1 || IFNULL(%1, '')").arg(column);
        // One UPDATE per table changes every row of that table; the first table that fails stops
        // the loop, and tables already updated stay changed.
        if (!db.execute(QStringLiteral("UPDATE %1 SET %2").arg(QLatin1String(table), sets.join(QStringLiteral(", "))),
                        {markup}))
            return false;
    }
    return true;
}

QVariant fieldOf(db::Database &db, const QString &table, const QString &field, int code)
{
    // The table and field are spliced into the SQL text and only the code is bound; a failed read
    // gives "?".
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?").arg(field, table), {code})
        .value_or(QVariant(QStringLiteral("?")));
}

bool setFieldOf(db::Database &db, const QString &table, const QString &field, const QVariant &value, int code)
{
    // Splices the table and field like fieldOf; the value and the code are bound in that order.
    return db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Code = ?").arg(table, field), {value, code});
}

} // namespace kv::test
