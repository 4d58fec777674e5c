#pragma once

// What differs between the three programs that show the full-screen slide
// show (frmSlideShow): the builder's View > Slide Show, the viewer's Slide
// Show button and the screen saver. Everything else (the fit, the centred
// picture, the strip reveal, the name under it, the timer's rule) is the one
// window's.

#include "catalogue-db/SlideShow.h"
#include "windows/slideshow/frmSlideShowConfig.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv {

struct SlideShowLook {
    // The frame of buttons (step, play, stop, hide, configure, exit) is
    // offered; the saver never shows it.
    bool buttons = true;
    // Stepping by hand past an end: round to the other end (builder) or stay
    // (viewer).
    slideshow::SlideCursor::StepEnds stepEnds = slideshow::SlideCursor::StepEnds::Wrap;
    // The background and the item name's colours; none: the colour scheme in
    // use, read from the database when the show opens.
    std::optional<slideshow::Colours> colours;
    // The item name under the picture, and the advance timer's interval when
    // the show opens (milliseconds, never below slideshow::kShortestInterval).
    bool showTitle = true;
    int interval = slideshow::kStartInterval;
    // Which items: the source's catalogue, or every item of the database.
    slideshow::Scope scope = slideshow::Scope::Catalogue;
    // What ends the show is said in a message once it has closed: an empty
    // set ("No Items in this Category..."), a catalogue that cannot be read.
    // The saver, which nobody may be watching, closes without a word.
    bool reports = true;
    // The title of the show's messages; empty: the program's title.
    QString messageTitle;
    // The settings dialog the Configure button opens.
    ConfigLook config = ConfigLook::builder();
    // The saver's way out: any key, any mouse button or a real movement of
    // the mouse ends the show (Esc alone otherwise), and the pointer is
    // hidden over it. The show stays above every other window.
    bool endOnAnyInput = false;
    bool hideCursor = false;
    bool stayOnTop = false;
    // Without a database (a saver whose database file is not there): the
    // path it looked for, shown in the "not found" banner that crosses the
    // screen instead of the pictures.
    QString missingDatabase;
    // Called with false when the show opens and with true when it closes:
    // the viewer's idle show rests meanwhile.
    std::function<void(bool on)> idleShow;

    static SlideShowLook builder();
    // The viewer: its main window's caption on the messages and the settings
    // dialog, its slide-show colours, and its idle-show timers.
    static SlideShowLook viewer(const QString &mainWindowCaption, const slideshow::Colours &colours,
                                std::function<void(bool on)> idleShow);
    // The saver on a database: every item, yellow names on black, the
    // interval and the name's visibility from its settings.
    static SlideShowLook saver(int intervalMilliseconds, bool showItemLabel);
    // The saver without a database: only the banner naming the path.
    static SlideShowLook saverBanner(const QString &databasePath);
};

} // namespace kv
