/*
 * The modal print dialog, with scope buttons, mode buttons, a lazily filled item list, Print and
 * Cancel. ShowPrintDialog builds it, calls Form_Load to load the item codes and the category's
 * values and apply the starting options, and only then runs it. Each button click goes through
 * ChooseScope or ChooseMode and back into apply, which keeps m_state and the widgets in step.
 * Print builds the document on a worker task and hands a successful result to frmPrintOrder::Show.
 * While that task runs, m_running points at it: reject cancels the task instead of closing, and
 * close events are ignored.
 */
#include "viewer/print/frmPrint.h"

#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"
#include "viewer/print/frmPrintOrder.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv::viewer {

// m_main carries the caption for messages and the callback that switches the main window's idle
// show timers.
frmPrint::frmPrint(ViewerState &state, MainWindow main, QWidget *parent) : QDialog(parent), s(state), m_main(std::move(main))
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    setModal(true);

    auto *choiceFrame = new QGroupBox(QStringLiteral("Print Choice"));
    choiceFrame->setObjectName(QStringLiteral("fraPrintChoice"));
    auto *choiceColumn = new QVBoxLayout(choiceFrame);
    const char *scopes[] = {"&Whole Catalogue", "Whole &Category", "&Selected Items"};
    for (int i = 0; i < 3; ++i) {
        optPrint[i] = new QRadioButton(QString::fromLatin1(scopes[i]));
        optPrint[i]->setObjectName(QStringLiteral("optPrint%1").arg(i));
        choiceColumn->addWidget(optPrint[i]);
        // Each button captures its own index, so a single handler serves all three.
        connect(optPrint[i], &QRadioButton::clicked, this, [this, i] { optPrint_Click(i); });
    }
    m_items = new PrintItemList(this);
    ItemList = new QListView;
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Every row one line high: the view measures the first row only, so it
    // asks for the names of the rows it shows and no others.
    ItemList->setUniformItemSizes(true);
    ItemList->setModel(m_items);
    choiceColumn->addWidget(ItemList, 1);

    auto *modeFrame = new QGroupBox;
    modeFrame->setObjectName(QStringLiteral("fraPrintMode"));
    auto *modeColumn = new QVBoxLayout(modeFrame);
    const char *modes[] = {"Item &Details", "Price &List"};
    for (int i = 0; i < 2; ++i) {
        optPrintMode[i] = new QRadioButton(QString::fromLatin1(modes[i]));
        optPrintMode[i]->setObjectName(QStringLiteral("optPrintMode%1").arg(i));
        modeColumn->addWidget(optPrintMode[i]);
        connect(optPrintMode[i], &QRadioButton::clicked, this, [this, i] { optPrintMode_Click(i); });
    }
    modeColumn->addStretch(1);

    cmdPrint = new QPushButton(QStringLiteral("&Print"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrint::cmdCancel_Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(modeFrame);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto *row = new QHBoxLayout(this);
    row->addWidget(choiceFrame, 1);
    row->addLayout(buttons);

    // Applying the initial m_state gives the buttons a checked state before Form_Load replaces it.
    apply(m_state);
}

frmPrint::~frmPrint()
{
    // The idle show timers, switched off in Form_Load, are turned back on here; the callback may
    // be empty.
    if (m_main.setIdleShowTimers)
        m_main.setIdleShowTimers(true);
}

Result<void> frmPrint::Form_Load()
{
    if (m_main.setIdleShowTimers)
        m_main.setIdleShowTimers(false);
    if (!s.gDB)
        return Error{db::ErrEngine, QStringLiteral("The catalogue database is not open.")};
    // List read failures that happen later reach the user through tell, called from the event
    // loop.
    if (auto items = m_items->load(*s.gDB, s.gCategoryCode, [this](const Error &error) { tell(error.description); });
        !items)
        return items.error();
    // The category's values are read only when it has items; otherwise m_values keeps its default.
    m_hasItems = m_items->rowCount() > 0;
    if (m_hasItems) {
        auto values = GetValues(*s.gDB, s.gCategoryCode);
        if (!values)
            return values.error();
        m_values = std::move(values).value();
    }
    apply(OptionsAtLoad(m_hasItems, m_values));
    return {};
}

void frmPrint::apply(const PrintOptionsState &state)
{
    m_state = state;
    optPrint[0]->setEnabled(state.wholeCatalogueEnabled);
    optPrint[1]->setEnabled(state.wholeCategoryEnabled);
    optPrint[2]->setEnabled(state.selectedItemsEnabled);
    // Enum values index the button arrays directly, so the PrintScope and PrintMode orders must
    // match the button orders.
    optPrint[int(state.scope)]->setChecked(true);
    optPrintMode[int(state.mode)]->setChecked(true);
    ItemList->setEnabled(state.listEnabled);
}

void frmPrint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Deferring Form_Activate lets the dialog finish showing before any message box or reject.
    QTimer::singleShot(0, this, &frmPrint::Form_Activate);
}

void frmPrint::Form_Activate()
{
    // The open category's items decide, whatever a print read since.
    if (!m_hasItems && isVisible()) {
        tell(QStringLiteral("No Items..."));
        QDialog::reject();
    }
}

void frmPrint::tell(const QString &text)
{
    ui::current().message(text, ui::Icon::Critical, m_main.caption);
}

void frmPrint::optPrint_Click(int index)
{
    // Indexes outside the three buttons are ignored.
    if (index < 0 || index > 2)
        return;
    apply(ChooseScope(m_state, PrintScope(index)));
}

void frmPrint::optPrintMode_Click(int index)
{
    if (index < 0 || index > 1)
        return;
    apply(ChooseMode(m_state, PrintMode(index), m_values));
}

PrintChoice frmPrint::choice() const
{
    // The buttons as they stand: a test or an accessibility tool may check
    // one without clicking it.
    PrintChoice c;
    // When neither the first nor the third button is checked, the scope falls back to
    // WholeCategory.
    c.scope = optPrint[0]->isChecked() ? PrintScope::WholeCatalogue
              : optPrint[2]->isChecked() ? PrintScope::SelectedItems
                                         : PrintScope::WholeCategory;
    c.mode = optPrintMode[1]->isChecked() ? PrintMode::PriceList : PrintMode::ItemDetails;
    // Selected rows map to codes through the list, so m_items must still hold the codes Form_Load
    // read.
    for (const QModelIndex &index : ItemList->selectionModel()->selectedIndexes())
        c.selected.insert(m_items->codeAt(index.row()));
    return c;
}

void frmPrint::cmdPrint_Click()
{
    // A second click while a print runs, or with no database, does nothing.
    if (m_running || !s.gDB)
        return;
    const PrintChoice chosen = choice();
    // The refusal is checked before any button is disabled, so nothing needs to be restored
    // afterwards.
    if (WholeCatalogueRefused(chosen, m_values)) {
        tell(WholeCatalogueRefusedText());
        return;
    }

    cmdPrint->setEnabled(false);
    cmdCancel->setEnabled(false);
    tasks::Task<std::shared_ptr<print::RecordedDocument>> task;
    // m_running points at this local task and is cleared before the task goes out of scope.
    m_running = &task;
    {
        // The block's end releases the busy cursor and the progress before the result is handled.
        ui::BusyCursor busy;
        auto progress = ui::current().startProgress(QStringLiteral("Printing..."), 0, true);
        // Decided here, read on the worker.
        PrintConnection connection(*s.gDB, s.gDBUsePassword || s.gDBHasPassword);
        const print::PageSetup setup = frmPrintOrder::pageSetup();
        const PrintContext context{s.gCurrencySymbol};
        task.showProgress(progress.get());
        // The connection is captured by reference and stays valid because the block waits for the
        // task to finish. The setup, context, values and choice are copied for the worker.
        const bool started = task.start([&connection, setup, context, values = m_values, chosen](tasks::TaskContext &work)
                                            -> Result<std::shared_ptr<print::RecordedDocument>> {
            // The worker opens its own database through the connection and never touches s.gDB.
            auto db = connection.open();
            if (!db)
                return db.error();
            auto document = std::make_shared<print::RecordedDocument>(setup);
            print::PrintEngine engine(*document, setup);
            // The one way a print stops: asked before every line and after
            // every item, so one long text is not left to run to its end.
            engine.setStopCheck(work.stopCheck());
            // The progress callback sets the maximum before the value, so the value is always
            // within range.
            CataloguePrint printer(*db.value(), engine, values, chosen, context, [&work](int done, int total) {
                work.setMaximum(total);
                work.setValue(done);
            });
            if (auto printed = printer.Print(); !printed)
                return printed.error();
            return document;
        });
        // When the task fails to start, there is nothing to wait for, and the result is read as it
        // stands.
        if (started)
            task.waitForFinished();
    }
    m_running = nullptr;
    auto result = task.result();
    cmdPrint->setEnabled(true);
    cmdCancel->setEnabled(true);

    switch (result.status) {
    case tasks::TaskStatus::Succeeded:
        // The recorded document is moved out of the result and shown.
        frmPrintOrder::Show(std::move(result.outcome).value());
        break;
    case tasks::TaskStatus::Failed:
        tell(result.outcome.error().description);
        break;
    default: // cancelled: the user knows
        break;
    }
}

void frmPrint::cmdCancel_Click()
{
    reject();
}

void frmPrint::reject()
{
    // While a print is being built the dialog stays, and Esc stops the print
    // as its progress' Cancel does (the progress takes the key wherever the
    // focus is; this is the dialog's own Esc).
    if (!m_running) {
        QDialog::reject();
        return;
    }
    // Esc cancels the running print; the dialog closes only after a later reject.
    m_running->cancel();
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    // Closing the window while a print is being built is ignored.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ShowPrintDialog(ViewerState &state, QWidget *mainWindow, std::function<void(bool on)> setIdleShowTimers)
{
    // Messages take the main window's title as their caption, or an empty caption when there is no
    // main window.
    const QString caption = mainWindow ? mainWindow->windowTitle() : QString();
    frmPrint dialog(state, {caption, std::move(setIdleShowTimers)}, mainWindow);
    // When loading fails, the error is shown and the dialog never opens.
    if (auto loaded = dialog.Form_Load(); !loaded) {
        ui::current().message(loaded.error().description, ui::Icon::Critical, caption);
        return;
    }
    dialog.exec();
}

} // namespace kv::viewer
