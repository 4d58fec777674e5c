#pragma once

// The item records a generated site's category pages hand to the site's
// script, read back as the script receives them: each string literal
// un-escaped, then the HTML fragment it holds turned back into text (its
// <BR> into CR LF, its references into characters). What the reader cannot
// follow is an error naming the page, never a record quietly left out.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kv::e2e {

struct SiteItemRecord {
    QString page; // the category page's file name
    QString id;   // "itm0000042"
    QString partNo, name, details, text; // as the page shows them
    double price = 0;
    QString priceText; // as written in the page
    QStringList pictures; // the large picture, the item page, the small picture
};

// The body of a JavaScript string literal without its quotes, un-escaped.
Result<QString> UnescapeJsString(const QString &literal);
// An HTML fragment as text: <BR> (any case) as CR LF, the character
// references as their characters; any other markup is an error.
Result<QString> HtmlFragmentText(const QString &fragment);

// Every record of one page's text, in the page's order.
Result<std::vector<SiteItemRecord>> ReadItemRecords(const QString &pageName, const QString &pageText);

} // namespace kv::e2e
