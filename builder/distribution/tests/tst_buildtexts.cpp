/*
 * Tests for the ownership texts: checking the names that reach the setup, reading the first
 * company row for a build, customising the screen saver's settings copy, the autorun text, and
 * loading and saving the ownership text dialog's row. Each test slot gets a fresh temporary folder
 * and a keyed database made from the template in `init`, and both are dropped again in `cleanup`.
 * Tests read and write the `CompanyDefault` table through `company()` and `field()`. Slots ending
 * in `_data` supply the rows for the test slot of the same name.
 */
#include "builder/distribution/OwnershipTexts.h"
#include "builder/distribution/BuildSaverSettings.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kv;
using build::OwnershipName;

namespace {

// Returns "(missing)" when the file cannot be opened, so a comparison against the expected bytes
// fails with a readable value rather than an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True only when the file opens and every byte is written; a short write counts as a failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The texts a distributable build writes from the ownership texts: the
// screen saver's settings and the autorun file; the check of the names that
// reach them; the record rules of the ownership text dialog.
class TestBuildTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainNames_data();
    void plainNames();
    void firstFailingNameInDialogOrder();
    void buildReadsAndChecksTheFirstRow_data();
    void buildReadsAndChecksTheFirstRow();

    void saverCopyCustomisedTemplateUntouched();
    void saverCopyRefusals_data();
    void saverCopyRefusals();
    void saverCopyFromTheBuiltInTemplate();

    void autorunFile();

    void emptyTableGivesDefaults();
    void firstRowReadWithLogoMarker();
    void okCreatesTheFirstRow();
    void okEditsFirstRowOnly();
    void emptyLogoPathKeepsStoredLogo();
    void unreadableLogoStillStoresRow();
    void longOrNulTextStoresNothing_data();
    void longOrNulTextStoresNothing();

private:
    // Ordered by `Code`, so the first row it yields has the lowest `Code`, the same row the `ORDER
    // BY Code LIMIT 1` checks below look at.
    std::unique_ptr<db::Recordset> company();
    // Yields the scalar of `sql`, or the string "failed" when the query gives no value.
    QVariant field(const QString &sql);

    // Holds the database file, so `m_db` is reset before this folder is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestBuildTexts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The database is made from the template inside the temporary folder and then opened keyed; a
    // null result fails `init` and with it the test.
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestBuildTexts::cleanup()
{
    // The database is closed first, because its file lives in the folder that the second reset
    // deletes.
    m_db.reset();
    m_dir.reset();
}

std::unique_ptr<db::Recordset> TestBuildTexts::company()
{
    return m_db->openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"));
}

QVariant TestBuildTexts::field(const QString &sql)
{
    // The "failed" fallback never equals the expected strings, is not null and converts to 0 by
    // `toInt`, so a failing query also fails the comparison after it.
    return m_db->scalar(sql).value_or(QVariant(QStringLiteral("failed")));
}

void TestBuildTexts::plainNames_data()
{
    // `refusedFor` is a fragment that the refusal message must contain.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusedFor"); // empty: accepted
    QTest::newRow("ordinary name") << "Acme Toys" << "";
    QTest::newRow("blanks around") << "  Acme Toys  " << "";
    // Empty and blank-only names are accepted; only their content is checked.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("dots inside a word") << "Acme.Toys v2.1" << "";
    QTest::newRow("ampersand and apostrophe") << "Bob's Tools & Co" << "";
    QTest::newRow("slash") << "Acme/Toys" << "\"/\"";
    QTest::newRow("backslash") << "Acme\\Toys" << "\"/\"";
    QTest::newRow("parent folder") << ".." << "\"..\"";
    QTest::newRow("dots in the middle") << "Acme..Toys" << "\"..\"";
    // A single dot is refused too, and its message names `".."`.
    QTest::newRow("one dot") << " . " << "\"..\"";
    QTest::newRow("square bracket") << "Acme]" << "bracket";
    QTest::newRow("round bracket") << "Acme (UK)" << "bracket";
    // Refused for its round brackets.
    QTest::newRow("macro") << "$(AppPath)" << "bracket";
    QTest::newRow("angle bracket") << "<Acme>" << "bracket";
    QTest::newRow("equals") << "Title=Acme" << "\"=\"";
    QTest::newRow("line feed") << "Acme\nCabs=9" << "line break";
    QTest::newRow("carriage return") << "Acme\r" << "line break";
    // A tab is a control character, but the Unicode line separator below is reported as a line
    // break, like CR and LF.
    QTest::newRow("tab") << "Acme\tToys" << "control character";
    QTest::newRow("line separator") << QStringLiteral("Acme\u2028Toys") << "line break";
}

void TestBuildTexts::plainNames()
{
    QFETCH(QString, text);
    QFETCH(QString, refusedFor);
    // Each of the four setup name kinds gets the same verdict, and each message begins with that
    // kind's caption.
    for (OwnershipName which : {OwnershipName::SetupCompany, OwnershipName::PGName, OwnershipName::PGItemName,
                                OwnershipName::InstallFolder}) {
        const auto checked = build::CheckPlainName(which, text);
        QCOMPARE(checked.ok(), refusedFor.isEmpty());
        if (!checked) {
            const QString message = checked.error().description;
            QVERIFY2(message.startsWith(QStringLiteral("The ") + build::ownershipNameCaption(which)
                                        + QStringLiteral(" must be a plain name on one line: ")),
                     qPrintable(message));
            QVERIFY2(message.contains(refusedFor), qPrintable(message));
        }
    }
}

void TestBuildTexts::firstFailingNameInDialogOrder()
{
    // The defaults pass both the whole check and the first-failure search.
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    QVERIFY(build::CheckOwnershipNames(texts));
    QVERIFY(!build::firstFailingName(texts));
    // The company lines are not names of the setup: anything goes there.
    texts.title1 = QStringLiteral("Acme [UK] = best\\");
    QVERIFY(build::CheckOwnershipNames(texts));
    // `firstFailingName` follows dialog order, not the order of the edits: once `pgName` also
    // fails, it is reported ahead of the install folder that failed first.
    texts.installFolder = QStringLiteral("../etc");
    QVERIFY(build::firstFailingName(texts) == OwnershipName::InstallFolder);
    texts.pgName = QStringLiteral("[Startup]");
    QVERIFY(build::firstFailingName(texts) == OwnershipName::PGName);
    const auto checked = build::CheckOwnershipNames(texts);
    QVERIFY(!checked);
    QVERIFY(checked.error().description.contains(QStringLiteral("Viewer Program Group Name")));
}

void TestBuildTexts::buildReadsAndChecksTheFirstRow_data()
{
    QTest::addColumn<QStringList>("rows"); // SetupCompany|PGName|pgitemname|InstallFolder|LogoImage of each row
    QTest::addColumn<QString>("expected"); // the texts read, "none", or the start of the error
    QTest::newRow("no row") << QStringList{} << "none";
    // The build read keeps blanks and the `$$KVOLOGO$$` marker as stored, whereas
    // `LoadOwnershipTexts` replaces the marker.
    QTest::newRow("first row as stored")
        << QStringList{QStringLiteral(" Acme | Group|Item |Folder|$$KVOLOGO$$"), QStringLiteral("B|B|B|B|")}
        << " Acme | Group|Item |Folder|$$KVOLOGO$$";
    QTest::newRow("empty names pass") << QStringList{QStringLiteral("||||")} << "||||";
    QTest::newRow("install folder with a path refused")
        << QStringList{QStringLiteral("Acme|Group|Item|../../home/x|")} << "The Viewer Install Folder must be";
    QTest::newRow("group with a section header refused")
        << QStringList{QStringLiteral("Acme|[Setup]|Item|Folder|")} << "The Viewer Program Group Name must be";
    // The second row breaks every name rule, yet the read succeeds because only the first row is
    // checked.
    QTest::newRow("only the first row counts")
        << QStringList{QStringLiteral("Acme|Group|Item|Folder|"), QStringLiteral("a=b|c/d|e..f|[g]|")}
        << "Acme|Group|Item|Folder|";
}

void TestBuildTexts::buildReadsAndChecksTheFirstRow()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    for (const QString &row : rows) {
        // Each row must split into exactly five fields, as `f[4]` is read without a size check.
        const QStringList f = row.split(QLatin1Char('|'));
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (SetupCompany, PGName, pgitemname, "
                                             "InstallFolder, LogoImage) VALUES (?, ?, ?, ?, ?)"),
                              {f[0], f[1], f[2], f[3], f[4]}));
    }
    // The result is an error, an empty optional when the table has no row, or the texts of the
    // first row.
    const auto read = build::ReadOwnershipTextsForBuild(*m_db);
    // Expected values that begin with "The " select the error case.
    if (expected.startsWith(QStringLiteral("The "))) {
        QVERIFY(!read);
        QVERIFY2(read.error().description.startsWith(expected), qPrintable(read.error().description));
        return;
    }
    QVERIFY2(read, qPrintable(read.error().description));
    if (expected == QLatin1String("none")) {
        QVERIFY(!read.value());
        return;
    }
    QVERIFY(read.value());
    const build::OwnershipTexts &t = *read.value();
    QCOMPARE(QStringList({t.setupCompany, t.pgName, t.pgItemName, t.installFolder, t.logoImage}).join(QLatin1Char('|')),
             expected);
}

void TestBuildTexts::saverCopyCustomisedTemplateUntouched()
{
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("staging")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    // The install folder replaces the folder between "Program Files" and "main.mdb". With "Acme
    // Toys" the line becomes `Database=C:\Program Files\Acme Toys\main.mdb` followed by CRLF.
    const QByteArray templateBytes = "Database=C:\\Program Files\\RovezorIdoraz\\main.mdb\r\n";
    QVERIFY(writeBytes(QDir(bin).filePath(QStringLiteral("RevOriro.ini")), templateBytes));

    build::OwnershipTexts company = build::defaultOwnershipTexts();
    company.installFolder = QStringLiteral("Acme Toys");
    // The copy is written into the staging folder under the template's name, and its path is
    // returned; the template in `bin` stays byte for byte as it was.
    const auto copy = build::CustomizePanoscreen(bin, root.filePath(QStringLiteral("staging")), company);
    QVERIFY2(copy, qPrintable(copy.error().description));
    QCOMPARE(copy.value(), root.filePath(QStringLiteral("staging/RevOriro.ini")));
    QCOMPARE(fileBytes(copy.value()), QByteArray("Database=C:\\Program Files\\Acme Toys\\main.mdb\r\n"));
    QCOMPARE(fileBytes(QDir(bin).filePath(QStringLiteral("RevOriro.ini"))), templateBytes);

    // Without a company row the copy is the template's text.
    const auto plain = build::CustomizePanoscreen(bin, root.filePath(QStringLiteral("staging")), std::nullopt);
    QVERIFY(plain);
    QCOMPARE(fileBytes(plain.value()), templateBytes);
}

void TestBuildTexts::saverCopyRefusals_data()
{
    QTest::addColumn<QString>("installFolder");
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<bool>("stagingIsBin");
    QTest::addColumn<QString>("message");
    // A path in the install folder is refused before anything is copied, with a message that names
    // the Viewer Install Folder.
    QTest::newRow("install folder with a path") << "../../home" << true << false << "Viewer Install Folder";
    // Something of the template's name that is no file is not passed over.
    QTest::newRow("unreadable template") << "Acme" << false << false << "RevOriro.ini";
    QTest::newRow("staging in bin") << "Acme" << true << true << "folder of their own";
}

void TestBuildTexts::saverCopyRefusals()
{
    QFETCH(QString, installFolder);
    QFETCH(bool, withTemplate);
    QFETCH(bool, stagingIsBin);
    QFETCH(QString, message);
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("staging")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString templatePath = QDir(bin).filePath(QStringLiteral("RevOriro.ini"));
    const QByteArray templateBytes = "Database=C:\\Program Files\\RovezorIdoraz\\main.mdb\r\n";
    if (withTemplate)
        QVERIFY(writeBytes(templatePath, templateBytes));
    else
        QVERIFY(QDir().mkpath(templatePath));
    // Default-constructed texts, with only the install folder set, are enough to reach each
    // refusal.
    build::OwnershipTexts company;
    company.installFolder = installFolder;
    const auto copy =
        build::CustomizePanoscreen(bin, stagingIsBin ? bin : root.filePath(QStringLiteral("staging")), company);
    QVERIFY(!copy);
    QVERIFY2(copy.error().description.contains(message), qPrintable(copy.error().description));
    // A refused copy leaves nothing in staging, and an existing template keeps its bytes.
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("staging/RevOriro.ini"))));
    if (withTemplate)
        QCOMPARE(fileBytes(templatePath), templateBytes);
}

// Nothing beside the builder: the copy is the built-in template, whose
// database path needs no install folder, and the saver reads it.
void TestBuildTexts::saverCopyFromTheBuiltInTemplate()
{
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("staging")));
    // The built-in template is opened by `QFile` through `kBuiltInSaverSettings`, and
    // `saverSettingsTemplate` returns that same path when `bin` has no template file.
    QFile builtIn(QString::fromLatin1(saver::kBuiltInSaverSettings));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    const QByteArray templateBytes = builtIn.readAll();
    QCOMPARE(build::saverSettingsTemplate(root.filePath(QStringLiteral("bin"))),
             QString::fromLatin1(saver::kBuiltInSaverSettings));

    build::OwnershipTexts company = build::defaultOwnershipTexts();
    company.installFolder = QStringLiteral("Acme Toys");
    const auto copy = build::CustomizePanoscreen(root.filePath(QStringLiteral("bin")),
                                                 root.filePath(QStringLiteral("staging")), company);
    QVERIFY2(copy, qPrintable(copy.error().description));
    // The copy equals the built-in bytes even though an install folder is set, so nothing in it
    // was replaced.
    QCOMPARE(fileBytes(copy.value()), templateBytes);
    const auto read = saver::ReadSaverSettings(copy.value());
    QVERIFY2(read, qPrintable(read.error().description));
    // The saver resolves its database to "main.mdb" beside the copy, here in the staging folder.
    QCOMPARE(saver::SaverDatabaseFile(copy.value(), read.value()), root.filePath(QStringLiteral("staging/main.mdb")));
}

void TestBuildTexts::autorunFile()
{
    // Four lines, each ended by CRLF, compared as UTF-8 bytes.
    const QByteArray expected = "[autorun]\r\n"
                                "Open=./autorun/setup\r\n"
                                "icon=KestovarViewer,0\r\n"
                                "label=Kestovar Viewer\r\n";
    QCOMPARE(build::AutorunText().toUtf8(), expected);
}

void TestBuildTexts::emptyTableGivesDefaults()
{
    auto rs = company();
    QVERIFY(rs);
    const auto texts = build::LoadOwnershipTexts(*rs, QStringLiteral("/opt/kv"));
    QVERIFY(texts);
    // An empty table loads exactly the default texts, whose values the checks below spell out.
    QVERIFY(texts.value() == build::defaultOwnershipTexts());
    QCOMPARE(texts->title1, QStringLiteral("Your Company Title1"));
    QCOMPARE(texts->title2, QStringLiteral("Your Company Title2"));
    QCOMPARE(texts->setupCompany, QStringLiteral("Setup Company"));
    for (const QString &name : {texts->pgName, texts->pgItemName, texts->installFolder})
        QCOMPARE(name, QStringLiteral("Kestovar Viewer"));
    QVERIFY(texts->logoImage.isEmpty());
}

void TestBuildTexts::firstRowReadWithLogoMarker()
{
    // Only the upper-case marker is replaced, by the folder given to `LoadOwnershipTexts` plus
    // "/brinlogo.jpg". "a$$KVOLOGO$$b$$kvologo$$" with "/opt/kv" becomes
    // "a/opt/kv/brinlogo.jpgb$$kvologo$$". The blanks of " Acme " are kept.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Title1, SetupCompany, LogoImage) "
                                         "VALUES (' Acme ', 'Acme Setup', 'a$$KVOLOGO$$b$$kvologo$$')")));
    // A later row with a higher `Code` is ignored on load.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Title1) VALUES ('Second')")));
    auto rs = company();
    const auto texts = build::LoadOwnershipTexts(*rs, QStringLiteral("/opt/kv"));
    QVERIFY(texts);
    QCOMPARE(texts->title1, QStringLiteral(" Acme "));
    QCOMPARE(texts->setupCompany, QStringLiteral("Acme Setup"));
    QCOMPARE(texts->title2, QString()); // Null reads empty
    QCOMPARE(texts->logoImage, QStringLiteral("a/opt/kv/brinlogo.jpgb$$kvologo$$"));
}

void TestBuildTexts::okCreatesTheFirstRow()
{
    auto rs = company();
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    texts.setupCompany = QStringLiteral(" Acme Toys ");
    // Saving into an empty table inserts one row. The default empty logo path gives no logo error
    // and leaves `Logo` null.
    const auto saved = build::SaveOwnershipTexts(*rs, texts);
    QVERIFY2(saved, qPrintable(saved.error().description));
    QVERIFY(!saved->logoError);
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")).toInt(), 1);
    // Stored as typed: the blanks stay.
    QCOMPARE(field(QStringLiteral("SELECT SetupCompany FROM CompanyDefault")).toString(), QStringLiteral(" Acme Toys "));
    QCOMPARE(field(QStringLiteral("SELECT InstallFolder FROM CompanyDefault")).toString(), QStringLiteral("Kestovar Viewer"));
    QVERIFY(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).isNull());
    auto again = company();
    // Loading right after the save returns texts equal to those saved.
    QVERIFY(build::LoadOwnershipTexts(*again, QStringLiteral("/opt/kv")).value() == texts);
}

void TestBuildTexts::okEditsFirstRowOnly()
{
    // `Name` is not among the texts, so the save must leave it alone. The second row must keep its
    // `PGName`.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Name, PGName) VALUES ('Acme Ltd', 'Old')")));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (PGName) VALUES ('Second')")));
    const QString logo = QDir(m_dir->path()).filePath(QStringLiteral("logo.jpg"));
    QVERIFY(writeBytes(logo, "logo bytes"));
    auto rs = company();
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    texts.pgName = QStringLiteral("Acme Group");
    // The logo path is stored without its blanks, and the file's bytes go into `Logo`.
    texts.logoImage = QStringLiteral("  ") + logo + QStringLiteral(" ");
    const auto saved = build::SaveOwnershipTexts(*rs, texts);
    QVERIFY2(saved, qPrintable(saved.error().description));
    QCOMPARE(field(QStringLiteral("SELECT group_concat(PGName, '|') FROM CompanyDefault")).toString(),
             QStringLiteral("Acme Group|Second"));
    QCOMPARE(field(QStringLiteral("SELECT Name FROM CompanyDefault ORDER BY Code LIMIT 1")).toString(),
             QStringLiteral("Acme Ltd"));
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault ORDER BY Code LIMIT 1")).toString(), logo);
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault ORDER BY Code LIMIT 1")).toByteArray(),
             QByteArray("logo bytes"));
}

void TestBuildTexts::emptyLogoPathKeepsStoredLogo()
{
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (LogoImage, Logo) VALUES ('/old/logo.jpg', ?)"),
                          {QByteArray("old logo")}));
    auto rs = company();
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    // A blank-only path is stored as empty, and the stored `Logo` bytes are kept.
    texts.logoImage = QStringLiteral("   ");
    QVERIFY(build::SaveOwnershipTexts(*rs, texts));
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), QString());
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).toByteArray(), QByteArray("old logo"));
}

void TestBuildTexts::unreadableLogoStillStoresRow()
{
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (LogoImage, Logo) VALUES ('/old/logo.jpg', ?)"),
                          {QByteArray("old logo")}));
    auto rs = company();
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    // A missing logo file does not fail the save. The path is still stored, the old `Logo` bytes
    // stay, and `logoError` names the file.
    texts.logoImage = QDir(m_dir->path()).filePath(QStringLiteral("gone.jpg"));
    const auto saved = build::SaveOwnershipTexts(*rs, texts);
    QVERIFY(saved);
    QVERIFY(saved->logoError);
    QVERIFY(saved->logoError->description.contains(QStringLiteral("gone.jpg")));
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), texts.logoImage);
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).toByteArray(), QByteArray("old logo"));
}

void TestBuildTexts::longOrNulTextStoresNothing_data()
{
    QTest::addColumn<int>("which"); // 0 Title1 ... 5 InstallFolder
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("error"); // 0: stored
    // 50 characters is the longest text stored; 51 is refused with `kErrTextTooLong`. A NUL is
    // refused with `kErrTextHasNul`. `10 << 20` gives 10485760 characters.
    const QString fifty(50, u'n');
    const QString nul = QStringLiteral("Ac") + QChar(u'\0') + QStringLiteral("me");
    QTest::newRow("title 1 of 50") << 0 << fifty << 0;
    QTest::newRow("title 1 of 51") << 0 << fifty + QLatin1Char('n') << int(catalogue::kErrTextTooLong);
    QTest::newRow("title 2 with a NUL") << 1 << nul << int(catalogue::kErrTextHasNul);
    QTest::newRow("setup name of 10 MB") << 2 << QString(10 << 20, u'n') << int(catalogue::kErrTextTooLong);
    QTest::newRow("install folder of 51") << 5 << fifty + QLatin1Char('n') << int(catalogue::kErrTextTooLong);
}

void TestBuildTexts::longOrNulTextStoresNothing()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    QFETCH(int, error);
    // Only four columns start as 'Old'; `PGName` and `pgitemname` stay null and read back empty,
    // which is why a refusal for `which` 3 or 4 expects an empty string.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Title1, Title2, SetupCompany, InstallFolder) "
                                         "VALUES ('Old', 'Old', 'Old', 'Old')")));
    build::OwnershipTexts texts = build::defaultOwnershipTexts();
    // This order of fields matches `which` and the `columns` array below, index for index.
    QString *fields[] = {&texts.title1, &texts.title2, &texts.setupCompany,
                         &texts.pgName, &texts.pgItemName, &texts.installFolder};
    *fields[which] = text;
    auto rs = company();
    const auto saved = build::SaveOwnershipTexts(*rs, texts);
    QCOMPARE(saved.error().number, error);
    const QString columns[] = {QStringLiteral("Title1"), QStringLiteral("Title2"), QStringLiteral("SetupCompany"),
                               QStringLiteral("PGName"), QStringLiteral("pgitemname"), QStringLiteral("InstallFolder")};
    const QVariant stored = field(QStringLiteral("SELECT %1 FROM CompanyDefault").arg(columns[which]));
    // A refused save leaves the column as it was before the save; a stored one holds the text
    // exactly.
    if (error)
        QCOMPARE(stored.toString(), which == 3 || which == 4 ? QString() : QStringLiteral("Old"));
    else
        QCOMPARE(stored.toString(), text);
}

// Runs the tests without a GUI application, since this file opens no widgets.
QTEST_GUILESS_MAIN(TestBuildTexts)
#include "tst_buildtexts.moc"
