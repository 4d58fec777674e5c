#pragma once

// Storing a catalogue's order-form settings in its CatalogMaster row: the
// four figures, the order e-mail and the terms, each by the row's Code with
// bound values in one transaction; the number boxes' keys and the lengths
// of the figures' boxes. Reading the fields, the address check, the
// one-line subject and the message for a catalogue that is gone are shared
// by every program (catalogue-db/OrderFormSettings.h). A catalogue that is
// gone (deleted by another program meanwhile) is a failure with
// catalogue::missingCatalogueText() and db::ErrRecordDeleted: nothing is
// written.

#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/TextColumns.h"
#include "platform/Result.h"
#include "platform/db/Database.h"
#include "platform/widgets/NumberKeys.h"

#include <QString>

namespace kv::settings {

// ---- The order-form figures ---------------------------------------------

constexpr int kOrderFormTitleLength = catalogue::kOrderFormTitleLength;
constexpr int kFigureLength = catalogue::kNumberBoxLength;

// The two rate boxes take a minus sign; the amount box does not.
enum class FigureBox { Rate, Amount };

// The keys of the figure boxes, a number box's (NumberKeys.h): digits, the
// decimal point, Esc, Enter and Backspace (and "-" in a rate box) pass;
// every other typed character and every shortcut (copy and paste included)
// is dropped. Keys that type nothing (arrows, Home, Delete) pass, since they
// enter no character.
constexpr NumberKeys FigureKeys(FigureBox box)
{
    return NumberKeys{.minus = box == FigureBox::Rate, .enter = true, .shortcuts = false};
}

// Refuses a figure text that holds a comma (kErrFigureComma, with the
// message): its number is read up to the first character that is no digit,
// so "16,50" would store 16. The key filter types a comma as the point; a
// pasted comma comes here.
inline constexpr int kErrFigureComma = 3421; // the engine's number for a failed conversion
Result<void> CheckFigureTexts(const catalogue::OrderFormFigureTexts &texts);

// What OK stores: the figures the boxes give (catalogue::FiguresFromBoxes),
// never Null; the title trimmed. A title that holds a NUL or is longer than
// kOrderFormTitleLength is refused and nothing is written.
Result<void> StoreOrderFormFigures(db::Database &db, int catalogCode, const catalogue::OrderFormFigures &figures);

// ---- The order e-mail -----------------------------------------------------

// What OK stores: the three texts trimmed; the subject one line (HeaderLine).
// The message is the mail's body and keeps its line breaks.
catalogue::OrderEmail StoredOrderEmail(const catalogue::OrderEmail &typed);

// Refuses an address CheckOrderEmailAddress refuses (the check is the
// outcome, nothing is written); otherwise stores StoredOrderEmail(typed).
// An address or subject that holds a NUL or is longer than its box is the
// error, and nothing is written.
Result<catalogue::AddressCheck> StoreOrderEmail(db::Database &db, int catalogCode, const catalogue::OrderEmail &typed);

// ---- The terms ------------------------------------------------------------

// Stores the text trimmed (an empty text, never Null).
Result<void> StoreTerms(db::Database &db, int catalogCode, const QString &terms);

} // namespace kv::settings
