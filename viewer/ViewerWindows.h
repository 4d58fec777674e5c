#pragma once

// The windows the viewer's main window opens, plugged into its state's hooks:
// one order form per catalogue and the add-to-order dialog, the item viewer,
// the print dialog and the order print's preview, the slide show and Find
// Item. The program makes one before the main window loads and keeps it as
// long as the window; tests make the same one, so every command they walk
// opens what the program opens.

#include <memory>

namespace kv::viewer {

class ItemFinder;
class OrderForms;
class frmMain;
struct ViewerState;

class ViewerWindows
{
public:
    ViewerWindows(ViewerState &state, frmMain &window);
    ~ViewerWindows();
    ViewerWindows(const ViewerWindows &) = delete;
    ViewerWindows &operator=(const ViewerWindows &) = delete;

    // The program's order forms (gOrderForms).
    OrderForms &orderForms() { return *m_orderForms; }

private:
    ViewerState &m_state;
    std::unique_ptr<OrderForms> m_orderForms;
    std::unique_ptr<ItemFinder> m_finder;
};

} // namespace kv::viewer
