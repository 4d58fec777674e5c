// The web catalogue wizard's rules without its window: the steps, the
// defaults, the wallpaper tiling, the key filter, the logo and company
// defaults read from a small database, the gathering of the choices into the
// generator's options, and the folder questions asked before the run.

#include "builder/website/HtmlWizardRules.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/ScriptedUi.h"
#include "web/testsupport/SiteFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::htmlwizard;
using web::SiteQuestion;

// Drives the wizard's rule functions directly, with no window. Most checks are QTest data-driven
// pairs: each _data method adds named rows, and its slot runs once per row, comparing the rule's
// answer with the row's columns. Tests that touch files or a database build them in a
// QTemporaryDir, so nothing outlives the test. The folder and run tests pass GatherSiteOptions
// output on to FolderQuestions, PrepareRun and RunOnOwnConnection, and ScriptedUi makes any dialog
// without a scripted answer fail the test. The metatype declaration lets a list of site questions
// be a data column.
Q_DECLARE_METATYPE(QList<SiteQuestion>)

class TestHtmlWizardRules : public QObject
{
    Q_OBJECT

private slots:
    void stepsAndTheirPageKinds_data();
    void stepsAndTheirPageKinds();
    void defaultPages_data();
    void defaultPages();
    void colourPartsEachChangeOneColour();
    void siteButtons();
    void wallpaperTiles_data();
    void wallpaperTiles();
    void itemsPerPageKeys_data();
    void itemsPerPageKeys();
    void logoDefault_data();
    void logoDefault();
    void stepOneDefaultsFromTheDatabase();
    void siteFolderShown_data();
    void siteFolderShown();
    void gatheredOptions();
    void logoThatCannotBeLoaded();
    void folderQuestions_data();
    void folderQuestions();
    void questionsBeforeTheRun();
    void refusalsComeBeforeAnyQuestion_data();
    void refusalsComeBeforeAnyQuestion();
    void runOnItsOwnConnection();
};

// Packs a colour with red in the low byte, green in the next and blue above: value(102, 153, 204)
// = 102 + 153 * 256 + 204 * 65536 = 102 + 39168 + 13369344 = 13408614, which defaultPages checks.
// It is computed as qint64 to match the columns the page colours are compared against.
static constexpr qint64 value(int red, int green, int blue)
{
    return red + 256 * qint64(green) + 65536 * qint64(blue);
}

// Covers steps 0 to 9, plus one value past each end, which must give an empty caption and no page
// kind. Captions are compared exactly, blanks included.
void TestHtmlWizardRules::stepsAndTheirPageKinds_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pageKind"); // the preview index, -1 for none
    QTest::newRow("0") << 0 << "Internet HTML Wizard" << -1;
    QTest::newRow("1") << 1 << "Internet HTML Wizard - Page Format " << -1;
    QTest::newRow("2") << 2 << "Internet HTML Wizard - Top Page Configuration" << 0;
    QTest::newRow("3") << 3 << "Internet HTML Wizard - Left Page Configuration" << 1;
    QTest::newRow("4") << 4 << "Internet HTML Wizard - Catalogue Page Configuration" << 2;
    QTest::newRow("5") << 5 << "Internet HTML Wizard - Category Page Configuration" << 3;
    QTest::newRow("6") << 6 << "Internet HTML Wizard - Item Page Configuration" << 4;
    QTest::newRow("7") << 7 << "Internet HTML Wizard - Other Page Configuration" << 5;
    QTest::newRow("8") << 8 << "Internet HTML Wizard - Button's Image Configuration" << -1;
    QTest::newRow("9") << 9 << "Internet HTML Wizard" << -1;
    QTest::newRow("past the end") << 10 << "" << -1;
    QTest::newRow("before the start") << -1 << "" << -1;
}

// For steps 2 to 7, PageKindOfStep and StepOfPageKind must undo each other. The reverse lookup is
// checked only where there is a page kind, because -1 has no step.
void TestHtmlWizardRules::stepsAndTheirPageKinds()
{
    QFETCH(int, step);
    QFETCH(QString, caption);
    QFETCH(int, pageKind);
    QCOMPARE(StepCaption(step), caption);
    QCOMPARE(PageKindOfStep(step), pageKind);
    if (pageKind >= 0)
        QCOMPARE(StepOfPageKind(pageKind), step);
}

// The top and left pages share the frame colour with white text and all-white links. The four
// content pages use a white background, black text, and blue, red and purple links. The page types
// are compared as the stored numbers.
void TestHtmlWizardRules::defaultPages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pageType");
    QTest::addColumn<qint64>("background");
    QTest::addColumn<qint64>("text");
    QTest::addColumn<qint64>("link");
    QTest::addColumn<qint64>("active");
    QTest::addColumn<qint64>("visited");
    const qint64 frame = value(102, 153, 204), white = value(255, 255, 255), black = 0;
    const qint64 blue = value(0, 0, 255), red = value(255, 0, 0), purple = value(128, 0, 128);
    QTest::newRow("top") << 0 << 10 << frame << white << white << white << white;
    QTest::newRow("left") << 1 << 20 << frame << white << white << white << white;
    QTest::newRow("catalogue") << 2 << 30 << white << black << blue << red << purple;
    QTest::newRow("category") << 3 << 40 << white << black << blue << red << purple;
    QTest::newRow("item") << 4 << 50 << white << black << blue << red << purple;
    QTest::newRow("other") << 5 << 80 << white << black << blue << red << purple;
}

void TestHtmlWizardRules::defaultPages()
{
    QFETCH(int, index);
    QFETCH(int, pageType);
    // DefaultPages() is indexed by page kind, which is the same index PageKindOfStep gives for
    // steps 2 to 7.
    const web::Page page = DefaultPages()[index];
    QCOMPARE(page.PageType, pageType);
    QTEST(page.Background, "background");
    QTEST(page.TextColor, "text");
    QTEST(page.LinkColor, "link");
    QTEST(page.SelectedLinkColor, "active");
    QTEST(page.PrevLinkColor, "visited");
    QVERIFY(page.WallPaper.isEmpty());
    // The frame blue is the stored Long the original kept.
    QCOMPARE(value(102, 153, 204), qint64(13408614));
}

// Sets each of the five parts on a fresh copy of the last default page and counts how many of the
// five colours then differ from the copy taken before. Exactly one must differ, so no part writes
// into another part's field. value(1, 2, 3) = 197121 matches none of that page's defaults, so
// every change shows.
void TestHtmlWizardRules::colourPartsEachChangeOneColour()
{
    const ColourPart parts[] = {ColourPart::Text, ColourPart::Link, ColourPart::ActiveLink, ColourPart::VisitedLink,
                                ColourPart::Background};
    for (const ColourPart part : parts) {
        web::Page page = DefaultPages()[5];
        const web::Page before = page;
        SetColour(page, part, value(1, 2, 3));
        QCOMPARE(ColourOf(page, part), value(1, 2, 3));
        int changed = 0;
        for (const ColourPart other : parts)
            changed += ColourOf(page, other) != ColourOf(before, other);
        QCOMPARE(changed, 1);
    }
}

// Checks captions and default file names by index for all kButtonPictures entries. With a program
// folder that is not on disk, each default image is expected under "Data/images", with a capital
// D.
void TestHtmlWizardRules::siteButtons()
{
    const char *const captions[] = {"Add To Cart", "Back",         "Close",  "Empty Cart", "E-Mail Order",
                                    "View Cart",   "View Details", "Search", "Home",       "Categories",
                                    "Contact Us",  "Order",        "Next",   "Previous"};
    const char *const files[] = {"addtocart.gif", "back.gif",        "close.gif",  "emptycart.gif",
                                 "mailorder.gif", "viewcart.gif",    "viewdetails.gif", "search.gif",
                                 "home.gif",      "categories.gif",  "contactus.gif",   "order.gif",
                                 "next.gif",      "prev.gif"};
    const auto defaults = DefaultButtonImages(QStringLiteral("/opt/kv"));
    for (int i = 0; i < web::kButtonPictures; ++i) {
        QCOMPARE(SiteButtons()[i].caption, QString::fromLatin1(captions[i]));
        QCOMPARE(SiteButtons()[i].defaultFile, QString::fromLatin1(files[i]));
        QCOMPARE(defaults[i], QStringLiteral("/opt/kv/Data/images/") + QString::fromLatin1(files[i]));
    }
}

// Rows where the picture fills or passes the box on both sides, or has a zero side, expect an
// empty grid. Rounding happens per side, so a picture wider than the box can still tile down its
// height.
void TestHtmlWizardRules::wallpaperTiles_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    // 150 / 40 = 3.75 gives columns 0 to 4; 100 / 30 = 3.33 rows 0 to 3.
    QTest::newRow("40 x 30 in 150 x 100") << QSize(40, 30) << QSize(150, 100) << 5 << 4;
    QTest::newRow("as large as the box") << QSize(150, 100) << QSize(150, 100) << 0 << 0;
    QTest::newRow("larger than the box") << QSize(400, 300) << QSize(150, 100) << 0 << 0;
    QTest::newRow("no picture") << QSize(0, 0) << QSize(150, 100) << 0 << 0;
    QTest::newRow("no height") << QSize(40, 0) << QSize(150, 100) << 0 << 0;
    // Wider than the box but lower: 150 / 200 = 0.75 gives 1, so columns 0 and 1.
    QTest::newRow("wide and low") << QSize(200, 30) << QSize(150, 100) << 2 << 4;
    // Halves go to the even neighbour: 150 / 60 = 2.5 gives 2, 100 / 40 = 2.5 gives 2.
    QTest::newRow("halves down") << QSize(60, 40) << QSize(150, 100) << 3 << 3;
    // 150 / 20 = 7.5 gives 8; 100 / 8 = 12.5 gives 12.
    QTest::newRow("halves up and down") << QSize(20, 8) << QSize(150, 100) << 9 << 13;
}

// The positions must match the grid: columns × rows of them, starting at the origin, ending at the
// last column and row, with no repeats, and each a whole number of picture widths and heights from
// the origin. An empty grid stops the test after the count check.
void TestHtmlWizardRules::wallpaperTiles()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const TileGrid grid = WallpaperTiles(picture, box);
    QCOMPARE(grid.columns, columns);
    QCOMPARE(grid.rows, rows);
    const QList<QPoint> at = WallpaperTilePositions(picture, box);
    QCOMPARE(at.size(), columns * rows);
    if (at.isEmpty())
        return;
    QCOMPARE(at.first(), QPoint(0, 0));
    QCOMPARE(at.last(), QPoint((columns - 1) * picture.width(), (rows - 1) * picture.height()));
    // Every copy at its own size, none twice.
    QCOMPARE(QSet<QPoint>(at.begin(), at.end()).size(), at.size());
    for (const QPoint &p : at) {
        QCOMPARE(p.x() % picture.width(), 0);
        QCOMPARE(p.y() % picture.height(), 0);
    }
}

// The digit rows are made in a loop from Qt::Key_0 + n, because Qt's digit key codes are
// consecutive. Digits, the point, Esc, Enter, Backspace, Delete, Tab and keys that type no text
// pass. Letters, signs, blanks, non-ASCII digits and two-character text are refused. So are Ctrl+V
// and Ctrl+C, though each types one control character, as Backspace and Tab do.
void TestHtmlWizardRules::itemsPerPageKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("passes");
    const int none = Qt::NoModifier;
    for (char digit = '0'; digit <= '9'; ++digit)
        QTest::newRow(qPrintable(QStringLiteral("digit %1").arg(QLatin1Char(digit))))
            << int(Qt::Key_0) + (digit - '0') << QString(QLatin1Char(digit)) << none << true;
    QTest::newRow("decimal point") << int(Qt::Key_Period) << "." << none << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QString(QChar(27)) << none << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QString(QChar(13)) << none << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString(QChar(8)) << none << true;
    QTest::newRow("a key that types nothing") << int(Qt::Key_Left) << QString() << none << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString(QChar(127)) << none << true;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QString(QChar(9)) << none << true;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << none << false;
    QTest::newRow("comma") << int(Qt::Key_Comma) << "," << none << false;
    QTest::newRow("blank") << int(Qt::Key_Space) << " " << none << false;
    QTest::newRow("Arabic-Indic digit") << int(Qt::Key_unknown) << QString(QChar(0x0663)) << none << false;
    QTest::newRow("two characters") << int(Qt::Key_unknown) << "12" << none << false;
    QTest::newRow("paste shortcut") << int(Qt::Key_V) << QString(QChar(22)) << int(Qt::ControlModifier) << false;
    QTest::newRow("copy shortcut") << int(Qt::Key_C) << QString(QChar(3)) << int(Qt::ControlModifier) << false;
}

void TestHtmlWizardRules::itemsPerPageKeys()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, modifiers);
    // Modifiers travel through the data as an int and are turned back into flags here.
    // kItemsPerPageKeys picks the key set of the items-per-page field.
    QTEST(NumberKeyPasses(key, typed, Qt::KeyboardModifiers(modifiers), kItemsPerPageKeys), "passes");
}

// Only the exact upper-case marker is replaced, by splash.jpg in the program folder. Another case,
// a leading blank, a path or empty text comes back unchanged.
void TestHtmlWizardRules::logoDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the marker") << "$$KVOLOGO$$" << "/opt/kv/splash.jpg";
    QTest::newRow("the marker in other case") << "$$kvologo$$" << "$$kvologo$$";
    QTest::newRow("the marker with a blank") << " $$KVOLOGO$$" << " $$KVOLOGO$$";
    QTest::newRow("a path") << "/pictures/logo.png" << "/pictures/logo.png";
    QTest::newRow("nothing") << "" << "";
}

void TestHtmlWizardRules::logoDefault()
{
    QFETCH(QString, stored);
    QTEST(LogoDefault(stored, QStringLiteral("/opt/kv")), "shown");
}

// One catalogue has a company name and one has NULL there, which must read as an empty string. The
// logo comes from the single CompanyDefault row and is returned raw: the marker stays unresolved,
// and LogoDefault resolves it.
void TestHtmlWizardRules::stepOneDefaultsFromTheDatabase()
{
    QTemporaryDir dir;
    const auto db = test::openKeyed(test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int named = test::addCatalog(*db, QStringLiteral("Garden"));
    const int unnamed = test::addCatalog(*db, QStringLiteral("Kitchen"));
    QVERIFY(test::setFieldOf(*db, QStringLiteral("CatalogMaster"), QStringLiteral("compname"),
                             QStringLiteral("Green Fingers Ltd"), named));
    QVERIFY(test::setFieldOf(*db, QStringLiteral("CatalogMaster"), QStringLiteral("compname"), QVariant(), unnamed));
    // Clears whatever rows the template holds, so the one row inserted next is the row that is
    // read.
    QVERIFY(db->execute(QStringLiteral("DELETE FROM CompanyDefault")));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO CompanyDefault (LogoImage) VALUES (?)"), {QStringLiteral("$$KVOLOGO$$")}));

    auto read = ReadStepOneDefaults(*db, named);
    QVERIFY(read);
    QCOMPARE(read.value().companyName, QStringLiteral("Green Fingers Ltd"));
    QCOMPARE(read.value().logoImage, QStringLiteral("$$KVOLOGO$$"));
    read = ReadStepOneDefaults(*db, unnamed);
    QVERIFY(read);
    QCOMPARE(read.value().companyName, QString());

    // No company defaults row: no logo.
    QVERIFY(db->execute(QStringLiteral("DELETE FROM CompanyDefault")));
    read = ReadStepOneDefaults(*db, named);
    QVERIFY(read);
    QCOMPARE(read.value().logoImage, QString());
}

// The catalogue code is zero-padded to four digits after "HTML", so 7 gives HTML0007. A closing
// separator on the chosen folder is not doubled.
void TestHtmlWizardRules::siteFolderShown_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a chosen folder") << "/srv/sites" << 7 << "/srv/sites/HTML0007";
    QTest::newRow("with a closing separator") << "/srv/sites/" << 7 << "/srv/sites/HTML0007";
    QTest::newRow("four digits") << "/srv/sites" << 1234 << "/srv/sites/HTML1234";
    // Nothing chosen: the data folder, where the picker starts.
    QTest::newRow("nothing chosen") << "" << 42 << "/home/u/.local/share/Kestovar/HTML0042";
}

void TestHtmlWizardRules::siteFolderShown()
{
    QFETCH(QString, chosen);
    QFETCH(int, code);
    QTEST(SiteFolderShown(chosen, QStringLiteral("/home/u/.local/share/Kestovar"), code), "shown");
}

// Fills every kind of choice and checks that GatherSiteOptions carries each one through, then
// checks the folders it works out when nothing is chosen and when a folder is chosen.
void TestHtmlWizardRules::gatheredOptions()
{
    QTemporaryDir program;
    QTemporaryDir data;
    QVERIFY(QDir(program.path()).mkpath(QStringLiteral("data/images")));
    // A real 200 × 150 PNG, so the logo is loaded as an image and its size can be checked.
    const QString logo = test::writePicture(program.path(), QSize(200, 150), "png");

    WizardChoices choices;
    choices.catalogCode = 7;
    choices.catalogName = QStringLiteral("Garden");
    choices.mail = web::MailMode::Server;
    choices.companyName = QStringLiteral("Green <Fingers>");
    choices.logoPath = logo;
    choices.welcomeText = QStringLiteral("Welcome\r\n<b>all</b>");
    // Changes a single colour and a single wallpaper, so the checks below show that these are kept
    // and the other pages keep their defaults.
    choices.pages[5].PrevLinkColor = value(1, 2, 3);
    choices.pages[2].WallPaper = QStringLiteral("/pictures/paper.png");
    // Only the last button is overridden. The first keeps its default, which resolves under the
    // lower-case "data" folder made above.
    choices.buttonImages = DefaultButtonImages(program.path());
    choices.buttonImages[13] = QStringLiteral("/pictures/prev.png");
    // Text that is not a whole number is passed through as typed; it is judged later, by
    // PrepareRun.
    choices.itemsPerPageText = QStringLiteral("7.5");

    const web::SiteOptions o = GatherSiteOptions(choices, program.path(), data.path());
    QCOMPARE(o.catalogCode, 7);
    QCOMPARE(o.catalogName, QStringLiteral("Garden"));
    QCOMPARE(o.mail, web::MailMode::Server);
    QCOMPARE(o.companyName, QStringLiteral("Green <Fingers>"));
    QCOMPARE(o.welcomeText, choices.welcomeText); // as typed: the generator escapes it
    QCOMPARE(o.companyLogo.size(), QSize(200, 150));
    QCOMPARE(o.itemsPerPageText, QStringLiteral("7.5"));
    // No folder chosen: the data folder, which can be written where the
    // program's cannot; never an empty path.
    QCOMPARE(o.baseFolder, QDir::cleanPath(data.path()));
    QCOMPARE(o.siteFolder, QDir::cleanPath(data.path()) + QStringLiteral("/HTML0007"));
    QCOMPARE(o.buttonImages[13], QStringLiteral("/pictures/prev.png"));
    QCOMPARE(o.buttonImages[0], QDir(program.path()).filePath(QStringLiteral("data/images/addtocart.gif")));
    // The six page kinds keep their default types in order.
    const int types[] = {10, 20, 30, 40, 50, 80};
    for (int i = 0; i < kPageKinds; ++i)
        QCOMPARE(o.pages[i].PageType, types[i]);
    QCOMPARE(o.pages[5].PrevLinkColor, value(1, 2, 3));
    QCOMPARE(o.pages[4].PrevLinkColor, value(128, 0, 128));
    QCOMPARE(o.pages[2].WallPaper, QStringLiteral("/pictures/paper.png"));
    // The templates' folder is found whatever the case of its name, and
    // "Data" is taken where "data" stands beside it.
    QCOMPARE(o.dataFolder, QDir(program.path()).filePath(QStringLiteral("data")));
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Data")));
    QCOMPARE(GatherSiteOptions(choices, program.path(), data.path()).dataFolder, QDir(program.path()).filePath(QStringLiteral("Data")));
    // With no templates folder on disk under any case, the path ends in "Data".
    QCOMPARE(TemplateFolder(program.filePath(QStringLiteral("nowhere"))), program.filePath(QStringLiteral("nowhere/Data")));

    // A chosen folder with a closing separator comes back cleaned, and the site folder goes inside
    // it. An empty logo path gives a null logo, not a failure.
    choices.chosenBaseFolder = program.filePath(QStringLiteral("sites/"));
    choices.logoPath.clear();
    const web::SiteOptions chosen = GatherSiteOptions(choices, program.path(), data.path());
    QCOMPARE(chosen.baseFolder, program.filePath(QStringLiteral("sites")));
    QCOMPARE(chosen.siteFolder, program.filePath(QStringLiteral("sites/HTML0007")));
    QVERIFY(chosen.companyLogo.isNull());
}

// A file that is not an image and a missing file each give a null logo and a failure text naming
// the path with native separators. The options are still returned.
void TestHtmlWizardRules::logoThatCannotBeLoaded()
{
    QTemporaryDir program;
    const QString notAPicture = program.filePath(QStringLiteral("logo.jpg"));
    {
        QFile file(notAPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    for (const QString &path : {notAPicture, program.filePath(QStringLiteral("missing.png"))}) {
        WizardChoices choices;
        choices.catalogCode = 1;
        choices.logoPath = path;
        QString failure;
        const web::SiteOptions o = GatherSiteOptions(choices, program.path(), program.path(), &failure);
        QVERIFY(o.companyLogo.isNull());
        QVERIFY2(failure.contains(QDir::toNativeSeparators(path)), qPrintable(failure));
    }
}

// The site folder lies inside the base folder, so with neither on disk only the create question is
// asked. With the base folder alone, nothing is asked. With both, only the overwrite question is
// asked.
void TestHtmlWizardRules::folderQuestions_data()
{
    QTest::addColumn<bool>("baseExists");
    QTest::addColumn<bool>("siteExists");
    QTest::addColumn<QList<SiteQuestion>>("asked");
    QTest::newRow("neither") << false << false << QList<SiteQuestion>{SiteQuestion::CreateBaseFolder};
    QTest::newRow("the base folder") << true << false << QList<SiteQuestion>{};
    QTest::newRow("both") << true << true << QList<SiteQuestion>{SiteQuestion::OverwriteSiteFolder};
}

void TestHtmlWizardRules::folderQuestions()
{
    QFETCH(bool, baseExists);
    QFETCH(bool, siteExists);
    QTemporaryDir dir;
    WizardChoices choices;
    choices.catalogCode = 3;
    choices.chosenBaseFolder = dir.filePath(QStringLiteral("sites"));
    // Folders are made from the gathered options, so they match the paths FolderQuestions checks.
    const web::SiteOptions o = GatherSiteOptions(choices, dir.path(), dir.path());
    if (baseExists)
        QVERIFY(QDir().mkpath(o.baseFolder));
    if (siteExists)
        QVERIFY(QDir().mkpath(o.siteFolder));
    QTEST(FolderQuestions(o), "asked");
}

void TestHtmlWizardRules::questionsBeforeTheRun()
{
    QTemporaryDir dir;
    WizardChoices choices;
    choices.catalogCode = 3;
    choices.chosenBaseFolder = dir.filePath(QStringLiteral("sites"));
    const web::SiteOptions o = GatherSiteOptions(choices, dir.path(), dir.path());
    test::ScriptedUi ui;

    // No to creating the base folder: no run, and nothing made.
    ui.answer(ui::Answer::No, web::SiteQuestionText(SiteQuestion::CreateBaseFolder));
    // The refusal gives a false result. The one message is the question itself, with no icon and
    // an empty title.
    QVERIFY(!PrepareRun(o, ui));
    QVERIFY(!QFileInfo::exists(o.baseFolder));
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].icon, ui::Icon::None);
    QCOMPARE(ui.messages[0].title, QString()); // the program's title

    // Yes: the run is told Yes to that question, and No to the other.
    ui.answer(ui::Answer::Yes, web::SiteQuestionText(SiteQuestion::CreateBaseFolder));
    // The answers that come back record Yes for the question asked and No for the one not asked.
    auto answers = PrepareRun(o, ui);
    QVERIFY(answers);
    QVERIFY(answers->answer(SiteQuestion::CreateBaseFolder));
    QVERIFY(!answers->answer(SiteQuestion::OverwriteSiteFolder));

    // An existing site folder: the overwrite question, No ends it.
    QVERIFY(QDir().mkpath(o.siteFolder));
    ui.answer(ui::Answer::No, web::SiteQuestionText(SiteQuestion::OverwriteSiteFolder));
    // The overwrite question is asked now that the site folder exists, and No refuses the run.
    QVERIFY(!PrepareRun(o, ui));
    ui.answer(ui::Answer::Yes, web::SiteQuestionText(SiteQuestion::OverwriteSiteFolder));
    answers = PrepareRun(o, ui);
    QVERIFY(answers);
    QVERIFY(answers->answer(SiteQuestion::OverwriteSiteFolder));
    QVERIFY(!answers->answer(SiteQuestion::CreateBaseFolder));
    // Each scripted answer was taken by exactly one question.
    QVERIFY(!ui.unanswered());
}

void TestHtmlWizardRules::refusalsComeBeforeAnyQuestion_data()
{
    QTest::addColumn<QString>("itemsPerPage");
    QTest::addColumn<int>("catalogCode");
    QTest::newRow("no items per page") << "" << 3;
    QTest::newRow("zero items per page") << "0" << 3;
    QTest::newRow("too many items per page") << "40000" << 3;
}

// The base folder does not exist, so a create question would come if folders were checked first.
// With nothing scripted, any question fails the test. The one critical message must carry
// web::ItemsPerPage's own error wording, and no folder may be made.
void TestHtmlWizardRules::refusalsComeBeforeAnyQuestion()
{
    QFETCH(QString, itemsPerPage);
    QFETCH(int, catalogCode);
    QTemporaryDir dir;
    WizardChoices choices;
    choices.catalogCode = catalogCode;
    choices.itemsPerPageText = itemsPerPage;
    choices.chosenBaseFolder = dir.filePath(QStringLiteral("missing"));
    const web::SiteOptions o = GatherSiteOptions(choices, dir.path(), dir.path());
    // No answer is scripted: a question would fail the test.
    test::ScriptedUi ui;
    QVERIFY(!PrepareRun(o, ui));
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0].icon, ui::Icon::Critical);
    QCOMPARE(ui.messages[0].text, web::ItemsPerPage(itemsPerPage).error().description);
    QVERIFY(!QFileInfo::exists(o.baseFolder));
}

// Runs the generator the way the wizard hands it over: a database path, the answers given before
// the run, a progress callback and a cancel flag.
void TestHtmlWizardRules::runOnItsOwnConnection()
{
    QTemporaryDir dir;
    const QString path = test::makeTemplate(dir.path());
    webtest::FixtureCatalogue fixture;
    {
        const auto db = test::openKeyed(path);
        QVERIFY(db);
        fixture = webtest::addFixtureCatalogue(*db, dir.filePath(QStringLiteral("pictures")));
    }
    const QString data = webtest::writeTemplates(dir.filePath(QStringLiteral("Data")));
    web::SiteOptions o = webtest::fixtureOptions(fixture.catalog, QStringLiteral("Garden"),
                                                 dir.filePath(QStringLiteral("sites")), data,
                                                 dir.filePath(QStringLiteral("pictures")));
    // A file already in the site folder shows whether a run clears the folder.
    QVERIFY(QDir().mkpath(o.siteFolder));
    const QString kept = QDir(o.siteFolder).filePath(QStringLiteral("kept.html"));
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The run asks again about the site folder that exists; an answer not
    // given before the run is No, and nothing is cleared.
    std::atomic<bool> cancel = false;
    // Empty answers leave the overwrite question at No, so the run ends as Declined and not as an
    // error.
    auto report = RunOnOwnConnection(o, path, FolderAnswers{}, {}, &cancel);
    QVERIFY2(report, qPrintable(report.error().description));
    QCOMPARE(report.value().outcome, web::SiteOutcome::Declined);
    QVERIFY(QFileInfo::exists(kept));

    // A cancel before the run has written anything of the site.
    cancel = true;
    const FolderAnswers yes{{SiteQuestion::OverwriteSiteFolder}};
    report = RunOnOwnConnection(o, path, yes, {}, &cancel);
    QVERIFY(!report);
    QCOMPARE(report.error().number, web::kErrSiteCancelled);
    QVERIFY(!QFileInfo::exists(QDir(o.siteFolder).filePath(QStringLiteral("index.html"))));

    // Yes: the whole site, with the categories' progress reported as it goes.
    cancel = false;
    int lastDone = 0, total = 0;
    bool backwards = false;
    // The callback records whether categoriesDone ever goes down, and keeps the last count and
    // total. The fixture has three categories, so the run must finish at 3 of 3.
    report = RunOnOwnConnection(
        o, path, yes,
        [&](const web::SiteProgress &p) {
            backwards = backwards || p.categoriesDone < lastDone;
            lastDone = p.categoriesDone;
            total = p.categories;
        },
        &cancel);
    QVERIFY2(report, qPrintable(report.error().description));
    QCOMPARE(report.value().outcome, web::SiteOutcome::Written);
    QCOMPARE(report.value().indexPage, QDir(o.siteFolder).filePath(QStringLiteral("index.html")));
    QVERIFY(QFileInfo(report.value().indexPage).isFile());
    QCOMPARE(total, 3);
    QCOMPARE(lastDone, 3);
    QVERIFY(!backwards);

    // A database that is not there is the run's error, not a site.
    report = RunOnOwnConnection(o, dir.filePath(QStringLiteral("none.mdb")), yes, {}, &cancel);
    QVERIFY(!report);
}

QTEST_GUILESS_MAIN(TestHtmlWizardRules)
#include "tst_htmlwizardrules.moc"
