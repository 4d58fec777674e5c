#pragma once

// The order form's controls and their placement, as the viewer's order form
// and the builder's preview of it (frmTestOrderForm) show them: 24 captions
// (lblForm), 17 boxes (txtForm), the shipping and payment choices, the
// empty list of order lines and the buttons. The captions take the
// catalogue's OrderLabel rows; what the buttons do is the host's.

#include "catalogue-db/OrderFormLists.h"

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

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

// The preview's key filter: digits, the decimal point and Backspace pass;
// every other typed character is dropped, Enter included. Keys that type no
// character (arrows, Delete, Tab, Esc) keep their usual work.
bool PreviewKeyPasses(int key, const QString &text);

class OrderFormView : public QWidget
{
public:
    explicit OrderFormView(QWidget *parent = nullptr);

    std::array<QLabel *, kCaptionCount> lblForm{};
    // QPlainTextEdit for the boxes of several lines (0, 1, 2), QLineEdit for the others.
    std::array<QWidget *, kBoxCount> txtForm{};
    QComboBox *ShipVia;
    QComboBox *PaymentMethod;
    QTreeWidget *Items;
    QLabel *Label1;
    QPushButton *cmdBack;
    QPushButton *cmdClear;
    QPushButton *cmdCompanyInfo;
    QPushButton *cmdTerms;
    QPushButton *cmdEmail;
    QPushButton *cmdPrint;
    QPushButton *cmdCancel;

    QString boxText(int index) const;
    void setBoxText(int index, const QString &text);
    QLineEdit *lineBox(int index) const; // null for a box of several lines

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
    // Every box takes the preview's key filter.
    void usePreviewKeys();
    // The percentage box as it reads when the focus leaves it.
    void validatePercentage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_previewKeys = false;
};

} // namespace kv::orderform
