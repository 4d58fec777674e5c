/*
 * Tests the colour-scheme, category-settings and printing-options dialogs against a fresh
 * catalogue database made in a temporary directory for each test. A scripted UI records every
 * message box and answers colour pickers from a queue. Dialogs are driven by clicks on controls
 * found by object name. Modal dialogs are answered by handlers registered with whenModal before
 * exec or the opening click. After each action the tests read the stored rows back to check what
 * was written and what was left alone. The frmPrintOptions tests show that its OK only edits
 * members of the owning frmCategorySettings, and the database is written only by that dialog's own
 * OK.
 */
#include "builder/settings/CategorySettingsRecords.h"
#include "builder/settings/ColourSettings.h"
#include "builder/settings/frmCategorySettings.h"
#include "builder/settings/frmColorSettings.h"
#include "builder/settings/frmPrintOptions.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/ColourScheme.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using catalogue::CategorySettings;
using colours::ColourScheme;
using colours::SchemeRow;

namespace {

// Unwraps both the read result and the stored row, so the helper is only for tests where the
// Colors table still holds the requested row.
ColourScheme schemeOf(db::Database &db, SchemeRow row)
{
    return colours::ReadColourScheme(db, row).value().value();
}

// Swatches paint their colour as the palette's Window role, so this is the colour the user sees.
QColor shownColour(QFrame *swatch)
{
    return swatch->palette().color(QPalette::Window);
}

// A left click at the swatch centre is the user action that opens the colour picker.
void click(QFrame *swatch)
{
    QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
}

// The windows' controls, found by their object names.
using kv::test::button;
using kv::test::box;
using kv::test::checkBox;
using kv::test::comboBox;

} // namespace

// Each slot runs on its own database, because init and cleanup rebuild all state around every test
// function and every data row.
class TestPresentationDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void swatchesShowTheSchemeInUse();
    void pickedColourStoredAndCancelledPickKeepsSwatch();
    void pickerOpensOnTheSwatchColour();
    void setDefaultsThenCancelOrOk();
    void emptyColourTableSaysSoAndWritesNothing();
    void failedColourUpdateKeepsDialogOpen_data();
    void failedColourUpdateKeepsDialogOpen();

    void categoryModeLoadsStoresAndRefreshesList();
    void defaultsModeOnEmptyTable();
    void restoreDefault();
    void missingCategoryReportedAndNothingWritten();
    void failedSettingsUpdateKeepsDialogOpen();
    void unshowableCodeIsKept();

    void printOptionsEditTheMembers();
    void printOptionsLostWhenSettingsCancelled();
    void itemsPerPageRefused_data();
    void itemsPerPageRefused();
    void itemsPerPageShownAndTyped();

private:
    void setCategory(const CategorySettings &s);
    CategorySettings categorySettings();

    // Scripted message and colour-picker answers; cleanup checks that every queued answer was
    // used.
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    // Category the selection points at; settings reads and writes in these tests target it.
    int m_category = 0;
    // Second category in the same catalogue, used to show that edits do not spill over, and as a
    // base for a code that does not exist.
    int m_otherCategory = 0;
};

// Builds one catalogue with two categories and points the selection at the first, so dialogs
// opened in category mode edit m_category.
void TestPresentationDialogs::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    const int catalogue = test::addCatalog(db, QStringLiteral("Garden"));
    m_category = test::addCategory(db, catalogue, QStringLiteral("Tools"));
    m_otherCategory = test::addCategory(db, catalogue, QStringLiteral("Seeds"));
    m_state->selection.gCategoryCode = m_category;
    // The shared recordset holds the rows added after it was opened.
    QVERIFY(m_state->catalogue.rsCategory->requery());
}

// The order matters: the database is closed before the state that owns it is freed, and before the
// temporary directory holding its file is removed. The scripted UI goes last, because closing may
// still report through it.
void TestPresentationDialogs::cleanup()
{
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

// The false flag, unlike the {true, 0} used for the company defaults in restoreDefault, stores
// settings for the one category m_category.
void TestPresentationDialogs::setCategory(const CategorySettings &s)
{
    QVERIFY(settings::StoreCategorySettings(*m_state->catalogue.gDB, {false, m_category}, s));
}

// A category with no stored settings reads as default-constructed settings, so comparisons with a
// plain CategorySettings still work.
CategorySettings TestPresentationDialogs::categorySettings()
{
    return catalogue::ReadCategorySettings(*m_state->catalogue.gDB, m_category).value().value_or(CategorySettings());
}

// ---- Colours ------------------------------------------------------------

void TestPresentationDialogs::swatchesShowTheSchemeInUse()
{
    db::Database &db = *m_state->catalogue.gDB;
    // The first Colors row holds the in-use scheme here. 0x00123456 is stored as 0x00BBGGRR, so it
    // must show as red 0x56, green 0x34, blue 0x12, which is checked below.
    QVERIFY(db.execute(QStringLiteral("UPDATE Colors SET Footer_Name2 = ? WHERE rowid = (SELECT MIN(rowid) FROM Colors)"),
                       {qint64(0x00123456)}));
    const ColourScheme inUse = schemeOf(db, SchemeRow::InUse);
    frmColorSettings dialog(db);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestovar Viewer's Color Settings"));
    // Each swatch is found by its column name from ColourFieldNames, in scheme order, and must
    // hold both the raw stored value and its decoded colour.
    for (int i = 0; i < colours::kSchemeSize; ++i) {
        QFrame *swatch = test::child<QFrame>(&dialog, qPrintable(colours::ColourFieldNames().at(i)));
        QVERIFY(swatch);
        QCOMPARE(dialog.swatchValue(i), inUse[size_t(i)]);
        QCOMPARE(shownColour(swatch), colours::ColourOfValue(inUse[size_t(i)]));
    }
    QCOMPARE(shownColour(test::child<QFrame>(&dialog, "Footer_Name2")), QColor(0x56, 0x34, 0x12));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPresentationDialogs::pickedColourStoredAndCancelledPickKeepsSwatch()
{
    db::Database &db = *m_state->catalogue.gDB;
    // A value with a high byte, as a system colour would be, is written back as loaded.
    QVERIFY(db.execute(QStringLiteral("UPDATE Colors SET Main_Back = ? WHERE rowid = (SELECT MIN(rowid) FROM Colors)"),
                       {qint64(0x80000005)}));
    // The factory row is captured to prove that OK writes only the in-use row.
    const ColourScheme before = schemeOf(db, SchemeRow::InUse);
    const ColourScheme factory = schemeOf(db, SchemeRow::Factory);
    frmColorSettings dialog(db);
    dialog.show();
    // Queues the picker answer in 0xRRGGBB form; the next click consumes it.
    m_ui->pickColour(0xFF0000); // pure red as the picker gives it
    click(test::child<QFrame>(&dialog, "Header_Back"));
    // A nullopt answer acts as a cancelled picker.
    m_ui->pickColour(std::nullopt);
    click(test::child<QFrame>(&dialog, "View_Font"));
    QCOMPARE(shownColour(test::child<QFrame>(&dialog, "Header_Back")), QColor(Qt::red));
    // A cancelled pick leaves the swatch value exactly as loaded.
    QCOMPARE(dialog.swatchValue(13), before[13]);
    button(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ColourScheme expected = before;
    // The red picked as 0xFF0000 is stored byte-swapped as 0x000000FF in slot 0. Main_Back keeps
    // its loaded 0x80000005, since expected is otherwise a copy of before.
    expected[0] = 0x000000FF;
    QCOMPARE(schemeOf(db, SchemeRow::InUse), expected);
    QCOMPARE(schemeOf(db, SchemeRow::Factory), factory);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPresentationDialogs::pickerOpensOnTheSwatchColour()
{
    db::Database &db = *m_state->catalogue.gDB;
    // Stored as 0x00BBGGRR; a system colour's high byte is no part of the colour.
    QVERIFY(db.execute(QStringLiteral("UPDATE Colors SET Header_Back = ?, Main_Back = ? "
                                      "WHERE rowid = (SELECT MIN(rowid) FROM Colors)"),
                       {qint64(0x00336699), qint64(0x80000005)}));
    frmColorSettings dialog(db);
    dialog.show();
    // The first pick turns Header_Back green, so the second picker on that swatch must start from
    // green, not from the stored colour.
    m_ui->pickColour(0x00FF00);
    click(test::child<QFrame>(&dialog, "Header_Back"));
    m_ui->pickColour(std::nullopt);
    click(test::child<QFrame>(&dialog, "Header_Back")); // now on the colour just picked
    m_ui->pickColour(std::nullopt);
    click(test::child<QFrame>(&dialog, "Main_Back"));
    // Picker starts are in 0xRRGGBB. Stored 0x00336699 opens as 0x996633, green opens as picked,
    // and the system value 0x80000005 drops its high byte to open as 0x050000.
    QCOMPARE(m_ui->colourPickerStarts, (QList<quint32>{0x996633, 0x00FF00, 0x050000}));
    button(&dialog, "cmdCancel")->click();
}

void TestPresentationDialogs::setDefaultsThenCancelOrOk()
{
    db::Database &db = *m_state->catalogue.gDB;
    ColourScheme mine{};
    mine.fill(0x00010203);
    QVERIFY(settings::StoreColourScheme(db, mine));
    const ColourScheme factory = schemeOf(db, SchemeRow::Factory);
    QVERIFY(mine != factory);
    {
        frmColorSettings dialog(db);
        // Defaults only reloads the swatches from the factory row; nothing is written until OK.
        button(&dialog, "cmdDefaults")->click();
        for (int i = 0; i < colours::kSchemeSize; ++i)
            QCOMPARE(dialog.swatchValue(i), factory[size_t(i)]);
        button(&dialog, "cmdCancel")->click();
        QCOMPARE(schemeOf(db, SchemeRow::InUse), mine);
    }
    {
        frmColorSettings dialog(db);
        button(&dialog, "cmdDefaults")->click();
        button(&dialog, "cmdOK")->click();
        QCOMPARE(schemeOf(db, SchemeRow::InUse), factory);
    }
    // Neither Cancel nor OK adds rows: the table still holds just the in-use and factory rows.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Colors"))->toInt(), 2);
}

void TestPresentationDialogs::emptyColourTableSaysSoAndWritesNothing()
{
    db::Database &db = *m_state->catalogue.gDB;
    // With no rows, the constructor itself reports the empty table with one Exclamation message
    // and disables the controls that would write.
    QVERIFY(db.execute(QStringLiteral("DELETE FROM Colors")));
    frmColorSettings dialog(db);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.at(0).text, settings::emptyColourTableText());
    QCOMPARE(m_ui->messages.at(0).icon, ui::Icon::Exclamation);
    QVERIFY(!dialog.cmdOK->isEnabled());
    QVERIFY(!dialog.cmdDefaults->isEnabled());
    button(&dialog, "cmdCancel")->click();
    // Cancel on the disabled dialog must not recreate any Colors row.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Colors"))->toInt(), 0);
}

void TestPresentationDialogs::failedColourUpdateKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("sabotage");
    QTest::addColumn<QString>("reported");
    // Each row breaks the table after the dialog has loaded: a trigger that aborts every UPDATE,
    // or a delete of all rows. The reported column holds the text the error message must contain.
    QTest::newRow("row refused") << QStringLiteral(
        "CREATE TRIGGER no_colours BEFORE UPDATE ON Colors BEGIN SELECT RAISE(ABORT, 'colours are locked'); END")
                                 << QStringLiteral("colours are locked");
    QTest::newRow("rows deleted meanwhile") << QStringLiteral("DELETE FROM Colors") << settings::emptyColourTableText();
}

void TestPresentationDialogs::failedColourUpdateKeepsDialogOpen()
{
    QFETCH(QString, sabotage);
    QFETCH(QString, reported);
    db::Database &db = *m_state->catalogue.gDB;
    // The counts before and after sabotage bracket the check that the failed OK writes nothing.
    const int rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Colors"))->toInt();
    frmColorSettings dialog(db);
    dialog.show();
    QVERIFY(db.execute(sabotage));
    const int rowsAfterSabotage = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Colors"))->toInt();
    // A real change is made first, so OK has a value to store and the failed write is visible in
    // the kept swatch.
    m_ui->pickColour(0x00FF00);
    click(test::child<QFrame>(&dialog, "SideBar_Back"));
    button(&dialog, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    // The failure is reported as one Critical message starting "Error:". The dialog stays open
    // with result 0 and keeps the unsaved green, so the user can retry or cancel.
    QVERIFY2(m_ui->messages.at(0).text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages.at(0).text));
    QVERIFY2(m_ui->messages.at(0).text.contains(reported), qPrintable(m_ui->messages.at(0).text));
    QCOMPARE(m_ui->messages.at(0).icon, ui::Icon::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(shownColour(test::child<QFrame>(&dialog, "SideBar_Back")), QColor(Qt::green));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Colors"))->toInt(), rowsAfterSabotage);
    // The trigger leaves the count as it was, and the delete lowers it.
    QVERIFY(rowsAfterSabotage <= rowsBefore);
    // reject closes the still-open dialog before it goes out of scope.
    dialog.reject();
}

// ---- Category settings ---------------------------------------------------

void TestPresentationDialogs::categoryModeLoadsStoresAndRefreshesList()
{
    // The recording explorer counts refresh clicks sent over explorerLink; a stored category
    // change must refresh it once.
    test::RecordingExplorer explorer(*m_state);
    CategorySettings stored;
    // These codes must appear as the combo texts checked in the modal handler: thumbsize 2 as
    // "Large (128 X 128)", sortby 3 as "Price", display 1 as "File Name".
    stored.thumbsize = 2;
    stored.sortby = 3;
    stored.display = 1;
    stored.order = true;
    stored.printctitle = true;
    stored.printcitemsperpage = 4;
    setCategory(stored);
    // Snapshots of the other category and of the company defaults show that OK touches only the
    // selected category.
    const auto otherBefore = catalogue::ReadCategorySettings(*m_state->catalogue.gDB, m_otherCategory).value();
    const auto defaultsBefore = catalogue::ReadDefaultCategorySettings(*m_state->catalogue.gDB).value();

    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.isDefault = false;
    // The handler runs once exec has made the dialog modal, so the checks see the loaded state.
    // Its scope guard clicks OK on every exit, including an early return from a failed QCOMPARE,
    // so exec always returns.
    test::whenModal(QStringLiteral("frmCategorySettings"), [&](QWidget *) {
        // Closes the dialog also when a comparison fails first.
        const auto close = qScopeGuard([&] { button(&dialog, "cmdOK")->click(); });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Category Settings"));
        QCOMPARE(comboBox(&dialog, "cmbThumbSize")->currentText(), QStringLiteral("Large (128 X 128)"));
        QCOMPARE(comboBox(&dialog, "cmbSortby")->currentText(), QStringLiteral("Price"));
        QCOMPARE(comboBox(&dialog, "cmbDisplay")->currentText(), QStringLiteral("File Name"));
        QVERIFY(checkBox(&dialog, "chkOrdering")->isChecked());
        QVERIFY(dialog.bPrintCTitle);
        QVERIFY(!dialog.bPrintCItemDetails);
        QCOMPARE(dialog.intPrintCItemsPerPage, 4);
        comboBox(&dialog, "cmbSortby")->setCurrentIndex(1);
        checkBox(&dialog, "chkOrdering")->setChecked(false);
        // Print settings have no control on this dialog; they are held in members and written from
        // them on OK.
        dialog.bPrintCItemText = true; // stored from its member like every print setting
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    CategorySettings expected = stored;
    expected.sortby = 1;
    expected.order = false;
    expected.printcitemtext = true;
    QCOMPARE(categorySettings(), expected);
    QCOMPARE(explorer.clicks, 1);
    QCOMPARE(catalogue::ReadCategorySettings(*m_state->catalogue.gDB, m_otherCategory).value(), otherBefore);
    QCOMPARE(catalogue::ReadDefaultCategorySettings(*m_state->catalogue.gDB).value(), defaultsBefore);
    // The explorer reads the shared recordset: it sees the stored order.
    QVERIFY(m_state->catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {m_category}));
    QCOMPARE(m_state->catalogue.rsCategory->value(QStringLiteral("sortby")).toInt(), 1);
}

void TestPresentationDialogs::defaultsModeOnEmptyTable()
{
    test::RecordingExplorer explorer(*m_state);
    db::Database &db = *m_state->catalogue.gDB;
    // With no company-defaults row, defaults mode must start from the factory settings and insert
    // them as the single CompanyDefault row.
    QVERIFY(db.execute(QStringLiteral("DELETE FROM CompanyDefault")));
    const CategorySettings categoryBefore = categorySettings();
    // The first pass cancels and the second confirms, checking that the row created on opening
    // stays either way.
    for (bool ok : {false, true}) {
        frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
        dialog.isDefault = true;
        test::whenModal(QStringLiteral("frmCategorySettings"), [&](QWidget *) {
            const auto close = qScopeGuard([&] { button(&dialog, ok ? "cmdOK" : "cmdCancel")->click(); });
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Default Category Settings"));
            // Factory defaults as shown: thumbnail index 1, sort index 0, ordering on, 5 items per
            // page, whole-page printing allowed and no border.
            QCOMPARE(comboBox(&dialog, "cmbThumbSize")->currentIndex(), 1);
            QCOMPARE(comboBox(&dialog, "cmbSortby")->currentIndex(), 0);
            QVERIFY(checkBox(&dialog, "chkOrdering")->isChecked());
            QCOMPARE(dialog.intPrintCItemsPerPage, 5);
            QVERIFY(dialog.bPrintPAllowWhole);
            QVERIFY(!dialog.bPrintBorder);
            comboBox(&dialog, "cmbThumbSize")->setCurrentIndex(2);
        });
        dialog.exec();
        // The factory row stays after Cancel; the second opening adds none.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault"))->toInt(), 1);
    }
    // Only the thumbnail size changed by the confirmed pass differs from the factory settings, and
    // neither pass touches the category or refreshes the explorer.
    CategorySettings expected = catalogue::FactoryCategorySettings();
    expected.thumbsize = 2;
    QCOMPARE(catalogue::ReadDefaultCategorySettings(db).value(), std::optional(expected));
    QCOMPARE(categorySettings(), categoryBefore);
    QCOMPARE(explorer.clicks, 0);
}

void TestPresentationDialogs::restoreDefault()
{
    db::Database &db = *m_state->catalogue.gDB;
    CategorySettings defaults = catalogue::FactoryCategorySettings();
    defaults.display = 2;
    defaults.printborder = true;
    // Loading first makes sure a company-defaults row exists before the altered defaults are
    // stored into it.
    QVERIFY(settings::LoadCategorySettings(db, {true, 0}));
    QVERIFY(settings::StoreCategorySettings(db, {true, 0}, defaults));
    CategorySettings mine;
    mine.thumbsize = 0;
    mine.sortby = 2;
    mine.printcitemsperpage = 2;
    setCategory(mine);

    // Defaults mode: the factory settings, not the stored defaults.
    {
        frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
        dialog.isDefault = true;
        dialog.show();
        QCOMPARE(comboBox(&dialog, "cmbDisplay")->currentIndex(), 2);
        button(&dialog, "cmdRestore")->click();
        QCOMPARE(comboBox(&dialog, "cmbDisplay")->currentIndex(), 0);
        QCOMPARE(comboBox(&dialog, "cmbThumbSize")->currentIndex(), 1);
        QVERIFY(!dialog.bPrintBorder);
        QCOMPARE(dialog.intPrintCItemsPerPage, 5);
        button(&dialog, "cmdCancel")->click();
    }
    QCOMPARE(catalogue::ReadDefaultCategorySettings(db).value(), std::optional(defaults));
    // Category mode: the company defaults, stored only by OK.
    for (bool ok : {false, true}) {
        frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
        dialog.isDefault = false;
        dialog.show();
        QCOMPARE(comboBox(&dialog, "cmbSortby")->currentIndex(), 2);
        button(&dialog, "cmdRestore")->click();
        QCOMPARE(comboBox(&dialog, "cmbDisplay")->currentIndex(), 2);
        QVERIFY(dialog.bPrintBorder);
        QCOMPARE(categorySettings(), mine);
        (ok ? button(&dialog, "cmdOK") : button(&dialog, "cmdCancel"))->click();
        QCOMPARE(categorySettings(), ok ? defaults : mine);
    }
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPresentationDialogs::missingCategoryReportedAndNothingWritten()
{
    db::Database &db = *m_state->catalogue.gDB;
    const CategorySettings before = categorySettings();
    // A code 100 past the last category added names no CategoryMaster row, so loading fails.
    m_state->selection.gCategoryCode = m_otherCategory + 100;
    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.isDefault = false;
    dialog.show();
    // The failed load raises one Critical "Internal Error" message and leaves the combos
    // unselected at index -1.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.at(0).text, settings::missingCategoryText());
    QVERIFY(m_ui->messages.at(0).text.startsWith(QStringLiteral("Internal Error")));
    QCOMPARE(m_ui->messages.at(0).icon, ui::Icon::Critical);
    QCOMPARE(comboBox(&dialog, "cmbThumbSize")->currentIndex(), -1);
    // OK reports the same missing category again and keeps the dialog open, so only Cancel closes
    // it.
    button(&dialog, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages.at(1).text, settings::missingCategoryText());
    QVERIFY(dialog.isVisible());
    button(&dialog, "cmdCancel")->click();
    QVERIFY(!dialog.isVisible());
    // Neither the failed load nor the refused OK may insert a row for the missing code.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster"))->toInt(), 2);
    QCOMPARE(categorySettings(), before);
}

void TestPresentationDialogs::failedSettingsUpdateKeepsDialogOpen()
{
    test::RecordingExplorer explorer(*m_state);
    db::Database &db = *m_state->catalogue.gDB;
    const CategorySettings before = categorySettings();
    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.show();
    // The trigger is added after the dialog has loaded, so only the write on OK fails.
    QVERIFY(db.execute(QStringLiteral("CREATE TRIGGER no_settings BEFORE UPDATE ON CategoryMaster "
                                      "BEGIN SELECT RAISE(ABORT, 'settings are locked'); END")));
    comboBox(&dialog, "cmbDisplay")->setCurrentIndex(2);
    button(&dialog, "cmdOK")->click();
    // A failed store is reported once with the database's own text and a Critical icon. The dialog
    // stays open, the explorer is not refreshed and the stored settings are unchanged.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.at(0).text.contains(QStringLiteral("settings are locked")),
             qPrintable(m_ui->messages.at(0).text));
    QCOMPARE(m_ui->messages.at(0).icon, ui::Icon::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(explorer.clicks, 0);
    QCOMPARE(categorySettings(), before);
    button(&dialog, "cmdCancel")->click();
}

void TestPresentationDialogs::unshowableCodeIsKept()
{
    CategorySettings stored = categorySettings();
    // A code that no list entry shows leaves the combo at index -1; OK must store the untouched
    // code back rather than an unselected value.
    stored.thumbsize = 3; // 200 pixels to the explorer; not in the list
    setCategory(stored);
    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.show();
    QCOMPARE(comboBox(&dialog, "cmbThumbSize")->currentIndex(), -1);
    comboBox(&dialog, "cmbSortby")->setCurrentIndex(3);
    button(&dialog, "cmdOK")->click();
    // Only the sort order changes; thumbsize stays 3 in the stored row.
    stored.sortby = 3;
    QCOMPARE(categorySettings(), stored);
}

// ---- Print options ---------------------------------------------------------

void TestPresentationDialogs::printOptionsEditTheMembers()
{
    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.show();
    // The members are set after the dialog has loaded, so frmPrintOptions must take its starting
    // state from the members, not from the database.
    dialog.bPrintBorder = false;
    dialog.bPrintCItemDetails = true;
    dialog.bPrintPTitle = true;
    dialog.intPrintCItemsPerPage = 3;
    // Cancel after changes leaves every member as it was.
    test::whenModal(QStringLiteral("frmPrintOptions"), [](QWidget *w) {
        auto *options = static_cast<frmPrintOptions *>(w);
        const auto close = qScopeGuard([options] { button(options, "cmdCancel")->click(); });
        QCOMPARE(options->windowTitle(), QStringLiteral("Printing Options"));
        QVERIFY(!checkBox(options, "chkPrintBorder")->isChecked());
        QVERIFY(checkBox(options, "chkPrintCItemDetails")->isChecked());
        QVERIFY(checkBox(options, "chkPrintPTitle")->isChecked());
        QCOMPARE(checkBox(options, "chkPrintCTitle")->text(), QStringLiteral("Print Title  Page"));
        QCOMPARE(box(options, "txtPrintCItemsPerPage")->text(), QStringLiteral("3"));
        checkBox(options, "chkPrintBorder")->setChecked(true);
        box(options, "txtPrintCItemsPerPage")->setText(QStringLiteral("1"));
    });
    // After Cancel in frmPrintOptions, the changed border and items-per-page text are dropped and
    // the members keep their earlier values.
    button(&dialog, "cmdPrinting")->click();
    QVERIFY(!dialog.bPrintBorder);
    QCOMPARE(dialog.intPrintCItemsPerPage, 3);
    // OK writes every member, the number rounded half to even.
    test::whenModal(QStringLiteral("frmPrintOptions"), [](QWidget *w) {
        auto *options = static_cast<frmPrintOptions *>(w);
        checkBox(options, "chkPrintBorder")->setChecked(true);
        checkBox(options, "chkPrintCItemDetails")->setChecked(false);
        checkBox(options, "chkPrintCItemText")->setChecked(true);
        checkBox(options, "chkPrintCAllowWhole")->setChecked(true);
        checkBox(options, "chkPrintCTitle")->setChecked(true);
        checkBox(options, "chkPrintPAllowWhole")->setChecked(true);
        checkBox(options, "chkPrintPTitle")->setChecked(false);
        // 4.5 lies within 1 to 5 and rounds half to even, giving 4 rather than 5.
        box(options, "txtPrintCItemsPerPage")->setText(QStringLiteral("4.5"));
        button(options, "cmdOK")->click();
    });
    button(&dialog, "cmdPrinting")->click();
    QVERIFY(dialog.bPrintBorder);
    QVERIFY(!dialog.bPrintCItemDetails);
    QVERIFY(dialog.bPrintCItemText);
    QVERIFY(dialog.bPrintCAllowWhole);
    QVERIFY(dialog.bPrintCTitle);
    QVERIFY(dialog.bPrintPAllowWhole);
    QVERIFY(!dialog.bPrintPTitle);
    QCOMPARE(dialog.intPrintCItemsPerPage, 4);
    // The next opening in the same visit shows what was confirmed.
    test::whenModal(QStringLiteral("frmPrintOptions"), [](QWidget *w) {
        auto *options = static_cast<frmPrintOptions *>(w);
        const auto close = qScopeGuard([options] { button(options, "cmdCancel")->click(); });
        QCOMPARE(box(options, "txtPrintCItemsPerPage")->text(), QStringLiteral("4"));
        QVERIFY(checkBox(options, "chkPrintBorder")->isChecked());
    });
    button(&dialog, "cmdPrinting")->click();
    // Only this OK on the settings dialog carries the confirmed print members into the stored
    // category row.
    button(&dialog, "cmdOK")->click();
    const CategorySettings stored = categorySettings();
    QVERIFY(stored.printborder);
    QVERIFY(stored.printcitemtext);
    QVERIFY(!stored.printcitemdetails);
    QCOMPARE(stored.printcitemsperpage, 4);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPresentationDialogs::printOptionsLostWhenSettingsCancelled()
{
    const CategorySettings before = categorySettings();
    frmCategorySettings dialog(m_state->catalogue, m_state->selection, m_state->explorerLink);
    dialog.show();
    test::whenModal(QStringLiteral("frmPrintOptions"), [](QWidget *w) {
        auto *options = static_cast<frmPrintOptions *>(w);
        // Toggling the border from whatever was loaded guarantees a real change, however the
        // category was stored.
        checkBox(options, "chkPrintBorder")->setChecked(!checkBox(options, "chkPrintBorder")->isChecked());
        box(options, "txtPrintCItemsPerPage")->setText(QStringLiteral("2"));
        button(options, "cmdOK")->click();
    });
    button(&dialog, "cmdPrinting")->click();
    QCOMPARE(dialog.intPrintCItemsPerPage, 2);
    // Cancelling the settings dialog drops print options that frmPrintOptions already confirmed
    // into the members.
    button(&dialog, "cmdCancel")->click();
    QCOMPARE(categorySettings(), before);
}

void TestPresentationDialogs::itemsPerPageRefused_data()
{
    QTest::addColumn<QString>("text");
    // Values outside 1 to 5 are refused before any rounding, so 0.9 and 5.4 fail even though they
    // would round into range. Empty text, a lone dot and text with # also fail.
    for (const char *text : {"0", "0.9", "5.4", "6", "", ".", "#4", "6#"})
        QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text);
}

// The options dialog is built directly on a settings dialog that is never shown, so OK can be
// tested without a modal loop.
void TestPresentationDialogs::itemsPerPageRefused()
{
    QFETCH(QString, text);
    frmCategorySettings settings(m_state->catalogue, m_state->selection, m_state->explorerLink);
    settings.intPrintCItemsPerPage = 2;
    settings.bPrintBorder = false;
    frmPrintOptions options(settings);
    options.show();
    checkBox(&options, "chkPrintBorder")->setChecked(true);
    box(&options, "txtPrintCItemsPerPage")->setText(text);
    button(&options, "cmdOK")->click();
    // A refusal shows one message with no icon, keeps the options dialog open and writes no
    // member, not even the checked border.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.at(0).text, QStringLiteral("Items Per Page must be 1 to 5"));
    QCOMPARE(m_ui->messages.at(0).icon, ui::Icon::None);
    QVERIFY(options.isVisible());
    QCOMPARE(settings.intPrintCItemsPerPage, 2);
    QVERIFY(!settings.bPrintBorder);
}

void TestPresentationDialogs::itemsPerPageShownAndTyped()
{
    frmCategorySettings settings(m_state->catalogue, m_state->selection, m_state->explorerLink);
    // Stored values shown as text: 0 shows as "0", while 9 and -1 out of range show as "5"; 2
    // shows as is.
    for (const auto &[stored, shown] : {std::pair{0, "0"}, std::pair{9, "5"}, std::pair{-1, "5"}, std::pair{2, "2"}}) {
        settings.intPrintCItemsPerPage = stored;
        frmPrintOptions options(settings);
        QCOMPARE(box(&options, "txtPrintCItemsPerPage")->text(), QString::fromLatin1(shown));
    }
    frmPrintOptions options(settings);
    options.show();
    box(&options, "txtPrintCItemsPerPage")->clear();
    // The box accepts digits, '$', '#' and '.', and drops letters and '-', so "a1$x#.-b" becomes
    // "1$#.".
    QTest::keyClicks(box(&options, "txtPrintCItemsPerPage"), QStringLiteral("a1$x#.-b"));
    QCOMPARE(box(&options, "txtPrintCItemsPerPage")->text(), QStringLiteral("1$#."));
    QTest::keyClick(box(&options, "txtPrintCItemsPerPage"), Qt::Key_Backspace);
    QCOMPARE(box(&options, "txtPrintCItemsPerPage")->text(), QStringLiteral("1$#"));
    // A stored 0 is refused until it is changed.
    settings.intPrintCItemsPerPage = 0;
    frmPrintOptions zero(settings);
    zero.show();
    button(&zero, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    box(&zero, "txtPrintCItemsPerPage")->setText(QStringLiteral("1"));
    button(&zero, "cmdOK")->click();
    QCOMPARE(settings.intPrintCItemsPerPage, 1);
    QCOMPARE(zero.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestPresentationDialogs)
#include "tst_presentationdialogs.moc"
