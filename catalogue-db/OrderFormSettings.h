#pragma once

// A catalogue's order-form settings in its CatalogMaster row, as every
// program reads them: the four figures (the order form's title, the "Other"
// and taxes rates and the shipping base amount), the order e-mail (address,
// subject, message) and the terms; with the check of an order address and
// the one-line form of a mail subject. Each read takes the catalogue's Code;
// a catalogue that is not there reads as nothing, which differs from a read
// that failed (ExistingCatalogue makes it the failure a window reports). The
// builder's dialogs store these fields.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace kv::catalogue {

// "This catalogue no longer exists ...": the message for a catalogue row that
// is gone.
QString missingCatalogueText();

// A read below as a window takes it: a catalogue that is not there is the
// failure db::ErrRecordDeleted with missingCatalogueText(), since a window on
// it has nothing to show and could store nothing.
template <typename T>
Result<T> ExistingCatalogue(Result<std::optional<T>> read)
{
    if (!read)
        return read.error();
    if (!read.value())
        return Error{db::ErrRecordDeleted, missingCatalogueText()};
    return std::move(*read.value());
}

// ---- The order-form figures ---------------------------------------------

// The figures as their boxes show them.
struct OrderFormFigureTexts {
    QString title;
    QString otherRate;
    QString taxesRate;
    QString shipBaseAmount;
    bool operator==(const OrderFormFigureTexts &) const = default;
};

// The figures as numbers: the title trimmed and each number read from its
// text.
struct OrderFormFigures {
    QString title;
    double otherRate = 0;
    double taxesRate = 0;
    double shipBaseAmount = 0;
    bool operator==(const OrderFormFigures &) const = default;
};

// A stored figure as its box shows it: empty for Null, else the plain
// decimal form (12.5, never an exponent or added zeros).
QString FigureText(const QVariant &stored);

// The numbers the texts stand for: the number at the start of each text
// (ReadLeadingNumber: "", "-" and "." give 0, "1.2.3" gives 1.2, "12abc"
// gives 12), never Null; the title without blanks around it.
OrderFormFigures FiguresFromBoxes(const OrderFormFigureTexts &texts);

// The four fields of the catalogue as the boxes show them (the title
// trimmed); nothing when the catalogue is not there.
Result<std::optional<OrderFormFigureTexts>> ReadOrderFormFigures(db::Database &db, int catalogCode);

// ---- The order e-mail -----------------------------------------------------

struct OrderEmail {
    QString address;
    QString subject;
    QString message;
    bool operator==(const OrderEmail &) const = default;
};

// Why an order address is refused. The address goes to the mail program as
// one argument and into the web site's order link ("mailto:" and the
// address), so it must be one plain address that nothing can read as a
// second address, a header, an option, a query, a fragment or a path. The empty address is accepted: the catalogue then takes no mailed
// orders.
enum class AddressCheck {
    Ok,
    LineBreak,
    Blank,
    Quote,
    QuestionMark,
    Ampersand,
    Hash,          // "#": the web order link would end at it
    Slash,         // "/": read as a path in the web order link
    MailtoPrefix,  // "mailto:": the link adds its own
    LeadingDash,
    SeveralAddresses, // "," or ";"
    NotAnAddress      // not name@domain
};
// Tests the address as it is stored (blanks around it removed first).
AddressCheck CheckOrderEmailAddress(const QString &address);
// The message for a refusal (empty for Ok).
QString addressCheckText(AddressCheck check);

// A text that goes into a mail header (the subject): every line break, or
// run of them, becomes one blank; blanks around the text are removed.
QString HeaderLine(const QString &text);

// The three fields trimmed, Null read as empty; nothing when the catalogue
// is not there.
Result<std::optional<OrderEmail>> ReadOrderEmail(db::Database &db, int catalogCode);

// ---- The terms ------------------------------------------------------------

// The terms trimmed, Null read as empty; nothing when the catalogue is not
// there.
Result<std::optional<QString>> ReadTerms(db::Database &db, int catalogCode);

} // namespace kv::catalogue
