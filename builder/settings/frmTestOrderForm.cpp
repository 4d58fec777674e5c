/*
 * Builds the preview of the viewer's order form for one catalogue. The viewer's OrderFormView
 * fills the whole dialog and is loaded once, in the constructor, from the catalogue's OrderLabel,
 * ship and payment rows. Back and Cancel close the preview and Clear empties its entries. The
 * company, e-mail and terms buttons call the callbacks the opener passed in, with this dialog as
 * parent. Nothing is written.
 */
#include "builder/settings/frmTestOrderForm.h"

#include "platform/ui/UserInterface.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/WidgetHelpers.h"
#include "windows/orderform/OrderFormView.h"

#include <QVBoxLayout>

namespace kv {

frmTestOrderForm::frmTestOrderForm(db::Database &db, int catalogCode, const OrderFormPreview &preview,
                                   QWidget *parent)
    : QDialog(parent), m_db(db), m_catalogCode(catalogCode), m_preview(preview)
{
    setObjectName(QStringLiteral("frmTestOrderForm"));
    setWindowTitle(QStringLiteral("Order Form"));
    ApplySandColours(this);
    setFont(dialogFont());
    form = new orderform::OrderFormView(this);
    auto *layout = new QVBoxLayout(this);
    // No margins, so the viewer's form fills the dialog edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    form->usePreviewKeys();

    using orderform::Button;
    // Back and Cancel both only reject: the preview holds nothing that could be kept.
    form->onClicked(Button::Back, [this] { reject(); });
    form->onClicked(Button::Cancel, [this] { reject(); });
    form->onClicked(Button::Clear, [this] { form->clearEntries(); });
    // The read-only views (windows/orderform's) come from the opener; a
    // button whose view is not given stays disabled.
    const std::pair<Button, std::function<void(QWidget *)> OrderFormPreview::*> views[] = {
        {Button::CompanyInfo, &OrderFormPreview::companyInfo},
        {Button::Email, &OrderFormPreview::email},
        {Button::Terms, &OrderFormPreview::terms},
    };
    for (const auto &[button, view] : views) {
        // The callback is copied into the lambda, so each button keeps the view it had when the
        // dialog was built.
        const std::function<void(QWidget *)> show = m_preview.*view;
        form->setButtonEnabled(button, bool(show));
        form->onClicked(button, [this, show] {
            if (show)
                show(this);
        });
    }
    Form_Load();
}

void frmTestOrderForm::Form_Load()
{
    // Missing rows are no error: the design captions stay, the choice boxes stay empty.
    const auto labels = catalogue::ReadOrderLabels(m_db, catalogue::LabelTable::Order, m_catalogCode);
    const auto ships = catalogue::ReadOrderChoices(m_db, catalogue::ChoiceTable::Ship, m_catalogCode);
    const auto payments = catalogue::ReadOrderChoices(m_db, catalogue::ChoiceTable::Payment, m_catalogCode);
    // Only the first failed read is reported, so there is at most one message.
    for (const Error *error : {labels ? nullptr : &labels.error(), ships ? nullptr : &ships.error(),
                               payments ? nullptr : &payments.error()}) {
        if (error) {
            ui::current().message(QStringLiteral("Error:") + error->description);
            break;
        }
    }
    // A failed read falls back to an empty list, so the form still opens with its design captions
    // and empty choice boxes.
    form->applyCaptions(labels ? labels.value() : std::vector<catalogue::OrderLabel>());
    form->fillChoices(ships ? ships.value() : std::vector<catalogue::OrderChoice>(),
                      payments ? payments.value() : std::vector<catalogue::OrderChoice>());
    form->zeroAmounts();
    // The typed order-form title replaces the "Order Form" caption set in the constructor.
    setWindowTitle(m_preview.title);
}

} // namespace kv
