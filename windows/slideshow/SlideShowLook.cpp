/*
 * Builds the three looks as factory functions: the builder keeps every default, while the viewer
 * and the saver change only the fields that set them apart. The banner look starts from the
 * saver's and adds the missing database's path.
 */
#include "windows/slideshow/SlideShowLook.h"

namespace kv {

SlideShowLook SlideShowLook::builder()
{
    return {};
}

SlideShowLook SlideShowLook::viewer(const QString &mainWindowCaption, const slideshow::Colours &colours,
                                    std::function<void(bool on)> idleShow)
{
    SlideShowLook look;
    // Stepping by hand past an end stays where it is, instead of wrapping round to the other end
    // as the default does.
    look.stepEnds = slideshow::SlideCursor::StepEnds::Stay;
    look.colours = colours;
    look.messageTitle = mainWindowCaption;
    look.config = ConfigLook::viewer(mainWindowCaption);
    look.idleShow = std::move(idleShow);
    return look;
}

SlideShowLook SlideShowLook::saver(int intervalMilliseconds, bool showItemLabel)
{
    SlideShowLook look;
    look.buttons = false;
    look.colours = slideshow::SaverColours();
    look.showTitle = showItemLabel;
    look.interval = intervalMilliseconds;
    look.scope = slideshow::Scope::All;
    look.reports = false;
    look.endOnAnyInput = true;
    look.hideCursor = true;
    look.stayOnTop = true;
    return look;
}

SlideShowLook SlideShowLook::saverBanner(const QString &databasePath)
{
    // Same as the saver's look, at the starting interval and with no item name; the path is used
    // only as the banner's text.
    SlideShowLook look = saver(slideshow::kStartInterval, false);
    look.missingDatabase = databasePath;
    return look;
}

} // namespace kv
