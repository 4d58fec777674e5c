/*
 * Declares the Export Category dialog, bound to an open catalogue and one category code; a
 * folder-change handler and the Export button's handler work on the shown path, the two option
 * buttons and the field check boxes.
 */
#pragma once

#include "builder/workspace/transfer/ItemTransfer.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kv::transfer {

class FolderPicker;

// "Export Category": writes the category's items to "<name>.txt" in a folder.
class frmExport : public QDialog
{
    Q_OBJECT
public:
    frmExport(OpenCatalogue &catalogue, int categoryCode, const QString &exportCategory, QWidget *parent = nullptr);

    QString ExportCategory;

private:
    void arFolder1_FolderChanged(const QString &folder);
    void cmdExport_Click();

    OpenCatalogue &m_catalogue;
    int m_categoryCode;
    QLabel *lblCategoryName;
    FolderPicker *arFolder1;
    QLineEdit *lblExpPath;
    QRadioButton *optExport[2];
    std::vector<QCheckBox *> chkFields;
};

} // namespace kv::transfer
