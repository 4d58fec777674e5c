#pragma once

// Texts escaped for the place they land in, so a text holding quotes, a
// backslash, "</script>" or markup shows as typed and cannot change the page
// or its scripts. The web site's pages and the order page both use these;
// they differ only where the two pages differ.

#include <QString>

namespace kv::text {

// Text between tags of a web site's page: & < > " ' escaped, characters
// beyond ASCII and control characters other than tab, CR and LF as numeric
// references, so the page reads the same whatever character set the browser
// assumes.
QString HtmlText(const QString &text);

// The value of an attribute, quoted with either ' or ": the same as
// HtmlText, line breaks included as references, so a value never ends early.
QString HtmlAttribute(const QString &text);

// Text between tags of a page written in UTF-8 that shows the text's lines
// (the order page): & < > " ' escaped, every line break (CR LF, LF or CR) as
// <br>, everything else as it is.
QString HtmlLines(const QString &text);

// The inside of a JavaScript string literal quoted with ' or ": backslash,
// both quotes, CR, LF, '<' and '>' (so "</script>" cannot end the script),
// '&', U+2028, U+2029, other control characters and every character beyond
// ASCII as \uXXXX (surrogate pairs as two escapes).
QString JsString(const QString &text);

// A part of a URL (a mailto address or subject): every byte of its UTF-8
// form other than A-Z a-z 0-9 - . _ ~ percent-encoded ("@" too, for a
// subject; an address keeps "@" with keepAt).
QString PercentEncode(const QString &text, bool keepAt = false);

} // namespace kv::text
