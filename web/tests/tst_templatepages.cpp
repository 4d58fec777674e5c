/*
 * Checks, with Qt Test, how the web page builders turn a template and catalogue data into page
 * text. Each Fill call gets a template holding $$-delimited tokens (single $ on the top page), and
 * the returned text must match an exact expected string, including which tokens match in any case
 * and which match only one spelling. Values must be escaped for where they land (HTML entities,
 * percent-encoding, script string escapes, doubled quotes) and must never be read again as tokens.
 * Further cases read a catalogue from a fixture database, resolve and copy template files, and
 * check refusals and their messages. Each *_data table feeds the slot of the same name, after
 * initTestCase has set the default locale.
 */
#include "catalogue-db/testsupport/Fixtures.h"
#include "web/TemplatePages.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::web;
using namespace Qt::StringLiterals;

// Lets MailMode serve as a QTest data column type in mailModes_data and be fetched with QFETCH.
Q_DECLARE_METATYPE(kv::web::MailMode)

namespace {

using Labels = QList<QPair<QString, QString>>; // DefaultName, LabelName

// Leaves every other field default-constructed, so only the mail address and subject can affect
// the filled page.
SiteCatalogue catalogueWith(const QString &address, const QString &subject)
{
    SiteCatalogue c;
    c.emailAddress = address;
    c.emailSubject = subject;
    return c;
}

// True only when the file opens and every byte is written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The "<missing>" marker makes a QCOMPARE against expected content fail with a readable value when
// the file was never created.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Packs an ampersand, tags, both quote kinds, a non-ASCII letter and a script end tag into one
// value, so a single row checks every escape at once.
const QString kHostile = QString::fromUtf8("A&B <b>\"Caf\u00e9\"</b> 'x' </script>");
// The expected HTML form of kHostile: & becomes &amp;, angle brackets &lt; and &gt;, double quote
// &quot;, single quote &#39;, and é the numeric entity &#233;.
const QString kHostileHtml =
    QStringLiteral("A&amp;B &lt;b&gt;&quot;Caf&#233;&quot;&lt;/b&gt; &#39;x&#39; &lt;/script&gt;");

} // namespace

// Each private slot is run as a test by QTEST_GUILESS_MAIN; a slot with a matching _data slot runs
// once per row added there.
class tst_templatepages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mailModes_data();
    void mailModes();
    void messageLines_data();
    void messageLines();
    void messageIsAScriptString();
    void rates_data();
    void rates();
    void labels_data();
    void labels();
    void selections_data();
    void selections();
    void wholeIndexPage();
    void mainPage_data();
    void mainPage();
    void topAndContactPages();
    void readCatalogue();
    void templatePaths_data();
    void templatePaths();
    void copyTemplate();
    void mailer_data();
    void mailer();
};

void tst_templatepages::initTestCase()
{
    // Numbers on the pages never follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_templatepages::mailModes_data()
{
    QTest::addColumn<MailMode>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("page");
    const QString plainAddress = QStringLiteral("sales@shop.example");
    const QString plainSubject = QStringLiteral("New order from shop");
    // The subject's spaces appear as %20 here, so the client link percent-encodes the subject.
    const QString mailto = QStringLiteral("mailto:sales@shop.example?subject=New%20order%20from%20shop");
    // The lower-case token is caught in client mode and stays in server mode.
    QTest::newRow("client") << MailMode::Client << plainAddress << plainSubject
                            << u"["_s + mailto + u"]["_s + mailto + u"][ method=post ][$$method$$][][$$add&sub$$]"_s;
    // In server mode the form posts to emailscript.asp, WhereToSendEmail matches only its exact
    // spelling, and ADD&SUB becomes two hidden inputs carrying the address and subject.
    QTest::newRow("server")
        << MailMode::Server << plainAddress << plainSubject
        << u"[emailscript.asp][$$wheretosendemail$$][ method=post ][$$method$$]"_s
           u"[<input type=hidden name=email value = 'sales@shop.example' ><input type=hidden name=subject "_s
           u"value='New order from shop' >][$$add&sub$$]"_s;
    // The address is percent-encoded too: & gives %26, ? gives %3F and = gives %3D, so "?cc=evil"
    // cannot add a header; é in the subject gives its UTF-8 bytes %C3%A9.
    QTest::newRow("client, hostile")
        << MailMode::Client << QStringLiteral("a&b@x.example?cc=evil") << QString::fromUtf8("Qu\u00e9? 'it' &x")
        << u"[mailto:a%26b@x.example%3Fcc%3Devil?subject=Qu%C3%A9%3F%20%27it%27%20%26x]"_s
           u"[mailto:a%26b@x.example%3Fcc%3Devil?subject=Qu%C3%A9%3F%20%27it%27%20%26x][ method=post ][$$method$$]"_s
           u"[][$$add&sub$$]"_s;
    // Inside the hidden inputs both values are HTML-escaped, so the apostrophe in o'brien becomes
    // &#39; and cannot close the single-quoted value attribute.
    QTest::newRow("server, hostile")
        << MailMode::Server << QStringLiteral("o'brien@x.example") << kHostile
        << u"[emailscript.asp][$$wheretosendemail$$][ method=post ][$$method$$]"_s
           u"[<input type=hidden name=email value = 'o&#39;brien@x.example' ><input type=hidden name=subject value='"_s
               + kHostileHtml + u"' >][$$add&sub$$]"_s;
}

void tst_templatepages::mailModes()
{
    QFETCH(MailMode, mode);
    QFETCH(QString, address);
    QFETCH(QString, subject);
    QFETCH(QString, page);
    // Each token appears in its canonical spelling and in lower case, so one template shows which
    // spellings each mode replaces.
    const QString templ = QStringLiteral(
        "[$$WhereToSendEmail$$][$$wheretosendemail$$][$$Method$$][$$method$$][$$ADD&SUB$$][$$add&sub$$]");
    QCOMPARE(FillIndexPage(templ, QString(), catalogueWith(address, subject), mode, {}), page);
}

void tst_templatepages::messageLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("script");
    // Each line, including the last, is ended by an escaped \n, so "a\r\nb" gives a\nb\n, and an
    // empty text still gives one \n.
    QTest::newRow("two lines") << "a\r\nb" << "a\\nb\\n";
    QTest::newRow("empty") << "" << "\\n";
    QTest::newRow("quotes and script end") << "It's \"it\"\r\n</script>"
                                           << "It\\'s \\\"it\\\"\\n\\u003c/script\\u003e\\n";
    QTest::newRow("lone line feed") << "x\ny" << "x\\ny\\n";
    // A backslash in the text is doubled, so "C:\n" stays three literal characters and is not read
    // as a line feed.
    QTest::newRow("backslash") << "C:\\n" << "C:\\\\n\\n";
    // A value is never taken for a token, and shows as typed.
    QTest::newRow("token inside") << QString::fromUtf8("\u20ac5 $$SALETAX$$") << "\\u20ac5 $$SALETAX$$\\n";
}

void tst_templatepages::messageLines()
{
    QFETCH(QString, text);
    QFETCH(QString, script);
    SiteCatalogue c;
    c.emailText = text;
    // A non-zero rate makes a wrongly expanded $$SALETAX$$ visible in the "token inside" row.
    c.taxesRate = 7;
    // The message must come out the same in both mail modes.
    for (const MailMode mode : {MailMode::Client, MailMode::Server})
        QCOMPARE(FillIndexPage(QStringLiteral("var m='$$messagetosend$$';"), QString(), c, mode, {}),
                 u"var m='"_s + script + u"';"_s);
}

void tst_templatepages::messageIsAScriptString()
{
    // The generated script is checked by running it, so the case needs a node executable on PATH.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        QSKIP("node is not installed");
    SiteCatalogue c;
    // Adds a line separator U+2028 and a character outside the BMP to the quotes, backslash and
    // script end tag, so the escaping is checked by a real parser rather than by string
    // comparison.
    c.emailText = QString::fromUtf8("Dear 'shop' \"owner\",\r\n</script><b>\\x</b> \u00e9\u2028\U0001F600\r\n"
                                    "$$KEYWORDS$$");
    const QString page = FillIndexPage(QStringLiteral("var m='$$MessageToSend$$';\n"
                                                      "process.stdout.write(m);"),
                                       QString(), c, MailMode::Client, {});
    QProcess run;
    // node -e runs the filled page as a script; the single-quoted literal must parse and print
    // exactly the text.
    run.start(node, {QStringLiteral("-e"), page});
    // Waits up to 60 seconds before the case fails as hung.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    // What the script holds is the text as typed, each line ended by "\n".
    const QString expected = QString(c.emailText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n';
    QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()), expected);
}

void tst_templatepages::rates_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    // Whole numbers drop the fraction: 5.0 is written "5", not "5.0".
    QTest::newRow("whole") << 5.0 << "5";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0";
    // 0.1 + 0.2 is 0.30000000000000004 as a double, yet the expected text is "0.3", so the rate is
    // written in its short form.
    QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
    // A small rate is still expected in plain decimal, not in exponent form.
    QTest::newRow("small") << 0.0001 << "0.0001";
}

void tst_templatepages::rates()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    SiteCatalogue c;
    // The same rate in all three fields lets one expected text cover the three tokens, each
    // written in a different case.
    c.taxesRate = c.shippingBase = c.otherRate = rate;
    QCOMPARE(FillIndexPage(QStringLiteral("t=$$SALETAX$$;s=$$Shippign$$;o=$$othertax$$"), QString(), c,
                           MailMode::Client, {}),
             QStringLiteral("t=%1;s=%1;o=%1").arg(text));
}

void tst_templatepages::labels_data()
{
    QTest::addColumn<Labels>("labels");
    QTest::addColumn<QString>("page");
    // With no label rows the known default names fill in for themselves, while an unknown name
    // keeps its token untouched.
    QTest::newRow("no rows: the names themselves")
        << Labels{} << u"Name|Name|City|Payment Method|Total|$$MYUnknown$$"_s;
    QTest::newRow("renamed") << Labels{{u"Name"_s, u"Full name"_s}, {u"City"_s, u"Town"_s}}
                             << u"Full name|Full name|Town|Payment Method|Total|$$MYUnknown$$"_s;
    // A label row can also supply a name that has no default, here Unknown.
    QTest::newRow("a name of its own") << Labels{{u"Unknown"_s, u"Extra"_s}}
                                       << u"Name|Name|City|Payment Method|Total|Extra"_s;
    QTest::newRow("hostile") << Labels{{u"Name"_s, kHostile}}
                             << kHostileHtml + u"|"_s + kHostileHtml + u"|City|Payment Method|Total|$$MYUnknown$$"_s;
    // The inserted label stays literal and is not expanded as $$MYCity$$.
    QTest::newRow("a token as label") << Labels{{u"Name"_s, u"$$MYCity$$"_s}}
                                      << u"$$MYCity$$|$$MYCity$$|City|Payment Method|Total|$$MYUnknown$$"_s;
}

void tst_templatepages::labels()
{
    QFETCH(Labels, labels);
    QFETCH(QString, page);
    SiteCatalogue c;
    for (const auto &label : labels)
        c.webLabels.push_back({label.first, label.second});
    const QString templ =
        QStringLiteral("$$MYName$$|$$myname$$|$$MYCITY$$|$$MYPayment Method$$|$$MYTotal$$|$$MYUnknown$$");
    QCOMPARE(FillIndexPage(templ, QString(), c, MailMode::Client, {}), page);
}

void tst_templatepages::selections_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QString>("payment");
    // With no choices each field is a hidden input of the same name instead of an empty select.
    QTest::newRow("none") << QStringList() << u"<input type=hidden name='shipping via' >"_s
                          << u"<input type=hidden name='payment choices' >"_s;
    QTest::newRow("two") << QStringList{u"UPS"_s, u"Post"_s}
                         << u"<select name='shipping via'><option>UPS</option><option>Post</option></select>"_s
                         << u"<select name='payment choices'><option>UPS</option><option>Post</option></select>"_s;
    QTest::newRow("hostile") << QStringList{kHostile}
                             << u"<select name='shipping via'><option>"_s + kHostileHtml + u"</option></select>"_s
                             << u"<select name='payment choices'><option>"_s + kHostileHtml + u"</option></select>"_s;
}

void tst_templatepages::selections()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, shipping);
    QFETCH(QString, payment);
    QCOMPARE(ShippingSelection(choices), shipping);
    QCOMPARE(PaymentSelection(choices), payment);
    SiteCatalogue c;
    c.shipChoices = choices;
    // Reversing the payment list makes the two tokens get different text in the two-choice row, so
    // swapped fields would fail.
    c.paymentChoices = QStringList(choices.rbegin(), choices.rend());
    QCOMPARE(FillIndexPage(QStringLiteral("$$shippingviasel$$|$$PaymentViaSel$$"), QString(), c, MailMode::Server, {}),
             shipping + u"|"_s + PaymentSelection(c.paymentChoices));
}

void tst_templatepages::wholeIndexPage()
{
    SiteCatalogue c = catalogueWith(QStringLiteral("sales@shop.example"), QStringLiteral("Order"));
    c.emailText = QStringLiteral("Hi");
    c.taxesRate = 8.25;
    c.shippingBase = 4;
    c.otherRate = 1.5;
    c.keywords = QStringLiteral("chairs, \"oak\"");
    c.webLabels.push_back({QStringLiteral("Name"), QStringLiteral("Your name")});
    c.shipChoices = {QStringLiteral("Post")};
    // The first tag is the banner and the second the logo, as the mainPage expectations confirm.
    const CatalogueTags tags{QStringLiteral("<img src='./images/catalogbanner.jpg' border=1>"),
                             QStringLiteral("<img src='./images/cataloglogo.jpg' border=1>")};
    const QString templ = QStringLiteral(
        "<html><head><meta name=keywords content='$$KEYWORDS$$'><title>$$CATALOGNAME$$</title></head>\r\n"
        "<body>$$CatalogLogoImage$$<h1>$$CatalogName$$</h1>$$CATALOGBANNERIMAGE$$\r\n"
        "<form action='$$WhereToSendEmail$$'$$Method$$>$$ADD&SUB$$$$MYName$$ $$MYEmail$$ "
        "$$SHIPPINGVIASEL$$ $$PAYMENTVIASEL$$</form>\r\n"
        "<script>var m='$$MessageToSend$$', r=[$$SALETAX$$,$$SHIPPIGN$$,$$OTHERTAX$$];</script></body></html>\r\n");
    const QString expected = QStringLiteral(
        "<html><head><meta name=keywords content='chairs, &quot;oak&quot;'><title>Oak &amp; Pine</title></head>\r\n"
        "<body><img src='./images/cataloglogo.jpg' border=1><h1>Oak &amp; Pine</h1>$$CATALOGBANNERIMAGE$$\r\n"
        "<form action='mailto:sales@shop.example?subject=Order' method=post >Your name Email "
        "<select name='shipping via'><option>Post</option></select> <input type=hidden name='payment choices' >"
        "</form>\r\n"
        "<script>var m='Hi\\n', r=[8.25,4,1.5];</script></body></html>\r\n");
    QCOMPARE(FillIndexPage(templ, QStringLiteral("Oak & Pine"), c, MailMode::Client, tags), expected);
    // Without the pictures the logo tag is empty.
    QVERIFY(!FillIndexPage(templ, QStringLiteral("x"), c, MailMode::Client, {}).contains(QStringLiteral("<img")));
}

void tst_templatepages::mainPage_data()
{
    QTest::addColumn<QString>("welcome");
    QTest::addColumn<QString>("html");
    QTest::newRow("two lines") << "Hello\r\nWorld" << "Hello<BR>World";
    // Each CR, LF and CR LF counts as one break, so "c\r\n\r\nd" gives two <BR> and not four.
    QTest::newRow("every kind of break") << "a\rb\nc\r\n\r\nd" << "a<BR>b<BR>c<BR><BR>d";
    QTest::newRow("markup") << "<b>hi</b> & \"you\"" << "&lt;b&gt;hi&lt;/b&gt; &amp; &quot;you&quot;";
    QTest::newRow("beyond ASCII") << QString::fromUtf8("Caf\u00e9 \u20ac") << "Caf&#233; &#8364;";
    QTest::newRow("a token") << "$$KEYWORDS$$" << "$$KEYWORDS$$";
    // Tokens typed in the welcome text stay literal; only the angle brackets around them are
    // escaped.
    QTest::newRow("a token in markup") << "<$$CatalogName$$> $$WELCOMETEXT$$" << "&lt;$$CatalogName$$&gt; $$WELCOMETEXT$$";
}

void tst_templatepages::mainPage()
{
    QFETCH(QString, welcome);
    QFETCH(QString, html);
    const CatalogueTags tags{QStringLiteral("<img banner>"), QStringLiteral("<img logo>")};
    const QString templ = QStringLiteral(
        "$$CatalogName$$|$$catalogname$$|$$WELCOMETEXT$$|$$welcometext$$|$$keywords$$|$$CatalogLogoImage$$|"
        "$$catalogbannerimage$$");
    // The catalogue's name is matched exactly on this page.
    QCOMPARE(FillMainPage(templ, kHostile, welcome, QStringLiteral("k'w"), tags),
             kHostileHtml + u"|$$catalogname$$|"_s + html + u"|$$welcometext$$|k&#39;w|<img logo>|<img banner>"_s);
}

void tst_templatepages::topAndContactPages()
{
    // The top page uses single-dollar tokens and matches only the exact spelling $CompanyName$.
    QCOMPARE(FillTopPage(QStringLiteral("<td>$CompanyName$</td><td>$companyname$</td>"), kHostile),
             u"<td>"_s + kHostileHtml + u"</td><td>$companyname$</td>"_s);

    SiteCatalogue c;
    c.companyName = kHostile;
    // Unlike the welcome text, a line break here becomes the character references &#13;&#10;, not
    // <BR>.
    c.address = QStringLiteral("1 High St\r\nTown");
    c.telephone = QStringLiteral("+1 555");
    c.fax = QStringLiteral("<fax>");
    c.email = QStringLiteral("a@b.example");
    c.internetAddress = QStringLiteral("http://x.example/?a=1&b=2");
    // The keywords hold another token, which must stay literal rather than expand to the fax.
    c.keywords = QStringLiteral("$$CompanyFax$$");
    const QString templ = QStringLiteral(
        "$$COMPANYNAME$$|$$companyaddress$$|$$CompanyTelephone$$|$$CompanyFax$$|$$CompanyEmail$$|"
        "<a href='$$CompanyInternetAddress$$'>|$$Keywords$$");
    QCOMPARE(FillContactPage(templ, c),
             kHostileHtml
                 + u"|1 High St&#13;&#10;Town|+1 555|&lt;fax&gt;|a@b.example|"
                   u"<a href='http://x.example/?a=1&amp;b=2'>|"_s
                   u"$$CompanyFax$$"_s);
}

void tst_templatepages::readCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Builds a test database from the fixtures' template in the temporary folder; each addCatalog
    // returns the new code, 0 meaning failure.
    auto db = kv::test::openKeyed(kv::test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int code = kv::test::addCatalog(*db, QStringLiteral("Garden"));
    const int other = kv::test::addCatalog(*db, QStringLiteral("Kitchen"));
    const int bare = kv::test::addCatalog(*db, QStringLiteral("Bare"));
    QVERIFY(code && other && bare);
    // The banner is marked "[Database Image]" so its stored bytes are the picture, while the logo
    // names a file padded with spaces and its stored bytes must be ignored.
    QVERIFY(db->execute(
        QStringLiteral("UPDATE CatalogMaster SET EmailAddress = ?, EmailSubject = ?, Emailtext = ?, OFTaxesRate = ?, "
                       "OFShippingBaseAmt = ?, OFotherrate = ?, HTMLPageKeywords = ?, compname = ?, address = ?, "
                       "telephone = ?, fax = ?, email = ?, internetaddress = ?, bannerimage = '[Database Image]', "
                       "Banner = ?, LogoImage = '  /pictures/logo.jpg ', Logo = ? WHERE Code = ?"),
        {u"s@x.example"_s, u"Subj"_s, u"a\r\nb"_s, 5.5, 3.0, 0.25, u"kw"_s, kHostile, u"Addr"_s, u"Tel"_s,
         u"Fax"_s, u"e@x.example"_s, u"www.x.example"_s, QByteArray("banner bytes"), QByteArray("logo bytes"), code}));
    // Labels and ship choices are also given to another catalogue, so the read must keep only rows
    // of the catalogue asked for.
    for (const auto &[c, d, l] : {std::tuple{code, "Name", "Your name"}, std::tuple{other, "Name", "Other's"},
                                  std::tuple{code, "City", "Town"}})
        QVERIFY(db->execute(
            QStringLiteral("INSERT INTO WebOrderLabel (CatalogCode, DefaultName, LabelName) VALUES (?, ?, ?)"),
            {c, QString::fromUtf8(d), QString::fromUtf8(l)}));
    for (const auto &[c, n] : {std::pair{code, "Post"}, std::pair{other, "Ship"}, std::pair{code, "Courier"}})
        QVERIFY(db->execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, ?)"),
                            {c, QString::fromUtf8(n)}));
    // Only the other catalogue has a payment choice, so this catalogue must read an empty list.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, ?)"),
                        {other, QStringLiteral("Card")}));

    const auto read = ReadSiteCatalogue(*db, code);
    QVERIFY2(read.ok(), qPrintable(read.error().description));
    QVERIFY(read.value().has_value());
    const SiteCatalogue &c = *read.value();
    QCOMPARE(c.code, code);
    QCOMPARE(c.emailAddress, QStringLiteral("s@x.example"));
    QCOMPARE(c.emailSubject, QStringLiteral("Subj"));
    QCOMPARE(c.emailText, QStringLiteral("a\r\nb"));
    QCOMPARE(c.taxesRate, 5.5);
    QCOMPARE(c.shippingBase, 3.0);
    QCOMPARE(c.otherRate, 0.25);
    QCOMPARE(c.keywords, QStringLiteral("kw"));
    QCOMPARE(c.companyName, kHostile);
    QCOMPARE(QStringList({c.address, c.telephone, c.fax, c.email, c.internetAddress}),
             QStringList({u"Addr"_s, u"Tel"_s, u"Fax"_s, u"e@x.example"_s, u"www.x.example"_s}));
    QCOMPARE(c.bannerImage, QStringLiteral("[Database Image]"));
    QCOMPARE(c.bannerBytes, QByteArray("banner bytes"));
    // A file named: the stored bytes are not the picture.
    QCOMPARE(c.logoImage, QStringLiteral("/pictures/logo.jpg"));
    QVERIFY(c.logoBytes.isEmpty());
    // Two rows belong to this catalogue, read in the order they were inserted: Name, then City.
    QCOMPARE(int(c.webLabels.size()), 2);
    QCOMPARE(c.webLabels[0].defaultName, QStringLiteral("Name"));
    QCOMPARE(c.webLabels[0].labelName, QStringLiteral("Your name"));
    QCOMPARE(c.webLabels[1].defaultName, QStringLiteral("City"));
    QCOMPARE(c.webLabels[1].labelName, QStringLiteral("Town"));
    QCOMPARE(c.shipChoices, QStringList({u"Post"_s, u"Courier"_s}));
    QCOMPARE(c.paymentChoices, QStringList());

    // Nothing set reads as empty text and 0; the builder's blank picture
    // names read as none.
    const auto empty = ReadSiteCatalogue(*db, bare);
    QVERIFY(empty.ok() && empty.value().has_value());
    QVERIFY(empty.value()->emailAddress.isEmpty() && empty.value()->emailText.isEmpty());
    QCOMPARE(empty.value()->taxesRate, 0.0);
    QVERIFY(empty.value()->bannerImage.isEmpty() && empty.value()->logoImage.isEmpty());
    QVERIFY(empty.value()->webLabels.empty());

    // No catalogue has this code: the read still succeeds but holds no value, so absence is not an
    // error.
    const auto missing = ReadSiteCatalogue(*db, bare + 100);
    QVERIFY(missing.ok());
    QVERIFY(!missing.value().has_value());
}

void tst_templatepages::templatePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // relative to the data folder; empty: refused
    QTest::newRow("exact") << "showfull.html" << "showfull.html";
    QTest::newRow("other case") << "index.html" << "Index.HTML";
    QTest::newRow("each part") << "images/del.gif" << "IMAGES/Del.GIF";
    // Both TOP.html and top.html exist, and the exact spelling wins over the other-case match.
    QTest::newRow("exact preferred") << "top.html" << "top.html";
    QTest::newRow("missing") << "contactus.html" << "";
    // A folder is refused even though its name matches, and a file cannot be used as a folder.
    QTest::newRow("folder, not file") << "images" << "";
    QTest::newRow("file as folder") << "showfull.html/x" << "";
    // outside.html does exist above the data folder, so the refusal comes from leaving the folder,
    // not from a missing file.
    QTest::newRow("leaving the folder") << "../outside.html" << "";
}

void tst_templatepages::templatePaths()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir top(root.path());
    QVERIFY(top.mkpath(QStringLiteral("Data/IMAGES")));
    for (const char *file : {"outside.html", "Data/showfull.html", "Data/Index.HTML", "Data/IMAGES/Del.GIF",
                             "Data/TOP.html", "Data/top.html"})
        QVERIFY(writeFile(top.filePath(QString::fromUtf8(file)), file));
    const QString data = top.filePath(QStringLiteral("Data"));

    const auto path = TemplatePath(data, name);
    if (found.isEmpty()) {
        QVERIFY(!path.ok());
        // Every refusal must name the template asked for.
        QVERIFY2(path.error().description.contains(name), qPrintable(path.error().description));
    } else {
        QVERIFY2(path.ok(), qPrintable(path.error().description));
        // The returned path spells each part as found on disk, such as IMAGES/Del.GIF for
        // images/del.gif.
        QCOMPARE(path.value(), QDir(data).filePath(found));
    }
}

void tst_templatepages::copyTemplate()
{
    QTemporaryDir data, site;
    QVERIFY(data.isValid() && site.isValid());
    QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Images")));
    QVERIFY(QDir(site.path()).mkdir(QStringLiteral("images")));
    QVERIFY(writeFile(data.filePath(QStringLiteral("Images/CtgBullet.gif")), "GIF89a bullet"));
    QVERIFY(writeFile(data.filePath(QStringLiteral("ViewCart.html")), "<cart>"));

    // The request is matched in any case against Images/CtgBullet.gif in the data folder and
    // written into the site's existing lower-case images folder.
    QVERIFY(CopyTemplate(data.path(), QStringLiteral("images/ctgbullet.gif"), site.path()).ok());
    QVERIFY(CopyTemplate(data.path(), QStringLiteral("viewcart.html"), site.path()).ok());
    // Copied under the site's own names.
    QCOMPARE(readAll(site.filePath(QStringLiteral("images/ctgbullet.gif"))), QByteArray("GIF89a bullet"));
    QCOMPARE(readAll(site.filePath(QStringLiteral("viewcart.html"))), QByteArray("<cart>"));

    const auto missing = CopyTemplate(data.path(), QStringLiteral("emailscript.asp"), site.path());
    QVERIFY(!missing.ok());
    QVERIFY(missing.error().description.contains(QStringLiteral("emailscript.asp")));
    // A failed copy must not leave an empty file in the site.
    QVERIFY(!QFile::exists(site.filePath(QStringLiteral("emailscript.asp"))));
}

void tst_templatepages::mailer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("written");   // what stands between the quotes; unused when refused
    QTest::addColumn<QString>("refusal");   // what the refusal says the address holds; empty when written

    QTest::newRow("plain") << u"orders@shop.example"_s << u"orders@shop.example"_s << QString();
    // Each double quote is doubled, the way a quoted literal in the mailer template holds one.
    QTest::newRow("quotes doubled") << u"\"Shop\" <orders@shop.example>"_s << u"\"\"Shop\"\" <orders@shop.example>"_s
                                    << QString();
    QTest::newRow("empty, written empty") << QString() << QString() << QString();
    // Inserted once and never read again as a token.
    QTest::newRow("a token in the address") << u"a$$RECIPIENT$$@x.example"_s << u"a$$RECIPIENT$$@x.example"_s
                                            << QString();
    QTest::newRow("non-ASCII kept") << u"caf\u00e9@x.example"_s << u"caf\u00e9@x.example"_s << QString();
    QTest::newRow("CR LF and a header") << u"a@x.example\r\nBcc: b@y.example"_s << QString() << u"a line break"_s;
    QTest::newRow("LF") << u"a@x.example\nb"_s << QString() << u"a line break"_s;
    QTest::newRow("CR") << u"a@x.example\r"_s << QString() << u"a line break"_s;
    QTest::newRow("NEL") << u"a@x.example\u0085"_s << QString() << u"a line break"_s;
    QTest::newRow("line separator") << u"a@x.example\u2028"_s << QString() << u"a line break"_s;
    // A NUL is refused with its own wording, apart from other control characters.
    QTest::newRow("NUL") << (u"a@x.example"_s + QChar(0) + u"b"_s) << QString() << u"a NUL character"_s;
    // Other control characters are named by their U+ code point, as in U+0009 for a tab.
    QTest::newRow("tab") << u"a@x.example\tb"_s << QString() << u"a control character (U+0009)"_s;
    QTest::newRow("escape") << u"a@x.example\x1b[0m"_s << QString() << u"a control character (U+001B)"_s;
    QTest::newRow("delete") << u"a@x.example\x7f"_s << QString() << u"a control character (U+007F)"_s;
}

void tst_templatepages::mailer()
{
    QFETCH(QString, address);
    QFETCH(QString, written);
    QFETCH(QString, refusal);

    // Both cases of the token, and a line the fill leaves alone.
    const QString templ = u"<%\r\nConst RECIPIENT = \"$$RECIPIENT$$\"\r\n' to \"$$recipient$$\"\r\nmail.To = RECIPIENT\r\n%>\r\n"_s;
    const auto filled = FillMailer(templ, address);
    if (!refusal.isEmpty()) {
        QVERIFY(!filled.ok());
        const QString message = filled.error().description;
        QVERIFY2(message.contains(refusal), qPrintable(message));
        // The address is named as far as it can be shown on one line.
        QVERIFY2(message.contains(u"\"a@x.example"_s), qPrintable(message));
        // The message itself must hold no control character or line separator, so it stays on one
        // line.
        for (const QChar c : message)
            QVERIFY2(c.category() != QChar::Other_Control && c != QChar(0x2028), qPrintable(message));
        return;
    }
    QVERIFY2(filled.ok(), qPrintable(filled.error().description));
    // Both tokens receive the same written text, and every other character of the template is
    // kept, CR LF included.
    QCOMPARE(filled.value(), u"<%\r\nConst RECIPIENT = \"%1\"\r\n' to \"%1\"\r\nmail.To = RECIPIENT\r\n%>\r\n"_s.arg(written));
}

QTEST_GUILESS_MAIN(tst_templatepages)
#include "tst_templatepages.moc"
