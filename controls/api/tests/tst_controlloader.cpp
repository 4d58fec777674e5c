/*
 * Tests ControlLoader against real plugin libraries in the folder that KV_TEST_PLUGINS names. Each
 * case gets fresh program and data folders under a temporary directory and a ScriptedUi that
 * records messages and questions; cleanup requires that every scripted answer was used and then
 * resets the folders. The probe control is driven only through QMetaObject::invokeMethod, as a
 * host would drive it, to show that messages, questions and folder lookups made inside the library
 * reach the host's services. Data-driven cases cover each way a library file or an identifier is
 * refused and check the error number and text.
 */
#include "controls/api/ControlLoader.h"
#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::controls;

namespace {

const QString kProbe = QStringLiteral("KVTest.Probe");
const QString kProbeLibrary = QStringLiteral("libKVTestProbe.so");

QString testPlugins()
{
    // Empty when the variable is not set; init() then fails, because the probe library cannot be
    // found.
    return qEnvironmentVariable("KV_TEST_PLUGINS");
}

// A control's methods called by name, as a host drives a control.
void tell(QObject &control, const QString &text)
{
    // invokeMethod fails when the object has no invocable of that name and signature, and that
    // ends the whole test program rather than failing one case.
    if (!QMetaObject::invokeMethod(&control, "tell", Q_ARG(QString, text)))
        qFatal("the control cannot tell");
}

bool confirm(QObject &control, const QString &question)
{
    bool yes = false;
    if (!QMetaObject::invokeMethod(&control, "confirm", Q_RETURN_ARG(bool, yes), Q_ARG(QString, question)))
        qFatal("the control cannot ask");
    return yes;
}

QString textOf(QObject &control, const char *method)
{
    QString text;
    if (!QMetaObject::invokeMethod(&control, method, Q_RETURN_ARG(QString, text)))
        qFatal("the control has no method %s", method);
    return text;
}

int initialisations(QObject &control)
{
    // The -1 remains only if the call fails, and qFatal stops the program in that case.
    int count = -1;
    if (!QMetaObject::invokeMethod(&control, "initialisations", Q_RETURN_ARG(int, count)))
        qFatal("the control cannot count its initialisations");
    return count;
}

} // namespace

class TestControlLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlReportsThroughTheHostsInterface();
    void controlFollowsTheInterfaceTheHostInstallsLater();
    void controlFindsTheHostsFolders();
    void libraryIsInitialisedOnceByALoader();
    void unusableLibrariesAreRefused_data();
    void unusableLibrariesAreRefused();
    void unknownControlsAreRefused_data();
    void unknownControlsAreRefused();

private:
    std::unique_ptr<QObject> probe(ControlLoader &loader);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScriptedUi> m_ui;
    QString m_program;
    QString m_data;
};

void TestControlLoader::init()
{
    // Checks that the probe library is where KV_TEST_PLUGINS points before any folder is made.
    QVERIFY2(QFileInfo(QDir(testPlugins()).filePath(kProbeLibrary)).isFile(),
             "KV_TEST_PLUGINS must name the folder of the test's control libraries");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("program"));
    m_data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_program));
    QVERIFY(QDir().mkpath(m_data));
    // The host's folders are the temporary ones, so paths the library reports can be compared with
    // them.
    AppPaths::setProgramFolder(m_program);
    AppPaths::setDataFolder(m_data);
    m_ui = std::make_unique<test::ScriptedUi>();
}

void TestControlLoader::cleanup()
{
    // Checked before the interface is reset, so an answer scripted for a question that was never
    // asked fails the case.
    QVERIFY2(m_ui && !m_ui->unanswered(), "every scripted answer was used");
    m_ui.reset();
    // Empty folders keep one case's folders from carrying over into the next.
    AppPaths::setProgramFolder({});
    AppPaths::setDataFolder({});
    m_dir.reset();
}

std::unique_ptr<QObject> TestControlLoader::probe(ControlLoader &loader)
{
    // Goes through create(), so each case exercises the identifier table, load() and the factory
    // together; a failure is logged and gives null, which the caller's QVERIFY catches.
    auto control = loader.create(kProbe);
    if (!control) {
        qWarning("%s", qPrintable(control.error().description));
        return {};
    }
    return std::move(control).value();
}

void TestControlLoader::controlReportsThroughTheHostsInterface()
{
    ControlLoader loader(testPlugins(), {{kProbe, kProbeLibrary}});
    const auto control = probe(loader);
    QVERIFY(control);

    tell(*control, QStringLiteral("Shown by the control"));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Shown by the control"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);

    // Each answer is scripted together with the question it expects, before the control asks.
    m_ui->answer(ui::Answer::Yes, QStringLiteral("Go on?"));
    QVERIFY(confirm(*control, QStringLiteral("Go on?")));
    m_ui->answer(ui::Answer::No, QStringLiteral("Again?"));
    QVERIFY(!confirm(*control, QStringLiteral("Again?")));
    QCOMPARE(m_ui->questions, (QStringList{QStringLiteral("Go on?"), QStringLiteral("Again?")}));
}

void TestControlLoader::controlFollowsTheInterfaceTheHostInstallsLater()
{
    ControlLoader loader(testPlugins(), {{kProbe, kProbeLibrary}});
    const auto control = probe(loader);
    QVERIFY(control);
    {
        // While `later` exists the message goes to it and not to m_ui, because the library's
        // interface asks the host for its current interface on every message.
        test::ScriptedUi later;
        tell(*control, QStringLiteral("To the later one"));
        QCOMPARE(later.messages.size(), 1);
        QCOMPARE(later.messages[0].text, QStringLiteral("To the later one"));
    }
    // Once `later` is gone, m_ui receives messages again, and the earlier message never reached
    // it.
    QVERIFY(m_ui->messages.isEmpty());
    tell(*control, QStringLiteral("Back to the first"));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Back to the first"));
}

void TestControlLoader::controlFindsTheHostsFolders()
{
    ControlLoader loader(testPlugins(), {{kProbe, kProbeLibrary}});
    const auto control = probe(loader);
    QVERIFY(control);
    // The library's own platform copy would answer with the test's folder.
    QCOMPARE(textOf(*control, "databasePath"), QDir(m_data).filePath(QStringLiteral("main.mdb")));
    // Help topic 1000 resolves under the program folder, while the database resolves under the
    // data folder.
    QCOMPARE(textOf(*control, "helpPage"), QDir(m_program).filePath(QStringLiteral("KESTOVAR.HLP/1000.html")));
    QCOMPARE(textOf(*control, "databasePath"), AppPaths::dataPath(QStringLiteral("main.mdb")));
}

void TestControlLoader::libraryIsInitialisedOnceByALoader()
{
    ControlLoader loader(testPlugins(), {{kProbe, kProbeLibrary}});
    const auto first = probe(loader);
    QVERIFY(first);
    // The count is a global of the library, so it includes loads from earlier cases; only its
    // change is compared.
    const int before = initialisations(*first);
    const auto second = probe(loader);
    QVERIFY(second);
    // The second probe comes from the cached library, so initialise was not called again.
    QCOMPARE(initialisations(*second), before);

    // Another loader hands over the services as they are now.
    const QString moved = m_dir->filePath(QStringLiteral("moved"));
    AppPaths::setDataFolder(moved);
    ControlLoader another(testPlugins(), {{kProbe, kProbeLibrary}});
    const auto third = probe(another);
    QVERIFY(third);
    QCOMPARE(initialisations(*third), before + 1);
    // The first control, made before the move, also sees the moved folder, because the library
    // holds one AppPaths setting for all its controls.
    QCOMPARE(textOf(*first, "databasePath"), QDir(moved).filePath(QStringLiteral("main.mdb")));
}

void TestControlLoader::unusableLibrariesAreRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("said");

    // Only the missing file reports the file error, whose text names the file; every other row
    // reports ErrCannotCreateControl.
    QTest::newRow("missing") << "libKVNone.so" << int(ErrFileMissing) << "libKVNone.so";
    QTest::newRow("no library") << "libKVText.so" << ErrCannotCreateControl << "cannot be loaded as a control library";
    QTest::newRow("another kind of plugin") << "libKVTestOther.so" << ErrCannotCreateControl
                                            << "is not a control library of this program";
    // Resolved from the plugins folder, this path would reach the copied probe library, so only
    // the '/' check can refuse it.
    QTest::newRow("a path") << "../plugins/libKVTestProbe.so" << ErrCannotCreateControl
                            << "controls are loaded from there only";
    QTest::newRow("no name") << "" << ErrCannotCreateControl << "is not the name of a control library";
}

void TestControlLoader::unusableLibrariesAreRefused()
{
    QFETCH(QString, fileName);
    QFETCH(int, number);
    QFETCH(QString, said);

    // A folder of its own, so the text file sits beside the real libraries.
    const QString folder = m_dir->filePath(QStringLiteral("plugins"));
    QVERIFY(QDir().mkpath(folder));
    // Copies are used so that the text file and both libraries share the one folder the loader is
    // pointed at.
    for (const QString &library : {kProbeLibrary, QStringLiteral("libKVTestOther.so")})
        QVERIFY(QFile::copy(QDir(testPlugins()).filePath(library), QDir(folder).filePath(library)));
    QFile text(QDir(folder).filePath(QStringLiteral("libKVText.so")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
    text.close();

    // An empty table is enough here, since load() takes file names directly.
    ControlLoader loader(folder, {});
    const auto loaded = loader.load(fileName);
    QVERIFY(!loaded);
    QCOMPARE(loaded.error().number, number);
    QVERIFY2(loaded.error().description.contains(said), qPrintable(loaded.error().description));
    // For the file error, the text must contain the full path and not only the file name.
    if (!fileName.isEmpty() && number != ErrCannotCreateControl)
        QVERIFY2(loaded.error().description.contains(QDir(folder).filePath(fileName)),
                 qPrintable(loaded.error().description));
    // Refusals come back only as errors; nothing is shown to the user.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestControlLoader::unknownControlsAreRefused_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("said");

    QTest::newRow("no library makes it") << "KVTest.Nobody" << "No control library makes 'KVTest.Nobody'.";
    QTest::newRow("its library does not make it")
        << "KVTest.Missing" << "The control library 'libKVTestProbe.so' does not make 'KVTest.Missing'.";
    QTest::newRow("its library is missing")
        << "KVTest.Gone" << "libKVGone.so";
}

void TestControlLoader::unknownControlsAreRefused()
{
    QFETCH(QString, identifier);
    QFETCH(QString, said);

    // KVTest.Missing maps to the probe library, which makes only KVTest.Probe; KVTest.Gone maps to
    // a file that is not in the folder.
    ControlLoader loader(testPlugins(), {{kProbe, kProbeLibrary},
                                         {QStringLiteral("KVTest.Missing"), kProbeLibrary},
                                         {QStringLiteral("KVTest.Gone"), QStringLiteral("libKVGone.so")}});
    const auto control = loader.create(identifier);
    QVERIFY(!control);
    // Only a nonzero number is required, because the missing library reports the file error
    // instead of ErrCannotCreateControl.
    QVERIFY(control.error().number != 0);
    QVERIFY2(control.error().description.contains(said), qPrintable(control.error().description));
}

// QTEST_GUILESS_MAIN provides a QCoreApplication, which is enough because every message and
// question goes through ScriptedUi.
QTEST_GUILESS_MAIN(TestControlLoader)
#include "tst_controlloader.moc"
