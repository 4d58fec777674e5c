// The print dialog and the preview window offscreen, on a catalogue made by
// the fixtures: the options' rules as the user clicks them (a kind of print
// that forbids the whole catalogue never leaves it chosen), the refusal of a
// whole catalogue the category forbids, "No Items...", the idle show's
// timers, a print built on the worker and shown in the preview (also through
// a connection held exclusively), a long category's list read as shown, a
// stopped print, and the order and item prints.

#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/WidgetsUserInterface.h"
#include "viewer/logic/StartUp.h"
#include "viewer/print/frmPrint.h"
#include "viewer/print/frmPrintOrder.h"
#include "viewer/print/tests/PrintTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::viewer;
using kv::test::PrintCatalogue;

namespace {
const QString kCaption = QStringLiteral("Acme Catalogue Viewer");
}

class TestPrintWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = test::makeTemplate(m_dir->path());
        {
            auto db = test::openKeyed(m_path);
            QVERIFY(db);
            QVERIFY(m_cat.make(*db));
            // Item pages may print the whole catalogue, price lists may not.
            m_tools = m_cat.category(*db, QStringLiteral("Tools"), 3, 2, true, true);
            QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET printpallowwhole = 0 WHERE Code = ?"), {m_tools}));
            m_empty = m_cat.category(*db, QStringLiteral("Seeds"), 0);
            QVERIFY(m_tools && m_empty);
        }
        m_temp = m_dir->filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_temp));
        m_ui = std::make_unique<test::ScriptedUi>();
        m_shown.clear();
        frmPrintOrder::setShower([this](std::shared_ptr<const print::RecordedDocument> document, const QString &title) {
            m_shown.push_back({std::move(document), title});
        });
        m_timers.clear();
    }
    void cleanup()
    {
        frmPrintOrder::setShower({});
        QVERIFY(!m_ui->unanswered());
        QCOMPARE(m_ui->busyDepth, 0);
        m_ui.reset();
        m_state.reset();
        QCOMPARE(QDir(m_temp).entryList(QDir::Files), QStringList());
        m_dir.reset();
    }

    void optionsFollowTheKindOfPrint()
    {
        QVERIFY(open(false, m_tools));
        {
            auto dialog = makeDialog();
            QVERIFY(dialog->Form_Load());
            QCOMPARE(m_timers, QList<bool>{false});
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print"));
            QVERIFY(dialog->optPrint[1]->isChecked());
            QVERIFY(dialog->optPrintMode[0]->isChecked());
            QVERIFY(dialog->optPrint[0]->isEnabled());
            QVERIFY(!dialog->ItemList->isEnabled());
            QCOMPARE(dialog->ItemList->model()->rowCount(), 3);
            QCOMPARE(dialog->ItemList->model()->index(2, 0).data().toString(), QStringLiteral("Tools Item 3"));
            QVERIFY(dialog->ItemList->model()->index(2, 0).data(PrintItemList::kCodeRole).toLongLong() > 0);

            dialog->optPrint[0]->click();
            QVERIFY(dialog->optPrint[0]->isChecked());
            // Price lists may not print the whole catalogue: the choice moves
            // to the category rather than stay on a disabled option.
            dialog->optPrintMode[1]->click();
            QVERIFY(!dialog->optPrint[0]->isEnabled());
            QVERIFY(!dialog->optPrint[0]->isChecked());
            QVERIFY(dialog->optPrint[1]->isChecked());
            QVERIFY(!dialog->ItemList->isEnabled());
            dialog->optPrintMode[0]->click();
            QVERIFY(dialog->optPrint[0]->isEnabled());
            QVERIFY(dialog->optPrint[1]->isChecked());

            dialog->optPrint[2]->click();
            QVERIFY(dialog->ItemList->isEnabled());
            dialog->optPrint[1]->click();
            QVERIFY(!dialog->ItemList->isEnabled());
        }
        // Unloaded: the idle show runs again.
        QCOMPARE(m_timers, (QList<bool>{false, true}));
    }

    void forbiddenWholeCatalogueIsRefused()
    {
        QVERIFY(open(false, m_tools));
        auto dialog = makeDialog();
        QVERIFY(dialog->Form_Load());
        dialog->optPrintMode[1]->click();
        // Chosen without a click, as nothing the user does could.
        dialog->optPrint[0]->setChecked(true);
        dialog->cmdPrint->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, WholeCatalogueRefusedText());
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QCOMPARE(m_ui->messages[0].title, kCaption);
        QVERIFY(m_shown.empty());
        QCOMPARE(m_ui->progressSteps, 0);
    }

    void emptyCategorySaysNoItems()
    {
        QVERIFY(open(false, m_empty));
        QWidget mainWindow;
        mainWindow.setWindowTitle(kCaption);
        // Closes the dialog should it stay open, so a fault fails below
        // instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (auto *open = QApplication::activeModalWidget())
                open->close();
        });
        guard.start(10000);
        ShowPrintDialog(*m_state, &mainWindow, [this](bool on) { m_timers.append(on); });
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items..."));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QCOMPARE(m_ui->messages[0].title, kCaption);
        QCOMPARE(m_timers, (QList<bool>{false, true}));
        QVERIFY(m_shown.empty());
    }

    // Printed on the worker, shown in the preview; the dialog stays for the
    // next print. A file held exclusively is read through the viewer's own
    // connection.
    void printsOnAWorker_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("shared file") << false;
        QTest::newRow("file held exclusively") << true;
    }
    void printsOnAWorker()
    {
        QFETCH(bool, readOnly);
        QVERIFY(open(readOnly, m_tools));
        auto dialog = makeDialog();
        QVERIFY(dialog->Form_Load());
        dialog->cmdPrint->click();
        QCOMPARE(m_shown.size(), size_t(1));
        QCOMPARE(m_shown[0].second, QStringLiteral("Print"));
        QVERIFY(m_ui->progressSteps > 0);
        QCOMPARE(m_shown[0].first->pageCount(), 2);
        QString text = pdfText(*m_shown[0].first);
        for (int n = 1; n <= 3; ++n)
            QVERIFY(text.contains(QStringLiteral("Tools Item %1").arg(n)));
        QVERIFY(text.contains(QStringLiteral("Garden - Tools")));

        // The second item alone, as a price list.
        dialog->optPrint[2]->click();
        dialog->ItemList->selectionModel()->select(dialog->ItemList->model()->index(1, 0), QItemSelectionModel::Select);
        dialog->optPrintMode[1]->click();
        dialog->cmdPrint->click();
        QCOMPARE(m_shown.size(), size_t(2));
        text = pdfText(*m_shown[1].first);
        QVERIFY(text.contains(QStringLiteral("Price List")));
        QVERIFY(text.contains(QStringLiteral("Tools Item 2")));
        QVERIFY(!text.contains(QStringLiteral("Tools Item 1")));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(dialog->cmdPrint->isEnabled());
    }

    // A long category's list reads the names of the rows it shows; rows
    // selected far down, never shown among the first, are what prints.
    void longListReadsWhatItShows()
    {
        constexpr int kItems = 20000;
        const int longList = addLongCategory(kItems);
        QVERIFY(longList);
        QVERIFY(open(false, longList));
        auto dialog = makeDialog();
        QVERIFY(dialog->Form_Load());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const auto *list = dynamic_cast<const PrintItemList *>(dialog->ItemList->model());
        QVERIFY(list);
        QCOMPARE(list->rowCount(), kItems);
        // The first rows, and the last, which the view measures too.
        QVERIFY2(list->pagesRead() <= 2, qPrintable(QString::number(list->pagesRead())));
        const int shownPages = list->pagesRead();
        dialog->optPrint[2]->click();
        dialog->ItemList->scrollToBottom();
        QTest::qWait(50);
        QCOMPARE(list->pagesRead(), 2);
        QVERIFY(shownPages >= 1);
        QVERIFY(dialog->ItemList->indexAt(QPoint(4, 4)).row() > kItems - 100);

        QItemSelectionModel *selection = dialog->ItemList->selectionModel();
        selection->select(list->index(kItems - 1), QItemSelectionModel::Select);
        selection->select(list->index(kItems / 2), QItemSelectionModel::Select);
        dialog->optPrintMode[1]->click();
        dialog->cmdPrint->click();
        QCOMPARE(m_shown.size(), size_t(1));
        const QString text = pdfText(*m_shown[0].first);
        QVERIFY(text.contains(QStringLiteral("Long Item %1").arg(kItems)));
        QVERIFY(text.contains(QStringLiteral("Long Item %1").arg(kItems / 2 + 1)));
        QCOMPARE(text.count(QStringLiteral("Long Item ")), 2);
        QCOMPARE(list->pagesRead(), 2);
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A whole catalogue whose last category has no items: the dialog, shown
    // again, still goes by the open category and stays open.
    void staysOpenAfterTheWholeCatalogue()
    {
        QVERIFY(open(false, m_tools));
        auto dialog = makeDialog();
        QVERIFY(dialog->Form_Load());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->optPrint[0]->click();
        dialog->cmdPrint->click();
        QCOMPARE(m_shown.size(), size_t(1));
        const QString text = pdfText(*m_shown[0].first);
        QVERIFY(text.contains(QStringLiteral("Garden - Tools")));
        QVERIFY(text.contains(QStringLiteral("Garden - Seeds")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Category\\s+Page"))));
        dialog->hide();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(dialog->isVisible());
    }

    // A print stops, nothing shown, whoever stops it: Cancel on its
    // progress, before the work starts or while it runs, or Esc while it
    // runs, wherever the keyboard focus is. The category is long (a price
    // list of thousands of items) and every stop is made from the print's
    // first progress, so the print is still running when it is made; the
    // progress window shows here at once rather than after its short delay.
    void printStops_data()
    {
        QTest::addColumn<QString>("stop");      // "cancel" or "esc"
        QTest::addColumn<QString>("where");     // where the key lands: "dialog", "main", "progress"
        // The progress: "scripted", or the real window "hidden" (before its
        // minimum duration) or "shown".
        QTest::addColumn<QString>("progress");
        const QString scripted = QStringLiteral("scripted");
        const QString hidden = QStringLiteral("hidden");
        const QString shown = QStringLiteral("shown");
        const QString esc = QStringLiteral("esc");
        const QString onDialog = QStringLiteral("dialog");
        const QString onMain = QStringLiteral("main");
        QTest::newRow("Cancel before the print starts") << QStringLiteral("cancel first") << QString() << scripted;
        QTest::newRow("Cancel while it prints") << QStringLiteral("cancel") << QString() << scripted;
        QTest::newRow("Esc on the print dialog") << esc << onDialog << scripted;
        QTest::newRow("Esc on the print dialog, progress not shown yet") << esc << onDialog << hidden;
        QTest::newRow("Esc on the main window, progress not shown yet") << esc << onMain << hidden;
        QTest::newRow("Esc on the main window, progress shown") << esc << onMain << shown;
        QTest::newRow("Esc on the print dialog, progress shown") << esc << onDialog << shown;
        QTest::newRow("Esc on the progress window") << esc << QStringLiteral("progress") << shown;
    }
    void printStops()
    {
        QFETCH(QString, stop);
        QFETCH(QString, where);
        QFETCH(QString, progress);
        const bool progressWindow = progress != QLatin1String("scripted");
        constexpr int kItems = 3000;
        const int longList = addLongCategory(kItems);
        QVERIFY(longList);
        QVERIFY(open(false, longList));
        QWidget mainWindow;
        mainWindow.setWindowTitle(kCaption);
        mainWindow.resize(400, 300);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        frmPrint dialog(*m_state, frmPrint::MainWindow{kCaption, {}}, &mainWindow);
        QVERIFY(dialog.Form_Load());
        dialog.optPrintMode[1]->click();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        ui::WidgetsUserInterface widgets(kCaption);
        widgets.setParentWindow(&mainWindow);
        if (progressWindow)
            ui::install(&widgets);
        bool stopped = false;
        const auto stopNow = [&] {
            if (stopped)
                return;
            stopped = true;
            if (stop == QLatin1String("cancel")) {
                m_ui->cancelProgressAt = true;
                return;
            }
            QProgressDialog *window = nullptr;
            for (QWidget *topLevel : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<QProgressDialog *>(topLevel))
                    window = found;
            if (progressWindow)
                QVERIFY(window);
            if (progress == QLatin1String("shown")) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window));
            } else if (window) {
                QVERIFY(!window->isVisible());
            }
            QWidget *target = where == QLatin1String("main") ? &mainWindow
                              : where == QLatin1String("dialog") ? static_cast<QWidget *>(&dialog)
                                                                 : window;
            QVERIFY(target);
            // The key goes where the window system sends it: to the window
            // with the keyboard focus, through the program's shortcuts, to
            // nothing when a modal window blocks that window.
            QApplication::setActiveWindow(target);
            QTest::keyClick(target->windowHandle(), Qt::Key_Escape);
        };
        if (stop == QLatin1String("cancel first"))
            m_ui->cancelProgressAt = true;
        else
            m_ui->onProgress = [&](int) { stopNow(); };
        // The real progress is not the scripted one: its first showing in
        // the wait stands for the first progress.
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog *>(window)) {
                    probe.stop();
                    stopNow();
                }
        });
        if (progressWindow)
            probe.start();
        dialog.cmdPrint->click();
        probe.stop();
        m_ui->onProgress = nullptr;
        ui::install(m_ui.get());

        QVERIFY(stopped || stop == QLatin1String("cancel first"));
        QVERIFY(m_shown.empty());
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(dialog.cmdPrint->isEnabled());
        QVERIFY(dialog.isVisible());
        // Esc once the print is over closes the dialog again.
        if (progress != QLatin1String("shown")) {
            QApplication::setActiveWindow(&dialog);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
    }

    void orderAndItemPrintsShowInThePreview()
    {
        order::OrderDocument order;
        order.company.name = QStringLiteral("Acme Tools");
        order.orderFormTitle = QStringLiteral("Spring Order");
        order.currency = QStringLiteral("Rs");
        order::OrderLine spade;
        spade.no = 1;
        spade.itemNo = QStringLiteral("P-1");
        spade.description = QStringLiteral("Spade");
        spade.unitPrice = 12.5;
        spade.quantity = 1;
        spade.amount = 12.5;
        order.lines.push_back(spade);
        PrintOrder(nullptr, order);
        ItemPrintData item;
        item.itemName = QStringLiteral("Rake");
        PrintItemPage(nullptr, item);
        QCOMPARE(m_shown.size(), size_t(2));
        QCOMPARE(m_shown[0].second, QStringLiteral("Print"));
        QCOMPARE(m_shown[1].second, QStringLiteral("Print"));
        QVERIFY(pdfText(*m_shown[0].first).contains(QStringLiteral("Spring Order")));
        QVERIFY(pdfText(*m_shown[1].first).contains(QStringLiteral("Rake")));
    }

private:
    bool open(bool readOnly, int category)
    {
        m_state = std::make_unique<ViewerState>();
        m_state->gTempPath = m_temp;
        m_state->gDBPath = m_path;
        m_state->gDBReadOnly = readOnly;
        const auto opened = OpenViewerDatabase(*m_state, m_path, readOnly);
        if (!opened) {
            qWarning("%s", qPrintable(opened.error().description));
            return false;
        }
        if (m_state->gDB->isExclusive() != readOnly)
            return false;
        m_state->gCategoryCode = category;
        return true;
    }

    // A category "Long" of `items` items named "Long Item 1" onwards; its
    // code, or 0 where it could not be made.
    int addLongCategory(int items)
    {
        auto db = test::openKeyed(m_path);
        if (!db)
            return 0;
        const int category = m_cat.category(*db, QStringLiteral("Long"), 0);
        if (!category
            || !db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                           "INSERT INTO ItemMaster (CategoryCode, ItemName, PartNo, Price, imgoption) "
                                           "SELECT ?, 'Long Item ' || i, 'L-' || i, i, 2 FROM n"),
                            {items, category}))
            return 0;
        return category;
    }

    std::unique_ptr<frmPrint> makeDialog()
    {
        return std::make_unique<frmPrint>(*m_state, frmPrint::MainWindow{kCaption, [this](bool on) { m_timers.append(on); }});
    }

    QString pdfText(const print::RecordedDocument &document)
    {
        const QString pdf = m_dir->filePath(QStringLiteral("shown%1.pdf").arg(++m_pdfs));
        if (!test::recordedToPdf(document, pdf))
            return {};
        return test::PdfText(pdf);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_temp;
    PrintCatalogue m_cat;
    int m_tools = 0;
    int m_empty = 0;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<ViewerState> m_state;
    std::vector<std::pair<std::shared_ptr<const print::RecordedDocument>, QString>> m_shown;
    QList<bool> m_timers;
    int m_pdfs = 0;
};

QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
