// The two control libraries the programs ship, loaded as a host loads them:
// by identifier, through one loader, from the program's folder, and driven
// only through the names of their members.

#include "controls/api/ControlLoader.h"
#include "platform/AppPaths.h"
#include "platform/ProgramNames.h"

#include <QTest>
#include <QVariant>
#include <QWidget>

using namespace kv;

class TestShippedControls : public QObject
{
    Q_OBJECT

private slots:
    void bothLoadFromTheProgramsFolder_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("media player") << QString::fromLatin1(programs::MediaPlayerControl) << QByteArray("ShowPlayer")
                                      << QVariant(false);
        QTest::newRow("item card") << QString::fromLatin1(programs::ItemViewControl) << QByteArray("ItemName")
                                   << QVariant(QStringLiteral("Garden spade"));
    }
    void bothLoadFromTheProgramsFolder()
    {
        QFETCH(QString, identifier);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
        controls::ControlLoader loader; // the program's folder and the suite's table
        auto made = loader.create(identifier);
        QVERIFY2(made, qPrintable(made ? QString() : made.error().description));
        QObject *control = made.value().get();
        QVERIFY(qobject_cast<QWidget *>(control));
        QVERIFY(control->setProperty(property.constData(), value));
        QCOMPARE(control->property(property.constData()), value);
        // A second control of the same library comes from the library already loaded.
        auto second = loader.create(identifier);
        QVERIFY(second);
        QCOMPARE(second.value()->metaObject(), control->metaObject());
        AppPaths::setProgramFolder({});
    }
};

QTEST_MAIN(TestShippedControls)
#include "tst_shippedcontrols.moc"
