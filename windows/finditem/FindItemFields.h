#pragma once

// What the builder's and the viewer's Find Item dialogs share: the search
// text box (held to the length the item search takes), the five boxes of the
// fields to look in, the rule that Search waits for a text, and the query
// the text and the ticked boxes make. Each dialog captions, lays out and
// dresses them after its own design, and does its own thing with the query.

#include "catalogue-db/ItemSearch.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv {

class FindItemFields
{
public:
    struct Captions {
        QString name, partNo, price, details, text;
    };
    // Makes a box with its caption and object name in `parent`.
    using MakeBox = std::function<QCheckBox *(const QString &caption, const char *objectName, QWidget *parent)>;

    // The text box goes into `dialog`, the boxes into `boxesParent`, made in
    // the order name, item number, price, details, text.
    FindItemFields(QWidget *dialog, QWidget *boxesParent, const Captions &captions, const MakeBox &makeBox);

    // `search` is enabled while the text box holds a text.
    void enableWhileText(QPushButton *search) const;
    // An empty text and every box ticked.
    void reset() const;
    // The query of the text and the ticked boxes; empty when no field applies.
    catalogue::ItemQuery query() const;

    // The message for a search with no field that applies.
    static QString noFieldText();

    QLineEdit *txtFind;
    QCheckBox *chkName;
    QCheckBox *chkPartNo;
    QCheckBox *chkPrice;
    QCheckBox *chkDetails;
    QCheckBox *chkText;
};

} // namespace kv
