// What an item card holds and shows, without a window: captions, colours,
// the picture decoded at the size shown, and the saved state.

#include "controls/itemcard/CardState.h"
#include "platform/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <utility>

using namespace kv;
using namespace kv::itemcard;

// Registers PropertyBag so the data columns below can hold saved states as QVariants.
Q_DECLARE_METATYPE(kv::itemcard::PropertyBag)

namespace {

using Pair = std::pair<QString, QVariant>;

// A picture of `size` in one colour, with a lighter square in its middle
// so that scaling shows.
QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size, const char *format, QColor colour)
{
    // Format_RGB32 carries no alpha, so JPEG and PNG files are written from the same opaque
    // pixels.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The lighter square begins a third of the way in and spans a fifth of each side; for 256 ×
    // 192 it covers 85–136 by 64–102, which contains the file's centre, 128, 96.
    QPainter(&image).fillRect(QRect(QPoint(size.width() / 3, size.height() / 3), size / 5), colour.lighter());
    const QString path = dir.filePath(name);
    // qFatal ends the whole run, since every check on the picture depends on the file.
    if (!QImageWriter(path, format).write(image))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Tests CardState with no widget; m_dir gathers every file written and removes them when the test
// object is destroyed.
class TestCardState : public QObject
{
    Q_OBJECT

private slots:
    void newCard();
    void captionsShowTheValue_data();
    void captionsShowTheValue();
    void valuesConvert_data();
    void valuesConvert();
    void heldButtonShowsSelColorOnTheSurfaceOnly();
    void pictureIsDecodedAtTheSizeShown_data();
    void pictureIsDecodedAtTheSizeShown();
    void pictureThatCannotBeShown_data();
    void pictureThatCannotBeShown();
    void savedStateRoundTrip_data();
    void savedStateRoundTrip();
    void savedStateThatCannotBeTaken_data();
    void savedStateThatCannotBeTaken();

private:
    QTemporaryDir m_dir;
};

void TestCardState::newCard()
{
    const CardState card;
    // A new card's file and item names are the integer 0 and its price an empty string; these are
    // the defaults save() leaves out.
    QCOMPARE(card.fileName(), QVariant(0));
    QCOMPARE(card.itemName(), QVariant(0));
    QCOMPARE(card.price(), QVariant(QString()));
    QCOMPARE(card.imageSize(), 0);
    // These bare captions, ending at the colon, are what a new card shows even though its name is
    // the integer 0.
    QCOMPARE(card.nameCaption(), QStringLiteral("Name    :"));
    QCOMPARE(card.partNoCaption(), QStringLiteral("Item No :"));
    QCOMPARE(card.priceCaption(), QStringLiteral("Price     :"));
    QVERIFY(card.picture().image().isNull());
    // Only the image size differs from what a host assumes for a missing key.
    QCOMPARE(card.save(), (PropertyBag{Pair{QStringLiteral("ImageSize"), 0}}));
}

void TestCardState::captionsShowTheValue_data()
{
    QTest::addColumn<int>("line"); // 0 name, 1 item number, 2 price
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("error");

    QTest::newRow("name") << 0 << QVariant(QStringLiteral("Walking shoe")) << "Name    : Walking shoe" << 0;
    QTest::newRow("empty name") << 0 << QVariant(QString()) << "Name    : " << 0;
    // An empty QVariant shows like an empty string, with the space after the colon kept.
    QTest::newRow("no value") << 0 << QVariant() << "Name    : " << 0;
    QTest::newRow("number") << 1 << QVariant(1042) << "Item No : 1042" << 0;
    QTest::newRow("text number") << 1 << QVariant(QStringLiteral("A-7")) << "Item No : A-7" << 0;
    QTest::newRow("price text") << 2 << QVariant(QStringLiteral("Rs 1,250.00")) << "Price     : Rs 1,250.00" << 0;
    // A double shows in its short form, 12.5.
    QTest::newRow("fraction") << 2 << QVariant(12.5) << "Price     : 12.5" << 0;
    // A boolean shows capitalised, as True.
    QTest::newRow("boolean") << 0 << QVariant(true) << "Name    : True" << 0;
    // A QVariant holding nullptr, unlike an empty one, cannot be shown: the caption stays bare,
    // without the trailing space.
    QTest::newRow("null keeps the caption") << 0 << QVariant::fromValue(nullptr) << "Name    :" << ErrInvalidUseOfNull;
}

void TestCardState::captionsShowTheValue()
{
    QFETCH(int, line);
    QFETCH(QVariant, value);
    QFETCH(QString, caption);
    QFETCH(int, error);

    CardState card;
    // The same nested choice picks the setter, the caption and the stored value, so each row
    // checks one line.
    const auto set = line == 0 ? card.setItemName(value) : line == 1 ? card.setPartNo(value) : card.setPrice(value);
    QCOMPARE(set.error().number, error);
    const QString shown = line == 0 ? card.nameCaption() : line == 1 ? card.partNoCaption() : card.priceCaption();
    QCOMPARE(shown, caption);
    // The value is stored even when it cannot be shown.
    const QVariant stored = line == 0 ? card.itemName() : line == 1 ? card.partNo() : card.price();
    QCOMPARE(stored, value);
}

void TestCardState::valuesConvert_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("colour");

    QTest::newRow("whole") << QVariant(0x00FF8040) << 0 << 0x00FF8040;
    QTest::newRow("text") << QVariant(QStringLiteral(" 255 ")) << 0 << 255;
    // Fractions round half to even: 2.5 becomes 2 and 3.5 becomes 4.
    QTest::newRow("half to even down") << QVariant(2.5) << 0 << 2;
    QTest::newRow("half to even up") << QVariant(3.5) << 0 << 4;
    // true converts as the whole number -1.
    QTest::newRow("true") << QVariant(true) << 0 << -1;
    // An empty QVariant gives 0 without error.
    QTest::newRow("empty") << QVariant() << 0 << 0;
    // 2 to the 32nd does not fit in 32 bits.
    QTest::newRow("too large") << QVariant(qint64(1) << 32) << ErrOverflow << 0;
    QTest::newRow("not a number") << QVariant(QStringLiteral("red")) << ErrTypeMismatch << 0;
    QTest::newRow("null") << QVariant::fromValue(nullptr) << ErrInvalidUseOfNull << 0;
}

void TestCardState::valuesConvert()
{
    QFETCH(QVariant, value);
    QFETCH(int, error);
    QFETCH(int, colour);

    const auto converted = VariantColour(value);
    QCOMPARE(converted.error().number, error);
    // A failed conversion's value is not read.
    if (!error)
        QCOMPARE(converted.value(), colour);
}

void TestCardState::heldButtonShowsSelColorOnTheSurfaceOnly()
{
    const int back = 0x00C0E0F0; // Windows layout: red in the lowest byte
    const int sel = 0x00204080;
    // 0x00C0E0F0 thus reads as red F0, green E0, blue C0.
    QCOMPARE(ColourOfValue(back), QColor(0xF0, 0xE0, 0xC0));

    CardState card;
    card.setBackColor(back);
    card.setSelColor(sel);
    // The picture area's colour follows BackColor alone; only the surface takes SelColor while
    // pressed.
    QCOMPARE((std::pair{card.surfaceColour(), card.pictureColour()}), (std::pair{back, back}));
    card.pressSurface();
    QCOMPARE((std::pair{card.surfaceColour(), card.pictureColour()}), (std::pair{sel, back}));
    card.releaseSurface();
    QCOMPARE((std::pair{card.surfaceColour(), card.pictureColour()}), (std::pair{back, back}));
}

void TestCardState::pictureIsDecodedAtTheSizeShown_data()
{
    QTest::addColumn<QSize>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("size"); // image size when the file is named; -1: none set
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("later"); // image size set afterwards
    QTest::addColumn<QSize>("refitted");
    QTest::addColumn<QString>("meanwhile"); // what the host does with the file before that

    // 256 × 192 fitted into 100 keeps its proportions: 100 × 75, since 192 × 100 / 256 = 75; at
    // 200 it is 200 × 150.
    QTest::newRow("thumbnail, small then large")
        << QSize(256, 192) << QByteArray("jpeg") << 100 << QSize(100, 75) << 200 << QSize(200, 150) << "keeps";
    QTest::newRow("upright thumbnail, large then small")
        << QSize(192, 256) << QByteArray("jpeg") << 200 << QSize(150, 200) << 100 << QSize(75, 100) << "keeps";
    // A picture smaller than the area is scaled up to fill it.
    QTest::newRow("small picture grows to fit")
        << QSize(40, 40) << QByteArray("png") << 100 << QSize(100, 100) << 200 << QSize(200, 200) << "keeps";
    // With no size set, the design layout's 100-pixel area applies: 256 × 128 shows as 100 × 50.
    QTest::newRow("named before the size is set")
        << QSize(256, 128) << QByteArray("jpeg") << -1 << QSize(100, 50) << 200 << QSize(200, 100) << "keeps";
    // Size 0 leaves the area without a side: the file is still read, but image() is null, whose
    // size is 0 × 0.
    QTest::newRow("named while the area has no size")
        << QSize(256, 128) << QByteArray("jpeg") << 0 << QSize(0, 0) << 100 << QSize(100, 50) << "keeps";
    // The refit must work from the picture held, as the file is gone.
    QTest::newRow("file deleted")
        << QSize(256, 192) << QByteArray("jpeg") << 100 << QSize(100, 75) << 200 << QSize(200, 150) << "deletes";
    // The refit must keep the red picture already held rather than read the blue one now at the
    // same path.
    QTest::newRow("file replaced by another picture")
        << QSize(256, 192) << QByteArray("png") << 200 << QSize(200, 150) << 100 << QSize(100, 75) << "replaces";
}

void TestCardState::pictureIsDecodedAtTheSizeShown()
{
    QFETCH(QSize, file);
    QFETCH(QByteArray, format);
    QFETCH(int, size);
    QFETCH(QSize, shown);
    QFETCH(int, later);
    QFETCH(QSize, refitted);
    QFETCH(QString, meanwhile);

    // A file per row, named by its data tag and format, so no row reads another's picture.
    const QString name = QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('.') + QString::fromLatin1(format);
    const QString path = writePicture(m_dir, name, file, format.constData(), QColor(200, 40, 40));

    CardState card;
    if (size >= 0)
        QVERIFY(card.setImageSize(size));
    const auto loaded = card.setFileName(path);
    QVERIFY2(loaded, qPrintable(loaded.error().description));
    QCOMPARE(card.picture().image().size(), shown);

    if (meanwhile == QLatin1String("deletes"))
        QVERIFY(QFile::remove(path));
    else if (meanwhile == QLatin1String("replaces"))
        writePicture(m_dir, name, file, format.constData(), QColor(20, 40, 200));
    // Changing the size refits the picture held; setFileName is not called again.
    QVERIFY(card.setImageSize(later));
    QCOMPARE(card.picture().image().size(), refitted);
    // The card shows the picture it was given, whatever became of the file.
    QVERIFY(card.picture().image().pixelColor(refitted.width() / 2, refitted.height() / 2).red() > 150);
    if (meanwhile == QLatin1String("keeps")) {
        // Decoded again from the file: as sharp as a card named at that size.
        CardState direct;
        QVERIFY(direct.setImageSize(later));
        QVERIFY(direct.setFileName(path));
        QCOMPARE(card.picture().image(), direct.picture().image());
    }

    // An empty name clears the picture and is stored as an empty string, not the default 0.
    QVERIFY(card.setFileName(QString()));
    QVERIFY(card.picture().image().isNull());
    QCOMPARE(card.fileName(), QVariant(QString()));
}

void TestCardState::pictureThatCannotBeShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("error");

    QTest::newRow("missing") << "missing.jpg" << QByteArray() << int(ErrFileMissing);
    QTest::newRow("not a picture") << "notes.jpg" << QByteArray("just text\n") << ErrInvalidPicture;
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal.
    QTest::newRow("cut short") << "short.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << ErrInvalidPicture;
    // A folder exists but is not a regular file, so it is refused before any attempt to open it.
    QTest::newRow("a folder") << "folder" << QByteArray() << int(ErrFileAccess);
}

void TestCardState::pictureThatCannotBeShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);

    const QString path = m_dir.filePath(name);
    if (name == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A good picture goes in first, so the failure can be seen to clear it rather than keep it.
    const QString good = writePicture(m_dir, QStringLiteral("good.png"), QSize(50, 50), "png", Qt::gray);

    CardState card;
    QVERIFY(card.setImageSize(100));
    QVERIFY(card.setFileName(good));
    const auto loaded = card.setFileName(path);
    QCOMPARE(loaded.error().number, error);
    // The error text names the path with native separators.
    QVERIFY2(loaded.error().description.contains(QDir::toNativeSeparators(path)), qPrintable(loaded.error().description));
    // The name is stored; the area shows no picture rather than the last one.
    QCOMPARE(card.fileName(), QVariant(path));
    QVERIFY(card.picture().image().isNull());
}

void TestCardState::savedStateRoundTrip_data()
{
    QTest::addColumn<PropertyBag>("values"); // set through the members, in this order
    QTest::addColumn<PropertyBag>("saved");
    QTest::addColumn<QStringList>("captions"); // of the restored card

    const auto key = [](const char *name) { return QString::fromLatin1(name); };
    // Saving uses the card's own key order, not the order of setting: ItemType first, then
    // ItemName, Price, PartNo; ImageSize 100 is left out, being what a missing key reads as.
    QTest::newRow("an item at the small size")
        << PropertyBag{{key("ImageSize"), 100},
                       {key("ItemName"), QStringLiteral("Walking shoe")},
                       {key("PartNo"), QStringLiteral("WS-42")},
                       {key("Price"), QStringLiteral("Rs 1,250.00")},
                       {key("Code"), 317},
                       {key("ItemType"), 2},
                       {key("BackColor"), 0x00C0E0F0},
                       {key("SelColor"), 0x00204080}}
        << PropertyBag{{key("ItemType"), 2},
                       {key("ItemName"), QStringLiteral("Walking shoe")},
                       {key("Price"), QStringLiteral("Rs 1,250.00")},
                       {key("PartNo"), QStringLiteral("WS-42")},
                       {key("Code"), 317},
                       {key("BackColor"), 0x00C0E0F0},
                       {key("SelColor"), 0x00204080}}
        << QStringList{QStringLiteral("Name    : Walking shoe"), QStringLiteral("Item No : WS-42"), QStringLiteral("Price     : Rs 1,250.00")};
    // Numbers stay numbers: PartNo 7.5 stays a double, and Price 0 is saved because it differs
    // from the empty-string default; ImageSize 200 comes last.
    QTest::newRow("a large card of numbers")
        << PropertyBag{{key("ImageSize"), 200}, {key("ItemName"), 12}, {key("PartNo"), 7.5}, {key("Price"), 0}}
        << PropertyBag{{key("ItemName"), 12}, {key("Price"), 0}, {key("PartNo"), 7.5}, {key("ImageSize"), 200}}
        << QStringList{QStringLiteral("Name    : 12"), QStringLiteral("Item No : 7.5"), QStringLiteral("Price     : 0")};
    // Every value equals its default, Code 0.0 included, so nothing is saved and the restored
    // captions stay bare.
    QTest::newRow("defaults written out are left out")
        << PropertyBag{{key("ImageSize"), 100}, {key("ItemName"), 0}, {key("Price"), QString()}, {key("Code"), 0.0}}
        << PropertyBag{} << QStringList{QStringLiteral("Name    :"), QStringLiteral("Item No :"), QStringLiteral("Price     :")};
}

void TestCardState::savedStateRoundTrip()
{
    QFETCH(PropertyBag, values);
    QFETCH(PropertyBag, saved);
    QFETCH(QStringList, captions);

    CardState card;
    for (const auto &[name, value] : values) {
        // A default Result<void> is success, so the members that return nothing (Code, ItemType,
        // the colours) pass the check below.
        Result<void> set;
        if (name == QLatin1String("ImageSize"))
            set = card.setImageSize(value.toInt());
        else if (name == QLatin1String("ItemName"))
            set = card.setItemName(value);
        else if (name == QLatin1String("PartNo"))
            set = card.setPartNo(value);
        else if (name == QLatin1String("Price"))
            set = card.setPrice(value);
        else if (name == QLatin1String("Code"))
            card.setCode(value);
        else if (name == QLatin1String("ItemType"))
            card.setItemType(value);
        else if (name == QLatin1String("BackColor"))
            card.setBackColor(value.toInt());
        else if (name == QLatin1String("SelColor"))
            card.setSelColor(value.toInt());
        QVERIFY2(set, qPrintable(name));
    }
    QCOMPARE(card.save(), saved);

    CardState restored;
    // The saved list is taken back as it is; saving the restored card must give the same list.
    const auto taken = restored.restore(card.save());
    QVERIFY2(taken, qPrintable(taken.error().description));
    QCOMPARE(restored.save(), card.save());
    // Equal geometry shows that the restored image size, or the 100 a missing one reads as, lays
    // the card out alike.
    QCOMPARE(restored.layout().geometry(), card.layout().geometry());
    QCOMPARE((std::array{restored.itemName(), restored.partNo(), restored.price(), restored.code(), restored.itemType()}),
             (std::array{card.itemName(), card.partNo(), card.price(), card.code(), card.itemType()}));
    // A restored card starts unpressed, with surface and picture both in BackColor.
    QCOMPARE((std::pair{restored.surfaceColour(), restored.pictureColour()}), (std::pair{card.backColor(), card.backColor()}));
    // A restored card shows the name, number and price stored for it.
    QCOMPARE((QStringList{restored.nameCaption(), restored.partNoCaption(), restored.priceCaption()}), captions);
}

void TestCardState::savedStateThatCannotBeTaken_data()
{
    QTest::addColumn<PropertyBag>("saved");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("imageSize"); // after the failure
    QTest::addColumn<QVariant>("itemName");

    const auto key = [](const char *name) { return QString::fromLatin1(name); };
    const QVariant shoe(QStringLiteral("Shoe"));
    // A bad ImageSize fails before anything is taken: the name stays 0 and the 200 set beforehand
    // remains.
    QTest::newRow("image size overflows")
        << PropertyBag{{key("ItemName"), shoe}, {key("ImageSize"), 3000}} << ErrOverflow << 200 << QVariant(0);
    QTest::newRow("image size is no number")
        << PropertyBag{{key("ItemName"), shoe}, {key("ImageSize"), QStringLiteral("big")}} << ErrTypeMismatch << 200
        << QVariant(0);
    // A bad colour fails after the other keys were taken: the name is set and the missing
    // ImageSize has become 100.
    QTest::newRow("colour is no number")
        << PropertyBag{{key("ItemName"), shoe}, {key("BackColor"), QStringLiteral("red")}} << ErrTypeMismatch << 100
        << shoe;
}

void TestCardState::savedStateThatCannotBeTaken()
{
    QFETCH(PropertyBag, saved);
    QFETCH(int, error);
    QFETCH(int, imageSize);
    QFETCH(QVariant, itemName);

    CardState card;
    // Starting at 200 tells a size left untouched from one restored to its default of 100.
    QVERIFY(card.setImageSize(200));
    const auto taken = card.restore(saved);
    QCOMPARE(taken.error().number, error);
    QCOMPARE(card.imageSize(), imageSize);
    QCOMPARE(card.itemName(), itemName);
}

int main(int argc, char *argv[])
{
    // Pictures are decoded through QtGui's image plugins.
    QGuiApplication app(argc, argv);
    TestCardState test;
    // qExec gets the arguments, so a single slot or data row can be chosen from the command line.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cardstate.moc"
