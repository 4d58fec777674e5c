#pragma once

// Where the main window puts its parts, in twips, as pure functions of the
// window's size: the layout rule run on every resize, the fit of the banner
// picture into the item area, the columns of buttons in the side bar and the
// column of item cards. The window turns the rectangles into pixels
// (platform/widgets/Twips.h).

#include "platform/widgets/Twips.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace kv::viewer {

using kv::TwipRect;

// The window's design sizes the layout keeps.
struct MainDesign {
    int bannerHeight = 1000;
    int footerHeight = 1215;
    int headerHeight = 420; // lblHeader's height: lblHeader1 sits right under it
    int buttonWidth = 1095; // Print, Find Item, Slide Show, Exit
    int frameWidth = 2535;  // "Image Display Option"
};

// What the rule reads: the window's outer height (caption and borders
// included) and inner width, the screen's width, and the parts' geometry
// from the previous layout (the design's before the first): a part the rule
// leaves alone keeps it, and the header lines follow the item area's left
// edge as it was before this layout.
struct LayoutInput {
    int outerHeight = 0;
    int innerWidth = 0;
    int screenWidth = 0;
    TwipRect sideBar;
    TwipRect content;
};

struct MainLayout {
    TwipRect banner;
    TwipRect logo;
    int headerLeft = 0;
    int headerTop = 0;
    int header1Top = 0;
    TwipRect sideBar;
    TwipRect content;
    // A window too low for the lists: their heights stay and their
    // scrollable heights fall back to 1000.
    bool scrollFallback = false;
    TwipRect footer;
    // The footer's controls, right to left, 300 apart; their tops stay.
    int exitLeft = 0;
    int slideShowLeft = 0;
    int findLeft = 0;
    int printLeft = 0;
    int frameLeft = 0;
};

inline constexpr int kFallbackScrollHeight = 1000;

// Nothing for a window lower than 1500 twips (minimised, or tiny).
std::optional<MainLayout> LayOutMain(const LayoutInput &in, const MainDesign &design = {});

// How the banner is shown in the item area.
enum class BannerMode {
    NaturalSize, // at its own size, centred
    Scaled       // fitted into the area less its margins
};
struct BannerFit {
    BannerMode mode = BannerMode::Scaled;
    TwipRect box;
    bool visible = false;
};
// The banner picture of `pictureWidth` x `pictureHeight` twips in an item
// area of `areaWidth` x `areaHeight`: at its own size, centred, only when
// both sides are strictly smaller than the area's; otherwise scaled into the
// area 100 from its top and left, 200 short of its right and bottom. Visible
// exactly when there is a picture.
BannerFit FitBanner(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight, bool hasPicture);

// The side bar's buttons, each 100 from the left and 600 narrower than the
// side bar, the first 100 from the top and each next one 100 below the one
// before; the scrollable height is the top the next button would take plus
// a button's height, 1000 with no button.
struct ButtonColumn {
    std::vector<TwipRect> buttons;
    int scrollHeight = kFallbackScrollHeight;
};
ButtonColumn SideBarColumn(int sideBarWidth, int buttonHeight, int count);

// The item cards: each 100 from the item area's left and 600 narrower than
// it, the first 100 from its top, touching one another. The scrollable
// height is the top a further card would take plus a card's height.
struct CardColumn {
    int left = 100;
    int width = 0;
    int cardHeight = 0;
    qint64 count = 0;
    qint64 topOf(qint64 row) const { return kFirstTop + row * cardHeight; }
    qint64 scrollHeight() const { return count > 0 ? topOf(count) + cardHeight : kFallbackScrollHeight; }
    static constexpr int kFirstTop = 100;
};
CardColumn CardColumnFor(int contentWidth, int cardHeight, qint64 count);

// A card's height for a picture of `imageSize` pixels square: the picture's
// side in twips and 120 above and below it.
int CardHeightFor(int imageSize);

// The rows whose cards are in a viewport of `viewHeight` pixels scrolled
// `scrollTop` pixels down, with `margin` more on either side; cards are
// `cardHeight` pixels high, the first `firstTop` pixels down. Empty (first >
// last) when there are no rows.
struct RowRange {
    qint64 first = 0;
    qint64 last = -1;
    bool contains(qint64 row) const { return row >= first && row <= last; }
    qint64 size() const { return last >= first ? last - first + 1 : 0; }
};
RowRange RowsInView(qint64 scrollTop, int viewHeight, int firstTop, int cardHeight, qint64 count, int margin);

} // namespace kv::viewer
