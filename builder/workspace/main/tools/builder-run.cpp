// The builder's steps without its windows, each through the same record
// rules and runs its dialogs call, for the package check and the end-to-end
// test, which link nothing of the builder:
//
//   kv-builder-run catalogue <folder>
//       a new builder database <folder>/main.mdb holding one catalogue made
//       the way a user makes it in the dialogs (two categories, five items
//       with pictures, an order form, a discount scheme, an option set, a
//       sound clip, the ownership texts); its pictures and clip are written
//       under <folder>/pictures.
//   kv-builder-run build <builder database> <catalogue code> <base folder>
//                        <builder's folder> <cdrom|diskettes> [--data <folder>]
//       the build window's run once its questions are answered, with the
//       ownership texts read from the database; --data sets the data folder
//       that holds the build's working files.
//   kv-builder-run site <builder database> <catalogue code> <base folder>
//                       <builder's folder> [--logo <file>] [--welcome <text>]
//                       [--server-mail]
//       the web wizard's Finish with its step-one defaults (the catalogue's
//       company name, the company defaults' logo) unless told otherwise.
//
// Every path may be relative to the current folder. Each prints one JSON
// object on stdout and exits with 0 only on success; what failed goes to
// stderr. Not shipped.
//
// The ending signals (SIGTERM, SIGHUP, SIGINT) are taken as the builder takes
// them (quitOnTerminationSignals): the build and the site run on the task
// runner, as the builder's windows run them, and a signal stops them at
// their next cancel point, leaving what was there before; the tool then
// exits with 1. The catalogue, made by record rules the builder runs on its
// window's thread, is finished first. With KESTOVAR_SMOKE_QUIT=wait in its
// environment the site run, once it writes its first category, says so
// ("waiting to be ended") and waits there until it is asked to stop: the
// ending test's fixed point to send its signal at.

#include "builder/distribution/BuildLayouts.h"
#include "builder/distribution/BuildRun.h"
#include "builder/distribution/OwnershipTexts.h"
#include "builder/items/DiscountSchemes.h"
#include "builder/items/ItemRecords.h"
#include "builder/items/MultimediaRecords.h"
#include "builder/items/OptionSets.h"
#include "builder/items/OrderInformation.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/settings/CatalogOrderFormRecords.h"
#include "builder/settings/OrderLists.h"
#include "builder/website/HtmlWizardRules.h"
#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/OpenDatabase.h"
#include "catalogue-db/Schema.h"
#include "platform/AppPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseKey.h"
#include "platform/imaging/PictureFiles.h"
#include "platform/tasks/TaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace kv;

namespace {

Error failure(const QString &what)
{
    return Error{Error::kUnnumbered, what};
}

// The step that failed and why.
Error failure(const QString &step, const Error &cause)
{
    return failure(step + QStringLiteral(": ") + cause.description);
}

// ---- The catalogue ------------------------------------------------------------

enum class PictureKind { JpegFile, PngFile, Stored };

QString kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::JpegFile:
        return QStringLiteral("jpeg");
    case PictureKind::PngFile:
        return QStringLiteral("png");
    case PictureKind::Stored:
        break;
    }
    return QStringLiteral("stored");
}

struct ItemPlan {
    int category = 0; // 0 or 1
    QString name, partNo, price, details, text;
    QColor colour;
    QSize size;
    PictureKind picture = PictureKind::JpegFile;
};

// Names with quotes, markup characters, an ampersand and letters beyond
// ASCII, so any escaping lost or doubled on the way shows.
const QList<ItemPlan> &itemPlans()
{
    static const QList<ItemPlan> plans = {
        {0, QStringLiteral("Mug \"Grand\" <Bleu> & Crème"), QStringLiteral("MUG-1"), QStringLiteral("12.50"),
         QStringLiteral("Stoneware, 0.3 l\r\nDishwasher safe & <sturdy>"), QStringLiteral("Glaze: bleu de Sèvres"),
         QColor(220, 30, 30), QSize(160, 120), PictureKind::JpegFile},
        {0, QStringLiteral("Teapot Žalý"), QStringLiteral("TP-2"), QStringLiteral("8.00"),
         QStringLiteral("Cast iron"), QStringLiteral("Holds 1.2 l — four cups"), QColor(30, 40, 210), QSize(120, 160),
         PictureKind::Stored},
        {0, QStringLiteral("Spoon ñ 10 > 9"), QStringLiteral("SP-3"), QStringLiteral("3.25"),
         QStringLiteral("Silver plated"), QString(), QColor(30, 190, 60), QSize(200, 100), PictureKind::PngFile},
        {1, QStringLiteral("Rake ø «Pro»"), QStringLiteral("RK-4"), QStringLiteral("19.99"),
         QStringLiteral("Ash handle\r\n14 tines"), QStringLiteral("Sounds like autumn"), QColor(230, 210, 30),
         QSize(150, 150), PictureKind::JpegFile},
        {1, QStringLiteral("Gloves ß 'Garten'"), QStringLiteral("GL-5"), QStringLiteral("4.40"),
         QStringLiteral("Leather"), QStringLiteral("One size"), QColor(200, 40, 200), QSize(100, 180),
         PictureKind::Stored},
    };
    return plans;
}

const char kCatalogueName[] = "Kestovar Café & \"Co\"";
const char kOrderAddress[] = "orders@kestovar.example";
const char kOrderMessage[] = "Merci — please send\r\nthe order below";
constexpr double kOtherRate = 2, kTaxRate = 8, kShipBase = 5;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A short mono 8-bit clip: a RIFF WAVE header and a saw tooth.
QByteArray waveClip()
{
    const int rate = 8000;
    QByteArray samples;
    for (int i = 0; i < 800; ++i)
        samples.append(char((i * 7) & 0xFF));
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&wav](quint16 v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    u32(quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate); // bytes a second
    u16(1);    // block
    u16(8);    // bits
    wav.append("data");
    u32(quint32(samples.size()));
    wav.append(samples);
    return wav;
}

// The item's source picture, a flat colour, as the user would pick it.
QString pictureFile(const QString &folder, int index, const ItemPlan &plan)
{
    QImage picture(plan.size, QImage::Format_RGB32);
    picture.fill(plan.colour);
    const bool png = plan.picture == PictureKind::PngFile;
    const QString path =
        QDir(folder).filePath(QStringLiteral("pictures/item%1.%2").arg(index).arg(png ? QStringLiteral("png") : QStringLiteral("jpg")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Factors of 10 are a JPEG quality of 90.
    imaging::SaveSettings settings;
    settings.jpegLuminance = 10;
    settings.jpegChrominance = 10;
    return imaging::savePicture(picture, path, settings) ? path : QString();
}

Result<QJsonObject> makeCatalogue(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("Cannot make %1").arg(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("main.mdb"));
    if (auto made = catalogue::createTemplateDatabase(path, db::databaseKey()); !made)
        return failure(QStringLiteral("the template database"), made.error());
    auto opened = OpenDatabaseWithPassword(path);
    if (!opened)
        return failure(QStringLiteral("opening the database"), opened.error());
    db::Database &db = *opened.value();

    catalogue::NewCatalogue newCatalogue;
    newCatalogue.name = QString::fromUtf8(kCatalogueName);
    const auto catalog = catalogue::CreateCatalogue(db, newCatalogue);
    if (!catalog)
        return failure(QStringLiteral("the catalogue"), catalog.error());
    const int catalogCode = catalog.value();
    const catalogue::CompanyTexts company{QStringLiteral("Kestovar Ltd & Söhne"), QStringLiteral("1 Rue de la Paix\r\nParis"),
                                          QStringLiteral("555 0100"), QStringLiteral("555 0101"),
                                          QStringLiteral("shop@kestovar.example"), QStringLiteral("www.kestovar.example")};
    if (auto stored = catalogue::StoreCatalogueCompany(db, catalogCode, company); !stored)
        return failure(QStringLiteral("the catalogue's company"), stored.error());

    std::vector<int> categories;
    for (const auto &[name, details] : {std::pair{QStringLiteral("Küche & Haus"), QStringLiteral("For the kitchen\r\nand the table")},
                                        std::pair{QStringLiteral("Garten <Outils>"), QStringLiteral("Outdoors")}}) {
        catalogue::NewCategory category;
        category.catalogCode = catalogCode;
        category.name = name;
        category.details = details;
        const auto code = catalogue::CreateCategory(db, category);
        if (!code)
            return failure(QStringLiteral("the category ") + name, code.error());
        categories.push_back(code.value());
    }

    // The order form: figures, e-mail, terms, payment and shipping choices.
    if (auto stored = settings::StoreOrderFormFigures(db, catalogCode,
                                                      {QStringLiteral("Bon de commande"), kOtherRate, kTaxRate, kShipBase});
        !stored)
        return failure(QStringLiteral("the order form's figures"), stored.error());
    const auto email = settings::StoreOrderEmail(
        db, catalogCode, {QString::fromUtf8(kOrderAddress), QStringLiteral("Commande"), QString::fromUtf8(kOrderMessage)});
    if (!email)
        return failure(QStringLiteral("the order e-mail"), email.error());
    if (email.value() != catalogue::AddressCheck::Ok)
        return failure(QStringLiteral("the order e-mail's address was refused"));
    if (auto stored = settings::StoreTerms(db, catalogCode, QStringLiteral("Payable in 30 days")); !stored)
        return failure(QStringLiteral("the terms"), stored.error());
    for (const auto &[table, choices] : {std::pair{settings::ChoiceTable::Payment, QStringList{QStringLiteral("Carte"), QStringLiteral("Virement")}},
                                         std::pair{settings::ChoiceTable::Ship, QStringList{QStringLiteral("Poste"), QStringLiteral("Coursier")}}})
        for (const QString &choice : choices)
            if (auto added = settings::AddOrderChoice(db, table, catalogCode, choice); !added)
                return failure(QStringLiteral("the order choice ") + choice, added.error());

    // The items, each saved twice as the editor saves a new one: added, then
    // saved by its code, which makes its thumbnail.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failure(QStringLiteral("Cannot make a scratch folder: ") + scratch.errorString());
    const QString copy = scratch.filePath(QStringLiteral("editor-copy.jpg"));
    std::vector<int> items;
    QJsonArray itemsJson;
    for (int i = 0; i < itemPlans().size(); ++i) {
        const ItemPlan &plan = itemPlans()[i];
        const QString source = pictureFile(folder, i, plan);
        if (source.isEmpty())
            return failure(QStringLiteral("Cannot write the picture of ") + plan.name);
        items::ItemEdit edit = items::NewItemEdit();
        edit.name = plan.name;
        edit.partNo = plan.partNo;
        edit.price = plan.price;
        edit.details = plan.details;
        edit.itemText = plan.text;
        edit.imageOption = plan.picture == PictureKind::Stored ? items::ImageOption::Database : items::ImageOption::File;
        edit.imageFile = source;
        QFile::remove(copy);
        const auto added = items::InsertItem(db, categories[size_t(plan.category)], edit, copy);
        if (!added)
            return failure(QStringLiteral("adding ") + plan.name, added.error());
        if (plan.picture == PictureKind::Stored)
            edit.imageFile = added->picturePath;
        const auto saved = items::SaveItem(db, added->code, edit, copy);
        if (!saved)
            return failure(QStringLiteral("saving ") + plan.name, saved.error());
        if (saved->thumbnailError)
            return failure(QStringLiteral("the thumbnail of ") + plan.name, *saved->thumbnailError);
        items.push_back(added->code);
        itemsJson.append(QJsonObject{{QStringLiteral("code"), added->code},
                                     {QStringLiteral("category"), plan.category},
                                     {QStringLiteral("name"), plan.name},
                                     {QStringLiteral("partNo"), plan.partNo},
                                     {QStringLiteral("price"), plan.price},
                                     {QStringLiteral("details"), plan.details},
                                     {QStringLiteral("text"), plan.text},
                                     {QStringLiteral("colour"), plan.colour.name()},
                                     {QStringLiteral("width"), plan.size.width()},
                                     {QStringLiteral("height"), plan.size.height()},
                                     {QStringLiteral("picture"), kindName(plan.picture)},
                                     {QStringLiteral("source"), source}});
    }
    const int schemeItem = items[0], optionItem = items[0], clipItem = items[3];

    // A quantity discount: 0 % up to 4 pieces, 10 % from 5.
    const auto scheme = items::CreateDiscountScheme(db, QStringLiteral("Volume"), QStringLiteral("Remise « quantité »"));
    if (!scheme)
        return failure(QStringLiteral("the discount scheme"), scheme.error());
    if (!scheme->stored())
        return failure(QStringLiteral("the discount scheme's name was refused"));
    discount::LadderBoxes boxes = discount::InitialLadderBoxes();
    boxes[0].to = QStringLiteral("4");
    boxes[0].value = QStringLiteral("0");
    boxes = discount::ApplyLadderRule(boxes);
    boxes[1].value = QStringLiteral("10");
    if (auto ladder = items::StoreDiscountLadder(db, scheme->code, boxes, false); !ladder)
        return failure(QStringLiteral("the discount ladder"), ladder.error());
    if (auto stored = items::StoreOrderInformation(db, schemeItem, QStringLiteral("1.5"), scheme->code); !stored)
        return failure(QStringLiteral("the order information"), stored.error());

    // An option set with three elements, offered by the first item.
    const auto set = items::CreateOptionSet(db, QStringLiteral("Couleur"), QStringLiteral("Couleur & teinte"));
    if (!set)
        return failure(QStringLiteral("the option set"), set.error());
    if (!set->stored())
        return failure(QStringLiteral("the option set's name was refused"));
    for (const char *element : {"Bleu", "Rouge", "Vert"}) {
        const auto added = items::AddSetElement(db, set->code, QString::fromUtf8(element));
        if (!added)
            return failure(QStringLiteral("the set element ") + QString::fromUtf8(element), added.error());
        if (!added->stored())
            return failure(QStringLiteral("the set element %1 was refused").arg(QString::fromUtf8(element)));
    }
    if (auto linked = items::AddItemSetLink(db, optionItem, set->code); !linked)
        return failure(QStringLiteral("the item's option set"), linked.error());

    // A sound clip on the rake, kept for the CD-ROM and the site.
    const QString clipPath = QDir(folder).filePath(QStringLiteral("pictures/rake.wav"));
    if (!writeFile(clipPath, waveClip()))
        return failure(QStringLiteral("Cannot write ") + clipPath);
    auto rsItem = db.openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
    if (!rsItem)
        return failure(QStringLiteral("the items"), db.lastError());
    if (!rsItem->findFirst(QStringLiteral("Code = ?"), {clipItem}))
        return failure(QStringLiteral("No item %1").arg(clipItem));
    catalogue::ClipFields clip = items::ReadMultimediaData(*rsItem);
    clip.audioFileName = clipPath;
    clip.audioButtonLabel = QStringLiteral("Écouter");
    clip.incCDROM = true;
    clip.incHTML = true;
    if (auto stored = items::StoreMultimediaData(*rsItem, clip); !stored)
        return failure(QStringLiteral("the clip"), stored.error());
    rsItem.reset();

    // The ownership texts, as the ownership text dialog's OK stores them.
    auto rsCompany = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"));
    if (!rsCompany)
        return failure(QStringLiteral("the ownership texts"), db.lastError());
    build::OwnershipTexts owner;
    owner.setupCompany = QStringLiteral("Kestovar");
    owner.installFolder = QStringLiteral("Kestovar Catalogue");
    const auto saved = build::SaveOwnershipTexts(*rsCompany, owner);
    if (!saved)
        return failure(QStringLiteral("the ownership texts"), saved.error());

    QJsonArray categoriesJson;
    for (int code : categories)
        categoriesJson.append(code);
    return QJsonObject{{QStringLiteral("database"), path},
                       {QStringLiteral("catalogue"), catalogCode},
                       {QStringLiteral("catalogueName"), QString::fromUtf8(kCatalogueName)},
                       {QStringLiteral("categories"), categoriesJson},
                       {QStringLiteral("items"), itemsJson},
                       {QStringLiteral("schemeItem"), schemeItem},
                       {QStringLiteral("optionItem"), optionItem},
                       {QStringLiteral("clipItem"), clipItem},
                       {QStringLiteral("clipFile"), clipPath}};
}

// ---- The build ------------------------------------------------------------------

// The builder's database, opened as the builder opens it, and the name of
// its catalogue `code`, which must be there.
struct OpenedCatalogue {
    std::unique_ptr<db::Database> database;
    QString name;
};

Result<OpenedCatalogue> openCatalogue(const QString &path, int code)
{
    auto opened = OpenDatabaseWithPassword(path);
    if (!opened)
        return failure(QStringLiteral("opening the database"), opened.error());
    const auto name = opened.value()->scalar(QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code = ?"), {code});
    if (!name || name->isNull())
        return failure(QStringLiteral("No catalogue %1").arg(code));
    return OpenedCatalogue{std::move(opened.value()), name->toString()};
}

struct BuildArguments {
    QString database;
    int catalogCode = 0;
    QString baseFolder, binFolder;
    build::BuildTarget target = build::BuildTarget::CdRom;
};

Result<QJsonObject> runBuild(const BuildArguments &arguments)
{
    auto opened = openCatalogue(arguments.database, arguments.catalogCode);
    if (!opened)
        return opened.error();
    db::Database &database = *opened->database;

    auto owner = build::ReadOwnershipTextsForBuild(database);
    if (!owner)
        return failure(QStringLiteral("the ownership texts"), owner.error());
    build::BuildRequest request;
    request.target = arguments.target;
    request.catalogCode = arguments.catalogCode;
    request.buildFolder = build::buildFolderPath(arguments.baseFolder, request.target, request.catalogCode);
    request.binFolder = arguments.binFolder;
    request.builderDatabase = arguments.database;
    request.owner = owner.value();
    if (auto checked = build::CheckBuild(request); !checked)
        return failure(QStringLiteral("the build's checks"), checked.error());
    if (!QDir().mkpath(arguments.baseFolder))
        return failure(QStringLiteral("Cannot make %1").arg(arguments.baseFolder));
    // The builder keeps its database open while it builds; so does this.
    const auto built = tasks::runAndWait<build::BuildOutcome>(
                           [&request](tasks::TaskContext &context) -> Result<build::BuildOutcome> {
                               build::TaskStepProgress steps(context);
                               return build::RunBuild(request, steps);
                           })
                           .outcome;
    if (!built)
        return built.error();
    QJsonArray skipped;
    for (const build::SkippedFile &file : built->skipped)
        skipped.append(QJsonObject{{QStringLiteral("table"), file.table},
                                   {QStringLiteral("code"), file.code},
                                   {QStringLiteral("field"), file.field},
                                   {QStringLiteral("path"), file.path},
                                   {QStringLiteral("reason"), file.reason}});
    return QJsonObject{{QStringLiteral("buildFolder"), request.buildFolder},
                       {QStringLiteral("catalogueName"), opened->name},
                       {QStringLiteral("skipped"), skipped},
                       {QStringLiteral("cabinets"), built->cabinets}};
}

// ---- The web site -----------------------------------------------------------------

struct SiteArguments {
    QString database;
    int catalogCode = 0;
    QString baseFolder, binFolder;
    std::optional<QString> logo, welcome;
    bool serverMail = false;
};

Result<QJsonObject> runSite(const SiteArguments &arguments)
{
    htmlwizard::WizardChoices choices;
    choices.catalogCode = arguments.catalogCode;
    {
        // The wizard reads its choices on the builder's connection, then
        // hands the run a connection of its own.
        auto opened = openCatalogue(arguments.database, arguments.catalogCode);
        if (!opened)
            return opened.error();
        choices.catalogName = opened->name;
        const auto defaults = htmlwizard::ReadStepOneDefaults(*opened->database, arguments.catalogCode);
        if (!defaults)
            return failure(QStringLiteral("the company defaults"), defaults.error());
        choices.companyName = defaults->companyName;
        choices.logoPath = htmlwizard::LogoDefault(defaults->logoImage, arguments.binFolder);
    }
    if (arguments.logo)
        choices.logoPath = *arguments.logo;
    if (arguments.welcome)
        choices.welcomeText = *arguments.welcome;
    choices.mail = arguments.serverMail ? web::MailMode::Server : web::MailMode::Client;
    choices.buttonImages = htmlwizard::DefaultButtonImages(arguments.binFolder);
    choices.chosenBaseFolder = arguments.baseFolder;
    QString logoFailure;
    const web::SiteOptions options =
        htmlwizard::GatherSiteOptions(choices, arguments.binFolder, arguments.baseFolder, &logoFailure);
    if (!logoFailure.isEmpty())
        return failure(QStringLiteral("the logo: ") + logoFailure);
    // The user answers Yes to every folder question the wizard asks first.
    htmlwizard::FolderAnswers answers;
    answers.yes = htmlwizard::FolderQuestions(options);
    const bool smokeWait = qEnvironmentVariable("KESTOVAR_SMOKE_QUIT") == QLatin1String("wait");
    const auto ran = tasks::runAndWait<web::SiteReport>(
                         [&](tasks::TaskContext &context) -> Result<web::SiteReport> {
                             std::function<void(const web::SiteProgress &)> progress;
                             if (smokeWait) {
                                 progress = [&context, said = false](const web::SiteProgress &p) mutable {
                                     if (said || p.categories == 0)
                                         return;
                                     said = true;
                                     qInfo("Smoke run: the site run is under way, waiting to be ended");
                                     while (!context.isCancelled())
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 };
                             }
                             return htmlwizard::RunOnOwnConnection(options, arguments.database, answers, progress,
                                                                   &context.cancelFlag());
                         })
                         .outcome;
    if (!ran)
        return ran.error();
    return QJsonObject{{QStringLiteral("siteFolder"), options.siteFolder},
                       {QStringLiteral("indexPage"), ran->indexPage},
                       {QStringLiteral("categories"), ran->categories},
                       {QStringLiteral("pages"), ran->pages},
                       {QStringLiteral("items"), ran->items},
                       {QStringLiteral("failures"), QJsonArray::fromStringList(ran->failures)}};
}

// ---- The command line ---------------------------------------------------------------

int usage()
{
    std::fprintf(stderr,
                 "Usage: kv-builder-run catalogue <folder>\n"
                 "       kv-builder-run build <builder database> <catalogue code> <base folder> <builder's folder> "
                 "<cdrom|diskettes> [--data <folder>]\n"
                 "       kv-builder-run site <builder database> <catalogue code> <base folder> <builder's folder> "
                 "[--logo <file>] [--welcome <text>] [--server-mail]\n");
    return 2;
}

int finish(const Result<QJsonObject> &result)
{
    if (!result) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(result.error().description));
        return 1;
    }
    const QByteArray json = QJsonDocument(result.value()).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// A path given on the command line, resolved against the current folder:
// the build starts the builder's folder's programs and the site reads its
// files from folders of their own, where a relative path would name
// something else.
QString absolutePath(const QString &given)
{
    return QFileInfo(given).absoluteFilePath();
}

std::optional<int> codeOf(const QString &text)
{
    bool ok = false;
    const int code = text.toInt(&ok);
    return ok && code > 0 ? std::optional<int>(code) : std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals();
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("catalogue")) {
        if (args.size() != 2)
            return usage();
        return finish(makeCatalogue(absolutePath(args[1])));
    }
    if (command == QLatin1String("build")) {
        if (args.size() != 6 && !(args.size() == 8 && args[6] == QLatin1String("--data")))
            return usage();
        const auto code = codeOf(args[2]);
        if (!code || (args[5] != QLatin1String("cdrom") && args[5] != QLatin1String("diskettes")))
            return usage();
        if (args.size() == 8) {
            if (!QDir().mkpath(args[7]))
                return finish(failure(QStringLiteral("Cannot make %1").arg(args[7])));
            AppPaths::setDataFolder(absolutePath(args[7]));
        }
        return finish(runBuild({absolutePath(args[1]), *code, absolutePath(args[3]), absolutePath(args[4]),
                                args[5] == QLatin1String("cdrom") ? build::BuildTarget::CdRom : build::BuildTarget::Diskette}));
    }
    if (command == QLatin1String("site")) {
        if (args.size() < 5)
            return usage();
        const auto code = codeOf(args[2]);
        if (!code)
            return usage();
        SiteArguments site{absolutePath(args[1]), *code, absolutePath(args[3]), absolutePath(args[4]), {}, {}, false};
        for (qsizetype i = 5; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--server-mail"))
                site.serverMail = true;
            else if (args[i] == QLatin1String("--logo") && i + 1 < args.size())
                site.logo = absolutePath(args[++i]);
            else if (args[i] == QLatin1String("--welcome") && i + 1 < args.size())
                site.welcome = args[++i];
            else
                return usage();
        }
        return finish(runSite(site));
    }
    return usage();
}
