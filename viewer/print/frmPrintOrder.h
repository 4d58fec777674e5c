#pragma once

// The viewer's one print preview window, titled "Print": every print of the
// viewer (the order, the catalogue and category prints, the item viewer's
// page) shows its document there, modally and without an owner, and the
// window's own commands print it. Closing the window discards the document;
// the next print makes a new one.

#include "catalogue-db/order/OrderDocument.h"
#include "platform/printing/PageSinks.h"
#include "viewer/print/ItemPrint.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace kv::viewer {

class frmPrintOrder
{
public:
    // The page every print of the viewer lays out on.
    static print::PageSetup pageSetup();
    // Shows `document` modally; returns when the user has closed the window.
    static void Show(std::shared_ptr<const print::RecordedDocument> document);

    // Where documents go instead of the window, for tests; empty restores
    // the window.
    using Shower = std::function<void(std::shared_ptr<const print::RecordedDocument> document, const QString &title)>;
    static void setShower(Shower shower);
};

// The order form's Print: the order laid out under the hourglass, then shown
// in the preview window.
void PrintOrder(QWidget *parent, const order::OrderDocument &order);

// The item viewer's Print: its item's page, shown the same way.
void PrintItemPage(QWidget *parent, const ItemPrintData &item);

} // namespace kv::viewer
