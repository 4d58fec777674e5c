#include "builder/items/frmImageText.h"

namespace kv {

frmImageText::frmImageText(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImageText"));
}

} // namespace kv
