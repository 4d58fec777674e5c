#pragma once

// The site's fixed pages: the templates in the builder's data folder, copied
// as they are or filled with the catalogue's texts by their tokens. Every
// value is escaped for where the token stands in our templates (HTML text,
// an attribute, a script string, a mailto URL), its "$" signs included, so
// no typed text is taken for a token by a later replacement; numbers are
// written with "." whatever the locale. The order form is posted in both
// mail modes: it carries the buyer's card.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "web/SiteOptions.h"

#include <QString>

#include <optional>
#include <vector>

namespace kv::web {

// What the fixed pages take of the catalogue's row and its lists; Null reads
// as empty text or 0.
struct SiteCatalogue {
    int code = 0;
    QString emailAddress, emailSubject, emailText;  // EmailAddress, EmailSubject, Emailtext
    double taxesRate = 0, shippingBase = 0, otherRate = 0; // OFTaxesRate, OFShippingBaseAmt, OFotherrate
    QString keywords;                               // HTMLPageKeywords
    QString companyName, address, telephone, fax, email, internetAddress; // compname ... internetaddress
    QString bannerImage, logoImage;                 // bannerimage, LogoImage (trimmed): picture files, or empty
    QByteArray bannerBytes, logoBytes;              // Banner, Logo: the stored pictures their markers name
    struct Label { QString defaultName, labelName; };
    std::vector<Label> webLabels;                   // WebOrderLabel rows, in the database's order
    QStringList shipChoices, paymentChoices;        // Name of each ShipChoices / PaymentChoices row
};

// The catalogue with this code; nothing when there is no such row.
Result<std::optional<SiteCatalogue>> ReadSiteCatalogue(db::Database &db, int catalogCode);

// The path of template `name` ("index.html", "images/del.gif") in
// `dataFolder`, each part of the name found without regard to case; an error
// naming the template when it is missing (ErrFileMissing), or when what
// stands under its name is not a file (ErrFileAccess).
Result<QString> TemplatePath(const QString &dataFolder, const QString &name);

// Copies template `name` to the same relative name under `siteFolder`, as
// the site's pages are written (platform::copyFileUnsynced): whole, readable
// by everyone, without a flush of its own. The site's files are put on the
// disk together, by one flush of their file system, before an earlier
// site's are replaced or removed.
Result<void> CopyTemplate(const QString &dataFolder, const QString &name, const QString &siteFolder);

// "<select name='shipping via'><option>...</option>...</select>" or the
// hidden input when there are no choices; likewise for payment.
QString ShippingSelection(const QStringList &names);
QString PaymentSelection(const QStringList &names);

// The tags the catalogue's banner and logo put on the index and main pages:
// empty when the picture was not made.
struct CatalogueTags {
    QString banner; // "<img src='./images/catalogbanner.jpg' border=1>" or ""
    QString logo;   // "<img src='./images/cataloglogo.jpg' border=1>" or ""
};

// The filled pages' texts, from the template texts given.
QString FillIndexPage(const QString &templ, const QString &catalogName, const SiteCatalogue &catalogue,
                      MailMode mail, const CatalogueTags &tags);
QString FillTopPage(const QString &templ, const QString &companyName);
QString FillMainPage(const QString &templ, const QString &catalogName, const QString &welcomeText,
                     const QString &keywords, const CatalogueTags &tags);
QString FillContactPage(const QString &templ, const SiteCatalogue &catalogue);

// The server-side order mailer (emailscript.asp) with its recipient written
// in: every "$$RECIPIENT$$" replaced by the catalogue's order address as the
// inside of a VBScript string ('"' doubled). The mailer never takes its
// recipient from the request. An address holding a line break, a NUL or any
// other control character is refused with an error naming it; an empty
// address is written empty, and the mailer then refuses to send.
Result<QString> FillMailer(const QString &templ, const QString &recipient);

} // namespace kv::web
