#pragma once

// What the item dialogs share of their look: sizes given in twips, and
// buttons that are never an automatic default (each dialog chooses its one
// default button itself, or none).

#include "catalogue-db/Numbers.h"

#include <QPushButton>
#include <QString>

namespace kv::items {

inline int pixelsOfTwips(int twips)
{
    return int(RoundHalfEven(twips / 15.0));
}

inline QPushButton *commandButton(const QString &caption, const char *name, QWidget *parent = nullptr)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1StringView(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace kv::items
