#pragma once

// A small demo catalogue for screenshots: two catalogues, the garden one with
// a category of tools and one of seeds, every item with a picture file of its
// own (a flat hue, a few shapes and its name), its stored thumbnail and a few
// words, so cards, the item window and the slides have something to show.

#include <QString>

#include <vector>

namespace kv::test {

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

} // namespace kv::test
