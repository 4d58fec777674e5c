#pragma once

// A catalogue's order-form settings in its CatalogMaster row: the four
// figures (the order form's title, the "Other" and taxes rates and the
// shipping base amount), the order e-mail (address, subject, message) and the
// terms. Reading gives the texts the dialogs show; storing writes one row by
// its Code with bound values in one transaction. A catalogue that is gone
// (deleted by another program meanwhile) is a failure with
// missingCatalogueText() and db::ErrRecordDeleted: nothing is written.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <Qt>

namespace kv::settings {

// "This catalogue no longer exists ...": the message for a catalogue row that
// is gone.
QString missingCatalogueText();

// ---- The order-form figures ---------------------------------------------

constexpr int kOrderFormTitleLength = 40;
constexpr int kFigureLength = 15;

// The boxes' texts.
struct OrderFormFigureTexts {
    QString title;
    QString otherRate;
    QString taxesRate;
    QString shipBaseAmount;
    bool operator==(const OrderFormFigureTexts &) const = default;
};

// What OK stores: the title trimmed and each number read from its box.
struct OrderFormFigures {
    QString title;
    double otherRate = 0;
    double taxesRate = 0;
    double shipBaseAmount = 0;
    bool operator==(const OrderFormFigures &) const = default;
};

// The two rate boxes take a minus sign; the amount box does not.
enum class FigureBox { Rate, Amount };

// The key filter of the number boxes: digits, the decimal point, Esc, Enter
// and Backspace (and "-" in a rate box) pass; every other typed character and
// every Ctrl shortcut (copy and paste included) is dropped. Keys that type
// nothing (arrows, Home, Delete) pass, since they enter no character.
bool FigureKeyPasses(FigureBox box, int key, Qt::KeyboardModifiers modifiers, const QString &text);

// A stored figure as its box shows it: empty for Null, else the plain
// decimal form (12.5, never an exponent or added zeros).
QString FigureText(const QVariant &stored);

// The figures OK stores from the boxes: the number at the start of each box
// (ReadLeadingNumber: "", "-" and "." give 0, "1.2.3" gives 1.2, "12abc"
// gives 12), never Null; the title without blanks around it.
OrderFormFigures FiguresFromBoxes(const OrderFormFigureTexts &texts);

// The four fields of the catalogue as the boxes show them (the title trimmed).
Result<OrderFormFigureTexts> ReadOrderFormFigures(db::Database &db, int catalogCode);
Result<void> StoreOrderFormFigures(db::Database &db, int catalogCode, const OrderFormFigures &figures);

// ---- The order e-mail -----------------------------------------------------

constexpr int kEmailAddressLength = 40;
constexpr int kEmailSubjectLength = 40;

struct OrderEmail {
    QString address;
    QString subject;
    QString message;
    bool operator==(const OrderEmail &) const = default;
};

// Why an order address is refused. The address goes to the mail program as
// one argument and into the web site's order link, so it must be one plain
// address that nothing can read as a second address, a header, an option or
// a query. The empty address is accepted: the catalogue then takes no mailed
// orders.
enum class AddressCheck {
    Ok,
    LineBreak,
    Blank,
    Quote,
    QuestionMark,
    Ampersand,
    LeadingDash,
    SeveralAddresses, // "," or ";"
    NotAnAddress      // not name@domain
};
// Tests the address as it is stored (blanks around it removed first).
AddressCheck CheckOrderEmailAddress(const QString &address);
// The message the dialog shows for a refusal (empty for Ok).
QString addressCheckText(AddressCheck check);

// A text that goes into a mail header (the subject): every line break, or
// run of them, becomes one blank; blanks around the text are removed.
QString HeaderLine(const QString &text);

// What OK stores: the three texts trimmed; the subject one line (HeaderLine).
// The message is the mail's body and keeps its line breaks.
OrderEmail StoredOrderEmail(const OrderEmail &typed);

// The three fields trimmed; Null reads as empty.
Result<OrderEmail> ReadOrderEmail(db::Database &db, int catalogCode);
// Refuses an address CheckOrderEmailAddress refuses (the check is the
// outcome, nothing is written); otherwise stores StoredOrderEmail(typed).
Result<AddressCheck> StoreOrderEmail(db::Database &db, int catalogCode, const OrderEmail &typed);

// ---- The terms ------------------------------------------------------------

// The terms trimmed; Null reads as empty.
Result<QString> ReadTerms(db::Database &db, int catalogCode);
// Stores the text trimmed (an empty text, never Null).
Result<void> StoreTerms(db::Database &db, int catalogCode, const QString &terms);

} // namespace kv::settings
