#pragma once

// One free text in a rich text box, which can be filled from a text file: the
// item text of the item editor, or (bWelcomeText) the welcome text of the web
// catalogue wizard. Only the plain text of the box is handed back.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;
class PlainPasteTextEdit;

class frmImageText : public QDialog
{
    Q_OBJECT

public:
    explicit frmImageText(QWidget *parent = nullptr);

    // True: the web catalogue wizard's welcome text (no help topic); false:
    // the item editor's item text. Set by every opener before showing it.
    bool bWelcomeText = false;

    void setText(const QString &text);
    // The box's plain text.
    QString text() const;

    PlainPasteTextEdit *txtImageText;
    QLineEdit *txtTextFileName;
    QPushButton *cmdImportFile;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;

    void cmdImportFile_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdHelp_Click();
};

} // namespace kv
