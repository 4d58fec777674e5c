/*
 * Builds the Find Item search box and the five field boxes, then resets them to an empty text with
 * every box ticked. query() reads the text and the ticked boxes into an ItemSearchFields and
 * passes them to buildItemQuery, while enableWhileText ties a button's enabled state to the text.
 */
#include "windows/finditem/FindItemFields.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

FindItemFields::FindItemFields(QWidget *dialog, QWidget *boxesParent, const Captions &captions, const MakeBox &makeBox)
{
    // Parented to `dialog`, so Qt deletes it along with the dialog.
    txtFind = new QLineEdit(dialog);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // The item search refuses a longer text; the box takes no more.
    txtFind->setMaxLength(catalogue::kMaxSearchTextLength);
    chkName = makeBox(captions.name, "chkName", boxesParent);
    chkPartNo = makeBox(captions.partNo, "chkPartNo", boxesParent);
    chkPrice = makeBox(captions.price, "chkPrice", boxesParent);
    chkDetails = makeBox(captions.details, "chkDetails", boxesParent);
    chkText = makeBox(captions.text, "chkText", boxesParent);
    // Runs last because reset ticks the boxes, so they have to exist first.
    reset();
}

void FindItemFields::enableWhileText(QPushButton *search) const
{
    // Sets the state now, since textChanged fires only on later edits; `search` is the
    // connection's context, so the connection ends when the button is destroyed.
    search->setEnabled(!txtFind->text().isEmpty());
    QObject::connect(txtFind, &QLineEdit::textChanged, search,
                     [search](const QString &text) { search->setEnabled(!text.isEmpty()); });
}

void FindItemFields::reset() const
{
    txtFind->clear();
    for (QCheckBox *box : {chkName, chkPartNo, chkPrice, chkDetails, chkText})
        box->setChecked(true);
}

catalogue::ItemQuery FindItemFields::query() const
{
    catalogue::ItemSearchFields fields;
    fields.name = chkName->isChecked();
    fields.details = chkDetails->isChecked();
    fields.text = chkText->isChecked();
    fields.partNo = chkPartNo->isChecked();
    fields.price = chkPrice->isChecked();
    return catalogue::buildItemQuery(txtFind->text(), fields);
}

QString FindItemFields::noFieldText()
{
    return QStringLiteral("Please Select At least one Search Option");
}

} // namespace kv
