#pragma once

// Screenshots of windows as a user sees them, for the README's tour: the
// grab of a window as it is on the screen, checked and written as a PNG into
// the folder KV_TOUR_DIR names.

#include <QImage>
#include <QString>
#include <QWidget>

namespace kv::test {

// The number of different colours in `image`, counted up to `enough`.
int distinctColours(const QImage &image, int enough);

// How the window on the screen looks: its pixels read back from the
// display, or drawn by the window itself where the display cannot give them.
QImage grabShown(QWidget *window);

// Waits until `window` is exposed and painted, grabs it and checks it: it is
// visible, it shows at least `minColours` colours (a window that opened empty
// shows a handful), and then writes it as `name`.png into the tour's folder.
// Fails the running test otherwise.
void shoot(QWidget *window, const QString &name, int minColours);

} // namespace kv::test
