#include "viewer/browse/CardArea.h"

#include "platform/widgets/Twips.h"
#include "viewer/logic/ItemCards.h"

#include <QIcon>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kv::viewer {

namespace {

// Cards kept beyond each edge of the viewport, so a small scroll shows cards
// already filled.
constexpr int kMarginRows = 1;

} // namespace

CardArea::CardArea(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(true);
    clearCards();
}

CardArea::~CardArea() = default;

void CardArea::setEvents(RowEvent order, RowEvent imageClick)
{
    m_onOrder = std::move(order);
    m_onImageClick = std::move(imageClick);
}

qint64 CardArea::scrollHeightPixels() const
{
    return pixelsOfTwips(double(m_column.scrollHeight()));
}

void CardArea::clearCards()
{
    for (QWidget *card : std::as_const(m_shown)) {
        card->hide();
        m_free.push_back(card);
    }
    m_shown.clear();
    m_unread.clear();
    m_model = nullptr;
    m_column = CardColumnFor(twipsOfPixels(viewport()->width()), CardHeightFor(m_look.imageSize), 0);
    updateScrollRange();
    verticalScrollBar()->setValue(0);
}

void CardArea::setCards(itemlist::ItemListModel *model, qint64 count, const CardLook &look, const Progress &progress)
{
    clearCards();
    m_model = model;
    m_look = look;
    // The template card's left, width and height: 100 from the area's left,
    // 600 narrower than it, as high as the picture size makes a card.
    m_column = CardColumnFor(twipsOfPixels(viewport()->width()), CardHeightFor(look.imageSize), model ? count : 0);
    // A card made for another size or colour is made again to this look.
    for (QWidget *card : m_free) {
        card->setProperty("ImageSize", look.imageSize);
        card->setProperty("BackColor", int(look.backColour));
        card->setProperty("SelColor", int(look.selColour));
        card->setProperty("OrderVisible", look.orderVisible);
    }
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    // Rows are read and their thumbnails decoded a screen at a time: the
    // first screen costs only its own cards.
    if (model) {
        const int cardPixels = std::max(pixelsOfTwips(m_column.cardHeight), 1);
        const int screen = viewport()->height() / cardPixels + 1 + 2 * kMarginRows;
        model->setCacheLimits(kCardCacheRows, screen);
    }
    place(progress);
}

void CardArea::setCount(qint64 count)
{
    if (!m_model)
        return;
    m_column.count = std::max<qint64>(count, 0);
    updateScrollRange();
    place();
}

void CardArea::updateScrollRange()
{
    const qint64 total = scrollHeightPixels();
    const int view = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::max<qint64>(total - view, 0)));
    bar->setPageStep(std::max(view, 1));
    bar->setSingleStep(std::max(pixelsOfTwips(m_column.cardHeight) / 4, 1));
}

qint64 CardArea::codeOf(qint64 row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return 0;
    const auto *entry = m_model->at(int(row));
    return entry ? entry->code : 0;
}

void CardArea::scrollToRow(qint64 row)
{
    verticalScrollBar()->setValue(int(pixelsOfTwips(double(m_column.topOf(row)))));
}

void CardArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The cards keep the width the template took when they were listed, as
    // the design's cards do; the scrollable height follows the viewport.
    updateScrollRange();
    place();
}

void CardArea::scrollContentsBy(int, int)
{
    place();
}

QWidget *CardArea::takeCard()
{
    if (!m_free.empty()) {
        QWidget *card = m_free.back();
        m_free.pop_back();
        return card;
    }
    if (!m_factory)
        return nullptr;
    QWidget *card = m_factory();
    if (!card)
        return nullptr;
    card->setParent(viewport());
    card->setProperty("ImageSize", m_look.imageSize);
    card->setProperty("BackColor", int(m_look.backColour));
    card->setProperty("SelColor", int(m_look.selColour));
    card->setProperty("OrderVisible", m_look.orderVisible);
    connect(card, SIGNAL(Order()), this, SLOT(cardOrdered()));
    connect(card, SIGNAL(ImageClick()), this, SLOT(cardImageClicked()));
    m_pool.emplace_back(card);
    return card;
}

bool CardArea::fill(QWidget *card, qint64 row)
{
    // Rows past those listed so far: their pages are read now.
    while (row >= m_model->rowCount() && m_model->canFetchMore({}))
        m_model->fetchMore({});
    QString name, partNo, price;
    QImage picture;
    qint64 code = 0;
    // A row past the list (its reading ended at a failed page) or whose
    // values could not be read has no card: an empty card would stand for
    // an item without a name or a price. A name read before a failure may
    // outlive the price and picture read with it, which the cache let go.
    QVariant text, values;
    if (row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(int(row));
        // The text first: it reads the neighbourhood's rows with their pictures.
        text = index.data(Qt::DisplayRole);
        name = text.toString();
        values = index.data(itemlist::ItemListModel::kDetailsRole);
        const CardDetails details = DetailsOf(values.toList());
        partNo = details.partNo;
        price = details.price;
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (!icon.isNull() && !icon.availableSizes().isEmpty())
            picture = icon.pixmap(icon.availableSizes().constFirst()).toImage();
        code = m_model->at(int(row))->code;
    }
    card->setProperty("ItemName", name);
    card->setProperty("PartNo", partNo);
    card->setProperty("Price", price);
    card->setProperty("Code", code);
    card->setProperty("Picture", picture);
    return text.isValid() && values.isValid();
}

void CardArea::place(const Progress &progress)
{
    const qint64 scrollTop = verticalScrollBar()->value();
    const int cardPixels = pixelsOfTwips(m_column.cardHeight);
    const int firstTop = pixelsOfTwips(CardColumn::kFirstTop);
    const RowRange range = m_model ? RowsInView(scrollTop, viewport()->height(), firstTop, cardPixels,
                                                m_column.count, kMarginRows)
                                   : RowRange{};
    // Cards that left the view are free for the rows coming into it.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (range.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_free.push_back(it.value());
        m_unread.remove(it.key());
        it = m_shown.erase(it);
    }
    const int left = pixelsOfTwips(m_column.left);
    const int width = std::max(pixelsOfTwips(m_column.width), 1);
    int done = 0;
    const int total = int(range.size());
    for (qint64 row = range.first; row <= range.last; ++row) {
        QWidget *card = m_shown.value(row);
        if (!card) {
            card = takeCard();
            if (!card)
                break;
            // A card without values stays with its row, hidden, so the row
            // is not asked for again at every scroll.
            if (fill(card, row))
                m_unread.remove(row);
            else
                m_unread.insert(row);
            m_shown.insert(row, card);
            if (progress)
                progress(++done, total);
        }
        const qint64 top = pixelsOfTwips(double(m_column.topOf(row))) - scrollTop;
        card->setGeometry(left, int(top), width, cardPixels);
        card->setVisible(!m_unread.contains(row));
    }
}

qint64 CardArea::rowOfCard(QObject *card) const
{
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (it.value() == card)
            return it.key();
    return -1;
}

void CardArea::cardOrdered()
{
    const qint64 row = rowOfCard(sender());
    if (row >= 0 && m_onOrder)
        m_onOrder(row);
}

void CardArea::cardImageClicked()
{
    const qint64 row = rowOfCard(sender());
    if (row >= 0 && m_onImageClick)
        m_onImageClick(row);
}

} // namespace kv::viewer
