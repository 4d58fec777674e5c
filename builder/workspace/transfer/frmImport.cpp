/*
 * Builds and drives the Import dialog, which names the current category, lets the user pick a TXT
 * file and tick fields, then hands them to runImport. The constructor reads the category name and
 * the field choices from the catalogue's database when one is open, lays every control out on one
 * bordered panel and wires the buttons. cmdImport_Click trims the path, disables the panel and
 * sets m_running for the length of the run, so closeEvent ignores close requests that arrive while
 * the import handles events. The dialog accepts only when the report says Imported.
 */
#include "builder/workspace/transfer/frmImport.h"

#include "platform/AppPaths.h"
#include "builder/workspace/transfer/TransferDialogParts.h"
#include "platform/text/ShownText.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"
#include "platform/ui/UserInterface.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace kv::transfer {

namespace {
constexpr int kHelpTopic = 414;
}

frmImport::frmImport(OpenCatalogue &catalogue, Selection &selection, ExplorerLink &link, ImportHooks hooks,
                     QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_selection(selection), m_link(link), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import "));
    SetHelpContext(this, kHelpTopic);
    // m_controls is the bordered panel that parents every control, so disabling it during an
    // import greys out all the buttons at once.
    QWidget *shape = makeBorder(this);
    m_controls = shape;

    // The items always go into the current category: the dialog names it.
    QString categoryName;
    // With no database open, no query runs and the label stays empty; a scalar query that yields
    // nothing also leaves it empty.
    if (m_catalogue.gDB) {
        if (const auto name = m_catalogue.gDB->scalar(
                QStringLiteral("SELECT CategoryName FROM CategoryMaster WHERE Code = ?"), {m_selection.gCategoryCode}))
            categoryName = name->toString();
    }
    lblCategoryName = PlainLabel(kv::text::ShownLine(categoryName), shape);
    lblCategoryName->setObjectName(QStringLiteral("lblCategoryName"));
    lblCategoryName->setTextFormat(Qt::PlainText);

    // Filled by the Browse button only, so it looks as read-only as it is.
    txtImportFile = new QLineEdit(shape);
    txtImportFile->setObjectName(QStringLiteral("txtImportFile"));
    txtImportFile->setReadOnly(true);
    LockTextBox(txtImportFile);
    auto *cmdImportFile = new QPushButton(QStringLiteral("&Browse For File"), shape);
    cmdImportFile->setObjectName(QStringLiteral("cmdImportFile"));

    // The choices stay empty without a database, so makeFieldBoxes then gets an empty list.
    std::vector<FieldChoice> choices;
    if (m_catalogue.gDB)
        choices = fieldChoices(*m_catalogue.gDB);
    // makeFieldBoxes fills chkFields, which checkedFields later turns into the field list passed
    // to runImport.
    QScrollArea *viewPort = makeFieldBoxes(shape, choices, chkFields);

    auto *cmdImport = new QPushButton(QStringLiteral("&Import"), shape);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    auto *cmdCancel = new QPushButton(QStringLiteral("&Cancel"), shape);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *cmdHelp = new QPushButton(QStringLiteral("&Help"), shape);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));

    auto *grid = new QGridLayout(shape);
    auto *category = new QHBoxLayout;
    category->addWidget(PlainLabel(QStringLiteral("Category Name :"), shape));
    category->addWidget(lblCategoryName, 1);
    grid->addLayout(category, 0, 0, 1, 2);
    grid->addWidget(txtImportFile, 1, 0);
    grid->addWidget(cmdImportFile, 1, 1);
    grid->addWidget(viewPort, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(cmdImportFile, &QPushButton::clicked, this, &frmImport::cmdImportFile_Click);
    connect(cmdImport, &QPushButton::clicked, this, &frmImport::cmdImport_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda captures nothing because kHelpTopic is the namespace constant already given to
    // SetHelpContext.
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    resize(520, 420);
}

void frmImport::keyPressEvent(QKeyEvent *event)
{
    // Esc does not cancel this dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A close that arrives while runImport is handling events is ignored, so the dialog cannot be
// closed under the running import.
void frmImport::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmImport::cmdImportFile_Click()
{
    // The returned path goes into the box as it is; trimming happens only when Import is pressed.
    txtImportFile->setText(ui::current().openFile(QStringLiteral("Select TXT File to Import"), AppPaths::dataFolder(),
                                                  QString(), QStringLiteral("TXT Files|*.txt")));
}

void frmImport::cmdImport_Click()
{
    // Only space characters are stripped, from both ends, and tabs stay. For example, "  a.txt "
    // becomes "a.txt", and the trimmed path is written back so the box shows what was imported.
    QString path = txtImportFile->text();
    while (path.startsWith(QLatin1Char(' ')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char(' ')))
        path.chop(1);
    txtImportFile->setText(path);
    // The import handles events while it runs: nothing here may start a
    // second one or close the dialog under it.
    m_running = true;
    m_controls->setEnabled(false);
    const ImportReport report = runImport(m_catalogue, m_selection, m_link, m_selection.gCategoryCode, path,
                                          checkedFields(chkFields), m_hooks);
    // The panel is re-enabled and the flag cleared whatever the result, so a failed import leaves
    // the dialog usable.
    m_controls->setEnabled(true);
    m_running = false;
    // After a failure the dialog stays, with its ticked fields, so the file
    // can be mended and imported again.
    if (report.result == ImportResult::Imported)
        accept();
}

} // namespace kv::transfer
