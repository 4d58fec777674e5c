#pragma once

// Small clips made by tests instead of shipped sample files.

#include <QByteArray>

namespace kv::media::test {

// A mono 16-bit PCM wave file of silence, this long.
QByteArray silentWave(int milliseconds, int sampleRate = 8000);

} // namespace kv::media::test
