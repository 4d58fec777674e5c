/*
 * Checks the screen saver's settings helpers with files in a temporary folder that has bin and
 * staging subfolders. CustomizeSaverSettings rewrites the template's database path for an install
 * folder, and WriteCustomizedSaverSettings writes that copy into another folder without touching
 * the template. ReadSaverSettings and ParseSaverSettings read the eleven-line file back, naming
 * the file and line on failure. SaverDatabaseFile resolves a relative database path from the
 * settings file's folder. The read-back test writes the copy and then reads it, so both steps must
 * agree on the format.
 */
#include "catalogue-db/SaverSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kv;
using saver::SaverSettings;

// Registers std::optional<QString> so a missing company row can serve as a data column.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Reads a whole file, or gives the text (missing) when it cannot be opened, so a comparison with
// the expected bytes fails.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True only when the file opened for writing and every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A settings file's eleven lines with the given entries, CR LF after each.
QString settingsText(const QString &path, const QString &code, const QString &interval, const QString &label)
{
    return QStringLiteral("[Database Path]\r\n%1\r\n\r\n[Catalog Code]\r\n%2\r\n\r\n[Time Interval]\r\n%3\r\n\r\n"
                          "[Show Item Label]\r\n%4\r\n")
        .arg(path, code, interval, label);
}

} // namespace

// The screen saver's settings file: the build's customised copy of the
// template, and the saver's reading of the copy it is given.
class TestSaverSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saverPathReplaced_data();
    void saverPathReplaced();
    void customisedCopyReadsBack_data();
    void customisedCopyReadsBack();
    void copyBesideTheTemplateRefused();
    void missingFileIsAnErrorNamingIt_data();
    void missingFileIsAnErrorNamingIt();
    void damagedLineIsAnErrorNamingIt_data();
    void damagedLineIsAnErrorNamingIt();
    void databaseFileFromTheSettingsFolder_data();
    void databaseFileFromTheSettingsFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The template lives in bin; the copy goes to staging, since writing it beside the template is
    // refused.
    QString m_bin;
    QString m_staging;
};

void TestSaverSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("staging")));
    m_bin = root.filePath(QStringLiteral("bin"));
    m_staging = root.filePath(QStringLiteral("staging"));
}

void TestSaverSettings::cleanup()
{
    // Removing the temporary folder deletes both subfolders and every file written in them.
    m_dir.reset();
}

void TestSaverSettings::saverPathReplaced_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<std::optional<QString>>("installFolder");
    QTest::addColumn<QString>("expected");
    // Only the folder between Program Files and main.mdb changes: with Acme Toys the line becomes
    // C:\Program Files\Acme Toys\main.mdb.
    const QString line = QStringLiteral("[Saver]\r\nDatabase=%1\r\nDelay=5\r\n");
    const QString original = QStringLiteral("C:\\Program Files\\RovezorIdoraz\\main.mdb");
    QTest::newRow("install folder") << line.arg(original) << std::optional<QString>(QStringLiteral("Acme Toys"))
                                    << line.arg(QStringLiteral("C:\\Program Files\\Acme Toys\\main.mdb"));
    QTest::newRow("trimmed") << line.arg(original) << std::optional<QString>(QStringLiteral("  Acme Toys "))
                             << line.arg(QStringLiteral("C:\\Program Files\\Acme Toys\\main.mdb"));
    // Blanks are trimmed to nothing yet still replace the folder, leaving two backslashes; only an
    // empty string or no row leaves the text unchanged.
    QTest::newRow("blanks only are not empty")
        << line.arg(original) << std::optional<QString>(QStringLiteral("   "))
        << line.arg(QStringLiteral("C:\\Program Files\\\\main.mdb"));
    QTest::newRow("empty folder: unchanged") << line.arg(original) << std::optional<QString>(QString())
                                             << line.arg(original);
    QTest::newRow("no company row: unchanged") << line.arg(original) << std::optional<QString>() << line.arg(original);
    // The path is found in any letter case, and every occurrence is replaced with the usual
    // spelling.
    QTest::newRow("other letter case, every occurrence")
        << QStringLiteral("a=c:\\program files\\rovezoridoraz\\MAIN.MDB\r\nb=%1\r\n").arg(original)
        << std::optional<QString>(QStringLiteral("Acme"))
        << QStringLiteral("a=C:\\Program Files\\Acme\\main.mdb\r\nb=C:\\Program Files\\Acme\\main.mdb\r\n");
    QTest::newRow("without the path: unchanged") << QStringLiteral("Delay=5\r\n")
                                                 << std::optional<QString>(QStringLiteral("Acme"))
                                                 << QStringLiteral("Delay=5\r\n");
}

void TestSaverSettings::saverPathReplaced()
{
    QFETCH(QString, templateText);
    QFETCH(std::optional<QString>, installFolder);
    QFETCH(QString, expected);
    QCOMPARE(saver::CustomizeSaverSettings(templateText, installFolder), expected);
}

void TestSaverSettings::customisedCopyReadsBack_data()
{
    QTest::addColumn<std::optional<QString>>("installFolder");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("shown");

    const QString original = QStringLiteral("C:\\Program Files\\RovezorIdoraz\\main.mdb");
    QTest::newRow("install folder") << std::optional<QString>(QStringLiteral(" Acme Toys ")) << "5" << "True"
                                    << QStringLiteral("C:\\Program Files\\Acme Toys\\main.mdb") << 5 << true;
    QTest::newRow("no company row") << std::optional<QString>() << "10" << "False" << original << 10 << false;
    QTest::newRow("empty folder") << std::optional<QString>(QString()) << "1" << "false" << original << 1 << false;
    QTest::newRow("half rounds down to even") << std::optional<QString>(QStringLiteral("Acme")) << "2.5" << "TRUE"
                                              << QStringLiteral("C:\\Program Files\\Acme\\main.mdb") << 2 << true;
    QTest::newRow("half rounds up to even") << std::optional<QString>(QStringLiteral("Acme")) << " 3.5 " << "True"
                                            << QStringLiteral("C:\\Program Files\\Acme\\main.mdb") << 4 << true;
    QTest::newRow("below a second") << std::optional<QString>(QStringLiteral("Acme")) << "0.5" << "True"
                                    << QStringLiteral("C:\\Program Files\\Acme\\main.mdb") << 0 << true;
}

void TestSaverSettings::customisedCopyReadsBack()
{
    QFETCH(std::optional<QString>, installFolder);
    QFETCH(QString, interval);
    QFETCH(QString, label);
    QFETCH(QString, path);
    QFETCH(int, seconds);
    QFETCH(bool, shown);

    // The template's lines are saverTemplateDatabasePath, code 7 and the row's interval and label.
    const QByteArray templateBytes =
        settingsText(saver::saverTemplateDatabasePath(), QStringLiteral("7"), interval, label).toUtf8();
    QVERIFY(writeBytes(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini")), templateBytes));
    // The copy is written under the same file name in staging, and its path is returned.
    const auto copy = saver::WriteCustomizedSaverSettings(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini")), m_staging, installFolder);
    QVERIFY2(copy, qPrintable(copy.error().description));
    QCOMPARE(copy.value(), QDir(m_staging).filePath(QStringLiteral("RevOriro.ini")));
    // The template's bytes are unchanged after copying.
    QCOMPARE(fileBytes(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini"))), templateBytes);

    const auto read = saver::ReadSaverSettings(copy.value());
    QVERIFY2(read, qPrintable(read.error().description));
    // The interval is trimmed and rounded half to even (2.5 gives 2, 3.5 gives 4, 0.5 gives 0),
    // and the label is read in any letter case.
    QCOMPARE(read.value(), (SaverSettings{path, 7, seconds, shown}));
}

void TestSaverSettings::copyBesideTheTemplateRefused()
{
    const QByteArray templateBytes =
        settingsText(saver::saverTemplateDatabasePath(), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("True"))
            .toUtf8();
    QVERIFY(writeBytes(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini")), templateBytes));
    // Writing into the template's own folder is refused with a sentence about a folder of their
    // own, and the template stays as it was.
    const auto copy = saver::WriteCustomizedSaverSettings(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini")), m_bin, QStringLiteral("Acme"));
    QVERIFY(!copy);
    QVERIFY2(copy.error().description.contains(QStringLiteral("folder of their own")),
             qPrintable(copy.error().description));
    QCOMPARE(fileBytes(QDir(m_bin).filePath(QStringLiteral("RevOriro.ini"))), templateBytes);

    // Without a template nothing is written.
    const auto noTemplate = saver::WriteCustomizedSaverSettings(QDir(m_staging).filePath(QStringLiteral("RevOriro.ini")), m_dir->path(), QStringLiteral("Acme"));
    // This template path points into staging, where no such file exists; the error names the file
    // and nothing lands in the target folder.
    QVERIFY(!noTemplate);
    QVERIFY2(noTemplate.error().description.contains(QStringLiteral("RevOriro.ini")),
             qPrintable(noTemplate.error().description));
    QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath(QStringLiteral("RevOriro.ini"))));
}

void TestSaverSettings::missingFileIsAnErrorNamingIt_data()
{
    // The file's bytes (none: no file), and what the error says besides its name.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << QByteArray() << QString();
    // Good settings and then enough lines to pass the limit: the lines after
    // the eleventh are never read, and neither is the file.
    QByteArray huge = settingsText(QStringLiteral("/opt/acme/main.mdb"), QStringLiteral("1"), QStringLiteral("5"),
                                   QStringLiteral("True"))
                          .toUtf8();
    // Each added line is 1024 bytes, and the loop stops at the first size past
    // kMaxSaverSettingsBytes.
    while (huge.size() <= saver::kMaxSaverSettingsBytes)
        huge += QByteArray(1023, 'x') + '\n';
    QTest::newRow("larger than the limit") << huge << QStringLiteral("larger than");
}

void TestSaverSettings::missingFileIsAnErrorNamingIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = QDir(m_staging).filePath(QStringLiteral("RevOriro.ini"));
    // With no bytes no file is written, so the missing row reads a path with no file; its empty
    // says text is found in any description.
    if (!bytes.isEmpty())
        QVERIFY(writeBytes(path, bytes));
    const auto read = saver::ReadSaverSettings(path);
    QVERIFY(!read);
    QVERIFY2(read.error().description.contains(QStringLiteral("RevOriro.ini")), qPrintable(read.error().description));
    QVERIFY2(read.error().description.contains(says), qPrintable(read.error().description));
}

void TestSaverSettings::damagedLineIsAnErrorNamingIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");

    const QString path = QStringLiteral("/opt/acme/main.mdb");
    const auto file = [&](const char *code, const char *interval, const char *label) {
        return settingsText(path, QString::fromLatin1(code), QString::fromLatin1(interval), QString::fromLatin1(label));
    };
    QTest::newRow("empty file") << QString() << 1;
    QTest::newRow("ten lines") << file("1", "5", "True").section(QStringLiteral("\r\n"), 0, 9) + QStringLiteral("\r\n")
                               << 11;
    QTest::newRow("code in letters") << file("seven", "5", "True") << 5;
    QTest::newRow("code with an exponent") << file("1e3", "5", "True") << 5;
    QTest::newRow("code too large") << file("4294967296", "5", "True") << 5;
    QTest::newRow("empty interval") << file("1", "", "True") << 8;
    QTest::newRow("interval in letters") << file("1", "five", "True") << 8;
    QTest::newRow("interval with a comma") << file("1", "2,5", "True") << 8;
    QTest::newRow("interval too large") << file("1", "99999", "True") << 8;
    QTest::newRow("label neither True nor False") << file("1", "5", "Yes") << 11;
    QTest::newRow("label missing") << file("1", "5", "") << 11;
}

void TestSaverSettings::damagedLineIsAnErrorNamingIt()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    const QString path = QDir(m_staging).filePath(QStringLiteral("RevOriro.ini"));
    QVERIFY(writeBytes(path, text.toUtf8()));
    const auto read = saver::ReadSaverSettings(path);
    QVERIFY(!read);
    QVERIFY2(read.error().description.contains(QStringLiteral("line %1 ").arg(line)),
             qPrintable(read.error().description));
    // The error shows the path with native separators.
    QVERIFY2(read.error().description.contains(QDir::toNativeSeparators(path)), qPrintable(read.error().description));

    // The same file mended reads, also with LF line ends only.
    QVERIFY(saver::ParseSaverSettings(settingsText(QStringLiteral("/opt/acme/main.mdb"), QStringLiteral("1"),
                                                   QStringLiteral("5"), QStringLiteral("True"))
                                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

void TestSaverSettings::databaseFileFromTheSettingsFolder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // below the settings file's folder when relative
    // A relative line is joined to the staging folder and cleaned, so ../main.mdb resolves to the
    // temporary root.
    QTest::newRow("beside the settings") << "main.mdb" << "/main.mdb";
    QTest::newRow("in a folder below") << "data/main.mdb" << "/data/main.mdb";
    QTest::newRow("in the folder above") << "../main.mdb" << "/../main.mdb";
    QTest::newRow("absolute") << "/opt/acme/main.mdb" << "/opt/acme/main.mdb";
    // An empty line stays empty rather than becoming the folder itself.
    QTest::newRow("empty") << "" << "";
}

void TestSaverSettings::databaseFileFromTheSettingsFolder()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const QString path = QDir(m_staging).filePath(QStringLiteral("RevOriro.ini"));
    QVERIFY(writeBytes(path, settingsText(line, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("True")).toUtf8()));
    const auto read = saver::ReadSaverSettings(path);
    QVERIFY2(read, qPrintable(read.error().description));
    QCOMPARE(read.value().databasePath, line); // read as it stands
    // Only relative rows get their expected value built from m_staging; absolute and empty rows
    // are compared as written.
    if (expected.startsWith(QLatin1Char('/')) && !line.startsWith(QLatin1Char('/')))
        expected = QDir::cleanPath(m_staging + expected);
    QCOMPARE(saver::SaverDatabaseFile(path, read.value()), expected);
}

QTEST_GUILESS_MAIN(TestSaverSettings)
#include "tst_saversettings.moc"
