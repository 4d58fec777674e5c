#pragma once

// Shape1 of the builder's dialogs: a rectangle kept at a fixed margin inside
// its window whenever the window is shown or resized. It lets the mouse
// through and lies below the window's controls. Most dialogs draw it with
// square corners; the item editor, the item search and the multimedia data
// dialog with rounded ones.

#include <QFrame>

namespace kv {

class BorderShape : public QFrame
{
public:
    enum class Corners { Square, Rounded };

    BorderShape(QWidget *window, int margin, Corners corners = Corners::Square);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    int m_margin;
};

} // namespace kv
