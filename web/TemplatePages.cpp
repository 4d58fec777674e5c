/*
 * Reads one catalogue's record, its web order labels and its shipping and payment choices into a
 * SiteCatalogue, and fills the site's page templates by replacing their tokens with escaped values
 * from it. ReadSiteCatalogue gathers everything first; FillIndexPage, FillTopPage, FillMainPage,
 * FillContactPage and FillMailer then each turn a template's text plus that data into a page's
 * text. TemplatePath finds a template under the data folder, matching each part of its name
 * without regard to case, and CopyTemplate copies it into the site folder. Database failures come
 * back as errors whose text names what was being read.
 */
#include "web/TemplatePages.h"

#include "catalogue-db/Numbers.h"
#include "catalogue-db/Schema.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/text/Tokens.h"
#include "web/PictureFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace kv::web {

namespace {

// A value for HTML text or a quoted attribute.
QString html(const QString &text)
{
    return HtmlAttribute(text);
}

// A value for the inside of a script string.
QString js(const QString &text)
{
    return JsString(text);
}

QString rate(double value)
{
    return FormatPlainDecimal(value);
}

// Every line of the text as a script string, each line followed by the two
// characters backslash and n.
QString scriptLines(const QString &text)
{
    // Only CR LF splits lines, so a lone LF stays inside a line and is left to js. For example,
    // "Hi\r\nBye" gives Hi\nBye\n with literal backslash-n pairs. An empty text still gives one
    // \n, because splitting an empty string yields one empty line.
    QString out;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        out += js(line) + QLatin1String("\\n");
    return out;
}

QString selection(const char *name, const QStringList &choices)
{
    // With no choices, a hidden input of the same name is written instead, so the form still has a
    // field by that name. Names are the literals below and are not escaped.
    if (choices.isEmpty())
        return QStringLiteral("<input type=hidden name='%1' >").arg(QLatin1String(name));
    QString out = QStringLiteral("<select name='%1'>").arg(QLatin1String(name));
    for (const QString &choice : choices)
        out += QLatin1String("<option>") + html(choice) + QLatin1String("</option>");
    out += QLatin1String("</select>");
    return out;
}

// Reads fields of the row a recordset stands on, keeping the first failure.
class Row
{
public:
    // The recordset is borrowed; the Row must not outlive it. Reads go on after a failure, and
    // their values may be empty.
    explicit Row(db::Recordset &rs) : m_rs(rs) {}
    QVariant value(const char *name)
    {
        QVariant v = m_rs.value(QLatin1String(name));
        // Only the first failure is kept, so a later read that succeeds does not hide it. Callers
        // check error() once, after all of the row's reads.
        if (!m_error && m_rs.lastError())
            m_error = m_rs.lastError();
        return v;
    }
    QString text(const char *name) { return value(name).toString(); }
    double number(const char *name) { return value(name).toDouble(); }
    QByteArray bytes(const char *name) { return value(name).toByteArray(); }
    const Error &error() const { return m_error; }

private:
    db::Recordset &m_rs;
    Error m_error;
};

Error readError(const QString &what, const Error &error)
{
    // The error's number is kept and only its text is wrapped, e.g. "Reading ShipChoices of the
    // catalogue: ...".
    return Error{error.number, QStringLiteral("Reading %1 of the catalogue: %2").arg(what, error.description)};
}

// The `field` of every row of `table` for the catalogue, in the order of the rows' IDs.
Result<QStringList> namesOf(db::Database &db, const char *table, int catalogCode)
{
    // The table name is spliced into the SQL while the code is bound; the only callers pass the
    // literal table names "ShipChoices" and "PaymentChoices".
    auto rs = db.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE CatalogCode = ? ORDER BY ID").arg(QLatin1String(table)), {catalogCode},
        db::RecordsetType::Snapshot);
    if (!rs)
        return readError(QLatin1String(table), db.lastError());
    QStringList names;
    for (; !rs->eof(); rs->moveNext()) {
        Row row(*rs);
        names.append(row.text("Name"));
        // On a read failure the names gathered so far are dropped and only the error is returned.
        if (row.error())
            return readError(QLatin1String(table), row.error());
    }
    return names;
}

// The entry of `folder` named `name` without regard to case: the exact
// name when it is there, else the first by name order.
QString entryNamed(const QString &folder, const QString &name)
{
    // The exact name is tried first, so a folder need not be listed when the case already matches.
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return name;
    // Hidden and system entries are listed too, so that no file escapes the match. Sorting by name
    // makes the choice repeatable when several entries differ only in case.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    // Empty means there is no such entry; TemplatePath treats it as missing.
    return {};
}

} // namespace

Result<std::optional<SiteCatalogue>> ReadSiteCatalogue(db::Database &db, int catalogCode)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CatalogMaster WHERE Code = ?"), {catalogCode},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return readError(QStringLiteral("the record"), db.lastError());
    // A code with no CatalogMaster row is not an error: the caller gets an empty optional.
    if (rs->eof())
        return std::optional<SiteCatalogue>();

    SiteCatalogue c;
    c.code = catalogCode;
    {
        Row row(*rs);
        c.emailAddress = row.text("EmailAddress");
        c.emailSubject = row.text("EmailSubject");
        c.emailText = row.text("Emailtext");
        c.taxesRate = row.number("OFTaxesRate");
        c.shippingBase = row.number("OFShippingBaseAmt");
        c.otherRate = row.number("OFotherrate");
        c.keywords = row.text("HTMLPageKeywords");
        c.companyName = row.text("compname");
        c.address = row.text("address");
        c.telephone = row.text("telephone");
        c.fax = row.text("fax");
        c.email = row.text("email");
        c.internetAddress = row.text("internetaddress");
        // The builder stores a blank for no picture.
        c.bannerImage = row.text("bannerimage").trimmed();
        c.logoImage = row.text("LogoImage").trimmed();
        // The stored pictures are read only when their markers name them.
        if (c.bannerImage == catalogue::kStoredPictureMarker)
            c.bannerBytes = row.bytes("Banner");
        if (c.logoImage == catalogue::kStoredPictureMarker)
            c.logoBytes = row.bytes("Logo");
        if (row.error())
            return readError(QStringLiteral("the record"), row.error());
    }

    auto labels = db.openRecordset(QStringLiteral("SELECT * FROM WebOrderLabel WHERE CatalogCode = ? ORDER BY ID"),
                                   {catalogCode}, db::RecordsetType::Snapshot);
    if (!labels)
        return readError(QStringLiteral("the web order labels"), db.lastError());
    for (; !labels->eof(); labels->moveNext()) {
        Row row(*labels);
        // Each label pairs the token's default name with the caption the catalogue gives it. They
        // are kept in ID order.
        c.webLabels.push_back({row.text("DefaultName"), row.text("LabelName")});
        if (row.error())
            return readError(QStringLiteral("the web order labels"), row.error());
    }

    auto ship = namesOf(db, "ShipChoices", catalogCode);
    if (!ship)
        return ship.error();
    c.shipChoices = std::move(ship).value();
    auto payment = namesOf(db, "PaymentChoices", catalogCode);
    if (!payment)
        return payment.error();
    c.paymentChoices = std::move(payment).value();
    return std::optional<SiteCatalogue>(std::move(c));
}

Result<QString> TemplatePath(const QString &dataFolder, const QString &name)
{
    // Empty parts are skipped, so "a//b" and "/a/b" are looked up like "a/b" under the data
    // folder.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = dataFolder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // ".." is never looked up, so it counts as missing, and the search cannot climb out of the
        // data folder.
        const QString found = parts.at(i) == QLatin1String("..") ? QString() : entryNamed(path, parts.at(i));
        const QString next = found.isEmpty() ? QString() : QDir(path).filePath(found);
        const bool last = i + 1 == parts.size();
        // A folder, a pipe or a device under the template's name is there
        // but cannot be read as a template: not the same as none at all.
        if (last && !next.isEmpty() && QFileInfo::exists(next) && !platform::isRegularFile(next))
            return Error{ErrFileAccess,
                         QStringLiteral("The site template %1 cannot be read: %2").arg(name, notRegularFileText(next))};
        // Every part but the last must be a folder, and the last must be a regular file. Anything
        // else reports the template as missing.
        if (next.isEmpty() || (last ? !platform::isRegularFile(next) : !QFileInfo(next).isDir())) {
            // The message names the path as asked for under the data folder, not the case-matched
            // path found so far.
            const Error missing = fileError(QDir(dataFolder).filePath(name), ENOENT, FileAccess::Read);
            return Error{missing.number,
                         QStringLiteral("The site template %1 is missing: %2").arg(name, missing.description)};
        }
        path = next;
    }
    // A name with no parts, such as "" or "/", never enters the loop and is refused here.
    if (parts.isEmpty())
        return Error{ErrFileMissing, QStringLiteral("No site template was named.")};
    return path;
}

Result<void> CopyTemplate(const QString &dataFolder, const QString &name, const QString &siteFolder)
{
    auto source = TemplatePath(dataFolder, name);
    if (!source)
        return source.error();
    // The copy takes the name as asked for, so a template found as Index.HTML but named index.html
    // is written to the site as index.html.
    if (auto copied = platform::copyFileUnsynced(source.value(), QDir(siteFolder).filePath(name)); !copied)
        return Error{copied.error().number,
                     QStringLiteral("Copying the site template %1: %2").arg(name, copied.error().description)};
    return {};
}

QString ShippingSelection(const QStringList &names)
{
    // The select's name is the form field the order is posted with. The empty case still posts it,
    // through the hidden input.
    return selection("shipping via", names);
}

QString PaymentSelection(const QStringList &names)
{
    return selection("payment choices", names);
}

QString FillIndexPage(const QString &templ, const QString &catalogName, const SiteCatalogue &catalogue, MailMode mail,
                      const CatalogueTags &tags)
{
    std::vector<kv::text::TokenReplacement> r;
    r.push_back({QStringLiteral("$$CatalogName$$"), html(catalogName), kv::text::Match::AnyCase});
    // Server mode sends the form to emailscript.asp and carries the address and subject as hidden
    // fields. Otherwise the form's action is a mailto address, and $$ADD&SUB$$ is removed.
    if (mail == MailMode::Server) {
        r.push_back({QStringLiteral("$$WhereToSendEmail$$"), QStringLiteral("emailscript.asp"), kv::text::Match::Exact});
        r.push_back({QStringLiteral("$$ADD&SUB$$"),
                     QLatin1String("<input type=hidden name=email value = '") + html(catalogue.emailAddress)
                         + QLatin1String("' ><input type=hidden name=subject value='") + html(catalogue.emailSubject)
                         + QLatin1String("' >"),
                     kv::text::Match::Exact});
        // The order form carries the buyer's card: it is posted, never
        // put into the address where logs and histories keep it.
        r.push_back({QStringLiteral("$$Method$$"), QStringLiteral(" method=post "), kv::text::Match::Exact});
    } else {
        r.push_back({QStringLiteral("$$Method$$"), QStringLiteral(" method=post "), kv::text::Match::Exact});
        // The address and subject are percent-encoded for the mailto address, then HTML-escaped
        // because they sit inside an attribute.
        r.push_back({QStringLiteral("$$WhereToSendEmail$$"),
                     html(QLatin1String("mailto:") + PercentEncode(catalogue.emailAddress, true)
                          + QLatin1String("?subject=") + PercentEncode(catalogue.emailSubject)),
                     kv::text::Match::AnyCase});
        r.push_back({QStringLiteral("$$ADD&SUB$$"), QString(), kv::text::Match::Exact});
    }
    // The e-mail text becomes one script string, each of its lines ending in an escaped newline.
    r.push_back({QStringLiteral("$$MessageToSend$$"), scriptLines(catalogue.emailText), kv::text::Match::AnyCase});
    // The rates and the base amount go in as plain decimals through FormatPlainDecimal.
    r.push_back({QStringLiteral("$$SALETAX$$"), rate(catalogue.taxesRate), kv::text::Match::AnyCase});
    r.push_back({QStringLiteral("$$SHIPPIGN$$"), rate(catalogue.shippingBase), kv::text::Match::AnyCase});
    r.push_back({QStringLiteral("$$OTHERTAX$$"), rate(catalogue.otherRate), kv::text::Match::AnyCase});
    // The catalogue's own captions are listed before the fallback entries below.
    for (const SiteCatalogue::Label &label : catalogue.webLabels)
        r.push_back({QLatin1String("$$MY") + label.defaultName + QLatin1String("$$"), html(label.labelName),
                     kv::text::Match::AnyCase});
    // A caption the catalogue has no row for shows its own name rather
    // than the token.
    for (const QString &name : catalogue::webLabelNames())
        r.push_back({QLatin1String("$$MY") + name + QLatin1String("$$"), html(name), kv::text::Match::AnyCase});
    r.push_back({QStringLiteral("$$SHIPPINGVIASEL$$"), ShippingSelection(catalogue.shipChoices), kv::text::Match::AnyCase});
    r.push_back({QStringLiteral("$$PAYMENTVIASEL$$"), PaymentSelection(catalogue.paymentChoices), kv::text::Match::AnyCase});
    r.push_back({QStringLiteral("$$KEYWORDS$$"), html(catalogue.keywords), kv::text::Match::AnyCase});
    // tags.logo is inserted as it is, without escaping.
    r.push_back({QStringLiteral("$$CATALOGLOGOIMAGE$$"), tags.logo, kv::text::Match::AnyCase});
    return kv::text::ReplaceTokens(templ, r);
}

QString FillTopPage(const QString &templ, const QString &companyName)
{
    // The top page has a single token, written with single dollar signs, and it must match
    // exactly.
    return kv::text::ReplaceToken(templ, QStringLiteral("$CompanyName$"), html(companyName), kv::text::Match::Exact);
}

QString FillMainPage(const QString &templ, const QString &catalogName, const QString &welcomeText,
                     const QString &keywords, const CatalogueTags &tags)
{
    // The welcome text is escaped first and only then gets its <BR> tags, so the tags are not
    // escaped themselves. CR LF comes first in the pattern, so "a\r\nb\rc" becomes "a<BR>b<BR>c",
    // with one <BR> per break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString welcome = HtmlText(welcomeText);
    welcome.replace(lineBreak, QStringLiteral("<BR>"));
    // Here $$CatalogName$$ must match exactly, whereas the index page accepts it in any case.
    return kv::text::ReplaceTokens(templ, {
                                    {QStringLiteral("$$CatalogName$$"), html(catalogName), kv::text::Match::Exact},
                                    {QStringLiteral("$$WELCOMETEXT$$"), welcome, kv::text::Match::Exact},
                                    {QStringLiteral("$$KEYWORDS$$"), html(keywords), kv::text::Match::AnyCase},
                                    {QStringLiteral("$$CATALOGLOGOIMAGE$$"), tags.logo, kv::text::Match::AnyCase},
                                    {QStringLiteral("$$CATALOGBANNERIMAGE$$"), tags.banner, kv::text::Match::AnyCase},
                                });
}

QString FillContactPage(const QString &templ, const SiteCatalogue &catalogue)
{
    return kv::text::ReplaceTokens(templ, {
                                    {QStringLiteral("$$CompanyName$$"), html(catalogue.companyName)},
                                    {QStringLiteral("$$CompanyAddress$$"), html(catalogue.address)},
                                    {QStringLiteral("$$CompanyTelephone$$"), html(catalogue.telephone)},
                                    {QStringLiteral("$$CompanyFax$$"), html(catalogue.fax)},
                                    {QStringLiteral("$$CompanyEmail$$"), html(catalogue.email)},
                                    {QStringLiteral("$$CompanyInternetAddress$$"), html(catalogue.internetAddress)},
                                    {QStringLiteral("$$KEYWORDS$$"), html(catalogue.keywords)},
                                });
}

namespace {

// What makes an address unfit for the mailer's one-line string, in words;
// empty when nothing does. Unicode's own line ends count as line breaks.
QString unfitCharacter(const QString &address, qsizetype *at)
{
    // *at is left at the index of the first unfit character. Line breaks are tested before control
    // characters, so CR and LF are reported as "a line break"; NUL is tested before other control
    // characters and gets its own wording. For example, U+0007 gives "a control character
    // (U+0007)".
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        *at = i;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0x85
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("a line break");
        if (c.unicode() == 0)
            return QStringLiteral("a NUL character");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("a control character (U+%1)")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

} // namespace

Result<QString> FillMailer(const QString &templ, const QString &recipient)
{
    qsizetype at = 0;
    if (const QString unfit = unfitCharacter(recipient, &at); !unfit.isEmpty()) {
        // The address as far as it can be shown on one line.
        const QString shown = recipient.left(at) + QStringLiteral("...");
        return Error{Error::kUnnumbered,
                     QStringLiteral("The order e-mail address \"%1\" cannot be written into the order mailer: "
                                    "it holds %2. Correct the catalogue's order e-mail address.")
                         .arg(shown, unfit)};
    }
    QString quoted = recipient;
    // The address goes inside a double-quoted string, where a quote is written twice. Only then is
    // the token replaced, in any case.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return kv::text::ReplaceToken(templ, QStringLiteral("$$RECIPIENT$$"), quoted, kv::text::Match::AnyCase);
}

} // namespace kv::web
