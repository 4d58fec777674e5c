// The programs a business's customers run, as they see them on the demo
// catalogue: the viewer's main window with a category's item cards, its item
// window and its order form holding two lines; the screen saver's show on
// one slide and its settings dialog; the setup program's window on an
// install set. Each is opened as the program opens it and written as a
// screenshot.

#include "catalogue-db/SaverSettings.h"
#include "catalogue-db/testsupport/DemoCatalogue.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/FakeDrives.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/Screenshots.h"
#include "platform/testsupport/ScriptedUi.h"
#include "saver/SaverShow.h"
#include "saver/logic/SaverStart.h"
#include "setupkit/setup/Installer.h"
#include "setupkit/setup/SetupWindow.h"
#include "setupkit/setup/tests/SetFixture.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/frmMain.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/OrderForms.h"
#include "viewer/order/frmOrder.h"
#include "viewer/order/frmOrderForm.h"
#include "viewer/testsupport/ShownViewer.h"
#include "windows/orderform/OrderFormView.h"
#include "windows/slideshow/SlidePicture.h"
#include "windows/slideshow/frmSlideShow.h"
#include "windows/slideshow/frmSlideShowConfig.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kv::viewer;

// A QtTest case whose slots run in declaration order and share one set of state. initTestCase
// builds the demo catalogue and a temporary folder tree, and cleanupTestCase checks the scripted
// UI afterwards. The first test opens the viewer into m_viewer, and the item-window and order
// tests reuse it. Each modal window is caught by a handler registered with test::whenModal before
// the call that opens it. The handler checks and shoots the window, then closes it so the blocking
// call can return.
class TourCustomer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every file the tests write (catalogue, saver folders, install set) lives under this
        // folder and goes with it, so nothing can run without it.
        QVERIFY(m_dir.isValid());
        // The card and player libraries load from the programs' folder.
        AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
        // It lives for the whole run; cleanupTestCase checks it for scripted answers never asked
        // for and for messages shown.
        m_ui = std::make_unique<test::ScriptedUi>();
        m_demo = test::makeDemoCatalogue(m_dir.path());
        // Every test opens this catalogue, so an empty path stops the run here.
        QVERIFY(!m_demo.path.isEmpty());
        // The "tmp" folder is the one showViewer is handed in the first test.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    }
    void cleanupTestCase()
    {
        // The viewer goes first, so whatever it asks or reports as it closes still reaches the
        // scripted UI and is counted below.
        m_viewer.reset();
        QVERIFY2(!m_ui->unanswered(), "a scripted answer was not asked for");
        // The message argument is evaluated even when the check passes, so the ternary keeps
        // messages[0] from being read on an empty list.
        QVERIFY2(m_ui->messages.isEmpty(), m_ui->messages.isEmpty() ? "" : qPrintable(m_ui->messages[0].text));
        m_ui.reset();
    }

    void viewerShowsTheCategorysCards()
    {
        // The viewer stays in m_viewer after this test, and the next two tests work on it.
        const auto shown = showViewer(m_viewer, m_demo.path, m_dir.filePath(QStringLiteral("tmp")),
                                                    QSize(1100, 708));
        QVERIFY2(shown, qPrintable(shown.error().description));
        // The garden catalogue, then its tools, as the customer clicks them.
        m_viewer.main->cmdSB_Click(1);
        QCOMPARE(m_viewer.state->gCatalogCode, qint64(m_demo.garden));
        m_viewer.main->cmdCtg_Click(1);
        QCOMPARE(m_viewer.state->gCategoryCode, qint64(m_demo.tools));
        const auto cards = m_viewer.main->cards().shownCards();
        QVERIFY(cards.size() >= 3);
        // Every card shows its item's thumbnail.
        for (QWidget *card : cards)
            QVERIFY(!card->property("Picture").value<QImage>().isNull());
        // 400 is the least number of colours shoot accepts for this window.
        test::shoot(m_viewer.main.get(), QStringLiteral("viewer-main"), 400);
    }

    void itemWindowShowsOneItem()
    {
        // Fails at once when the first test could not open the viewer.
        QVERIFY(m_viewer.main);
        bool shown = false;
        // The handler is registered before viewItem because the item window runs modally and
        // viewItem returns only after it closes.
        test::whenModal(QStringLiteral("frmItemViewer"), [&](QWidget *dialog) {
            shown = true;
            auto *window = dynamic_cast<frmItemViewer *>(dialog);
            // The guard rejects the dialog even when a check below returns early, so the modal
            // loop always ends.
            const auto close = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
            QVERIFY(window);
            // The picture decodes while the window opens.
            QTRY_VERIFY(!window->picturePending());
            test::shoot(window, QStringLiteral("viewer-item"), 400);
        });
        // As a click on the card's picture does.
        m_viewer.main->viewItem(m_demo.toolItems[0].code);
        // Still false here means the item window never opened modally.
        QVERIFY(shown);
    }

    void orderFormWithTwoLines()
    {
        QVERIFY(m_viewer.main);
        // First line: 2 of the first tool. The order form still opens, and order() closes it with
        // cmdBack.
        QVERIFY(order(m_demo.toolItems[0].code, QStringLiteral("2"), {}));
        bool formShown = false;
        // The second order adds a fourth tool, so the form must now list both lines.
        QVERIFY(order(m_demo.toolItems[3].code, QStringLiteral("1"), [&](frmOrderForm &form) {
            formShown = true;
            QCOMPARE(form.lines().count(), 2);
            test::shoot(&form, QStringLiteral("viewer-order-form"), 300);
        }));
        QVERIFY(formShown);
    }

    void saverShowsASlide()
    {
        const QString program = m_dir.filePath(QStringLiteral("saver"));
        const QString user = m_dir.filePath(QStringLiteral("user"));
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(user));
        const saver::SaverSettingsFiles files = saver::LocateSaverSettings(program, user);
        // Writes the saver's own settings file, which names the demo catalogue and a five-second
        // interval.
        QVERIFY(saver::WriteSaverSettings(files.own, m_demo.path, 0, QStringLiteral("5"), true));
        const test::FakeDrives drives; // the settings name the catalogue
        auto show = saver::OpenSaverShow(saver::LoadSaverSettings(files, program), program, drives);
        QVERIFY2(show, qPrintable(show.error().description));
        frmSlideShow *window = show.value()->window.get();
        // The show must be in its full-picture mode, not the banner one.
        QVERIFY(!window->bannerMode());
        bool shown = false;
        test::whenModal(QStringLiteral("frmSlideShow"), [&](QWidget *dialog) {
            shown = true;
            const auto close = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
            // The modal window must be the show's own window, not some other frmSlideShow.
            QCOMPARE(dynamic_cast<frmSlideShow *>(dialog), window);
            // The first slide revealed whole.
            QTRY_VERIFY(!window->pictureArea().picture().isNull() && !window->pictureArea().isRevealing());
            test::shoot(window, QStringLiteral("saver-show"), 400);
        });
        // exec blocks until the handler's guard rejects the window.
        window->exec();
        QVERIFY(shown);
    }

    void saverSettingsDialog()
    {
        SaverSettingsForm form;
        form.databasePath = m_demo.path;
        form.intervalSeconds = 5;
        form.showItemLabel = true;
        // The store function is a stub that reports success, so the dialog writes nothing.
        form.store = [](const QString &, const QString &, bool) -> Result<void> { return {}; };
        frmSlideShowConfig dialog(nullptr, form, ConfigLook::saver());
        bool shown = false;
        test::whenModal(QStringLiteral("frmSlideShowConfig"), [&](QWidget *shownDialog) {
            shown = true;
            const auto close = qScopeGuard([shownDialog] { static_cast<QDialog *>(shownDialog)->reject(); });
            QCOMPARE(dynamic_cast<frmSlideShowConfig *>(shownDialog), &dialog);
            // The path field holds the catalogue path in native separators.
            QCOMPARE(dialog.txtDatabasePath->text(), QDir::toNativeSeparators(m_demo.path));
            test::shoot(&dialog, QStringLiteral("saver-settings"), 100);
        });
        dialog.exec();
        QVERIFY(shown);
    }

    void setupWindow()
    {
        const QString source = m_dir.filePath(QStringLiteral("setup"));
        // Builds a one-cabinet install set in "setup" for loadSetup to read.
        QVERIFY(test::makeOneCabinetSet(source, test::setFiles()));
        auto loaded = setup::loadSetup(source);
        QVERIFY2(loaded, qPrintable(loaded.error().description));
        // The folder the program offers.
        const QString offered = install::defaultInstallFolder(loaded.value().list, setup::programFilesFolder());
        SetupWindow window(std::move(loaded).value(), offered, m_dir.filePath(QStringLiteral("applications")));
        // The window is shown without a modal loop, so shoot can grab it directly without
        // whenModal.
        window.show();
        // The title comes from the install set's files.
        QCOMPARE(window.windowTitle(), QStringLiteral("Acme Toys"));
        test::shoot(&window, QStringLiteral("setup"), 100);
    }

private:
    // Orders `quantity` of the item as its card's Order button does; `atForm`
    // runs on the order form the order opens, which is then closed.
    bool order(qint64 itemCode, const QString &quantity, const std::function<void(frmOrderForm &)> &atForm)
    {
        // Both flags must be set for order() to return true: the quantity dialog and the order
        // form it opens.
        bool dialogShown = false;
        bool formShown = false;
        test::whenModal(QStringLiteral("frmOrder"), [&](QWidget *window) {
            dialogShown = true;
            auto &dialog = *static_cast<frmOrder *>(window);
            // Selecting all first makes the typed quantity replace the field's text instead of
            // adding to it.
            test::child<QLineEdit>(&dialog, "txtQty")->selectAll();
            QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtQty"), quantity);
            // This nested handler is registered before cmdOK is clicked, because OK is what opens
            // the order form.
            test::whenModal(QStringLiteral("frmOrderForm"), [&](QWidget *shown) {
                formShown = true;
                auto &form = *static_cast<frmOrderForm *>(shown);
                if (atForm)
                    atForm(form);
                // The form may already have closed, for example through atForm; cmdBack is clicked
                // only while it is still shown.
                if (form.isVisible())
                    test::child<QPushButton>(&form, "cmdBack")->click();
            });
            test::child<QPushButton>(&dialog, "cmdOK")->click();
        });
        // orderItem returns only after both modal windows have been closed by the handlers above.
        m_viewer.main->orderItem(itemCode);
        return dialogShown && formShown;
    }

    QTemporaryDir m_dir;
    test::DemoCatalogue m_demo;
    std::unique_ptr<test::ScriptedUi> m_ui;
    ShownViewer m_viewer;
};

QTEST_MAIN(TourCustomer)
#include "tour_customer.moc"
