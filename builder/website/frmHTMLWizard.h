#pragma once

// The web catalogue wizard: ten steps that choose the catalogue and how its
// site's order form mails, the company name, logo and welcome text, the
// colours and wallpaper of six kinds of page, the fourteen button pictures,
// the items per category page and the output folder. Finish asks about the
// folders, then generates the site on a worker thread (web::generateSite on a
// database connection of its own) with the categories' and items' progress
// and Cancel, and offers to open the site. Its rules are
// builder/website/HtmlWizardRules.h; it keeps nothing once closed.

#include "builder/website/HtmlWizardRules.h"

#include <QDialog>
#include <QFrame>
#include <QImage>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kv {

struct BuilderState;
class FolderPicker;
class PictureBox;
class WizardEngine;

namespace tasks {
class TaskRunner;
}

// A page kind's preview: its background colour with its wallpaper drawn
// once at the top left, or repeated over the box once the user chose it.
class PagePreview : public QFrame
{
    Q_OBJECT

public:
    explicit PagePreview(QWidget *parent = nullptr);

    void setBackground(const QColor &colour);
    // Drawn once at the top left (a null picture: none).
    void showWallpaper(const QImage &picture);
    // Repeated by the wizard's tiling rule over the box.
    void tileWallpaper(const QImage &picture);
    // The places the wallpaper is drawn at, in the box's own pixels.
    QList<QPoint> wallpaperPositions() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    bool m_tiled = false;
};

class frmHTMLWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmHTMLWizard(BuilderState &state, QWidget *parent = nullptr);
    ~frmHTMLWizard() override;

    // With no catalogue in the database, tells so and closes at once.
    int exec() override;

    // The welcome text as typed in its editor.
    QString strWelcomeText;

    WizardEngine *engine() const { return m_engine; }
    const std::array<web::Page, htmlwizard::kPageKinds> &pages() const { return m_pages; }
    const std::array<QString, web::kButtonPictures> &buttonImages() const { return m_buttonImages; }
    // What Finish hands to the run.
    htmlwizard::WizardChoices choices() const;
    bool isGenerating() const { return m_runner != nullptr; }

    // Cancel, Esc and the close box: close, or stop a run that is going on.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts: one page per step, the wizard's buttons, the
    // pages stacked above the buttons, what each control does, and the step
    // engine started on the first step.
    QList<QWidget *> buildPages();
    QWidget *catalogueStep();
    QWidget *companyStep();
    QWidget *pageKindStep(int kind);
    QWidget *buttonPicturesStep();
    QWidget *folderStep();
    void buildButtons();
    void layOut(const QList<QWidget *> &pages);
    void connectSignals();
    void startEngine(const QList<QWidget *> &pages);

    void cmdFinish_Click();
    void cmdEmail_Click();
    void cmdWelcomeText_Click();
    void Command1_Click();
    void chooseColour(int kind, htmlwizard::ColourPart part);
    void optBackImage_Click(int kind);
    void listButtons_Click();
    void imgButtons_Click();

    void setUpStep(int step);
    bool leaveFirstStep();
    void fillCatalogues();
    void cmbSelectCatalog_Click();
    void showColours(int kind);
    int selectedCode() const;
    void showRunProgress(const web::SiteProgress &progress);
    void setRunning(bool running);

    BuilderState &m_state;
    WizardEngine *m_engine = nullptr;
    std::array<web::Page, htmlwizard::kPageKinds> m_pages;
    std::array<QString, web::kButtonPictures> m_buttonImages;
    tasks::TaskRunner *m_runner = nullptr; // while the site is generated

    // The controls, by the steps that show them; tests find them by their
    // object names (cmdNext, txtCompanyName, optBackImage0...).
    // Step 0
    QComboBox *cmbSelectCatalog = nullptr;
    std::array<QRadioButton *, 2> optMail{};
    QPushButton *cmdEmail = nullptr;
    // Step 1
    QLineEdit *txtCompanyName = nullptr;
    QLineEdit *txtLogo = nullptr;
    PictureBox *imgxLogo = nullptr;
    QLabel *lblFramTopCompanyName = nullptr;
    QPushButton *cmdWelcomeText = nullptr;
    QPushButton *Command1 = nullptr;
    // Steps 2 to 7, one element per page kind
    std::array<PagePreview *, htmlwizard::kPageKinds> picPageFormat{};
    std::array<QLabel *, htmlwizard::kPageKinds> lblBody{}, lblLink{}, lblSel{}, lblPrev{};
    std::array<QRadioButton *, htmlwizard::kPageKinds> optBackImage{};
    // Step 5
    QLineEdit *txtItemPerPage = nullptr;
    // Step 8
    QListWidget *listButtons = nullptr;
    PictureBox *imgButtons = nullptr;
    // Step 9
    FolderPicker *arFolder1 = nullptr;
    QLineEdit *txtHTMLDir = nullptr;
    QLabel *lblCtg = nullptr, *lblItm = nullptr;
    QProgressBar *pbCtg = nullptr, *pbItm = nullptr;
    // Under every step
    QPushButton *cmdBack = nullptr, *cmdNext = nullptr, *cmdFinish = nullptr, *cmdCancel = nullptr,
                *cmdHelp = nullptr;
};

// Wizard > Internet HTML Wizard and File > Build > Build to Internet HTML.
void ShowHtmlWizard(BuilderState &s, QWidget *parent);

} // namespace kv
