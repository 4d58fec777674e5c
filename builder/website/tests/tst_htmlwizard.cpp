// The web catalogue wizard's window offscreen on a fresh builder database:
// its steps and buttons, the catalogue choice, the step-one defaults, the
// colour and wallpaper choices with the preview's tiling, the items-per-page
// box, the welcome text, the folders, what Finish hands to the run and the
// questions it asks first.

#include "builder/website/frmHTMLWizard.h"
#include "builder/catalogue/tests/UiTestSupport.h"
#include "builder/items/frmImageText.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/PalettePictures.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/FolderPicker.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/WizardEngine.h"
#include "web/SitePictures.h"
#include "web/testsupport/SiteFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

using namespace kv;
using htmlwizard::ColourPart;

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// ColourPart can be a data column.
Q_DECLARE_METATYPE(ColourPart)

class TestHtmlWizard : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts on a new database holding exactly two
    // catalogues and on a new queue of scripted answers.
    void init();
    // Runs after every test function and fails it if a scripted answer was left unused or a busy
    // state was left open.
    void cleanup();

    void noCatalogueSaysSoAndCloses();
    void stepsCaptionsAndButtons();
    void catalogueChoiceIsKept();
    void companyNameAndLogoDefaults();
    void logoPreviewKeepsItsColours_data();
    void logoPreviewKeepsItsColours();
    void colourChoice_data();
    void colourChoice();
    void wallpaperIsTiledAndCancelRemovesIt();
    void itemsPerPageTakesOnlyNumbers();
    void welcomeTextIsKeptAsTyped();
    void buttonPictureChoice();
    void siteFolderFollowsTheFolderAndCatalogue();
    void choicesReachTheRunsOptions();
    void finishAsksFirstAndNoStopsIt();
    void finishWritesTheSiteAndOffersIt_data();
    void finishWritesTheSiteAndOffersIt();

private:
    // Builds the wizard on the database's shared state and shows it without exec, so the test
    // drives it with no modal loop and isVisible stays meaningful.
    void openWizard();
    // The wizard's controls, found by their object names.
    template<class T>
    T *control(const QString &name) const;
    QPushButton *button(const char *name) const { return control<QPushButton>(QLatin1String(name)); }
    QLineEdit *box(const char *name) const { return control<QLineEdit>(QLatin1String(name)); }
    // The step must lie between 0 and the last step: Next does nothing past the last step, so a
    // larger target would keep the first loop clicking for ever.
    void goToStep(int step);
    // Catalogue codes handed out by init; Garden is added first, so it has the lower code and
    // heads the wizard's list.
    int m_garden = 0, m_kitchen = 0;
    // Declaration order matters: members are destroyed in reverse, so the wizard, which keeps a
    // reference to the database's state, always goes before the database.
    std::unique_ptr<test::BuilderDatabase> m_db;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<frmHTMLWizard> m_wizard;
};

template<class T>
T *TestHtmlWizard::control(const QString &name) const
{
    // findChild searches every descendant, not just direct children, so controls inside stacked
    // step pages are found as well.
    T *w = m_wizard->findChild<T *>(name);
    // A renamed or missing control is reported by name here, before the caller goes on with the
    // null pointer.
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

void TestHtmlWizard::init()
{
    m_db = std::make_unique<test::BuilderDatabase>();
    m_ui = std::make_unique<test::ScriptedUi>();
    // Puts an image file filter into the shared state before any image browser is opened by these
    // tests.
    m_db->state.images.gOpenImageFilter = QStringLiteral("Image Files|*.png;*.jpg");
    m_garden = test::addCatalog(m_db->db(), QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(m_db->db(), QStringLiteral("Kitchen"));
    // Fails init unless both codes are valid and Kitchen's is higher, which the list-order checks
    // rely on.
    QVERIFY(m_garden > 0 && m_kitchen > m_garden);
    // Each catalogue gets its own company name, so step one shows which catalogue it read from.
    QVERIFY(test::setFieldOf(m_db->db(), QStringLiteral("CatalogMaster"), QStringLiteral("compname"),
                             QStringLiteral("Green Fingers"), m_garden));
    QVERIFY(test::setFieldOf(m_db->db(), QStringLiteral("CatalogMaster"), QStringLiteral("compname"),
                             QStringLiteral("Pots and Pans"), m_kitchen));
}

void TestHtmlWizard::cleanup()
{
    // The wizard goes first because it refers to the database's state and may still ask through
    // the scripted answers while it closes.
    m_wizard.reset();
    // An answer queued but never asked for means the wizard skipped a question the test expected.
    QVERIFY2(!m_ui->unanswered(), "a scripted answer was not used");
    // Every busy state the wizard entered must have been left, including on the paths that close
    // early.
    QCOMPARE(m_ui->busyDepth, 0);
    m_ui.reset();
    m_db.reset();
}

void TestHtmlWizard::openWizard()
{
    m_wizard = std::make_unique<frmHTMLWizard>(m_db->state);
    m_wizard->show();
}

void TestHtmlWizard::goToStep(int step)
{
    // Walks forward with Next, then back with Back, so reaching a step goes through each step's
    // setup as a user would.
    while (m_wizard->engine()->step() < step)
        button("cmdNext")->click();
    while (m_wizard->engine()->step() > step)
        button("cmdBack")->click();
    // Confirms the target was reached, not merely that the loops stopped.
    QCOMPARE(m_wizard->engine()->step(), step);
}

void TestHtmlWizard::noCatalogueSaysSoAndCloses()
{
    // Removing every catalogue makes exec take its early exit.
    QVERIFY(m_db->db().execute(QStringLiteral("DELETE FROM CatalogMaster")));
    // On the stack because exec returns at once here; no show is needed.
    frmHTMLWizard wizard(m_db->state);
    QCOMPARE(wizard.exec(), int(QDialog::Rejected));
    QVERIFY(!wizard.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    // The early exit shows exactly one critical message with an empty title.
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("There are no catalogue created..."));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, QString());
}

void TestHtmlWizard::stepsCaptionsAndButtons()
{
    openWizard();
    // Checks one step: its caption, Back off only on step 0, Next off only on the last step,
    // Finish on only there, and exactly one step frame visible.
    const auto check = [this](int step) {
        QCOMPARE(m_wizard->engine()->step(), step);
        QCOMPARE(m_wizard->windowTitle(), htmlwizard::StepCaption(step));
        QCOMPARE(button("cmdBack")->isEnabled(), step > 0);
        QCOMPARE(button("cmdNext")->isEnabled(), step < htmlwizard::kLastStep);
        QCOMPARE(button("cmdFinish")->isEnabled(), step == htmlwizard::kLastStep);
        int shown = 0;
        // Each step's frame is visible only when it is the current step.
        for (int p = 0; p < htmlwizard::kStepCount; ++p) {
            const bool visible = m_wizard->engine()->frameWizard[p]->isVisible();
            shown += visible;
            QCOMPARE(visible, p == step);
        }
        // Guards against two frames being shown at once, which the per-frame check alone would
        // also catch but reports less plainly.
        QCOMPARE(shown, 1);
    };
    check(0);
    for (int step = 1; step < htmlwizard::kStepCount; ++step) {
        button("cmdNext")->click();
        check(step);
    }
    // Next does nothing past the last step.
    button("cmdNext")->click();
    // A Next click on the last step leaves everything as it was.
    check(htmlwizard::kLastStep);
    // Walks all the way back, so every step is checked in both directions.
    for (int step = htmlwizard::kLastStep - 1; step >= 0; --step) {
        button("cmdBack")->click();
        check(step);
    }
}

void TestHtmlWizard::catalogueChoiceIsKept()
{
    openWizard();
    // The list offers catalogue names in code order, each item carrying its code as data.
    QComboBox *list = control<QComboBox>(QStringLiteral("cmbSelectCatalog"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("Garden"));
    QCOMPARE(list->itemText(1), QStringLiteral("Kitchen"));
    // With no earlier choice the first catalogue is selected.
    QCOMPARE(list->currentData().toInt(), m_garden);

    list->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it by hand to reach the wizard's handler.
    emit list->activated(1);
    // Choosing a catalogue moves the shared catalogue record to it at once, not only when Finish
    // is pressed.
    QCOMPARE(m_db->state.catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), m_kitchen);
    button("cmdNext")->click();
    // Step one takes its company name from the chosen catalogue's compname.
    QCOMPARE(box("txtCompanyName")->text(), QStringLiteral("Pots and Pans"));
    QCOMPARE(control<QLabel>(QStringLiteral("lblFramTopCompanyName"))->text(), QStringLiteral("Pots and Pans"));

    // Back on the first step the list is read again and keeps the choice.
    button("cmdBack")->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentData().toInt(), m_kitchen);
    QCOMPARE(m_db->state.catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), m_kitchen);
    // A catalogue removed meanwhile: the first one is chosen.
    QVERIFY(m_db->db().execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {m_kitchen}));
    // Next then Back makes step 0 set itself up again, re-reading the list; a chosen code no
    // longer present falls back to the first catalogue.
    button("cmdNext")->click();
    button("cmdBack")->click();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentData().toInt(), m_garden);
}

void TestHtmlWizard::companyNameAndLogoDefaults()
{
    // Replaces the company defaults with one row whose logo field holds only this marker.
    QVERIFY(m_db->db().execute(QStringLiteral("DELETE FROM CompanyDefault")));
    QVERIFY(m_db->db().execute(QStringLiteral("INSERT INTO CompanyDefault (LogoImage) VALUES (?)"), {QStringLiteral("$$KVOLOGO$$")}));
    // A null company name on the first catalogue shows as an empty box on step one.
    QVERIFY(test::setFieldOf(m_db->db(), QStringLiteral("CatalogMaster"), QStringLiteral("compname"), QVariant(),
                             m_garden));
    openWizard();
    button("cmdNext")->click();
    QCOMPARE(box("txtCompanyName")->text(), QString());
    // With that default the logo box offers splash.jpg from the program folder, and the user can
    // change it only through the wizard's own controls.
    QCOMPARE(box("txtLogo")->text(), QDir(AppPaths::programFolder()).filePath(QStringLiteral("splash.jpg")));
    QVERIFY(box("txtLogo")->isReadOnly());

    // What the user typed stays when the step shows again.
    box("txtCompanyName")->setText(QStringLiteral("My Shop"));
    // writePicture writes a picture file of the given size into the temporary folder and returns
    // its path.
    const QString logo = test::writePicture(m_db->dir.path(), QSize(60, 40), "png");
    // Setting the read-only box from code still loads the preview, which records the path it
    // loaded.
    box("txtLogo")->setText(logo);
    QCOMPARE(control<PictureBox>(QStringLiteral("imgxLogo"))->loadedPath(), logo);
    // Leaving and re-entering step one must not reset what was typed to the catalogue's defaults.
    button("cmdBack")->click();
    button("cmdNext")->click();
    QCOMPARE(box("txtCompanyName")->text(), QStringLiteral("My Shop"));
    QCOMPARE(box("txtLogo")->text(), logo);
}

void TestHtmlWizard::logoPreviewKeepsItsColours_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("twoColours"); // green on white, else plain blue
    // 80 by 60 fits the preview without reduction.
    QTest::newRow("two colours, smaller than the box") << QSize(80, 60) << true;
    // 200 by 150 and 400 by 100 are both drawn at under 100 pixels a side, less than half their
    // width.
    QTest::newRow("two colours, reduced to less than half") << QSize(200, 150) << true;
    QTest::newRow("plain, reduced to less than half") << QSize(400, 100) << false;
}

// A logo saved with one bit a pixel, as image tools save a picture of one or
// two colours, shows in those colours however much the preview reduces it.
void TestHtmlWizard::logoPreviewKeepsItsColours()
{
    QFETCH(QSize, size);
    QFETCH(bool, twoColours);
    // The two-colour case has a white ground with a green mark; the plain case is one blue and no
    // mark.
    const QRgb ground = twoColours ? qRgb(255, 255, 255) : qRgb(0x33, 0x66, 0xCC);
    const QRgb mark = qRgb(0, 160, 0);
    // An empty rectangle gives a picture that is all ground colour.
    const QImage mono = test::onePalettePicture(size, ground, mark, twoColours ? test::middleOf(size) : QRect());
    const QString file = QDir(m_db->dir.path()).filePath(QStringLiteral("logo.png"));
    QVERIFY(mono.save(file, "png"));

    openWizard();
    button("cmdNext")->click();
    box("txtLogo")->setText(file);
    auto *preview = control<PictureBox>(QStringLiteral("imgxLogo"));
    // What the preview actually draws, after any scaling.
    const QImage shown = preview->pixmap().toImage();
    QVERIFY(!shown.isNull());
    // The drawn picture fits in under 100 pixels each way, so the larger rows are really reduced.
    QVERIFY(shown.width() < 100 && shown.height() < 100);
    // Both the decoded picture and the drawn one must keep the palette's colours; losing them in
    // either shows here.
    for (const QImage &picture : {preview->decodedPicture(), shown}) {
        const int w = picture.width(), h = picture.height();
        // Reads one pixel in from each corner to stay clear of edge pixels that scaling can blend.
        QCOMPARE(QColor(picture.pixel(1, 1)), QColor(ground));
        QCOMPARE(QColor(picture.pixel(w - 2, h - 2)), QColor(ground));
        if (twoColours)
            QCOMPARE(QColor(picture.pixel(2 * w / 5, 2 * h / 5)), QColor(mark));
    }
}

void TestHtmlWizard::colourChoice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<ColourPart>("part");
    // Rows cover every colour part once over several page kinds, including the last kind, 5.
    QTest::newRow("other, visited link") << 5 << ColourPart::VisitedLink;
    QTest::newRow("top, text") << 0 << ColourPart::Text;
    QTest::newRow("left, link") << 1 << ColourPart::Link;
    QTest::newRow("catalogue, active link") << 2 << ColourPart::ActiveLink;
    QTest::newRow("item, background") << 4 << ColourPart::Background;
}

void TestHtmlWizard::colourChoice()
{
    QFETCH(int, kind);
    QFETCH(ColourPart, part);
    openWizard();
    // Each page kind has its own step; StepOfPageKind maps the kind to it.
    goToStep(htmlwizard::StepOfPageKind(kind));
    QWidget *clicked = nullptr;
    // The text and link colours are chosen by clicking their sample labels, the background by
    // clicking the page preview.
    switch (part) {
    case ColourPart::Text: clicked = control<QLabel>(QStringLiteral("lblBody%1").arg(kind)); break;
    case ColourPart::Link: clicked = control<QLabel>(QStringLiteral("lblLink%1").arg(kind)); break;
    case ColourPart::ActiveLink: clicked = control<QLabel>(QStringLiteral("lblSel%1").arg(kind)); break;
    case ColourPart::VisitedLink: clicked = control<QLabel>(QStringLiteral("lblPrev%1").arg(kind)); break;
    case ColourPart::Background: clicked = control<PagePreview>(QStringLiteral("picPageFormat%1").arg(kind)); break;
    }
    // The pages as they start, to compare against after each click.
    const auto defaults = htmlwizard::DefaultPages();

    // Cancel changes nothing.
    m_ui->pickColour(std::nullopt);
    // Clicks inside the widget at (2, 2), which opens the scripted colour picker.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!m_ui->unanswered());
    // After a cancel, every kind's visited-link colour is still its default.
    for (int k = 0; k < htmlwizard::kPageKinds; ++k)
        QCOMPARE(m_wizard->pages()[k].PrevLinkColor, defaults[k].PrevLinkColor);

    // A chosen colour goes to that kind's one colour, and the preview shows it.
    m_ui->pickColour(0x102030);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!m_ui->unanswered());
    // The colour 0x102030 stored in the pages' own colour value form.
    const qint64 chosen = ValueOfColour(QColor(0x10, 0x20, 0x30));
    const ColourPart parts[] = {ColourPart::Text, ColourPart::Link, ColourPart::ActiveLink, ColourPart::VisitedLink,
                                ColourPart::Background};
    for (int k = 0; k < htmlwizard::kPageKinds; ++k) {
        for (const ColourPart p : parts) {
            // Exactly one colour of one kind changes; all other kinds and parts keep their
            // defaults.
            const qint64 expected = k == kind && p == part ? chosen : htmlwizard::ColourOf(defaults[k], p);
            QCOMPARE(htmlwizard::ColourOf(m_wizard->pages()[k], p), expected);
        }
    }
    // The background shows in the preview's Window colour, every other part in its label's text
    // colour.
    const QPalette::ColorRole role = part == ColourPart::Background ? QPalette::Window : QPalette::WindowText;
    QCOMPARE(clicked->palette().color(role), QColor(0x10, 0x20, 0x30));
}

void TestHtmlWizard::wallpaperIsTiledAndCancelRemovesIt()
{
    openWizard();
    goToStep(2);
    PagePreview *preview = control<PagePreview>(QStringLiteral("picPageFormat0"));
    // Adds the frame on both sides, so the contents rectangle is exactly 150 by 100.
    const int frame = preview->frameWidth();
    preview->setFixedSize(150 + 2 * frame, 100 + 2 * frame);
    QCOMPARE(preview->contentsRect().size(), QSize(150, 100));
    const QString paper = test::writePicture(m_db->dir.path(), QSize(40, 30), "png");

    // Queues the path the image browser will take as the user's choice.
    m_ui->choose(paper);
    // Registers a handler that runs when the modal image browser opens, since the click below
    // blocks until that dialog closes.
    test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get()](QWidget *w) {
        // Waits until the browser has used the queued choice before pressing OK.
        QTRY_VERIFY(!ui->unanswered());
        test::child<QPushButton>(w, "cmdOK")->click();
    });
    // Clicking the wallpaper option opens the image browser.
    control<QRadioButton>(QStringLiteral("optBackImage0"))->click();
    QCOMPARE(m_wizard->pages()[0].WallPaper, paper);
    // The option does not stay checked, so a later click opens the browser again.
    QVERIFY(!control<QRadioButton>(QStringLiteral("optBackImage0"))->isChecked());
    // The shared selection the browser fills is emptied again once the wizard has taken its
    // picture.
    QVERIFY(m_db->state.selection.gImageFile.isEmpty());
    // Columns 0 to 4 and rows 0 to 3.
    const QList<QPoint> tiled = preview->wallpaperPositions();
    // 40 by 30 tiles over 150 by 100 give 5 columns at x 0 to 160 and 4 rows at y 0 to 90, 20
    // places; the last is (4 × 40, 3 × 30).
    QCOMPARE(tiled.size(), 20);
    QCOMPARE(tiled.last(), QPoint(160, 90));

    // Coming back to the step shows the wallpaper once, at the top left.
    button("cmdNext")->click();
    button("cmdBack")->click();
    QCOMPARE(preview->wallpaperPositions(), QList<QPoint>{QPoint(0, 0)});
    // The other kinds keep none.
    for (int k = 1; k < htmlwizard::kPageKinds; ++k)
        QVERIFY(m_wizard->pages()[k].WallPaper.isEmpty());

    // Cancelling the browser removes the wallpaper.
    m_ui->choose(QString());
    test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get()](QWidget *w) {
        QTRY_VERIFY(!ui->unanswered());
        test::child<QPushButton>(w, "cmdCancel")->click();
    });
    // A cancelled browse clears the kind's wallpaper and the preview draws none.
    control<QRadioButton>(QStringLiteral("optBackImage0"))->click();
    QVERIFY(m_wizard->pages()[0].WallPaper.isEmpty());
    QVERIFY(preview->wallpaperPositions().isEmpty());
}

void TestHtmlWizard::itemsPerPageTakesOnlyNumbers()
{
    openWizard();
    goToStep(5);
    QLineEdit *perPage = box("txtItemPerPage");
    // The items-per-page box starts at 10.
    QCOMPARE(perPage->text(), QStringLiteral("10"));
    perPage->clear();
    perPage->setFocus();
    // Letters, spaces and the minus sign are dropped, so "1a2 -x.5" leaves "12.5".
    QTest::keyClicks(perPage, QStringLiteral("1a2 -x.5"));
    QCOMPARE(perPage->text(), QStringLiteral("12.5"));
    QTest::keyClick(perPage, Qt::Key_Backspace);
    // Backspace still works in the filtered box, removing the 5.
    QCOMPARE(perPage->text(), QStringLiteral("12."));
    // The decimal comma types the point.
    perPage->clear();
    // Typing 7, comma, 5 gives "7.5".
    QTest::keyClicks(perPage, QStringLiteral("7,5"));
    QCOMPARE(perPage->text(), QStringLiteral("7.5"));
    // The text is handed on as typed, not as a number.
    QCOMPARE(m_wizard->choices().itemsPerPageText, QStringLiteral("7.5"));
}

void TestHtmlWizard::welcomeTextIsKeptAsTyped()
{
    openWizard();
    goToStep(1);
    // Markup characters, an ampersand and a line break, so any change to the text shows.
    const QString typed = QStringLiteral("Welcome to <b>our</b> shop\nSecond line & more");
    // Confirms the editor's text box exists, then types and presses OK.
    test::whenModal(QStringLiteral("frmImageText"), [typed](QWidget *w) {
        test::child<QWidget>(w, "txtImageText");
        static_cast<frmImageText *>(w)->setText(typed);
        test::child<QPushButton>(w, "cmdOK")->click();
    });
    button("cmdWelcomeText")->click();
    // The wizard keeps the text exactly as typed, with no escaping; escaping happens when the site
    // is written.
    QCOMPARE(m_wizard->strWelcomeText, typed);

    // The editor opens on the text as kept; Cancel leaves it.
    QString shown;
    test::whenModal(QStringLiteral("frmImageText"), [&shown](QWidget *w) {
        // Records what the editor opened on before replacing it.
        shown = static_cast<frmImageText *>(w)->text();
        static_cast<frmImageText *>(w)->setText(QStringLiteral("thrown away"));
        test::child<QPushButton>(w, "cmdCancel")->click();
    });
    button("cmdWelcomeText")->click();
    QCOMPARE(shown, typed);
    // Cancel leaves the earlier text in place.
    QCOMPARE(m_wizard->strWelcomeText, typed);
    QCOMPARE(m_wizard->choices().welcomeText, typed);
}

void TestHtmlWizard::buttonPictureChoice()
{
    openWizard();
    goToStep(8);
    // One list row per button picture.
    QCOMPARE(control<QListWidget>(QStringLiteral("listButtons"))->count(), web::kButtonPictures);
    QCOMPARE(control<QListWidget>(QStringLiteral("listButtons"))->currentRow(), 0);
    // On arrival the first row is selected and its picture shown.
    QCOMPARE(control<PictureBox>(QStringLiteral("imgButtons"))->loadedPath(), m_wizard->buttonImages()[0]);
    // The defaults are built from the program folder, as the wizard builds them.
    const auto defaults = htmlwizard::DefaultButtonImages(AppPaths::programFolder());

    // Selecting a row shows that row's default picture.
    control<QListWidget>(QStringLiteral("listButtons"))->setCurrentRow(13);
    QCOMPARE(control<PictureBox>(QStringLiteral("imgButtons"))->loadedPath(), defaults[13]);
    const QString mine = test::writePicture(m_db->dir.path(), QSize(81, 21), "png");
    m_ui->choose(mine);
    test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get()](QWidget *w) {
        QTRY_VERIFY(!ui->unanswered());
        test::child<QPushButton>(w, "cmdOK")->click();
    });
    // Clicking the picture opens the image browser for the selected row.
    QTest::mouseClick(control<PictureBox>(QStringLiteral("imgButtons")), Qt::LeftButton);
    QCOMPARE(m_wizard->buttonImages()[13], mine);
    QCOMPARE(control<PictureBox>(QStringLiteral("imgButtons"))->loadedPath(), mine);

    // A cancelled browse keeps the picture.
    m_ui->choose(QString());
    test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get()](QWidget *w) {
        QTRY_VERIFY(!ui->unanswered());
        test::child<QPushButton>(w, "cmdCancel")->click();
    });
    QTest::mouseClick(control<PictureBox>(QStringLiteral("imgButtons")), Qt::LeftButton);
    // A cancelled browse keeps the row's picture, unlike a cancelled wallpaper, which removes it.
    QCOMPARE(m_wizard->buttonImages()[13], mine);
    // Only row 13 changed; rows 0 to 12 keep their defaults.
    for (int i = 0; i < 13; ++i)
        QCOMPARE(m_wizard->buttonImages()[i], defaults[i]);
}

void TestHtmlWizard::siteFolderFollowsTheFolderAndCatalogue()
{
    // A data folder apart from the program's, as installed: the picker
    // starts there, where a site can be written.
    const QString data = m_db->dir.filePath(QStringLiteral("user data"));
    QVERIFY(QDir().mkpath(data));
    AppPaths::setDataFolder(data);
    // Resets the data folder when the function returns, including when a failed check returns
    // early.
    const auto restoreData = qScopeGuard([] { AppPaths::setDataFolder({}); });
    openWizard();
    goToStep(htmlwizard::kLastStep);
    QCOMPARE(control<FolderPicker>(QStringLiteral("arFolder1"))->folder(), data);
    // The site folder is the chosen folder plus HTML and the catalogue code padded to four digits,
    // so code 1 gives HTML0001.
    QCOMPARE(box("txtHTMLDir")->text(),
             QDir::toNativeSeparators(QDir(data).filePath(QStringLiteral("HTML%1").arg(m_garden, 4, 10, QLatin1Char('0')))));
    QVERIFY(box("txtHTMLDir")->isReadOnly());

    const QString sites = m_db->dir.filePath(QStringLiteral("sites"));
    // A trailing slash on the picked folder does not double the separator in the site folder.
    control<FolderPicker>(QStringLiteral("arFolder1"))->setFolder(sites + QLatin1Char('/'));
    const QString kitchenFolder = QStringLiteral("HTML%1").arg(m_kitchen, 4, 10, QLatin1Char('0'));
    // Still Garden's folder, since the catalogue has not changed.
    QCOMPARE(box("txtHTMLDir")->text(),
             QDir::toNativeSeparators(sites + QStringLiteral("/HTML%1").arg(m_garden, 4, 10, QLatin1Char('0'))));

    // Another catalogue chosen on the first step: its own folder, under the
    // folder chosen before.
    goToStep(0);
    // Changing the catalogue on step 0 keeps the base folder and swaps only the HTML folder name.
    control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->setCurrentIndex(1);
    emit control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->activated(1);
    goToStep(htmlwizard::kLastStep);
    QCOMPARE(box("txtHTMLDir")->text(), QDir::toNativeSeparators(sites + QLatin1Char('/') + kitchenFolder));
}

void TestHtmlWizard::choicesReachTheRunsOptions()
{
    openWizard();
    control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->setCurrentIndex(1);
    emit control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->activated(1);
    // The second mail option chooses the server mail mode.
    control<QRadioButton>(QStringLiteral("optMail1"))->click();
    goToStep(1);
    box("txtCompanyName")->setText(QStringLiteral("Pans & Co"));
    goToStep(7);
    m_ui->pickColour(0x00FF00);
    // Step 7 is page kind 5's step; a click on its preview sets that kind's background.
    QTest::mouseClick(control<PagePreview>(QStringLiteral("picPageFormat5")), Qt::LeftButton, {}, QPoint(2, 2));
    goToStep(htmlwizard::kLastStep);

    // Builds the run's options from the wizard's choices alone, as Finish does, without starting a
    // run.
    const web::SiteOptions o = htmlwizard::GatherSiteOptions(m_wizard->choices(), AppPaths::programFolder(), AppPaths::dataFolder());
    QCOMPARE(o.catalogCode, m_kitchen);
    QCOMPARE(o.catalogName, QStringLiteral("Kitchen"));
    QCOMPARE(o.mail, web::MailMode::Server);
    QCOMPARE(o.companyName, QStringLiteral("Pans & Co"));
    // The items-per-page text is passed on untouched, here still the default 10.
    QCOMPARE(o.itemsPerPageText, QStringLiteral("10"));
    QCOMPARE(o.pages[5].Background, ValueOfColour(QColor(0, 255, 0)));
    // Kind 5 is the page type Other.
    QCOMPARE(o.pages[5].PageType, int(web::PageKind::Other));
    QCOMPARE(QDir::toNativeSeparators(o.siteFolder), box("txtHTMLDir")->text());
    QCOMPARE(o.buttonImages, htmlwizard::DefaultButtonImages(AppPaths::programFolder()));
}

void TestHtmlWizard::finishAsksFirstAndNoStopsIt()
{
    openWizard();
    goToStep(htmlwizard::kLastStep);
    const QString base = m_db->dir.filePath(QStringLiteral("new/sites"));
    // A base folder that does not exist yet, so Finish asks first.
    control<FolderPicker>(QStringLiteral("arFolder1"))->setFolder(base);

    // Answers No to the question about creating the folder.
    m_ui->answer(ui::Answer::No, QStringLiteral("Folder Does not exist"));
    button("cmdFinish")->click();
    // No means nothing is created, no run starts, and the wizard stays on the last step ready to
    // try again.
    QVERIFY(!QFileInfo::exists(base));
    QVERIFY(m_wizard->isVisible());
    QVERIFY(!m_wizard->isGenerating());
    QCOMPARE(m_wizard->engine()->step(), htmlwizard::kLastStep);
    QVERIFY(button("cmdFinish")->isEnabled());

    // A refused items-per-page number is said before any question.
    goToStep(5);
    // Zero is refused as an items-per-page number.
    box("txtItemPerPage")->setText(QStringLiteral("0"));
    goToStep(htmlwizard::kLastStep);
    const int before = m_ui->messages.size();
    button("cmdFinish")->click();
    // Exactly one critical message and no folder question, since no answer was queued and cleanup
    // would fail on an unused one.
    QCOMPARE(m_ui->messages.size(), before + 1);
    QCOMPARE(m_ui->messages.last().icon, ui::Icon::Critical);
    QVERIFY(!QFileInfo::exists(base));
    QVERIFY(m_wizard->isVisible());
}

void TestHtmlWizard::finishWritesTheSiteAndOffersIt_data()
{
    // Whether default button pictures exist, whether the site folder is already there, and the
    // answer to opening the site.
    QTest::addColumn<bool>("buttonPictures"); // the default buttons are beside the program
    QTest::addColumn<bool>("siteExists");
    QTest::addColumn<bool>("open");
    QTest::newRow("new folders, open") << true << false << true;
    QTest::newRow("site there, do not open") << true << true << false;
    QTest::newRow("buttons missing") << false << false << true;
}

void TestHtmlWizard::finishWritesTheSiteAndOffersIt()
{
    QFETCH(bool, buttonPictures);
    QFETCH(bool, siteExists);
    QFETCH(bool, open);
    const QString program = AppPaths::programFolder();
    // The templates and the default buttons in "Data", as the program's
    // folder holds them.
    webtest::writeTemplates(QDir(program).filePath(QStringLiteral("Data")));
    if (buttonPictures) {
        // Beside the fixture's pictures, whose folder is "Images": the
        // wizard finds its buttons there whatever the case of the names.
        for (const QString &name : web::ButtonFileNames())
            // PNG bytes under the GIF name: Qt writes no GIF, and readers go by the bytes.
            webtest::writePictureFile(QDir(program).filePath(QStringLiteral("Data/Images/") + name.toUpper()),
                                      QSize(30, 12), "png");
    }
    // A category name with markup characters, to be escaped in the pages.
    const int tools = test::addCategory(m_db->db(), m_kitchen, QStringLiteral("Pans <&> Pots"));
    QVERIFY(test::addItem(m_db->db(), tools, QStringLiteral("Wok"), 20) > 0);
    QVERIFY(test::addItem(m_db->db(), tools, QStringLiteral("Kettle"), 15) > 0);
    // Gives every item the same picture file, with picture option 0.
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ?"),
                               {test::writePicture(m_db->dir.path(), QSize(64, 48), "jpeg")}));
    const QString logo = test::writePicture(m_db->dir.path(), QSize(200, 100), "png");

    QList<QUrl> opened;
    // Keeps the desktop opener so it can be put back.
    const htmlwizard::PageOpener desktop = htmlwizard::SitePageOpener();
    // Records each page the wizard offers to open, instead of starting a browser.
    htmlwizard::SitePageOpener() = [&opened](const QUrl &page) {
        opened << page;
        return true;
    };
    // Restores the opener even when a check fails and returns early.
    const auto restoreOpener = qScopeGuard([&desktop] { htmlwizard::SitePageOpener() = desktop; });

    openWizard();
    control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->setCurrentIndex(1);
    emit control<QComboBox>(QStringLiteral("cmbSelectCatalog"))->activated(1);
    goToStep(1);
    box("txtLogo")->setText(logo);
    // Sets the welcome text directly, skipping the editor dialog.
    m_wizard->strWelcomeText = QStringLiteral("Hello <b>you</b>");
    goToStep(htmlwizard::kLastStep);
    const QString base = m_db->dir.filePath(QStringLiteral("sites"));
    control<FolderPicker>(QStringLiteral("arFolder1"))->setFolder(base);
    // Kitchen's site folder, for example HTML0002 for code 2.
    const QString site = base + QStringLiteral("/HTML%1").arg(m_kitchen, 4, 10, QLatin1Char('0'));
    QCOMPARE(box("txtHTMLDir")->text(), QDir::toNativeSeparators(site));
    // An existing folder brings a different question than a missing one.
    if (siteExists) {
        QVERIFY(QDir().mkpath(site));
        m_ui->answer(ui::Answer::Yes, QStringLiteral("Build Folder Already Exist"));
    } else {
        m_ui->answer(ui::Answer::Yes, QStringLiteral("Folder Does not exist"));
    }
    // The closing question's answer decides whether the site is opened.
    m_ui->answer(open ? ui::Answer::Yes : ui::Answer::No, QStringLiteral("HTML Creation Finished"));
    // By the time the click returns, the questions have been answered, the run has ended and the
    // dialog is closed.
    button("cmdFinish")->click();

    QVERIFY(!m_ui->unanswered());
    QVERIFY(!m_wizard->isVisible());
    QCOMPARE(m_wizard->result(), int(QDialog::Accepted));
    QVERIFY(!m_wizard->isGenerating());
    const QString index = QDir(site).filePath(QStringLiteral("index.html"));
    QVERIFY(QFileInfo(index).isFile());
    // The site is opened served from this machine, not from the disk, where
    // browsers refuse its frames their calls to the frameset.
    QCOMPARE(opened.size(), open ? 1 : 0);
    if (open) {
        // Opened through a local HTTP address, not as a file.
        QCOMPARE(opened[0].scheme(), QStringLiteral("http"));
        QCOMPARE(opened[0].host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(opened[0].path(), QStringLiteral("/index.html"));
    }

    // What the wizard held reached the site.
    QFile menu(QDir(site).filePath(QStringLiteral("menu.html")));
    QVERIFY(menu.open(QIODevice::ReadOnly));
    // The menu links to the category's first page, named by its code padded to seven digits: code
    // 12 gives 0000012_1.html.
    QVERIFY(menu.readAll().contains(QStringLiteral("%1_1.html").arg(tools, 7, 10, QLatin1Char('0')).toLatin1()));
    QFile main(QDir(site).filePath(QStringLiteral("main.html")));
    QVERIFY(main.open(QIODevice::ReadOnly));
    // The welcome text's markup is escaped in the written page.
    QVERIFY(main.readAll().contains("Hello &lt;b&gt;you&lt;/b&gt;"));
    // The logo is written under the site's images as companylogo.gif.
    QVERIFY(QFileInfo(QDir(site).filePath(QStringLiteral("images/companylogo.gif"))).isFile());
    // A button picture reaches the site only when its default file existed.
    QCOMPARE(QFileInfo(QDir(site).filePath(QStringLiteral("images/home.gif"))).isFile(), buttonPictures);

    // The closing question, and before it the pictures that could not be made.
    const auto &shown = m_ui->messages;
    // The last message is the finished question, shown under the wizard's title as information.
    QCOMPARE(shown.last().text, htmlwizard::FinishedQuestion());
    QCOMPARE(shown.last().title, QStringLiteral("Brindlo HTML Wizard"));
    QCOMPARE(shown.last().icon, ui::Icon::Information);
    // With buttons missing, the message before it is a warning naming the pictures that could not
    // be made.
    const bool warned = shown.size() >= 2 && shown[shown.size() - 2].icon == ui::Icon::Exclamation;
    QCOMPARE(warned, !buttonPictures);
    if (warned)
        QVERIFY(shown[shown.size() - 2].text.contains(QStringLiteral("home.gif")));
}

// Creates the application object and runs every test function of the class in turn.
QTEST_MAIN(TestHtmlWizard)
#include "tst_htmlwizard.moc"
