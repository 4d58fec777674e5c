#include "setupkit/setup/Installer.h"
#include "platform/cabinet/tests/StoredCabinetSet.h"
#include "platform/testsupport/Results.h"
#include "setupkit/setup/tests/SetFixture.h"

#include "platform/PrivateFolder.h"
#include "platform/cabinet/CabinetWriter.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "setupkit/setup/InstallWork.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace kv::setup;
using kv::test::fileBytes;
namespace foldercalls = kv::platform::foldercalls;

namespace {

using StoredFiles = QList<std::pair<QString, QByteArray>>;

// The set's files, in the order they are packed, under their stored names.
StoredFiles storedSetFiles()
{
    StoredFiles files;
    const auto set = test::setFiles();
    for (auto it = set.begin(); it != set.end(); ++it)
        files.append({it.key(), it.value()});
    return files;
}

// A set written by our own cabinet writer into `folder`: one cabinet, or
// with `maxCabinetBytes` as many as it takes beside each other; the list
// customised for `target` and naming `listedCabinets` cabinets (0: those
// written). The number of cabinets written, or 0.
int makeOwnSet(const QString &folder, const StoredFiles &files, qint64 maxCabinetBytes = 0,
               install::BuildTarget target = install::BuildTarget::CdRom, int listedCabinets = 0)
{
    std::vector<cabinet::CabinetEntry> entries;
    int n = 0;
    for (const auto &[name, bytes] : files) {
        const QString source = QDir(folder).filePath(QStringLiteral(".files/%1").arg(++n));
        if (!test::writeFileBytes(source, bytes))
            return 0;
        entries.push_back({source, QString(name).replace(QLatin1Char('/'), QLatin1Char('\\'))});
    }
    cabinet::CabinetSetLayout layout;
    layout.cabinetPath = [folder](int k) { return QDir(folder).filePath(QStringLiteral("KestovarViewer%1.CAB").arg(k)); };
    layout.maxCabinetBytes = maxCabinetBytes;
    const auto written = cabinet::writeCabinets(entries, layout);
    QDir(QDir(folder).filePath(QStringLiteral(".files"))).removeRecursively();
    if (!written)
        return 0;
    const int cabinets = int(written.value().size());
    const QString list = install::customizeSetupList(
        install::setCabinetCount(QString::fromUtf8(test::setupTemplate()), listedCabinets ? listedCabinets : cabinets),
        std::nullopt, target, {QDateTime(QDate(2026, 3, 9), QTime(14, 5)), 1000});
    return test::writeFileBytes(QDir(folder).filePath(QStringLiteral("setup.lst")), list.toUtf8()) ? cabinets : 0;
}

// A program file of this computer's kind that needs only `needed` and looks
// for it in its own folder first (DT_RUNPATH "$ORIGIN"); with `needed`
// empty, a library that needs nothing. Its headers only: enough for the
// loader's lookup, not to run.
QByteArray elfNeeding(const QByteArray &needed)
{
    const QByteArray own = fileBytes(u"/proc/self/exe"_s).left(64);
    const auto put = [](QByteArray &out, qsizetype at, quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            out[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    constexpr qsizetype kHeader = 64, kProgramHeader = 56, kDynamicEntry = 16;
    const QByteArray strings = needed.isEmpty() ? QByteArray(1, '\0') : '\0' + needed + '\0' + "$ORIGIN" + '\0';
    const int entries = needed.isEmpty() ? 2 : 4; // NEEDED, RUNPATH, STRTAB, NULL
    const qsizetype dynamic = kHeader + 2 * kProgramHeader;
    const qsizetype stringsAt = dynamic + entries * kDynamicEntry;
    QByteArray elf(stringsAt + strings.size(), '\0');
    elf.replace(0, 16, own.left(16)); // magic, class, byte order, version
    put(elf, 16, 2, 2);               // an executable
    elf.replace(18, 2, own.mid(18, 2)); // this computer's machine
    put(elf, 20, 1, 4);
    put(elf, 32, kHeader, 8);          // program headers
    put(elf, 52, kHeader, 2);
    put(elf, 54, kProgramHeader, 2);
    put(elf, 56, 2, 2);
    // One segment loading the whole file at address 0, and the dynamic one.
    put(elf, kHeader, 1, 4);
    put(elf, kHeader + 32, quint64(elf.size()), 8);
    put(elf, kHeader + 40, quint64(elf.size()), 8);
    put(elf, kHeader + kProgramHeader, 2, 4);
    put(elf, kHeader + kProgramHeader + 8, dynamic, 8);
    put(elf, kHeader + kProgramHeader + 16, dynamic, 8);
    put(elf, kHeader + kProgramHeader + 32, entries * kDynamicEntry, 8);
    qsizetype at = dynamic;
    if (!needed.isEmpty()) {
        put(elf, at, 1, 8); // DT_NEEDED
        put(elf, at + 8, 1, 8);
        put(elf, at + 16, 29, 8); // DT_RUNPATH
        put(elf, at + 24, quint64(needed.size()) + 2, 8);
        at += 2 * kDynamicEntry;
    }
    put(elf, at, 5, 8); // DT_STRTAB
    put(elf, at + 8, stringsAt, 8);
    elf.replace(stringsAt, strings.size(), strings);
    return elf;
}

// A library of the other ELF class for this computer's machine, needing
// nothing: a 32-bit one where the tests run 64-bit, as an x32 library is on
// an x86-64 computer. Its headers only, as elfNeeding's.
QByteArray elfOfTheOtherClass()
{
    const QByteArray own = fileBytes(u"/proc/self/exe"_s).left(64);
    const auto put = [](QByteArray &out, qsizetype at, quint64 value, int size) {
        for (int i = 0; i < size; ++i)
            out[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    const bool ownIs64 = own.size() > 4 && own[4] == 2;
    const int word = ownIs64 ? 4 : 8; // the other class's
    const qsizetype header = ownIs64 ? 52 : 64, programHeader = ownIs64 ? 32 : 56, dynamicEntry = 2 * word;
    const qsizetype dynamic = header + 2 * programHeader;
    const qsizetype stringsAt = dynamic + 2 * dynamicEntry; // STRTAB, NULL
    QByteArray elf(stringsAt + 1, '\0');
    elf.replace(0, 16, own.left(16));   // magic, byte order, version
    elf[4] = char(ownIs64 ? 1 : 2);     // the other class
    put(elf, 16, 3, 2);                 // a shared library
    elf.replace(18, 2, own.mid(18, 2)); // this computer's machine
    put(elf, 20, 1, 4);
    // Program headers, their entry size and count.
    put(elf, ownIs64 ? 28 : 32, quint64(header), word);
    put(elf, ownIs64 ? 40 : 52, quint64(header), 2);
    put(elf, ownIs64 ? 42 : 54, quint64(programHeader), 2);
    put(elf, ownIs64 ? 44 : 56, 2, 2);
    // One segment loading the whole file at address 0, and the dynamic one:
    // type, then offset, address and size in file at the class's places.
    const qsizetype offsetAt = ownIs64 ? 4 : 8, addressAt = ownIs64 ? 8 : 16, sizeAt = ownIs64 ? 16 : 32;
    put(elf, header, 1, 4);
    put(elf, header + sizeAt, quint64(elf.size()), word);
    put(elf, header + programHeader, 2, 4);
    put(elf, header + programHeader + offsetAt, quint64(dynamic), word);
    put(elf, header + programHeader + addressAt, quint64(dynamic), word);
    put(elf, header + programHeader + sizeAt, quint64(2 * dynamicEntry), word);
    put(elf, dynamic, 5, word); // DT_STRTAB
    put(elf, dynamic + word, quint64(stringsAt), word);
    return elf;
}

// What a folder holds, every entry below it: a file's bytes, a folder, or
// where a link points.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink())
            entries.insert(name, "link to " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            entries.insert(name, "folder");
        else
            entries.insert(name, fileBytes(info.filePath()));
    }
    return entries;
}

// An ELF e_machine other than this computer's: x86-64, or AArch64 on an
// x86-64 computer.
int anotherMachine()
{
    const QByteArray own = fileBytes(u"/proc/self/exe"_s).mid(18, 2);
    quint16 machine = 0;
    if (own.size() == 2)
        std::memcpy(&machine, own.constData(), 2);
    return machine == 62 ? 183 : 62;
}

// A process number that no process has: that of a child that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class TestInstaller : public QObject
{
    Q_OBJECT
private slots:
    void namesPackagesOfMissingLibraries_data();
    void namesPackagesOfMissingLibraries();
    void resolvesLibrariesOfRealPrograms_data();
    void resolvesLibrariesOfRealPrograms();
    void installsOneCabinetSet();
    void findsTheProgramsOwnLibraries_data();
    void findsTheProgramsOwnLibraries();
    void refusesWithoutInstalling_data();
    void refusesWithoutInstalling();
    void findsListAndCabinetInAnyCase();
    void installsDisketteSetWhole();
    void keepsTheTargetWhole_data();
    void keepsTheTargetWhole();
    void removesStaleWorkOfKilledRuns_data();
    void removesStaleWorkOfKilledRuns();
    void keepsTheTargetWholeAtEachFolderStep_data();
    void keepsTheTargetWholeAtEachFolderStep();
};

void TestInstaller::namesPackagesOfMissingLibraries_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("packages");
    QTest::newRow("none missing") << QStringList() << QStringList();
    QTest::newRow("Qt missing") << QStringList{u"libQt6Widgets.so.6"_s, u"libQt6Gui.so.6"_s}
                                << QStringList{u"libqt6widgets6"_s, u"libqt6gui6"_s};
    QTest::newRow("an unknown one") << QStringList{u"libfoo.so.3"_s, u"libsqlcipher.so.0"_s}
                                    << QStringList{u"libsqlcipher0"_s};
    QTest::newRow("multimedia") << QStringList{u"libQt6Multimedia.so.6"_s, u"libQt6MultimediaWidgets.so.6"_s}
                                << QStringList{u"libqt6multimedia6"_s, u"libqt6multimediawidgets6"_s};
}

void TestInstaller::namesPackagesOfMissingLibraries()
{
    QFETCH(QStringList, missing);
    QFETCH(QStringList, packages);
    QCOMPARE(debianPackagesFor(missing), packages);
}

// The programs of this build, read from their headers: what they need
// resolves here, and a library nobody has is named, also when a library
// of theirs needs it.
void TestInstaller::resolvesLibrariesOfRealPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("replaced"); // a library name the program needs; may be empty
    QTest::addColumn<QByteArray>("invented"); // of the same length, in its place
    // When set: the invented library is made, on LD_LIBRARY_PATH, from
    // /bin/true with its C library's name replaced by this one.
    QTest::addColumn<QByteArray>("deeper");
    // When not 0: the made library's e_machine, in place of this computer's.
    QTest::addColumn<int>("machine");
    // When true: the made library is of the other ELF class, for this
    // computer's machine (elfOfTheOtherClass), in place of /bin/true's copy.
    QTest::addColumn<bool>("otherClass");
    QTest::addColumn<QStringList>("missing");
    const QString self = QCoreApplication::applicationFilePath();
    QTest::newRow("this test program") << self << QByteArray() << QByteArray() << QByteArray() << 0 << false << QStringList();
    QTest::newRow("a system program") << u"/bin/true"_s << QByteArray() << QByteArray() << QByteArray() << 0
                                      << false << QStringList();
    QTest::newRow("a library of its own invented")
        << self << QByteArray("libQt6Core.so.6") << QByteArray("libQt6Kore.so.6") << QByteArray() << 0 << false
        << QStringList{u"libQt6Kore.so.6"_s};
    QTest::newRow("the C library invented") << u"/bin/true"_s << QByteArray("libc.so.6") << QByteArray("libQ.so.6")
                                            << QByteArray() << 0 << false << QStringList{u"libQ.so.6"_s};
    QTest::newRow("found, but what it needs invented")
        << u"/bin/true"_s << QByteArray("libc.so.6") << QByteArray("libQ.so.6") << QByteArray("libZ.so.6") << 0 << false
        << QStringList{u"libZ.so.6"_s};
    // A library of that name for another processor is no library for this
    // program: the loader passes it by, and so it is missing.
    QTest::newRow("found, but built for another machine")
        << u"/bin/true"_s << QByteArray("libc.so.6") << QByteArray("libQ.so.6") << QByteArray("libZ.so.6")
        << anotherMachine() << false << QStringList{u"libQ.so.6"_s};
    // Nor is a library of the other word size for the same processor (an
    // x32 library on an x86-64 computer, which shares its e_machine).
    QTest::newRow("found, but of the other ELF class for this machine")
        << u"/bin/true"_s << QByteArray("libc.so.6") << QByteArray("libQ.so.6") << QByteArray("libZ.so.6") << 0
        << true << QStringList{u"libQ.so.6"_s};
    QTest::newRow("not a program") << QString() << QByteArray() << QByteArray() << QByteArray() << 0 << false << QStringList();
}

void TestInstaller::resolvesLibrariesOfRealPrograms()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, replaced);
    QFETCH(QByteArray, invented);
    QFETCH(QByteArray, deeper);
    QFETCH(int, machine);
    QFETCH(bool, otherClass);
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    const auto renamed = [](QByteArray bytes, const QByteArray &from, const QByteArray &to) {
        const QByteArray ended = from + '\0';
        const QByteArray replacement = to + '\0';
        if (from.size() != to.size() || !bytes.contains(ended))
            return QByteArray();
        return bytes.replace(ended, replacement);
    };
    QString path = program;
    if (path.isEmpty()) {
        path = dir.filePath(u"setup.lst"_s);
        QVERIFY(test::writeFileBytes(path, test::setupTemplate()));
    }
    if (!replaced.isEmpty()) {
        const QByteArray bytes = renamed(fileBytes(path), replaced, invented);
        QVERIFY(!bytes.isEmpty());
        path = dir.filePath(u"program"_s);
        QVERIFY(test::writeFileBytes(path, bytes));
    }
    const bool hadPaths = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    const QByteArray paths = qgetenv("LD_LIBRARY_PATH");
    auto restore = qScopeGuard([&] {
        if (hadPaths)
            qputenv("LD_LIBRARY_PATH", paths);
        else
            qunsetenv("LD_LIBRARY_PATH");
    });
    if (!deeper.isEmpty()) {
        QByteArray library = otherClass ? elfOfTheOtherClass() : renamed(fileBytes(u"/bin/true"_s), "libc.so.6", deeper);
        QVERIFY(!library.isEmpty());
        if (machine != 0) {
            // e_machine, two bytes at 18 in this computer's byte order.
            const quint16 value = quint16(machine);
            library.replace(18, 2, QByteArray(reinterpret_cast<const char *>(&value), 2));
        }
        QVERIFY(test::writeFileBytes(dir.filePath(u"lib/"_s + QString::fromLatin1(invented)), library));
        qputenv("LD_LIBRARY_PATH", QFile::encodeName(dir.filePath(u"lib"_s)));
    }
    Error error;
    const QStringList found = test::take(unresolvedLibraries(path), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(found, missing);
}

void TestInstaller::installsOneCabinetSet()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("CD0007/setup"));
    const auto files = test::setFiles();
    QVERIFY(test::makeOneCabinetSet(source, files));
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(setup.list.title, QStringLiteral("Acme Toys"));

    const QString target = dir.filePath(QStringLiteral("home/Acme Toys"));
    const QString applications = dir.filePath(QStringLiteral("applications"));
    const InstallOutcome outcome = test::take(installSet(setup, {target, applications}), &error);
    QVERIFY2(!error, qPrintable(error.description));

    QStringList installed = QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    installed.sort();
    QStringList expected = files.keys();
    expected.sort();
    QCOMPARE(installed, expected); // no staging folder left
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(fileBytes(QDir(target).filePath(it.key())), it.value());
    QCOMPARE(outcome.program, QDir(target).filePath(QStringLiteral("KestovarViewer")));
    QVERIFY(QFileInfo(outcome.program).isExecutable());
    QVERIFY(QFileInfo(QDir(target).filePath(QStringLiteral("Panoscreen"))).isExecutable());
    QVERIFY(!QFileInfo(QDir(target).filePath(QStringLiteral("RevOriro.ini"))).isExecutable());

    QCOMPARE(outcome.desktopEntry, QDir(applications).filePath(QStringLiteral("kestovar-acme-catalogue.desktop")));
    const QString entry = QString::fromUtf8(fileBytes(outcome.desktopEntry));
    QVERIFY2(entry.contains(QStringLiteral("Name=Acme Catalogue\n")), qPrintable(entry));
    QVERIFY2(entry.contains(QStringLiteral("Exec=\"%1\"\n").arg(outcome.program)), qPrintable(entry));
    // The screen saver's settings have an entry of their own.
    QCOMPARE(outcome.saverEntry,
             QDir(applications).filePath(QStringLiteral("kestovar-acme-catalogue-screen-saver.desktop")));
    const QString saverEntry = QString::fromUtf8(fileBytes(outcome.saverEntry));
    QVERIFY2(saverEntry.contains(QStringLiteral("Exec=\"%1\" --configure\n").arg(QDir(target).filePath(QStringLiteral("Panoscreen")))),
             qPrintable(saverEntry));

    // Installing again over the same folder replaces the files.
    QVERIFY(test::writeFileBytes(QDir(target).filePath(QStringLiteral("RevOriro.ini")), "changed"));
    QVERIFY(installSet(setup, {target, applications}).ok());
    QCOMPARE(fileBytes(QDir(target).filePath(QStringLiteral("RevOriro.ini"))), files.value(QStringLiteral("RevOriro.ini")));
}

// A program that finds a library of its own beside itself: the library is
// one of the set's files, packed after the program, or missing from the set.
void TestInstaller::findsTheProgramsOwnLibraries_data()
{
    QTest::addColumn<bool>("libraryInSet");
    QTest::addColumn<QString>("says");
    QTest::newRow("its library packed after it") << true << QString();
    QTest::newRow("its library not in the set") << false << u"libkvown.so"_s;
}

void TestInstaller::findsTheProgramsOwnLibraries()
{
    QFETCH(bool, libraryInSet);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QByteArray program = elfNeeding("libkvown.so");
    const QByteArray library = elfNeeding({});
    StoredFiles files;
    for (auto file : storedSetFiles()) {
        if (file.first == QLatin1String("KestovarViewer")) {
            files << std::pair{file.first, program};
            if (libraryInSet)
                files << std::pair{u"libkvown.so"_s, library};
        } else {
            files << file;
        }
    }
    const QString source = dir.filePath(u"setup"_s);
    QVERIFY(makeOwnSet(source, files));
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    const QString target = dir.filePath(u"target"_s);
    const InstallOutcome outcome = test::take(installSet(setup, {target, {}}), &error);
    if (says.isEmpty()) {
        QVERIFY2(!error, qPrintable(error.description));
        QCOMPARE(fileBytes(QDir(target).filePath(u"libkvown.so"_s)), library);
        QCOMPARE(fileBytes(outcome.program), program);
        return;
    }
    QCOMPARE(error.number, int(ErrMissingLibraries));
    QVERIFY2(error.description.contains(says), qPrintable(error.description));
    QVERIFY(!QFileInfo::exists(target));
}

enum class Fault {
    CabinetMissing,
    CountDiffers,
    FileNotInCabinet,
    LibraryMissing,
    NameTwice,
    NamesInCase,
    NameBesidePartName,
    FlattenedOntoOne,
    WorkFolderName,
    MoreCabinets,
    ExtractionFails
};
Q_DECLARE_METATYPE(Fault)

void TestInstaller::refusesWithoutInstalling_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("cabinet missing") << Fault::CabinetMissing << int(cabinet::ErrCabinetMissing)
                                     << QStringList{u"KestovarViewer1.CAB"_s, u"was not found"_s};
    QTest::newRow("cabinet count differs") << Fault::CountDiffers << int(ErrCabinetCountDiffers)
                                           << QStringList{u"names 2 cabinets"_s, u"has 1"_s};
    QTest::newRow("listed file not in the cabinet") << Fault::FileNotInCabinet << int(ErrFileNotInCabinets)
                                                    << QStringList{u"\"libKVOItem.so\""_s, u"not in the cabinets"_s};
    QTest::newRow("viewer's library missing") << Fault::LibraryMissing << int(ErrMissingLibraries)
                                              << QStringList{u"libQ.so.6"_s, u"Nothing was installed"_s};
    // Two files that would land on one name: refused before anything is
    // touched, an existing main.mdb included.
    QTest::newRow("one name twice") << Fault::NameTwice << int(cabinet::ErrCabinetNameClash)
                                    << QStringList{u"\"main.mdb\" and \"main.mdb\""_s, u"land on one file"_s};
    QTest::newRow("names differing in case") << Fault::NamesInCase << int(cabinet::ErrCabinetNameClash)
                                             << QStringList{u"\"main.mdb\" and \"Main.MDB\""_s};
    QTest::newRow("a name beside its part name") << Fault::NameBesidePartName << int(cabinet::ErrCabinetNameClash)
                                                 << QStringList{u"\"main.mdb\" and \"main.mdb.part\""_s};
    QTest::newRow("a folder's file flattened onto another") << Fault::FlattenedOntoOne << int(cabinet::ErrCabinetNameClash)
                                                            << QStringList{u"\"main.mdb\" and \"main.mdb\""_s};
    QTest::newRow("a name setup keeps for its work") << Fault::WorkFolderName << int(cabinet::ErrCabinetNameClash)
                                                     << QStringList{u".setup-1-abcdef/main.mdb"_s};
    QTest::newRow("more cabinets than the list names") << Fault::MoreCabinets << int(ErrCabinetCountDiffers)
                                                       << QStringList{u"names 1 cabinets"_s};
    QTest::newRow("extraction fails") << Fault::ExtractionFails << int(cabinet::ErrCabinetDamaged)
                                      << QStringList{u"cannot be taken out"_s};
}

void TestInstaller::refusesWithoutInstalling()
{
    QFETCH(Fault, fault);
    QFETCH(int, number);
    QFETCH(QStringList, says);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("setup"));
    auto files = test::setFiles(fault == Fault::LibraryMissing ? test::Viewer::MissingLibrary : test::Viewer::Resolving);
    if (fault == Fault::FileNotInCabinet)
        files.remove(QStringLiteral("libKVOItem.so"));
    StoredFiles own = storedSetFiles();
    const QByteArray catalogue = QByteArray(50000, 'c');
    switch (fault) {
    case Fault::NameTwice:
        own << std::pair{u"main.mdb"_s, catalogue} << std::pair{u"main.mdb"_s, QByteArray("second")};
        break;
    case Fault::NamesInCase:
        own << std::pair{u"main.mdb"_s, catalogue} << std::pair{u"Main.MDB"_s, QByteArray("second")};
        break;
    case Fault::NameBesidePartName:
        own << std::pair{u"main.mdb"_s, catalogue} << std::pair{u"main.mdb.part"_s, QByteArray("second")};
        break;
    case Fault::FlattenedOntoOne:
        own << std::pair{u"main.mdb"_s, catalogue} << std::pair{u"data/main.mdb"_s, QByteArray("second")};
        break;
    case Fault::WorkFolderName:
        own << std::pair{u".setup-1-abcdef/main.mdb"_s, catalogue};
        break;
    case Fault::MoreCabinets:
    case Fault::ExtractionFails:
        own << std::pair{u"main.mdb"_s, test::setFiles().value(u"libKVOPlay.so"_s) + catalogue};
        break;
    default:
        break;
    }
    if (own.size() > storedSetFiles().size()) {
        const qint64 limit = fault == Fault::MoreCabinets ? 150000 : 0;
        const install::BuildTarget target = fault == Fault::FlattenedOntoOne ? install::BuildTarget::Diskette
                                                                             : install::BuildTarget::CdRom;
        QVERIFY(makeOwnSet(source, own, limit, target, fault == Fault::MoreCabinets ? 1 : 0));
        if (fault == Fault::ExtractionFails) {
            // A block of the last file damaged: the files before it are
            // taken out before it fails.
            const QString cabinet = QDir(source).filePath(u"KestovarViewer1.CAB"_s);
            QByteArray bytes = fileBytes(cabinet);
            for (qsizetype i = bytes.size() - 3000; i < bytes.size() - 2000; ++i)
                bytes[i] = char(bytes[i] ^ 0x5A);
            QVERIFY(test::writeFileBytes(cabinet, bytes));
        }
    } else {
        QVERIFY(test::makeOneCabinetSet(source, files));
    }
    if (fault == Fault::CabinetMissing)
        QVERIFY(QFile::remove(QDir(source).filePath(QStringLiteral("KestovarViewer1.CAB"))));
    if (fault == Fault::CountDiffers) {
        const QString list = QDir(source).filePath(QStringLiteral("setup.lst"));
        QVERIFY(test::writeFileBytes(list, fileBytes(list).replace("Cabs=1", "Cabs=2")));
    }
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));

    // Two levels of folders that setup makes itself.
    const QString target = dir.filePath(QStringLiteral("home/target"));
    const QString applications = dir.filePath(QStringLiteral("applications"));
    QVERIFY(test::take(installSet(setup, {target, applications}), &error).files.isEmpty());
    QCOMPARE(error.number, number);
    for (const QString &part : says)
        QVERIFY2(error.description.contains(part), qPrintable(error.description));
    // Nothing half-installed: no install folder, nor the one above it that
    // setup made, no menu entry.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("home"))));
    QVERIFY(!QFileInfo::exists(applications));

    // Into a folder that was there before, it is left as it was: its
    // catalogue too.
    QVERIFY(test::writeFileBytes(QDir(target).filePath(QStringLiteral("kept.txt")), "kept"));
    QVERIFY(test::writeFileBytes(QDir(target).filePath(QStringLiteral("main.mdb")), "the customer's orders"));
    QVERIFY(!installSet(setup, {target, applications}).ok());
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("kept.txt"), QStringLiteral("main.mdb")}));
    QCOMPARE(fileBytes(QDir(target).filePath(QStringLiteral("main.mdb"))), QByteArray("the customer's orders"));
}

void TestInstaller::findsListAndCabinetInAnyCase()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Disk1"));
    QVERIFY(test::makeOneCabinetSet(source, test::setFiles(), QStringLiteral("kestovarviewer1.cab")));
    QVERIFY(QFile::rename(QDir(source).filePath(QStringLiteral("setup.lst")), QDir(source).filePath(QStringLiteral("Setup.Lst"))));
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(QFileInfo(setup.firstCabinet).fileName(), QStringLiteral("kestovarviewer1.cab"));
    QVERIFY(installSet(setup, {dir.filePath(QStringLiteral("t")), {}}).ok());

    // No list at all names the folder it looked in.
    QVERIFY(!test::take(loadSetup(dir.filePath(QStringLiteral("t"))), &error).list.cabinets);
    QVERIFY2(error.description.contains(QStringLiteral("setup.lst")), qPrintable(error.description));
}

void TestInstaller::installsDisketteSetWhole()
{
    // Three disks as the diskette layout leaves them: the list and the first
    // cabinet on Disk1, the database continued across all three.
    QTemporaryDir dir;
    auto files = test::setFiles();
    files.insert(u"main.mdb"_s, QByteArray(100000, 'm'));
    QList<test::StoredFile> stored;
    for (auto it = files.begin(); it != files.end(); ++it)
        stored.append({it.key().toLatin1(), it.value()});
    std::sort(stored.begin(), stored.end(), [](const auto &a, const auto &b) { return a.name.startsWith("main") < b.name.startsWith("main"); });
    const QStringList cabinets{dir.filePath(u"DSK0007/Disk1/KestovarViewer1.CAB"_s), dir.filePath(u"DSK0007/Disk2/KestovarViewer2.CAB"_s),
                               dir.filePath(u"DSK0007/Disk3/KestovarViewer3.CAB"_s)};
    QVERIFY(test::writeStoredCabinetSet(cabinets, stored, 6));
    QString list = install::setCabinetCount(QString::fromUtf8(test::setupTemplate()), 3);
    list = install::customizeSetupList(list, std::nullopt, install::BuildTarget::Diskette,
                                       {QDateTime(QDate(2026, 3, 9), QTime(14, 5)), 100000});
    QVERIFY(test::writeFileBytes(dir.filePath(u"DSK0007/Disk1/setup.lst"_s), list.toUtf8()));

    Error error;
    const LoadedSetup setup = test::take(loadSetup(dir.filePath(u"DSK0007/Disk1"_s)), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QVERIFY(setup.list.file(u"main.mdb"_s));
    const QString target = dir.filePath(u"installed"_s);
    const InstallOutcome outcome = test::take(installSet(setup, {target, {}}), &error);
    QVERIFY2(!error, qPrintable(error.description));
    QCOMPARE(outcome.files.size(), files.size());
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(fileBytes(QDir(target).filePath(it.key())), it.value());

    // Without the middle disk nothing is installed, and the message names it.
    QVERIFY(QDir(dir.filePath(u"DSK0007/Disk2"_s)).removeRecursively());
    const QString second = dir.filePath(u"second"_s);
    QVERIFY(test::take(installSet(setup, {second, {}}), &error).files.isEmpty());
    QCOMPARE(error.number, int(cabinet::ErrCabinetMissing));
    QVERIFY2(error.description.contains(u"KestovarViewer2.CAB"_s), qPrintable(error.description));
    QVERIFY(!QFileInfo::exists(second));
}

void TestInstaller::keepsTheTargetWhole_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says"); // empty: the install succeeds
    QTest::newRow("a link where a folder goes") << u"link to folder"_s << u"data' in the install folder is a symbolic link"_s;
    QTest::newRow("a link where a file goes, replaced") << u"link to file"_s << QString();
    QTest::newRow("a folder where a file goes") << u"folder in the way"_s << u"RevOriro.ini' is a folder"_s;
    QTest::newRow("a file where a folder goes") << u"file in the way"_s << u"data' is a file"_s;
    QTest::newRow("a folder appears during the move") << u"move fails"_s << u"main.mdb' is a folder"_s;
    QTest::newRow("a full disk") << u"full disk"_s << u"not enough space"_s;
    // 255 bytes, the most a file system allows, in one and two bytes a character.
    QTest::newRow("the longest names") << u"longest names"_s << QString();
}

// What the install folder held before: the files an earlier install left
// and the customer's catalogue. A failed install leaves all of it as it was;
// nothing is written outside it.
void TestInstaller::keepsTheTargetWhole()
{
    QFETCH(QString, fault);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target"_s);
    const QString outside = dir.filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(target));
    QVERIFY(test::writeFileBytes(QDir(outside).filePath(u"secret.ini"_s), "outside"));
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(target).constData(), MNT_DETACH);
    });
    if (fault == QLatin1String("full disk")) {
        if (::mount("tmpfs", QFile::encodeName(target).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=400k") != 0)
            QSKIP("A small tmpfs cannot be mounted here (it needs privileges this run lacks).");
        mounted = true;
    }
    QVERIFY(test::writeFileBytes(QDir(target).filePath(u"KestovarViewer"_s), "the old viewer"));
    QVERIFY(test::writeFileBytes(QDir(target).filePath(u"RevOriro.ini"_s), "the old settings"));
    QVERIFY(test::writeFileBytes(QDir(target).filePath(u"main.mdb"_s), "the customer's orders"));

    StoredFiles files = storedSetFiles();
    files << std::pair{u"main.mdb"_s, QByteArray(20000, 'n')} << std::pair{u"data/extra.bin"_s, QByteArray("extra")};
    if (fault == QLatin1String("full disk"))
        files << std::pair{u"big.bin"_s, QByteArray(600 * 1024, 'b')};
    if (fault == QLatin1String("longest names")) {
        files << std::pair{QString(251, u'n') + u".jpg"_s, QByteArray("long")}
              << std::pair{QString(100, u'\u00C4') + QString(51, u'a') + u".jpg"_s, QByteArray("longer")};
        for (const auto &file : std::as_const(files).last(2))
            QCOMPARE(file.first.toUtf8().size(), 255);
    }
    const QString source = dir.filePath(u"setup"_s);
    QVERIFY(makeOwnSet(source, files));

    if (fault == QLatin1String("link to folder"))
        QVERIFY(QFile::link(outside, QDir(target).filePath(u"data"_s)));
    else if (fault == QLatin1String("link to file"))
        QVERIFY(QFile::link(QDir(outside).filePath(u"secret.ini"_s), QDir(target).filePath(u"Panoscreen"_s)));
    else if (fault == QLatin1String("folder in the way"))
        QVERIFY(QFile::remove(QDir(target).filePath(u"RevOriro.ini"_s)) && QDir().mkpath(QDir(target).filePath(u"RevOriro.ini/x"_s)));
    else if (fault == QLatin1String("file in the way"))
        QVERIFY(test::writeFileBytes(QDir(target).filePath(u"data"_s), "a file"));
    const auto before = snapshot(target);
    const auto outsideBefore = snapshot(outside);
    if (fault == QLatin1String("move fails")) {
        // Another program puts a folder where main.mdb goes, after the
        // checks and after other files were already moved in.
        setBeforeMoveHook([target](const QString &relative) {
            if (relative == QLatin1String("main.mdb")) {
                QFile::rename(QDir(target).filePath(relative), QDir(target).filePath(u"main.mdb.saved"_s));
                QDir().mkpath(QDir(target).filePath(relative));
            }
        });
    }
    auto noHook = qScopeGuard([] { setBeforeMoveHook({}); });

    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    const InstallOutcome outcome = test::take(installSet(setup, {target, {}}), &error);
    QCOMPARE(snapshot(outside), outsideBefore);
    if (says.isEmpty()) {
        QVERIFY2(!error, qPrintable(error.description));
        // The link itself was replaced by the file.
        const QFileInfo replaced(QDir(target).filePath(u"Panoscreen"_s));
        QVERIFY(!replaced.isSymLink());
        QCOMPARE(fileBytes(replaced.filePath()), test::setFiles().value(u"Panoscreen"_s));
        QCOMPARE(fileBytes(QDir(target).filePath(u"main.mdb"_s)), QByteArray(20000, 'n'));
        QVERIFY(!QDir(target).entryList(QDir::Hidden | QDir::AllEntries).join(u' ').contains(u".setup-"_s));
        for (const auto &[name, bytes] : std::as_const(files))
            QVERIFY2(fileBytes(QDir(target).filePath(name)) == bytes, qPrintable(name));
        return;
    }
    QVERIFY(error);
    QVERIFY2(error.description.contains(says), qPrintable(error.description));
    QVERIFY(outcome.files.isEmpty());
    auto after = snapshot(target);
    if (fault == QLatin1String("move fails")) {
        // The folder the other program made stays, and so does the file it
        // moved; everything setup moved is back.
        QCOMPARE(after.take(u"main.mdb"_s), QByteArray("folder"));
        QCOMPARE(after.take(u"main.mdb.saved"_s), QByteArray("the customer's orders"));
        auto expected = before;
        expected.remove(u"main.mdb"_s);
        QCOMPARE(after, expected);
        return;
    }
    QCOMPARE(after, before);
}

void TestInstaller::removesStaleWorkOfKilledRuns_data()
{
    // The folder's name: empty for a work folder as a run makes it, marked;
    // else a folder of the user's of that name ("%1": a process number no
    // process has), with the same journal and a lock file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lock"); // "held", "free" or "none"
    QTest::addColumn<bool>("removed");
    QTest::newRow("killed while moving") << QString() << u"free"_s << true;
    QTest::newRow("killed before its lock") << QString() << u"none"_s << true;
    QTest::newRow("another run at work") << QString() << u"held"_s << false;
    QTest::newRow("a user's folder named like an old work folder") << u".setup-1-photos"_s << u"free"_s << false;
    QTest::newRow("a user's folder named like an ended run's") << u".setup-%1-photos"_s << u"free"_s << false;
    QTest::newRow("a user's folder like an ended run's, no lock") << u".setup-%1-Ab12Cd"_s << u"none"_s << false;
}

// A setup killed in the middle of its move left its work folder (60 MB of
// files taken out, the files it had moved aside, its journal). The next run
// into the folder puts back what it had moved and removes the folder; a
// folder whose run is alive stays as it is, and so does a folder of the
// user's, whatever it holds: only the mark its name carries makes a work
// folder, over this run and the next.
void TestInstaller::removesStaleWorkOfKilledRuns()
{
    QFETCH(QString, name);
    QFETCH(QString, lock);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    Error error;
    std::unique_ptr<PrivateFolder> running;
    QString work;
    if (name.isEmpty()) {
        running = test::take(PrivateFolder::make(target, u".setup-"_s), &error);
        QVERIFY2(running, qPrintable(error.description));
        work = running->path();
        // Killed: the system let go of its lock.
        if (lock != QLatin1String("held"))
            running->leave();
        if (lock == QLatin1String("none"))
            QVERIFY(QFile::remove(QDir(work).filePath(u".lock"_s)));
    } else {
        work = QDir(target).filePath(name.contains(u"%1"_s) ? name.arg(endedProcess()) : name);
        QVERIFY(test::writeFileBytes(QDir(work).filePath(u"photos/beach.jpg"_s), "the user's photo"));
        if (lock != QLatin1String("none"))
            QVERIFY(test::writeFileBytes(QDir(work).filePath(u"lock"_s), {}));
    }
    // It had moved the customer's notes aside and its own in their place,
    // in a folder it made, and taken out a file not yet moved.
    QVERIFY(test::writeFileBytes(QDir(work).filePath(u"old/notes.txt"_s), "the customer's notes"));
    QVERIFY(test::writeFileBytes(QDir(target).filePath(u"notes.txt"_s), "half installed"));
    QVERIFY(test::writeFileBytes(QDir(target).filePath(u"extra/x.bin"_s), "half installed"));
    QVERIFY(test::writeFileBytes(QDir(work).filePath(u"new/late.bin"_s), QByteArray(100000, 'l')));
    QVERIFY(test::writeFileBytes(QDir(work).filePath(u"journal"_s),
                                 "B notes.txt \nN notes.txt notes.txt\nD extra \nN extra%2Fx.bin extra%2Fx.bin\n"
                                 "N late.bin late.bin\n"));
    const auto before = snapshot(target);

    const QString source = dir.filePath(u"setup"_s);
    QVERIFY(test::makeOneCabinetSet(source, test::setFiles()));
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    // This run, and the next.
    for (int run = 1; run <= 2; ++run) {
        QVERIFY(installSet(setup, {target, {}}).ok());
        QVERIFY2(!QFileInfo::exists(work) == removed, qPrintable(QString::number(run)));
        if (removed) {
            QCOMPARE(fileBytes(QDir(target).filePath(u"notes.txt"_s)), QByteArray("the customer's notes"));
            QVERIFY(!QFileInfo::exists(QDir(target).filePath(u"extra"_s)));
        } else {
            // The live run's files, the user's folder and what they name
            // are untouched.
            const auto after = snapshot(target);
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (!test::setFiles().contains(it.key()))
                    QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
            }
        }
        // The run's own work folder is gone.
        const QStringList left = QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left.filter(u".setup-"_s), removed ? QStringList() : QStringList{QFileInfo(work).fileName()});
    }
}

void TestInstaller::keepsTheTargetWholeAtEachFolderStep_data()
{
    QTest::addColumn<int>("cause"); // the errno each call in turn fails with; 0: the run is killed there
    QTest::newRow("refused") << EACCES;
    QTest::newRow("a full disk") << ENOSPC;
    QTest::newRow("another file system") << EXDEV;
    QTest::newRow("killed") << 0;
}

// Every call on folders of an install, in turn, fails or ends the run: the
// install is whole or the install folder is as it was, and after the next
// run's clearing no work folder is left and nothing else has changed. A
// failed run leaves only a marked work folder besides. The files taken out
// are flushed to the disk once, before anything installed is replaced.
void TestInstaller::keepsTheTargetWholeAtEachFolderStep()
{
    QFETCH(int, cause);
    QTemporaryDir dir;
    StoredFiles files = storedSetFiles();
    files << std::pair{u"main.mdb"_s, QByteArray(20000, 'n')} << std::pair{u"data/deeper/extra.bin"_s, QByteArray("extra")};
    const QString source = dir.filePath(u"setup"_s);
    QVERIFY(makeOwnSet(source, files));
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));
    const auto prepare = [](const QString &target) {
        return QDir(target).removeRecursively() && QDir().mkpath(target)
               && test::writeFileBytes(QDir(target).filePath(u"KestovarViewer"_s), "the old viewer")
               && test::writeFileBytes(QDir(target).filePath(u"RevOriro.ini"_s), "the old settings")
               && test::writeFileBytes(QDir(target).filePath(u"main.mdb"_s), "the customer's orders")
               && test::writeFileBytes(QDir(target).filePath(u"data/kept.txt"_s), "kept");
    };
    // What is there but work folders, marked as such.
    const auto withoutWork = [](QMap<QString, QByteArray> entries) {
        entries.removeIf([](const auto &entry) {
            return isWorkFolderName(entry.key().section(QLatin1Char('/'), 0, 0), u".setup-"_s);
        });
        return entries;
    };
    const QString target = dir.filePath(u"target"_s);
    QVERIFY(prepare(target));
    const auto before = snapshot(target);

    // An install into the folder as it was before: whether it succeeded.
    kv::test::EveryFolderCall everyCall([&] {
        if (!prepare(target))
            return QStringList{u"not prepared"_s};
        return QStringList{installSet(setup, {target, {}}).ok() ? u"installed"_s : u"failed"_s};
    });
    // The calls of an undisturbed install, and where it keeps its moves:
    // the call that removes its journal.
    QVERIFY(everyCall.count());
    QCOMPARE(everyCall.said(), QStringList{u"installed"_s});
    const auto &calls = everyCall.calls();
    int kept = 0;
    for (int n = 1; n <= calls.size(); ++n) {
        const foldercalls::Attempt &step = calls.at(n - 1);
        if (step.call == foldercalls::Call::Remove && step.path.endsWith(u"/journal"_s))
            kept = n;
    }
    QVERIFY(calls.size() > 20 && kept > 1);
    // The files taken out are put on the disk, by one flush of the work
    // folder's file system, before the first rename that touches what is
    // installed: none of them can take an installed program's place unflushed.
    const auto inWork = [&target](const QString &path) {
        return isWorkFolderName(QDir(target).relativeFilePath(path).section(QLatin1Char('/'), 0, 0), u".setup-"_s);
    };
    qsizetype flushed = -1;
    qsizetype firstReplacement = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const foldercalls::Attempt &step = calls.at(i);
        if (step.call == foldercalls::Call::Sync && inWork(step.path) && flushed < 0)
            flushed = i;
        const bool carries = step.call == foldercalls::Call::Rename || step.call == foldercalls::Call::Exchange
                             || step.call == foldercalls::Call::Link;
        if (carries && firstReplacement < 0 && (!inWork(step.path) || !inWork(step.to)))
            firstReplacement = i;
    }
    QVERIFY2(flushed >= 0, "no flush of the work folder's file system");
    QVERIFY(firstReplacement >= 0);
    QVERIFY2(flushed < firstReplacement, qPrintable(kv::test::describeFolderCall(calls.at(firstReplacement))));
    QCOMPARE(std::count_if(calls.begin(), calls.end(),
                           [](const foldercalls::Attempt &step) { return step.call == foldercalls::Call::Sync; }),
             1);
    const auto whole = snapshot(target);
    QVERIFY(whole != before);
    QCOMPARE(withoutWork(whole), whole);

    int failed = 0;
    everyCall.run(cause, [&](const kv::test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        bool succeeded = false;
        if (!outcome.killed()) {
            QVERIFY2(outcome.said.value(0) != u"not prepared"_s, qPrintable(where));
            succeeded = outcome.said.value(0) == u"installed"_s;
            // Success is reported for a whole install only; a failure leaves
            // the folder as it was.
            QVERIFY2(withoutWork(snapshot(target)) == (succeeded ? whole : before), qPrintable(where));
        } else {
            // Killed before its moves were kept, it is undone.
            succeeded = outcome.at > kept;
        }
        failed += succeeded ? 0 : 1;
        // The next run clears what was left.
        removeStaleWork(target);
        QVERIFY2(snapshot(target) == (succeeded ? whole : before), qPrintable(where));
    });
    QVERIFY(failed > 0);
}

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
