#pragma once

// Shape1 of the builder's dialogs: a rectangle kept at a fixed margin inside
// its window whenever the window is shown or resized. It lets the mouse
// through and lies below the window's controls.

#include <QFrame>

namespace kv {

class BorderShape : public QFrame
{
public:
    BorderShape(QWidget *window, int margin);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    int m_margin;
};

} // namespace kv
