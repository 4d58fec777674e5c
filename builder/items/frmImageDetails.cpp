#include "builder/items/frmImageDetails.h"

namespace kv {

frmImageDetails::frmImageDetails(BuilderState &state, QWidget *parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("frmImageDetails"));
}

void frmImageDetails::setPicture(int intImgOption, const QString &strImgFile)
{
    m_option = intImgOption;
    m_file = strImgFile;
}

} // namespace kv
