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

    QLabel *Label1;
    QLabel *lblCatalogName;
    QLabel *Label2;
    FolderPicker *arFolder1;
    QLabel *Label4;
    QLineEdit *lblBuildPath;
    QLabel *lblPB;
    QProgressBar *pb;
    QLabel *lblWait;
    QPushButton *cmdBuild;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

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
};

// The three build commands: shows the window for gCatalogCode and `buildTo`.
void ShowBuildWindow(const OpenCatalogue &catalogue, const Selection &selection, QWidget *parent,
                     const QString &buildTo);

} // namespace kv
