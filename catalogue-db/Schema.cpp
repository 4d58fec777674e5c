/*
 * Builds a new template catalogue database. createTemplateDatabase creates the file with the given
 * key. Inside one transaction it then runs createSchema, which executes each statement of kSchema,
 * and fillTemplateRows, which seeds the two label tables and two colour rows. If any step fails,
 * the transaction is left uncommitted when it goes out of scope, the connection is closed and the
 * file is removed. The name lists are function-local statics built on first use: itemFieldNames
 * follows ItemMaster's column order, and orderLabelNames and webLabelNames supply the rows of
 * LabelMaster and WebLabelMaster.
 */
#include "catalogue-db/Schema.h"

#include <QFile>

namespace kv::catalogue {

namespace {

// Declared types map onto the field types the program tests:
// INTEGER PRIMARY KEY AUTOINCREMENT AutoNumber (codes are never reused),
// INTEGER Long, SMALLINT Integer, DOUBLE Double, BOOLEAN Yes/No (-1/0),
// TEXT Text, CLOB Memo, BLOB Long Binary. Numbers default to 0 and Yes/No to
// False, because rows are often created with only some fields set.
const char *const kSchema = R"SQL(
CREATE TABLE CatalogMaster (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    catalogname TEXT COLLATE NOCASE,
    bannerimage TEXT COLLATE NOCASE,
    Banner BLOB,
    LogoImage TEXT COLLATE NOCASE,
    Logo BLOB,
    allowcopy BOOLEAN DEFAULT 0,
    compname TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    telephone TEXT COLLATE NOCASE,
    fax TEXT COLLATE NOCASE,
    email TEXT COLLATE NOCASE,
    internetaddress TEXT COLLATE NOCASE,
    EmailAddress TEXT COLLATE NOCASE,
    EmailSubject TEXT COLLATE NOCASE,
    Emailtext CLOB COLLATE NOCASE,
    OFTitle TEXT COLLATE NOCASE,
    OFotherrate DOUBLE DEFAULT 0,
    OFTaxesRate DOUBLE DEFAULT 0,
    OFShippingBaseAmt DOUBLE DEFAULT 0,
    Terms CLOB COLLATE NOCASE,
    HTMLPageTitle TEXT COLLATE NOCASE,
    HTMLPageDesc TEXT COLLATE NOCASE,
    HTMLPageKeywords TEXT COLLATE NOCASE
);

CREATE TABLE CategoryMaster (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    CatalogCode INTEGER DEFAULT 0 REFERENCES CatalogMaster(Code) ON DELETE CASCADE,
    CategoryName TEXT COLLATE NOCASE,
    CategoryDetails CLOB COLLATE NOCASE,
    LogoImage TEXT COLLATE NOCASE,
    Logo BLOB,
    Protected BOOLEAN DEFAULT 0,
    Password TEXT COLLATE NOCASE,
    thumbsize SMALLINT DEFAULT 0,
    sortby SMALLINT DEFAULT 0,
    display SMALLINT DEFAULT 0,
    "Order" BOOLEAN DEFAULT 0,
    printborder BOOLEAN DEFAULT 0,
    printctitle BOOLEAN DEFAULT 0,
    printcallowwhole BOOLEAN DEFAULT 0,
    printcitemtext BOOLEAN DEFAULT 0,
    printcitemdetails BOOLEAN DEFAULT 0,
    printcitemsperpage SMALLINT DEFAULT 0,
    printptitle BOOLEAN DEFAULT 0,
    printpallowwhole BOOLEAN DEFAULT 0,
    HTMLPageTitle TEXT COLLATE NOCASE,
    HTMLPageDesc TEXT COLLATE NOCASE,
    HTMLPageKeywords TEXT COLLATE NOCASE
);
CREATE INDEX CategoryMaster_CatalogCode ON CategoryMaster(CatalogCode);

CREATE TABLE ItemMaster (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    catalogcode INTEGER DEFAULT 0,
    CategoryCode INTEGER DEFAULT 0 REFERENCES CategoryMaster(Code) ON DELETE CASCADE,
    ItemName TEXT COLLATE NOCASE,
    ItemDetails CLOB COLLATE NOCASE,
    itemtext CLOB COLLATE NOCASE,
    PartNo TEXT COLLATE NOCASE,
    Price DOUBLE DEFAULT 0,
    imgoption SMALLINT DEFAULT 0,
    imagefile TEXT COLLATE NOCASE,
    DisplayOption SMALLINT DEFAULT 0,
    Shipping DOUBLE DEFAULT 0,
    Discount INTEGER DEFAULT 0,
    HTMLPageTitle TEXT COLLATE NOCASE,
    HTMLPageDesc TEXT COLLATE NOCASE,
    HTMLPageKeywords TEXT COLLATE NOCASE,
    Image BLOB,
    Thumb BLOB,
    mmaudiofilename TEXT COLLATE NOCASE,
    mmaudioType TEXT COLLATE NOCASE,
    Audio BLOB,
    mmaudiobuttonlabel TEXT COLLATE NOCASE,
    mmaudioshowplayer BOOLEAN DEFAULT 0,
    mmvideofilename TEXT COLLATE NOCASE,
    mmvideoType TEXT COLLATE NOCASE,
    Video BLOB,
    mmvideobuttonlabel TEXT COLLATE NOCASE,
    mmvideoshowplayer BOOLEAN DEFAULT 0,
    mmvideofullscreen BOOLEAN DEFAULT 0,
    mminccdrom BOOLEAN DEFAULT 0,
    mminchtml BOOLEAN DEFAULT 0
);
CREATE INDEX ItemMaster_CategoryCode ON ItemMaster(CategoryCode);
CREATE INDEX ItemMaster_CategoryList ON ItemMaster(CategoryCode, ItemName, imagefile);

CREATE TABLE CompanyDefault (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT COLLATE NOCASE,
    address TEXT COLLATE NOCASE,
    telephone TEXT COLLATE NOCASE,
    fax TEXT COLLATE NOCASE,
    email TEXT COLLATE NOCASE,
    internet TEXT COLLATE NOCASE,
    Title1 TEXT COLLATE NOCASE,
    Title2 TEXT COLLATE NOCASE,
    thumbsize SMALLINT DEFAULT 0,
    sortby SMALLINT DEFAULT 0,
    display SMALLINT DEFAULT 0,
    "Order" BOOLEAN DEFAULT 0,
    printborder BOOLEAN DEFAULT 0,
    printctitle BOOLEAN DEFAULT 0,
    printcallowwhole BOOLEAN DEFAULT 0,
    printcitemtext BOOLEAN DEFAULT 0,
    printcitemdetails BOOLEAN DEFAULT 0,
    printcitemsperpage SMALLINT DEFAULT 0,
    printptitle BOOLEAN DEFAULT 0,
    printpallowwhole BOOLEAN DEFAULT 0,
    SetupCompany TEXT COLLATE NOCASE,
    PGName TEXT COLLATE NOCASE,
    pgitemname TEXT COLLATE NOCASE,
    InstallFolder TEXT COLLATE NOCASE,
    LogoImage TEXT COLLATE NOCASE,
    Logo BLOB
);

CREATE TABLE Colors (
    Header_Back INTEGER DEFAULT 0,
    Header_CatalogName INTEGER DEFAULT 0,
    Header_CategoryName INTEGER DEFAULT 0,
    SideBar_Back INTEGER DEFAULT 0,
    Main_Back INTEGER DEFAULT 0,
    Main_ItemBack INTEGER DEFAULT 0,
    Main_ItemSel INTEGER DEFAULT 0,
    Footer_Back INTEGER DEFAULT 0,
    Footer_Name1 INTEGER DEFAULT 0,
    Footer_Name1S INTEGER DEFAULT 0,
    Footer_Name2 INTEGER DEFAULT 0,
    Footer_Name2S INTEGER DEFAULT 0,
    View_Back INTEGER DEFAULT 0,
    View_Font INTEGER DEFAULT 0,
    SlideShow_Back INTEGER DEFAULT 0,
    SlideShow_Font INTEGER DEFAULT 0,
    Catalog_Button_Back INTEGER DEFAULT 0,
    Catalog_Button_Sel INTEGER DEFAULT 0,
    Catalog_Button_Text INTEGER DEFAULT 0,
    Catalog_Button_SelText INTEGER DEFAULT 0,
    Category_Button_Back INTEGER DEFAULT 0,
    Category_Button_Sel INTEGER DEFAULT 0,
    Category_Button_Text INTEGER DEFAULT 0,
    Category_Button_SelText INTEGER DEFAULT 0
);

CREATE TABLE DiscountMaster (
    DiscountCode INTEGER PRIMARY KEY AUTOINCREMENT,
    DiscountName TEXT COLLATE NOCASE,
    DiscountLabel TEXT COLLATE NOCASE,
    DisplayAsPrice BOOLEAN DEFAULT 0,
    To0 TEXT COLLATE NOCASE,
    To1 TEXT COLLATE NOCASE,
    To2 TEXT COLLATE NOCASE,
    To3 TEXT COLLATE NOCASE,
    To4 TEXT COLLATE NOCASE,
    Disc0 DOUBLE DEFAULT 0,
    Disc1 DOUBLE DEFAULT 0,
    Disc2 DOUBLE DEFAULT 0,
    Disc3 DOUBLE DEFAULT 0,
    Disc4 DOUBLE DEFAULT 0
);

CREATE TABLE LabelMaster (LabelName TEXT COLLATE NOCASE);
CREATE TABLE WebLabelMaster (LabelName TEXT COLLATE NOCASE);

CREATE TABLE OrderLabel (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CatalogCode INTEGER DEFAULT 0 REFERENCES CatalogMaster(Code) ON DELETE CASCADE,
    LabelName TEXT COLLATE NOCASE,
    DefaultName TEXT COLLATE NOCASE
);
CREATE INDEX OrderLabel_CatalogCode ON OrderLabel(CatalogCode);

CREATE TABLE WebOrderLabel (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CatalogCode INTEGER DEFAULT 0 REFERENCES CatalogMaster(Code) ON DELETE CASCADE,
    LabelName TEXT COLLATE NOCASE,
    DefaultName TEXT COLLATE NOCASE
);
CREATE INDEX WebOrderLabel_CatalogCode ON WebOrderLabel(CatalogCode);

CREATE TABLE PaymentChoices (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CatalogCode INTEGER DEFAULT 0 REFERENCES CatalogMaster(Code) ON DELETE CASCADE,
    Name TEXT COLLATE NOCASE
);
CREATE INDEX PaymentChoices_CatalogCode ON PaymentChoices(CatalogCode);

CREATE TABLE ShipChoices (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CatalogCode INTEGER DEFAULT 0 REFERENCES CatalogMaster(Code) ON DELETE CASCADE,
    Name TEXT COLLATE NOCASE
);
CREATE INDEX ShipChoices_CatalogCode ON ShipChoices(CatalogCode);

CREATE TABLE SetMaster (
    SetCode INTEGER PRIMARY KEY AUTOINCREMENT,
    SetName TEXT COLLATE NOCASE,
    SetLabel TEXT COLLATE NOCASE
);

CREATE TABLE SetDetail (
    SetCode INTEGER DEFAULT 0,
    SetElement TEXT COLLATE NOCASE
);
CREATE INDEX SetDetail_SetCode ON SetDetail(SetCode);

CREATE TABLE SetUsed (
    ItemCode INTEGER DEFAULT 0 REFERENCES ItemMaster(Code) ON DELETE CASCADE,
    SetCode INTEGER DEFAULT 0
);
CREATE INDEX SetUsed_ItemCode ON SetUsed(ItemCode);
CREATE INDEX SetUsed_SetCode ON SetUsed(SetCode);
)SQL";

// Colour values are stored as red + green * 256 + blue * 65536.
constexpr qint64 rgb(int r, int g, int b)
{
    // Red is the low byte: rgb(0, 51, 102) is 0 + 51 * 256 + 102 * 65536 = 6697728. With each part
    // within 0 to 255, the largest value is 16777215.
    return r + g * 256 + b * 65536;
}

// Kept in the column order of Colors, because fillTemplateRows inserts them by position with no
// column list. A column added to Colors needs its value at the same place here, or the insert no
// longer matches the table's column count.
const qint64 kFactoryColors[24] = {
    rgb(0, 51, 102),    // Header_Back
    rgb(255, 255, 255), // Header_CatalogName
    rgb(255, 204, 0),   // Header_CategoryName
    rgb(204, 221, 238), // SideBar_Back
    rgb(255, 255, 255), // Main_Back
    rgb(240, 240, 232), // Main_ItemBack
    rgb(255, 236, 179), // Main_ItemSel
    rgb(0, 51, 102),    // Footer_Back
    rgb(255, 255, 255), // Footer_Name1
    rgb(0, 0, 0),       // Footer_Name1S
    rgb(255, 204, 0),   // Footer_Name2
    rgb(0, 0, 0),       // Footer_Name2S
    rgb(255, 255, 255), // View_Back
    rgb(0, 0, 0),       // View_Font
    rgb(0, 0, 0),       // SlideShow_Back
    rgb(255, 255, 255), // SlideShow_Font
    rgb(0, 51, 102),    // Catalog_Button_Back
    rgb(255, 204, 0),   // Catalog_Button_Sel
    rgb(255, 255, 255), // Catalog_Button_Text
    rgb(0, 0, 0),       // Catalog_Button_SelText
    rgb(102, 136, 170), // Category_Button_Back
    rgb(255, 236, 179), // Category_Button_Sel
    rgb(255, 255, 255), // Category_Button_Text
    rgb(0, 0, 0),       // Category_Button_SelText
};

} // namespace

// The 31 names of ItemMaster in the order its columns are declared in kSchema, so the two must
// change together. Being static, the list is built once, and the returned reference stays valid
// for the rest of the program.
const QStringList &itemFieldNames()
{
    static const QStringList names = {
        QStringLiteral("Code"),           QStringLiteral("catalogcode"),        QStringLiteral("CategoryCode"),
        QStringLiteral("ItemName"),       QStringLiteral("ItemDetails"),        QStringLiteral("itemtext"),
        QStringLiteral("PartNo"),         QStringLiteral("Price"),              QStringLiteral("imgoption"),
        QStringLiteral("imagefile"),      QStringLiteral("DisplayOption"),      QStringLiteral("Shipping"),
        QStringLiteral("Discount"),       QStringLiteral("HTMLPageTitle"),      QStringLiteral("HTMLPageDesc"),
        QStringLiteral("HTMLPageKeywords"), QStringLiteral("Image"),            QStringLiteral("Thumb"),
        QStringLiteral("mmaudiofilename"), QStringLiteral("mmaudioType"),       QStringLiteral("Audio"),
        QStringLiteral("mmaudiobuttonlabel"), QStringLiteral("mmaudioshowplayer"), QStringLiteral("mmvideofilename"),
        QStringLiteral("mmvideoType"),    QStringLiteral("Video"),              QStringLiteral("mmvideobuttonlabel"),
        QStringLiteral("mmvideoshowplayer"), QStringLiteral("mmvideofullscreen"), QStringLiteral("mminccdrom"),
        QStringLiteral("mminchtml"),
    };
    return names;
}

// The 24 labels written into LabelMaster, stored exactly as given here, with colons where they
// appear.
const QStringList &orderLabelNames()
{
    static const QStringList names = {
        QStringLiteral("Sold To"),          QStringLiteral("Ship To:"),         QStringLiteral("Notes:"),
        QStringLiteral("Date"),             QStringLiteral("Telephone:"),       QStringLiteral("Fax:"),
        QStringLiteral("PO Number:"),       QStringLiteral("Ship Via:"),        QStringLiteral("Item No"),
        QStringLiteral("Description"),      QStringLiteral("Unit Price"),       QStringLiteral("Quantity"),
        QStringLiteral("Amount"),           QStringLiteral("Payment Method:"),  QStringLiteral("Card Number"),
        QStringLiteral("Expiration Date:"), QStringLiteral("Cardholder Name:"), QStringLiteral("Subtotal:"),
        QStringLiteral("Other"),            QStringLiteral("Taxes:"),           QStringLiteral("Shipping:"),
        QStringLiteral("Total:"),           QStringLiteral("Other Discount"),   QStringLiteral("Terms"),
    };
    return names;
}

// The 27 labels written into WebLabelMaster; none of them carries a colon.
const QStringList &webLabelNames()
{
    static const QStringList names = {
        QStringLiteral("Name"),           QStringLiteral("Company"),        QStringLiteral("Address"),
        QStringLiteral("City"),           QStringLiteral("State"),          QStringLiteral("Zip"),
        QStringLiteral("Country"),        QStringLiteral("Telephone"),      QStringLiteral("Fax"),
        QStringLiteral("Email"),          QStringLiteral("Payment Method"), QStringLiteral("Card Number"),
        QStringLiteral("Expiration Date"), QStringLiteral("Cardholder Name"), QStringLiteral("Ship Via"),
        QStringLiteral("Notes"),          QStringLiteral("Item No"),        QStringLiteral("Description"),
        QStringLiteral("Unit Price"),     QStringLiteral("Quantity"),       QStringLiteral("Amount"),
        QStringLiteral("Subtotal"),       QStringLiteral("Other"),          QStringLiteral("Taxes"),
        QStringLiteral("Shipping"),       QStringLiteral("Total"),          QStringLiteral("Terms"),
    };
    return names;
}

Result<void> createSchema(db::Database &db)
{
    // Splitting on ';' works only because no statement in kSchema holds a semicolon inside a
    // literal or a body; adding one there would cut that statement in two.
    const QStringList statements = QString::fromUtf8(kSchema).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        // After the last ';' comes a piece of whitespace only; SkipEmptyParts drops only
        // zero-length pieces, so this check is still needed.
        if (statement.trimmed().isEmpty())
            continue;
        // Stops at the first failing statement and returns the database's error. Statements that
        // already ran stay inside the enclosing transaction.
        if (!db.execute(statement))
            return db.lastError();
    }
    return {};
}

Result<void> fillTemplateRows(db::Database &db)
{
    for (const QString &name : orderLabelNames()) {
        // The label is bound as a parameter, and one row is inserted per name, in the order of the
        // list.
        if (!db.execute(QStringLiteral("INSERT INTO LabelMaster (LabelName) VALUES (?)"), {name}))
            return db.lastError();
    }
    for (const QString &name : webLabelNames()) {
        if (!db.execute(QStringLiteral("INSERT INTO WebLabelMaster (LabelName) VALUES (?)"), {name}))
            return db.lastError();
    }
    // The first row is the scheme in use, the last the factory scheme; a fresh
    // template starts with the factory colours in both.
    QVariantList values;
    QStringList marks;
    // Builds one "?" for each value, giving "INSERT INTO Colors VALUES (?,?,...)" with 24 marks.
    for (qint64 c : kFactoryColors) {
        values << c;
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO Colors VALUES (%1)").arg(marks.join(QLatin1Char(',')));
    // The same values are inserted twice: the first row is the scheme in use and the second the
    // factory scheme. Because of short-circuiting, a failed first insert skips the second.
    if (!db.execute(insert, values) || !db.execute(insert, values))
        return db.lastError();
    return {};
}

Result<void> createTemplateDatabase(const QString &path, const QByteArray &key)
{
    auto created = db::Database::create(path, key);
    if (!created)
        return created.error();
    std::unique_ptr<db::Database> db = std::move(created).value();
    // Holds the failure from whichever step ended the chain below.
    db::Error error;
    {
        // The transaction lives in its own block, so it is destroyed while the connection still
        // exists, before db.reset() closes it.
        db::Transaction tx(*db);
        // The tables must exist before fillTemplateRows inserts into them, so the schema is
        // created first.
        if (!tx.isActive())
            error = db->lastError();
        else if (auto schema = createSchema(*db); !schema)
            error = schema.error();
        else if (auto rows = fillTemplateRows(*db); !rows)
            error = rows.error();
        else if (!tx.commit())
            error = db->lastError();
        else
            return {};
    }
    // The connection is closed before the file is removed. The removal's own result is not
    // checked, so the error returned is always the build's.
    db.reset();
    QFile::remove(path);
    return error;
}

} // namespace kv::catalogue
