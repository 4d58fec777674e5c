/*
 * Works the discount ladder in two forms. The editor side works on five rows of text and reads
 * bounds leniently with ReadLeadingNumber, but storing demands ReadPlainNumber. The pricing side
 * works on the stored form. Lower bounds are never stored; lowerBoundOf and DiscountSteps rebuild
 * them from the previous row's upper bound.
 */
#include "catalogue-db/DiscountLadder.h"

#include "catalogue-db/Numbers.h"

namespace kv::discount {

QString openTopText() { return QStringLiteral("+"); }
QString emptyStepTitle() { return QStringLiteral("Item Discounts"); }

namespace {

bool isOpenTop(const QString &to)
{
    return to.trimmed() == openTopText();
}

// Where row `row` starts: 1 for the first row, one above the row before.
double lowerBoundOf(const LadderBoxes &boxes, int row)
{
    // Example: a previous bound of "10" gives 11, and one of "2.5" gives 3.5.
    return row == 0 ? 1.0 : ReadLeadingNumber(boxes[row - 1].to.trimmed()) + 1.0;
}

} // namespace

LadderBoxes InitialLadderBoxes()
{
    LadderBoxes boxes;
    boxes[0].from = QStringLiteral("1");
    boxes[0].to = openTopText();
    boxes[0].enabled = true;
    return boxes;
}

LadderBoxes ApplyLadderRule(LadderBoxes boxes)
{
    // lowerOpen lags ladderOpen by one row, because the open top still shows its lower bound and
    // only the rows after it are cleared.
    bool ladderOpen = true;
    bool lowerOpen = true;
    for (int i = 0; i < kLadderRows; ++i) {
        LadderBox &row = boxes[i];
        if (ladderOpen) {
            const QString to = row.to.trimmed();
            if (to.isEmpty() || to == openTopText()) {
                row.to = openTopText();
                row.enabled = true;
                ladderOpen = false;
            } else if (i > 0) {
                // Example: previous bound 10 and this one 7 gives 10 > 7, so the bound becomes
                // "11" and the enabling is left as it was. With 12 the bound stays and the row is
                // enabled.
                const double previous = ReadLeadingNumber(boxes[i - 1].to.trimmed());
                if (previous > ReadLeadingNumber(to))
                    row.to = FormatPlainDecimal(previous + 1.0);
                else
                    row.enabled = true;
            }
        } else {
            row.to.clear();
            row.enabled = false;
        }

        if (lowerOpen) {
            if (i == 0) {
                row.from = QStringLiteral("1");
            } else if (!isOpenTop(boxes[i - 1].to)) {
                // This reads the previous bound as this pass has already rewritten it, so a raise
                // on that row carries into this row's start.
                row.from = FormatPlainDecimal(lowerBoundOf(boxes, i));
            } else {
                row.from.clear();
                lowerOpen = false;
            }
        } else {
            row.from.clear();
        }
    }
    return boxes;
}

LadderBoxes ShowStoredLadder(const LadderBoxes &shown, const StoredLadder &ladder)
{
    LadderBoxes boxes = shown;
    for (int i = 0; i < kLadderRows; ++i) {
        boxes[i].to = ladder.to[i].trimmed();
        boxes[i].value = ladder.value[i] ? FormatPlainDecimal(*ladder.value[i]) : QString();
    }
    return ApplyLadderRule(boxes);
}

std::optional<int> EmptyStep(const LadderBoxes &boxes)
{
    for (int i = 0; i < kLadderRows; ++i) {
        const QString to = boxes[i].to.trimmed();
        // The open top holds every quantity from its start; the rows after it
        // are not steps.
        if (to.isEmpty() || to == openTopText())
            return std::nullopt;
        // Example: a previous bound of 10 starts this step at 11. A bound of 10 is then an empty
        // step, while 11 holds the one quantity 11 and passes.
        if (ReadLeadingNumber(to) < lowerBoundOf(boxes, i))
            return i;
    }
    return std::nullopt;
}

Error emptyStepError(const LadderBoxes &boxes, int row)
{
    const QString lower = FormatPlainDecimal(lowerBoundOf(boxes, row));
    const QString upper = FormatPlainDecimal(ReadLeadingNumber(boxes[row].to.trimmed()));
    return Error{kErrEmptyLadderStep,
                 QStringLiteral("Row %1 of the discount holds no quantity: it starts at %2 and ends at %3. "
                                "Please enter an upper quantity of at least %2, or \"+\" to end the discount "
                                "there.")
                     .arg(row + 1)
                     .arg(lower, upper)};
}

namespace {

// Why a value cannot be stored, or nothing when it can.
std::optional<Error> valueRefusal(const QString &text, int row, bool displayAsPrice)
{
    const QString what = displayAsPrice ? QStringLiteral("unit price") : QStringLiteral("discount");
    const QString range = displayAsPrice ? QStringLiteral("a price of 0 or more")
                                         : QStringLiteral("a percentage from 0 to 100");
    if (text.isEmpty())
        return std::nullopt; // reads 0
    // A minus followed by a plain number marks the text negative. So "-5" gets the out-of-range
    // message rather than the not-a-number one, whatever ReadPlainNumber makes of the sign.
    const bool negative = text.startsWith(QLatin1Char('-')) && ReadPlainNumber(text.mid(1));
    const std::optional<double> value = ReadPlainNumber(text);
    if (!value && !negative)
        return Error{kErrLadderNotNumber,
                     QStringLiteral("The %1 of row %2, \"%3\", is not a number. Please enter %4 as digits with at "
                                    "most one decimal point.")
                         .arg(what)
                         .arg(row + 1)
                         .arg(text, range)};
    // When negative is set, the short-circuit keeps *value from being read. Otherwise value is
    // known to hold, since the empty case has already returned.
    if (negative || (!displayAsPrice && *value > 100))
        return Error{kErrLadderValueOutOfRange,
                     QStringLiteral("The %1 of row %2, %3, is out of range. Please enter %4.")
                         .arg(what)
                         .arg(row + 1)
                         .arg(text, range)};
    return std::nullopt;
}

} // namespace

Result<StoredLadder> StoredLadderOf(const LadderBoxes &boxes, bool displayAsPrice)
{
    bool step = true; // up to and including the open top
    // step is cleared on the open top's own row, so that row's value is still checked before the
    // loop condition stops it. Any refusal returns before anything is built.
    for (int i = 0; i < kLadderRows && step; ++i) {
        const QString to = boxes[i].to.trimmed();
        if (to.isEmpty() || to == openTopText()) {
            step = false;
        } else if (!ReadPlainNumber(to)) {
            return Error{kErrLadderNotNumber,
                         QStringLiteral("The upper quantity of row %1, \"%2\", is not a number. Please enter it as "
                                        "digits with at most one decimal point, or \"+\" to end the discount there.")
                             .arg(i + 1)
                             .arg(to)};
        }
        if (auto refused = valueRefusal(boxes[i].value.trimmed(), i, displayAsPrice))
            return *refused;
    }
    if (const auto empty = EmptyStep(boxes))
        return emptyStepError(boxes, *empty);
    StoredLadder ladder;
    step = true;
    for (int i = 0; i < kLadderRows; ++i) {
        const QString to = boxes[i].to.trimmed();
        const QString value = boxes[i].value.trimmed();
        // Rows after the open top were not checked, so a bound there that does not parse stores 0.
        ladder.to[i] = to == openTopText() ? to : FormatPlainDecimal(ReadPlainNumber(to).value_or(0.0));
        // step changes only after this line, so the open top's own value is a step value. After
        // it, a refusable value stores 0.
        ladder.value[i] = step || !valueRefusal(value, i, displayAsPrice) ? ReadPlainNumber(value).value_or(0.0) : 0.0;
        if (to.isEmpty() || to == openTopText())
            step = false;
    }
    return ladder;
}

std::vector<DiscountStep> DiscountSteps(const StoredLadder &ladder)
{
    std::vector<DiscountStep> steps;
    // Example: bounds "10", "20", "+" give the steps 1–10, 11–20 and 21 upward.
    double lower = 1;
    for (int i = 0; i < kLadderRows; ++i) {
        DiscountStep step;
        step.lower = lower;
        const QString to = ladder.to[i].trimmed();
        const bool top = to.isEmpty() || to == openTopText();
        step.to = top ? openTopText() : to;
        step.upper = top ? 0.0 : ReadLeadingNumber(to);
        step.value = ladder.value[i].value_or(0.0);
        steps.push_back(step);
        if (top)
            break;
        lower = step.upper + 1.0;
    }
    return steps;
}

std::optional<int> StepForQuantity(const std::vector<DiscountStep> &steps, double quantity)
{
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DiscountStep &s = steps[i];
        // The first matching step wins. An empty step, whose upper bound is below its lower,
        // matches nothing, so the quantity falls through to a later step.
        if (quantity >= s.lower && (s.open() || quantity <= s.upper))
            return int(i);
    }
    return std::nullopt;
}

double UnitPrice(double listPrice, const AppliedDiscount &discount)
{
    // Example: a list price of 50 with 10 percent gives 50 × 0.9 = 45. A unit-price value of 42
    // gives 42 whatever the list price.
    if (discount.unitPrice)
        return discount.value;
    return listPrice * (1.0 - discount.value / 100.0);
}


} // namespace kv::discount
