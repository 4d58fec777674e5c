#include "builder/items/frmHTMLSearchInfo.h"

namespace kv {

frmHTMLSearchInfo::frmHTMLSearchInfo(db::Recordset &parentRS, QWidget *parent) : QDialog(parent), m_parentRS(parentRS)
{
    setObjectName(QStringLiteral("frmHTMLSearchInfo"));
}

} // namespace kv
