/*
 * Shows a dialog for building the selected catalogue into a folder, and runs that build. exec
 * fills the catalogue name and the default base folder through Form_Load, which reads BuildTo, so
 * ShowBuildWindow sets BuildTo first. Each change of the picked folder recomputes the read-only
 * build path from BuildTo and the catalogue code. cmdBuild_Click checks the build, asks about
 * missing or existing folders, then runs RunBuild on the task runner while BuildProgress mirrors
 * its steps in the window. While m_building is set, closing and Cancel are refused, and the window
 * accepts itself once the run returns, whether or not it succeeded.
 */
#include "builder/distribution/frmBuild2MyComputer.h"

#include "builder/distribution/BuildRun.h"
#include "builder/distribution/OwnershipTexts.h"
#include "builder/state/OpenCatalogue.h"
#include "builder/state/Selection.h"
#include "catalogue-db/FileHelpers.h"
#include "platform/AppPaths.h"
#include "platform/db/Database.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/DialogLook.h"
#include "platform/widgets/FolderPicker.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kHelpTopic = 8;

// Any text other than the three known ones, empty text included, gives no target; buildFolderFor
// then yields an empty path and cmdBuild_Click returns without doing anything.
std::optional<build::BuildTarget> targetOf(const QString &buildTo)
{
    if (buildTo == QLatin1StringView("My Computer"))
        return build::BuildTarget::MyComputer;
    if (buildTo == QLatin1StringView("CDROM"))
        return build::BuildTarget::CdRom;
    if (buildTo == QLatin1StringView("Diskette"))
        return build::BuildTarget::Diskette;
    return std::nullopt;
}

// Unlike targetOf, unknown text is not refused here: it falls through to the My Computer caption.
QString captionOf(const QString &buildTo)
{
    if (buildTo == QLatin1StringView("CDROM"))
        return QStringLiteral("Build Catalogue To CDROM");
    if (buildTo == QLatin1StringView("Diskette"))
        return QStringLiteral("Build Catalogue To Diskette");
    return QStringLiteral("Build Catalogue To My Computer");
}

} // namespace

frmBuild2MyComputer::frmBuild2MyComputer(const OpenCatalogue &catalogue, const Selection &selection, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_selection(selection)
{
    setObjectName(QStringLiteral("frmBuild2MyComputer"));
    // Replaced in Form_Load by captionOf(BuildTo), since BuildTo is only set after construction.
    setWindowTitle(QStringLiteral("Build Catalogue To My Computer"));
    ApplySandColours(this);
    setFont(dialogFont());
    Shape1 = new BorderShape(this, pixelsOfTwips(25));

    Label1 = PlainLabel(QStringLiteral("Catalogue Name :"));
    Label1->setObjectName(QStringLiteral("Label1"));
    lblCatalogName = PlainLabel();
    lblCatalogName->setObjectName(QStringLiteral("lblCatalogName"));
    Label2 = PlainLabel(QStringLiteral("Base Folder :"));
    Label2->setObjectName(QStringLiteral("Label2"));
    arFolder1 = new FolderPicker;
    arFolder1->setObjectName(QStringLiteral("arFolder1"));
    arFolder1->setMinimumHeight(pixelsOfTwips(2800));
    Label4 = PlainLabel(QStringLiteral("Build Folder :"));
    Label4->setObjectName(QStringLiteral("Label4"));
    lblBuildPath = new QLineEdit;
    lblBuildPath->setObjectName(QStringLiteral("lblBuildPath"));
    lblBuildPath->setReadOnly(true);

    lblPB = PlainLabel(QStringLiteral("Compacting Images :"));
    lblPB->setObjectName(QStringLiteral("lblPB"));
    pb = new QProgressBar;
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    lblWait = PlainLabel(
        QStringLiteral("Please wait while Kestovar Builder creates setup files. This process may take some time"));
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setWordWrap(true);
    // All three stay hidden until a build starts; cmdBuild_Click shows lblPB and pb, and
    // BuildProgress later swaps in lblWait.
    lblPB->hide();
    pb->hide();
    lblWait->hide();

    cmdBuild = dialogButton(QStringLiteral("&Build"), "cmdBuild", this);
    cmdCancel = dialogButton(QStringLiteral("&Cancel"), "cmdCancel", this);
    cmdHelp = dialogButton(QStringLiteral("&Help"), "cmdHelp", this);
    cmdBuild->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblCatalogName, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(arFolder1, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(lblBuildPath, 2, 1);
    grid->setColumnStretch(1, 1);

    // The wait notice lies over the picture progress, which it replaces.
    auto *progressArea = new QWidget;
    auto *progress = new QVBoxLayout(progressArea);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(lblPB);
    progress->addWidget(pb);
    progress->addWidget(lblWait);
    // The minimum height keeps room for the progress widgets while they are hidden, so the layout
    // leaves space for them before a build.
    progressArea->setMinimumHeight(pixelsOfTwips(700));

    auto *column = dialogColumn(this);
    column->addLayout(grid);
    column->addWidget(progressArea);
    column->addLayout(buttonRow({cmdBuild, cmdCancel, cmdHelp}));
    resize(pixelsOfTwips(7200), pixelsOfTwips(6600));

    connect(arFolder1, &FolderPicker::folderChanged, this, [this] { arFolder1_FolderChanged(); });
    connect(cmdBuild, &QPushButton::clicked, this, [this] { cmdBuild_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
    SetHelpContext(this, kHelpTopic);
}

int frmBuild2MyComputer::exec()
{
    // Form_Load runs on every exec, after the caller has set BuildTo.
    Form_Load();
    return QDialog::exec();
}

void frmBuild2MyComputer::Form_Load()
{
    setWindowTitle(captionOf(BuildTo));
    // Reset first so that a failed or empty lookup leaves m_catalogFound false, which makes
    // cmdBuild_Click refuse to build.
    m_catalogFound = false;
    m_catalogName.clear();
    lblCatalogName->clear();
    if (m_catalogue.gDB) {
        auto rs = m_catalogue.gDB->openRecordset(QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code = ?"),
                                             {m_selection.gCatalogCode});
        if (rs && rs->recordCount() > 0) {
            m_catalogFound = true;
            m_catalogName = rs->value(QStringLiteral("catalogname")).toString();
        }
    }
    // The dialog still opens after this message, but without a folder set, and the Build button
    // then does nothing.
    if (!m_catalogFound) {
        ui::current().message(QStringLiteral("Can't Build... Internal Error..."), ui::Icon::Critical);
        return;
    }
    SetPlainText(lblCatalogName, m_catalogName);
    // The data folder, which is the builder's own folder unless that cannot
    // be written (a system install).
    arFolder1->setFolder(AppPaths::dataFolder());
}

// Empty when BuildTo names no target; otherwise the path comes from the base folder, the target
// and the selected catalogue code.
QString frmBuild2MyComputer::buildFolderFor(const QString &baseFolder) const
{
    const auto target = targetOf(BuildTo);
    if (!target)
        return {};
    return build::buildFolderPath(baseFolder, *target, m_selection.gCatalogCode);
}

void frmBuild2MyComputer::arFolder1_FolderChanged()
{
    lblBuildPath->setText(QDir::toNativeSeparators(buildFolderFor(arFolder1->folder())));
}

// The build's progress in the window itself: the picture passes in lblPB
// and pb, then the wait notice in their place for the cabinet phase. The
// build cannot be cancelled from the window.
class frmBuild2MyComputer::BuildProgress final : public ui::Progress
{
public:
    explicit BuildProgress(frmBuild2MyComputer &window) : m_window(window) {}
    // A negative maximum is shown as 0, and values are clamped into the bar's range: with a
    // maximum of 40, a value of 45 shows as 40 and -3 as 0.
    void setMaximum(int maximum) override { m_window.pb->setMaximum(std::max(0, maximum)); }
    void setValue(int value) override { m_window.pb->setValue(std::clamp(value, 0, m_window.pb->maximum())); }
    void setLabel(const QString &label) override
    {
        // At the cabinet phase the picture label and bar give way to the wait notice for the rest
        // of the run; nothing shows them again.
        if (label == build::cabinetPhaseLabel()) {
            m_window.lblPB->hide();
            m_window.pb->hide();
            m_window.lblWait->show();
        } else if (label != m_window.lblPB->text()) {
            SetPlainText(m_window.lblPB, label);
            m_window.lblPB->repaint();
        }
    }
    // Always false, so nothing in the window ever asks the running build to stop.
    bool wasCanceled() const override { return false; }

private:
    frmBuild2MyComputer &m_window;
};

void frmBuild2MyComputer::cmdBuild_Click()
{
    const auto target = targetOf(BuildTo);
    if (!target || !m_catalogFound)
        return;
    auto &ui = ui::current();
    // Held in an optional so the busy cursor can be dropped right after the run, before any
    // message box appears.
    std::optional<ui::BusyCursor> busy(std::in_place);

    // The folder is written back with a trailing slash before it is read, so the base and the
    // build folder both come from the normalised text.
    arFolder1->setFolder(WithTrailingSlash(arFolder1->folder()));
    const QString base = arFolder1->folder();
    const QString buildFolder = buildFolderFor(base);

    // Everything the build checks comes before the questions about the
    // folders: a build its checks refuse makes no folder. The names that
    // reach the setup lists are read and checked first.
    auto owner = build::ReadOwnershipTextsForBuild(*m_catalogue.gDB);
    if (!owner) {
        ui.message(owner.error().description, ui::Icon::Critical);
        return;
    }
    build::BuildRequest request;
    request.target = *target;
    request.catalogCode = m_selection.gCatalogCode;
    request.buildFolder = buildFolder;
    request.binFolder = AppPaths::programFolder();
    request.builderDatabase = m_catalogue.gDBPath;
    request.owner = owner.value();
    if (auto checked = build::CheckBuild(request); !checked) {
        ui.message(checked.error().description, ui::Icon::Critical);
        return;
    }

    if (!QFileInfo(base).isDir()) {
        if (ui.ask(QStringLiteral("Folder Does not exist\r\n\r\nDo you want to create?"), ui::Buttons::YesNo,
                   ui::Icon::Question)
            != ui::Answer::Yes)
            return;
        // Created whole, with every missing folder above it.
        if (auto made = build::CreateFolderWhole(base); !made) {
            ui.message(made.error().description, ui::Icon::Critical);
            return;
        }
    }
    lblBuildPath->setText(QDir::toNativeSeparators(buildFolder));
    // The run makes the build folder itself, after its own checks.
    if (QFileInfo(buildFolder).isDir()
        && ui.ask(QStringLiteral("Build Folder Already Exist\r\n\r\nAny Existing Files will be overwritten\r\n\r\n"
                                 "Do You Want to Continue?"),
                  ui::Buttons::YesNo, ui::Icon::Question)
               != ui::Answer::Yes)
        return;

    // Set before the buttons are disabled; closeEvent and reject check it to keep the window open
    // until the run returns.
    m_building = true;
    cmdBuild->setEnabled(false);
    cmdCancel->setEnabled(false);
    arFolder1->setEnabled(false);
    lblPB->show();
    pb->show();
    BuildProgress progress(*this);
    // The lambda captures a copy of the request, so the worker reads no dialog state;
    // TaskStepProgress hands the task's context to the steps, and the call returns with the run's
    // outcome.
    const auto result = tasks::runAndWait<build::BuildOutcome>(
        [request](tasks::TaskContext &context) -> Result<build::BuildOutcome> {
            build::TaskStepProgress steps(context);
            return build::RunBuild(request, steps);
        },
        &progress);
    busy.reset();
    m_building = false;
    // Only a CD-ROM build hides the wait notice here; for other targets it stays shown until
    // accept closes the window.
    if (*target == build::BuildTarget::CdRom)
        lblWait->hide();

    if (!result.outcome) {
        const Error &error = result.outcome.error();
        // A cabinet-maker failure gets its own heading and no icon, a stop shows nothing, and any
        // other error shows its description.
        if (error.number == build::kErrCabinetMaker)
            ui.message(QStringLiteral("Error Creating Setup") + QStringLiteral("\r\n\r\n") + error.description,
                       ui::Icon::None);
        // Stopped, the program is ending and the build has left nothing behind.
        else if (error.number != ErrStopped)
            ui.message(error.description, ui::Icon::Critical);
    } else {
        // On success the skipped-file report comes first, then any waiting lines, each only when
        // not empty, then the completion message.
        if (const QString skipped = build::skippedFilesText(result.outcome.value().skipped); !skipped.isEmpty())
            ui.message(skipped, ui::Icon::Exclamation);
        if (const QStringList &waiting = result.outcome.value().waiting; !waiting.isEmpty())
            ui.message(waiting.join(QStringLiteral("\r\n")), ui::Icon::Exclamation);
        ui.message(QStringLiteral("Build Catalogue Complete"), ui::Icon::Information);
    }
    // Reached after every run, so a failed build also closes the window with accept.
    accept();
}

void frmBuild2MyComputer::closeEvent(QCloseEvent *event)
{
    // A build cannot be left half done: the window stays until it ends.
    if (m_building) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmBuild2MyComputer::reject()
{
    // Escape and the Cancel button both come through here; during a build they are ignored.
    if (m_building)
        return;
    QDialog::reject();
}

void ShowBuildWindow(const OpenCatalogue &catalogue, const Selection &selection, QWidget *parent,
                     const QString &buildTo)
{
    // BuildTo must be set between construction and exec, because exec's Form_Load reads it for the
    // caption.
    frmBuild2MyComputer window(catalogue, selection, parent);
    window.BuildTo = buildTo;
    window.exec();
}

} // namespace kv
