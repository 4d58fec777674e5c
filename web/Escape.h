#pragma once

// Every text of the catalogue that reaches the web site is escaped for the
// place it lands in, so a name holding quotes, a backslash, "</script>" or
// markup shows as typed and cannot change the page or its scripts. The
// results are plain ASCII: anything beyond it becomes a character reference
// (HTML) or a \u escape (JavaScript), so a page reads the same whatever
// character set the browser assumes.

#include <QString>

namespace kv::web {

// Text between tags: & < > " ' escaped, characters beyond ASCII and control
// characters other than tab, CR and LF as numeric references.
QString HtmlText(const QString &text);

// The value of an attribute, quoted with either ' or ": the same as
// HtmlText, line breaks included as references, so a value never ends early.
QString HtmlAttribute(const QString &text);

// The inside of a JavaScript string literal quoted with ' or ": backslash,
// both quotes, CR, LF, '<' and '>' (so "</script>" cannot end the script),
// '&', U+2028, U+2029, other control characters and every character beyond
// ASCII as \uXXXX (surrogate pairs as two escapes).
QString JsString(const QString &text);

// A part of a URL (a mailto address or subject): every byte of its UTF-8
// form other than A-Z a-z 0-9 - . _ ~ percent-encoded ("@" too, for a
// subject; an address keeps "@" with keepAt).
QString PercentEncode(const QString &text, bool keepAt = false);

// A file name put into a style sheet's url("images/NAME") and written under
// that name in the site's images folder: the characters that could end the
// quoted url or the rule (quotes, backslash, parentheses, ';', '{', '}',
// '<', '>', control characters, '/') become '_'; a name that would then be
// empty, "." or ".." becomes "_".
QString SafePictureFileName(const QString &fileName);

} // namespace kv::web
