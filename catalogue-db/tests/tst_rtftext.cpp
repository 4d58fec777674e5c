// The text a box imports from a rich-text or plain text file, without a
// window.

#include "catalogue-db/RtfText.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

// Feeds RTF bytes and files through the import helpers; a ScriptedUi answers the file dialog, so
// no window opens.
class TestRtfText : public QObject
{
    Q_OBJECT

private slots:
    void rtfText_data();
    void rtfText();
    void rtfIsKnownByItsStart();
    void importTextFile_data();
    void importTextFile();

private:
    // One temporary folder serves the whole test object, so files from earlier rows stay there;
    // each row uses its own file name.
    QTemporaryDir m_dir;
};

void TestRtfText::rtfText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Font and colour tables are dropped, a bold group keeps its text, and \par becomes a line
    // break with none after the last paragraph.
    QTest::newRow("bold word and paragraphs")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                      "\\f0\\fs20 A {\\b bold} word\\par Second line\\par}")
        << QStringLiteral("A bold word\nSecond line");
    QTest::newRow("escapes, tab and line")
        << QByteArray("{\\rtf1 a\\{b\\}c\\\\d\\tab e\\line f}") << QStringLiteral("a{b}c\\d\te\nf");
    // Hex escaped bytes are read through the code page that the header names.
    QTest::newRow("code page bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 5}")
                                     << QStringLiteral("caf\u00e9 \u20ac 5");
    QTest::newRow("unicode with its stand-in skipped")
        << QByteArray("{\\rtf1\\uc1 \\u8364?uro and {\\uc2 \\u-10179\\'3f\\'3f\\u-8704??}}")
        << QStringLiteral("\u20acuro and \U0001F600");
    // Groups marked with \*, and the info and picture groups, add no text.
    QTest::newRow("unknown destinations and pictures skipped")
        << QByteArray("{\\rtf1{\\*\\generator Writer;}{\\info{\\title Secret}}{\\pict\\pngblip 89504e47}Shown}")
        << QStringLiteral("Shown");
    // Extra closing braces and a trailing backslash do not stop the reader, and text after the
    // outer group is still kept.
    QTest::newRow("unbalanced and cut short") << QByteArray("{\\rtf1 open {\\b still}} } tail\\") << QStringLiteral("open still  tail");
}

void TestRtfText::rtfText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(RtfToPlainText(rtf), text);
}

void TestRtfText::rtfIsKnownByItsStart()
{
    // Blanks and line breaks may come before {\rtf, but other text may not.
    QVERIFY(IsRtf("{\\rtf1 x}"));
    QVERIFY(IsRtf("\r\n  {\\rtf1 x}"));
    QVERIFY(!IsRtf("plain {\\rtf1 x}"));
    QVERIFY(!IsRtf(""));
}

void TestRtfText::importTextFile_data()
{
    QTest::addColumn<QString>("name"); // empty: the user cancels
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("text");
    // Plain text has CR LF turned into LF, and bytes that are not UTF-8 are read as the Windows
    // code page.
    QTest::newRow("UTF-8 with CR LF") << QStringLiteral("plain.txt") << QByteArray("caf\xc3\xa9\r\nline") << true
                                      << QStringLiteral("caf\u00e9\nline");
    QTest::newRow("Windows code page") << QStringLiteral("old.txt") << QByteArray("caf\xe9") << true
                                       << QStringLiteral("caf\u00e9");
    // A .txt file holding RTF is read as RTF, so the content decides, not the name.
    QTest::newRow("rich text") << QStringLiteral("rich.txt") << QByteArray("{\\rtf1 A {\\b bold}\\par word}") << true
                               << QStringLiteral("A bold\nword");
    QTest::newRow("cancelled") << QString() << QByteArray() << false << QString();
    // A path naming a folder gives no result.
    QTest::newRow("a folder cannot be read") << QStringLiteral("folder") << QByteArray() << false << QString();
}

void TestRtfText::importTextFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, text);
    QVERIFY(m_dir.isValid());
    QString path;
    // With an empty name the path stays empty, and that empty path is the dialog answer for a
    // cancel.
    if (!name.isEmpty()) {
        path = m_dir.filePath(name);
        if (name == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
    }
    test::ScriptedUi ui;
    ui.choose(path);
    const std::optional<ImportedTextFile> imported = ImportTextFile();
    // The scripted answer must have been used, so ImportTextFile did ask for a file.
    QVERIFY(!ui.unanswered());
    QCOMPARE(imported.has_value(), read);
    if (read) {
        // The result carries the chosen path along with the text.
        QCOMPARE(imported->path, path);
        QCOMPARE(imported->text, text);
    }
}

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
