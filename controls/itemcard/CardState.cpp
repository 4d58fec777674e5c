/*
 * Turns the loosely typed values a host hands an item card into text, whole numbers and colours,
 * and keeps the card's values, captions, colours, layout and picture together. kindOf sorts a
 * QVariant into a few kinds, and VariantText, VariantWholeNumber and SameValue switch on that
 * kind; each conversion fails with one of the card's numbered errors. CardState's setters store
 * the value first and then rebuild the matching caption or repaint. save writes only the values
 * that differ from the defaults, and restore reads the same defaults back in place of missing
 * keys.
 */
#include "controls/itemcard/CardState.h"

#include "catalogue-db/Numbers.h"

#include <QLocale>
#include <QMetaType>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace kv::itemcard {

const QString kNameCaption = QStringLiteral("Name    :");
const QString kPartNoCaption = QStringLiteral("Item No :");
const QString kPriceCaption = QStringLiteral("Price     :");

namespace {

const QString kFileNameKey = QStringLiteral("FileName");
const QString kItemTypeKey = QStringLiteral("ItemType");
const QString kItemNameKey = QStringLiteral("ItemName");
const QString kPriceKey = QStringLiteral("Price");
const QString kPartNoKey = QStringLiteral("PartNo");
const QString kCodeKey = QStringLiteral("Code");
const QString kBackColorKey = QStringLiteral("BackColor");
const QString kSelColorKey = QStringLiteral("SelColor");
const QString kImageSizeKey = QStringLiteral("ImageSize");
constexpr int kDefaultImageSize = 100;

enum class Kind { Empty, Null, Boolean, Whole, Fraction, Text, Other };

Kind kindOf(const QVariant &value)
{
    if (!value.isValid())
        return Kind::Empty;
    // A valid variant holding an unlisted type, such as a date, is Other; VariantText still tries
    // a string conversion for it, but VariantWholeNumber does not.
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Fraction;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

bool isNumber(Kind kind)
{
    return kind == Kind::Boolean || kind == Kind::Whole || kind == Kind::Fraction;
}

Error typeMismatch()
{
    return Error{ErrTypeMismatch, QStringLiteral("Type mismatch")};
}

Error invalidUseOfNull()
{
    return Error{ErrInvalidUseOfNull, QStringLiteral("Invalid use of Null")};
}

// A Boolean counts as -1 for True, as the card's hosts have always read it.
double numberOf(const QVariant &value, Kind kind)
{
    return kind == Kind::Boolean ? (value.toBool() ? -1.0 : 0.0) : value.toDouble();
}

Result<qint64> wholeFromDouble(double value, qint64 minimum, qint64 maximum)
{
    // The range is widened by a half on each side so a value that could round into range passes;
    // infinities and NaN are rejected before any conversion.
    if (!std::isfinite(value) || value < double(minimum) - 0.5 || value > double(maximum) + 0.5)
        return overflowError();
    // Halves can still round out of range: 32767.5 passes the first test but rounds to the even
    // 32768, which this test rejects as an overflow, while 32766.5 gives 32766.
    const qint64 whole = RoundHalfEven(value);
    if (whole < minimum || whole > maximum)
        return overflowError();
    return whole;
}

Result<QString> captioned(const QString &caption, const QVariant &value)
{
    auto text = VariantText(value);
    if (!text)
        return text.error();
    // An empty value yields the caption with a trailing space, unlike the bare caption a new card
    // starts with.
    return QString(caption + QLatin1Char(' ') + text.value());
}

QVariant readKey(const PropertyBag &bag, const QString &key, const QVariant &fallback)
{
    // With a duplicated key the first entry wins.
    for (const auto &[name, value] : bag) {
        if (name == key)
            return value;
    }
    return fallback;
}

bool hasKey(const PropertyBag &bag, const QString &key)
{
    return std::any_of(bag.begin(), bag.end(), [&key](const auto &entry) { return entry.first == key; });
}

} // namespace

Result<QString> VariantText(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Empty:
        return QString();
    case Kind::Null:
        return invalidUseOfNull();
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Fraction:
        return FormatNumber(value.toDouble());
    case Kind::Whole:
    case Kind::Text:
        return value.toString();
    case Kind::Other:
        break;
    }
    // Other types, such as a date, are shown through Qt's own string conversion when one exists.
    if (value.canConvert<QString>())
        return value.toString();
    return typeMismatch();
}

Result<qint64> VariantWholeNumber(const QVariant &value, qint64 minimum, qint64 maximum)
{
    const Kind kind = kindOf(value);
    switch (kind) {
    case Kind::Empty:
        // An empty value counts as 0 and still has to pass the range test.
        return wholeFromDouble(0, minimum, maximum);
    case Kind::Null:
        return invalidUseOfNull();
    case Kind::Whole: {
        // A 64-bit unsigned value above the signed maximum is refused here, so it is never read
        // through toLongLong.
        if (value.metaType().id() == QMetaType::ULongLong
            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return overflowError();
        const qint64 whole = value.toLongLong();
        if (whole < minimum || whole > maximum)
            return overflowError();
        return whole;
    }
    case Kind::Boolean:
    case Kind::Fraction:
        // True becomes -1 before the range test, so a range starting at 0 rejects it as an
        // overflow.
        return wholeFromDouble(numberOf(value, kind), minimum, maximum);
    case Kind::Text: {
        bool ok = false;
        // Text is read in the C locale after trimming, so " 12.5 " gives 12 after rounding, and
        // "abc" or an empty string is a type mismatch.
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            return typeMismatch();
        return wholeFromDouble(number, minimum, maximum);
    }
    case Kind::Other:
        break;
    }
    return typeMismatch();
}

Result<int> VariantColour(const QVariant &value)
{
    // Any whole number in the signed 32-bit range is accepted; 4294967295 held as an unsigned
    // value is an overflow rather than being wrapped.
    auto number = VariantWholeNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!number)
        return number.error();
    return int(number.value());
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // Empty equals only empty, so an empty value never matches the 0 or empty-string defaults and
    // is always saved.
    if (ka == Kind::Empty || kb == Kind::Empty)
        return ka == kb;
    // Numbers compare by value across types, so True equals -1 and False equals 0 or 0.0.
    if (isNumber(ka) && isNumber(kb))
        return numberOf(a, ka) == numberOf(b, kb);
    if (ka == Kind::Text && kb == Kind::Text)
        return a.toString() == b.toString();
    // Text never equals a number, so "0" differs from 0, and a null value differs from everything,
    // another null included.
    return false;
}

CardState::CardState()
    : m_nameCaption(kNameCaption), m_partNoCaption(kPartNoCaption), m_priceCaption(kPriceCaption)
{
    // Sets the surface and picture colours from the initial BackColor.
    paint();
}

Result<void> CardState::setFileName(const QVariant &value)
{
    m_fileName = value;
    auto path = VariantText(value);
    if (!path) {
        // A file name that cannot be read as text also clears the shown picture.
        m_picture.clear();
        return path.error();
    }
    // The picture is loaded to fit the current picture side; a later setImageSize refits it.
    return m_picture.load(path.value(), m_layout.pictureSide());
}

void CardState::setPicture(const QImage &picture)
{
    m_picture.show(picture, m_layout.pictureSide());
}

Result<void> CardState::setItemName(const QVariant &value)
{
    m_itemName = value;
    auto caption = captioned(kNameCaption, value);
    if (!caption)
        return caption.error();
    m_nameCaption = caption.value();
    return {};
}

Result<void> CardState::setPrice(const QVariant &value)
{
    m_price = value;
    auto caption = captioned(kPriceCaption, value);
    if (!caption)
        return caption.error();
    m_priceCaption = caption.value();
    return {};
}

Result<void> CardState::setPartNo(const QVariant &value)
{
    m_partNo = value;
    auto caption = captioned(kPartNoCaption, value);
    if (!caption)
        return caption.error();
    m_partNoCaption = caption.value();
    return {};
}

void CardState::setBackColor(int value)
{
    m_backColor = value;
    paint();
}

void CardState::setSelColor(int value)
{
    m_selColor = value;
    paint();
}

Result<void> CardState::setImageSize(int size)
{
    // A rejected size leaves both the layout and the picture as they were.
    if (auto laid = m_layout.setImageSize(size); !laid)
        return laid;
    m_picture.fit(m_layout.pictureSide());
    return {};
}

void CardState::paint()
{
    m_surfaceColour = m_backColor;
    // The picture area takes the surface's colour here but not in pressSurface, which is why a
    // held button colours only the surface.
    m_pictureColour = m_surfaceColour;
}

void CardState::pressSurface()
{
    m_surfaceColour = m_selColor;
}

void CardState::releaseSurface()
{
    m_surfaceColour = m_backColor;
    paint();
}

PropertyBag CardState::save() const
{
    PropertyBag bag;
    const auto put = [&bag](const QString &key, const QVariant &value, const QVariant &fallback) {
        if (!SameValue(value, fallback))
            bag.emplace_back(key, value);
    };
    // Each fallback must match the one restore passes to readKey for the same key, or an omitted
    // value would come back different.
    put(kFileNameKey, m_fileName, 0);
    put(kItemTypeKey, m_itemType, 0);
    put(kItemNameKey, m_itemName, 0);
    put(kPriceKey, m_price, QString());
    put(kPartNoKey, m_partNo, 0);
    put(kCodeKey, m_code, 0);
    put(kBackColorKey, m_backColor, 0);
    put(kSelColorKey, m_selColor, 0);
    put(kImageSizeKey, imageSize(), kDefaultImageSize);
    return bag;
}

Result<void> CardState::restore(const PropertyBag &bag)
{
    // A missing ImageSize reads as the default 100, not a new card's 0, so restoring an empty bag
    // lays the card out for a 100-pixel picture.
    const auto size = VariantWholeNumber(readKey(bag, kImageSizeKey, kDefaultImageSize),
                                         std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!size)
        return size.error();
    if (auto laid = setImageSize(int(size.value())); !laid)
        return laid;

    // These values are taken as stored, without checks; only the colours below and the captions
    // can fail.
    m_fileName = readKey(bag, kFileNameKey, 0);
    m_itemType = readKey(bag, kItemTypeKey, 0);
    m_itemName = readKey(bag, kItemNameKey, 0);
    m_price = readKey(bag, kPriceKey, QString());
    m_partNo = readKey(bag, kPartNoKey, 0);
    m_code = readKey(bag, kCodeKey, 0);
    const auto back = VariantColour(readKey(bag, kBackColorKey, 0));
    if (!back)
        return back.error();
    m_backColor = back.value();
    // If BackColor fails, the function returns before SelColor is read, so the previous SelColor
    // stays and there is no repaint.
    const auto sel = VariantColour(readKey(bag, kSelColorKey, 0));
    if (!sel)
        return sel.error();
    m_selColor = sel.value();
    paint();

    // The captions show the values stored for the card; one that was not
    // stored keeps its caption. The picture waits for the host to name its
    // file again, since a card's file is often gone by then.
    for (auto [caption, label, key, value] :
         {std::tuple{&m_nameCaption, &kNameCaption, &kItemNameKey, &m_itemName},
          std::tuple{&m_partNoCaption, &kPartNoCaption, &kPartNoKey, &m_partNo},
          std::tuple{&m_priceCaption, &kPriceCaption, &kPriceKey, &m_price}}) {
        // Missing keys are skipped, so a caption can disagree with its value, which was reset to
        // its fallback above.
        if (!hasKey(bag, *key))
            continue;
        // A stored null value fails here after all values and colours are taken, with the earlier
        // captions already updated.
        auto text = captioned(*label, *value);
        if (!text)
            return text.error();
        *caption = text.value();
    }
    return {};
}

} // namespace kv::itemcard
