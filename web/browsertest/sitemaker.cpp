// The browser test's site, made by the generator itself: a catalogue
// database built from a description (JSON, written by sitetest.mjs), the
// site generated from it with the template set the build ships in
// bin/Data, then served by the site preview until this program's standard
// input closes. Prints one JSON line: {"site": folder, "url": address of
// index.html}.
//
// kv-site-maker <description.json> <data folder> <work folder>
// kv-site-maker --serve <site folder>
//
// The second form serves a site made elsewhere (the end-to-end test's, made
// from a builder's database) the same way, and prints the same line.

#include "catalogue-db/testsupport/Fixtures.h"
#include "web/SitePictures.h"
#include "web/SiteRun.h"
#include "web/preview/SitePreview.h"
#include "web/testsupport/SiteFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using namespace kv;

namespace {

// Reports a step that cannot go on and ends the process with status 1, so the driving test sees
// the failure rather than a half-made site; the helpers here call it instead of returning errors.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "kv-site-maker: %s\n", qPrintable(what));
    std::exit(1);
}

// Runs one statement with its "?" values bound in order; a failure ends the program, naming the
// SQL text but not the values.
void exec(db::Database &db, const QString &sql, const QVariantList &values = {})
{
    if (!db.execute(sql, values))
        fail(QStringLiteral("cannot run %1").arg(sql));
}

// Gives the row just added the code the description names; the tables'
// codes are otherwise the database's to choose.
void recode(db::Database &db, const char *table, int from, int to)
{
    // A code of 0 from the adding helper is taken as the row not having been added.
    if (from == 0)
        fail(QStringLiteral("cannot add a row to %1").arg(QLatin1String(table)));
    // When the database already chose the code the description names, no update is run.
    if (from != to)
        exec(db, QStringLiteral("UPDATE %1 SET Code = ? WHERE Code = ?").arg(QLatin1String(table)), {to, from});
}

// Adds one DiscountMaster row from the description's "label", "kind", "to" and "value", and
// returns its new code for the item's Discount column.
int addScheme(db::Database &db, const QJsonObject &scheme)
{
    const QJsonArray to = scheme.value(QLatin1String("to")).toArray();
    const QJsonArray value = scheme.value(QLatin1String("value")).toArray();
    // The label goes into both the name and the label column; DisplayAsPrice is -1 for the kind
    // "price" and 0 for any other kind.
    QStringList columns{QStringLiteral("DiscountName"), QStringLiteral("DiscountLabel"), QStringLiteral("DisplayAsPrice")};
    QVariantList values{scheme.value(QLatin1String("label")).toString(), scheme.value(QLatin1String("label")).toString(),
                        scheme.value(QLatin1String("kind")).toString() == QLatin1String("price") ? -1 : 0};
    // One ToN/DiscN column pair per bound, numbered from 0: "to" ["10","0"] gives To0, Disc0, To1
    // and Disc1, and a "value" array shorter than "to" yields 0 for the missing entries.
    for (qsizetype i = 0; i < to.size(); ++i) {
        columns << QStringLiteral("To%1").arg(i) << QStringLiteral("Disc%1").arg(i);
        values << to.at(i).toString() << value.at(i).toDouble();
    }
    // One "?" per column: a scheme with two bounds has three fixed columns and four ladder
    // columns, so seven marks.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    exec(db, QStringLiteral("INSERT INTO DiscountMaster (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
    // The database chose the scheme's code, and the item refers to that code as it is.
    return int(db.lastInsertRowId());
}

// Adds an item under `category`, moves it to the description's code, then sets its other columns
// and its option sets through that code, so the recoding has to come first.
void addItem(db::Database &db, int category, const QJsonObject &item)
{
    const int code = item.value(QLatin1String("code")).toInt();
    recode(db, "ItemMaster",
           kv::test::addItem(db, category, item.value(QLatin1String("name")).toString(),
                             item.value(QLatin1String("price")).toDouble(), item.value(QLatin1String("partNo")).toString()),
           code);
    const QJsonObject scheme = item.value(QLatin1String("scheme")).toObject();
    // An item without a scheme gets 0 in Discount.
    const int discount = scheme.isEmpty() ? 0 : addScheme(db, scheme);
    // No picture: each item carries the shipped no-item picture.
    exec(db, QStringLiteral("UPDATE ItemMaster SET ItemDetails = ?, itemtext = ?, Shipping = ?, imgoption = 2, Discount = ?, "
                            "HTMLPageTitle = ? WHERE Code = ?"),
         {item.value(QLatin1String("details")).toString(), item.value(QLatin1String("text")).toString(),
          item.value(QLatin1String("shipping")).toDouble(), discount, item.value(QLatin1String("name")).toString(), code});
    // Each option set gets its own SetMaster row, even when two items name the same set, with its
    // elements in SetDetail and its link to this item in SetUsed.
    for (const QJsonValue &setValue : item.value(QLatin1String("optionSets")).toArray()) {
        const QJsonObject set = setValue.toObject();
        const QString name = set.value(QLatin1String("name")).toString();
        exec(db, QStringLiteral("INSERT INTO SetMaster (SetName, SetLabel) VALUES (?, ?)"), {name, name});
        const int setCode = int(db.lastInsertRowId());
        for (const QJsonValue &element : set.value(QLatin1String("elements")).toArray())
            exec(db, QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (?, ?)"), {setCode, element.toString()});
        exec(db, QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {code, setCode});
    }
}

// Builds the whole catalogue from the description and returns its code. The catalogue row and its
// order labels come first, then the contact texts and rates, the renamed order labels, the
// shipping and payment choices, and then the categories with their items.
int addCatalogue(db::Database &db, const QJsonObject &site)
{
    const int catalog = kv::test::addCatalog(db, site.value(QLatin1String("catalogName")).toString());
    if (catalog == 0 || !kv::test::addOrderLabels(db, catalog))
        fail(QStringLiteral("cannot add the catalogue"));
    const QJsonObject contact = site.value(QLatin1String("contact")).toObject();
    const QJsonObject rates = site.value(QLatin1String("rates")).toObject();
    const auto text = [&](const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); };
    // The banner picture name is always cleared, while the logo takes the description's
    // "catalogueLogo".
    exec(db, QStringLiteral("UPDATE CatalogMaster SET compname = ?, address = ?, telephone = ?, fax = ?, email = ?, "
                            "internetaddress = ?, EmailAddress = ?, EmailSubject = ?, Emailtext = ?, OFTaxesRate = ?, "
                            "OFShippingBaseAmt = ?, OFotherrate = ?, HTMLPageKeywords = ?, LogoImage = ?, bannerimage = '' "
                            "WHERE Code = ?"),
         {text(contact, "companyName"), text(contact, "address"), text(contact, "telephone"), text(contact, "fax"),
          text(contact, "email"), text(contact, "internetAddress"), text(site, "recipient"), text(site, "subject"),
          text(site, "message"), rates.value(QLatin1String("tax")).toDouble(), rates.value(QLatin1String("shipping")).toDouble(),
          rates.value(QLatin1String("other")).toDouble(), text(site, "keywords"), text(site, "catalogueLogo"), catalog});
    const QJsonObject labels = site.value(QLatin1String("labels")).toObject();
    // Each key of "labels" is a DefaultName of the catalogue's WebOrderLabel rows, and its value
    // becomes that row's LabelName.
    for (auto it = labels.begin(); it != labels.end(); ++it)
        exec(db, QStringLiteral("UPDATE WebOrderLabel SET LabelName = ? WHERE DefaultName = ? AND CatalogCode = ?"),
             {it.value().toString(), it.key(), catalog});
    // Both choice tables are filled by one insert, each table paired with its description key; the
    // choices go in the order of their array.
    for (const auto &[table, key] : {std::pair{"ShipChoices", "shipChoices"}, std::pair{"PaymentChoices", "paymentChoices"}})
        for (const QJsonValue &choice : site.value(QLatin1String(key)).toArray())
            exec(db, QStringLiteral("INSERT INTO %1 (CatalogCode, Name) VALUES (?, ?)").arg(QLatin1String(table)),
                 {catalog, choice.toString()});
    for (const QJsonValue &categoryValue : site.value(QLatin1String("categories")).toArray()) {
        const QJsonObject category = categoryValue.toObject();
        const int code = category.value(QLatin1String("code")).toInt();
        // The category is recoded before its items are added, because they are filed under the
        // description's category code.
        recode(db, "CategoryMaster", kv::test::addCategory(db, catalog, category.value(QLatin1String("name")).toString()), code);
        exec(db, QStringLiteral("UPDATE CategoryMaster SET CategoryDetails = ? WHERE Code = ?"),
             {category.value(QLatin1String("details")).toString(), code});
        for (const QJsonValue &item : category.value(QLatin1String("items")).toArray())
            addItem(db, code, item.toObject());
    }
    return catalog;
}

} // namespace

// Serves `siteFolder` until this program's standard input closes, after
// printing the folder and the index page's address.
static int serveUntilInputCloses(QCoreApplication &app, const QString &siteFolder, const QStringList &failures)
{
    // The preview lives only as long as this call, so serving ends when the event loop returns.
    web::SitePreview preview;
    if (const auto started = preview.start(siteFolder); !started)
        fail(started.error().description);
    // Besides the folder and the address, the line carries the generator's failures, which are
    // empty for the --serve form.
    const QJsonObject said{{QStringLiteral("site"), siteFolder},
                           {QStringLiteral("url"), preview.urlOf(QStringLiteral("index.html")).toString(QUrl::FullyEncoded)},
                           {QStringLiteral("failures"), QJsonArray::fromStringList(failures)}};
    std::printf("%s\n", QJsonDocument(said).toJson(QJsonDocument::Compact).constData());
    // Flushed at once, so a test reading the pipe gets the line while this program goes on
    // running.
    std::fflush(stdout);

    // A read of 0 bytes (end of input) or an error quits the loop; any other bytes on standard
    // input are read and thrown away.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The --serve form takes exactly one folder and builds nothing.
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--serve"))
        return serveUntilInputCloses(app, QString::fromLocal8Bit(argv[2]), {});
    if (argc != 4)
        fail(QStringLiteral("usage: kv-site-maker <description.json> <data folder> <work folder> | --serve <site folder>"));
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    // A description that is not valid JSON gives an empty object, so the site is built from empty
    // texts and zeros rather than refused.
    const QJsonObject site = QJsonDocument::fromJson(file.readAll()).object();
    const QString data = QString::fromLocal8Bit(argv[2]);
    const QDir work(QString::fromLocal8Bit(argv[3]));
    // Only the database and picture folders are made here; the "web" folder is named in the
    // options and left to the generator.
    if (!work.mkpath(QStringLiteral("db")) || !work.mkpath(QStringLiteral("pictures")))
        fail(QStringLiteral("cannot make the work folder"));

    auto db = kv::test::openKeyed(kv::test::makeTemplate(work.filePath(QStringLiteral("db"))));
    if (!db)
        fail(QStringLiteral("cannot make the database"));
    const int catalog = addCatalogue(*db, site);

    web::SiteOptions options = webtest::fixtureOptions(catalog, site.value(QLatin1String("catalogName")).toString(),
                                                       work.filePath(QStringLiteral("web")), data,
                                                       work.filePath(QStringLiteral("pictures")));
    // Mail is always set to the server mode, so the made site posts its orders to the order
    // mailer.
    options.mail = web::MailMode::Server;
    // A missing "perPage" is written as "0".
    options.itemsPerPageText = QString::number(site.value(QLatin1String("perPage")).toInt());
    options.companyName = site.value(QLatin1String("companyName")).toString();
    options.welcomeText = site.value(QLatin1String("welcome")).toString();
    // The company logo is loaded from the path given; a path that cannot be read leaves a null
    // image.
    options.companyLogo = QImage(site.value(QLatin1String("companyLogo")).toString());
    options.buttonImages = web::DefaultButtonPictures(data);
    web::SiteCallbacks callbacks;
    // Every question the generator asks is answered yes, so the run never waits for a person.
    callbacks.ask = [](web::SiteQuestion) { return true; };
    const auto ran = web::generateSite(options, *db, callbacks);
    if (!ran)
        fail(ran.error().description);
    // Failures that did not stop the run are printed here, and then handed to the JSON line as
    // well.
    for (const QString &failure : ran->failures)
        std::fprintf(stderr, "kv-site-maker: %s\n", qPrintable(failure));
    // The database is closed before serving starts, so none is left open while the site is shown.
    db.reset();

    return serveUntilInputCloses(app, options.siteFolder, ran->failures);
}
