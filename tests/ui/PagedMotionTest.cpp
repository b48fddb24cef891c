#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/PageSwiper.h"

namespace ql::test {
namespace {

struct Pages : PageSwiper {
    Pages(int count, bool wrap) : PageSwiper(0, 0, 100, 100) {
        setPageCount(count);
        setWrapAround(wrap);
    }
    void onPageChanged(int oldPage, int newPage) override { changes.emplace_back(oldPage, newPage); }
    void onPageProgress(int neighbour, float previous, float progress) override {
        reveals.push_back({static_cast<float>(neighbour), previous, progress});
    }
    std::vector<std::pair<int, int>> changes;
    std::vector<std::vector<float>> reveals;
};

TEST(PagedMotionTest, GoingToAPageClampsOrTakesTheShorterWayRound) {
    struct Case {
        bool wrap;
        int from, to, expected;
        bool notified;
    };
    const Case cases[] = {
        {false, 4, 7, 4, false}, // already the last page
        {false, 4, -2, 0, true},
        {false, 1, 3, 3, true},
        {true, 4, 0, 5, false},  // one step forward, past the count
        {true, 0, 4, -1, false}, // one step back
        {true, 1, 3, 3, true},
        {true, 0, 3, -2, false}, // two back is shorter than three forward
    };
    for (const Case& c : cases) {
        Pages pages(5, c.wrap);
        pages.showPage(c.from);
        pages.changes.clear();
        pages.goToPage(c.to);
        EXPECT_EQ(pages.getCurrentPage(), c.expected) << c.from << " -> " << c.to << " wrap " << c.wrap;
        EXPECT_EQ(!pages.changes.empty(), c.notified) << c.from << " -> " << c.to;
    }
}

TEST(PagedMotionTest, ProgressTowardsTheNeighbourIsReportedAsTheOffsetMoves) {
    Pages pages(3, false);
    pages.showPage(1);
    pages.setOffset(125);
    EXPECT_FLOAT_EQ(pages.getPageProgress(), 0.25f);
    pages.setOffset(60);
    EXPECT_FLOAT_EQ(pages.getPageProgress(), -0.4f);
    ASSERT_EQ(pages.reveals.size(), 2u);
    EXPECT_EQ(pages.reveals[0], (std::vector<float>{2, 0, 0.25f}));
    EXPECT_EQ(pages.reveals[1], (std::vector<float>{0, 0.25f, 0.4f}));
    pages.showPage(2);
    pages.setOffset(230); // past the last page: no neighbour
    EXPECT_FLOAT_EQ(pages.getPageProgress(), 0.0f);
}

TEST(PagedMotionTest, AReleaseSnapsToTheNearestPageOrFlingsAtMostMaxPages) {
    struct Case {
        float offset, velocity;
        int maxPages, expected;
    };
    const Case cases[] = {
        {140, 0, 1, 1},      // still nearest the current page, slow: stays
        {160, 0, 1, 2},      // nearer the next page
        {120, 2000, 1, 2},   // a fast fling from the current page: one page
        {120, 2000, 3, 4},   // ... or up to three
        {120, -2000, 3, 0},  // backwards, clamped at the first page
        {160, 2000, 1, 2},   // past half a page: the fling is not projected
    };
    for (const Case& c : cases) {
        Pages pages(5, false);
        pages.setMaxPagesPerFling(c.maxPages);
        pages.showPage(1);
        pages.setOffset(c.offset);
        pages.setVelocity(c.velocity);
        pages.snapAfterRelease();
        EXPECT_EQ(pages.getCurrentPage(), c.expected) << c.offset << " at " << c.velocity;
    }
}

TEST(PagedMotionTest, TheSpringClosesAShareOfTheDistanceEvery20Milliseconds) {
    struct Case {
        float stiffness, divisor;
    };
    for (const Case c : {Case{0.0f, 16.9f}, Case{1.0f, 1.785f}}) {
        Pages pages(5, false);
        pages.setStiffness(c.stiffness);
        pages.goToPage(2); // offset still 0, target 200
        pages.animate(0.015f);
        EXPECT_FLOAT_EQ(pages.getOffset(), 0.0f); // not a whole step yet
        pages.animate(0.01f);
        EXPECT_NEAR(pages.getOffset(), 200.0f / c.divisor, 0.01f) << c.stiffness;
        for (int i = 0; i < 200; ++i) {
            pages.animate(0.02f);
        }
        EXPECT_FLOAT_EQ(pages.getOffset(), 200.0f); // the last unit is jumped
    }
    Pages pages(5, false);
    pages.showPage(1);
    pages.setOffset(102);
    EXPECT_FALSE(pages.isMoving());
    pages.setOffset(102.5f);
    EXPECT_TRUE(pages.isMoving());
}

} // namespace
} // namespace ql::test
