#pragma once

// How many characters each text column the builder's dialogs write takes, and
// the refusal of a text that is longer or holds a NUL. The dialogs' boxes hold
// the user to these lengths while typing; the record rules that store the
// texts check them again, so a caller that fills the fields some other way
// (a script, a test, a box without its limit) cannot store more. A NUL is
// refused everywhere: the C strings the texts become further on (the mail
// program's arguments, setup lists, web pages, the viewer's captions) would
// end at it, so a name would be cut short without a word.

#include "platform/Result.h"

#include <QString>

namespace kv::catalogue {

// Catalogues and categories.
inline constexpr int kCatalogueNameLength = 40;
inline constexpr int kCategoryNameLength = 40;
inline constexpr int kCategoryPasswordLength = 10;
// Company details, of a catalogue or of the defaults.
inline constexpr int kCompanyNameLength = 40;
inline constexpr int kTelephoneLength = 20;
inline constexpr int kFaxLength = 20;
inline constexpr int kCompanyEmailLength = 40;
inline constexpr int kInternetAddressLength = 40;
// Items.
inline constexpr int kItemNameLength = 40;
inline constexpr int kPartNoLength = 40;
inline constexpr int kClipButtonLabelLength = 40;
// A number box: prices, shipping costs, the order form's figures, the
// discount ladder's bounds and values.
inline constexpr int kNumberBoxLength = 15;
// Web page search data of a catalogue, category or item.
inline constexpr int kWebTitleLength = 40;
inline constexpr int kWebDescriptionLength = 255;
inline constexpr int kWebKeywordsLength = 255;
// Option sets (name, label, element) and discount schemes (name, label).
inline constexpr int kOrderDataNameLength = 25;
// A catalogue's order form: its title, the order e-mail's address and
// subject, its captions and its payment and shipping choices.
inline constexpr int kOrderFormTitleLength = 40;
inline constexpr int kOrderEmailAddressLength = 40;
inline constexpr int kOrderEmailSubjectLength = 40;
inline constexpr int kOrderCaptionLength = 25;
inline constexpr int kOrderChoiceLength = 25;
// The ownership texts of a distributable catalogue.
inline constexpr int kOwnershipTextLength = 50;

// The engine's number for a text longer than its field.
inline constexpr int kErrTextTooLong = 3163;
inline constexpr int kErrTextHasNul = 9102;

// Refuses a text that holds a NUL or has more than `maxLength` characters
// (0: no limit, the NUL alone is refused). `what` names the field in the
// message ("item name"), which asks the user to shorten or correct it. Give
// the text as it is stored (trimmed where the store trims).
Result<void> CheckStoredText(const QString &text, int maxLength, const QString &what);

} // namespace kv::catalogue
