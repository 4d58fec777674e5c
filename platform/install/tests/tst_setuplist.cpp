/*
 * Tests the setup list on both of its sides: the build's substitutions, and the reader.
 * customizeSetupList and setCabinetCount run on short texts, the shipped templates are checked for
 * their tokens and CR LF line ends, a template is carried through both substitutions into
 * parseSetupList, the reader's refusals are checked, and so is the install folder it offers. The
 * templates are read from the folder named by the KV_SETUP_TEMPLATES environment variable, so the
 * template slots fail when it is unset or points elsewhere. One fixed working-copy stamp is used
 * throughout, which fixes the time and size in every expected database line.
 */
#include "platform/install/SetupList.h"
#include "platform/testsupport/Results.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace kv::install;

namespace {

// An unreadable file gives the empty text, which templatesHoldEveryToken reports with the
// template's name before checking any token.
QString templateText(const QString &name)
{
    QFile f(qEnvironmentVariable("KV_SETUP_TEMPLATES") + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The line end every template line must carry.
const QString kCrLf = QStringLiteral("\r\n");

// Fields in the order of OwnershipTexts: company, group, item, folder; passing {} for a field
// leaves its tokens as they are.
OwnershipTexts owner(const QString &company, const QString &group, const QString &item, const QString &folder)
{
    return {company, group, item, folder};
}

// Its modified time and size are the two fields that follow the two empty ones in each expected
// diskette database line.
const WorkingCopyStamp kStamp{QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)), 1234567};

} // namespace

using OptionalOwner = std::optional<OwnershipTexts>;
// The metatype declarations let QTest data columns carry an optional company row and a build
// target; the alias gives them one plain type name.
Q_DECLARE_METATYPE(OptionalOwner)
Q_DECLARE_METATYPE(BuildTarget)

class TestSetupList : public QObject
{
    Q_OBJECT
private slots:
    void customizes_data();
    void customizes();
    void setsCabinetCount_data();
    void setsCabinetCount();
    void templatesHoldEveryToken_data();
    void templatesHoldEveryToken();
    void customizedTemplateReadsBack();
    void refusesDamagedLists_data();
    void refusesDamagedLists();
    void offersDefaultFolder_data();
    void offersDefaultFolder();
};

void TestSetupList::customizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalOwner>("company");
    QTest::addColumn<BuildTarget>("target");
    QTest::addColumn<QString>("expected");

    const auto full = owner(QStringLiteral("Acme"), QStringLiteral("Acme Group"), QStringLiteral("Acme Catalogue"),
                            QStringLiteral("AcmeCat"));
    // Blanks around the company are dropped, and the one value fills both SetupTitle and Title.
    QTest::newRow("company trimmed in both titles")
        << u"SetupTitle=Install\r\nTitle=Kestovar Viewer\r\n"_s
        << OptionalOwner(owner(QStringLiteral("  Acme Toys  "), {}, {}, {})) << BuildTarget::CdRom
        << u"SetupTitle=Acme Toys\r\nTitle=Acme Toys\r\n"_s;
    // Matching ignores case, and the whole token is replaced, key included, so the key comes back
    // in the template's spelling: setuptitle becomes SetupTitle.
    QTest::newRow("tokens in other letter case") << u"setuptitle=INSTALL\r\ntitle=kestovar viewer\r\ngroup0=KESTOVAR viewer\r\n"_s
                                                 << OptionalOwner(full) << BuildTarget::CdRom
                                                 << u"SetupTitle=Acme\r\nTitle=Acme\r\nGroup0=Acme Group\r\n"_s;
    // Two tokens on one line and both section headers are all replaced; the group's value goes
    // into the header inside its brackets.
    QTest::newRow("every occurrence") << u"Title=Kestovar Viewer;Title=Kestovar Viewer\r\n[Kestovar Viewer]\r\n[kestovar viewer]\r\n"_s
                                      << OptionalOwner(full) << BuildTarget::CdRom
                                      << u"Title=Acme;Title=Acme\r\n[Acme Group]\r\n[Acme Group]\r\n"_s;
    QTest::newRow("group, item and folder") << u"Group0=Kestovar Viewer\r\nTitle1=Kestovar Viewer\r\n"_s
                                               u"DefaultDir=$(ProgramFiles)\\KestovarViewer\r\n"_s
                                            << OptionalOwner(full) << BuildTarget::Diskette
                                            << u"Group0=Acme Group\r\nTitle1=Acme Catalogue\r\n"_s
                                               u"DefaultDir=$(ProgramFiles)\\AcmeCat\r\n"_s;
    // A folder of blanks has characters, so it counts, and trimmed it leaves DefaultDir ending in
    // the backslash; the blank row of offersDefaultFolder reads such a line.
    QTest::newRow("install folder of blanks counts, trimmed to nothing")
        << u"DefaultDir=$(ProgramFiles)\\KestovarViewer\r\n"_s << OptionalOwner(owner({}, {}, {}, QStringLiteral("   ")))
        << BuildTarget::CdRom << u"DefaultDir=$(ProgramFiles)\\\r\n"_s;
    // Empty fields are not used, so nothing changes even though a company row is present.
    QTest::newRow("empty fields change nothing")
        << u"SetupTitle=Install\r\nTitle=Kestovar Viewer\r\nGroup0=Kestovar Viewer\r\n[Kestovar Viewer]\r\n"_s
           u"Title1=Kestovar Viewer\r\nDefaultDir=$(ProgramFiles)\\KestovarViewer\r\n"_s
        << OptionalOwner(owner({}, {}, {}, {})) << BuildTarget::CdRom
        << u"SetupTitle=Install\r\nTitle=Kestovar Viewer\r\nGroup0=Kestovar Viewer\r\n[Kestovar Viewer]\r\n"_s
           u"Title1=Kestovar Viewer\r\nDefaultDir=$(ProgramFiles)\\KestovarViewer\r\n"_s;
    // For a CD-ROM the database token becomes nothing, but its line end stays, leaving an empty
    // line.
    QTest::newRow("CD-ROM drops the database line") << u"File5=@RevOriro.ini,$(AppPath)\r\n;File31=@main.mdb\r\n"_s
                                                    << OptionalOwner(full) << BuildTarget::CdRom
                                                    << u"File5=@RevOriro.ini,$(AppPath)\r\n\r\n"_s;
    // The database token is matched without regard to case too.
    QTest::newRow("My Computer drops it too") << u";FILE31=@MAIN.MDB\r\n"_s << OptionalOwner(full)
                                              << BuildTarget::MyComputer << u"\r\n"_s;
    // The remark sign goes, and the file line gains $(AppPath), two empty fields, the stamp's time
    // and size, and a version followed by a blank, all before the line's own CR LF.
    QTest::newRow("diskette writes the database line")
        << u";File31=@main.mdb\r\n"_s << OptionalOwner(full) << BuildTarget::Diskette
        << u"File31=@main.mdb,$(AppPath),,,2026-03-09 14:05:07,1234567,1.0.0.0 \r\n"_s;
    // Without a company row the company lines stay as they are, but a
    // diskette set still gets its database line, so it installs main.mdb.
    QTest::newRow("no company row, diskette") << u"Title=Kestovar Viewer\r\n;File31=@main.mdb\r\n"_s << OptionalOwner()
                                              << BuildTarget::Diskette
                                              << u"Title=Kestovar Viewer\r\n"_s
                                                 u"File31=@main.mdb,$(AppPath),,,2026-03-09 14:05:07,1234567,1.0.0.0 \r\n"_s;
    // Without a company row, a CD-ROM list keeps its title and still loses the database line.
    QTest::newRow("no company row, CD-ROM") << u"Title=Kestovar Viewer\r\n;File31=@main.mdb\r\n"_s << OptionalOwner()
                                            << BuildTarget::CdRom << u"Title=Kestovar Viewer\r\n\r\n"_s;
    // What a value puts in is the company's own text, not a token.
    QTest::newRow("a company named like the group's section")
        << u"SetupTitle=Install\r\n[Kestovar Viewer]\r\nGroup0=Kestovar Viewer\r\n"_s
        << OptionalOwner(owner(QStringLiteral("Acme [Kestovar Viewer]"), QStringLiteral("Acme Group"), {}, {}))
        << BuildTarget::CdRom << u"SetupTitle=Acme [Kestovar Viewer]\r\n[Acme Group]\r\nGroup0=Acme Group\r\n"_s;
    // The folder value holds the database token, but the single scan does not revisit it: the
    // folder line keeps that text literally, and only the template's own token becomes the
    // database line.
    QTest::newRow("an install folder holding the database line's token")
        << u"DefaultDir=$(ProgramFiles)\\KestovarViewer\r\n;File31=@main.mdb\r\n"_s
        << OptionalOwner(owner({}, {}, {}, QStringLiteral("Acme;File31=@main.mdb"))) << BuildTarget::Diskette
        << u"DefaultDir=$(ProgramFiles)\\Acme;File31=@main.mdb\r\n"_s
           u"File31=@main.mdb,$(AppPath),,,2026-03-09 14:05:07,1234567,1.0.0.0 \r\n"_s;
    // Text that only resembles a token, such as TitleX= or Kestovar Viewer2, is left alone; the
    // cabinet count is left for setCabinetCount.
    QTest::newRow("other text passes unchanged") << u"[Setup]\r\nCabs=5\r\nTitleX=Kestovar Viewer2\r\n"_s
                                                 << OptionalOwner(full) << BuildTarget::Diskette
                                                 << u"[Setup]\r\nCabs=5\r\nTitleX=Kestovar Viewer2\r\n"_s;
}

void TestSetupList::customizes()
{
    QFETCH(QString, text);
    QFETCH(OptionalOwner, company);
    QFETCH(BuildTarget, target);
    QFETCH(QString, expected);
    QCOMPARE(customizeSetupList(text, company, target, kStamp), expected);
}

void TestSetupList::setsCabinetCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << u"Cabs=5\r\n"_s << 1 << u"Cabs=1\r\n"_s;
    // Every match, in any case, is rewritten in the spelling Cabs=.
    QTest::newRow("several, other case") << u"cabs=5\r\nCABS=5\r\n"_s << 12 << u"Cabs=12\r\nCabs=12\r\n"_s;
    // Only Cabs=5 is a token, so once a list has been set to another count it is not changed
    // again.
    QTest::newRow("other count untouched") << u"Cabs=1\r\n"_s << 3 << u"Cabs=1\r\n"_s;
}

void TestSetupList::setsCabinetCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(setCabinetCount(text, count), expected);
}

void TestSetupList::templatesHoldEveryToken_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tokens");
    const QStringList customized{QStringLiteral("SetupTitle=Install"), QStringLiteral("Title=Kestovar Viewer"),
                                 QStringLiteral("Group0=Kestovar Viewer"), QStringLiteral("[Kestovar Viewer]"),
                                 QStringLiteral("Title1=Kestovar Viewer"),
                                 QStringLiteral("DefaultDir=$(ProgramFiles)\\KestovarViewer"),
                                 QStringLiteral(";File31=@main.mdb")};
    // Setup.Lst must still hold Cabs=5, the token setCabinetCount replaces.
    QTest::newRow("Setup.Lst") << QString(kSetupListTemplate) << (customized + QStringList{QStringLiteral("Cabs=5")});
    // The autorun folder's list keeps its cabinet count: it has one cabinet.
    QTest::newRow("autorun.lst") << QString(kAutorunListTemplate) << (customized + QStringList{QStringLiteral("Cabs=1")});
}

void TestSetupList::templatesHoldEveryToken()
{
    QFETCH(QString, name);
    QFETCH(QStringList, tokens);
    const QString text = templateText(name);
    QVERIFY2(!text.isEmpty(), qPrintable(name));
    for (const QString &token : tokens)
        QVERIFY2(text.contains(token), qPrintable(token));
    // Every line ends with CR LF, the last one too.
    QVERIFY(text.endsWith(kCrLf));
    // Counting every newline against every CR LF catches any bare LF line end.
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(kCrLf));
}

void TestSetupList::customizedTemplateReadsBack()
{
    // Count 3 replaces the template's Cabs=5 and is read back below as cabinets.
    QString text = setCabinetCount(templateText(QString(kSetupListTemplate)), 3);
    // The blanks around the company are trimmed before it is written, so both titles read back as
    // Acme Toys.
    text = customizeSetupList(text, owner(QStringLiteral(" Acme Toys "), QStringLiteral("Acme"), QStringLiteral("Toys 2027"),
                                          QStringLiteral("AcmeToys")),
                              BuildTarget::Diskette, kStamp);
    Error error;
    const SetupList list = test::take(parseSetupList(text), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(list.setupTitle, QStringLiteral("Acme Toys"));
    QCOMPARE(list.title, QStringLiteral("Acme Toys"));
    QCOMPARE(list.cabinets, 3);
    QCOMPARE(list.firstCabinet, QStringLiteral("KestovarViewer1.CAB"));
    QCOMPARE(list.defaultDir, QStringLiteral("$(ProgramFiles)\\AcmeToys"));
    QCOMPARE(list.group, QStringLiteral("Acme"));
    QCOMPARE(list.itemTitle, QStringLiteral("Toys 2027"));
    QCOMPARE(list.program, QStringLiteral("KestovarViewer"));
    // The lower-case name finds the KestovarViewer entry, which the template marks as the program;
    // RevOriro.ini is listed but not marked.
    QVERIFY(list.file(QStringLiteral("kestovarviewer"))->program);
    QVERIFY(!list.file(QStringLiteral("RevOriro.ini"))->program);
    const auto database = list.file(QStringLiteral("main.mdb"));
    QVERIFY(database);
    // The database line's target is $(AppPath) with nothing after it, which reads back as the
    // install folder itself: an empty subFolder.
    QCOMPARE(database->subFolder, QString());

    // A CD-ROM list has no database line: the database stays on the disc.
    const QString cd = customizeSetupList(setCabinetCount(templateText(QString(kSetupListTemplate)), 1), std::nullopt,
                                          BuildTarget::CdRom, kStamp);
    const SetupList cdList = test::take(parseSetupList(cd), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(cdList.cabinets, 1);
    QVERIFY(!cdList.file(QStringLiteral("main.mdb")));
    QCOMPARE(cdList.title, QStringLiteral("Kestovar Viewer"));
}

void TestSetupList::refusesDamagedLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("says");
    // Each row puts its own Cabs line, or none, between head and the rest, so each row breaks one
    // rule and the error must name it.
    const QString head = QStringLiteral("[Setup]\nSetupTitle=I\nTitle=T\nDefaultDir=$(ProgramFiles)\\K\nCabFile=K1.CAB\n");
    const QString tail = QStringLiteral("[IconGroups]\nGroup0=G\n[G]\nIcon1=V\nTitle1=T1\n");
    const QString files = QStringLiteral("[Files]\nFile1=@V,$(AppPath)\n");
    QTest::newRow("no cabinet count") << head + files + tail << u"\"Cabs\" is missing"_s;
    QTest::newRow("count not a number") << head + u"Cabs=five\n"_s + files + tail << u"\"Cabs=five\""_s;
    QTest::newRow("count zero") << head + u"Cabs=0\n"_s + files + tail << u"\"Cabs=0\""_s;
    QTest::newRow("no files section") << head + u"Cabs=1\n"_s + tail << u"[Files]"_s;
    // A target that climbs above $(AppPath) with .. is refused in the same words as a target under
    // another macro.
    QTest::newRow("target outside the folder") << head + u"Cabs=1\n"_s + files + u"File2=@x,$(AppPath)\\..\\..\n"_s + tail
                                               << u"outside $(AppPath)"_s;
    QTest::newRow("other target macro") << head + u"Cabs=1\n"_s + files + u"File2=@x,$(WinSysPath)\n"_s + tail
                                        << u"outside $(AppPath)"_s;
    // A name holding a backslash is refused as naming no file.
    QTest::newRow("file name with a folder") << head + u"Cabs=1\n"_s + files + u"File2=@a\\b,$(AppPath)\n"_s + tail
                                             << u"names no file"_s;
    // The group's section is found by the Group0 value; without [G], its Title1 is reported
    // missing.
    QTest::newRow("group section missing") << head + u"Cabs=1\n"_s + files + u"[IconGroups]\nGroup0=G\n"_s
                                           << u"\"Title1\" is missing from its [G] section"_s;
    // Icon1 must name one of the listed files, and V is not listed here.
    QTest::newRow("program not among files") << head + u"Cabs=1\n[Files]\nFile1=@W,$(AppPath)\n"_s + tail
                                             << u"\"V\" of the menu entry"_s;
    QTest::newRow("setting outside a section") << u"Cabs=1\n"_s + head << u"line 1"_s;
    QTest::newRow("unclosed section") << u"[Setup\n"_s << u"line 1 opens a section"_s;
}

void TestSetupList::refusesDamagedLists()
{
    QFETCH(QString, text);
    QFETCH(QString, says);
    Error error;
    // The value taken from a refused list has no cabinet count, and the error carries
    // ErrSetupListFormat along with the words the row expects.
    QVERIFY(!test::take(parseSetupList(text), &error).cabinets);
    QCOMPARE(error.number, int(ErrSetupListFormat));
    QVERIFY2(error.description.contains(says), qPrintable(error.description));
}

void TestSetupList::offersDefaultFolder_data()
{
    QTest::addColumn<QString>("defaultDir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("template") << u"$(ProgramFiles)\\KestovarViewer"_s << u"/home/u/.local/share/KestovarViewer"_s;
    // The macro is matched without regard to case, and each backslash becomes a folder level.
    QTest::newRow("macro in other case") << u"$(programfiles)\\Acme\\Toys"_s << u"/home/u/.local/share/Acme/Toys"_s;
    // A DefaultDir ending in the backslash gives the folder itself, with no slash after it.
    QTest::newRow("blank install folder") << u"$(ProgramFiles)\\"_s << u"/home/u/.local/share"_s;
    // A path without the macro comes back as it was written.
    QTest::newRow("plain path") << u"/opt/acme"_s << u"/opt/acme"_s;
}

void TestSetupList::offersDefaultFolder()
{
    QFETCH(QString, defaultDir);
    QFETCH(QString, expected);
    SetupList list;
    list.defaultDir = defaultDir;
    // In every row, $(ProgramFiles) stands for this folder.
    QCOMPARE(defaultInstallFolder(list, QStringLiteral("/home/u/.local/share")), expected);
}

// QTEST_GUILESS_MAIN builds a main around a QCoreApplication, with no GUI; the moc include
// completes the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestSetupList)
#include "tst_setuplist.moc"
