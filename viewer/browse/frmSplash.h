#pragma once

// The splash the main window shows while it loads: the product and company
// lines and the logo of the company row. Continue, any key or a click on
// its frame goes on; Exit ends the viewer before its main window shows.

#include "viewer/logic/ViewerState.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace kv::viewer {

class ImagingBox;

class frmSplash : public QDialog
{
public:
    explicit frmSplash(ViewerState &state, QWidget *parent = nullptr);

    QFrame *Frame1;
    QLabel *lblProductName;
    QLabel *lblCompanyProduct;
    ImagingBox *imgLogoImage;
    QPushButton *cmdContinue;
    QPushButton *cmdExit;

    // Exit was chosen: the viewer ends without its main window.
    bool exitChosen() const { return m_exit; }

    void cmdContinue_Click() { accept(); }
    void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    ViewerState &m_state;
    bool m_exit = false;
};

} // namespace kv::viewer
