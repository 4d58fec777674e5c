#pragma once

// What the tour's two screenshot programs share: the small demo catalogue
// they show (every item with a picture file, its stored thumbnail and a few
// words, so cards, the item window and the slides have something to show),
// and the grab of a window as it is on the screen, checked and written as a
// PNG into the tour's folder (KV_TOUR_DIR).

#include "platform/db/Database.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace kv::tour {

struct DemoItem {
    int code = 0;
    QString name;
    QString picture; // the picture file the item names
};

struct DemoCatalogue {
    QString path; // main.mdb
    int garden = 0;
    int tools = 0;
    int seeds = 0;
    int kitchen = 0;
    std::vector<DemoItem> toolItems;
};

// Writes the demo catalogue "main.mdb" and its pictures into `folder`;
// the path is empty when a row could not be written.
DemoCatalogue makeDemoCatalogue(const QString &folder);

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

} // namespace kv::tour
