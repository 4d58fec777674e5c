#pragma once

// What the catalogue and category wizards share: a first page that picks a
// record from a list (or makes or deletes one), pages that edit the record,
// and the row of Back, Next, Finish, Cancel and Help buttons under them.

#include "builder/records/CatalogueRecords.h"
#include "builder/state/BuilderState.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class WizardEngine;

class ListWizard : public QDialog
{
    friend class WizardNameDialog;

public:
    WizardEngine *engine() const { return m_engine; }
    void initializeFrames(int Index, bool isIncrement);

    // Page 0; the list and its buttons are the wizard's own.
    // The last page: the record's web page data.

    virtual void cmdFinish_Click() = 0;

    // The explorer is refreshed however the wizard closes.
    void done(int result) override;

protected:
    ListWizard(BuilderState &state, QWidget *parent);
    BuilderState &m_state;

    // Page 0: `title` as its heading, the welcome text, then `list` under
    // its label and the buttons that make and delete a record.
    QWidget *makeListPage(const QString &title, const QString &welcomeText, const QString &listLabel,
                          QComboBox *list, QPushButton *cmdNew, QPushButton *cmdDelete);
    // The last page: the web page title, description and keywords under the heading `title`.
    QWidget *makeWebPage(const char *name, const QString &title);
    void showWebData(const QString &title, const QString &description, const QString &keywords);
    // Makes the button row, lays the pages over one another above it and
    // shows page 0. The continue box starts ticked.
    void startPages(const QList<QWidget *> &pages, const QString &continueText, int helpTopic);

    // Runs when a page is shown.
    virtual void setUpPage(int page) = 0;
    // Runs when Next leaves page 0; false keeps the wizard there.
    virtual bool leaveFirstPage() = 0;

    // The code of the record the list shows; 0 when it shows none.
    int selectedCode() const;
    // Fills the list again, back at the position it had, and moves `rs` to
    // the record it shows. An empty list leaves `rs` alone.
    void fillList(const QList<catalogue::ListEntry> &entries, db::Recordset *rs);
    // After a record was made: the list shows its last entry.
    void showLastEntry();
    // Leaving page 0: the list must show a record (otherwise `pleaseSelect`
    // is said and the list gets the focus). Then m_code is that record and
    // `rs` stands on it.
    bool takeSelection(const QString &pleaseSelect, db::Recordset *rs);
    // Asks `question` under `title` and deletes the record the list shows.
    // False when the list shows none, the user says No or the delete fails
    // (which is reported).
    bool confirmDelete(const QString &question, const QString &title, Result<bool> (*remove)(db::Database &, int));
    // Fills the list from `entries` as fillList does; a list that could not be
    // read is reported and leaves the list as it was.
    void fillListFrom(const Result<QList<catalogue::ListEntry>> &entries, db::Recordset *rs);

    int m_code = 0; // the record being edited once Next has left page 0
    bool m_continue = false;

private:
    QComboBox *m_list = nullptr;
    WizardEngine *m_engine = nullptr;

protected:
    QLabel *lblWelcome = nullptr;
    QLabel *lblWelcomeText = nullptr;
    QLabel *lblSelectCatalog = nullptr;
    QLineEdit *txtHTMLPageTitle = nullptr;
    QPlainTextEdit *txtHTMLPageDesc = nullptr;
    QLineEdit *txtHTMLPageKeywords = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;
    QCheckBox *chkCont = nullptr;
};

// The small dialog a wizard's New button opens: a name box above Create and
// Cancel.
class WizardNameDialog : public QDialog
{
public:

    virtual void cmdCreate_Click() = 0;

protected:
    WizardNameDialog(QWidget *parent, ListWizard *wizard);
    // The open catalogue and the explorer link of the wizard that opened
    // this dialog.
    OpenCatalogue &openCatalogue() const;
    ExplorerLink &explorerLink() const;
    // A name box showing "Untitled" that ignores the typed `refused` character.
    static QLineEdit *makeNameBox(const char *name, QChar refused);
    // Makes the buttons, lays the dialog out and puts the focus in the name box.
    void layOut(const QString &nameLabel, QLineEdit *nameBox);
    // After the record was made: the wizard starts again on its list, and
    // the dialog closes.
    void created();

private:
    ListWizard *m_wizard;

    // Its controls, by the names its design gives them.
    QPushButton *cmdCreate = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace kv
