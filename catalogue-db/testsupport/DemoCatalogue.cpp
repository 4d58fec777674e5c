/*
 * Builds a demo catalogue database from the template. It adds two catalogs with order labels,
 * company details on the garden catalog, three categories, and eight items across the garden's two
 * categories. Each item gets a generated JPEG on disk and a scaled JPEG thumbnail stored in its
 * row. Any failed step returns at once with the partly filled result. `path` is set only after
 * every step succeeds, so an empty path tells the caller the catalogue is incomplete.
 */
#include "catalogue-db/testsupport/DemoCatalogue.h"

#include "catalogue-db/testsupport/Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace kv::test {

namespace {

struct ItemText {
    const char *name;
    const char *partNo;
    double price;
    const char *details;
};

// A picture of the item: a flat background of its own hue, a few plain
// shapes and its name, so it tells the items apart and stays small as a PNG.
QImage itemPicture(const QString &name, int index, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // Hue steps 47 degrees per item, so neighbouring items differ: index 0 gives hue 20, index 1
    // gives 67. The circle's hue is 180 degrees from the background and the roof's is 90.
    const QColor back = QColor::fromHsv((index * 47 + 20) % 360, 90, 235);
    picture.fill(back);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = size.width();
    const int h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(back.darker(130));
    // Writing the height as h - h * 3 / 4 covers the band to the bottom edge even when h is not
    // divisible by 4. At 480 it runs from 360 for 120 rows.
    p.drawRect(0, h * 3 / 4, w, h - h * 3 / 4);
    p.setBrush(QColor::fromHsv((index * 47 + 200) % 360, 200, 200));
    p.drawEllipse(QPoint(w / 2, h * 3 / 7), w / 5, w / 5);
    p.setBrush(QColor::fromHsv((index * 47 + 110) % 360, 170, 170));
    QPainterPath roof;
    roof.moveTo(w * 0.15, h * 0.75);
    roof.lineTo(w * 0.32, h * 0.38);
    roof.lineTo(w * 0.49, h * 0.75);
    roof.closeSubpath();
    p.drawPath(roof);
    QFont font = p.font();
    // At 480 pixels high the name is drawn 53 pixels tall, inside the bottom band.
    font.setPixelSize(h / 9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, h * 3 / 4, w, h / 4), Qt::AlignCenter, name);
    return picture;
}

QByteArray jpegBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 92, the same as the picture files, so stored thumbnails match them in quality.
    picture.save(&buffer, "JPEG", 92);
    return bytes;
}

} // namespace

DemoCatalogue makeDemoCatalogue(const QString &folder)
{
    DemoCatalogue demo;
    const QString path = makeTemplate(folder);
    auto db = openKeyed(path);
    if (!db)
        return demo;
    demo.garden = addCatalog(*db, QStringLiteral("Green Thumb Garden Supplies"));
    demo.kitchen = addCatalog(*db, QStringLiteral("Copper Pot Kitchenware"));
    if (demo.garden == 0 || demo.kitchen == 0 || !addOrderLabels(*db, demo.garden)
        || !addOrderLabels(*db, demo.kitchen))
        return demo;
    const bool company = db->execute(
        QStringLiteral("UPDATE CatalogMaster SET compname = ?, address = ?, telephone = ?, email = ?, internetaddress = ?, "
                       "EmailAddress = ? WHERE Code = ?"),
        {QStringLiteral("Green Thumb Ltd"), QStringLiteral("12 Orchard Lane, Applefield"), QStringLiteral("555 0100"),
         QStringLiteral("orders@greenthumb.example"), QStringLiteral("www.greenthumb.example"),
         QStringLiteral("orders@greenthumb.example"), demo.garden});
    if (!company)
        return demo;
    demo.tools = addCategory(*db, demo.garden, QStringLiteral("Hand Tools"));
    demo.seeds = addCategory(*db, demo.garden, QStringLiteral("Seeds"));
    const int pans = addCategory(*db, demo.kitchen, QStringLiteral("Pans"));
    // The Pans category gets no items; it only has to exist.
    if (demo.tools == 0 || demo.seeds == 0 || pans == 0)
        return demo;

    const ItemText tools[] = {
        {"Border Spade", "GT-101", 24.5, "Forged steel blade, ash handle. Cuts clean edges along lawns and beds."},
        {"Garden Rake", "GT-102", 16.0, "Fourteen tines for levelling soil and gathering leaves."},
        {"Trowel", "GT-103", 7.25, "A stainless trowel with a soft grip, for planting out."},
        {"Watering Can", "GT-104", 19.9, "Ten litres, with a brass rose for seedlings."},
        {"Pruning Shears", "GT-105", 21.0, "Bypass shears that cut branches up to 20 mm."},
        {"Wheelbarrow", "GT-106", 89.0, "A 90-litre tray on a puncture-proof wheel."},
    };
    const ItemText seeds[] = {
        {"Sweet Peas", "SD-201", 2.5, "A scented mix for trellises."},
        {"Tomatoes", "SD-202", 3.1, "A cherry variety for pots."},
    };
    const QDir pictures(QDir(folder).filePath(QStringLiteral("pictures")));
    if (!pictures.mkpath(QStringLiteral(".")))
        return demo;
    // Shared by every call of `add` across both loops, so each item's picture gets its own
    // colours.
    int index = 0;
    const auto add = [&](int category, const ItemText &text) -> DemoItem {
        const QString name = QString::fromUtf8(text.name);
        const int code = addItem(*db, category, name, text.price, QString::fromUtf8(text.partNo));
        const QImage picture = itemPicture(name, index++, QSize(640, 480));
        const QString file = pictures.filePath(QStringLiteral("item%1.jpg").arg(code));
        // The code is checked first, so no file is written for an item that failed to insert; a
        // default DemoItem is read by the loops as failure through its code of 0.
        if (code == 0 || !picture.save(file, "JPEG", 92))
            return {};
        // A 640x480 picture fitted into 200x150 keeps its 4:3 shape, giving exactly 200x150.
        const QByteArray thumb = jpegBytes(picture.scaled(200, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The picture path, the thumbnail bytes and the details text go into the item's row in one
        // update.
        if (!db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ?, Thumb = ?, ItemDetails = ? "
                                        "WHERE Code = ?"),
                         {file, thumb, QString::fromUtf8(text.details), code}))
            return {};
        return {code, name, file};
    };
    for (const ItemText &text : tools) {
        const DemoItem item = add(demo.tools, text);
        if (item.code == 0)
            return demo;
        // Only tool items are recorded in the result; seed items are added to the database but not
        // returned.
        demo.toolItems.push_back(item);
    }
    for (const ItemText &text : seeds) {
        if (add(demo.seeds, text).code == 0)
            return demo;
    }
    demo.path = path;
    return demo;
}

} // namespace kv::test
