#pragma once

// The two dialogs of the option set manager (frmItemSets.h): frmNewItemSet
// creates a set or renames the manager's current set and changes its label;
// frmNewItemSetElement adds an element to the current set or changes the one
// the manager chose. Each writes at once and tells the manager what to show
// when it is active again.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class BorderShape;
class frmItemSets;

class frmNewItemSet : public QDialog
{
    Q_OBJECT

public:
    // isNew: create a set; otherwise change the manager's current set.
    frmNewItemSet(frmItemSets &manager, bool isNew, QWidget *parent = nullptr);

    const bool isNew;

    void cmdCreate_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void textChanged();
    // Shows why the name is refused and keeps the dialog open on it.
    void refuseName(const QString &text);

    frmItemSets &m_manager;
    int m_setCode = 0; // the set a modification stores into

    // Its controls, by the names its design gives them.
    QLabel *lblName;
    QLineEdit *txtName;
    QLabel *lblLabel;
    QLineEdit *txtLabel;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;
    BorderShape *Shape1;
};

class frmNewItemSetElement : public QDialog
{
    Q_OBJECT

public:
    // isNew: add an element to the current set; otherwise change the
    // element the manager chose.
    frmNewItemSetElement(frmItemSets &manager, bool isNew, QWidget *parent = nullptr);

    const bool isNew;

    void cmdCreate_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refuseText(const QString &text);

    frmItemSets &m_manager;
    int m_setCode = 0;
    int m_elementId = 0; // the element a modification stores into

    // Its controls, by the names its design gives them.
    QLabel *lblElement;
    QLineEdit *txtElement;
    QPushButton *cmdCreate;
    QPushButton *cmdCancel;
    BorderShape *Shape1;
};

} // namespace kv
