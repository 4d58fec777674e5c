#pragma once

// The viewer's read-only look for a text box (the add-to-order dialog's
// price, the order form's company and terms views): the builder's locked
// look (platform/widgets/WidgetHelpers.h) on the colour of the desktop's
// menu bars rather than the builder's sand.

#include "platform/widgets/WidgetHelpers.h"

#include <QApplication>
#include <QPalette>

namespace kv::viewer {

inline void SetReadOnlyLook(QWidget *box)
{
    LockTextBox(box, QApplication::palette().color(QPalette::Active, QPalette::Window));
}

} // namespace kv::viewer
