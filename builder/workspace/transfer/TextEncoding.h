#pragma once

// Item text files come in two encodings: UTF-8, which this program writes, and
// the Windows code page 1252 of files written by older versions. Each line is
// read as UTF-8 when it is valid UTF-8, else as Windows-1252, so one stray
// byte changes the reading of its own line only.

#include <QByteArray>
#include <QByteArrayView>

namespace kv::transfer {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+FFFD.
QByteArray windows1252ToUtf8(QByteArrayView bytes);

} // namespace kv::transfer
