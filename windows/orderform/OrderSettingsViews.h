#pragma once

// A catalogue's order e-mail and terms as the order form's buttons show
// them (the viewer's order form and the builder's preview of it): read-only,
// the boxes locked with the read-only look, one button captioned "OK" that
// closes without writing. The builder's editors of the same settings
// (frmEmailOrderForm, frmTermsOrderForm) are these windows opened editable,
// with OK storing what the boxes hold.

#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/TextColumns.h"
#include "platform/Result.h"

#include <QDialog>

#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class BorderShape;
class PlainPasteTextEdit;

namespace orderform {

// Whether a window only shows what is stored or is the builder's editor of
// it.
enum class ViewAccess { ReadOnly, Editable };

// Tells the user why a catalogue row could not be read or stored: the
// missing-catalogue sentence as it is, any other failure as "Error:" and its
// description.
void ReportOrderFormFailure(const Error &error);

// What the two windows share: the catalogue they show, whether they are
// read-only, OK, Cancel and Help with the border rectangle, the read that
// failed (told when the window would be shown) and the place on the screen.
class OrderSettingsView : public QDialog
{
    Q_OBJECT

public:
    bool isReadOnlyView() const { return m_access == ViewAccess::ReadOnly; }

    // Tells the user and shows nothing when the catalogue could not be read.
    int exec() override;

    // Hidden in the read-only view, where Cancel is captioned "OK".

protected:
    // The window `name` with the caption `title`; Help and F1 open
    // `helpTopic`. Cancel closes without writing; OK does what the editor
    // connects to it.
    OrderSettingsView(db::Database &db, int catalogCode, ViewAccess access, const char *name, const QString &title,
                      int helpTopic, QWidget *parent);

    db::Database &database() const { return m_db; }
    int catalogCode() const { return m_catalogCode; }
    // The value of a read of catalogue-db/OrderFormSettings.h; nothing when
    // the read failed or the catalogue is not there, which exec() then tells.
    template <typename T>
    std::optional<T> loaded(Result<std::optional<T>> read)
    {
        Result<T> existing = catalogue::ExistingCatalogue(std::move(read));
        if (!existing) {
            m_loadError = existing.error();
            return std::nullopt;
        }
        return std::move(existing.value());
    }
    // The read-only view's buttons: OK and Help hidden, Cancel captioned "OK".
    void showCloseButtonOnly();

    // Centred on the screen when first shown.
    void showEvent(QShowEvent *event) override;

private:
    db::Database &m_db;
    int m_catalogCode;
    ViewAccess m_access;
    Error m_loadError;

protected:
    // Its controls, by the names its design gives them.
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    BorderShape *Shape1;
};

// ---- The terms ------------------------------------------------------------

// "Terms & Conditions": a catalogue's terms, a plain text.
class TermsOrderFormView : public OrderSettingsView
{
    Q_OBJECT

public:
    // The read-only view of the catalogue `catalogCode`: OK and Help hidden,
    // Cancel captioned "OK"; every way out closes without writing.
    TermsOrderFormView(db::Database &db, int catalogCode, QWidget *parent = nullptr);

    // The terms' box, which a program may give its own read-only look.
    QWidget *termsBox() const;

protected:
    // Editable: the terms take typing, pastes and drops (as plain text,
    // leaving the clipboard as it was); OK does what the editor connects to
    // it. Enter makes a new line, never presses a button.
    TermsOrderFormView(db::Database &db, int catalogCode, ViewAccess access, QWidget *parent);

    // An editor's own button: first in the row, and after the terms in the
    // tab order.
    void addEditorButton(QPushButton *button);

private:
    void Form_Load();

    QHBoxLayout *m_buttons;

protected:
    // Its controls, by the names its design gives them.
    PlainPasteTextEdit *txtTerms;
};

// ---- The order e-mail -----------------------------------------------------

constexpr int kEmailAddressLength = catalogue::kOrderEmailAddressLength;
constexpr int kEmailSubjectLength = catalogue::kOrderEmailSubjectLength;

// "Email Order Details": where a catalogue's orders go (the order address),
// the subject the web site puts on an order mail and the message that goes
// with an order.
class EmailOrderFormView : public OrderSettingsView
{
    Q_OBJECT

public:
    // The read-only view of the catalogue `catalogCode`: OK and Help hidden,
    // Cancel captioned "OK"; every way out closes without writing, and Enter
    // presses nothing.
    EmailOrderFormView(db::Database &db, int catalogCode, QWidget *parent = nullptr);

protected:
    // Editable: OK is the default button, except while the message has the
    // focus, where Enter starts a new line; OK does what the editor connects
    // to it.
    EmailOrderFormView(db::Database &db, int catalogCode, ViewAccess access, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

protected:
    // Its controls, by the names its design gives them.
    QLabel *lblEmailAddress;
    QLineEdit *txtEmailAddress;
    QLabel *lblEmailSubject;
    QLineEdit *txtEmailSubject;
    QLabel *lblEmailText;
    QPlainTextEdit *txtEmailText;
};

} // namespace orderform

} // namespace kv
