#include "viewer/ViewerWindows.h"

#include "platform/widgets/ColourValue.h"
#include "viewer/browse/frmMain.h"
#include "viewer/find/FindItem.h"
#include "viewer/item/ViewItem.h"
#include "viewer/logic/ViewerState.h"
#include "viewer/order/OrderForms.h"
#include "viewer/print/frmPrint.h"
#include "windows/slideshow/frmSlideShow.h"

namespace kv::viewer {

ViewerWindows::ViewerWindows(ViewerState &state, frmMain &window)
    : m_state(state)
    , m_orderForms(std::make_unique<OrderForms>(state, &window))
    , m_finder(std::make_unique<ItemFinder>(state, ShowHitsInItemViewer(state)))
{
    auto &later = state.laterWindows;
    // One order form per catalogue, made while the catalogues are first
    // listed and unloaded when the main window closes; the cards' Order
    // buttons open the add-to-order dialog.
    OrderForms *forms = m_orderForms.get();
    later.prepareOrderForm = [forms](int index, qint64 catalogCode) { forms->prepareOrderForm(index, catalogCode); };
    later.orderItem = [forms](QWidget *parent, qint64 itemCode) { forms->Itm_Order(parent, itemCode); };
    // A card's picture opens the item in the item viewer.
    later.viewItem = [&state](QWidget *parent, qint64 itemCode) { ViewItem(parent, state, itemCode); };
    // The footer's Print opens the print dialog over the main window, with
    // the idle show off while it is open.
    frmMain *main = &window;
    later.print = [&state, main](QWidget *parent) {
        ShowPrintDialog(state, parent, [main](bool on) { main->SetIdleShowTimers(on); });
    };
    // The footer's Slide Show: the open catalogue full screen, in the main
    // window's slide-show colours, with the idle show resting while it runs.
    // Its settings dialog's category choice lasts one opening.
    later.slideShow = [&state, main](QWidget *parent) {
        bool selCategory = false;
        const slideshow::Colours colours{ColourOfValue(main->SlideShow_Back), ColourOfValue(main->SlideShow_Font)};
        frmSlideShow show({state.gDB.get(), int(state.gCatalogCode), int(state.gCategoryCode)}, selCategory,
                          SlideShowLook::viewer(main->windowTitle(), colours,
                                                [main](bool on) { main->SetIdleShowTimers(on); }),
                          parent);
        show.exec();
    };
    // Find Item searches the open category; the first hit opens in the item
    // viewer, whose Previous and Next step through the hits.
    ItemFinder *finder = m_finder.get();
    later.findItem = [finder](QWidget *parent) { finder->cmdFind_Click(parent); };
}

ViewerWindows::~ViewerWindows()
{
    m_state.laterWindows = {};
}

} // namespace kv::viewer
