/*
 * Lays out a print under the hourglass into a recorded document and hands it to Show, which gives
 * it to a shower set by setShower or else to the preview window titled "Print". PrintOrder and
 * PrintItemPage differ only in the build step.
 */
#include "viewer/print/frmPrintOrder.h"

#include "platform/printing/PrintPreview.h"
#include "platform/ui/UserInterface.h"
#include "viewer/print/OrderPrint.h"

namespace kv::viewer {

namespace {

// A function-local static, so every call shares one Shower, made on first use.
frmPrintOrder::Shower &shower()
{
    static frmPrintOrder::Shower instance;
    return instance;
}

// Builds a document under the hourglass, which is back before the window shows.
template <typename Build>
std::shared_ptr<const print::RecordedDocument> buildDocument(Build build)
{
    ui::BusyCursor busy;
    // The one page setup is given to both the document and the engine, so they lay out alike.
    const print::PageSetup setup = frmPrintOrder::pageSetup();
    auto document = std::make_shared<print::RecordedDocument>(setup);
    print::PrintEngine engine(*document, setup);
    build(engine);
    return document;
}

} // namespace

print::PageSetup frmPrintOrder::pageSetup()
{
    return print::PageSetup::systemDefault();
}

void frmPrintOrder::Show(std::shared_ptr<const print::RecordedDocument> document)
{
    const QString title = QStringLiteral("Print");
    // A non-empty shower takes the document instead of the window; an empty one falls through to
    // the preview.
    if (shower()) {
        shower()(std::move(document), title);
        return;
    }
    print::ShowPrintPreview(nullptr, std::move(document), title);
}

void frmPrintOrder::setShower(Shower s)
{
    shower() = std::move(s);
}

void PrintOrder(QWidget *, const order::OrderDocument &order)
{
    frmPrintOrder::Show(buildDocument([&order](print::PrintEngine &engine) { BuildOrderPrint(engine, order); }));
}

void PrintItemPage(QWidget *, const ItemPrintData &item)
{
    frmPrintOrder::Show(buildDocument([&item](print::PrintEngine &engine) { BuildItemPrint(engine, item); }));
}

} // namespace kv::viewer
