// One catalogue from the builder to the customer, both ways, with nothing
// lost on the way. The builder's tool (kv-builder-run) makes it through the
// builder's own record rules (the functions its dialogs call) and builds it
// for a CD-ROM and for diskettes; each set is installed by our setup program
// in a process of its own. The
// installed viewer starts from the install; the viewer's windows, in this
// process but on the installed database and control libraries, open the
// catalogue, a category and an item, take an order with a discount step and
// an option, send it through a recording mail program and print the
// category to PDF. The builder's tool generates the web site from the
// builder's database as the wizard does it. Every item's name, texts, price and picture are then
// compared between the builder's database, both installs and the records
// the site's category pages hand to its script, with the site's pictures
// decoded. The site stays in the build folder for the browser test.

#include "catalogue-db/SaverSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "e2e/run/SiteRecords.h"
#include "platform/AppPaths.h"
#include "platform/Result.h"
#include "platform/db/Database.h"
#include "platform/printing/testsupport/PrintFixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/ColourButton.h"
#include "viewer/browse/frmMain.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"
#include "platform/Drives.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/OrderForms.h"
#include "viewer/order/frmOrder.h"
#include "viewer/order/frmOrderForm.h"
#include "viewer/print/CataloguePrint.h"
#include "windows/orderform/OrderFormView.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <map>

using namespace kv;

namespace {

// ---- Small files and tools ---------------------------------------------------

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The mean colour of a picture, each channel 0 to 255.
QColor meanColour(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    const qint64 n = qMax<qint64>(1, qint64(rgb.width()) * rgb.height());
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Within `tolerance` on each channel: JPEG moves a flat colour a little.
bool nearColour(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Runs a program with an environment of its own: its exit code, with what it
// said in *said.
int runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               QByteArray *said, const QString &folder = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        *said = process.errorString().toUtf8();
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *said = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QProcessEnvironment privateEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(name), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Runs the builder's tool with one of its commands, in `folder` when one is
// given: its answer, or why it failed (what it said on stderr).
Result<QJsonObject> runBuilderTool(const QStringList &arguments, const QProcessEnvironment &environment,
                                   const QString &folder = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(qEnvironmentVariable("KV_BUILDER_RUN"), arguments);
    if (!process.waitForFinished(240000)) {
        const QString why = process.errorString();
        process.kill();
        process.waitForFinished();
        return Error{Error::kUnnumbered, QStringLiteral("kv-builder-run %1: %2").arg(arguments.value(0), why)};
    }
    const QByteArray out = process.readAllStandardOutput();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Error{Error::kUnnumbered,
                     QStringLiteral("kv-builder-run %1 ended with %2: %3").arg(arguments.value(0)).arg(process.exitCode()).arg(err)};
    QJsonParseError parsed;
    const QJsonDocument answer = QJsonDocument::fromJson(out, &parsed);
    if (!answer.isObject())
        return Error{Error::kUnnumbered, QStringLiteral("kv-builder-run %1 answered no JSON object (%2): %3")
                                             .arg(arguments.value(0), parsed.errorString(), QString::fromUtf8(out))};
    return answer.object();
}

// One optical drive holding the disc mounted at `root`; every other path is
// on a hard disk with room.
class DiscDrive final : public Drives
{
public:
    explicit DiscDrive(QString root) : m_root(std::move(root)) {}
    std::vector<Drive> list() const override { return {{m_root, DriveType::CdRom}}; }
    Volume volumeOf(const QString &path) const override
    {
        if (QFileInfo(path).absoluteFilePath().startsWith(m_root + QLatin1Char('/')))
            return {true, 0, true};
        return {false, qint64(1) << 30, false};
    }

private:
    QString m_root;
};

// ---- What the catalogue holds ------------------------------------------------

enum class PictureKind { JpegFile, PngFile, Stored };

// One item as the builder's tool typed it, from its answer.
struct ItemPlan {
    int code = 0;
    int category = 0; // 0 or 1
    QString name, partNo, price, details, text;
    QColor colour;
    QSize size;
    PictureKind picture = PictureKind::JpegFile;
    QString source; // the picture file chosen
};

// The catalogue's texts the customer sees, as the builder's tool types them.
const char kCatalogueName[] = "Kestovar Café & \"Co\"";
const char kOrderAddress[] = "orders@kestovar.example";
const char kOrderMessage[] = "Merci — please send\r\nthe order below";
constexpr double kOtherRate = 2, kTaxRate = 8, kShipBase = 5;
// What the web wizard is told besides its defaults.
const char kWelcomeText[] = "Bienvenue <chez nous> & welcome";

// A row of one database: the columns compared between hops.
struct ItemRow {
    qint64 code = 0;
    QString name, partNo, details, text;
    double price = 0;
    int imgOption = 0;
    QString imageFile;
    QByteArray image;
    QString audioFile;
    QByteArray audio;
};

std::map<qint64, ItemRow> readItems(db::Database &db)
{
    std::map<qint64, ItemRow> items;
    auto rs = db.openRecordset(QStringLiteral("SELECT Code, ItemName, PartNo, ItemDetails, itemtext, Price, imgoption, "
                                              "imagefile, Image, mmaudiofilename, Audio FROM ItemMaster ORDER BY Code"),
                               {}, db::RecordsetType::Snapshot);
    if (!rs)
        return items;
    for (; !rs->eof(); rs->moveNext()) {
        ItemRow r;
        r.code = rs->value(QStringLiteral("Code")).toLongLong();
        r.name = rs->value(QStringLiteral("ItemName")).toString();
        r.partNo = rs->value(QStringLiteral("PartNo")).toString();
        r.details = rs->value(QStringLiteral("ItemDetails")).toString();
        r.text = rs->value(QStringLiteral("itemtext")).toString();
        r.price = rs->value(QStringLiteral("Price")).toDouble();
        r.imgOption = rs->value(QStringLiteral("imgoption")).toInt();
        r.imageFile = rs->value(QStringLiteral("imagefile")).toString();
        r.image = rs->value(QStringLiteral("Image")).toByteArray();
        r.audioFile = rs->value(QStringLiteral("mmaudiofilename")).toString();
        r.audio = rs->value(QStringLiteral("Audio")).toByteArray();
        items[r.code] = r;
    }
    return items;
}

// Every row of a query, each as its values, for comparing two databases.
QList<QVariantList> allRows(db::Database &db, const QString &sql)
{
    QList<QVariantList> rows;
    auto rs = db.openRecordset(sql, {}, db::RecordsetType::Snapshot);
    if (!rs)
        return {QVariantList{QString(QStringLiteral("cannot read: ") + sql)}};
    for (; !rs->eof(); rs->moveNext()) {
        QVariantList row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << rs->value(i);
        rows << row;
    }
    return rows;
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void buildAndInstall_data();
    void buildAndInstall();
    void installedViewerStarts_data();
    void installedViewerStarts();
    void viewerWindows();
    void webSite();
    void sameDataEverywhere_data();
    void sameDataEverywhere();
    void webPictures();

private:
    void makeCatalogue();
    // Orders through a card's Order button: the quantity typed, the option
    // chosen by its text (when given), OK; `atForm` runs on the order form
    // it shows, which is then hidden with Back if still shown.
    bool orderFromCard(viewer::frmMain &window, viewer::ViewerState &state, qint64 itemCode, const QString &quantity,
                       const QString &option, const std::function<void(viewer::frmOrderForm &)> &atForm);
    void timed(const char *hop, const QElapsedTimer &timer) { m_hops.append({QLatin1String(hop), timer.elapsed()}); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_builderDb;
    QString m_siteBase;
    QString m_path;
    int m_catalog = 0;
    std::vector<int> m_categories;
    QList<ItemPlan> m_plans; // as the builder's tool made them
    std::vector<int> m_items; // in the order of m_plans
    QByteArray m_clip;
    int m_clipItem = 0;
    int m_schemeItem = 0, m_optionItem = 0;
    std::map<QString, QString> m_installed; // target name -> installed folder
    std::map<QString, QString> m_databases; // target name -> the customer's main.mdb
    QString m_siteFolder;
    QString m_cdRoot; // the CD-ROM's build folder: the disc
    QList<std::pair<QString, qint64>> m_hops;
};

// ---- Hop 1: the catalogue, made by the builder's tool as its dialogs make it --

void TestEndToEnd::makeCatalogue()
{
    const auto made = runBuilderTool({QStringLiteral("catalogue"), m_dir->filePath(QStringLiteral("builder"))},
                                     privateEnvironment(m_dir->filePath(QStringLiteral("home-builder"))));
    QVERIFY2(made, qPrintable(made.error().description));
    const QJsonObject &answer = made.value();
    m_builderDb = answer.value(QStringLiteral("database")).toString();
    QCOMPARE(m_builderDb, m_dir->filePath(QStringLiteral("builder/main.mdb")));
    QVERIFY(QFileInfo(m_builderDb).isFile());
    m_catalog = answer.value(QStringLiteral("catalogue")).toInt();
    QVERIFY(m_catalog > 0);
    QCOMPARE(answer.value(QStringLiteral("catalogueName")).toString(), QString::fromUtf8(kCatalogueName));
    for (const QJsonValue code : answer.value(QStringLiteral("categories")).toArray())
        m_categories.push_back(code.toInt());
    QCOMPARE(m_categories.size(), size_t(2));

    const std::map<QString, PictureKind> kinds = {{QStringLiteral("jpeg"), PictureKind::JpegFile},
                                                  {QStringLiteral("png"), PictureKind::PngFile},
                                                  {QStringLiteral("stored"), PictureKind::Stored}};
    for (const QJsonValue value : answer.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        ItemPlan plan;
        plan.code = item.value(QStringLiteral("code")).toInt();
        plan.category = item.value(QStringLiteral("category")).toInt(-1);
        plan.name = item.value(QStringLiteral("name")).toString();
        plan.partNo = item.value(QStringLiteral("partNo")).toString();
        plan.price = item.value(QStringLiteral("price")).toString();
        plan.details = item.value(QStringLiteral("details")).toString();
        plan.text = item.value(QStringLiteral("text")).toString();
        plan.colour = QColor(item.value(QStringLiteral("colour")).toString());
        plan.size = QSize(item.value(QStringLiteral("width")).toInt(), item.value(QStringLiteral("height")).toInt());
        const auto kind = kinds.find(item.value(QStringLiteral("picture")).toString());
        QVERIFY2(kind != kinds.end(), qPrintable(plan.name));
        plan.picture = kind->second;
        plan.source = item.value(QStringLiteral("source")).toString();
        QVERIFY2(plan.code > 0 && (plan.category == 0 || plan.category == 1), qPrintable(plan.name));
        QVERIFY2(plan.colour.isValid() && !plan.size.isEmpty(), qPrintable(plan.name));
        QVERIFY2(QFileInfo(plan.source).isFile(), qPrintable(plan.source));
        m_plans.append(plan);
        m_items.push_back(plan.code);
    }
    // Three items in the first category and two in the second, each picture
    // kind among them: the hops below count on that.
    QCOMPARE(m_plans.size(), 5);
    QCOMPARE(int(std::count_if(m_plans.begin(), m_plans.end(), [](const ItemPlan &p) { return p.category == 0; })), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_plans[i].category == 0);
    for (const PictureKind kind : {PictureKind::JpegFile, PictureKind::PngFile, PictureKind::Stored})
        QVERIFY(std::any_of(m_plans.begin(), m_plans.end(), [kind](const ItemPlan &p) { return p.picture == kind; }));
    m_schemeItem = answer.value(QStringLiteral("schemeItem")).toInt();
    m_optionItem = answer.value(QStringLiteral("optionItem")).toInt();
    m_clipItem = answer.value(QStringLiteral("clipItem")).toInt();
    QCOMPARE(m_schemeItem, m_items[0]);
    QCOMPARE(m_optionItem, m_items[0]);
    QCOMPARE(m_clipItem, m_items[3]);
    m_clip = readFile(answer.value(QStringLiteral("clipFile")).toString());
    QVERIFY(m_clip.startsWith("RIFF"));
}

void TestEndToEnd::initTestCase()
{
    QElapsedTimer timer;
    timer.start();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = qEnvironmentVariable("PATH");
    m_bin = qEnvironmentVariable("KV_BIN_DIR");
    QVERIFY(QFileInfo::exists(m_bin + QStringLiteral("/KestovarViewer")));
    m_siteBase = qEnvironmentVariable("KV_E2E_SITE");
    QVERIFY(!m_siteBase.isEmpty());
    QVERIFY(QFileInfo(qEnvironmentVariable("KV_BUILDER_RUN")).isExecutable());
    // The builder's working files go to a private data folder.
    AppPaths::setDataFolder(m_dir->filePath(QStringLiteral("data")));
    QVERIFY(QDir().mkpath(AppPaths::dataFolder()));
    makeCatalogue();
    timed("make the catalogue", timer);
}

void TestEndToEnd::cleanupTestCase()
{
    qputenv("PATH", m_path.toLocal8Bit());
    qint64 total = 0;
    QStringList parts;
    for (const auto &[hop, ms] : m_hops) {
        parts << QStringLiteral("%1 %2 ms").arg(hop).arg(ms);
        total += ms;
    }
    qInfo("End to end in %lld ms: %s", total, qUtf8Printable(parts.join(QStringLiteral("; "))));
    m_dir.reset();
}

// ---- Hop 2: built and installed ------------------------------------------------

void TestEndToEnd::buildAndInstall_data()
{
    QTest::addColumn<QString>("target"); // as the builder's tool names it
    QTest::addColumn<QString>("setupFolder"); // where the set's setup program is, in the build folder
    // A CD-ROM's catalogue stays on the disc, where the installed viewer
    // finds it at the drive's root; diskettes install it.
    QTest::addColumn<bool>("installsDatabase");
    // The tool is given its files and folders relative to the folder it runs
    // in, as a user types them. The hops after this one find the install by
    // the row's tag.
    QTest::addColumn<bool>("relative");
    QTest::newRow("CD-ROM") << "cdrom" << "setup" << false << false;
    QTest::newRow("diskettes") << "diskettes" << "Disk1" << true << true;
}

void TestEndToEnd::buildAndInstall()
{
    QFETCH(QString, target);
    QFETCH(QString, setupFolder);
    QFETCH(bool, installsDatabase);
    QFETCH(bool, relative);
    QElapsedTimer timer;
    timer.start();
    const QByteArray before = readFile(m_builderDb);

    // The build's checks and its run, with the ownership texts the builder's
    // tool stored, as the build window runs them.
    const QString base = m_dir->filePath(QStringLiteral("out"));
    // The builder's folder's parent, so the builder's folder is "bin".
    const QString runIn = relative ? QFileInfo(m_bin).absolutePath() : QString();
    const auto given = [&](const QString &path) { return relative ? QDir(runIn).relativeFilePath(path) : path; };
    QVERIFY(!relative || given(m_bin) == QLatin1String("bin"));
    const auto built = runBuilderTool({QStringLiteral("build"), given(m_builderDb), QString::number(m_catalog),
                                       given(base), given(m_bin), target, QStringLiteral("--data"),
                                       given(AppPaths::dataFolder())},
                                      privateEnvironment(m_dir->filePath(QStringLiteral("home-builder"))), runIn);
    QVERIFY2(built, qPrintable(built.error().description));
    const QString folder = built->value(QStringLiteral("buildFolder")).toString();
    QCOMPARE(QFileInfo(folder).absolutePath(), base);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(built->value(QStringLiteral("catalogueName")).toString(), QString::fromUtf8(kCatalogueName));
    // Every picture and the clip went into the copy: none left as a path.
    const QJsonArray skipped = built->value(QStringLiteral("skipped")).toArray();
    QVERIFY2(skipped.isEmpty(),
             skipped.isEmpty() ? "" : qPrintable(skipped.first().toObject().value(QStringLiteral("path")).toString()));
    // The build only read the builder's database.
    QCOMPARE(readFile(m_builderDb), before);

    const QString installed = m_dir->filePath(QStringLiteral("installed/") + QLatin1String(QTest::currentDataTag()));
    QByteArray said;
    const int exit = runProgram(QDir(folder).filePath(setupFolder + QStringLiteral("/setup")),
                                {QStringLiteral("--quiet"), QStringLiteral("--target"), installed},
                                privateEnvironment(m_dir->filePath(QStringLiteral("home-setup"))), &said);
    QVERIFY2(exit == 0, said.constData());
    for (const char *file : {"KestovarViewer", "libKVOItem.so", "libKVOPlay.so", "Panoscreen", "RevOriro.ini"})
        QVERIFY2(QFileInfo(QDir(installed).filePath(QLatin1String(file))).isFile(), file);
    const QString installedDatabase = QDir(installed).filePath(QStringLiteral("main.mdb"));
    QCOMPARE(QFileInfo(installedDatabase).isFile(), installsDatabase);
    const QString database = installsDatabase ? installedDatabase : QDir(folder).filePath(QStringLiteral("main.mdb"));
    for (const char *program : {"KestovarViewer", "Panoscreen"}) {
        QVERIFY2(QFileInfo(QDir(installed).filePath(QLatin1String(program))).isExecutable(), program);
        QCOMPARE(readFile(QDir(installed).filePath(QLatin1String(program))), readFile(QDir(m_bin).filePath(QLatin1String(program))));
    }
    // The saver's settings read, naming the database beside them.
    const QString settingsPath = QDir(installed).filePath(QStringLiteral("RevOriro.ini"));
    const auto settings = saver::ReadSaverSettings(settingsPath);
    QVERIFY2(settings, qPrintable(settings.error().description));
    QCOMPARE(saver::SaverDatabaseFile(settingsPath, settings.value()), installedDatabase);
    // The customer's database holds this catalogue alone.
    auto db = test::openKeyed(database);
    QVERIFY(db);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster"))->toInt(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT catalogname FROM CatalogMaster"))->toString(), QString::fromUtf8(kCatalogueName));
    m_installed[QLatin1String(QTest::currentDataTag())] = installed;
    m_databases[QLatin1String(QTest::currentDataTag())] = database;
    if (!installsDatabase)
        m_cdRoot = folder;
    timed(target == QLatin1String("cdrom") ? "build and install the CD-ROM" : "build and install the diskettes", timer);
}

// ---- Hop 3: the viewer on the installed catalogue ------------------------------

void TestEndToEnd::installedViewerStarts_data()
{
    QTest::addColumn<QString>("install");
    QTest::newRow("CD-ROM") << "CD-ROM";
    QTest::newRow("diskettes") << "diskettes";
}

void TestEndToEnd::installedViewerStarts()
{
    QFETCH(QString, install);
    QVERIFY(m_installed.count(install));
    QElapsedTimer timer;
    timer.start();
    const QString home = m_dir->filePath(QStringLiteral("home-viewer-") + install);
    QVERIFY(QDir().mkpath(home));
    QProcessEnvironment environment = privateEnvironment(home);
    environment.insert(QStringLiteral("KESTOVAR_SMOKE_QUIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    QByteArray said;
    // A CD-ROM's catalogue opens in the viewer on the disc (where its
    // autorun starts it); diskettes' in the installed one.
    const QString folder = QFileInfo(m_databases[install]).absolutePath();
    QVERIFY(QFileInfo(QDir(folder).filePath(QStringLiteral("KestovarViewer"))).isExecutable());
    const int exit = runProgram(QDir(folder).filePath(QStringLiteral("KestovarViewer")), {}, environment, &said, home);
    QVERIFY2(exit == 0, said.constData());
    QVERIFY2(said.contains(QByteArray("Smoke run: catalogues shown: ").append(kCatalogueName).append('\n')), said.constData());
    timed(install == QLatin1String("CD-ROM") ? "start the installed viewer (CD-ROM)" : "start the installed viewer (diskettes)",
          timer);
}

bool TestEndToEnd::orderFromCard(viewer::frmMain &window, viewer::ViewerState &state, qint64 itemCode,
                                 const QString &quantity, const QString &option,
                                 const std::function<void(viewer::frmOrderForm &)> &atForm)
{
    QWidget *card = nullptr;
    for (QWidget *shown : window.cards().shownCards())
        if (shown->property("Code").toLongLong() == itemCode)
            card = shown;
    if (!card)
        return false;
    bool dialogShown = false, formShown = false;
    test::whenModal(QStringLiteral("frmOrder"), [&](QWidget *shown) {
        dialogShown = true;
        auto &dialog = *static_cast<viewer::frmOrder *>(shown);
        test::child<QLineEdit>(&dialog, "txtQty")->selectAll();
        QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtQty"), quantity);
        auto *firstSet = dialog.findChild<QComboBox *>(QStringLiteral("cmbSet_1"));
        if (!option.isEmpty() && firstSet)
            firstSet->setCurrentIndex(firstSet->findText(option));
        test::whenModal(QStringLiteral("frmOrderForm"), [&](QWidget *form) {
            formShown = true;
            auto &orderForm = *static_cast<viewer::frmOrderForm *>(form);
            if (atForm)
                atForm(orderForm);
            if (orderForm.isVisible())
                test::child<QPushButton>(&orderForm, "cmdBack")->click();
        });
        test::child<QPushButton>(&dialog, "cmdOK")->click();
    });
    QMetaObject::invokeMethod(card, "Order");
    return dialogShown && formShown && state.gItemCode == itemCode;
}

void TestEndToEnd::viewerWindows()
{
    QVERIFY(m_installed.count(QStringLiteral("CD-ROM")));
    QElapsedTimer timer;
    timer.start();
    const QString installed = m_installed[QStringLiteral("CD-ROM")];
    // The installed folder is the program's: its main.mdb and its control
    // libraries are the ones loaded.
    AppPaths::setProgramFolder(installed);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    test::ScriptedUi ui;

    viewer::ViewerState state;
    // The disc in the machine's one optical drive.
    const DiscDrive drives(m_cdRoot);
    QStringList started;
    const viewer::StartUpEnvironment environment{installed, installed, temp.path(), drives,
                                                 [&started](const QString &program, const QStringList &) {
                                                     started << program;
                                                     return false;
                                                 }};
    const auto start = viewer::StartViewer(state, environment);
    QVERIFY(start.ready);
    QCOMPARE(QFileInfo(state.gDBPath).canonicalFilePath(), QFileInfo(m_databases[QStringLiteral("CD-ROM")]).canonicalFilePath());
    // A disc is never written.
    QVERIFY(state.gDBReadOnly);

    viewer::frmMain window(state);
    window.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
    const auto loaded = window.Form_Load();
    QVERIFY2(loaded, qPrintable(loaded.error().description));
    QVERIFY(loaded.value());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The catalogue and its first category: a card per item, each with its
    // name, price and picture.
    QCOMPARE(window.catalogueButtons().size(), size_t(2));
    QCOMPARE(window.catalogueButtons()[1]->caption(), QString::fromUtf8(kCatalogueName));
    window.cmdSB_Click(1);
    QCOMPARE(state.gCatalogCode, qint64(m_catalog));
    QCOMPARE(window.categoryButtons().size(), size_t(3));
    QCOMPARE(window.categoryButtons()[1]->caption(), QStringLiteral("Küche & Haus"));
    window.cmdCtg_Click(1);
    QCOMPARE(state.gCategoryCode, qint64(m_categories[0]));
    const auto &cards = window.cards().shownCards();
    QCOMPARE(cards.size(), 3);
    for (QWidget *card : cards) {
        const qint64 code = card->property("Code").toLongLong();
        const auto at = std::find(m_items.begin(), m_items.end(), int(code));
        QVERIFY(at != m_items.end());
        const ItemPlan &plan = m_plans[int(at - m_items.begin())];
        QCOMPARE(card->property("ItemName").toString(), plan.name);
        QCOMPARE(card->property("PartNo").toString(), plan.partNo);
        QCOMPARE(card->property("Price").toString(), state.gCurrencySymbol + QLatin1Char(' ') + plan.price);
        const QColor shown = meanColour(card->property("Picture").value<QImage>());
        QVERIFY2(nearColour(shown, plan.colour), qPrintable(plan.name + describe(shown)));
    }

    // An item in the item window: its texts, its picture.
    bool itemShown = false;
    viewer::SetItemViewerShower([&](viewer::frmItemViewer &w) {
        itemShown = true;
        const ItemPlan &plan = m_plans[1];
        QCOMPARE(test::child<QLabel>(w, "lblItemName")->text(), plan.name);
        QVERIFY2(test::child<QLabel>(w, "lblPrice")->text().contains(plan.price), qPrintable(test::child<QLabel>(w, "lblPrice")->text()));
        // The details, a blank line, then the item's text.
        QCOMPARE(test::child<QPlainTextEdit>(w, "txtItemText")->toPlainText(), QString(plan.details + QStringLiteral("\n\n") + plan.text)
                                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const QImage picture = w.pictureFor(QSize(300, 300));
        QVERIFY(!picture.isNull());
        QVERIFY2(nearColour(meanColour(picture), plan.colour), qPrintable(describe(meanColour(picture))));
        // The picture keeps its shape: taller than wide, 3 to 4.
        QVERIFY2(qAbs(picture.width() * 4 - picture.height() * 3) <= 8,
                 qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
        w.reject();
    });
    QWidget *teapot = nullptr;
    for (QWidget *card : cards)
        if (card->property("Code").toLongLong() == m_items[1])
            teapot = card;
    QVERIFY(teapot);
    QMetaObject::invokeMethod(teapot, "ImageClick");
    QVERIFY(itemShown);

    // The order: six mugs in red reach the 10 % step; one teapot.
    const double mugUnit = 12.50 * 0.9;
    const double subtotal = 6 * mugUnit + 8.00;
    const double other = subtotal * kOtherRate / 100, taxes = subtotal * kTaxRate / 100;
    const double total = subtotal + other + taxes + kShipBase;
    QVERIFY(orderFromCard(window, state, m_items[0], QStringLiteral("6"), QStringLiteral("Rouge"), {}));
    const QString record = m_dir->filePath(QStringLiteral("mail-arguments"));
    {
        const QString bin = m_dir->filePath(QStringLiteral("mailbin"));
        QVERIFY(writeFile(bin + QStringLiteral("/xdg-email"),
                          QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\nexit 0\n")
                              .arg(record)
                              .toUtf8()));
        QFile(bin + QStringLiteral("/xdg-email")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (bin + QLatin1Char(':') + m_path).toLocal8Bit());
    }
    bool formChecked = false;
    QVERIFY(orderFromCard(window, state, m_items[1], QStringLiteral("1"), {}, [&](viewer::frmOrderForm &f) {
        QTreeWidget *lines = test::child<QTreeWidget>(&f, "Items");
        QCOMPARE(lines->topLevelItemCount(), 2);
        QCOMPARE(lines->topLevelItem(0)->text(1), m_plans[0].partNo);
        QCOMPARE(lines->topLevelItem(0)->text(2), m_plans[0].name + QStringLiteral(", Couleur & teinte Rouge"));
        QCOMPARE(lines->topLevelItem(0)->text(3), money(mugUnit));
        QCOMPARE(lines->topLevelItem(0)->text(4), QStringLiteral("6.00"));
        QCOMPARE(lines->topLevelItem(0)->text(5), money(6 * mugUnit));
        QCOMPARE(lines->topLevelItem(1)->text(2), m_plans[1].name);
        QCOMPARE(lines->topLevelItem(1)->text(5), QStringLiteral("8.00"));
        QCOMPARE(f.view().boxText(order::kSubtotalField), money(subtotal));
        QCOMPARE(f.view().boxText(order::kOtherField), money(other));
        QCOMPARE(f.view().boxText(order::kTaxesField), money(taxes));
        QCOMPARE(f.view().boxText(order::kShippingField), money(kShipBase));
        QCOMPARE(f.view().boxText(order::kTotalField), money(total));
        // The catalogue's choices and title, from the disc.
        QStringList ships, payments;
        for (int i = 0; i < test::child<QComboBox>(&f, "ShipVia")->count(); ++i)
            ships << test::child<QComboBox>(&f, "ShipVia")->itemText(i);
        for (int i = 0; i < test::child<QComboBox>(&f, "PaymentMethod")->count(); ++i)
            payments << test::child<QComboBox>(&f, "PaymentMethod")->itemText(i);
        QCOMPARE(ships, QStringList({QStringLiteral("Poste"), QStringLiteral("Coursier")}));
        QCOMPARE(payments, QStringList({QStringLiteral("Carte"), QStringLiteral("Virement")}));
        QCOMPARE(f.windowTitle(), QStringLiteral("Bon de commande"));
        // The buyer's name, with markup characters, goes into the page escaped.
        f.view().setBoxText(0, QStringLiteral("Zoë <Smith> & Sons"));
        ui.answer(ui::Answer::Yes, QStringLiteral("Did you send it?"));
        test::child<QPushButton>(&f, "cmdEmail")->click();
        formChecked = true;
    }));
    QVERIFY(formChecked);
    const QStringList arguments = QString::fromUtf8(readFile(record)).split(QChar(u'\0'), Qt::SkipEmptyParts);
    QCOMPARE(arguments.value(arguments.size() - 1), QString::fromUtf8(kOrderAddress));
    // The catalogue's message is the body; the order mail carries no subject.
    QCOMPARE(arguments.value(int(arguments.indexOf(QStringLiteral("--body"))) + 1),
             QString::fromUtf8(kOrderMessage));
    QVERIFY(!arguments.contains(QStringLiteral("--subject")));
    const int attach = int(arguments.indexOf(QStringLiteral("--attach")));
    QVERIFY(attach >= 0);
    const QString page = QString::fromUtf8(readFile(arguments.value(attach + 1)));
    QVERIFY2(!page.isEmpty(), qPrintable(arguments.value(attach + 1)));
    for (const QString &expected :
         {QStringLiteral("Mug &quot;Grand&quot; &lt;Bleu&gt; &amp; Crème, Couleur &amp; teinte Rouge"),
          QStringLiteral("Teapot Žalý"), QStringLiteral("Zoë &lt;Smith&gt; &amp; Sons"), money(mugUnit), money(6 * mugUnit),
          money(subtotal), money(other), money(taxes), money(total)})
        QVERIFY2(page.contains(expected), qPrintable(expected));
    QVERIFY(!page.contains(QStringLiteral("<Bleu>")));
    QCOMPARE(ui.messages.last().text, QStringLiteral("Your Order is E-mailed "));
    qputenv("PATH", m_path.toLocal8Bit());

    // The category printed to PDF: every item's name and price.
    const auto values = viewer::GetValues(*state.gDB, state.gCategoryCode);
    QVERIFY(values);
    const QString pdf = m_dir->filePath(QStringLiteral("category.pdf"));
    Result<void> printed;
    const auto written = test::printToPdf(pdf, [&](print::PrintEngine &engine) {
        viewer::CataloguePrint printer(*state.gDB, engine, values.value(),
                                       {viewer::PrintScope::WholeCategory, viewer::PrintMode::ItemDetails, {}},
                                       {state.gCurrencySymbol});
        printed = printer.Print();
    });
    QVERIFY2(printed, qPrintable(printed.error().description));
    QVERIFY2(written, qPrintable(written.error().description));
    const QString text = test::PdfText(pdf, false);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(text.contains(m_plans[i].name), qPrintable(m_plans[i].name + QStringLiteral(" in ") + text));
        QVERIFY2(text.contains(m_plans[i].price), qPrintable(m_plans[i].price));
    }

    // The rake in the second category, with its clip written out unchanged.
    window.cmdCtg_Click(0);
    window.cmdSB_Click(1);
    window.cmdCtg_Click(2);
    QCOMPARE(state.gCategoryCode, qint64(m_categories[1]));
    bool clipShown = false;
    viewer::SetItemViewerShower([&](viewer::frmItemViewer &w) {
        clipShown = true;
        QCOMPARE(test::child<QLabel>(w, "lblItemName")->text(), m_plans[3].name);
        QVERIFY(test::child<QPushButton>(w, "cmdAudio")->isVisibleTo(&w));
        QCOMPARE(test::child<QPushButton>(w, "cmdAudio")->text(), QStringLiteral("Écouter"));
        QCOMPARE(readFile(w.audioFile()), m_clip);
        w.reject();
    });
    window.viewItem(m_clipItem);
    viewer::SetItemViewerShower({});
    QVERIFY(clipShown);
    QVERIFY(started.isEmpty());
    QVERIFY(!ui.unanswered());
    window.close();
    timed("the viewer's windows", timer);
}

// ---- Hop 4: the web site, from the builder's database --------------------------

void TestEndToEnd::webSite()
{
    QElapsedTimer timer;
    timer.start();
    // The run clears its own site folder; what the last run described goes.
    QVERIFY(QDir().mkpath(m_siteBase));
    QFile::remove(m_siteBase + QStringLiteral("/expected.json"));
    // The wizard's Finish: its step-one defaults (the catalogue's company
    // name), the splash picture as the logo, a welcome text, orders mailed
    // by the server; every folder question answered Yes.
    const auto ran = runBuilderTool({QStringLiteral("site"), m_builderDb, QString::number(m_catalog), m_siteBase, m_bin,
                                     QStringLiteral("--logo"), m_bin + QStringLiteral("/splash.jpg"),
                                     QStringLiteral("--welcome"), QString::fromUtf8(kWelcomeText),
                                     QStringLiteral("--server-mail")},
                                    privateEnvironment(m_dir->filePath(QStringLiteral("home-builder"))));
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(ran->value(QStringLiteral("failures")).toArray(), QJsonArray());
    QCOMPARE(ran->value(QStringLiteral("categories")).toInt(), 2);
    QCOMPARE(ran->value(QStringLiteral("items")).toInt(), int(m_items.size()));
    m_siteFolder = ran->value(QStringLiteral("siteFolder")).toString();
    QCOMPARE(QFileInfo(m_siteFolder).absolutePath(), m_siteBase);
    QVERIFY(QFileInfo(ran->value(QStringLiteral("indexPage")).toString()).isFile());

    // What the browser test checks the pages show: each category page's
    // items, by id, with the name and price as the customer sees them and
    // the choices of the option set.
    QJsonArray expected;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const ItemPlan &plan = m_plans[int(i)];
        expected.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("itm%1").arg(m_items[i], 7, 10, QLatin1Char('0'))},
                                    {QStringLiteral("page"), QStringLiteral("%1_1.html").arg(m_categories[size_t(plan.category)], 7, 10, QLatin1Char('0'))},
                                    {QStringLiteral("name"), plan.name},
                                    {QStringLiteral("price"), plan.price},
                                    {QStringLiteral("options"), m_items[i] == m_optionItem ? QJsonArray{QStringLiteral("Bleu"), QStringLiteral("Rouge"), QStringLiteral("Vert")} : QJsonArray()}});
    }
    const QJsonObject site{{QStringLiteral("site"), m_siteFolder}, {QStringLiteral("items"), expected}};
    QVERIFY(writeFile(m_siteBase + QStringLiteral("/expected.json"), QJsonDocument(site).toJson()));
    timed("generate the web site", timer);
}

// ---- Hop 5: the same data at every hop -------------------------------------------

void TestEndToEnd::sameDataEverywhere_data()
{
    QTest::addColumn<QString>("install");
    QTest::newRow("CD-ROM") << "CD-ROM";
    QTest::newRow("diskettes") << "diskettes";
}

void TestEndToEnd::sameDataEverywhere()
{
    QFETCH(QString, install);
    QVERIFY(m_installed.count(install));
    QElapsedTimer timer;
    timer.start();
    auto builder = test::openKeyed(m_builderDb);
    QVERIFY(builder);
    auto installedDb = test::openKeyed(m_databases[install]);
    QVERIFY(installedDb);
    const auto made = readItems(*builder);
    const auto shipped = readItems(*installedDb);
    QCOMPARE(made.size(), m_items.size());
    QCOMPARE(shipped.size(), made.size());

    // The catalogue's own rows and what its items' orders are made of, as
    // the builder wrote them.
    const QStringList catalogueRows = {
        QStringLiteral("SELECT Code, catalogname, compname, address, telephone, email, EmailAddress, EmailSubject, "
                       "Emailtext, OFTitle, OFotherrate, OFTaxesRate, OFShippingBaseAmt, Terms FROM CatalogMaster"),
        QStringLiteral("SELECT Code, CategoryName, CategoryDetails FROM CategoryMaster ORDER BY Code"),
        QStringLiteral("SELECT ID, Name FROM PaymentChoices ORDER BY ID"),
        QStringLiteral("SELECT ID, Name FROM ShipChoices ORDER BY ID"),
        QStringLiteral("SELECT * FROM DiscountMaster ORDER BY DiscountCode"),
        QStringLiteral("SELECT SetCode, SetName, SetLabel FROM SetMaster ORDER BY SetCode"),
        QStringLiteral("SELECT SetCode, SetElement FROM SetDetail ORDER BY SetCode, SetElement"),
        QStringLiteral("SELECT ItemCode, SetCode FROM SetUsed ORDER BY ItemCode, SetCode"),
        QStringLiteral("SELECT Code, Discount, Shipping, mmaudiobuttonlabel, mminccdrom FROM ItemMaster ORDER BY Code")};
    for (const QString &sql : catalogueRows) {
        const QList<QVariantList> builderRows = allRows(*builder, sql);
        QVERIFY2(!builderRows.isEmpty(), qPrintable(sql));
        QVERIFY2(allRows(*installedDb, sql) == builderRows, qPrintable(sql));
    }

    // The site's records, from every category page.
    std::map<qint64, e2e::SiteItemRecord> published;
    QVERIFY(!m_siteFolder.isEmpty());
    const QDir site(m_siteFolder);
    const QStringList pages = site.entryList({QStringLiteral("???????_*.html")}, QDir::Files);
    QVERIFY(!pages.isEmpty());
    for (const QString &page : pages) {
        const auto records = e2e::ReadItemRecords(page, QString::fromUtf8(readFile(site.filePath(page))));
        QVERIFY2(records, qPrintable(records.error().description));
        for (const e2e::SiteItemRecord &r : records.value()) {
            QVERIFY2(r.id.startsWith(QLatin1String("itm")), qPrintable(r.id));
            QVERIFY2(published.emplace(r.id.mid(3).toLongLong(), r).second, qPrintable(r.id));
        }
    }
    QCOMPARE(published.size(), made.size());

    for (const auto &[code, b] : made) {
        const auto plan = std::find(m_items.begin(), m_items.end(), int(code));
        QVERIFY(plan != m_items.end());
        const ItemPlan &p = m_plans[int(plan - m_items.begin())];
        const QString what = QStringLiteral("item %1 (%2)").arg(code).arg(p.name);
        // The builder stored what was typed.
        QCOMPARE(b.name, p.name);
        QCOMPARE(b.details, p.details);
        QCOMPARE(b.text, p.text);
        QCOMPARE(money(b.price), p.price);

        QVERIFY2(shipped.count(code), qPrintable(what));
        const ItemRow &s = shipped.at(code);
        QCOMPARE(s.name, b.name);
        QCOMPARE(s.partNo, b.partNo);
        QCOMPARE(s.details, b.details);
        QCOMPARE(s.text, b.text);
        QCOMPARE(s.price, b.price);
        // Every picture travels in the row. A JPEG, stored or named, keeps
        // its bytes; another format is stored as a JPEG of the same picture.
        QVERIFY2(!s.image.isEmpty(), qPrintable(what));
        if (p.picture == PictureKind::Stored) {
            QCOMPARE(s.image, b.image);
        } else if (p.picture == PictureKind::JpegFile) {
            QVERIFY2(s.image == readFile(p.source), qPrintable(what));
        } else {
            const QImage decoded = QImage::fromData(s.image, "JPEG");
            QCOMPARE(decoded.size(), p.size);
            QVERIFY2(nearColour(meanColour(decoded), p.colour), qPrintable(what));
        }
        if (code == m_clipItem)
            QCOMPARE(s.audio, m_clip);

        QVERIFY2(published.count(code), qPrintable(what));
        const e2e::SiteItemRecord &w = published.at(code);
        // The page puts a blank before each text; a name's apostrophes
        // become blanks, since the site's script quotes names with them.
        QCOMPARE(w.name, QLatin1Char(' ') + QString(b.name).replace(QLatin1Char('\''), QLatin1Char(' ')));
        QCOMPARE(w.partNo, b.partNo);
        QCOMPARE(w.details, QLatin1Char(' ') + b.details);
        QCOMPARE(w.text, QLatin1Char(' ') + b.text);
        QCOMPARE(w.price, b.price);
        QVERIFY2(!w.priceText.contains(QLatin1Char(',')), qPrintable(w.priceText));
        const QString code7 = QStringLiteral("%1").arg(code, 7, 10, QLatin1Char('0'));
        QCOMPARE(w.pictures, QStringList({QStringLiteral("./images/%1.jpg").arg(code7), QStringLiteral("itm%1.html").arg(code7),
                                          QStringLiteral("./images/1%1.jpg").arg(code7)}));
    }
    timed(install == QLatin1String("CD-ROM") ? "compare (CD-ROM)" : "compare (diskettes)", timer);
}

void TestEndToEnd::webPictures()
{
    QVERIFY(!m_siteFolder.isEmpty());
    const QDir site(m_siteFolder);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const ItemPlan &plan = m_plans[int(i)];
        const QString code7 = QStringLiteral("%1").arg(m_items[i], 7, 10, QLatin1Char('0'));
        for (const auto &[prefix, longer] : {std::pair{QString(), 400}, std::pair{QStringLiteral("1"), 200}}) {
            const QString file = site.filePath(QStringLiteral("images/") + prefix + code7 + QStringLiteral(".jpg"));
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            const QImage picture = reader.read();
            QVERIFY2(!picture.isNull(), qPrintable(file));
            QCOMPARE(qMax(picture.width(), picture.height()), longer);
            // The source's shape, to a pixel of rounding.
            const double expected = double(plan.size.width()) / plan.size.height();
            const double shortSide = plan.size.width() >= plan.size.height() ? longer / expected : longer * expected;
            QVERIFY2(qAbs(qMin(picture.width(), picture.height()) - shortSide) <= 1.0,
                     qPrintable(QStringLiteral("%1: %2 x %3").arg(file).arg(picture.width()).arg(picture.height())));
            QVERIFY2(nearColour(meanColour(picture), plan.colour),
                     qPrintable(file + QLatin1Char(' ') + describe(meanColour(picture))));
        }
    }
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
