#pragma once

// The order form's controls and their placement, as the viewer's order form
// and the builder's preview of it (frmTestOrderForm) show them: 24 captions
// (lblForm_0 to lblForm_23), 17 boxes (txtForm_0 to txtForm_16), the
// shipping and payment choices (ShipVia, PaymentMethod), the list of order
// lines (Items) and the buttons (cmdBack, cmdClear, cmdCompanyInfo,
// cmdTerms, cmdEmail, cmdPrint, cmdCancel). The captions take the
// catalogue's OrderLabel rows; what the buttons do is the host's. The
// controls are the view's own: a host reads and writes them through the
// functions below, and a test finds them by their object names.

#include "catalogue-db/OrderFormLists.h"
#include "platform/widgets/NumberKeys.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kv::orderform {

constexpr int kCaptionCount = 24;
constexpr int kBoxCount = 17;
// The boxes the customer types into (0 to 9), the other-discount
// percentage, and the six amounts.
constexpr int kLastEntryBox = 9;
constexpr int kFirstAmountBox = 10;
constexpr int kLastAmountBox = 15;
constexpr int kPercentageBox = 16;
// The columns of the order lines take the captions 8 to 12.
constexpr int kFirstColumnCaption = 8;
constexpr int kColumnCount = 5;

// The design text of caption `index`, the key looked up in
// OrderLabel.DefaultName.
QString designCaption(int index);
// The terms button's design caption, looked up the same way.
QString termsDesignCaption();

// The preview's key filter, a number box's without Enter, the minus sign
// and shortcuts: digits, the decimal point and Backspace pass; every other
// typed character is dropped, Enter and every shortcut (paste included)
// too. Keys that type no character (arrows, Delete, Tab, Esc) keep their
// usual work. A paste from a box's menu or a drop is held to the same
// characters.
inline constexpr NumberKeys kPreviewKeys{.minus = false, .enter = false, .shortcuts = false};

enum class Button { Back, Clear, CompanyInfo, Terms, Email, Print, Cancel };

class OrderFormView : public QWidget
{
public:
    explicit OrderFormView(QWidget *parent = nullptr);

    // The text caption `index` shows, after the catalogue's labels.
    QString caption(int index) const;
    // The terms button's caption, "&" included.
    QString termsCaption() const;

    QString boxText(int index) const;
    void setBoxText(int index, const QString &text);
    void setBoxHint(int index, const QString &hint);
    QLineEdit *lineBox(int index) const; // null for a box of several lines

    // The texts of the shipping and payment choices as shown.
    QString shipVia() const;
    QString paymentMethod() const;

    // `action` runs when `button` is clicked, after the edits are taken
    // (takeEdits), however the click came: the mouse, a shortcut or the
    // keyboard.
    void onClicked(Button button, std::function<void()> action);
    void setButtonEnabled(Button button, bool enabled);

    // The order lines: the heads of the columns (each as wide as its texts
    // but `stretchColumn`, which takes the room left), then one row of texts
    // a line; `rightAlignedFrom` and the columns after it align right (the
    // money and the quantities). `action` runs with the row clicked, after
    // the edits are taken.
    void setLineHeads(const QStringList &heads, int stretchColumn);
    void showLines(const std::vector<QStringList> &rows, int rightAlignedFrom);
    void onLineClicked(std::function<void(int row)> action);

    // Every caption, the column heads and the terms button from `labels`; a
    // caption without a row keeps its design text.
    void applyCaptions(const std::vector<catalogue::OrderLabel> &labels);
    // The choices in the order given, the first one selected.
    void fillChoices(const std::vector<catalogue::OrderChoice> &ships,
                     const std::vector<catalogue::OrderChoice> &payments);
    // The six amounts read "0.00".
    void zeroAmounts();
    // "Clear All": the entry boxes 0 to 9 emptied, the first choice of each
    // list selected again (an empty list's text emptied); the percentage
    // and the amounts stay.
    void clearEntries();
    // Every box takes the preview's rule (kPreviewKeys): the line boxes
    // become number boxes (MakeNumberBox), and the boxes of several lines
    // take the same keys and refuse a paste or a drop of anything else.
    void usePreviewKeys();
    // The percentage box as it reads when the focus leaves it.
    void validatePercentage();

    // What the boxes show, taken as the form's data: the percentage box
    // rewritten as when the focus leaves it, then the host's `take` action,
    // which reads what the boxes show into its order. The one place a box's
    // edit is taken: when the focus leaves the percentage box, and before
    // every button's and line's action, since a shortcut clicks a button
    // without taking the focus from the box being typed into. A host runs
    // it too before any other command of its own (hiding the form, adding a
    // line).
    void takeEdits();
    void onTakeEdits(std::function<void()> take);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildAddresses(QBoxLayout *column);
    void buildDetails(QBoxLayout *column);
    void buildLines(QBoxLayout *column);
    void buildPaymentAndTotals(QBoxLayout *column);
    void buildButtons(QBoxLayout *column);
    QPushButton *buttonOf(Button button) const;

    std::array<QLabel *, kCaptionCount> lblForm{};
    // QPlainTextEdit for the boxes of several lines (0, 1, 2), QLineEdit for the others.
    std::array<QWidget *, kBoxCount> txtForm{};
    QComboBox *ShipVia = nullptr;
    QComboBox *PaymentMethod = nullptr;
    QTreeWidget *Items = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdCompanyInfo = nullptr;
    QPushButton *cmdTerms = nullptr;
    QPushButton *cmdEmail = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdCancel = nullptr;
    bool m_previewKeys = false;
    std::function<void()> m_takeEdits;
};

} // namespace kv::orderform
