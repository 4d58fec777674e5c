// The screen saver program itself, its show started on a catalogue it cannot
// open: nobody may be there to answer (an idle hook starts it), so it asks
// nothing and shows no message, says why in one line on its error output,
// in the viewer's words, and ends with 1.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSaverProgram : public QObject
{
    Q_OBJECT

private slots:
    void aShowItCannotOpenIsOneLineNoMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray pages(8192, '\0');
        for (int i = 0; i < pages.size(); ++i)
            pages[i] = char((i * 7919 + 13) % 251);
        // Whole pages of random bytes look like a file keyed with another key.
        QTest::newRow("random bytes in whole pages") << pages;
        QTest::newRow("a text file") << QByteArray("[Database Path]\r\nC:\\main.mdb\r\n");
    }

    void aShowItCannotOpenIsOneLineNoMessage()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The program alone, with the catalogue beside it, where its show
        // looks when no settings name one.
        const QString program = dir.filePath(u"bin/Panoscreen"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"bin"_s)));
        QVERIFY(QFile::copy(qEnvironmentVariable("KV_BIN_DIR") + u"/Panoscreen"_s, program));
        const QString catalogue = dir.filePath(u"bin/main.mdb"_s);
        {
            QFile file(catalogue);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"home", "tmp", "runtime", "data", "config"}) {
            QVERIFY(QDir().mkpath(dir.filePath(QLatin1String(name))));
            QVERIFY(QFile::setPermissions(dir.filePath(QLatin1String(name)),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
        environment.insert(u"TMPDIR"_s, dir.filePath(u"tmp"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"runtime"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // A message box would be reported (and closed) by the smoke run's
        // watch rather than wait for a click that never comes.
        environment.insert(u"KESTOVAR_SMOKE_QUIT"_s, u"1"_s);
        environment.insert(u"QT_FORCE_STDERR_LOGGING"_s, u"1"_s);
        environment.insert(u"QT_MESSAGE_PATTERN"_s, u"kv-%{type}: %{message}"_s);
        environment.remove(u"QT_LOGGING_RULES"_s);

        QProcess saver;
        saver.setProcessEnvironment(environment);
        saver.setWorkingDirectory(dir.filePath(u"home"_s));
        saver.start(program, {u"--show"_s});
        QVERIFY2(saver.waitForFinished(60000), qPrintable(saver.errorString()));
        QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
        QCOMPARE(saver.exitCode(), 1);
        QCOMPARE(saver.readAllStandardOutput(), QByteArray());
        QStringList lines = QString::fromLocal8Bit(saver.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        // The offscreen platform's note about window sizes is the platform's.
        lines.removeIf([](const QString &line) { return line.contains(u"This plugin does not support"_s); });
        QCOMPARE(lines, QStringList{u"kv-warning: The file '%1' is damaged or is not a catalogue database."_s.arg(
                            QDir::toNativeSeparators(catalogue))});
        // Its one instance's lock went with it.
        QCOMPARE(QDir(dir.filePath(u"runtime"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSaverProgram)
#include "tst_saverprogram.moc"
