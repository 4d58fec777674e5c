#pragma once

// Every text of the catalogue that reaches the web site is escaped for the
// place it lands in, through platform/text/Escape.h; this is what only the
// site needs besides.

#include "platform/text/Escape.h"

#include <QString>

namespace kv::web {

using text::HtmlAttribute;
using text::HtmlText;
using text::JsString;
using text::PercentEncode;

// A file name put into a style sheet's url("images/NAME") and written under
// that name in the site's images folder: the characters that could end the
// quoted url or the rule (quotes, backslash, parentheses, ';', '{', '}',
// '<', '>', control characters, '/') become '_'; a name that would then be
// empty, "." or ".." becomes "_".
QString SafePictureFileName(const QString &fileName);

} // namespace kv::web
