#pragma once

// The item area: a scrolling area whose scrollable height is the height of
// all the category's cards, touching one another, while only the cards in
// and near the viewport exist. Scrolling moves them, and a card that leaves
// the view is filled again for a row coming into it, so a category of
// 100,000 items holds a screen's worth of card widgets. The cards are made
// by the item card control library and filled from the shared item list
// model (ItemListModel), whose cache holds their decoded thumbnails.
//
// QAbstractScrollArea rather than QScrollArea: a widget may be at most
// 16,777,215 pixels high, less than 100,000 large cards need, so the cards
// are placed in the viewport by hand.

#include "catalogue-db/ItemListModel.h"
#include "viewer/logic/MainLayout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace kv::viewer {

// How the cards of a category look, all alike.
struct CardLook {
    int imageSize = 200;  // kvoSmall 100, kvoLarge 200
    qint64 backColour = 0;
    qint64 selColour = 0;
    bool orderVisible = false;
};

class CardArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Makes a card (the control library's "KVOItem.ItemView"); null when it
    // cannot, which the factory has reported.
    using CardFactory = std::function<QWidget *()>;
    // The row of a card whose event fired.
    using RowEvent = std::function<void(qint64 row)>;
    // Each card of the first screen as it is filled: how many, of how many.
    using Progress = std::function<void(int done, int total)>;

    explicit CardArea(QWidget *parent = nullptr);
    ~CardArea() override;

    void setCardFactory(CardFactory factory) { m_factory = std::move(factory); }
    void setEvents(RowEvent order, RowEvent imageClick);

    // The cards of `count` rows of `model`, the first screen filled now.
    void setCards(itemlist::ItemListModel *model, qint64 count, const CardLook &look, const Progress &progress = {});
    // The list's length once it is known (the first screen was shown from
    // its first page): the scrollable height follows, the cards shown stay.
    void setCount(qint64 count);
    // No cards; the scrollable height falls back to 1000 twips.
    void clearCards();
    qint64 count() const { return m_column.count; }
    const CardColumn &column() const { return m_column; }
    // The scrollable height in pixels.
    qint64 scrollHeightPixels() const;

    // The cards that exist, by row (for the window's tests and benchmarks);
    // the card of a row whose values could not be read is hidden.
    const QHash<qint64, QWidget *> &shownCards() const { return m_shown; }
    int cardWidgets() const { return int(m_pool.size()); }
    // The item code of a row; 0 when the row is not known.
    qint64 codeOf(qint64 row) const;
    // Scrolls so that `row` is at the top.
    void scrollToRow(qint64 row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void cardOrdered();
    void cardImageClicked();

private:
    void updateScrollRange();
    void place(const Progress &progress = {});
    QWidget *takeCard();
    // Fills the card with the row's values; false when the row has none to
    // show (past the list, or not readable).
    bool fill(QWidget *card, qint64 row);
    qint64 rowOfCard(QObject *card) const;

    CardFactory m_factory;
    RowEvent m_onOrder;
    RowEvent m_onImageClick;
    itemlist::ItemListModel *m_model = nullptr;
    CardLook m_look;
    CardColumn m_column;
    std::vector<std::unique_ptr<QWidget>> m_pool;
    std::vector<QWidget *> m_free;
    QHash<qint64, QWidget *> m_shown;
    // The rows among m_shown whose cards are hidden: they have no values.
    QSet<qint64> m_unread;
};

} // namespace kv::viewer
