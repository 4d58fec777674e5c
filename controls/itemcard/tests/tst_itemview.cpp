// The item card as a host has it: made by libKVOItem.so through the control
// loader, driven by property and method names, its events caught by name.

#include "controls/api/ControlLoader.h"
#include "platform/ProgramNames.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

// Unpacks a number that holds red in its low byte, green in the next byte and blue in the third;
// the top byte is ignored. For example, 0x00C0E0F0 gives red F0, green E0 and blue C0, and
// 0x0000FF00 gives pure green.
QColor colourOf(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Calls the card's invokable lastError by its name, the same way a host does. If the card has no
// such method, qFatal ends the whole run instead of failing only one comparison.
int lastError(QObject &card)
{
    int number = -1;
    if (!QMetaObject::invokeMethod(&card, "lastError", Q_RETURN_ARG(int, number)))
        qFatal("the card has no lastError");
    return number;
}

// The property's value, an enumeration's as its number.
QVariant read(const QObject &card, const char *name)
{
    // Reads the property by name through the meta-object, so the card's declared type decides what
    // comes back.
    QVariant value = card.property(name);
    // An enumeration is turned into its number, so the data rows can compare against plain ints
    // whatever type the card declares.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return value.toInt();
    return value;
}

// Looks up a child by object name, at any depth, with findChild's default recursive search.
template <typename T>
T *named(QObject &card, const QString &name)
{
    auto *found = card.findChild<T *>(name);
    // A missing child is a layout error, not a wrong value, so it aborts the run with the name
    // that was asked for.
    if (!found)
        qFatal("the card has no %s", qPrintable(name));
    return found;
}

// How many pixels of `area` in the card's picture have the colour.
int pixelsOf(const QImage &picture, const QRect &area, const QColor &colour)
{
    int count = 0;
    // QRect::bottom() and right() are inclusive, so the loops use <= to visit every pixel of the
    // area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += picture.pixelColor(x, y) == colour;
    return count;
}

// Both the click test and the colour test use this point. The click test also checks that no child
// widget lies under it.
const QPoint kFreeSurface(300, 100); // right of the button, inside the card

} // namespace

// Loads the item card through the control loader and drives it only by property, method and signal
// names. Each *_data function supplies the rows for the test of the same name, and init and
// cleanup run around every row.
class TestItemView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void membersByName_data();
    void membersByName();
    void imageSizeMovesTheTextAndTheButton_data();
    void imageSizeMovesTheTextAndTheButton();
    void hostSizesTheCardInPixels_data();
    void hostSizesTheCardInPixels();
    void clicksRaiseTheirEvents_data();
    void clicksRaiseTheirEvents();
    void heldButtonColoursTheSurfaceNotThePicture();
    void pictureIsShownInTheArea();
    void pictureHandedOverIsShown();
    void namesAreShownAsText();
    void savedStateRoundTripByName();

private:
    // Returns an owning pointer to a new card, or an empty pointer if loading fails or the object
    // is not a QWidget.
    std::unique_ptr<QWidget> newCard();

    std::unique_ptr<controls::ControlLoader> m_loader;
    // A fresh scripted UI is made for each row, so answers or messages from one row never carry
    // into the next.
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Holds the JPEG written by pictureIsShownInTheArea; the directory is removed together with
    // the test object.
    QTemporaryDir m_dir;
};

void TestItemView::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    // The library folder comes from the KV_BIN_DIR environment variable and is passed on
    // unchanged, even when the variable is empty.
    m_loader = std::make_unique<controls::ControlLoader>(qEnvironmentVariable("KV_BIN_DIR"),
                                                         programs::controlLibraries());
}

void TestItemView::cleanup()
{
    // A row fails if the card left a scripted answer unused or put up any message, even when all
    // of its own comparisons passed.
    QVERIFY2(m_ui && !m_ui->unanswered(), "every scripted answer was used");
    QVERIFY2(m_ui->messages.isEmpty(), "the card shows no message");
    m_loader.reset();
    m_ui.reset();
}

std::unique_ptr<QWidget> TestItemView::newCard()
{
    // The result carries either an object or an error with a description.
    auto made = m_loader->create(programs::ItemViewControl);
    if (!made) {
        // The failure is only logged here; the caller's QVERIFY(card) is what fails the row.
        qWarning("%s", qPrintable(made.error().description));
        return {};
    }
    auto *widget = qobject_cast<QWidget *>(made.value().get());
    // If the cast fails, `made` still owns the object and destroys it on return.
    if (!widget)
        return {};
    // Ownership is released only after the cast has succeeded, so the returned unique_ptr becomes
    // the only owner.
    made.value().release();
    return std::unique_ptr<QWidget>(widget);
}

// One row per property write: the value set, the value read back, the expected lastError, the
// saved-state key announced by stateChanged (if any), and a label with its expected text.
void TestItemView::membersByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("reads");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("marks"); // the key of the saved state it marks, if any
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("shows"); // the child's text

    const QString none;
    QTest::newRow("ItemName") << QByteArray("ItemName") << QVariant(QStringLiteral("Walking shoe"))
                              << QVariant(QStringLiteral("Walking shoe")) << 0 << "ItemName" << "lblName"
                              << "Name    : Walking shoe";
    QTest::newRow("empty ItemName") << QByteArray("ItemName") << QVariant(QString()) << QVariant(QString()) << 0
                                    << "ItemName" << "lblName" << "Name    : ";
    QTest::newRow("PartNo") << QByteArray("PartNo") << QVariant(1042) << QVariant(1042) << 0 << "PartNo"
                            << "lblPartNo" << "Item No : 1042";
    QTest::newRow("Price") << QByteArray("Price") << QVariant(QStringLiteral("Rs 12.50"))
                           << QVariant(QStringLiteral("Rs 12.50")) << 0 << "Price" << "lblPrice"
                           << "Price     : Rs 12.50";
    // Code and ItemType announce a state change but have no label that shows them.
    QTest::newRow("Code") << QByteArray("Code") << QVariant(317) << QVariant(317) << 0 << "Code" << none << none;
    QTest::newRow("ItemType") << QByteArray("ItemType") << QVariant(2) << QVariant(2) << 0 << "ItemType" << none
                              << none;
    QTest::newRow("BackColor") << QByteArray("BackColor") << QVariant(0x00C0E0F0) << QVariant(0x00C0E0F0) << 0
                               << "BackColor" << none << none;
    // The card accepts a colour given as text; "255" reads back as the number 255.
    QTest::newRow("BackColor from text") << QByteArray("BackColor") << QVariant(QStringLiteral("255"))
                                         << QVariant(255) << 0 << "BackColor" << none << none;
    QTest::newRow("SelColor") << QByteArray("SelColor") << QVariant(0x00204080) << QVariant(0x00204080) << 0
                              << "SelColor" << none << none;
    QTest::newRow("OrderVisible") << QByteArray("OrderVisible") << QVariant(false) << QVariant(false) << 0 << none
                                  << none << none;
    QTest::newRow("Width") << QByteArray("Width") << QVariant(6000) << QVariant(6000) << 0 << none << none << none;
    // The write is refused with error 6, and Width keeps the new card's 5295 twips, which is 353
    // pixels × 15.
    QTest::newRow("Width above 16 bits") << QByteArray("Width") << QVariant(40000) << QVariant(5295) << 6 << none
                                         << none << none;
    QTest::newRow("Height") << QByteArray("Height") << QVariant(3000) << QVariant(3000) << 0 << none << none << none;
    QTest::newRow("ImageSize") << QByteArray("ImageSize") << QVariant(200) << QVariant(200) << 0 << none << none
                               << none;
    // The name kvoSmall is accepted in place of its number and reads back as 100.
    QTest::newRow("ImageSize by its name") << QByteArray("ImageSize") << QVariant(QStringLiteral("kvoSmall"))
                                           << QVariant(100) << 0 << none << none << none;
    // The previous size (a new card's 0) stays.
    QTest::newRow("ImageSize overflows") << QByteArray("ImageSize") << QVariant(3000) << QVariant(0) << 6 << none
                                         << none << none;
    // The file does not exist, so error 53 is expected, yet the property still reads back the path
    // and no state change is announced.
    QTest::newRow("FileName missing") << QByteArray("FileName") << QVariant(QStringLiteral("/nonexistent/a.jpg"))
                                      << QVariant(QStringLiteral("/nonexistent/a.jpg")) << 53 << none << none << none;
}

void TestItemView::membersByName()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, reads);
    QFETCH(int, error);
    QFETCH(QString, marks);
    QFETCH(QString, child);
    QFETCH(QString, shows);

    const auto card = newCard();
    QVERIFY(card);
    // The spy is attached by signal string, as a host would, and before the write, so the one
    // emission that the write causes is caught.
    QSignalSpy marked(card.get(), SIGNAL(stateChanged(QString)));
    // setProperty returns true even for values the card refuses, such as the overflow rows; a
    // refusal is seen only through lastError.
    QVERIFY(card->setProperty(name.constData(), value));
    QCOMPARE(lastError(*card), error);
    QCOMPARE(read(*card, name.constData()), reads);
    // Rows with an error (Width above 16 bits, FileName missing) expect no stateChanged.
    QCOMPARE(marked.size(), marks.isEmpty() ? 0 : 1);
    if (!marks.isEmpty())
        QCOMPARE(marked[0][0].toString(), marks);
    if (!child.isEmpty())
        QCOMPARE(named<QLabel>(*card, child)->text(), shows);
    if (name == "OrderVisible")
        QVERIFY(named<QPushButton>(*card, QStringLiteral("cmdOrder"))->isHidden());
    if (name == "Width" && !error)
        QCOMPARE(card->width(), 400);
}

// Each row sets the listed ImageSize values in turn. In every row, the text column starts at side
// + 28 and the card height is side + 16, e.g. 100 gives 128 and 116.
void TestItemView::imageSizeMovesTheTextAndTheButton_data()
{
    QTest::addColumn<QVariantList>("sizes"); // set in turn
    QTest::addColumn<int>("reads");          // ImageSize afterwards
    QTest::addColumn<int>("side");           // pixels
    QTest::addColumn<int>("textAt");
    QTest::addColumn<int>("height");

    QTest::newRow("small") << QVariantList{100} << 100 << 100 << 128 << 116;
    QTest::newRow("large") << QVariantList{200} << 200 << 200 << 228 << 216;
    QTest::newRow("large, then small") << QVariantList{200, 100} << 100 << 100 << 128 << 116;
    // 3000 is refused, so the earlier 200 stays along with its layout.
    QTest::newRow("large, then overflow") << QVariantList{200, 3000} << 200 << 200 << 228 << 216;
    // A negative size is refused in the same way; 100 stays.
    QTest::newRow("small, then negative") << QVariantList{100, -5} << 100 << 100 << 128 << 116;
}

void TestItemView::imageSizeMovesTheTextAndTheButton()
{
    QFETCH(QVariantList, sizes);
    QFETCH(int, reads);
    QFETCH(int, side);
    QFETCH(int, textAt);
    QFETCH(int, height);

    const auto card = newCard();
    QVERIFY(card);
    for (const QVariant &size : sizes)
        QVERIFY(card->setProperty("ImageSize", size));
    QCOMPARE(read(*card, "ImageSize"), QVariant(reads));
    // The picture area is always a square of the current side, placed at (8, 8).
    QCOMPARE(named<QWidget>(*card, QStringLiteral("Imagx"))->geometry(), QRect(8, 8, side, side));
    for (const char *name : {"lblName", "lblPartNo", "lblPrice", "cmdOrder"})
        QCOMPARE(named<QWidget>(*card, QString::fromLatin1(name))->x(), textAt);
    QCOMPARE(card->height(), height);
    // Height is reported in twips, 15 per pixel: 116 pixels read as 1740.
    QCOMPARE(card->property("Height").toInt(), height * 15);
    // The image size changes only the height; the width stays 353 pixels.
    QCOMPARE(card->width(), 353);
}

// The host resizes in pixels and reads back twips at 15 per pixel: 400 × 200 gives 6000 × 3000.
void TestItemView::hostSizesTheCardInPixels_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("width"); // twips read back
    QTest::addColumn<int>("height");

    QTest::newRow("hidden") << false << QSize(400, 200) << 6000 << 3000;
    QTest::newRow("shown") << true << QSize(400, 200) << 6000 << 3000;
    // 353 × 118 gives 5295 × 1770 by the same factor.
    QTest::newRow("same pixels keep the twips") << false << QSize(353, 118) << 5295 << 1770;
}

void TestItemView::hostSizesTheCardInPixels()
{
    QFETCH(bool, shown);
    QFETCH(QSize, pixels);
    QFETCH(int, width);
    QFETCH(int, height);

    const auto card = newCard();
    QVERIFY(card);
    // The shown row checks that the conversion does not depend on the card having been exposed on
    // screen.
    if (shown) {
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    }
    card->resize(pixels);
    QCOMPARE(read(*card, "Width"), QVariant(width));
    QCOMPARE(read(*card, "Height"), QVariant(height));
}

// An empty target means the card's own surface at kFreeSurface. Expected counts: ImageClick and
// Order emissions after one click or one double click.
void TestItemView::clicksRaiseTheirEvents_data()
{
    QTest::addColumn<QString>("target"); // a child, or the card's free surface
    QTest::addColumn<bool>("twice");     // a double click
    QTest::addColumn<int>("imageClicks");
    QTest::addColumn<int>("orders");

    QTest::newRow("picture") << "Imagx" << false << 1 << 0;
    QTest::newRow("free surface") << "" << false << 1 << 0;
    QTest::newRow("name") << "lblName" << false << 0 << 0;
    QTest::newRow("price") << "lblPrice" << false << 0 << 0;
    QTest::newRow("Order") << "cmdOrder" << false << 0 << 1;
    // A double click on the picture or on the surface still counts one ImageClick.
    QTest::newRow("picture twice") << "Imagx" << true << 1 << 0;
    QTest::newRow("free surface twice") << "" << true << 1 << 0;
    QTest::newRow("name twice") << "lblName" << true << 0 << 0;
}

void TestItemView::clicksRaiseTheirEvents()
{
    QFETCH(QString, target);
    QFETCH(bool, twice);
    QFETCH(int, imageClicks);
    QFETCH(int, orders);

    const auto card = newCard();
    QVERIFY(card);
    // Sets a known layout (side 100, text at x 128) and a name before showing, so the targets have
    // fixed positions.
    QVERIFY(card->setProperty("ImageSize", 100));
    QVERIFY(card->setProperty("ItemName", QStringLiteral("Walking shoe")));
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    QSignalSpy clicked(card.get(), SIGNAL(ImageClick()));
    QSignalSpy ordered(card.get(), SIGNAL(Order()));
    QWidget *clickedOn = target.isEmpty() ? card.get() : named<QWidget>(*card, target);
    const QPoint at = target.isEmpty() ? kFreeSurface : clickedOn->rect().center();
    // Checks that the point really hits the intended child, or no child for the surface, so a
    // wrong count cannot come from clicking the wrong widget.
    QVERIFY(card->childAt(clickedOn->mapTo(card.get(), at)) == (target.isEmpty() ? nullptr : clickedOn));
    // Through the window, as the window system delivers them: a double
    // click is a press, a release, a press that is also a double click, and
    // a release.
    const QPoint inWindow = clickedOn->mapTo(card.get(), at);
    if (twice)
        QTest::mouseDClick(card->windowHandle(), Qt::LeftButton, {}, inWindow);
    else
        QTest::mouseClick(card->windowHandle(), Qt::LeftButton, {}, inWindow);
    QCOMPARE(clicked.size(), imageClicks);
    QCOMPARE(ordered.size(), orders);
}

void TestItemView::heldButtonColoursTheSurfaceNotThePicture()
{
    const int back = 0x00C0E0F0;
    const int sel = 0x00204080;
    const auto card = newCard();
    QVERIFY(card);
    QVERIFY(card->setProperty("ImageSize", 100));
    QVERIFY(card->setProperty("BackColor", back));
    QVERIFY(card->setProperty("SelColor", sel));
    QVERIFY(card->setProperty("ItemName", QStringLiteral("Walking shoe")));
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    const QRect picture = named<QWidget>(*card, QStringLiteral("Imagx"))->geometry();
    const QRect name = named<QWidget>(*card, QStringLiteral("lblName"))->geometry();

    // Grabs the card and returns three colours: the surface at kFreeSurface, the centre of the
    // picture area, and white if more than half of the name label's pixels match the current
    // surface colour (black otherwise).
    const auto colours = [&] {
        const QImage shown = card->grab().toImage();
        return std::array{shown.pixelColor(kFreeSurface), shown.pixelColor(picture.center()),
                          // the label is transparent: its text covers little of it
                          QColor(pixelsOf(shown, name, shown.pixelColor(kFreeSurface)) * 2 > name.width() * name.height()
                                     ? Qt::white
                                     : Qt::black)};
    };
    QCOMPARE(colours(), (std::array{colourOf(back), colourOf(back), QColor(Qt::white)}));
    // A press with no release holds the button down, so the held state can be grabbed.
    QTest::mousePress(card.get(), Qt::LeftButton, {}, kFreeSurface);
    // While the button is held, only the surface takes SelColor; the picture area keeps BackColor,
    // and the label still lets the surface colour show through.
    QCOMPARE(colours(), (std::array{colourOf(sel), colourOf(back), QColor(Qt::white)}));
    QTest::mouseRelease(card.get(), Qt::LeftButton, {}, kFreeSurface);
    // Releasing the button restores BackColor.
    QCOMPARE(colours(), (std::array{colourOf(back), colourOf(back), QColor(Qt::white)}));
}

void TestItemView::pictureIsShownInTheArea()
{
    QImage blue(256, 192, QImage::Format_RGB32);
    blue.fill(QColor(20, 40, 220));
    const QString path = m_dir.filePath(QStringLiteral("thumb.jpg"));
    // JPEG compression shifts colour values, so the checks below use thresholds rather than exact
    // blue.
    QVERIFY(QImageWriter(path, "jpeg").write(blue));
    const int back = 0x0000FF00; // green

    const auto card = newCard();
    QVERIFY(card);
    QVERIFY(card->setProperty("ImageSize", 200));
    QVERIFY(card->setProperty("BackColor", back));
    QVERIFY(card->setProperty("FileName", path));
    QCOMPARE(lastError(*card), 0);
    // Deleting the file right away shows that the card has already loaded the picture and does not
    // read the file again when it draws.
    QVERIFY(QFile::remove(path)); // the host may delete it at once

    auto *area = named<QWidget>(*card, QStringLiteral("Imagx"));
    const QImage shown = area->grab().toImage();
    // 256 x 192 fitted into 200 x 200: 200 x 150, centred on the background.
    const QColor middle = shown.pixelColor(100, 100);
    QVERIFY2(middle.blue() > 180 && middle.red() < 60, qPrintable(middle.name()));
    // Scale 200/256 = 0.78125, so the height is 192 × 0.78125 = 150 and the margins are (200 −
    // 150)/2 = 25 rows. Rows 10 and 190 are background; row 30 is inside the picture.
    QCOMPARE(shown.pixelColor(100, 10), colourOf(back));
    QCOMPARE(shown.pixelColor(100, 190), colourOf(back));
    QVERIFY(shown.pixelColor(100, 30).blue() > 180);
}

// A host holding the thumbnail decoded already hands it over: shown fitted
// and centred; a null picture leaves the area empty.
void TestItemView::pictureHandedOverIsShown()
{
    QImage blue(256, 192, QImage::Format_RGB32);
    blue.fill(QColor(20, 40, 220));
    const int back = 0x0000FF00; // green
    const auto card = newCard();
    QVERIFY(card);
    QVERIFY(card->setProperty("ImageSize", 200));
    QVERIFY(card->setProperty("BackColor", back));
    QVERIFY(card->setProperty("Picture", blue));
    // The Picture property reads back already fitted to the area, not at 256 × 192.
    QCOMPARE(card->property("Picture").value<QImage>().size(), QSize(200, 150));
    auto *area = named<QWidget>(*card, QStringLiteral("Imagx"));
    QImage shown = area->grab().toImage();
    QVERIFY(shown.pixelColor(100, 100).blue() > 180);
    QCOMPARE(shown.pixelColor(100, 10), colourOf(back));
    // The small size fits it again.
    QVERIFY(card->setProperty("ImageSize", 100));
    // Changing the side to 100 fits the held picture again: 100 × 75.
    QCOMPARE(card->property("Picture").value<QImage>().size(), QSize(100, 75));

    // A null image clears the area, so its centre shows the background colour.
    QVERIFY(card->setProperty("Picture", QImage()));
    QVERIFY(card->property("Picture").value<QImage>().isNull());
    shown = area->grab().toImage();
    QCOMPARE(shown.pixelColor(50, 50), colourOf(back));
}

// Names and numbers come from a catalogue file: markup in them is text.
void TestItemView::namesAreShownAsText()
{
    const auto card = newCard();
    QVERIFY(card);
    QVERIFY(card->setProperty("ItemName", QStringLiteral("<img src=x><b>Spade</b>")));
    auto *name = named<QLabel>(*card, QStringLiteral("lblName"));
    // With plain text the tags are shown literally after the label's prefix, never interpreted.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), QStringLiteral("Name    : <img src=x><b>Spade</b>"));
    for (const char *label : {"lblPartNo", "lblPrice"})
        QCOMPARE(named<QLabel>(*card, QLatin1String(label))->textFormat(), Qt::PlainText);
}

void TestItemView::savedStateRoundTripByName()
{
    const auto card = newCard();
    QVERIFY(card);
    const std::pair<const char *, QVariant> values[] = {
        {"ImageSize", 200},
        {"ItemName", QStringLiteral("Walking shoe")},
        {"PartNo", QStringLiteral("WS-42")},
        {"Price", QStringLiteral("Rs 1,250.00")},
        {"Code", 317},
        {"ItemType", 2},
        {"BackColor", 0x00C0E0F0},
        {"SelColor", 0x00204080},
    };
    for (const auto &[name, value] : values)
        QVERIFY(card->setProperty(name, value));

    QVariantList saved;
    // saveState returns a list of [key, value] pairs, and only the keys are compared here.
    QVERIFY(QMetaObject::invokeMethod(card.get(), "saveState", Q_RETURN_ARG(QVariantList, saved)));
    QStringList keys;
    for (const QVariant &pair : saved)
        keys << pair.toList().value(0).toString();
    // The card fixes the key order, which differs from the order the values were set in.
    QCOMPARE(keys, (QStringList{QStringLiteral("ItemType"), QStringLiteral("ItemName"), QStringLiteral("Price"),
                                QStringLiteral("PartNo"), QStringLiteral("Code"), QStringLiteral("BackColor"),
                                QStringLiteral("SelColor"), QStringLiteral("ImageSize")}));

    const auto restored = newCard();
    QVERIFY(restored);
    bool taken = false;
    QVERIFY(QMetaObject::invokeMethod(restored.get(), "restoreState", Q_RETURN_ARG(bool, taken),
                                      Q_ARG(QVariantList, saved)));
    QVERIFY(taken);
    for (const auto &[name, value] : values)
        QCOMPARE(read(*restored, name), value);
    // The restored card shows its stored name, number and price, laid out large.
    QCOMPARE(named<QLabel>(*restored, QStringLiteral("lblName"))->text(), QStringLiteral("Name    : Walking shoe"));
    QCOMPARE(named<QLabel>(*restored, QStringLiteral("lblPartNo"))->text(), QStringLiteral("Item No : WS-42"));
    QCOMPARE(named<QLabel>(*restored, QStringLiteral("lblPrice"))->text(), QStringLiteral("Price     : Rs 1,250.00"));
    // x = 200 + 28, which shows that the restored ImageSize also redid the layout.
    QCOMPARE(named<QWidget>(*restored, QStringLiteral("cmdOrder"))->x(), 228);

    // A single pair with an ImageSize that overflows.
    const QVariantList broken{QVariant(QVariantList{QStringLiteral("ImageSize"), 3000})};
    QVERIFY(QMetaObject::invokeMethod(restored.get(), "restoreState", Q_RETURN_ARG(bool, taken),
                                      Q_ARG(QVariantList, broken)));
    // The list is refused as a whole, error 6 is set, and the earlier 200 stays.
    QVERIFY(!taken);
    QCOMPARE(lastError(*restored), 6);
    QCOMPARE(read(*restored, "ImageSize"), QVariant(200));
}

// TestItemView is declared in this .cpp, so the moc output must be included here.
QTEST_MAIN(TestItemView)
#include "tst_itemview.moc"
