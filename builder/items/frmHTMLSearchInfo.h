#pragma once

// The web page search data of the current row of a recordset.

#include "platform/db/Database.h"

#include <QDialog>

namespace kv {

class frmHTMLSearchInfo : public QDialog
{
    Q_OBJECT

public:
    frmHTMLSearchInfo(db::Recordset &parentRS, QWidget *parent = nullptr);

private:
    db::Recordset &m_parentRS;
};

} // namespace kv
