#pragma once

// Storing a catalogue's order-form settings in its CatalogMaster row: the
// four figures, the order e-mail and the terms, each by the row's Code with
// bound values in one transaction; the number boxes' key filter and the
// lengths of the figures' boxes. Reading the fields, the address check, the
// one-line subject and the message for a catalogue that is gone are shared
// by every program (catalogue-db/OrderFormSettings.h). A catalogue that is
// gone (deleted by another program meanwhile) is a failure with
// catalogue::missingCatalogueText() and db::ErrRecordDeleted: nothing is
// written.

#include "catalogue-db/OrderFormSettings.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <Qt>

namespace kv::settings {

// ---- The order-form figures ---------------------------------------------

constexpr int kOrderFormTitleLength = 40;
constexpr int kFigureLength = 15;

// The two rate boxes take a minus sign; the amount box does not.
enum class FigureBox { Rate, Amount };

// The key filter of the number boxes: digits, the decimal point, Esc, Enter
// and Backspace (and "-" in a rate box) pass; every other typed character and
// every Ctrl shortcut (copy and paste included) is dropped. Keys that type
// nothing (arrows, Home, Delete) pass, since they enter no character.
bool FigureKeyPasses(FigureBox box, int key, Qt::KeyboardModifiers modifiers, const QString &text);

// What OK stores: the figures the boxes give (catalogue::FiguresFromBoxes),
// never Null; the title trimmed.
Result<void> StoreOrderFormFigures(db::Database &db, int catalogCode, const catalogue::OrderFormFigures &figures);

// ---- The order e-mail -----------------------------------------------------

// What OK stores: the three texts trimmed; the subject one line (HeaderLine).
// The message is the mail's body and keeps its line breaks.
catalogue::OrderEmail StoredOrderEmail(const catalogue::OrderEmail &typed);

// Refuses an address CheckOrderEmailAddress refuses (the check is the
// outcome, nothing is written); otherwise stores StoredOrderEmail(typed).
Result<catalogue::AddressCheck> StoreOrderEmail(db::Database &db, int catalogCode, const catalogue::OrderEmail &typed);

// ---- The terms ------------------------------------------------------------

// Stores the text trimmed (an empty text, never Null).
Result<void> StoreTerms(db::Database &db, int catalogCode, const QString &terms);

} // namespace kv::settings
