#pragma once

// Everything an item card holds and shows, without its window: the values the
// host hands it, the three captions, the colours of its surface and of its
// picture area, its layout and its picture, and the saved state (the keys a
// host stores for a card it keeps). The widget sets its children from this
// and paints it.

#include "controls/itemcard/CardLayout.h"
#include "controls/itemcard/ShownPicture.h"
#include "platform/Result.h"
#include "platform/widgets/ColourValue.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace kv::itemcard {

// A card's saved state: keys and values in the order they are written. A key
// that is missing reads as its default.
using PropertyBag = std::vector<std::pair<QString, QVariant>>;

// A value as the card shows it in text: nothing for an empty value, True or
// False, numbers with "." whatever the locale; a null value is an error.
Result<QString> VariantText(const QVariant &value);
// A value as a whole number in [minimum, maximum], halves rounded to even;
// text is read as a number. Not a number: a type mismatch; out of range: an
// overflow.
Result<qint64> VariantWholeNumber(const QVariant &value, qint64 minimum, qint64 maximum);
// A colour value (Windows layout: red in the lowest byte) as a 32-bit value.
Result<int> VariantColour(const QVariant &value);
// Whether two values are the same for the saved state's defaults: numbers by
// value, text by text, an empty value only with an empty one.
bool SameValue(const QVariant &a, const QVariant &b);

// The captions of the three lines, as designed and with a value.
extern const QString kNameCaption;   // "Name    :"
extern const QString kPartNoCaption; // "Item No :"
extern const QString kPriceCaption;  // "Price     :"

class CardState
{
public:
    // A new card: the initial values, the design layout, no image size, and
    // painted once.
    CardState();

    const QVariant &fileName() const { return m_fileName; }
    const QVariant &itemType() const { return m_itemType; }
    const QVariant &itemName() const { return m_itemName; }
    const QVariant &price() const { return m_price; }
    const QVariant &partNo() const { return m_partNo; }
    const QVariant &code() const { return m_code; }
    int backColor() const { return m_backColor; }
    int selColor() const { return m_selColor; }

    // Each stores the value first; a failure later on (a value that cannot
    // be shown as text, a file that holds no picture) leaves it stored.
    Result<void> setFileName(const QVariant &value);
    // A picture the host decoded itself; FileName is left as it was.
    void setPicture(const QImage &picture);
    void setItemType(const QVariant &value) { m_itemType = value; }
    Result<void> setItemName(const QVariant &value);
    Result<void> setPrice(const QVariant &value);
    Result<void> setPartNo(const QVariant &value);
    void setCode(const QVariant &value) { m_code = value; }
    // Both repaint.
    void setBackColor(int value);
    void setSelColor(int value);

    CardLayout &layout() { return m_layout; }
    const CardLayout &layout() const { return m_layout; }
    int imageSize() const { return m_layout.imageSize(); }
    // Lays the card out and fits the picture into the new area.
    Result<void> setImageSize(int size);

    const QString &nameCaption() const { return m_nameCaption; }
    const QString &partNoCaption() const { return m_partNoCaption; }
    const QString &priceCaption() const { return m_priceCaption; }
    const ShownPicture &picture() const { return m_picture; }

    // Colour values of the card's surface (behind the transparent labels)
    // and of the picture area around the picture.
    int surfaceColour() const { return m_surfaceColour; }
    int pictureColour() const { return m_pictureColour; }
    // A repaint: the surface takes BackColor, the picture area the surface's.
    void paint();
    // A mouse button held down on the card's free surface shows SelColor
    // there, not in the picture area; releasing it repaints.
    void pressSurface();
    void releaseSurface();

    PropertyBag save() const;
    // Reads the image size first and lays the card out for it, then the
    // values, then repaints and shows the stored name, number and price in
    // the captions (a key missing from the bag leaves its caption as it
    // was). The picture file is not read: the host names it again.
    // Stops at the first value that cannot be taken, with what came before
    // it taken.
    Result<void> restore(const PropertyBag &bag);

private:
    QVariant m_fileName{0};
    QVariant m_itemType{0};
    QVariant m_itemName{0};
    QVariant m_price{QString()};
    QVariant m_partNo{0};
    QVariant m_code{0};
    int m_backColor = 0;
    int m_selColor = 0;
    CardLayout m_layout;
    ShownPicture m_picture;
    QString m_nameCaption;
    QString m_partNoCaption;
    QString m_priceCaption;
    int m_surfaceColour = 0;
    int m_pictureColour = 0;
};

} // namespace kv::itemcard
