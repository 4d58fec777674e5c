/*
 * Checks the cabinet directive text the build makes from DirectiveInputs, the fixed pack list that
 * text draws its file lines from, the writer that puts the text on disk, and the command line for
 * the cabinet maker. text() compares the whole text for a CD-ROM and a diskette target against
 * expected strings that share the same packed-file lines. packList() pins the row order and which
 * rows carry a local file name. writtenWhole() checks that writeDirectiveFile stores exactly
 * directiveFileText as UTF-8, and command() checks the maker's path and argument list.
 */
#include "builder/distribution/CabinetDirectives.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::build;

// Lets CabinetTarget values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(CabinetTarget)

class TestCabinetDirectives : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void packList();
    void writtenWhole();
    void command();
};

namespace {

// A bin folder with a blank in its path, so the expected lines show the whole path inside double
// quotes with the blank kept.
const QString kBin = QStringLiteral("/opt/Kestovar Builder/bin");

// The packed paths for the fixed pack list: each local file name is joined to kBin, while the
// saver settings file comes from the path passed here rather than from kBin, as the last line of
// `files` below shows.
QStringList packed()
{
    return packListPaths(kBin, QStringLiteral("/tmp/kv-build-1/RevOriro.ini"));
}

} // namespace

void TestCabinetDirectives::text_data()
{
    QTest::addColumn<CabinetTarget>("target");
    QTest::addColumn<QString>("buildFolder");
    QTest::addColumn<QString>("expected");

    // One quoted path per line, each ended by CRLF, in pack-list order; both rows expect these
    // lines right after the closing ".Set Compress=on".
    const QString files = QStringLiteral(
        "\"/opt/Kestovar Builder/bin/KestovarViewer\"\r\n"
        "\"/opt/Kestovar Builder/bin/libKVOItem.so\"\r\n"
        "\"/opt/Kestovar Builder/bin/libKVOPlay.so\"\r\n"
        "\"/opt/Kestovar Builder/bin/setup\"\r\n"
        "\"/opt/Kestovar Builder/bin/Panoscreen\"\r\n"
        "\"/tmp/kv-build-1/RevOriro.ini\"\r\n");
    // The three setup files sit between Cabinet/Compress off and on, so they go to the disk as
    // plain files beside the cabinets. For a CD-ROM the disk folder is the build folder plus
    // "setup" (the trailing slash does not double), the cabinet name carries a fixed 1, and no
    // database line follows the packed files.
    QTest::newRow("CD-ROM: the setup folder, one cabinet, no database")
        << CabinetTarget::CdRom << QStringLiteral("/home/ann/Out/CD0007/")
        << QStringLiteral(".Option EXPLICIT\r\n"
                          ".Set Cabinet = off\r\n"
                          ".Set Compress = off\r\n"
                          ".Set MaxDiskSize = CDROM\r\n"
                          ".Set ReservePerCabinetSize = 6144\r\n"
                          ".Set DiskDirectoryTemplate = \"/home/ann/Out/CD0007/setup\"\r\n"
                          ".Set CompressionType = MSZIP\r\n"
                          ".Set CompressionLevel = 7\r\n"
                          ".Set CompressionMemory = 21\r\n"
                          ".Set CabinetNameTemplate = \"KestovarViewer1.CAB\"\r\n"
                          "\"/opt/Kestovar Builder/bin/Setup.Lst\"\r\n"
                          "\"/opt/Kestovar Builder/bin/setup\"\r\n"
                          "\"/opt/Kestovar Builder/bin/libKVSetupWindow.so\"\r\n"
                          ".Set Cabinet=on\r\n"
                          ".Set Compress=on\r\n")
               + files;
    // For diskettes the disk folder is the build folder itself, the "*" in the cabinet name
    // template lets the maker number the cabinets, and the working database is the very last line.
    QTest::newRow("diskettes: the build folder, numbered cabinets, the database last")
        << CabinetTarget::Diskette << QStringLiteral("/home/ann/Out/DSK0007")
        << QStringLiteral(".Option EXPLICIT\r\n"
                          ".Set Cabinet = off\r\n"
                          ".Set Compress = off\r\n"
                          ".Set MaxDiskSize = 1457664\r\n"
                          ".Set ReservePerCabinetSize = 6144\r\n"
                          ".Set DiskDirectoryTemplate = \"/home/ann/Out/DSK0007\"\r\n"
                          ".Set CompressionType = MSZIP\r\n"
                          ".Set CompressionLevel = 7\r\n"
                          ".Set CompressionMemory = 21\r\n"
                          ".Set CabinetNameTemplate = \"KestovarViewer*.CAB\"\r\n"
                          "\"/opt/Kestovar Builder/bin/Setup.Lst\"\r\n"
                          "\"/opt/Kestovar Builder/bin/setup\"\r\n"
                          "\"/opt/Kestovar Builder/bin/libKVSetupWindow.so\"\r\n"
                          ".Set Cabinet=on\r\n"
                          ".Set Compress=on\r\n")
               + files + QStringLiteral("\"/tmp/kv-build-1/main.mdb\"\r\n");
}

void TestCabinetDirectives::text()
{
    QFETCH(CabinetTarget, target);
    QFETCH(QString, buildFolder);
    QFETCH(QString, expected);
    // Both rows use the same bin folder, packed list and database, so they differ only in target
    // and build folder, and every difference in the expected text comes from those two.
    DirectiveInputs in;
    in.target = target;
    in.binFolder = kBin;
    in.buildFolder = buildFolder;
    in.packedFiles = packed();
    in.workingDatabase = QStringLiteral("/tmp/kv-build-1/main.mdb");
    // The whole text is compared, so a changed directive, its order, its spacing or a line ending
    // breaks the test.
    QCOMPARE(directiveFileText(in), expected);
}

void TestCabinetDirectives::packList()
{
    // All 39 rows in their order; only our own programs, libraries and the
    // saver's settings are packed.
    const auto &rows = packListRows();
    // The count and these positions pin the order of the 39 rows; a row added or moved must shift
    // these indices too.
    QCOMPARE(rows.size(), size_t(39));
    QCOMPARE(rows.front().windowsName, QLatin1StringView("KestovarViewer.exe"));
    QCOMPARE(rows[30].windowsName, QLatin1StringView("KVOItem.ocx"));
    QCOMPARE(rows[32].windowsName, QLatin1StringView("KVOPlay.ocx"));
    QCOMPARE(rows[34].windowsName, QLatin1StringView("SETUP1.EXE"));
    QCOMPARE(rows[37].windowsName, QLatin1StringView("Panoscreen.scr"));
    QCOMPARE(rows.back().windowsName, QLatin1StringView("RevOriro.ini"));
    QStringList names;
    // Only rows with a non-empty fileName are packed; in row order they must be exactly these six,
    // the same order as the packed lines in text_data.
    for (const PackRow &row : rows) {
        if (!row.fileName.isEmpty())
            names << row.fileName;
    }
    QCOMPARE(names, (QStringList{QStringLiteral("KestovarViewer"), QStringLiteral("libKVOItem.so"),
                                 QStringLiteral("libKVOPlay.so"), QStringLiteral("setup"),
                                 QStringLiteral("Panoscreen"), QStringLiteral("RevOriro.ini")}));
}

void TestCabinetDirectives::writtenWhole()
{
    // A path with a quote in it is doubled, as the cabinet maker reads it;
    // the file holds exactly the text, as UTF-8, replacing an older one.
    QTemporaryDir dir;
    // A fresh temporary folder, so the only file there is the older one written next.
    const QString path = dir.filePath(QString(kDirectiveFileName));
    {
        // The older file is 5000 bytes, far longer than the new text, so a writer that did not
        // truncate would leave trailing 'x' bytes and the byte compare below would fail.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    DirectiveInputs in;
    in.target = CabinetTarget::Diskette;
    // The bin folder holds a non-ASCII letter and double quotes, and packedFiles stays empty, so
    // the text holds only the setup files and the database.
    in.binFolder = QStringLiteral("/srv/Tröja \"B\"/bin");
    in.buildFolder = QStringLiteral("/srv/out/DSK0012345");
    in.workingDatabase = QStringLiteral("/srv/work/main.mdb");
    QVERIFY(writeDirectiveFile(path, in).ok());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes, directiveFileText(in).toUtf8());
    // The quotes inside the path come out doubled, and the ö comes out as its two UTF-8 bytes,
    // inside the outer quotes.
    QVERIFY(bytes.contains("\"/srv/Tr\xc3\xb6ja \"\"B\"\"/bin/Setup.Lst\"\r\n"));
    QVERIFY(bytes.endsWith("\"/srv/work/main.mdb\"\r\n"));

    // Writing into a subfolder that does not exist must report failure through ok().
    QVERIFY(!writeDirectiveFile(dir.filePath(QStringLiteral("missing/KestovarViewer.ddf")), in).ok());
}

void TestCabinetDirectives::command()
{
    // A folder with blanks: the arguments are a list, nothing is quoted.
    QCOMPARE(cabinetMakerPath(kBin), QStringLiteral("/opt/Kestovar Builder/bin/makecab"));
    // The arguments are "/f" followed by the path as one list element; QProcess passes it as is,
    // so the blank needs no quoting.
    QCOMPARE(cabinetMakerArguments(QStringLiteral("/tmp/kv build/KestovarViewer.ddf")),
             (QStringList{QStringLiteral("/f"), QStringLiteral("/tmp/kv build/KestovarViewer.ddf")}));
}

// A main without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestCabinetDirectives)
#include "tst_cabinetdirectives.moc"
