#pragma once

// Small clips made by tests instead of shipped sample files.

#include <QByteArray>
#include <QSize>

namespace kv::media::test {

// A mono 16-bit PCM wave file of silence, this long.
QByteArray silentWave(int milliseconds, int sampleRate = 8000);

// An AVI file of uncompressed grey 24-bit frames, with no sound. The width
// must be a multiple of 4.
QByteArray greyVideo(QSize size, int frames, int framesPerSecond);

} // namespace kv::media::test
