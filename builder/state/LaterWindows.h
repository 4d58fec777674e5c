#pragma once

// Windows of later subsystems that the catalogue and category dialogs open:
// the image browser, the order form, the web page search data, the item
// editor and the item wizard. The builder's state holds one set; each hook
// stays empty (and the button that would open it disabled) until its
// subsystem installs it.

#include <functional>

class QWidget;

namespace kv {

struct LaterWindows {
    // The image browser: true after OK, with the chosen path in gImageFile.
    std::function<bool(QWidget *parent)> imageBrowser;
    // The order-form settings of the catalogue gCatalogCode.
    std::function<void(QWidget *parent)> catalogOrderForm;
    // The web page search data of the catalogue gCatalogCode / category gCategoryCode.
    std::function<void(QWidget *parent)> catalogHtmlDescription;
    std::function<void(QWidget *parent)> categoryHtmlDescription;
    // The main window's Insert Item command (a new item in gCategoryCode).
    std::function<void(QWidget *parent)> insertItem;
    // The item wizard for gCategoryCode.
    std::function<void(QWidget *parent)> itemWizard;
};

} // namespace kv
