/*
 * Tests the desktop-entry writer through its public functions. They cover how a program path is
 * quoted for the Exec key, how a catalogue name becomes a file name, the whole text of an entry,
 * and what happens when a write meets a blocked folder or a folder that already holds entries.
 * Each _data slot pairs an input with the exact text expected, so a change in quoting or naming
 * fails by row name. Writes go into a QTemporaryDir, so each case starts from an empty folder.
 * Results are read through test::take, which hands back the value and fills the Error passed in;
 * the slots check that Error before using the value.
 */
#include "platform/install/DesktopEntry.h"
#include "platform/testsupport/Results.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace kv::install;

// One slot per behaviour; QTest runs each row of a _data slot separately through the slot of the
// same name.
class TestDesktopEntry : public QObject
{
    Q_OBJECT
private slots:
    void quotesExecArgument_data();
    void quotesExecArgument();
    void namesTheFile_data();
    void namesTheFile();
    void writesTheEntry();
    void execWithArguments_data();
    void execWithArguments();
    void reportsUnwritableFolder();
    void keepsEntriesOfOtherInstalls_data();
    void keepsEntriesOfOtherInstalls();
};

void TestDesktopEntry::quotesExecArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written"); // as it stands in the file
    QTest::newRow("plain path") << u"/home/u/Acme/KestovarViewer"_s << u"/home/u/Acme/KestovarViewer"_s;
    QTest::newRow("blank") << u"/home/u/Acme Toys/KestovarViewer"_s << u"\"/home/u/Acme Toys/KestovarViewer\""_s;
    // A double quote forces quotes and ends up with two backslashes before it in the file: one
    // from the quoting, doubled by the string escaping, as the backslash row spells out.
    QTest::newRow("double quote") << u"/a\"b/v"_s << u"\"/a\\\\\"b/v\""_s;
    QTest::newRow("dollar and backtick") << u"/a$b`c/v"_s << u"\"/a\\\\$b\\\\`c/v\""_s;
    // \ is escaped by the quoting, then each backslash once more as a string.
    QTest::newRow("backslash") << u"/a\\b/v"_s << u"\"/a\\\\\\\\b/v\""_s;
    // A percent is doubled whether the argument is quoted or not, because Exec reads a single % as
    // a field code; a percent alone does not bring quotes.
    QTest::newRow("percent doubles, unquoted") << u"/a%b/v"_s << u"/a%%b/v"_s;
    QTest::newRow("percent inside quotes") << u"/a %b/v"_s << u"\"/a %%b/v\""_s;
    // A single quote and a semicolon are not escaped, but either one makes the argument quoted.
    QTest::newRow("single quote, semicolon") << u"/it's;v"_s << u"\"/it's;v\""_s;
    // An empty argument is written as a pair of quotes, so it still stands as one argument.
    QTest::newRow("empty") << u""_s << u"\"\""_s;
}

void TestDesktopEntry::quotesExecArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(desktopExecArgument(argument), written);
}

void TestDesktopEntry::namesTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // The file name is kestovar- and the name in lower case, with each run of other characters
    // made into one hyphen and no hyphen left at either end; in the separators row, the dots and
    // slashes drop out, so the file cannot land outside the folder.
    QTest::newRow("words") << u"Acme Toys 2027"_s << u"kestovar-acme-toys-2027.desktop"_s;
    QTest::newRow("separators") << u"../Acme/..\\x"_s << u"kestovar-acme-x.desktop"_s;
    // When nothing of the name survives, the name falls back to kestovar-viewer.desktop.
    QTest::newRow("nothing usable") << u"***"_s << u"kestovar-viewer.desktop"_s;
}

void TestDesktopEntry::namesTheFile()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(desktopEntryFileName(name), file);
}

void TestDesktopEntry::writesTheEntry()
{
    // share/applications does not exist under the temporary folder, so this write only succeeds if
    // the writer makes both levels.
    QTemporaryDir dir;
    const QString applications = dir.filePath(QStringLiteral("share/applications"));
    // The newline in the name must come out as the two characters \n, so Name stays on one line of
    // the file.
    DesktopEntry entry{QStringLiteral("Acme Toys\nCatalogue"), QStringLiteral("Acme"),
                       QStringLiteral("/home/u/Acme Toys/KestovarViewer"), QStringLiteral("/home/u/Acme Toys"), {}};
    Error error;
    const QString path = test::take(writeDesktopEntry(applications, entry), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("kestovar-acme-toys-catalogue.desktop"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole text is compared, so key order, the fixed Version, Terminal and Categories lines
    // and the final newline are all held by this test; Exec is quoted for its blank while Path is
    // written as it is.
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[Desktop Entry]\n"
                                                            "Type=Application\n"
                                                            "Version=1.5\n"
                                                            "Name=Acme Toys\\nCatalogue\n"
                                                            "Comment=Acme\n"
                                                            "Exec=\"/home/u/Acme Toys/KestovarViewer\"\n"
                                                            "Path=/home/u/Acme Toys\n"
                                                            "Terminal=false\n"
                                                            "Categories=Office;\n"));
}

void TestDesktopEntry::execWithArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("exec");
    QTest::newRow("none") << QStringList() << u"\"/home/u/Acme Toys/Panoscreen\""_s;
    QTest::newRow("one") << QStringList{u"--configure"_s} << u"\"/home/u/Acme Toys/Panoscreen\" --configure"_s;
    // /c needs no quotes; "a b%" is quoted for its blank and has its percent doubled.
    QTest::newRow("quoted and escaped") << QStringList{u"/c"_s, u"a b%"_s}
                                        << u"\"/home/u/Acme Toys/Panoscreen\" /c \"a b%%\""_s;
}

// The arguments follow the program on the Exec line, each quoted as the
// program is; an entry of the same program with other arguments is another
// entry, kept beside it.
void TestDesktopEntry::execWithArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, exec);
    DesktopEntry entry{u"Acme Toys"_s, {}, u"/home/u/Acme Toys/Panoscreen"_s, {}, {}, arguments};
    QCOMPARE(desktopExecValue(entry), exec);
    // The Exec value must stand as a whole line of the text, between newlines.
    QVERIFY(desktopEntryText(entry).contains(u"\nExec="_s + exec + u"\n"_s));

    QTemporaryDir dir;
    Error error;
    // plain differs from entry only in its arguments, so the two writes below must go to different
    // files.
    DesktopEntry plain = entry;
    plain.arguments = {u"--other"_s};
    const QString first = test::take(writeDesktopEntry(dir.path(), plain), &error);
    QVERIFY2(!error, qPrintable(error.description));
    const QString second = test::take(writeDesktopEntry(dir.path(), entry), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QVERIFY(first != second);
    // The first file must survive the second write.
    QVERIFY(QFile::exists(first));
    // The same entry again replaces its own file.
    QCOMPARE(test::take(writeDesktopEntry(dir.path(), entry), &error), second);
}

void TestDesktopEntry::reportsUnwritableFolder()
{
    QTemporaryDir dir;
    // A file where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("applications"));
    QFile f(blocked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Error error;
    // No folder can be made where a file stands, so the write returns an empty path and an error
    // whose description names the folder.
    QVERIFY(test::take(writeDesktopEntry(blocked, {QStringLiteral("A"), {}, QStringLiteral("/v"), {}, {}}), &error)
                .isEmpty());
    QVERIFY(error);
    QVERIFY2(error.description.contains(QStringLiteral("applications")), qPrintable(error.description));
}

void TestDesktopEntry::keepsEntriesOfOtherInstalls_data()
{
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("secondProgram");
    QTest::addColumn<QStringList>("files"); // the folder's entries afterwards
    // The same name and program give back the same file; the same name with another program gets
    // the -2 suffix instead of overwriting.
    QTest::newRow("the same install again") << u"Acme Toys"_s << u"/home/u/Acme Toys/KestovarViewer"_s
                                            << QStringList{u"kestovar-acme-toys.desktop"_s};
    QTest::newRow("another install, the same name") << u"Acme Toys"_s << u"/home/u/Acme Toys 2/KestovarViewer"_s
                                                    << QStringList{u"kestovar-acme-toys-2.desktop"_s, u"kestovar-acme-toys.desktop"_s};
    // "ACME: toys!" also reduces to acme-toys, so it too takes the next free suffix.
    QTest::newRow("another name that reduces alike") << u"ACME: toys!"_s << u"/home/u/Other/KestovarViewer"_s
                                                     << QStringList{u"kestovar-acme-toys-2.desktop"_s, u"kestovar-acme-toys.desktop"_s};
}

// Two catalogues whose names reduce to one file name each keep their menu
// entry; installing one again replaces only its own.
void TestDesktopEntry::keepsEntriesOfOtherInstalls()
{
    QFETCH(QString, secondName);
    QFETCH(QString, secondProgram);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const QString applications = dir.filePath(QStringLiteral("applications"));
    const DesktopEntry first{u"Acme Toys"_s, {}, u"/home/u/Acme Toys/KestovarViewer"_s, {}, {}};
    const DesktopEntry second{secondName, {}, secondProgram, {}, {}};
    Error error;
    const QString firstPath = test::take(writeDesktopEntry(applications, first), &error);
    QVERIFY2(!error, qPrintable(error.description));
    const QString secondPath = test::take(writeDesktopEntry(applications, second), &error);
    QVERIFY2(!error, qPrintable(error.description));
    // QDir::Name sorts by name, and "-" sorts before ".", so the -2 file comes first in every
    // expected list.
    QCOMPARE(QDir(applications).entryList(QDir::Files, QDir::Name), files);
    // Each entry starts its own program.
    QFile f(secondPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Comparing against desktopEntryText ties each file to its own entry's text, so neither write
    // may have put the other entry into the file.
    QCOMPARE(QString::fromUtf8(f.readAll()), desktopEntryText(second));
    // In the same-install row both writes name one file, and its text was checked above.
    if (firstPath != secondPath) {
        QFile g(firstPath);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(g.readAll()), desktopEntryText(first));
    }
}

// QTEST_GUILESS_MAIN builds a main around a QCoreApplication; the moc include supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
