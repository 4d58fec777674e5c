#pragma once

// A catalogue's order-form captions (OrderLabel, WebOrderLabel) and its
// payment and shipping choices (PaymentChoices, ShipChoices) as ordered
// lists, the way the builder's editors, its order-form preview, the viewer's
// order form and the web generator read them: in the table's stored order
// (by ID), one catalogue at a time, every value bound.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <vector>

namespace kv::catalogue {

enum class LabelTable { Order, Web };     // OrderLabel, WebOrderLabel
enum class ChoiceTable { Payment, Ship }; // PaymentChoices, ShipChoices

QString tableName(LabelTable table);
QString tableName(ChoiceTable table);

struct OrderLabel {
    int id = 0;
    QString labelName;   // the caption the customer sees, as stored
    QString defaultName; // the design caption the row stands for
    bool operator==(const OrderLabel &) const = default;
};

struct OrderChoice {
    int id = 0;
    QString name; // as stored (stored trimmed)
    bool operator==(const OrderChoice &) const = default;
};

Result<std::vector<OrderLabel>> ReadOrderLabels(db::Database &db, LabelTable table, int catalogCode);
Result<std::vector<OrderChoice>> ReadOrderChoices(db::Database &db, ChoiceTable table, int catalogCode);

// The caption that stands for `designText`: the LabelName of the first row
// whose DefaultName equals it, letter case ignored as the database compares
// text; the design text itself when no row does.
QString CaptionFor(const std::vector<OrderLabel> &labels, const QString &designText);

// The list position to select when a list of `count` entries is filled with
// `remembered` as the position to keep: -1 for an empty list, the last entry
// for a position past the end, the first for a negative one.
int PositionInList(int remembered, int count);

// The order form's other-discount percentage box when the focus leaves it:
// the text read as a leading number, held between 0 and 100 and written as
// "0.00"; an empty box stays empty.
QString PercentageBoxText(const QString &text);

} // namespace kv::catalogue
