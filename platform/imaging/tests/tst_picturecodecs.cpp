// Our PCX and TGA readers on small hand-made files: the kinds of picture
// they read, and the broken files they must refuse without reading or
// allocating past what the file holds. Every writer, the GIF one included,
// refuses a picture without pixels.

#include "platform/imaging/codecs/GifCodec.h"
#include "platform/imaging/codecs/PcxCodec.h"
#include "platform/imaging/codecs/TgaCodec.h"

#include <QByteArray>
#include <QTest>

#include <vector>

using kv::imaging::RawPicture;

using Pixels = std::vector<std::uint32_t>;
// Registers the pixel vector so a QTest column can carry each row's expected pixels.
Q_DECLARE_METATYPE(Pixels)

namespace {

void putWord(QByteArray &bytes, int at, int value)
{
    // Little-endian word: value 0x0102 at 8 puts 0x02 at 8 and 0x01 at 9. Only the low 16 bits are
    // kept, so 65534 fits and larger values wrap.
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    // Each value is cut to one byte, so 0xFF is stored as 255 and 256 would become 0.
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// A PCX header for a width x height picture of `bits` per pixel in `planes`.
QByteArray pcxHeader(int width, int height, int bits, int planes, int bytesPerLine, int encoding = 1)
{
    // 128 zero bytes, with only the fields the rows need set at their offsets; the refusal row
    // with 0x0B shows the first byte is what marks a PCX. Sides are stored as width-1 and height-1
    // because the area runs inclusively from its minimum, left at 0: a width of 3 stores 2.
    QByteArray header(128, '\0');
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = char(encoding);
    header[3] = char(bits);
    putWord(header, 8, width - 1);
    putWord(header, 10, height - 1);
    header[65] = char(planes);
    putWord(header, 66, bytesPerLine);
    return header;
}

QByteArray tgaHeader(int type, int width, int height, int bits, int descriptor, int mapLength = 0, int mapBits = 0,
                     int mapFirst = 0)
{
    // 18 bytes. Byte 1 flags a colour map only when the map has entries, so a mapped type given no
    // mapLength carries no palette, which a refusal row relies on.
    QByteArray header(18, '\0');
    header[1] = char(mapLength > 0 ? 1 : 0);
    header[2] = char(type);
    putWord(header, 3, mapFirst);
    putWord(header, 5, mapLength);
    header[7] = char(mapBits);
    // Unlike the PCX sides, width and height are stored whole, so a width of 0 can be written and
    // is refused as having no pixels.
    putWord(header, 12, width);
    putWord(header, 14, height);
    header[16] = char(bits);
    header[17] = char(descriptor);
    return header;
}

// Colours as 0xAARRGGBB with full alpha, the order the decoded pixels are compared in, as the
// 0x40010203 row shows.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000,
                        kWhite = 0xFFFFFFFF;

bool decode(bool pcx, const QByteArray &file, RawPicture &picture, std::string &why)
{
    // The bytes go with the file's length, so a reader can go only as far as the QByteArray holds.
    // On success `picture` is filled; on failure `why` carries the reason.
    const auto *data = reinterpret_cast<const std::uint8_t *>(file.constData());
    return pcx ? kv::imaging::decodePcx(data, std::size_t(file.size()), picture, why)
               : kv::imaging::decodeTga(data, std::size_t(file.size()), picture, why);
}

} // namespace

class TestPictureCodecs : public QObject
{
    Q_OBJECT

private slots:
    void readsKinds_data()
    {
        QTest::addColumn<bool>("pcx");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<Pixels>("pixels");

        // 24-bit: one line per plane (red, green, blue), lines padded to even.
        QTest::newRow("pcx 24-bit, runs and literals")
            << true
            << pcxHeader(3, 1, 8, 3, 4) + bytesOf({0xC1, 0xFF, 0, 0, 0, /**/ 0, 0xC1, 0xFF, 0, 0, /**/ 0xC2, 0, 0xC1, 0xFF, 0})
            << 3 << Pixels{kRed, kGreen, kBlue};
        // The fourth plane is alpha. Bytes 1, 2, 3 and 0x40, each line padded to two bytes with a
        // zero, give 0x40010203.
        QTest::newRow("pcx 32-bit keeps alpha")
            << true << pcxHeader(1, 1, 8, 4, 2) + bytesOf({1, 0, 2, 0, 3, 0, 0x40, 0}) << 1 << Pixels{0x40010203};
        // Width 9 takes two bytes a line, and a set bit is white. 0xA0 is 1010 0000, giving white,
        // black, white and five black, and the top bit of 0x80 makes the ninth pixel white.
        QTest::newRow("pcx black and white, bits from the left")
            << true << pcxHeader(9, 1, 1, 1, 2) + bytesOf({0xA0, 0x80}) << 9
            << Pixels{kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite};
        {
            // A 2 x 2 picture of one plane: indices 0 and 1, then 0xC2 with 2 for two pixels of
            // index 2, as the expected green pair shows.
            QByteArray file = pcxHeader(2, 2, 8, 1, 2) + bytesOf({0, 1, 0xC2, 2});
            QByteArray palette(768, '\0');
            palette[3] = char(0xFF);     // 1: red
            palette[6 + 1] = char(0xFF); // 2: green
            // The palette follows the data after the marker byte 0x0C, 256 entries of three bytes;
            // entry 0 stays black.
            QTest::newRow("pcx 256 colours, palette at the end")
                << true << file + char(0x0C) + palette << 2 << Pixels{kBlack, kRed, kGreen, kGreen};
        }
        {
            // Four planes of one bit: index bits from the lowest plane up.
            QByteArray file = pcxHeader(2, 1, 1, 4, 2);
            file[16 + 3 * 5] = char(0xFF); // 5: red
            file[16 + 3 * 10 + 2] = char(0xFF); // 10: blue
            file += bytesOf({0x80, 0, 0x40, 0, 0x80, 0, 0x40, 0});
            QTest::newRow("pcx 16 colours in four planes") << true << file << 2 << Pixels{kRed, kBlue};
        }
        // Encoding 0 takes bytes as they are, so 0xFF is read as a colour value; the six bytes
        // give one plane line each for red then green.
        QTest::newRow("pcx unencoded") << true << pcxHeader(2, 1, 8, 3, 2, 0) + bytesOf({0xFF, 0, 0, 0xFF, 0, 0})
                                       << 2 << Pixels{kRed, kGreen};

        // TGA stores blue, green, red, and with descriptor 0 the first stored row is the bottom
        // one. Blue therefore ends below, and the pixels, listed from the top, read red then blue.
        QTest::newRow("tga 24-bit from the bottom")
            << false << tgaHeader(2, 1, 2, 24, 0) + bytesOf({0xFF, 0, 0, /**/ 0, 0, 0xFF}) << 1 << Pixels{kRed, kBlue};
        // Bytes come as blue, green, red, alpha, giving 0x80010203. The descriptor declares alpha
        // bits here; in the next row, without them, the same 0x80 is ignored and the pixel is
        // opaque.
        QTest::newRow("tga 32-bit from the top, alpha kept")
            << false << tgaHeader(2, 1, 1, 32, 0x28) + bytesOf({3, 2, 1, 0x80}) << 1 << Pixels{0x80010203};
        QTest::newRow("tga 32-bit without alpha bits is opaque")
            << false << tgaHeader(2, 1, 1, 32, 0x20) + bytesOf({3, 2, 1, 0x80}) << 1 << Pixels{0xFF010203};
        // Little-endian words 0x7C00 and 0x001F: the top five of fifteen bits give full red, the
        // lowest five full blue.
        QTest::newRow("tga 16-bit five bits a colour")
            << false << tgaHeader(2, 2, 1, 16, 0x20) + bytesOf({0x00, 0x7C, 0x1F, 0x00}) << 2 << Pixels{kRed, kBlue};
        // 0x81 repeats the next pixel (green) twice, and 0x00 is a raw packet of one pixel (blue).
        // Stored as green, green, blue and read from the right, they become blue, green, green.
        QTest::newRow("tga run-length, runs and raw packets from the right")
            << false << tgaHeader(10, 3, 1, 24, 0x30) + bytesOf({0x81, 0, 0xFF, 0, 0x00, 0xFF, 0, 0}) << 3
            << Pixels{kBlue, kGreen, kGreen};
        // A single run packet: 0x82 repeats the grey byte 0x40 for three pixels.
        QTest::newRow("tga grey, run-length")
            << false << tgaHeader(11, 3, 1, 8, 0x20) + bytesOf({0x82, 0x40}) << 3
            << Pixels{0xFF404040, 0xFF404040, 0xFF404040};
        // The two palette entries are numbered 4 and 5: entry 4 red, entry 5 blue, in
        // blue-green-red byte order. Indices 5 then 4 give blue then red.
        QTest::newRow("tga colour-mapped, palette starting at 4")
            << false << tgaHeader(1, 2, 1, 8, 0x20, 2, 24, 4) + bytesOf({0, 0, 0xFF, 0xFF, 0, 0}) + bytesOf({5, 4}) << 2
            << Pixels{kBlue, kRed};
    }

    void readsKinds()
    {
        QFETCH(bool, pcx);
        QFETCH(QByteArray, file);
        QFETCH(int, width);
        QFETCH(Pixels, pixels);

        RawPicture picture;
        std::string why;
        QVERIFY2(decode(pcx, file, picture, why), why.c_str());
        QCOMPARE(picture.width, width);
        // Height comes from the expected count: 9 pixels at width 9 make one row.
        QCOMPARE(picture.height, int(pixels.size()) / width);
        QCOMPARE(picture.pixels, pixels);

        // What was read, written by our writer, reads back the same.
        const auto written = pcx ? kv::imaging::encodePcx(picture) : kv::imaging::encodeTga(picture);
        RawPicture again;
        QVERIFY2(pcx ? kv::imaging::decodePcx(written.data(), written.size(), again, why)
                     : kv::imaging::decodeTga(written.data(), written.size(), again, why),
                 why.c_str());
        QCOMPARE(again.width, picture.width);
        QCOMPARE(again.pixels, picture.pixels);
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<bool>("pcx");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("reason");

        // A 2 x 1 RGB header with two bytes a line, whose data needs 6 bytes. Most rows append at
        // least that much, so only the broken field can cause the refusal.
        const QByteArray rgb2x1 = pcxHeader(2, 1, 8, 3, 2);
        // Both this and the next row are shorter than the 128-byte header.
        QTest::newRow("pcx empty") << true << QByteArray() << "too short";
        QTest::newRow("pcx header cut short") << true << rgb2x1.left(100) << "too short";
        QTest::newRow("pcx wrong first byte") << true << QByteArray(1, 0x0B) + rgb2x1.mid(1) + QByteArray(6, 1)
                                              << "not a PCX";
        // Encoding 7 is neither 0 nor 1, the two values the readable rows use.
        QTest::newRow("pcx unknown encoding") << true << pcxHeader(2, 1, 8, 3, 2, 7) + QByteArray(6, 1) << "encoding";
        {
            QByteArray reversed = rgb2x1;
            putWord(reversed, 4, 5); // xMin past xMax
            QTest::newRow("pcx area reversed") << true << reversed + QByteArray(6, 1) << "no picture area";
        }
        // Five planes at two bytes a line need 10 data bytes, all present, so only the plane count
        // is at fault.
        QTest::newRow("pcx five planes") << true << pcxHeader(2, 1, 8, 5, 2) + QByteArray(10, 1) << "not supported";
        // Width 4 needs 4 bytes a line, but the header gives 2.
        QTest::newRow("pcx lines shorter than the width") << true << pcxHeader(4, 1, 8, 3, 2) + QByteArray(6, 1)
                                                          << "lines too short";
        // Sides of 65535 each; the two data bytes are never reached.
        QTest::newRow("pcx huge sides") << true << pcxHeader(65535, 65535, 8, 3, 65535) + bytesOf({0xFF, 0})
                                        << "too large";
        // Sides of 20000 pass on their own, but 20000 x 20000 pixels goes past the byte limit.
        QTest::newRow("pcx past the byte limit, within the side limit")
            << true << pcxHeader(20000, 20000, 8, 3, 20000) + bytesOf({0xFF, 0}) << "too large";
        // 3 of the 6 data bytes.
        QTest::newRow("pcx data cut short") << true << rgb2x1 + bytesOf({1, 2, 3}) << "cut short";
        // The file ends right after 0xC1, the byte that opens a run.
        QTest::newRow("pcx run count without its value") << true << rgb2x1 + bytesOf({1, 2, 3, 4, 5, 0xC1})
                                                         << "cut short";
        // A run of five then one of two makes seven bytes for a picture that holds six.
        QTest::newRow("pcx run past the end") << true << rgb2x1 + bytesOf({0xC5, 9, 0xC2, 9}) << "past the end";
        // 4000 x 4000 passes the size checks, so the refusal must come from the two data bytes
        // running out.
        QTest::newRow("pcx large picture, small file") << true << pcxHeader(4000, 4000, 8, 3, 4000) + bytesOf({0xFF, 0})
                                                       << "cut short";

        // One byte short of the 18-byte header.
        QTest::newRow("tga header cut short") << false << tgaHeader(2, 1, 1, 24, 0).left(17) << "too short";
        // Type 5 is not among the types the readable rows use: 1, 2, 10 and 11.
        QTest::newRow("tga unknown type") << false << tgaHeader(5, 1, 1, 24, 0) + QByteArray(3, 1) << "known type";
        QTest::newRow("tga true colour of 12 bits") << false << tgaHeader(2, 1, 1, 12, 0) + QByteArray(3, 1)
                                                    << "not supported";
        // Type 1 with mapLength 0 leaves the colour-map flag clear.
        QTest::newRow("tga mapped without a palette") << false << tgaHeader(1, 1, 1, 8, 0) + QByteArray(3, 1)
                                                      << "not supported";
        // One palette entry of 40 bits.
        QTest::newRow("tga palette entries of 40 bits") << false << tgaHeader(1, 1, 1, 8, 0, 1, 40) + QByteArray(6, 1)
                                                        << "unknown size";
        // Width 0, and nothing follows the header.
        QTest::newRow("tga no pixels") << false << tgaHeader(2, 0, 5, 24, 0) << "no pixels";
        QTest::newRow("tga huge sides") << false << tgaHeader(2, 65535, 65535, 24, 0) + QByteArray(3, 1)
                                        << "too large";
        // Four entries of three bytes need 12 bytes; 5 follow.
        QTest::newRow("tga palette cut short") << false << tgaHeader(1, 1, 1, 8, 0, 4, 24) + QByteArray(5, 0)
                                               << "cut short";
        // 2 x 2 pixels at three bytes each need 12 bytes; 11 follow.
        QTest::newRow("tga pixels cut short") << false << tgaHeader(2, 2, 2, 24, 0) + QByteArray(11, 1) << "cut short";
        // 0x82 asks for three pixels in a picture of two.
        QTest::newRow("tga run past the end") << false << tgaHeader(10, 2, 1, 24, 0) + bytesOf({0x82, 1, 2, 3})
                                              << "past the end";
        // Raw packet 0x02 carries three pixels, nine bytes, for a picture of two.
        QTest::newRow("tga raw packet past the end") << false << tgaHeader(10, 2, 1, 24, 0) + bytesOf({0x02}) +
                                                                    QByteArray(9, 1)
                                                     << "past the end";
        // Four pixels: the run 0x81 covers two, then the raw packet 0x01 needs two pixels of three
        // bytes, but only one byte follows.
        QTest::newRow("tga packets cut short") << false << tgaHeader(10, 4, 1, 24, 0) + bytesOf({0x81, 1, 2, 3, 0x01, 1})
                                               << "cut short";
        // 4000 x 4000 with a single packet: the data runs out long before the picture is full.
        QTest::newRow("tga large picture, small file") << false << tgaHeader(10, 4000, 4000, 24, 0) + bytesOf({0xFF, 1, 2, 3})
                                                       << "cut short";
        // The palette is numbered 4 and 5, so index 3 lies before it.
        QTest::newRow("tga index below the palette")
            << false << tgaHeader(1, 1, 1, 8, 0, 2, 24, 4) + QByteArray(6, 0) + bytesOf({3}) << "outside the palette";
        // The palette is numbered 0 and 1, so index 2 lies after it.
        QTest::newRow("tga index past the palette")
            << false << tgaHeader(1, 1, 1, 8, 0, 2, 24) + QByteArray(6, 0) + bytesOf({2}) << "outside the palette";
    }

    void refusesBrokenFiles()
    {
        QFETCH(bool, pcx);
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);

        RawPicture picture;
        picture.width = 7; // left as it was on failure
        std::string why;
        QVERIFY(!decode(pcx, file, picture, why));
        // The expected words are matched as a substring of `why`, so they may sit inside a longer
        // message.
        QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
        QCOMPARE(picture.width, 7);
        QVERIFY(picture.pixels.empty());
    }

    void writersRefuseEmptyPictures()
    {
        const RawPicture none;
        // The sides claim 2 x 2 but only one pixel is given, so a writer must check the count
        // against the sides, not just that pixels is non-empty.
        RawPicture inconsistent;
        inconsistent.width = 2;
        inconsistent.height = 2;
        inconsistent.pixels = {kRed};
        // The cast gives both addresses one type, const RawPicture *, which the braced list needs
        // to deduce an initializer_list.
        for (const RawPicture *picture : {&none, static_cast<const RawPicture *>(&inconsistent)}) {
            QVERIFY(kv::imaging::encodePcx(*picture).empty());
            QVERIFY(kv::imaging::encodeTga(*picture).empty());
            // Filled beforehand, so the check below shows that encodeGif empties its output when
            // it refuses.
            std::vector<std::uint8_t> gif{1, 2, 3};
            std::string why;
            QVERIFY(!kv::imaging::encodeGif(*picture, gif, why));
            QVERIFY(gif.empty());
            QVERIFY(!why.empty());
        }
    }
};

// Runs the test slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestPictureCodecs)
#include "tst_picturecodecs.moc"
