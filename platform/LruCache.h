#pragma once

// Values kept by key within a budget: a total cost (what the values hold in
// memory, as the caller counts it) and a number of entries. What no longer
// fits goes, the least recently used first. The item lists' thumbnails and
// the print's shared and decoded pictures are kept in one.
//
// QCache bounds only a total cost, refuses anything costing more than all
// of it, and owns its values through pointers; these caches also bound a
// count, one keeps its newest entry whatever it costs, and their values are
// small handles (icons, images, shared pointers) kept by value.
//
// A key needs qHash() and operator==.

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <list>
#include <utility>

namespace kv {

template <typename Key, typename Value>
class LruCache
{
public:
    // What becomes of an entry that costs more than the whole budget.
    enum class Oversized {
        Refused,   // it is not kept, and pushes nothing out
        KeptAlone, // it is kept, alone, until the next one comes
    };

    explicit LruCache(qint64 maxCost, int maxCount = std::numeric_limits<int>::max(),
                      Oversized oversized = Oversized::Refused)
        : m_oversized(oversized)
    {
        setLimits(maxCost, maxCount);
    }

    // The value kept for `key`, now the most recently used; null when none.
    Value *find(const Key &key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, *found);
        return &m_order.front().value;
    }
    bool contains(const Key &key) const { return m_index.contains(key); }

    // Keeps `value` for `key` as the most recently used, in place of what
    // the key held, costing `cost`. The value as kept; null when refused.
    Value *insert(const Key &key, Value value, qint64 cost)
    {
        remove(key);
        cost = std::max<qint64>(cost, 0);
        if (cost > m_maxCost && m_oversized == Oversized::Refused)
            return nullptr;
        trim(m_maxCount - 1, m_maxCost - cost);
        m_order.push_front(Entry{key, std::move(value), cost});
        m_index.insert(key, m_order.begin());
        m_cost += cost;
        return &m_order.front().value;
    }

    void remove(const Key &key)
    {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd())
            return;
        const auto entry = *found;
        m_index.erase(found);
        m_cost -= entry->cost;
        m_order.erase(entry);
    }

    // At least one entry and no negative cost; what no longer fits goes.
    void setLimits(qint64 maxCost, int maxCount)
    {
        m_maxCost = std::max<qint64>(maxCost, 0);
        m_maxCount = std::max(maxCount, 1);
        trim(m_maxCount, m_maxCost);
    }

    void clear()
    {
        m_index.clear();
        m_order.clear();
        m_cost = 0;
    }

    int count() const { return int(m_order.size()); }
    qint64 cost() const { return m_cost; }
    qint64 maxCost() const { return m_maxCost; }
    int maxCount() const { return m_maxCount; }

private:
    struct Entry {
        Key key;
        Value value;
        qint64 cost = 0;
    };

    // Drops the least recently used until at most `count` entries costing
    // at most `cost` remain.
    void trim(int count, qint64 cost)
    {
        while (!m_order.empty() && (int(m_order.size()) > count || m_cost > cost)) {
            m_index.remove(m_order.back().key);
            m_cost -= m_order.back().cost;
            m_order.pop_back();
        }
    }

    std::list<Entry> m_order; // the most recently used first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
    qint64 m_cost = 0;
    qint64 m_maxCost = 0;
    int m_maxCount = 1;
    Oversized m_oversized;
};

} // namespace kv
