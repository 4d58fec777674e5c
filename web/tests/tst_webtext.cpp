/*
 * Checks the text helpers used when building pages: escaping for HTML text, HTML attributes and
 * JavaScript strings, percent-encoding, picture file names made safe, and token replacement. Every
 * escaped result must be pure ASCII, so the escapers are checked together, row by row, on the same
 * input.
 */
#include "platform/text/Tokens.h"
#include "web/PictureFileNames.h"

#include <QTest>

using namespace kv;
using namespace kv::web;

class tst_webtext : public QObject
{
    Q_OBJECT
private slots:
    void escaping_data();
    void escaping();
    void percentEncoding();
    void pictureFileNames_data();
    void pictureFileNames();
    void tokens_data();
    void tokens();
    void valuesAreNeverScannedAgain();
};

void tst_webtext::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("js");
    QTest::newRow("plain") << "Red chair" << "Red chair" << "Red chair" << "Red chair";
    // HTML turns both kinds of quote into entities, while JavaScript escapes them with a
    // backslash.
    QTest::newRow("quotes") << "6\" 'pine'" << "6&quot; &#39;pine&#39;" << "6&quot; &#39;pine&#39;"
                            << "6\\\" \\'pine\\'";
    // Only the JavaScript form doubles the backslash.
    QTest::newRow("backslash") << "a\\b" << "a\\b" << "a\\b" << "a\\\\b";
    QTest::newRow("script end") << "</script><b>x</b>" << "&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;"
                                << "&lt;/script&gt;&lt;b&gt;x&lt;/b&gt;"
                                << "\\u003c/script\\u003e\\u003cb\\u003ex\\u003c/b\\u003e";
    // HTML text keeps the line break, attributes turn it into character references, and JavaScript
    // uses \r\n.
    QTest::newRow("line breaks") << "a\r\nb" << "a\r\nb" << "a&#13;&#10;b" << "a\\r\\nb";
    QTest::newRow("ampersand") << "R&D" << "R&amp;D" << "R&amp;D" << "R\\u0026D";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Caf\u00e9 \u20ac") << "Caf&#233; &#8364;" << "Caf&#233; &#8364;"
                               << "Caf\\u00e9 \\u20ac";
    // HTML takes one reference for code point 128512, while JavaScript writes the two UTF-16
    // surrogates separately.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\U0001F600") << "&#128512;" << "&#128512;"
                                     << "\\ud83d\\ude00";
    QTest::newRow("line separators") << QString(QChar(0x2028)) + QChar(0x2029) << "&#8232;&#8233;"
                                     << "&#8232;&#8233;" << "\\u2028\\u2029";
    // In HTML, NUL and U+0085 become the replacement character 65533 while BEL stays as &#7;;
    // JavaScript escapes all three as they are.
    QTest::newRow("controls") << QString(QChar(0)) + QChar(7) + QChar(0x85) << "&#65533;&#7;&#65533;"
                              << "&#65533;&#7;&#65533;" << "\\u0000\\u0007\\u0085";
}

void tst_webtext::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, attribute);
    QFETCH(QString, js);
    QCOMPARE(HtmlText(text), html);
    QCOMPARE(HtmlAttribute(text), attribute);
    QCOMPARE(JsString(text), js);
    // Catches any non-ASCII character that an escaper left in place.
    for (const QString &escaped : {HtmlText(text), HtmlAttribute(text), JsString(text)})
        for (const QChar c : escaped)
            QVERIFY2(c.unicode() < 0x80, qPrintable(escaped));
}

void tst_webtext::percentEncoding()
{
    QCOMPARE(PercentEncode(QStringLiteral("New order from shop")), QStringLiteral("New%20order%20from%20shop"));
    // Reserved characters and CR LF are encoded as well as blanks.
    QCOMPARE(PercentEncode(QStringLiteral("a&b=c?d\r\n")), QStringLiteral("a%26b%3Dc%3Fd%0D%0A"));
    // With the second argument true, @ is kept, but ? and = are still encoded, as the next line
    // checks.
    QCOMPARE(PercentEncode(QStringLiteral("sales@shop.example"), true), QStringLiteral("sales@shop.example"));
    QCOMPARE(PercentEncode(QStringLiteral("x@y?cc=z"), true), QStringLiteral("x@y%3Fcc%3Dz"));
    // Non-ASCII text is encoded byte by byte as UTF-8.
    QCOMPARE(PercentEncode(QString::fromUtf8("\u00e9")), QStringLiteral("%C3%A9"));
}

void tst_webtext::pictureFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "bg.jpg" << "bg.jpg";
    QTest::newRow("blank kept") << "my bg.jpg" << "my bg.jpg";
    // Characters that could end a CSS url("...") become underscores, while blanks are kept.
    QTest::newRow("quote and paren") << "a\");x(.jpg" << "a___x_.jpg";
    QTest::newRow("braces and backslash") << "a{b}\\c.gif" << "a_b__c.gif";
    // The slash becomes an underscore, so the name cannot climb out of the images folder; the dots
    // stay.
    QTest::newRow("slash") << "../x.jpg" << ".._x.jpg";
    // A name of only dots, or an empty name, becomes a single underscore.
    QTest::newRow("dots") << ".." << "_";
    QTest::newRow("empty") << "" << "_";
}

void tst_webtext::pictureFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(SafePictureFileName(name), safe);
}

void tst_webtext::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("result");
    QTest::newRow("every occurrence") << "$$A$$-$$A$$" << "$$A$$" << "x" << true << "x-x";
    QTest::newRow("any case") << "$$catalogname$$ $$CatalogName$$" << "$$CatalogName$$" << "Shop" << false
                              << "Shop Shop";
    QTest::newRow("exact keeps other case") << "$$catalogname$$ $$CatalogName$$" << "$$CatalogName$$"
                                            << "Shop" << true << "$$catalogname$$ Shop";
    // A value that contains the token is not replaced again.
    QTest::newRow("value not scanned again") << "$$T$$" << "$$T$$" << "$$T$$$$T$$" << true << "$$T$$$$T$$";
    // The match starts one character in, so the leading $ is kept.
    QTest::newRow("overlapping starts") << "$$$T$$" << "$$T$$" << "x" << true << "$x";
    QTest::newRow("absent") << "plain" << "$$T$$" << "x" << false << "plain";
    // An empty value removes the token.
    QTest::newRow("empty value") << "a$$T$$b" << "$$T$$" << "" << false << "ab";
}

void tst_webtext::tokens()
{
    QFETCH(QString, text);
    QFETCH(QString, token);
    QFETCH(QString, value);
    QFETCH(bool, exact);
    QFETCH(QString, result);
    QCOMPARE(kv::text::ReplaceToken(text, token, value, exact ? kv::text::Match::Exact : kv::text::Match::AnyCase), result);
}

void tst_webtext::valuesAreNeverScannedAgain()
{
    // Neither by a later token of the list nor by their own.
    const QString out = kv::text::ReplaceTokens(QStringLiteral("$$PRODUCTDATA$$|$$TITLE$$"),
                                      {{QStringLiteral("$$PRODUCTDATA$$"), QStringLiteral("<$$title$$>")},
                                       {QStringLiteral("$$TITLE$$"), QStringLiteral("T"), kv::text::Match::AnyCase}});
    // The $$title$$ brought in by the first value survives, even though the second token matches
    // it in any case.
    QCOMPARE(out, QStringLiteral("<$$title$$>|T"));
}

QTEST_GUILESS_MAIN(tst_webtext)
#include "tst_webtext.moc"
