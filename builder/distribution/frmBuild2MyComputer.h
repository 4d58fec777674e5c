#pragma once

// The distributable build's window: the catalogue gCatalogCode turned into
// a folder on this computer, a CD-ROM image or a diskette set (BuildTo). It
// derives the build folder from the base folder chosen in its picker and, on
// Build, asks about missing and existing folders, then runs the build on a
// worker thread with the picture progress and the wait notice shown, the
// window handling its events, and its buttons, folder picker and close box
// held until the build ends.
// Each failure is shown; "Build Catalogue Complete" only after success. The
// window closes itself when the build ends.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

struct OpenCatalogue;
struct Selection;
class BorderShape;
class FolderPicker;

class frmBuild2MyComputer : public QDialog
{
    Q_OBJECT

public:
    // Builds the catalogue gCatalogCode of the open catalogue's database.
    frmBuild2MyComputer(const OpenCatalogue &catalogue, const Selection &selection, QWidget *parent = nullptr);

    // "My Computer", "CDROM" or "Diskette", set before the window shows.
    QString BuildTo;

    int exec() override;
    // True from Build until the closing message.
    bool isBuilding() const { return m_building; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    class BuildProgress;

    void Form_Load();
    void arFolder1_FolderChanged();
    void cmdBuild_Click();
    QString buildFolderFor(const QString &baseFolder) const;

    const OpenCatalogue &m_catalogue;
    const Selection &m_selection;
    QString m_catalogName;
    bool m_catalogFound = false;
    bool m_building = false;

    // The controls; tests find them by their object names (arFolder1, cmdBuild, pb...).
    QLabel *Label1 = nullptr;
    QLabel *lblCatalogName = nullptr;
    QLabel *Label2 = nullptr;
    FolderPicker *arFolder1 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *lblBuildPath = nullptr;
    QLabel *lblPB = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *lblWait = nullptr;
    QPushButton *cmdBuild = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    BorderShape *Shape1 = nullptr;
};

// The three build commands: shows the window for gCatalogCode and `buildTo`.
void ShowBuildWindow(const OpenCatalogue &catalogue, const Selection &selection, QWidget *parent,
                     const QString &buildTo);

} // namespace kv
