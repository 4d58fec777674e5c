// The main window's geometry and small rules as values: the layout rule,
// the banner fit, the side bar's and the cards' columns, the rows a viewport
// holds, and the price, title, caption and colour rules.

#include "viewer/logic/BrowseRules.h"
#include "viewer/logic/MainLayout.h"

#include <QTest>

using namespace kv;
using namespace kv::viewer;

Q_DECLARE_METATYPE(kv::viewer::TwipRect)

namespace {
// Design-time side bar, passed to LayOutMain as the layout before this one; the four numbers match
// the order of the expected rectangles below, such as the banner's {0, 0, W, 1000}.
const TwipRect kDesignSideBar{0, 1000, 2655, 5000};
// Design-time item area, passed with kDesignSideBar as the earlier layout; its left, 2655, is what
// the header lines take on a first layout.
const TwipRect kDesignContent{2655, 1000, 9000, 5000};
} // namespace

class TestViewerLayout : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three inputs H, W and S with every rectangle, flag and footer position
    // that LayOutMain should produce from them and the design rectangles.
    void layout_data()
    {
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("S");
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<TwipRect>("sideBar");
        QTest::addColumn<TwipRect>("content");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<int>("footerTop");
        QTest::addColumn<QList<int>>("footerLefts"); // Exit, Slide Show, Find Item, Print, the frame

        // The first height under the lower bound; the empty values in this row are never compared,
        // because layout() stops once no layout comes back.
        QTest::newRow("lower than 1500: not laid out") << 1499 << 12000 << 19200 << false << TwipRect() << TwipRect()
                                                     << false << 0 << QList<int>();
        // The side bar and item area meet at 4800, and 4800 + 7200 fills W = 12000; the footer's
        // top, 7000, is the lists' top 1000 plus their height 6000.
        QTest::newRow("a full window") << 9000 << 12000 << 19200 << true << TwipRect{0, 1000, 4800, 6000}
                                       << TwipRect{4800, 1000, 7200, 6000} << false << 7000
                                       << QList<int>{10605, 9210, 7815, 6420, 3585};
        // 3000 or less: the lists keep their heights and fall back to 1000.
        QTest::newRow("exactly 3000 high") << 3000 << 12000 << 19200 << true << TwipRect{0, 1000, 4800, 5000}
                                           << TwipRect{4800, 1000, 7200, 5000} << true << 6000
                                           << QList<int>{10605, 9210, 7815, 6420, 3585};
        // The lowest height that is still laid out, so this row and the 1499 row pin both sides of
        // the limit.
        QTest::newRow("1500 high") << 1500 << 12000 << 19200 << true << TwipRect{0, 1000, 4800, 5000}
                                   << TwipRect{4800, 1000, 7200, 5000} << true << 6000
                                   << QList<int>{10605, 9210, 7815, 6420, 3585};
        // Narrower than the side bar: the item area keeps its width, and the
        // footer's controls keep their order and gaps past the left edge.
        QTest::newRow("narrower than the side bar") << 9000 << 3000 << 19200 << true << TwipRect{0, 1000, 4800, 6000}
                                                    << TwipRect{4800, 1000, 9000, 6000} << false << 7000
                                                    << QList<int>{1605, 210, -1185, -2580, -5415};
    }

    // Each row starts from the design rectangles, so the header position checked here is the one a
    // first layout gives.
    void layout()
    {
        QFETCH(int, H);
        QFETCH(int, W);
        QFETCH(int, S);
        QFETCH(bool, laidOut);
        QFETCH(TwipRect, sideBar);
        QFETCH(TwipRect, content);
        QFETCH(bool, fallback);
        QFETCH(int, footerTop);
        QFETCH(QList<int>, footerLefts);
        const auto out = LayOutMain({H, W, S, kDesignSideBar, kDesignContent});
        QCOMPARE(out.has_value(), laidOut);
        // With no layout there is nothing to compare; the row's placeholder rectangles and lists
        // are deliberately left unchecked.
        if (!out)
            return;
        // The banner always spans the whole width and keeps a 1000-twip height, whatever H is.
        QCOMPARE(out->banner, (TwipRect{0, 0, W, 1000}));
        // The logo's width comes from S alone: S = 19200 gives 3840.
        QCOMPARE(out->logo, (TwipRect{100, 100, S / 5, 750}));
        QCOMPARE(out->sideBar, sideBar);
        QCOMPARE(out->content, content);
        QCOMPARE(out->scrollFallback, fallback);
        QCOMPARE(out->footer, (TwipRect{0, footerTop, W, 1215}));
        // Gathered into one list in the order of the footerLefts column, so one comparison covers
        // all five controls.
        QCOMPARE((QList<int>{out->exitLeft, out->slideShowLeft, out->findLeft, out->printLeft, out->frameLeft}),
                 footerLefts);
        // The header lines follow the item area as the previous layout left it.
        QCOMPARE(out->headerLeft, kDesignContent.left);
        // The first header line sits 100 twips from the top, and the next one 420 below it.
        QCOMPARE(out->headerTop, 100);
        QCOMPARE(out->header1Top, 100 + 420);
    }

    // Laid out twice, the header lines come to the item area's new place.
    void headerFollowsTheSecondLayout()
    {
        // A first layout from the design rectangles gives content {4800, 1000, 7200, 6000}.
        const auto first = LayOutMain({9000, 12000, 19200, kDesignSideBar, kDesignContent});
        QVERIFY(first);
        // Feeding the first result back in plays the window laid out a second time at the same
        // size.
        const auto second = LayOutMain({9000, 12000, 19200, first->sideBar, first->content});
        QVERIFY(second);
        QCOMPARE(second->headerLeft, 4800);
        // A layout fed its own output gives the same item area, so laying out again at one size
        // does not drift.
        QCOMPARE(second->content, first->content);
    }

    // The sizes list holds the area's width and height, then the picture's, in the order FitBanner
    // takes them.
    void banner_data()
    {
        QTest::addColumn<QList<int>>("sizes"); // area width and height, picture width and height
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<bool>("natural");
        QTest::addColumn<TwipRect>("box");
        // Centring: left (9000 − 3000) / 2 = 3000, top (6000 − 1500) / 2 = 2250.
        QTest::newRow("smaller both ways: its own size, centred") << QList<int>{9000, 6000, 3000, 1500} << true << true
                                                                  << TwipRect{3000, 2250, 3000, 1500};
        // (9001 − 3000) / 2 = 3000.5, and the half goes to the even 3000.
        QTest::newRow("a half twip rounds to even, down") << QList<int>{9001, 6000, 3000, 1500} << true << true
                                                          << TwipRect{3000, 2250, 3000, 1500};
        // (9003 − 3000) / 2 = 3001.5 goes up to the even 3002, while the top's 2250.5 goes down to
        // 2250.
        QTest::newRow("a half twip rounds to even, up") << QList<int>{9003, 6001, 3000, 1500} << true << true
                                                        << TwipRect{3002, 2250, 3000, 1500};
        // An equal width already counts as too large: the picture is scaled into the area inset by
        // 100 on each side, 9000 − 200 = 8700 by 6000 − 200 = 5700.
        QTest::newRow("exactly as wide as the area: scaled") << QList<int>{9000, 6000, 9000, 1500} << true << false
                                                             << TwipRect{100, 100, 8700, 5700};
        QTest::newRow("higher than the area: scaled") << QList<int>{9000, 6000, 3000, 7500} << true << false
                                                      << TwipRect{100, 100, 8700, 5700};
        // With no picture the box shrinks to nothing at the area's centre (4500, 3000), stays in
        // the natural mode, and is hidden.
        QTest::newRow("no picture: hidden") << QList<int>{9000, 6000, 0, 0} << false << true << TwipRect{4500, 3000, 0, 0};
    }
    void banner()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(bool, hasPicture);
        QFETCH(bool, natural);
        QFETCH(TwipRect, box);
        const BannerFit fit = FitBanner(sizes[0], sizes[1], sizes[2], sizes[3], hasPicture);
        QCOMPARE(fit.mode == BannerMode::NaturalSize, natural);
        QCOMPARE(fit.box, box);
        // Visibility follows hasPicture alone, so even a scaled picture is shown.
        QCOMPARE(fit.visible, hasPicture);
    }

    // Buttons sit 100 twips in, are 600 narrower than the column (4800 → 4200), and each top is
    // 475 below the last: the 375 height plus a 100 gap.
    void sideBarColumn()
    {
        const ButtonColumn none = SideBarColumn(4800, 375, 0);
        QVERIFY(none.buttons.empty());
        // With no buttons the scroll height falls back to 1000 rather than 0.
        QCOMPARE(none.scrollHeight, 1000);
        const ButtonColumn three = SideBarColumn(4800, 375, 3);
        QCOMPARE(three.buttons.size(), size_t(3));
        QCOMPARE(three.buttons[0], (TwipRect{100, 100, 4200, 375}));
        QCOMPARE(three.buttons[1], (TwipRect{100, 575, 4200, 375}));
        QCOMPARE(three.buttons[2], (TwipRect{100, 1050, 4200, 375}));
        // The next button's top plus a button's height.
        QCOMPARE(three.scrollHeight, 1525 + 375);
    }

    // Three cards end at topOf(2) = 100 + 2 × height; the scroll height counts one card height
    // more than the cards, as 100 + 4 × height for three cards.
    void cardColumn_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("lastTop");
        QTest::addColumn<qint64>("scrollHeight");
        QTest::newRow("small pictures") << 100 << qint64(3) << 1740 << qint64(3580) << qint64(100 + 4 * 1740);
        QTest::newRow("large pictures") << 200 << qint64(3) << 3240 << qint64(6580) << qint64(100 + 4 * 3240);
        // A hundred thousand cards check that tops keep growing by one card height each, to 100 +
        // 99999 × 3240 for the last.
        QTest::newRow("100,000 large cards") << 200 << qint64(100000) << 3240 << qint64(100 + 99999LL * 3240)
                                             << qint64(100 + 100001LL * 3240);
        // With no card the lastTop value is never checked, and the scroll height falls back to
        // 1000.
        QTest::newRow("no card") << 200 << qint64(0) << 3240 << qint64(-1) << qint64(1000);
    }
    void cardColumn()
    {
        QFETCH(int, imageSize);
        QFETCH(qint64, count);
        QFETCH(int, height);
        QFETCH(qint64, lastTop);
        QFETCH(qint64, scrollHeight);
        QCOMPARE(CardHeightFor(imageSize), height);
        // The card column takes the same 100-twip inset and 600-twip narrowing as the side bar:
        // 9000 gives left 100, width 8400.
        const CardColumn column = CardColumnFor(9000, height, count);
        QCOMPARE(column.left, 100);
        QCOMPARE(column.width, 8400);
        QCOMPARE(column.topOf(0), qint64(100));
        // topOf(count − 1) is asked only when there is a card, so the no-card row's −1 goes
        // unused.
        if (count > 0)
            QCOMPARE(column.topOf(count - 1), lastTop);
        QCOMPARE(column.scrollHeight(), scrollHeight);
    }

    // Rows name the first and last card index RowsInView should report for a scroll position, view
    // height, card count and margin.
    void rowsInView_data()
    {
        QTest::addColumn<qint64>("scrollTop");
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("margin");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        // Cards of 216 pixels, the first 7 pixels down.
        QTest::newRow("the top, no margin") << qint64(0) << 500 << qint64(1000) << 0 << qint64(0) << qint64(2);
        // Cards start at 7, 223 and 439, so a 500-high view ends inside card 2; a margin of 1 adds
        // card 3.
        QTest::newRow("the top, a margin") << qint64(0) << 500 << qint64(1000) << 1 << qint64(0) << qint64(3);
        // The view runs from 971 to 1187: card 4 spans 871–1087 and card 5 starts at 1087.
        QTest::newRow("scrolled into the fifth card") << qint64(7 + 4 * 216 + 100) << 216 << qint64(1000) << 0
                                                      << qint64(4) << qint64(5);
        // The view starts at card 998's top and holds 998 and 999; the margin adds 997 before, but
        // nothing past the last card, 999.
        QTest::newRow("the end") << qint64(7 + 998 * 216) << 432 << qint64(1000) << 1 << qint64(997) << qint64(999);
        QTest::newRow("fewer cards than the view holds") << qint64(0) << 5000 << qint64(3) << 1 << qint64(0) << qint64(2);
        // No card gives first 0 and last −1, a range with nothing in it.
        QTest::newRow("no card") << qint64(0) << 500 << qint64(0) << 1 << qint64(0) << qint64(-1);
    }
    void rowsInView()
    {
        QFETCH(qint64, scrollTop);
        QFETCH(int, viewHeight);
        QFETCH(qint64, count);
        QFETCH(int, margin);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const RowRange range = RowsInView(scrollTop, viewHeight, 7, 216, count, margin);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }

    void rules()
    {
        // The money helper's rounding: halves away from zero, "." always.
        QCOMPARE(PriceText(QStringLiteral("Rs"), 5), QStringLiteral("Rs 5.00"));
        // The double 1.005 lies just below the written value, yet the expected text is "1.01": the
        // half as written is rounded away from zero.
        QCOMPARE(PriceText(QStringLiteral("Rs"), 1.005), QStringLiteral("Rs 1.01"));
        QCOMPARE(PriceText(QStringLiteral("Rs"), 0), QStringLiteral("Rs 0.00"));

        // A null variant and an empty string both fall back to the fixed title; only real text
        // replaces it.
        QCOMPARE(OrderFormTitle(QVariant()), QStringLiteral("Order Form"));
        QCOMPARE(OrderFormTitle(QString()), QStringLiteral("Order Form"));
        QCOMPARE(OrderFormTitle(QStringLiteral("Spring Orders")), QStringLiteral("Spring Orders"));
    }

    void captions()
    {
        // With no company row at all, every caption takes its placeholder text.
        QCOMPARE(CaptionsOf(std::nullopt),
                 (CompanyCaptions{QStringLiteral("Kestovar Viewer"), QStringLiteral("Your Company Title1"),
                                  QStringLiteral("Your Company Title2")}));
        // A null first field still gives the viewer's own name, but a null second title becomes an
        // empty string, not the placeholder.
        QCOMPARE(CaptionsOf(CompanyRow{QVariant(), QVariant(), QStringLiteral("Two")}),
                 (CompanyCaptions{QStringLiteral("Kestovar Viewer"), QString(), QStringLiteral("Two")}));
        // An empty first field is treated like a null one.
        QCOMPARE(CaptionsOf(CompanyRow{QString(), QStringLiteral("One"), QString()}).caption,
                 QStringLiteral("Kestovar Viewer"));
        QCOMPARE(CaptionsOf(CompanyRow{QStringLiteral("Acme Catalogue"), QStringLiteral("One"), QStringLiteral("Two")}),
                 (CompanyCaptions{QStringLiteral("Acme Catalogue"), QStringLiteral("One"), QStringLiteral("Two")}));
    }

    void colours()
    {
        constexpr qint64 sideBar = 0x808000;
        // Without a scheme, the given side-bar colour fills the banner, footer, card selection and
        // view backgrounds.
        const WindowColours builtIn = ColoursOf(std::nullopt, sideBar);
        QCOMPARE(*builtIn.bannerBack, sideBar);
        QCOMPARE(*builtIn.footerBack, sideBar);
        QCOMPARE(*builtIn.headerText, qint64(0xFFFFFF));
        QCOMPARE(*builtIn.cardBack, qint64(0xFFC0C0));
        QCOMPARE(*builtIn.cardSel, sideBar);
        QCOMPARE(builtIn.viewBack, sideBar);
        QCOMPARE(builtIn.slideShowBack, qint64(0));
        QCOMPARE(builtIn.slideShowFont, qint64(0xFFFFFF));
        // What the built-in scheme leaves alone keeps its design colour.
        QVERIFY(!builtIn.sideBarBack && !builtIn.contentBack && !builtIn.name1 && !builtIn.catalogueButtons);

        // Every slot gets a distinct value, 0x010000 × index + 7, so each expected colour below
        // shows which slot it was read from.
        colours::ColourScheme scheme{};
        for (int i = 0; i < colours::kSchemeSize; ++i)
            scheme[size_t(i)] = 0x010000 * i + 7;
        const WindowColours c = ColoursOf(scheme, sideBar);
        const auto at = [&](int i) { return qint64(0x010000 * i + 7); };
        QCOMPARE(*c.bannerBack, at(0));
        QCOMPARE(*c.header1Text, at(2));
        QCOMPARE(*c.contentBack, at(4));
        QCOMPARE(*c.cardSel, at(6));
        QCOMPARE(*c.name2Shadow, at(11));
        QCOMPARE(c.slideShowFont, at(15));
        // Slots 16 to 19 go to the catalogue buttons and 20 to 23 to the category buttons, in
        // order.
        QCOMPARE(*c.catalogueButtons, (std::array<qint64, 4>{at(16), at(17), at(18), at(19)}));
        QCOMPARE(*c.categoryButtons, (std::array<qint64, 4>{at(20), at(21), at(22), at(23)}));
    }
};

// Runs under a core application with no GUI, which the layout and rule functions do not need.
QTEST_GUILESS_MAIN(TestViewerLayout)
#include "tst_viewerlayout.moc"
