#pragma once

// The item card "KVOItem.ItemView": one item's picture beside its name, item
// number and price, with an Order button. The viewer's item list makes one per
// item and drives it by property name; the card holds no database access and
// shows only what it is handed. Its state and layout live in CardState; this
// widget places its children from there and paints.
//
// A member that fails (an overflowing ImageSize, a picture file that cannot
// be shown, a value that cannot be shown as text) returns normally and leaves
// its error in lastError() and lastErrorText(); every member that can fail
// sets them, to no error when it succeeds.

#include "controls/itemcard/CardState.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kv::itemcard {

class PictureArea;

class ItemView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool OrderVisible READ orderVisible WRITE setOrderVisible)
    Q_PROPERTY(int Width READ cardWidth WRITE setCardWidth)
    Q_PROPERTY(int Height READ cardHeight WRITE setCardHeight)
    Q_PROPERTY(QVariant FileName READ fileName WRITE setFileName)
    // The picture itself, for a host that holds it decoded already (a long
    // list filling the cards it shows from its cache of thumbnails); a null
    // picture shows the empty picture area.
    Q_PROPERTY(QImage Picture READ picture WRITE setPicture)
    Q_PROPERTY(QVariant ItemType READ itemType WRITE setItemType)
    Q_PROPERTY(QVariant ItemName READ itemName WRITE setItemName)
    Q_PROPERTY(QVariant Price READ price WRITE setPrice)
    Q_PROPERTY(QVariant PartNo READ partNo WRITE setPartNo)
    Q_PROPERTY(QVariant Code READ code WRITE setCode)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int SelColor READ selColor WRITE setSelColor)
    Q_PROPERTY(kvoImageSize ImageSize READ imageSize WRITE setImageSize)

public:
    // The kind of row a card shows; stored for the host, never used.
    enum ItemType : int { Catalog = 0, Category = 1, Item = 2 };
    Q_ENUM(ItemType)
    enum kvoImageSize : int { kvoSmall = 100, kvoLarge = 200 };
    Q_ENUM(kvoImageSize)

    explicit ItemView(QWidget *parent = nullptr);
    ~ItemView() override;

    bool orderVisible() const;
    void setOrderVisible(bool visible);
    // Twips, of the size the widget has (a host may size it in pixels);
    // reading a size beyond 16 bits is an overflow (0 returned).
    int cardWidth();
    bool setCardWidth(int twips);
    int cardHeight();
    bool setCardHeight(int twips);
    QVariant fileName() const { return m_state.fileName(); }
    bool setFileName(const QVariant &value);
    QImage picture() const { return m_state.picture().image(); }
    void setPicture(const QImage &picture);
    QVariant itemType() const { return m_state.itemType(); }
    void setItemType(const QVariant &value);
    QVariant itemName() const { return m_state.itemName(); }
    bool setItemName(const QVariant &value);
    QVariant price() const { return m_state.price(); }
    bool setPrice(const QVariant &value);
    QVariant partNo() const { return m_state.partNo(); }
    bool setPartNo(const QVariant &value);
    QVariant code() const { return m_state.code(); }
    void setCode(const QVariant &value);
    int backColor() const { return m_state.backColor(); }
    void setBackColor(int value);
    int selColor() const { return m_state.selColor(); }
    void setSelColor(int value);
    kvoImageSize imageSize() const { return kvoImageSize(m_state.imageSize()); }
    bool setImageSize(kvoImageSize size);

    // The saved state as [key, value] pairs in the order written, values
    // equal to their defaults left out.
    Q_INVOKABLE QVariantList saveState() const;
    // Takes a saved state (missing keys read as their defaults).
    Q_INVOKABLE bool restoreState(const QVariantList &state);

    Q_INVOKABLE int lastError() const { return m_error.number; }
    Q_INVOKABLE QString lastErrorText() const { return m_error.description; }

    const CardState &state() const { return m_state; }

signals:
    void Order();
    void ImageClick();
    // The value `key` of the saved state changed: a host keeping the card's
    // state saves it again.
    void stateChanged(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool report(const Result<void> &outcome) const;
    bool changed(const Result<void> &outcome, const QString &key);
    void placeChildren();
    void showCaptions();
    void showColours();

    CardState m_state;
    PictureArea *m_picture = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_partNo = nullptr;
    QLabel *m_price = nullptr;
    QPushButton *m_order = nullptr;
    bool m_held = false;
    bool m_secondOfDouble = false;
    mutable Error m_error;
};

} // namespace kv::itemcard
