/*
 * Writes the template files and pictures the web generator's tests read, fills a database with one
 * catalogue, and builds the SiteOptions for a site of it. writeTemplates takes each embedded page,
 * turns its line ends into CRLF and writes it under the mixed-case disk name that kFiles pairs
 * with its lower-case name; templateNames reads the same table. addFixtureCatalogue adds rows
 * through the catalogue test helpers and plain SQL, writing the picture files those rows point at
 * except the Trowel's, while fixtureOptions makes its own pictures. Any failing step ends the
 * program through qFatal, and contentOf, put and treeOf let tests read, plant and list files.
 */
#include "web/testsupport/SiteFixtures.h"

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace kv::webtest {

using namespace kv::web;

namespace {

// The frameset: the scripts the generated pages call (product, category,
// the drop-downs, displaycategory, searchthing) and the order form with
// every token of the index page. The label tokens stand in the order of
// the web order labels.
const char *const kIndex = R"HTML(<html>
<head>
<title>$$CatalogName$$</title>
<META NAME='KeyWords' CONTENT='$$KEYWORDS$$'>
<script language="javascript">
var message = "$$MessageToSend$$";
var saletax = $$SALETAX$$;
var shipping = $$SHIPPIGN$$;
var othertax = $$OTHERTAX$$;
var cart = new Array();
function product(id, partno, name, details, text, images, order, price, options, shipping) {
  this.id = id; this.partno = partno; this.name = name; this.details = details; this.text = text;
  this.images = images; this.price = price; this.options = options; this.shipping = shipping;
}
function category(name, details, picture, products) {
  this.name = name; this.details = details; this.picture = picture; this.products = products;
}
function dropdownitem(text, value) { this.text = text; this.value = value; }
function mydropdown(label, values, kind) { this.label = label; this.values = values; this.kind = kind; }
function searchthing(page, name, text) { this.page = page; this.name = name; this.text = text; }
function displaycategory(doc, c) {
  doc.write("<h2>" + c.name + "</h2><p>" + c.details + "</p>");
  for (var i = 0; i < c.products.length; i++) doc.write("<p>" + c.products[i].name + "</p>");
}
function showproduct(doc, p) { doc.write("<h2>" + p.name + "</h2>"); }
</script>
</head>
<frameset rows="90,*">
<frame name="top" src="top.html">
<frameset cols="190,*"><frame name="menu" src="menu.html"><frame name="main" src="main.html"></frameset>
</frameset>
<noframes><body>
<form name="order" action='$$WhereToSendEmail$$' $$Method$$>$$ADD&SUB$$
<table>
<tr><td>$$MYName$$</td><td><input name="name"></td></tr>
<tr><td>$$MYCompany$$</td><td><input name="company"></td></tr>
<tr><td>$$MYAddress$$</td><td><input name="address"></td></tr>
<tr><td>$$MYCity$$</td><td><input name="city"></td></tr>
<tr><td>$$MYState$$</td><td><input name="state"></td></tr>
<tr><td>$$MYZip$$</td><td><input name="zip"></td></tr>
<tr><td>$$MYCountry$$</td><td><input name="country"></td></tr>
<tr><td>$$MYTelephone$$</td><td><input name="telephone"></td></tr>
<tr><td>$$MYFax$$</td><td><input name="fax"></td></tr>
<tr><td>$$MYEmail$$</td><td><input name="email address"></td></tr>
<tr><td>$$MYPayment Method$$</td><td>$$PAYMENTVIASEL$$</td></tr>
<tr><td>$$MYCard Number$$</td><td><input name="card"></td></tr>
<tr><td>$$MYExpiration Date$$</td><td><input name="expires"></td></tr>
<tr><td>$$MYCardholder Name$$</td><td><input name="holder"></td></tr>
<tr><td>$$MYShip Via$$</td><td>$$SHIPPINGVIASEL$$</td></tr>
<tr><td>$$MYNotes$$</td><td><textarea name="notes"></textarea></td></tr>
</table>
<table><tr><th>$$MYItem No$$</th><th>$$MYDescription$$</th><th>$$MYUnit Price$$</th><th>$$MYQuantity$$</th><th>$$MYAmount$$</th></tr></table>
<p>$$MYSubtotal$$ $$MYOther$$ $$MYTaxes$$ $$MYShipping$$ $$MYTotal$$</p>
<p>$$MYTerms$$</p>
$$CATALOGLOGOIMAGE$$
</form>
</body></noframes>
</html>
)HTML";

const char *const kTop = R"HTML(<html>
<head><LINK REL=stylesheet HREF='top.css' TYPE='text/css'></head>
<body class=top><img src='./images/companylogo.gif'> <b>$CompanyName$</b></body>
</html>
)HTML";

// Two tokens in other letter cases than the lists give them.
const char *const kMain = R"HTML(<html>
<head>
<META NAME='KeyWords' CONTENT='$$Keywords$$'>
<LINK REL=stylesheet HREF='catalog.css' TYPE='text/css'>
<title>$$CatalogName$$</title>
</head>
<body>
$$CATALOGBANNERIMAGE$$
<h1>$$CatalogName$$</h1>
<p>$$WELCOMETEXT$$</p>
$$CatalogLogoImage$$
</body>
</html>
)HTML";

// The token $$companyinternetaddress$$ is all lower case, in the same way that kMain's two tokens
// use other letter cases.
const char *const kContact = R"HTML(<html>
<head>
<META NAME='KeyWords' CONTENT='$$KEYWORDS$$'>
<LINK REL=stylesheet HREF='other.css' TYPE='text/css'>
</head>
<body>
<table>
<tr><td class=heading>Company</td><td>$$CompanyName$$</td></tr>
<tr><td class=heading>Address</td><td>$$CompanyAddress$$</td></tr>
<tr><td class=heading>Telephone</td><td>$$CompanyTelephone$$</td></tr>
<tr><td class=heading>Fax</td><td>$$CompanyFax$$</td></tr>
<tr><td class=heading>E-mail</td><td><a href='mailto:$$CompanyEmail$$'>$$CompanyEmail$$</a></td></tr>
<tr><td class=heading>Web</td><td>$$companyinternetaddress$$</td></tr>
</table>
</body>
</html>
)HTML";

// Holds no token; its script reads, through parent, the cart array that the frameset's index page
// declares.
const char *const kViewCart = R"HTML(<html>
<head>
<LINK REL=stylesheet HREF='other.css' TYPE='text/css'>
<script language="javascript">
function showcart() { document.write("<p>" + parent.cart.length + " lines</p>"); }
</script>
</head>
<body onload="showcart()"></body>
</html>
)HTML";

// The item page: the product's records go into its script.
const char *const kShowFull = R"HTML(<html>
<head>
<META NAME='KeyWords' CONTENT='$$KEYWORDS$$'>
<META NAME='description' CONTENT='$$Description$$'>
<title>$$title$$</title>
<LINK REL=stylesheet HREF="item.css" TYPE="text/css">
<script language="javascript">
$$PRODUCTDATA$$
parent.showproduct(this.document, product);
</script>
</head>
<body></body>
</html>
)HTML";

const char *const kEmailScript = R"HTML(<%
' Mails the posted order to the address the site was generated with.
%>
)HTML";

// A transparent GIF of one pixel.
const QByteArray kPixelGif = QByteArray::fromHex("474946383961010001008000000000" "00ffffff21f90401000000002c0000"
                                                 "0000010001000002024401003b");

// One template as a lookup name and a disk name that differ only in letter case, e.g.
// "images/del.gif" against "Images/Del.GIF".
struct TemplateFile {
    const char *name;     // as the generator asks for it
    const char *diskName; // as it is written here
};

// Ten templates; templateNames keeps this order, and writeTemplates writes only the names found
// here.
const TemplateFile kFiles[] = {
    {"index.html", "Index.HTML"},          {"top.html", "Top.html"},
    {"main.html", "MAIN.html"},            {"contactus.html", "ContactUs.html"},
    {"viewcart.html", "ViewCart.HTML"},    {"showfull.html", "ShowFull.html"},
    {"emailscript.asp", "EmailScript.ASP"}, {"images/del.gif", "Images/Del.GIF"},
    {"images/ctgbullet.gif", "Images/CtgBullet.gif"}, {"images/noitemimage.jpg", "Images/NoItemImage.JPG"},
};

// Makes the parent folders first, since QFile does not create them; a failed open or a short write
// (fewer bytes written than given) ends the test program.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray crlf(const char *text)
{
    // Turns each LF into CRLF, e.g. "a\nb" becomes "a\r\nb"; only the text templates go through
    // this, while picture bytes are written as they are.
    return QByteArray(text).replace("\n", "\r\n");
}

void must(bool done, const char *what)
{
    // Ends the program with qFatal naming the part when a step reports failure, so a fixture never
    // goes on half built.
    if (!done)
        qFatal("cannot add the fixture's %s", what);
}

} // namespace

const QStringList &templateNames()
{
    // Built once, on the first call, from the lookup names in kFiles; the function-local static is
    // initialised thread-safely, and the returned reference stays valid for the rest of the
    // program.
    static const QStringList names = [] {
        QStringList list;
        for (const TemplateFile &f : kFiles)
            list << QString::fromLatin1(f.name);
        return list;
    }();
    return names;
}

QString writeTemplates(const QString &folder)
{
    const QDir dir(folder);
    // Pairs each lookup name with its bytes: the text pages in CRLF, the two GIFs from kPixelGif,
    // and a light grey 40×30 JPEG made by jpegOf.
    const std::pair<const char *, QByteArray> contents[] = {
        {"index.html", crlf(kIndex)},         {"top.html", crlf(kTop)},
        {"main.html", crlf(kMain)},           {"contactus.html", crlf(kContact)},
        {"viewcart.html", crlf(kViewCart)},   {"showfull.html", crlf(kShowFull)},
        {"emailscript.asp", crlf(kEmailScript)}, {"images/del.gif", kPixelGif},
        {"images/ctgbullet.gif", kPixelGif},  {"images/noitemimage.jpg", kv::test::jpegOf(QSize(40, 30), QColor(200, 200, 200))},
    };
    // For each entry, finds the kFiles row with exactly that lower-case name and writes the bytes
    // under its disk name; an entry with no row would be written nowhere.
    for (const auto &[name, bytes] : contents) {
        for (const TemplateFile &f : kFiles)
            if (qstrcmp(f.name, name) == 0)
                write(dir.filePath(QString::fromLatin1(f.diskName)), bytes);
    }
    return folder;
}

QString writePictureFile(const QString &path, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    // The hue is the path's hash modulo 360, so it lies in 0..359 as fromHsv needs, and different
    // paths usually get different colours; saturation 160 and value 200 are fixed.
    image.fill(QColor::fromHsv(int(qHash(path) % 360), 160, 200));
    QDir().mkpath(QFileInfo(path).path());
    // save picks the encoder from `format` ("png", "jpeg"); a failure ends the program.
    if (!image.save(path, format))
        qFatal("cannot write the test picture %s", qPrintable(path));
    return path;
}

FixtureCatalogue addFixtureCatalogue(db::Database &db, const QString &pictureFolder)
{
    const QDir pictures(pictureFolder);
    FixtureCatalogue f;
    // addCatalog returns 0 on failure, which must turns into a fatal stop; every later row hangs
    // on this code.
    f.catalog = kv::test::addCatalog(db, QStringLiteral("Garden Shop"));
    must(f.catalog != 0, "catalogue");
    // The banner file is written before the UPDATE, so the bannerimage column names a file that
    // exists.
    const QString banner = writePictureFile(pictures.filePath(QStringLiteral("banner.png")), QSize(120, 30), "png");
    // The address and the e-mail text hold CRLF breaks, and LogoImage is set empty; the parameters
    // bind in order as address, Emailtext, bannerimage, Code.
    must(db.execute(QStringLiteral("UPDATE CatalogMaster SET compname = 'Green Fingers Ltd', address = ?, "
                                   "telephone = '555-0100', fax = '555-0101', email = 'info@shop.test', "
                                   "internetaddress = 'www.shop.test', EmailAddress = 'orders@shop.test', "
                                   "EmailSubject = 'New order from shop', Emailtext = ?, OFTaxesRate = 5, "
                                   "OFShippingBaseAmt = 12.5, OFotherrate = 0, HTMLPageKeywords = 'garden, tools', "
                                   "bannerimage = ?, LogoImage = '' WHERE Code = ?"),
                    {QStringLiteral("1 Long Road\r\nGreenville"), QStringLiteral("Thank you\r\nfor your order"), banner,
                     f.catalog}),
         "catalogue fields");
    // addOrderLabels has to run before the UPDATE below, which renames only the label whose
    // DefaultName is 'Name', leaving one label that differs from its default.
    must(kv::test::addOrderLabels(db, f.catalog), "order labels");
    must(db.execute(QStringLiteral("UPDATE WebOrderLabel SET LabelName = 'Your name' WHERE DefaultName = 'Name' "
                                   "AND CatalogCode = ?"),
                    {f.catalog}),
         "web order label");
    // Two shipping choices and two payment choices, each row tied to the catalogue code.
    for (const char *ship : {"Post", "Courier"})
        must(db.execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, ?)"),
                        {f.catalog, QString::fromLatin1(ship)}),
             "shipping choice");
    for (const char *pay : {"Cash", "Card"})
        must(db.execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, ?)"),
                        {f.catalog, QString::fromLatin1(pay)}),
             "payment choice");

    // Each addCategory call returns the new code or 0; the three codes are checked together below.
    f.tools = kv::test::addCategory(db, f.catalog, QStringLiteral("Garden tools"));
    f.empty = kv::test::addCategory(db, f.catalog, QStringLiteral("Empty shelf"));
    f.stored = kv::test::addCategory(db, f.catalog, QStringLiteral("Stored things"));
    must(f.tools && f.empty && f.stored, "categories");
    const QString toolsPicture = writePictureFile(pictures.filePath(QStringLiteral("tools.png")), QSize(60, 40), "png");
    // Only the tools category gets details (with a CRLF), a picture file, a page title, a
    // description and keywords; the empty category keeps its defaults.
    must(db.execute(QStringLiteral("UPDATE CategoryMaster SET CategoryDetails = ?, LogoImage = ?, HTMLPageTitle = ?, "
                                   "HTMLPageDesc = 'Tools', HTMLPageKeywords = 'spade, rake' WHERE Code = ?"),
                    {QStringLiteral("Tools for\r\nevery garden"), toolsPicture, QStringLiteral("Garden tools"), f.tools}),
         "category fields");
    // The stored category's LogoImage holds the '[Database Image]' marker, and its Logo column
    // holds 50×20 JPEG bytes.
    must(db.execute(QStringLiteral("UPDATE CategoryMaster SET LogoImage = '[Database Image]', Logo = ? WHERE Code = ?"),
                    {kv::test::jpegOf(QSize(50, 20), QColor(30, 90, 150)), f.stored}),
         "stored category picture");

    // Two sets, one without elements; two schemes, a percentage and a price.
    must(db.execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Colour', 'Colour')")), "set");
    // lastInsertRowId is read straight after each INSERT, before the next statement replaces it.
    const int colour = int(db.lastInsertRowId());
    must(db.execute(QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES ('Size', 'Size')")), "set");
    const int size = int(db.lastInsertRowId());
    for (const char *element : {"Red", "Green"})
        must(db.execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"),
                        {colour, QString::fromLatin1(element)}),
             "set element");
    // Bulk has three tiers, with bounds '5', '10' and '+' and discounts 0, 5 and 10, and
    // DisplayAsPrice 0; Trade has a single tier, '+' with 9.5, and DisplayAsPrice -1.
    must(db.execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, To0, Disc0, "
                                   "To1, Disc1, To2, Disc2) VALUES ('Bulk', 'Quantity discount', 0, '5', 0, '10', 5, "
                                   "'+', 10)")),
         "discount scheme");
    const int bulk = int(db.lastInsertRowId());
    must(db.execute(QStringLiteral("INSERT INTO DiscountMaster (DiscountName, DiscountLabel, DisplayAsPrice, To0, Disc0) "
                                   "VALUES ('Trade', 'Trade price', -1, '+', 9.5)")),
         "discount scheme");
    const int trade = int(db.lastInsertRowId());

    // One item's column values; imgoption and imagefile are QVariants so that a row can bind NULL,
    // and an empty `image` also binds NULL.
    struct ItemRow {
        const char *name, *partNo;
        double price, shipping;
        QVariant imgoption;
        QVariant imagefile;
        QByteArray image;
        int discount;
    };
    const QString spade = writePictureFile(pictures.filePath(QStringLiteral("spade.jpg")), QSize(300, 200), "jpeg");
    // Spade has a picture file, option 0 and the Bulk scheme; Rake has '[Database Image]' with a
    // stored 100×300 JPEG, option 1 and Trade; Hoe has option 2 and no file; Trowel has option 0
    // and a path never written; Hose has option 7 and no file.
    const ItemRow tools[] = {
        {"Spade", "SP-1", 12.5, 1.25, 0, spade, {}, bulk},
        {"Rake", "RK-2", 7, 0, 1, QStringLiteral("[Database Image]"), kv::test::jpegOf(QSize(100, 300), Qt::darkGreen), trade},
        {"Hoe", "HO-3", 9.99, 0.5, 2, QVariant(), {}, 0},
        {"Trowel", "TR-4", 4, 0, 0, pictures.filePath(QStringLiteral("no-such-trowel.jpg")), {}, 0},
        {"Hose", "HS-5", 20, 2, 7, QVariant(), {}, 0},
    };
    // Adds an item to `category`, fills the columns kv::test::addItem does not take, and appends
    // the code to f.items, so the order of calls fixes each item's index; the title is the item
    // name and the description reads "All about the <name>".
    const auto addItem = [&](int category, const ItemRow &row) {
        const int code = kv::test::addItem(db, category, QString::fromLatin1(row.name), row.price, QString::fromLatin1(row.partNo));
        must(code != 0, "item");
        must(db.execute(QStringLiteral("UPDATE ItemMaster SET Shipping = ?, imgoption = ?, imagefile = ?, Image = ?, "
                                       "Discount = ?, HTMLPageTitle = ?, HTMLPageDesc = ?, HTMLPageKeywords = ? "
                                       "WHERE Code = ?"),
                        {row.shipping, row.imgoption, row.imagefile,
                         row.image.isEmpty() ? QVariant() : QVariant(row.image), row.discount,
                         QString::fromLatin1(row.name), QStringLiteral("All about the %1").arg(QString::fromLatin1(row.name)),
                         QStringLiteral("garden"), code}),
             "item fields");
        f.items.push_back(code);
        return code;
    };
    for (const ItemRow &row : tools)
        addItem(f.tools, row);
    // Index 3 is the Trowel, whose picture path was never written; index 0 is the Spade.
    f.missingPictureItem = f.items[3];
    const int spadeCode = f.items[0];
    // The Spade's details hold a CRLF and double quotes.
    must(db.execute(QStringLiteral("UPDATE ItemMaster SET ItemDetails = ?, itemtext = ? WHERE Code = ?"),
                    {QStringLiteral("Steel blade\r\n\"forged\" by hand"), QStringLiteral("Lasts for years"), spadeCode}),
         "item texts");
    // The Spade is the only item linked to sets: Colour with two elements and Size with none.
    for (const int set : {colour, size})
        must(db.execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {spadeCode, set}),
             "set link");
    // Added last, so f.items ends with six codes, the sixth being the one in the stored category.
    addItem(f.stored, {"Watering can", "WC-6", 3, 0, 2, QVariant(), {}, 0});
    return f;
}

web::SiteOptions fixtureOptions(int catalogCode, const QString &catalogName, const QString &baseFolder,
                           const QString &dataFolder, const QString &pictureFolder)
{
    const QDir pictures(pictureFolder);
    web::SiteOptions o;
    o.catalogCode = catalogCode;
    o.catalogName = catalogName;
    o.baseFolder = baseFolder;
    o.siteFolder = SiteFolderFor(baseFolder, catalogCode);
    o.itemsPerPageText = QStringLiteral("3");
    o.mail = MailMode::Client;
    o.companyName = QStringLiteral("Green Fingers");
    o.welcomeText = QStringLiteral("Welcome to our shop.\r\nEverything for the garden.");
    // The logo exists only in memory, not as a file: a 200×150 image in a single green.
    QImage logo(200, 150, QImage::Format_RGB32);
    logo.fill(QColor(40, 120, 60));
    o.companyLogo = logo;
    // Each button picture gets its own size, 40+i wide and 20+(i mod 3) high; e.g. i = 4 gives
    // 44×21.
    for (int i = 0; i < kButtonPictures; ++i)
        o.buttonImages[size_t(i)] = writePictureFile(pictures.filePath(QStringLiteral("button%1.png").arg(i)),
                                                     QSize(40 + i, 20 + i % 3), "png");
    // Six page kinds, one for each of the first six entries of o.pages, in this order; the loop
    // bound 6 matches the length of this list.
    const PageKind kinds[] = {PageKind::Top, PageKind::Left, PageKind::Catalogue,
                              PageKind::Category, PageKind::Item, PageKind::Other};
    for (size_t i = 0; i < 6; ++i) {
        Page &p = o.pages[i];
        p.PageType = int(kinds[i]);
        // The colours step down per page: Background from 0xF0F0F0 at i = 0 to 0xA0A0A0 at i = 5,
        // and TextColor from 0 to 0xA0, so no two kinds share them; the link colours are the same
        // on all pages.
        p.Background = 0xF0F0F0 - qint64(i) * 0x101010;
        p.TextColor = qint64(i) * 0x000020;
        p.LinkColor = 0xFF0000;
        p.PrevLinkColor = 0x800080;
        p.SelectedLinkColor = 0x0000FF;
    }
    // Index 2 is the Catalogue kind, the only page given a wallpaper.
    o.pages[2].WallPaper = writePictureFile(pictures.filePath(QStringLiteral("paper.jpg")), QSize(64, 64), "jpeg");
    o.dataFolder = dataFolder;
    return o;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields "<unreadable>" rather than empty bytes, so it cannot
    // pass for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    // Makes any missing folders and then writes; a failed open or a short write ends the program.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QStringList treeOf(const QString &root)
{
    QStringList names;
    // Hidden and system entries are listed too; without QDirIterator::FollowSymlinks, a link to a
    // folder is listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString name = QDir(root).relativeFilePath(info.filePath());
        // The link test comes first because isDir follows a link, so a link to a folder would
        // otherwise be marked with "/".
        if (info.isSymLink())
            name += QStringLiteral(" -> link");
        else if (info.isDir())
            name += QLatin1Char('/');
        names << name;
    }
    // Sorted because the iterator's order depends on the file system.
    names.sort();
    return names;
}

} // namespace kv::webtest
