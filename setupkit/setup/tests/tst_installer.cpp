#include "setupkit/setup/Installer.h"
#include "platform/cabinet/tests/StoredCabinetSet.h"
#include "platform/testsupport/Results.h"
#include "setupkit/setup/tests/SetFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace kv;
using namespace Qt::StringLiterals;
using namespace kv::setup;
using kv::test::fileBytes;

class TestInstaller : public QObject
{
    Q_OBJECT
private slots:
    void readsLddListing_data();
    void readsLddListing();
    void installsOneCabinetSet();
    void refusesWithoutInstalling_data();
    void refusesWithoutInstalling();
    void findsListAndCabinetInAnyCase();
    void installsDisketteSetWhole();
};

void TestInstaller::readsLddListing_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("packages");
    QTest::newRow("all resolve") << u"\tlinux-vdso.so.1 (0x00007ff)\n\tlibQt6Core.so.6 => /usr/lib/libQt6Core.so.6 (0x1)\n"_s
                                 << QStringList() << QStringList();
    QTest::newRow("Qt missing") << u"\tlibQt6Widgets.so.6 => not found\n\tlibQt6Gui.so.6 => not found\n"_s
                                   u"\tlibc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x2)\n"_s
                                << QStringList{u"libQt6Widgets.so.6"_s, u"libQt6Gui.so.6"_s}
                                << QStringList{u"libqt6widgets6"_s, u"libqt6gui6"_s};
    QTest::newRow("same library twice, unknown one") << u"\tlibfoo.so.3 => not found\n\tlibsqlcipher.so.0 => not found\n"_s
                                                        u"\tlibfoo.so.3 => not found\n"_s
                                                     << QStringList{u"libfoo.so.3"_s, u"libsqlcipher.so.0"_s}
                                                     << QStringList{u"libsqlcipher0"_s};
    QTest::newRow("multimedia") << u"\tlibQt6Multimedia.so.6 => not found\n\tlibQt6MultimediaWidgets.so.6 => not found\n"_s
                                << QStringList{u"libQt6Multimedia.so.6"_s, u"libQt6MultimediaWidgets.so.6"_s}
                                << QStringList{u"libqt6multimedia6"_s, u"libqt6multimediawidgets6"_s};
}

void TestInstaller::readsLddListing()
{
    QFETCH(QString, listing);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, packages);
    QCOMPARE(missingLibraries(listing), missing);
    QCOMPARE(debianPackagesFor(missing), packages);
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

    // Installing again over the same folder replaces the files.
    QVERIFY(test::writeFileBytes(QDir(target).filePath(QStringLiteral("RevOriro.ini")), "changed"));
    QVERIFY(installSet(setup, {target, applications}).ok());
    QCOMPARE(fileBytes(QDir(target).filePath(QStringLiteral("RevOriro.ini"))), files.value(QStringLiteral("RevOriro.ini")));
}

enum class Fault { CabinetMissing, CountDiffers, FileNotInCabinet, LibraryMissing };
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
    QVERIFY(test::makeOneCabinetSet(source, files));
    if (fault == Fault::CabinetMissing)
        QVERIFY(QFile::remove(QDir(source).filePath(QStringLiteral("KestovarViewer1.CAB"))));
    if (fault == Fault::CountDiffers) {
        const QString list = QDir(source).filePath(QStringLiteral("setup.lst"));
        QVERIFY(test::writeFileBytes(list, fileBytes(list).replace("Cabs=1", "Cabs=2")));
    }
    Error error;
    const LoadedSetup setup = test::take(loadSetup(source), &error);
    QVERIFY2(!error, qPrintable(error.description));

    const QString target = dir.filePath(QStringLiteral("target"));
    const QString applications = dir.filePath(QStringLiteral("applications"));
    QVERIFY(test::take(installSet(setup, {target, applications}), &error).files.isEmpty());
    QCOMPARE(error.number, number);
    for (const QString &part : says)
        QVERIFY2(error.description.contains(part), qPrintable(error.description));
    // Nothing half-installed: no install folder, no menu entry.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(applications));

    // Into a folder that was there before, it is left as it was.
    QVERIFY(test::writeFileBytes(QDir(target).filePath(QStringLiteral("kept.txt")), "kept"));
    QVERIFY(!installSet(setup, {target, applications}).ok());
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("kept.txt")});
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

QTEST_GUILESS_MAIN(TestInstaller)
#include "tst_installer.moc"
