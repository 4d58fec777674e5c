/*
 * Shows the Export Category dialog for one category. It shows the category's name, a folder tree
 * that starts at the data folder with the export file's path beside it, a choice of tab or pipe
 * delimiter, and a check box for each field. Fields are listed only when the category holds items.
 * Export passes the folder, delimiter and checked fields to runExport and closes the dialog only
 * when it reports Done.
 */
#include "builder/workspace/transfer/frmExport.h"

#include "platform/AppPaths.h"
#include "builder/state/OpenCatalogue.h"
#include "builder/workspace/transfer/TransferDialogParts.h"
#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv::transfer {

namespace {
constexpr int kHelpTopic = 414;
}

frmExport::frmExport(OpenCatalogue &catalogue, int categoryCode, const QString &exportCategory, QWidget *parent)
    : QDialog(parent), ExportCategory(exportCategory), m_catalogue(catalogue), m_categoryCode(categoryCode)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export Category"));
    SetHelpContext(this, kHelpTopic);
    QWidget *shape = makeBorder(this);

    // Plain-text format keeps a name containing "<" from being read as rich text.
    lblCategoryName = PlainLabel(kv::text::ShownLine(ExportCategory), shape);
    lblCategoryName->setObjectName(QStringLiteral("lblCategoryName"));
    lblCategoryName->setTextFormat(Qt::PlainText);
    arFolder1 = new FolderPicker(shape);
    arFolder1->setObjectName(QStringLiteral("arFolder1"));
    lblExpPath = new QLineEdit(shape);
    lblExpPath->setObjectName(QStringLiteral("lblExpPath"));
    lblExpPath->setReadOnly(true);
    LockTextBox(lblExpPath);

    auto *frame = new QGroupBox(QStringLiteral("Export File Format"), shape);
    auto *frameLayout = new QVBoxLayout(frame);
    const QString captions[2] = {QStringLiteral("&Tab Delimited"), QStringLiteral("&Pipe ( | ) Delimited")};
    for (int i = 0; i < 2; ++i) {
        optExport[i] = new QRadioButton(captions[i], frame);
        optExport[i]->setObjectName(QStringLiteral("optExport"));
        // The "index" property numbers the two buttons 0 and 1; cmdExport_Click reads only whether
        // button 1 is checked.
        optExport[i]->setProperty("index", i);
        frameLayout->addWidget(optExport[i]);
    }
    // Tab is the format when the user changes nothing.
    optExport[0]->setChecked(true);

    std::vector<FieldChoice> choices;
    // With no database or no items, the list stays empty, and checkedFields then returns every
    // flag false.
    if (auto &s = m_catalogue; s.gDB && countCategoryItems(*s.gDB, m_categoryCode) > 0)
        choices = fieldChoices(*s.gDB);
    QScrollArea *viewPort = makeFieldBoxes(shape, choices, chkFields);

    auto *cmdExport = new QPushButton(QStringLiteral("&Export"), shape);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setDefault(true);
    auto *cmdCancel = new QPushButton(QStringLiteral("Cancel"), shape);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *cmdHelp = new QPushButton(QStringLiteral("&Help"), shape);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    auto *grid = new QGridLayout(shape);
    grid->addWidget(PlainLabel(QStringLiteral("Category Name :"), shape), 0, 0);
    grid->addWidget(lblCategoryName, 0, 1);
    grid->addWidget(PlainLabel(QStringLiteral("Export To folder :"), shape), 1, 0, Qt::AlignTop);
    grid->addWidget(arFolder1, 1, 1);
    grid->addWidget(PlainLabel(QStringLiteral("Export File Name :"), shape), 2, 0);
    grid->addWidget(lblExpPath, 2, 1);
    grid->addWidget(frame, 3, 0, 1, 2);
    // The field list fills column 2 beside the first four rows; the buttons span all three columns
    // below.
    grid->addWidget(viewPort, 0, 2, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // This is connected before setFolder, so the export path for the data folder is filled in at
    // once.
    connect(arFolder1, &FolderPicker::folderChanged, this, &frmExport::arFolder1_FolderChanged);
    connect(cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    arFolder1->setFolder(AppPaths::dataFolder());
    resize(720, 420);
}

void frmExport::arFolder1_FolderChanged(const QString &folder)
{
    lblExpPath->setText(exportFilePath(folder, ExportCategory));
}

void frmExport::cmdExport_Click()
{
    auto &s = m_catalogue;
    if (!s.gDB)
        return;
    // Any state other than the pipe button being checked gives a tab.
    const QChar delimiter = optExport[1]->isChecked() ? QLatin1Char('|') : QLatin1Char('\t');
    // The name passed is the label's text. Any result other than Done keeps the dialog open.
    if (runExport(*s.gDB, m_categoryCode, lblCategoryName->text(), arFolder1->folder(), delimiter,
                  checkedFields(chkFields))
        == ExportResult::Done)
        accept();
}

} // namespace kv::transfer
