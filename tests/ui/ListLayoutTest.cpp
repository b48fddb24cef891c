#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "LogCapture.h"
#include "OwnStageTest.h"
#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// A screen clip with the list placeholder (a 300 x 200 box from (-150, -100)), a list background 200
// high and a second placeholder "strip_area" (400 x 100 from (-200, 0)).
std::unique_ptr<MovieClip> screenClip(const char* placeholderName = list_layout::kPlaceholder) {
    ClipFileWriter w;
    w.addTextField(1, String(), {-150, -100, 150, 100});
    w.addTextField(2, String(), {-200, 0, 200, 100});
    w.addShape(3, {{-150, -100, 150, 100, 40, 40, 60, 255}});
    w.addTimeline(4, {{3, "fill"}});
    w.addTimeline(5, {{4, list_layout::kBackground}, {1, placeholderName}, {2, "strip_area"}});
    w.addExport("screen", 5);
    const std::vector<uint8_t> bytes = w.write();
    static std::vector<std::unique_ptr<ClipFile>> files; // the clips borrow their file's definitions
    files.push_back(ClipFile::fromBytes(bytes.data(), bytes.size(), String("test/list_screen.qc")));
    return files.back()->instantiateExport("screen");
}

class ListLayoutTest : public OwnStageTest {};

TEST_F(ListLayoutTest, TheOrientationChoosesTheScrollingAxes) {
    struct Case {
        int orientation;
        bool x, y;
        int errors;
    } cases[] = {{1, false, true, 0}, {2, true, false, 0}, {3, true, true, 0}, {7, true, true, 1}};
    for (const Case& c : cases) {
        auto clip = screenClip();
        std::unique_ptr<ListLayout> list;
        EXPECT_EQ(errorsDuring([&] { list = ListLayout::create(*clip, c.orientation, 1, 1); }), c.errors) << c.orientation;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->view().getScrollX(), c.x) << c.orientation;
        EXPECT_EQ(list->view().getScrollY(), c.y) << c.orientation;
        // The view took the placeholder's place: its box, at its corner, pinned top-left, zoom off.
        EXPECT_EQ(clip->findTextField(list_layout::kPlaceholder), nullptr);
        EXPECT_EQ(list->view().getParent(), clip.get());
        EXPECT_FLOAT_EQ(list->view().getX(), -150.0f);
        EXPECT_FLOAT_EQ(list->view().getY(), -100.0f);
        EXPECT_FLOAT_EQ(list->view().getClipRect().right, 300.0f);
        EXPECT_FLOAT_EQ(list->view().getClipRect().bottom, 200.0f);
        EXPECT_EQ(list->view().getScrollerIntOption(), 12);
        EXPECT_FALSE(list->view().getScroller().isZoomEnabled());
    }
}

TEST_F(ListLayoutTest, FitsFollowTheUsableScreen) {
    struct Case {
        int width, height, verticalFit, horizontalFit;
        float viewWidth, viewHeight, backgroundHeight;
    } cases[] = {
        {1024, 576, 3, 2, 300, 200, 200}, // the design screen changes nothing
        {1224, 676, 3, 1, 300, 300, 300}, // taller: the view and the background grow alike
        {1224, 676, 1, 2, 500, 200, 200}, // wider: half the extra width on each side
        {1024, 576, 2, 1, 300, 388, 388}, // down to the bottom: the placeholder ends at 100 + 288
    };
    for (const Case& c : cases) {
        screen(c.width, c.height);
        auto clip = screenClip(list_layout::kAltPlaceholder);
        clip->setPosition(512, 288);
        stage.root().addChild(clip.get());
        auto list = ListLayout::create(*clip, ListLayout::kVertical, c.verticalFit, c.horizontalFit);
        ASSERT_NE(list, nullptr);
        EXPECT_FLOAT_EQ(list->view().getClipRect().right, c.viewWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(list->view().getClipRect().bottom, c.viewHeight) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(list->view().getX(), -150.0f - (c.viewWidth - 300.0f) * 0.5f);
        EXPECT_NEAR(clip->findMovieClip(list_layout::kBackground)->getHeight(), c.backgroundHeight, 0.01f);
        list.reset();
        stage.root().removeChild(clip.get());
    }
}

TEST_F(ListLayoutTest, TheUsableScreenLosesTheInsetsInWholeUnits) {
    struct Case {
        int width, height;
        float scale, left, top, right, bottom;
        float usableWidth, usableHeight;
    } cases[] = {
        {2048, 1152, 2, 45, 0, 45, 0, 979, 576},    // 90 pixels are 45 units
        {2048, 1152, 2, 47, 33, 0, 0, 1001, 560},   // 23.5 and 16.5 units count as 23 and 16
        {1024, 576, 1, 0.5f, 0, 0.4f, 0.9f, 1024, 576}, // less than a unit together: nothing
        {1024, 576, 0, 10, 0, 0, 0, 924, 576},      // a scale of 0 divides the insets as 0.1
    };
    for (const Case& c : cases) {
        screen(c.width, c.height);
        stage.setScale(c.scale);
        stage.setInsets(c.left, c.top, c.right, c.bottom);
        EXPECT_FLOAT_EQ(usableScreenWidth(), c.usableWidth) << c.width << " at " << c.scale;
        EXPECT_FLOAT_EQ(usableScreenHeight(), c.usableHeight) << c.width << " at " << c.scale;
    }
}

TEST_F(ListLayoutTest, HeadersNeedTheSwitchAndTheSecondNeedsItsKey) {
    struct Case {
        const char *headerSwitch, *first, *second;
        bool firstMade, secondMade;
    } cases[] = {{"", "a", "b", false, false}, {"on", "a", "", true, false}, {"on", "a", "b", true, true},
                 {"", "", "b", false, false}};
    for (const Case& c : cases) {
        auto clip = screenClip();
        auto list = ListLayout::create(*clip, 1, 1, 1, String(c.headerSwitch), String(c.first), String(c.second));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->firstHeader() != nullptr, c.firstMade) << c.headerSwitch << c.first << c.second;
        EXPECT_EQ(list->secondHeader() != nullptr, c.secondMade) << c.headerSwitch << c.first << c.second;
    }
    auto clip = screenClip("no_list_here");
    std::unique_ptr<ListLayout> none;
    EXPECT_EQ(errorsDuring([&] { none = ListLayout::create(*clip, 1, 1, 1); }), 1);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ListLayoutTest, SevenItemsInRowsOfThreeLeaveTheLoneItemInTheFirstColumn) {
    auto clip = screenClip();
    auto list = ListLayout::create(*clip, ListLayout::kVertical, 1, 1);
    std::vector<std::unique_ptr<Shape>> cells;
    for (int i = 0; i < 7; ++i) {
        cells.push_back(centredBox(60, 40));
        list->addItem(cells.back().get());
    }
    const float end = list->layoutItems(3, false, false, 5.0f, 8.0f);
    // Cells of 68 x 48 from the view's centre (150): columns at 82, 150 and 218; rows at 5 + 24 + 48 k.
    const float xs[7] = {82, 150, 218, 82, 150, 218, 82};
    const float ys[7] = {29, 29, 29, 77, 77, 77, 125};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(cells[static_cast<size_t>(i)]->getX(), xs[i]) << i;
        EXPECT_FLOAT_EQ(cells[static_cast<size_t>(i)]->getY(), ys[i]) << i;
        EXPECT_EQ(cells[static_cast<size_t>(i)]->getParent(), &list->view().content());
    }
    EXPECT_FLOAT_EQ(end, 5.0f + 3 * 48.0f); // the partly filled row counts whole
    // Fixed cells take the spacing as their size; a horizontal list fills columns.
    auto strip = ListLayout::create(*screenClip(), ListLayout::kHorizontal, 1, 1);
    for (int i = 0; i < 3; ++i) strip->addItem(cells[static_cast<size_t>(i)].get());
    strip->layoutItems(2, true, true, 0.0f, 50.0f);
    EXPECT_FLOAT_EQ(cells[0]->getX(), 25.0f);
    EXPECT_FLOAT_EQ(cells[0]->getY(), 75.0f);
    EXPECT_FLOAT_EQ(cells[1]->getY(), 125.0f);
    EXPECT_FLOAT_EQ(cells[2]->getX(), 75.0f);
    EXPECT_FLOAT_EQ(cells[2]->getY(), 75.0f);
}

// Grids of several counts and cell widths in rows of three: the column index wraps after the third item,
// a full last row leaves the cursor on itself, and the sections start one cell below the last row.
TEST_F(ListLayoutTest, GridsOfSeveralCountsAndWidthsEndOneCellBelowTheirLastRow) {
    const struct {
        int count;
        float width;
        float lastX;
        float lastY;
        float end;
    } cases[] = {
        {1, 60, 90, 20, 40},    // the view is 300 wide: columns at 150 + (c - 1) x 60
        {3, 60, 210, 20, 40},   // a full row: the list ends below it, not a row further
        {4, 60, 90, 60, 80},    // the fourth starts a new row at the first column
        {6, 100, 250, 60, 80},  // wider cells
        {7, 50, 100, 100, 120}, // a lone last item in the first column
    };
    for (const auto& c : cases) {
        auto clip = screenClip();
        auto list = ListLayout::create(*clip, ListLayout::kVertical, 1, 1, String("on"), String("first"));
        std::vector<std::unique_ptr<Shape>> cells;
        for (int i = 0; i < c.count; ++i) {
            cells.push_back(centredBox(c.width, 40));
            list->addItem(cells.back().get());
        }
        auto later = centredBox(40, 40);
        list->addFirstSectionItem(later.get());
        list->layoutItems(3, false, false, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(cells.back()->getX(), c.lastX) << c.count;
        EXPECT_FLOAT_EQ(cells.back()->getY(), c.lastY) << c.count;
        EXPECT_NEAR(list->firstHeader()->getBounds().top, c.end, 0.01f) << c.count;
    }
}

// A list that goes hands its two headers back to their clip file, out of the list's clip: the next list's
// headers are those clips again, titled anew.
TEST_F(ListLayoutTest, TheHeadersGoBackToTheirFileWhenTheListGoes) {
    auto clip = screenClip();
    auto list = ListLayout::create(*clip, ListLayout::kVertical, 1, 1, String("on"), String("a"), String("b"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->firstHeader(), nullptr);
    ASSERT_NE(list->secondHeader(), nullptr);
    list->addAllToContent();
    const std::set<const MovieClip*> before = {list->firstHeader(), list->secondHeader()};
    list.reset();
    for (const MovieClip* header : before) {
        EXPECT_EQ(header->getParent(), nullptr);
    }
    auto other = screenClip();
    auto next = ListLayout::create(*other, ListLayout::kVertical, 1, 1, String("on"), String("c"), String("d"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ((std::set<const MovieClip*>{next->firstHeader(), next->secondHeader()}), before);
    const TextField* title = next->firstHeader()->findTextField(list_layout::kHeaderTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), String("c"));
}

// A horizontal list's sections start after its last column, where the list ends.
TEST_F(ListLayoutTest, AHorizontalListsSectionsStartAfterItsLastColumn) {
    auto clip = screenClip();
    auto list = ListLayout::create(*clip, ListLayout::kHorizontal, 1, 1, String("on"), String("first"));
    std::vector<std::unique_ptr<Shape>> cells;
    for (int i = 0; i < 3; ++i) {
        cells.push_back(centredBox(50, 40));
        list->addItem(cells.back().get());
    }
    auto later = centredBox(40, 40);
    list->addFirstSectionItem(later.get());
    list->layoutItems(2, false, false, 0.0f, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(cells[2]->getX(), 85.0f); // the second column: 10 + 50 + 25
    EXPECT_NEAR(list->firstHeader()->getBounds().top, 110.0f, 0.01f); // 10 + 2 x 50
}

TEST_F(ListLayoutTest, SectionsFollowTheListUnderTheirHeaders) {
    auto clip = screenClip();
    auto list = ListLayout::create(*clip, 1, 1, 1, String("on"), String("first"), String("second"));
    ASSERT_NE(list->secondHeader(), nullptr);
    std::vector<std::unique_ptr<Shape>> cells;
    auto add = [&](int section) {
        cells.push_back(centredBox(40, 40));
        if (section == 0) list->addItem(cells.back().get());
        if (section == 1) list->addFirstSectionItem(cells.back().get());
        if (section == 2) list->addSecondSectionItem(cells.back().get());
    };
    add(0);
    add(1);
    add(1);
    add(1); // 3 in rows of 2: two rows
    const float end = list->layoutItems(2, false, false, 0.0f, 0.0f);
    const float headerHeight = list->firstHeader()->getHeight();
    EXPECT_NEAR(list->firstHeader()->getBounds().top, 40.0f, 0.01f);
    EXPECT_FLOAT_EQ(cells[1]->getY(), std::floor(40.0f + headerHeight + 20.0f));
    EXPECT_FLOAT_EQ(cells[3]->getX(), 130.0f); // the last row's lone item: first column
    // An empty second section adds nothing, and its header stays out of the list.
    EXPECT_NEAR(end, 40.0f + headerHeight + 80.0f, 0.01f);
    EXPECT_EQ(list->secondHeader()->getParent(), nullptr);
    EXPECT_FLOAT_EQ(list->layoutSection(nullptr, list->firstSectionItems(), 2, 7.0f, 0.0f), 7.0f);
}

// A cell that counts how often it is drawn or measured (a measure walks the tree as a draw does).
class CountedCell final : public Shape {
public:
    CountedCell() {
        ShapeItem item;
        item.rect = {-20.0f, -20.0f, 20.0f, 20.0f};
        setItems({item});
    }
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override {
        ++walks;
        return Shape::draw(context, parentMatrix, parentColour, flags, dt);
    }
    int walks = 0;
};

// Laying out a list measures each item a fixed number of times however long the list is (its width, its
// height, the content once at the end), in the main list and in the sections alike; the content's size
// still takes every item.
TEST_F(ListLayoutTest, ALayoutMeasuresEachItemAFixedNumberOfTimes) {
    for (int count : {6, 60, 300}) {
        SCOPED_TRACE(count);
        auto list = ListLayout::create(*screenClip(), 1, 1, 1, String("on"), String("first"), String("second"));
        std::vector<std::unique_ptr<CountedCell>> cells;
        for (int i = 0; i < count; ++i) {
            cells.push_back(std::make_unique<CountedCell>());
            if (i % 3 == 0) list->addItem(cells.back().get());
            if (i % 3 == 1) list->addFirstSectionItem(cells.back().get());
            if (i % 3 == 2) list->addSecondSectionItem(cells.back().get());
        }
        const float end = list->layoutItems(3, false, false, 0.0f, 0.0f);
        int most = 0;
        for (const auto& c : cells) {
            most = std::max(most, c->walks);
        }
        EXPECT_LE(most, 3);
        EXPECT_NEAR(list->view().getContentHeight(), end, 0.01f) << "the content measured with every item";
    }
}

TEST_F(ListLayoutTest, RemovingItemsChangesOnlyTheLists) {
    auto list = ListLayout::create(*screenClip(), 1, 1, 1);
    auto a = centredBox(10, 10), b = centredBox(10, 10), stranger = centredBox(10, 10);
    list->removeAll(); // on an empty list: only the content is cleared
    list->addItem(a.get());
    list->addItem(b.get());
    list->removeItem(stranger.get());
    EXPECT_EQ(list->items().size(), 2u);
    list->layoutItems(1, false, false, 0, 0);
    list->removeItem(a.get());
    EXPECT_EQ(list->items(), std::vector<DisplayObject*>{b.get()});
    EXPECT_EQ(a->getParent(), &list->view().content()); // until the next pass
    list->removeItem(b.get());
    EXPECT_TRUE(list->items().empty());
    list->addItem(a.get());
    list->addFirstSectionItem(b.get());
    list->removeAll();
    EXPECT_TRUE(list->items().empty());
    EXPECT_TRUE(list->firstSectionItems().empty());
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(ListLayoutTest, ARowStartsAtTheCentreAndTheClipGrowsAlongTheScrollingAxes) {
    struct Case {
        int orientation;
        float right, bottom;
    } cases[] = {{1, 0, 1000}, {2, 1000, 0}, {3, 1000, 1000}};
    for (const Case& c : cases) {
        auto list = ListLayout::create(*screenClip(), c.orientation, 1, 1);
        auto a = centredBox(100, 50), b = centredBox(100, 50);
        list->addItem(a.get());
        list->addItem(b.get());
        list->layoutRow();
        EXPECT_FLOAT_EQ(a->getX(), 150.0f);
        EXPECT_FLOAT_EQ(b->getX(), 250.0f);
        EXPECT_FLOAT_EQ(b->getY(), 100.0f);
        const QuadRect measured{100, 75, 300, 125};
        for (int call = 0; call < 2; ++call) { // a second call starts from the measured bounds again
            list->extendClip(1000.0f);
            const QuadRect& rect = list->view().getContentRect();
            EXPECT_FLOAT_EQ(rect.left, measured.left);
            EXPECT_FLOAT_EQ(rect.right, measured.right + c.right) << c.orientation;
            EXPECT_FLOAT_EQ(rect.bottom, measured.bottom + c.bottom) << c.orientation;
        }
    }
}

TEST_F(ListLayoutTest, ARowIsMeasuredOnlyByExtendClipAndRemovingEverythingMeasuresAgain) {
    for (int orientation : {1, 2, 3}) {
        auto list = ListLayout::create(*screenClip(), orientation, 1, 1);
        auto a = centredBox(100, 50), b = centredBox(100, 50);
        list->addItem(a.get());
        list->addItem(b.get());
        list->layoutRow();
        const QuadRect& unmeasured = list->view().getContentRect();
        EXPECT_FLOAT_EQ(unmeasured.right - unmeasured.left, 0.0f) << orientation; // the cleared content's
        EXPECT_FLOAT_EQ(unmeasured.bottom - unmeasured.top, 0.0f) << orientation;
        list->extendClip(1000.0f);

        // A refill after the extended row: one item laid out as a list measures as that item alone.
        list->removeAll();
        auto c = centredBox(100, 50);
        list->addItem(c.get());
        list->layoutItems(1, false, false, 0, 0);
        const QuadRect& rect = list->view().getContentRect();
        EXPECT_FLOAT_EQ(rect.right - rect.left, 100.0f) << orientation;
        EXPECT_FLOAT_EQ(rect.bottom - rect.top, 50.0f) << orientation;
        EXPECT_FLOAT_EQ(list->view().getContentWidth(), rect.right - rect.left) << orientation;
    }
}

TEST_F(ListLayoutTest, ScrollingToAnOffsetMovesTheMainAxisWithinTheFrame) {
    for (int orientation : {1, 2, 3}) {
        auto list = ListLayout::create(*screenClip(), orientation, 1, 1);
        std::vector<std::unique_ptr<Shape>> cells;
        for (int i = 0; i < 20; ++i) {
            cells.push_back(centredBox(100, 100));
            list->addItem(cells.back().get());
        }
        list->layoutItems(1, false, false, 0, 0);
        const Scroller& scroller = list->view().getScroller();
        const float x = scroller.getX(), y = scroller.getY();
        list->scrollToOffset(600.0f, 0.0f);
        EXPECT_FALSE(std::isnan(scroller.getX()));
        EXPECT_FALSE(std::isnan(scroller.getY()));
        EXPECT_FLOAT_EQ(scroller.getX(), orientation == 2 ? 600.0f : x) << orientation;
        EXPECT_FLOAT_EQ(scroller.getY(), orientation == 1 ? 600.0f : y) << orientation;
        EXPECT_FLOAT_EQ(getListScrollPosition(*list), scroller.getY());
    }
}

TEST_F(ListLayoutTest, AChildLandsOneHeaderBelowTheTopAndAnotherIsScrolledToAcross) {
    auto list = ListLayout::create(*screenClip(), ListLayout::kVertical, 1, 1);
    std::vector<std::unique_ptr<Shape>> cells;
    for (int i = 0; i < 10; ++i) {
        cells.push_back(centredBox(100, 100));
        list->addItem(cells.back().get());
    }
    list->layoutItems(1, false, false, 0, 0);
    auto header = centredBox(100, 30);
    scrollChildBelowHeader(*list, *cells[5], *header);
    EXPECT_FLOAT_EQ(list->view().getScroller().getVisibleTop(), 500.0f - 30.0f);

    auto strip = ListLayout::create(*screenClip(), ListLayout::kHorizontal, 1, 1);
    for (auto& c : cells) strip->addItem(c.get());
    strip->layoutItems(1, false, false, 0, 0);
    scrollToChildX(strip->view(), *cells[6], 0.0f);
    EXPECT_FLOAT_EQ(strip->view().getScroller().getX(), cells[6]->getX());
    scrollToSelectedChild(strip->view(), nullptr, 0.0f); // nothing selected: stays
    EXPECT_FLOAT_EQ(strip->view().getScroller().getX(), cells[6]->getX());
    scrollBackToStart(strip->view());
    strip->update(0.25f);
    EXPECT_GT(strip->view().getScroller().getX(), 150.0f); // on its way, half a second long
    strip->update(0.3f);
    EXPECT_FLOAT_EQ(strip->view().getScroller().getVisibleLeft(), 0.0f);

    // A shown detail view is parked with the list's position.
    auto detail = centredBox(10, 10);
    Sprite owner;
    owner.addChild(detail.get());
    DisplayObject* shown = detail.get();
    std::vector<DisplayObject*> parked;
    float saved = -1.0f;
    parkDetailView(*list, shown, parked, saved);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(parked, std::vector<DisplayObject*>{detail.get()});
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(detail->getParent(), nullptr);
    EXPECT_FLOAT_EQ(saved, list->view().getScroller().getY());
    parkDetailView(*list, shown, parked, saved);
    EXPECT_EQ(parked.size(), 1u);
}

TEST_F(ListLayoutTest, ScrollAreasFromPlaceholders) {
    {
        // On the design screen a strip is the placeholder's box, beside the kept placeholder.
        auto clip = screenClip();
        auto strip = createHorizontalStrip(*clip, "strip_area");
        ASSERT_NE(strip, nullptr);
        EXPECT_NE(clip->findTextField("strip_area"), nullptr);
        EXPECT_EQ(clip->getChildAt(clip->getNumChildren() - 1), strip.get());
        EXPECT_FLOAT_EQ(strip->getClipRect().right, 400.0f);
        EXPECT_FLOAT_EQ(strip->getClipRect().bottom, 100.0f);
        EXPECT_EQ(strip->getScrollerIntOption(), 5);
        EXPECT_FALSE(strip->clipEnabled);
        EXPECT_TRUE(strip->getScrollX());
        EXPECT_FALSE(strip->getScrollY());
    }
    {
        // The area down to the bottom keeps its height when the placeholder already ends there.
        auto clip = screenClip();
        clip->setPosition(512, 476);
        stage.root().addChild(clip.get());
        auto area = createHorizontalScrollAreaToBottom(*clip, "strip_area");
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(clip->findTextField("strip_area"), nullptr);
        EXPECT_FLOAT_EQ(area->getClipRect().bottom, 100.0f);
        EXPECT_EQ(area->getScrollerIntOption(), 12);
        EXPECT_FALSE(area->clipEnabled);
        stage.root().removeChild(clip.get());
    }
    {
        ScrollAreaOwner owner;
        auto clip = screenClip();
        owner.clip = clip.get();
        ScrollView* view = createVerticalScrollArea(owner, list_layout::kPlaceholder);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view, owner.view.get());
        EXPECT_EQ(clip->findTextField(list_layout::kPlaceholder), nullptr);
        EXPECT_TRUE(view->clipEnabled);
        EXPECT_FALSE(view->getScrollX());
        EXPECT_TRUE(view->getScrollY());
        EXPECT_FLOAT_EQ(view->getX(), -150.0f);
        ScrollAreaOwner empty;
        EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(createVerticalScrollArea(empty, "x"), nullptr); }), 1);
    }
    {
        // The extra height stretches an object; on the design screen nothing changes; null is nothing.
        auto tall = centredBox(10, 100);
        stretchToExtraHeight(tall.get());
        EXPECT_NEAR(tall->getHeight(), 100.0f, 0.01f);
        screen(1024, 676);
        stretchToExtraHeight(tall.get());
        EXPECT_NEAR(tall->getHeight(), 200.0f, 0.01f);
        stretchToExtraHeight(nullptr);
    }
}

// A new view centres content smaller than itself on both axes; a list pins it to the top-left corner.
TEST(ScrollViewOptions, ANewViewCentresSmallContentAndAListPinsItTopLeft) {
    const struct {
        int flags; // -1: as made
        float left, top;
    } cases[] = {{-1, 30.0f, 30.0f}, {12, 0.0f, 0.0f}, {5, 30.0f, 0.0f}, {8, 0.0f, 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        ScrollView view(100, 100);
        if (c.flags < 0) {
            EXPECT_EQ(view.getScrollerIntOption(), 3);
        } else {
            view.setScrollerIntOption(c.flags);
        }
        auto shape = centredBox(40, 40);
        shape->setPosition(20, 20);
        view.addContent(shape.get());
        view.update(0.0f);
        const QuadRect box = shape->getBoundsIn(&view);
        EXPECT_NEAR(box.left, c.left, 0.01f);
        EXPECT_NEAR(box.top, c.top, 0.01f);
        view.removeContent(shape.get());
    }
}

TEST(ScrollViewOptions, LeadingOffsetAlignmentAndCentreScrolls) {
    ScrollView view(100, 100);
    auto shape = centredBox(40, 40);
    shape->setPosition(60, 70); // content bounds from (40, 50) to (80, 90)
    view.addContent(shape.get());
    EXPECT_FLOAT_EQ(view.getContentWidth(), 40.0f);
    view.setCountLeadingOffset(true);
    EXPECT_FLOAT_EQ(view.getContentWidth(), 80.0f);
    EXPECT_FLOAT_EQ(view.getContentHeight(), 90.0f);
    shape->setPosition(-60, -70); // a negative left and top add nothing
    view.updateContentSize();
    EXPECT_FLOAT_EQ(view.getContentWidth(), 40.0f);
    // The int option is the alignment of content smaller than the view.
    view.setScrollerIntOption(5);
    EXPECT_EQ(view.getScroller().getAlignment(), 5u);
    view.setScrollerIntOption(-3);
    EXPECT_EQ(view.getScroller().getAlignment(), 0u);
    // Centre scrolls never leave a non-finite place, whatever they are given.
    view.removeContent(shape.get());
    view.updateContentSize(1000, 1000);
    view.scrollCentreTo(NAN, 300, 0.0f, 0.0f);
    view.scrollCentreTo(400, 300, 1.0f, NAN);
    EXPECT_FLOAT_EQ(view.getScroller().getX(), 400.0f);
    EXPECT_FLOAT_EQ(view.getScroller().getY(), 300.0f);
    view.scrollCentreTo(600, 600, 1.0f, 1.0f);
    view.update(0.5f);
    EXPECT_TRUE(std::isfinite(view.getScroller().getX()));
    view.update(0.6f);
    EXPECT_FLOAT_EQ(view.getScroller().getX(), 600.0f);
}

// A tab that counts the look changes the group asks of it.
class CountingTab final : public CheckButton {
public:
    explicit CountingTab(std::vector<std::pair<int, bool>>& calls, int index) : calls_(calls), index_(index) {}
    void setSelected(bool selected) override {
        calls_.emplace_back(index_, selected);
        CheckButton::setSelected(selected);
    }

private:
    std::vector<std::pair<int, bool>>& calls_;
    int index_;
};

TEST(TabGroupSelection, OnlyTabsWhoseLookChangesAreTouched) {
    std::vector<std::pair<int, bool>> calls;
    TabGroup group;
    EXPECT_EQ(group.getSelectedIndex(), -1);
    group.selectIndex(2);
    EXPECT_EQ(group.getSelectedIndex(), -1); // empty
    std::vector<std::unique_ptr<CountingTab>> tabs;
    for (int i = 0; i < 3; ++i) {
        tabs.push_back(std::make_unique<CountingTab>(calls, i));
        group.addButton(tabs.back().get());
    }
    // The first tab added is selected; the later ones start unselected.
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(group.getSelectedIndex(), 0);
    EXPECT_TRUE(tabs[0]->isSelected());
    calls.clear();
    group.selectIndex(2);
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{2, true}, {0, false}})); // the last first; tab 1 untouched
    EXPECT_EQ(group.getSelectedIndex(), 2);
    calls.clear();
    group.selectIndex(2);
    EXPECT_TRUE(calls.empty());
    for (int outside : {-1, 3}) {
        group.selectIndex(2);
        group.selectIndex(outside);
        EXPECT_EQ(group.getSelectedIndex(), -1);
        for (auto& tab : tabs) EXPECT_FALSE(tab->isSelected());
    }
}

// The list's frame shows its view, but not again every child an item hid: a hidden part of an item (a
// done mark, a badge) stays hidden frame after frame, while a hidden view is shown.
TEST_F(ListLayoutTest, TheFrameShowsTheViewButKeepsWhatItsItemsHid) {
    auto clip = screenClip();
    auto list = ListLayout::create(*clip, ListLayout::kHorizontal, 1, 1);
    ASSERT_NE(list, nullptr);
    auto markShape = centredBox(10, 10);
    Shape* mark = markShape.get();
    auto item = std::make_unique<Sprite>();
    item->addChild(mark);
    list->addItem(item.get());
    list->addAllToContent();
    mark->setVisible(false);
    list->view().setVisible(false);
    list->update(0.016f);
    EXPECT_TRUE(list->view().isVisible());
    EXPECT_FALSE(mark->isVisible());
    list->update(0.016f);
    EXPECT_FALSE(mark->isVisible());
    list->view().content().removeChild(item.get());
}

} // namespace
} // namespace ql::test
