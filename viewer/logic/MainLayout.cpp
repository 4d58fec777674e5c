/*
 * Computes the main window's geometry in twips as pure functions of its size and previous
 * geometry, with no shared state. LayOutMain places the banner, logo, header, side bar, item area
 * and footer controls. FitBanner, SideBarColumn and CardColumnFor size the parts inside those
 * areas, and CardHeightFor and RowsInView tell which card rows a scrolled viewport shows.
 */
#include "viewer/logic/MainLayout.h"

#include "platform/Rounding.h"
#include "platform/widgets/Twips.h"

#include <algorithm>

namespace kv::viewer {

std::optional<MainLayout> LayOutMain(const LayoutInput &in, const MainDesign &design)
{
    const int H = in.outerHeight;
    const int W = in.innerWidth;
    const int S = in.screenWidth;
    if (H < 1500)
        return std::nullopt;

    MainLayout out;
    out.banner = {0, 0, W, design.bannerHeight};
    // Inset 100 from the banner's corner, a fifth of the screen wide and 250 short of the banner's
    // height: a banner of 1000 gives a logo 750 high.
    out.logo = {out.banner.left + 100, out.banner.top + 100, S / 5, out.banner.height - 250};
    // The header follows the item area where the last layout left it: the
    // area is placed only further down.
    out.headerTop = out.logo.top;
    // This is the previous left edge; the item area's new left is set only further down.
    out.headerLeft = in.content.left;
    out.header1Top = out.headerTop + design.headerHeight;

    out.sideBar = in.sideBar;
    out.sideBar.top = out.banner.height;
    out.sideBar.left = 0;
    out.sideBar.width = S / 4;
    out.content = in.content;
    out.content.top = out.banner.height;
    out.content.left = out.sideBar.width;
    // When the side bar is as wide as the window, the item area keeps its previous width.
    if (out.sideBar.width < W)
        out.content.width = W - out.sideBar.width;
    // Both lists lose 3000 twips to the banner, footer and frame: H = 9000 gives heights of 6000;
    // at or below 3000 the previous heights stay.
    if (H > 3000) {
        out.sideBar.height = H - 3000;
        out.content.height = H - 3000;
    } else {
        out.scrollFallback = true;
    }

    out.footer = {0, out.sideBar.top + out.sideBar.height, W, design.footerHeight};
    // With a footer 12000 wide and buttons 1095 wide, the lefts are 10605, 9210, 7815 and 6420,
    // and the frame's is 3585.
    out.exitLeft = out.footer.width - design.buttonWidth - 300;
    out.slideShowLeft = out.exitLeft - design.buttonWidth - 300;
    out.findLeft = out.slideShowLeft - design.buttonWidth - 300;
    out.printLeft = out.findLeft - design.buttonWidth - 300;
    out.frameLeft = out.printLeft - design.frameWidth - 300;
    return out;
}

BannerFit FitBanner(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight, bool hasPicture)
{
    BannerFit fit;
    fit.visible = hasPicture;
    if (areaWidth > pictureWidth && areaHeight > pictureHeight) {
        fit.mode = BannerMode::NaturalSize;
        // The difference is a whole number of twips already; its half rounds
        // to the even neighbour.
        fit.box.left = int(RoundHalfEven(double(areaWidth - pictureWidth) / 2));
        fit.box.top = int(RoundHalfEven(double(areaHeight - pictureHeight) / 2));
        fit.box.width = pictureWidth;
        fit.box.height = pictureHeight;
    } else {
        fit.mode = BannerMode::Scaled;
        fit.box.left = 100;
        fit.box.top = 100;
        fit.box.height = areaHeight - fit.box.top - 200;
        fit.box.width = areaWidth - fit.box.left - 200;
    }
    return fit;
}

ButtonColumn SideBarColumn(int sideBarWidth, int buttonHeight, int count)
{
    ButtonColumn column;
    int top = 100;
    for (int i = 0; i < count; ++i) {
        column.buttons.push_back({100, top, sideBarWidth - 600, buttonHeight});
        top += buttonHeight + 100;
        // Set on every pass so it ends as the last top plus a button: two buttons 500 high sit at
        // 100 and 700, giving 1800; no button leaves the default 1000.
        column.scrollHeight = top + buttonHeight;
    }
    return column;
}

CardColumn CardColumnFor(int contentWidth, int cardHeight, qint64 count)
{
    CardColumn column;
    column.width = contentWidth - 600;
    column.cardHeight = cardHeight;
    // A negative count is treated as no cards.
    column.count = std::max<qint64>(count, 0);
    return column;
}

int CardHeightFor(int imageSize)
{
    return twipsOfPixels(imageSize) + 2 * 120;
}

RowRange RowsInView(qint64 scrollTop, int viewHeight, int firstTop, int cardHeight, qint64 count, int margin)
{
    RowRange range;
    if (count <= 0 || cardHeight <= 0)
        return range;
    // Both edges are measured from the first card's top and clamped at 0, so a viewport above the
    // first card starts at row 0.
    const qint64 top = std::max<qint64>(scrollTop - firstTop, 0);
    const qint64 bottom = std::max<qint64>(scrollTop + std::max(viewHeight, 0) - firstTop, 0);
    // With scrollTop 1000, viewHeight 600, firstTop 10, cardHeight 100 and margin 2, top 990 gives
    // row 9 − 2 = 7 and bottom 1590 gives 15 + 2 = 17, each clamped into 0..count−1.
    range.first = std::clamp<qint64>(top / cardHeight - margin, 0, count - 1);
    range.last = std::clamp<qint64>(bottom / cardHeight + margin, 0, count - 1);
    return range;
}

} // namespace kv::viewer
