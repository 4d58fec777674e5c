#include "saver/SaverShow.h"

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/FakeDrives.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ShownTexts.h"
#include "platform/text/ShownText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::saver;
using namespace Qt::StringLiterals;

// The saver's show as its start-up opens it: on the database its settings
// choose, read-only, or with the banner when there is none.
class TestSaverShow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    SaverSettingsFiles m_files;
    const test::FakeDrives m_noDrives;

    LoadedSaverSettings settingsNaming(const QString &database, const QString &interval, bool label)
    {
        if (!WriteSaverSettings(m_files.own, database, 0, interval, label))
            return {};
        return LoadSaverSettings(m_files, m_program);
    }
    // A catalogue with two items in `folder`.
    QString catalogueIn(const QString &folder)
    {
        const QString path = test::makeTemplate(folder);
        auto db = test::openKeyed(path);
        const int category = test::addCategory(*db, test::addCatalog(*db, u"Spring"_s), u"Hats"_s);
        test::addItem(*db, category, u"Cap"_s);
        test::addItem(*db, category, u"Beret"_s);
        return path;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_program = m_dir->filePath(u"program"_s);
        QVERIFY(QDir().mkpath(m_program) && QDir().mkpath(m_dir->filePath(u"user"_s)));
        m_files = LocateSaverSettings(m_program, m_dir->filePath(u"user"_s));
    }

    // No database anywhere: the banner names the file the settings name.
    void bannerWithoutDatabase()
    {
        const QString missing = m_dir->filePath(u"gone/main.mdb"_s);
        auto show = OpenSaverShow(settingsNaming(missing, u"5"_s, true), m_program, m_noDrives);
        QVERIFY2(show, qPrintable(show.error().description));
        QVERIFY(!show.value()->database);
        frmSlideShow &window = *show.value()->window;
        QVERIFY(window.bannerMode());
        QVERIFY(kv::test::child<QLabel>(&window, "lblNoDB")->text().startsWith(u"Database File  "_s + QDir::toNativeSeparators(missing)
                                                  + u" Not Found ! ! !"_s));
    }

    // The named file, or main.mdb beside the program, shown read-only with
    // the settings' interval (at least a second) and name.
    void showOnDatabase_data()
    {
        QTest::addColumn<QString>("where"); // "named", "beside" or "disc"
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("label");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("the named file") << u"named"_s << u"7"_s << true << 7000;
        QTest::newRow("main.mdb beside, 0.4 seconds") << u"beside"_s << u"0.4"_s << false << 1000;
        // Installed from a CD-ROM: the settings name main.mdb in the install
        // folder, which has none; the catalogue is on the disc.
        QTest::newRow("main.mdb on the CD-ROM") << u"disc"_s << u"5"_s << true << 5000;
    }
    void showOnDatabase()
    {
        QFETCH(QString, where);
        QFETCH(QString, interval);
        QFETCH(bool, label);
        QFETCH(int, milliseconds);
        const bool named = where == u"named"_s;
        const QString folder = named ? m_dir->filePath(u"catalogues"_s)
                               : where == u"disc"_s ? m_dir->filePath(u"cdrom"_s)
                                                    : m_program;
        QVERIFY(QDir().mkpath(folder));
        const QString path = catalogueIn(folder);
        const QString settingsPath = named ? path : QDir(m_program).filePath(u"main.mdb"_s);
        test::FakeDrives drives;
        drives.entries.push_back({Drive{folder, DriveType::CdRom}, Volume{true, 0, true}, 0, QString()});
        auto show = OpenSaverShow(settingsNaming(settingsPath, interval, label), m_program,
                                  where == u"disc"_s ? drives : m_noDrives);
        QVERIFY2(show, qPrintable(show.error().description));
        QVERIFY(show.value()->database);
        QVERIFY(show.value()->database->isReadOnly());
        QCOMPARE(QFileInfo(show.value()->database->path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        frmSlideShow &window = *show.value()->window;
        QVERIFY(!window.bannerMode());
        QCOMPARE(window.showTimer().interval(), milliseconds);
        QCOMPARE(kv::test::child<QLabel>(&window, "lblFileTitle")->isHidden(), !label);
        QCOMPARE(window.items().count(), 2);
    }

    // A file that is there but no database is said, not shown: named, in
    // the viewer's words, and never called a wrong password.
    void unreadableDatabaseIsAnError_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("catalogue"); // "": no catalogue; else the table the file lacks
        QTest::newRow("a page of letters") << QByteArray(4096, 'x') << QString();
        QTest::newRow("a password file") << QByteArray("root:x:0:0:root:/root:/bin/bash\nbin:x:2:2::/:/bin/false\n")
                                         << QString();
        QByteArray random(5000, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes") << random << QString();
        // Whole pages of them are what a file keyed with another key looks
        // like; still no password is asked for.
        QTest::newRow("random bytes in whole pages") << random.repeated(2).left(8192) << QString();
        QTest::newRow("a catalogue without its items") << QByteArray() << u"ItemMaster"_s;
    }
    void unreadableDatabaseIsAnError()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, catalogue);
        QString path = m_dir->filePath(u"broken.mdb"_s);
        if (catalogue.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
        } else {
            const QString folder = m_dir->filePath(u"catalogues"_s);
            QVERIFY(QDir().mkpath(folder));
            path = catalogueIn(folder);
            auto db = test::openKeyed(path);
            QVERIFY(db && db->execute(u"DROP TABLE "_s + catalogue));
        }
        auto show = OpenSaverShow(settingsNaming(path, u"5"_s, true), m_program, m_noDrives);
        QVERIFY(!show);
        QVERIFY(!show.error().description.isEmpty());
        const QString said = show.error().description;
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
        QVERIFY2(!said.contains(u"password"_s, Qt::CaseInsensitive), qPrintable(said));
        QVERIFY2(!said.contains(u"no such table"_s), qPrintable(said));
        // The viewer's words for a file it cannot show.
        QCOMPARE(said, u"The file '%1' is damaged or is not a catalogue database."_s.arg(QDir::toNativeSeparators(path)));
    }

    // The show's texts, whatever the catalogue or the settings hold, are
    // shown as typed and no longer than a window shows: item names of
    // markup, a database path of markup on the banner, a huge item name.
    void textsShowAsTyped_data()
    {
        QTest::addColumn<QString>("name");   // every item's name
        QTest::addColumn<QString>("folder"); // where the settings say the database is, below the test's folder
        QTest::addColumn<bool>("banner");
        const QString markup = QString::fromLatin1(test::kMarkup);
        QTest::newRow("names of markup") << markup + u"Cap"_s << u"catalogues"_s << false;
        QTest::newRow("banner on a path of markup") << u"Cap"_s << markup << true;
        QTest::newRow("huge name") << QString(10 << 20, u'W') << u"catalogues"_s << false;
    }
    void textsShowAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, banner);
        QString database = m_dir->filePath(folder + u"/main.mdb"_s);
        if (!banner) {
            QVERIFY(QDir().mkpath(m_dir->filePath(folder)));
            database = catalogueIn(m_dir->filePath(folder));
            auto db = test::openKeyed(database);
            QVERIFY(db);
            QVERIFY(db->execute(u"UPDATE ItemMaster SET ItemName = ?, imgoption = 1, Image = ?"_s,
                                {name, test::jpegOf({64, 48}, Qt::darkBlue)}));
        }
        // Markup read as HTML would read /dev/zero whole: a ceiling ends
        // that at once rather than when the machine's memory is gone.
        const qint64 peakBefore = test::peakMemoryBytes();
        test::AddressSpaceCeiling ceiling(qint64(2) << 30);
        auto show = OpenSaverShow(settingsNaming(database, u"5"_s, true), m_program, m_noDrives);
        QVERIFY2(show, qPrintable(show.error().description));
        frmSlideShow &window = *show.value()->window;
        QCOMPARE(window.bannerMode(), banner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel *shown = kv::test::child<QLabel>(&window, banner ? "lblNoDB" : "lblFileTitle");
        QTRY_VERIFY(!shown->text().isEmpty());
        const QString expected = banner ? folder : name;
        QVERIFY2(shown->text().contains(expected.left(text::kShownLineLength / 2)), qPrintable(shown->text().left(200)));
        QStringList wrong = test::markupShown(&window, QString::fromLatin1(test::kMarkup));
        wrong << test::overlongTexts(&window, text::kShownLineLength);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        window.close();
        QVERIFY2(test::peakMemoryBytes() - peakBefore < (qint64(256) << 20),
                 qPrintable(u"%1 bytes more at the peak"_s.arg(test::peakMemoryBytes() - peakBefore)));
    }

    // A key ends the show.
    void keyEndsTheShow()
    {
        catalogueIn(m_program);
        auto show = OpenSaverShow(settingsNaming(u"main.mdb"_s, u"5"_s, true), m_program, m_noDrives);
        QVERIFY2(show, qPrintable(show.error().description));
        frmSlideShow &window = *show.value()->window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Space);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestSaverShow)
#include "tst_savershow.moc"
