#include "platform/media/testsupport/TestClips.h"

#include <QtEndian>

namespace kv::media::test {

QByteArray silentWave(int milliseconds, int sampleRate)
{
    const quint32 samples = quint32(qint64(sampleRate) * milliseconds / 1000);
    const quint32 dataBytes = samples * 2;
    QByteArray wave;
    auto le32 = [&wave](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wave.append(bytes, 4);
    };
    auto le16 = [&wave](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wave.append(bytes, 2);
    };
    wave += "RIFF";
    le32(36 + dataBytes);
    wave += "WAVEfmt ";
    le32(16);
    le16(1); // PCM
    le16(1); // mono
    le32(quint32(sampleRate));
    le32(quint32(sampleRate) * 2);
    le16(2);
    le16(16);
    wave += "data";
    le32(dataBytes);
    wave.append(QByteArray(qsizetype(dataBytes), '\0'));
    return wave;
}

} // namespace kv::media::test
