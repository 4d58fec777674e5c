/*
 * Builds test media files in memory: a silent mono wave and an uncompressed grey AVI. The wave is
 * written straight into a byte array. The AVI goes through RiffWriter, whose open returns where a
 * chunk's size field sits and whose close fills that field in once the contents have been
 * appended, so chunks nest by closing them in reverse order of opening.
 */
#include "platform/media/testsupport/TestClips.h"

#include <QList>
#include <QtEndian>

namespace kv::media::test {

QByteArray silentWave(int milliseconds, int sampleRate)
{
    // Multiplied in 64 bits so a long clip at a high rate does not overflow int; 1000 ms at 8000
    // Hz gives 8000 samples and 16000 data bytes.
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
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data, 16036 for that clip, so the whole file is 16044 bytes.
    le32(36 + dataBytes);
    wave += "WAVEfmt ";
    le32(16);
    le16(1); // PCM
    le16(1); // mono
    le32(quint32(sampleRate));
    // Bytes per second, then bytes per sample frame (two for mono 16-bit), then bits per sample.
    le32(quint32(sampleRate) * 2);
    le16(2);
    le16(16);
    wave += "data";
    le32(dataBytes);
    wave.append(QByteArray(qsizetype(dataBytes), '\0'));
    return wave;
}

namespace {

class RiffWriter
{
public:
    QByteArray bytes;

    void fourcc(const char *code) { bytes.append(code, 4); }
    void le32(quint32 value)
    {
        char b[4];
        qToLittleEndian(value, b);
        bytes.append(b, 4);
    }
    void le16(quint16 value)
    {
        char b[2];
        qToLittleEndian(value, b);
        bytes.append(b, 2);
    }
    // Starts a chunk or list and returns where its size goes.
    qsizetype open(const char *code)
    {
        fourcc(code);
        const qsizetype at = bytes.size();
        le32(0);
        return at;
    }
    void close(qsizetype at)
    {
        // The size leaves out the four-byte size field itself, so the 56 bytes of "avih" give 56.
        // The pad byte keeps the next chunk on an even offset as RIFF requires; it is appended
        // after the size is written, so this chunk does not count it but its enclosing chunk does.
        qToLittleEndian(quint32(bytes.size() - at - 4), bytes.data() + at);
        if (bytes.size() % 2)
            bytes.append('\0');
    }
};

} // namespace

QByteArray greyVideo(QSize size, int frames, int framesPerSecond)
{
    const quint32 width = quint32(size.width());
    const quint32 height = quint32(size.height());
    // Rows are written without padding, which matches a 24-bit DIB only when width times 3 is a
    // multiple of 4, hence the width rule.
    const quint32 frameBytes = width * 3 * height;
    RiffWriter avi;
    const qsizetype riff = avi.open("RIFF");
    avi.fourcc("AVI ");

    const qsizetype headers = avi.open("LIST");
    avi.fourcc("hdrl");
    const qsizetype main = avi.open("avih");
    // Microseconds per frame: 40000 at 25 frames a second.
    avi.le32(quint32(1000000 / framesPerSecond));
    avi.le32(frameBytes * quint32(framesPerSecond));
    avi.le32(0);
    avi.le32(0x10); // has an index
    avi.le32(quint32(frames));
    avi.le32(0);
    avi.le32(1); // one stream
    avi.le32(frameBytes);
    avi.le32(width);
    avi.le32(height);
    for (int i = 0; i < 4; ++i)
        avi.le32(0);
    avi.close(main);

    const qsizetype stream = avi.open("LIST");
    avi.fourcc("strl");
    const qsizetype streamHeader = avi.open("strh");
    avi.fourcc("vids");
    avi.fourcc("DIB ");
    avi.le32(0);
    avi.le16(0);
    avi.le16(0);
    avi.le32(0);
    avi.le32(1);                        // scale
    avi.le32(quint32(framesPerSecond)); // rate
    avi.le32(0);
    avi.le32(quint32(frames));
    avi.le32(frameBytes);
    avi.le32(0xFFFFFFFF);
    avi.le32(0);
    avi.le16(0);
    avi.le16(0);
    avi.le16(quint16(width));
    avi.le16(quint16(height));
    avi.close(streamHeader);
    const qsizetype format = avi.open("strf");
    avi.le32(40);
    avi.le32(width);
    avi.le32(height);
    avi.le16(1);
    avi.le16(24);
    avi.le32(0); // uncompressed
    avi.le32(frameBytes);
    avi.le32(0);
    avi.le32(0);
    avi.le32(0);
    avi.le32(0);
    avi.close(format);
    avi.close(stream);
    avi.close(headers);

    const qsizetype movie = avi.open("LIST");
    // Index offsets are measured from the "movi" code, so the first frame's chunk sits at offset
    // 4.
    const qsizetype movieStart = avi.bytes.size();
    avi.fourcc("movi");
    QList<quint32> offsets;
    // Every byte is 0x80, mid grey in each colour channel.
    const QByteArray grey(qsizetype(frameBytes), char(0x80));
    for (int i = 0; i < frames; ++i) {
        offsets << quint32(avi.bytes.size() - movieStart);
        const qsizetype frame = avi.open("00db");
        avi.bytes.append(grey);
        avi.close(frame);
    }
    avi.close(movie);

    const qsizetype index = avi.open("idx1");
    for (const quint32 offset : offsets) {
        avi.fourcc("00db");
        avi.le32(0x10); // key frame
        avi.le32(offset);
        avi.le32(frameBytes);
    }
    avi.close(index);
    avi.close(riff);
    return avi.bytes;
}

} // namespace kv::media::test
