/*
 * Labels and tooltips show text literally. PlainLabel sets its text unclipped, while SetPlainText
 * and PlainToolTip clip it through ShownLine first.
 */
#include "platform/widgets/PlainText.h"

#include "platform/text/ShownText.h"

#include <QLabel>
#include <QTextDocument>

namespace kv {

QLabel *PlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void SetPlainText(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text::ShownLine(text));
}

QString PlainToolTip(const QString &text)
{
    // Kept empty, so no tooltip shows.
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text::ShownLine(text), Qt::WhiteSpaceNormal);
}

} // namespace kv
