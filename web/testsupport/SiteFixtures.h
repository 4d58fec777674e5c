#pragma once

// What the web generator's tests share: a small template set carrying every
// token the site's pages fill, written into a temporary data folder with
// file names in mixed letter case (the generator finds them without regard
// to case), and a catalogue database that exercises each part of a site:
// web order labels, shipping and payment choices, categories with and
// without items and pictures, items with option sets, discount schemes of
// both kinds and each picture option.

#include "platform/db/Database.h"
#include "web/SiteOptions.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv::webtest {

// The template set in `folder` (made when missing): index.html, top.html,
// main.html, contactus.html, viewcart.html, showfull.html, emailscript.asp,
// images/del.gif, images/ctgbullet.gif and images/noitemimage.jpg, each
// under a name in mixed case ("Index.HTML", "IMAGES/Del.GIF"). Returns
// `folder`; stops the test program when a file cannot be written.
QString writeTemplates(const QString &folder);

// The relative names writeTemplates uses, in lower case.
const QStringList &templateNames();

// A picture file of one colour; returns its path.
QString writePictureFile(const QString &path, QSize size, const char *format);

struct FixtureCatalogue {
    int catalog = 0;
    int tools = 0;   // "Garden tools": a picture file, five items
    int empty = 0;   // "Empty shelf": no items, no picture
    int stored = 0;  // "Stored things": a stored picture, one item
    std::vector<int> items; // in the order added: five tools, then the stored category's item
    int missingPictureItem = 0; // an item whose picture file is missing
};

// The catalogue, its rows and the picture files it names (in `pictureFolder`)
// added to `db`. Stops the test program when a row cannot be added.
FixtureCatalogue addFixtureCatalogue(db::Database &db, const QString &pictureFolder);

// The wizard's choices for a site of `catalogCode` written into `baseFolder`
// from the templates in `dataFolder`: client mail, three items a page, the
// 14 buttons and the company logo as pictures made in `pictureFolder`, the
// six kinds of page with distinct colours and a wallpaper for the catalogue
// pages.
web::SiteOptions fixtureOptions(int catalogCode, const QString &catalogName, const QString &baseFolder,
                           const QString &dataFolder, const QString &pictureFolder);

// The bytes of a file; "<unreadable>" when it cannot be read.
QByteArray contentOf(const QString &path);
// Writes `bytes` as the file `path`, its folders made; stops the test
// program when it cannot.
void put(const QString &path, const QByteArray &bytes);
// Every file and folder under `root`, relative, sorted; links marked
// " -> link" and not followed, folders marked with a closing "/".
QStringList treeOf(const QString &root);

} // namespace kv::webtest
