/*
 * Builds the item card widget over a CardState: a picture area, three caption labels and an Order
 * button, placed from the layout's twips. Each setter passes its value to the state and copies the
 * result into the children. The outcome goes to m_error through report, and only a success emits
 * stateChanged with the saved-state key. Presses on the free surface show SelColor until release,
 * while the picture area and the captions accept their own presses so these never reach the card.
 * saveState and restoreState carry the state as a list of [key, value] lists.
 */
#include "controls/itemcard/ItemView.h"

#include "platform/text/ShownText.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace kv::itemcard {

// The picture display area "Imagx": the picture fitted and centred on the
// area's background colour. A click on it is the card's ImageClick; a button
// held on it does not colour the card.
class PictureArea : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    void showPicture(const QImage &picture, const QColor &background)
    {
        m_picture = picture;
        m_background = background;
        // update schedules a repaint, so several calls before the next paint draw only once.
        update();
    }
    const QImage &picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        if (m_picture.isNull())
            return;
        // Scaled to fit while keeping its shape: a 200 x 100 image in a 100 x 100 area is drawn at
        // 100 x 50, at y 25.
        const QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }
    // Accepting the press keeps it from reaching the card, whose own press handler would colour
    // the surface.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // The second press of a double click makes no second click.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        event->accept();
        m_secondOfDouble = true;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        const bool second = std::exchange(m_secondOfDouble, false);
        // Only a left button released inside the area counts, so dragging off the area cancels the
        // click.
        if (!second && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit clicked();
    }

private:
    QImage m_picture;
    QColor m_background;
    bool m_secondOfDouble = false;
};

namespace {

// A caption: a click on it is its own and reaches neither the card's
// surface nor its events.
class CaptionLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Accepted events stop here instead of passing on to the parent ItemView.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

// One font for every caption of every card: a list of many cards makes it once.
const QFont &captionFont()
{
    // The lambda runs on the first call only; later calls return the same font.
    static const QFont font = [] {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setStyleHint(QFont::SansSerif);
        f.setBold(true);
        f.setPointSizeF(8.25);
        return f;
    }();
    return font;
}

QLabel *makeCaption(QWidget *card, const char *name, const QString &text)
{
    auto *label = new CaptionLabel(kv::text::ShownLine(text), card);
    label->setObjectName(QLatin1String(name));
    label->setFont(captionFont());
    // Names and numbers come from the catalogue file: shown as the text they
    // are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false); // the card's colour shows behind it
    // Sizes the label to its text; placeChildren only moves labels, so this call and showCaptions
    // are what set their size.
    label->adjustSize();
    return label;
}

} // namespace

ItemView::ItemView(QWidget *parent) : QWidget(parent)
{
    m_picture = new PictureArea(this);
    m_picture->setObjectName(QStringLiteral("Imagx"));
    m_picture->setFocusPolicy(Qt::TabFocus);
    m_name = makeCaption(this, "lblName", m_state.nameCaption());
    m_partNo = makeCaption(this, "lblPartNo", m_state.partNoCaption());
    m_price = makeCaption(this, "lblPrice", m_state.priceCaption());
    m_order = new QPushButton(QStringLiteral("Order"), this);
    m_order->setObjectName(QStringLiteral("cmdOrder"));
    // Tab moves from the button to the picture, then up through price, part number and name.
    setTabOrder(m_order, m_picture);
    setTabOrder(m_picture, m_price);
    setTabOrder(m_price, m_partNo);
    setTabOrder(m_partNo, m_name);

    connect(m_order, &QPushButton::clicked, this, &ItemView::Order);
    connect(m_picture, &PictureArea::clicked, this, &ItemView::ImageClick);

    // Children are placed before the resize, so the resize event that hands the pixel size back to
    // the layout finds the design size already in pixels and keeps the exact twips.
    placeChildren();
    resize(m_state.layout().pixelSize());
    showColours();
}

ItemView::~ItemView() = default;

bool ItemView::report(const Result<void> &outcome) const
{
    // Every call overwrites the last error with this outcome's, so a success replaces an earlier
    // failure.
    m_error = outcome.error();
    return outcome.ok();
}

bool ItemView::changed(const Result<void> &outcome, const QString &key)
{
    if (!report(outcome))
        return false;
    // Emitted only on success, even though a failed setter has still stored its value in the
    // state.
    emit stateChanged(key);
    return true;
}

bool ItemView::orderVisible() const
{
    // isHidden reads the button's own flag, so this stays true while the whole card is hidden,
    // unlike isVisible.
    return !m_order->isHidden();
}

void ItemView::setOrderVisible(bool visible)
{
    m_order->setVisible(visible);
}

int ItemView::cardWidth()
{
    // A hidden widget gets its resize events only when it is shown.
    m_state.layout().adoptPixelSize(width(), height());
    const auto twips = m_state.layout().width();
    // Turns the Result<int> into a Result<void> so report records its error; the caller gets 0 on
    // failure.
    report(twips ? Result<void>() : Result<void>(twips.error()));
    return twips ? twips.value() : 0;
}

bool ItemView::setCardWidth(int twips)
{
    if (!report(m_state.layout().setWidth(twips)))
        return false;
    // The resize feeds back through resizeEvent, which keeps these twips because the new pixel
    // size is their rounding.
    resize(m_state.layout().pixelSize());
    return true;
}

int ItemView::cardHeight()
{
    m_state.layout().adoptPixelSize(width(), height());
    const auto twips = m_state.layout().height();
    report(twips ? Result<void>() : Result<void>(twips.error()));
    return twips ? twips.value() : 0;
}

bool ItemView::setCardHeight(int twips)
{
    if (!report(m_state.layout().setHeight(twips)))
        return false;
    resize(m_state.layout().pixelSize());
    return true;
}

bool ItemView::setFileName(const QVariant &value)
{
    const auto loaded = m_state.setFileName(value);
    // Shown even when the load failed, so the area shows whatever the state holds after the
    // failure.
    m_picture->showPicture(m_state.picture().image(), ColourOfValue(m_state.pictureColour()));
    return changed(loaded, QStringLiteral("FileName"));
}

void ItemView::setPicture(const QImage &picture)
{
    m_state.setPicture(picture);
    // Emits no stateChanged, because the saved FileName has not changed.
    m_picture->showPicture(m_state.picture().image(), ColourOfValue(m_state.pictureColour()));
}

void ItemView::setItemType(const QVariant &value)
{
    m_state.setItemType(value);
    // An empty Result is a success, so setters like this one always emit stateChanged.
    changed({}, QStringLiteral("ItemType"));
}

bool ItemView::setItemName(const QVariant &value)
{
    const auto shown = m_state.setItemName(value);
    showCaptions();
    return changed(shown, QStringLiteral("ItemName"));
}

bool ItemView::setPrice(const QVariant &value)
{
    const auto shown = m_state.setPrice(value);
    showCaptions();
    return changed(shown, QStringLiteral("Price"));
}

bool ItemView::setPartNo(const QVariant &value)
{
    const auto shown = m_state.setPartNo(value);
    showCaptions();
    return changed(shown, QStringLiteral("PartNo"));
}

void ItemView::setCode(const QVariant &value)
{
    m_state.setCode(value);
    changed({}, QStringLiteral("Code"));
}

void ItemView::setBackColor(int value)
{
    m_state.setBackColor(value);
    changed({}, QStringLiteral("BackColor"));
    // The state has already repainted; this passes the new colours on to the picture area and the
    // surface.
    showColours();
}

void ItemView::setSelColor(int value)
{
    m_state.setSelColor(value);
    changed({}, QStringLiteral("SelColor"));
    showColours();
}

bool ItemView::setImageSize(kvoImageSize size)
{
    if (!report(m_state.setImageSize(int(size))))
        return false;
    // Nothing moves when the size is rejected; on success the children move before the card
    // resizes, and the picture is then redrawn at the new area size.
    placeChildren();
    resize(m_state.layout().pixelSize());
    m_picture->showPicture(m_state.picture().image(), ColourOfValue(m_state.pictureColour()));
    return true;
}

QVariantList ItemView::saveState() const
{
    QVariantList state;
    for (const auto &[key, value] : m_state.save())
        state.append(QVariant(QVariantList{key, value}));
    return state;
}

bool ItemView::restoreState(const QVariantList &state)
{
    PropertyBag bag;
    for (const QVariant &entry : state) {
        const QVariantList pair = entry.toList();
        // A malformed entry fails before anything is restored, so the card stays as it was.
        if (pair.size() != 2 || pair[0].metaType().id() != QMetaType::QString)
            return report(Error{ErrTypeMismatch, QStringLiteral("A saved state holds [key, value] pairs.")});
        bag.emplace_back(pair[0].toString(), pair[1]);
    }
    const auto restored = m_state.restore(bag);
    // Runs even when restore failed, because the values taken before the failure are already in
    // the state.
    placeChildren();
    resize(m_state.layout().pixelSize());
    showCaptions();
    showColours();
    return report(restored);
}

void ItemView::placeChildren()
{
    const CardGeometry &g = m_state.layout().geometry();
    m_picture->setGeometry(twipsToPixels(g.picture));
    const std::pair<QLabel *, const TwipRect *> labels[] = {{m_name, &g.name}, {m_partNo, &g.partNo}, {m_price, &g.price}};
    for (const auto &[label, at] : labels)
        label->move(pixelsOfTwips(at->left), pixelsOfTwips(at->top));
    m_order->setGeometry(twipsToPixels(g.order));
}

void ItemView::showCaptions()
{
    const std::pair<QLabel *, const QString *> labels[] = {
        {m_name, &m_state.nameCaption()}, {m_partNo, &m_state.partNoCaption()}, {m_price, &m_state.priceCaption()}};
    for (const auto &[label, text] : labels) {
        const QString shown = kv::text::ShownLine(*text);
        // Unchanged captions are not reset, so their size is not recomputed.
        if (label->text() != shown) {
            label->setText(shown);
            label->adjustSize();
        }
    }
}

void ItemView::showColours()
{
    m_picture->showPicture(m_state.picture().image(), ColourOfValue(m_state.pictureColour()));
    update();
}

void ItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the surface is painted here; the transparent captions show it, and the picture area
    // paints itself.
    painter.fillRect(rect(), ColourOfValue(m_state.surfaceColour()));
}

void ItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize by the host becomes the card's size in twips, unless it already matches the current
    // size.
    m_state.layout().adoptPixelSize(width(), height());
}

void ItemView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Marks a press that began on the card itself, so the release below acts only after one.
    m_held = true;
    m_state.pressSurface();
    update();
}

void ItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Held like any press, but its release makes no second click.
    mousePressEvent(event);
    m_secondOfDouble = true;
}

void ItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_held)
        return;
    m_held = false;
    const bool second = std::exchange(m_secondOfDouble, false);
    // Restores BackColor on the surface whether or not the release is inside the card.
    m_state.releaseSurface();
    showColours();
    // A left click on the free surface also emits ImageClick, as a click on the picture area does.
    if (!second && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit ImageClick();
}

} // namespace kv::itemcard

#include "ItemView.moc"
