// The list screens' scroll areas: views cut out of placeholders, the page that owns one, the content
// fits, the table-8 card grid and the owned-list removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "OwnStageTest.h"
#include "TablesTestSupport.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "screens/cards/ScrollAreas.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/DisplayObject.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

namespace sa = scroll_areas;

// A screen clip: a placeholder field "area" (300 x 200 from (-150, -100)), the page placeholder (200 x 100
// from (-100, 0)), the page background 100 high, the footer, the grid area field (width from the
// argument) and a plain shape first so that the placeholders do not stand at index 0.
std::unique_ptr<MovieClip> screenClip(float gridWidth = 300.0f) {
    // Definitions are numbered here and placed by the timeline below. Bounds run left, top, right,
    // bottom, so field 1 from -150 to 150 and -100 to 100 gives the 300 x 200 area.
    ClipFileWriter w;
    w.addTextField(1, String(), {-150, -100, 150, 100});
    w.addTextField(2, String(), {-100, 0, 100, 100});
    w.addShape(3, {{-100, 0, 100, 100, 40, 40, 60, 255}});
    w.addShape(4, {{-50, 0, 50, 20, 90, 90, 90, 255}});
    // The width is cut to a whole number of units. It decides how many card columns the grid gets,
    // so the grid test passes 50 to 999 here while other callers keep 300.
    w.addTextField(5, String(), {0, 0, static_cast<int16_t>(gridWidth), 50});
    // The order of the pairs sets the child order: "top" is at index 0 and "area" at index 2.
    // Shape 4 is placed twice, once as the leading shape and once as the footer, so the footer has
    // to be looked up by its instance name.
    w.addTimeline(6, {{4, "top"}, {3, sa::kPageStretched}, {1, "area"}, {2, sa::kPagePlaceholder},
                      {4, sa::kPageFooter}, {5, sa::kGridArea}});
    w.addExport("screen", 6);
    const std::vector<uint8_t> bytes = w.write();
    // Static, so a file from an earlier call stays alive for as long as a test may still hold its
    // clip. Growing the vector moves the pointers and leaves the ClipFile objects where they are.
    static std::vector<std::unique_ptr<ClipFile>> files; // clips borrow their file's definitions
    files.push_back(ClipFile::fromBytes(bytes.data(), bytes.size(), String("test/scroll_areas.qc")));
    return files.back()->instantiateExport("screen");
}

// A clip with nothing but a shape.
std::unique_ptr<MovieClip> bareClip() {
    // Has no text field, so a page built on this clip finds no placeholder and takes its error
    // path.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 40, 40, 60, 255}});
    w.addTimeline(2, {{1, "fill"}});
    w.addExport("bare", 2);
    const std::vector<uint8_t> bytes = w.write();
    static std::vector<std::unique_ptr<ClipFile>> files;
    files.push_back(ClipFile::fromBytes(bytes.data(), bytes.size(), String("test/bare.qc")));
    return files.back()->instantiateExport("bare");
}

// Adds nothing to the stage fixture; it gives these tests their suite name and serves as the base
// of the table-8 grid fixture.
class ScrollAreasTest : public OwnStageTest {};

// The height in pixels and the insets are each divided by the scale and cut to whole units before
// the subtraction. With 1152 at scale 2 and an inset of 33, 576 - 16 gives 560, where subtracting
// first would give 559.
TEST_F(ScrollAreasTest, TheLayoutHeightIsTheUsableHeightInWholeUnits) {
    const struct {
        int width, height;
        float scale, top, bottom;
        int usable;
    } cases[] = {
        {1024, 576, 1, 0, 0, 576},
        {1024, 676, 1, 0, 0, 676},
        {2048, 1153, 2, 0, 0, 576},  // 576.5 truncated
        {2048, 1152, 2, 33, 0, 560}, // the inset in whole units
        {1024, 576, 0, 10, 0, 476},  // a scale of 0 divides the insets as 0.1
    };
    for (const auto& c : cases) {
        screen(c.width, c.height);
        stage.setScale(c.scale);
        stage.setInsets(0, c.top, 0, c.bottom);
        EXPECT_EQ(usableLayoutHeight(), c.usable) << c.height << " at " << c.scale;
        // The growth is measured against the design height of 576 and is not held at zero: the
        // last two rows expect -16 and -100.
        EXPECT_EQ(layoutHeightGrowth(), c.usable - 576) << c.height << " at " << c.scale;
    }
}

// The four cases share one body of checks and differ in three ways: whether the height grows by
// the 100 extra units (200 becomes 300), whether the placeholder stays in the clip, and which slot
// owns the view.
TEST_F(ScrollAreasTest, TheThreeVariantsCutAViewOutOfThePlaceholder) {
    screen(1024, 676); // 100 taller than the design
    enum class Variant { Given, Tall, TallPage, Named };
    const struct {
        Variant variant;
        float height;
        // The two tall variants take the placeholder out of the clip; the others keep it hidden.
        // The extra option is set by the tall area variant alone, not by the tall page one.
        bool extraOption, placeholderKept, secondSlot;
        int alignment;
    } cases[] = {
        {Variant::Given, 200, false, true, false, sa::kAreaAlignment},
        {Variant::Tall, 300, true, false, false, sa::kAreaAlignment},
        {Variant::TallPage, 300, false, false, false, sa::kPageAlignment},
        {Variant::Named, 200, false, true, true, sa::kAreaAlignment},
    };
    for (const auto& c : cases) {
        // A new clip for each variant, since the tall ones remove the field that the next case
        // needs.
        auto clip = screenClip();
        TextField* field = clip->findTextField("area");
        ASSERT_NE(field, nullptr);
        // Read before the call, because afterwards the view holds this index and a kept
        // placeholder has moved up by one.
        const int index = clip->getChildIndex(field);
        ScrollSlots slots;
        ScrollView* view = nullptr;
        switch (c.variant) {
        case Variant::Given: view = makeScrollFromPlaceholder(slots, *field); break;
        case Variant::Tall: view = makeTallScrollFromPlaceholder(slots, *clip, "area"); break;
        case Variant::TallPage: view = makeTallPageScrollFromPlaceholder(slots, *clip, "area"); break;
        case Variant::Named: view = makeScrollFromNamedPlaceholder(slots, *clip, "area"); break;
        }
        const int v = static_cast<int>(c.variant);
        ASSERT_NE(view, nullptr) << v;
        // The makers return a plain pointer while the slot owns the view. The variant that only
        // hides a named placeholder fills the second slot, the others the first, and the unused
        // slot must stay null.
        EXPECT_EQ(view, c.secondSlot ? slots.second.get() : slots.first.get()) << v;
        EXPECT_EQ(c.secondSlot ? slots.first : slots.second, nullptr) << v;
        // At the placeholder's index, its corner, its width; vertical, clipping, aligned, no zoom.
        EXPECT_EQ(clip->getChildIndex(view), index) << v;
        EXPECT_FLOAT_EQ(view->getX(), -150.0f) << v;
        EXPECT_FLOAT_EQ(view->getY(), -100.0f) << v;
        // The clip rectangle is in the view's own coordinates, so its right and bottom are the
        // width and height: 150 - (-150) = 300.
        EXPECT_FLOAT_EQ(view->getClipRect().right, 300.0f) << v;
        EXPECT_FLOAT_EQ(view->getClipRect().bottom, c.height) << v;
        EXPECT_FALSE(view->getScrollX()) << v;
        EXPECT_TRUE(view->getScrollY()) << v;
        EXPECT_TRUE(view->clipEnabled) << v;
        EXPECT_EQ(view->getScrollerIntOption(), c.alignment) << v;
        EXPECT_FALSE(view->getScroller().isZoomEnabled()) << v;
        EXPECT_EQ(view->getExtraOption() != 0, c.extraOption) << v;
        TextField* after = clip->findTextField("area");
        EXPECT_EQ(after != nullptr, c.placeholderKept) << v;
        if (after != nullptr) {
            EXPECT_FALSE(after->isVisible()) << v;
            EXPECT_EQ(clip->getChildIndex(after), index + 1) << v; // behind the view
        }
        // The slots are declared after the clip and so destroyed before it. Detaching the view
        // first keeps the clip from being left with a deleted child.
        view->removeFromParent();
    }
}

// Two kinds of failure are told apart: a field without a clip around it logs the no-parent line,
// while a name the clip lacks counts as one error. Both return null and leave the slots empty.
TEST_F(ScrollAreasTest, APlaceholderOutsideAClipOrMissingMakesNoView) {
    ScrollSlots slots;
    TextField loose;
    LoggedLines lines;
    EXPECT_EQ(makeScrollFromPlaceholder(slots, loose), nullptr);
    EXPECT_EQ(lines.holding(sa::kNoParentLine), 1u);
    // A parent alone is not enough. This field sits in a plain Sprite, which is no MovieClip, and
    // gets the same line as the loose field, so the count goes from 1 to 2.
    Sprite plain;
    TextField inSprite;
    plain.addChild(&inSprite);
    EXPECT_EQ(makeScrollFromPlaceholder(slots, inSprite), nullptr);
    EXPECT_EQ(lines.holding(sa::kNoParentLine), 2u);
    EXPECT_EQ(slots.first, nullptr);
    // Both objects live on the stack and the field is destroyed first, so it leaves the sprite
    // before either goes.
    plain.removeChild(&inSprite);
    auto clip = screenClip();
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(makeTallScrollFromPlaceholder(slots, *clip, "missing"), nullptr); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(makeTallPageScrollFromPlaceholder(slots, *clip, "missing"), nullptr); }), 1);
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(makeScrollFromNamedPlaceholder(slots, *clip, "missing"), nullptr); }), 1);
    EXPECT_EQ(slots.first, nullptr);
    EXPECT_EQ(slots.second, nullptr);
}

// Stands in for a screen that owns pages: the flags choose the clip and the layout, and the
// recorded values show what the page passed in and when.
class PageOwner final : public ScrollPageOwner {
public:
    std::unique_ptr<MovieClip> createPageClip(const GameData* record) override {
        records.push_back(record);
        return withPlaceholder ? screenClip() : bareClip();
    }
    bool usesTallLayout() const override { return tall; }
    void buildPageRows(const GameData*, ScrollView& view, std::vector<std::unique_ptr<DisplayObject>>& rows) override {
        for (int i = 0; i < rowCount; ++i) {
            // The rows vector owns the boxes and the view is given plain pointers, so the rows
            // must outlive their place in the view.
            rows.push_back(centredBox(50, 20));
            // The boxes are placed by their centres: y of 10, 30 and 50 stacks three 20 high rows
            // from 0 to 60 without gaps.
            rows.back()->setPosition(25.0f, 10.0f + 20.0f * static_cast<float>(i));
            view.addContent(rows.back().get());
        }
        viewVisibleWhenBuilt = view.isVisible();
    }
    bool tall = false;
    bool withPlaceholder = true;
    int rowCount = 3;
    bool viewVisibleWhenBuilt = false;
    std::vector<const GameData*> records;
};

// The constructor does the whole job: it asks the owner for the clip, makes the view over the
// placeholder and has the rows built. The view grows by the 100 extra units in both cases, but the
// background and footer follow only when the owner asks for the tall layout.
TEST_F(ScrollAreasTest, APageOwnsItsViewOverTheKeptPlaceholderAndGrowsWithATallLayout) {
    screen(1024, 676);
    const struct {
        bool tall;
        float backgroundHeight, footerY;
    } cases[] = {{false, 100, 0}, {true, 200, 100}};
    for (const auto& c : cases) {
        PageOwner owner;
        owner.tall = c.tall;
        auto record = reinterpret_cast<const GameData*>(&owner); // only passed through
        // The owner is declared before the page and so outlives it; the page keeps a pointer to
        // its owner.
        ScrollPage page(owner, record);
        ASSERT_EQ(owner.records.size(), 1u);
        EXPECT_EQ(owner.records[0], record);
        ASSERT_NE(page.pageClip(), nullptr);
        ASSERT_NE(page.scrollView(), nullptr);
        ScrollView& view = *page.scrollView();
        TextField* placeholder = page.pageClip()->findTextField(sa::kPagePlaceholder);
        ASSERT_NE(placeholder, nullptr); // kept, the view in front of it
        // The view took the placeholder's index and pushed the placeholder to the next one.
        EXPECT_EQ(page.pageClip()->getChildIndex(&view) + 1, page.pageClip()->getChildIndex(placeholder));
        EXPECT_FLOAT_EQ(view.getX(), -100.0f);
        EXPECT_FLOAT_EQ(view.getY(), 0.0f);
        EXPECT_FLOAT_EQ(view.getClipRect().right, 200.0f);
        EXPECT_FLOAT_EQ(view.getClipRect().bottom, 200.0f); // 100 + the growth, tall layout or not
        EXPECT_EQ(view.getScrollerIntOption(), sa::kPageAlignment);
        EXPECT_TRUE(view.getScrollY());
        EXPECT_FALSE(view.getScrollX());
        EXPECT_TRUE(owner.viewVisibleWhenBuilt);
        EXPECT_EQ(page.rows().size(), 3u);
        EXPECT_EQ(view.content().getNumChildren(), 3);
        ASSERT_NE(page.footer(), nullptr);
        EXPECT_EQ(page.footer(), page.pageClip()->getChildByName(sa::kPageFooter));
        EXPECT_FLOAT_EQ(page.footer()->getY(), c.footerY) << c.tall;
        EXPECT_NEAR(page.pageClip()->getChildByName(sa::kPageStretched)->getHeight(), c.backgroundHeight, 0.01f) << c.tall;
    }
}

// A missing placeholder does not stop construction. The page keeps its clip, reports one error and
// builds no rows, so code using a page must allow for a null scroll view.
TEST_F(ScrollAreasTest, APageWithoutItsPlaceholderIsReportedAndHasNoView) {
    PageOwner owner;
    owner.withPlaceholder = false;
    std::unique_ptr<ScrollPage> page;
    EXPECT_EQ(errorsDuring([&] { page = std::make_unique<ScrollPage>(owner, nullptr); }), 1);
    EXPECT_NE(page->pageClip(), nullptr);
    EXPECT_EQ(page->scrollView(), nullptr);
    EXPECT_TRUE(page->rows().empty());
    page.reset(); // nothing to clear
}

// A row that counts its deletions.
class CountedRow final : public Sprite {
public:
    // The counter is held by reference and must outlive the row. Here it belongs to the owner,
    // which is declared before the page that deletes the rows.
    explicit CountedRow(int& deleted) : deleted_(deleted) {}
    ~CountedRow() override { ++deleted_; }

private:
    int& deleted_;
};

class CountingOwner final : public ScrollPageOwner {
public:
    std::unique_ptr<MovieClip> createPageClip(const GameData*) override { return screenClip(); }
    bool usesTallLayout() const override { return false; }
    void buildPageRows(const GameData*, ScrollView& view, std::vector<std::unique_ptr<DisplayObject>>& rows) override {
        for (int i = 0; i < 2; ++i) {
            rows.push_back(std::make_unique<CountedRow>(deleted));
            view.addContent(rows.back().get());
        }
    }
    int deleted = 0;
};

// Deleting the page must destroy the rows it was handed: the count stays 0 while the page lives
// and reaches 2, one for each row, after the reset.
TEST_F(ScrollAreasTest, ThePageDeletesItsRowsWithIt) {
    CountingOwner owner;
    auto page = std::make_unique<ScrollPage>(owner, nullptr);
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_EQ(page->owner(), &owner);
    EXPECT_EQ(owner.deleted, 0);
    page.reset();
    EXPECT_EQ(owner.deleted, 2);
}

// Each fit starts from the same measured box and changes one side at most, apart from the owner
// width, which replaces left and right with 0 and 400. The bottom margin adds 30 (70 to 100), the
// rebuild 100 (70 to 170). The rebuild accepts a null callback and then just measures.
TEST_F(ScrollAreasTest, TheFitFamilyMeasuresAndAddsItsMargin) {
    // Content: a 100 x 40 box centred at (60, 50): measured (10, 30) - (110, 70).
    const struct {
        const char* name;
        std::function<void(ScrollView&)> fit;
        QuadRect expected;
    } cases[] = {
        {"plain", [](ScrollView& v) { fitContent(v); }, {10, 30, 110, 70}},
        {"owner width", [](ScrollView& v) { fitContentToWidth(v, 400.0f); }, {0, 30, 400, 70}},
        {"bottom margin", [](ScrollView& v) { fitContentWithBottomMargin(v); }, {10, 30, 110, 100}},
        {"rebuild", [](ScrollView& v) { rebuildAndFit(v, nullptr); }, {10, 30, 110, 170}},
    };
    for (const auto& c : cases) {
        ScrollView view(200, 100);
        auto content = centredBox(100, 40);
        content->setPosition(60, 50);
        view.addContent(content.get());
        const QuadRect stale{0, 0, 5, 5};
        view.setContentRect(&stale); // a rectangle fixed before: measured again
        c.fit(view);
        const QuadRect r = view.getContentRect();
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.name;
        // The height is bottom minus top, not the bottom itself: 40 for the plain fit and 140 for
        // the rebuild.
        EXPECT_FLOAT_EQ(view.getContentHeight(), c.expected.bottom - c.expected.top) << c.name;
        // The box is destroyed before the view, so the view must let go of it first.
        view.clearContent();
    }
}

TEST_F(ScrollAreasTest, RebuildAndFitMeasuresTheRebuiltRows) {
    ScrollView view(200, 100);
    auto old = centredBox(100, 40);
    view.addContent(old.get());
    std::unique_ptr<Shape> rebuilt;
    // The callback has to run before the measuring; otherwise the fit would use the old 100 x 40
    // box.
    rebuildAndFit(view, [&] {
        // The view is emptied before the old box is deleted, so it does not hold a deleted child
        // in between.
        view.clearContent();
        old.reset();
        rebuilt = centredBox(20, 300);
        rebuilt->setPosition(10, 150);
        view.addContent(rebuilt.get());
    });
    // The new box is 300 high and centred at 150, so it spans 0 to 300. The margin goes to the
    // bottom only, and the right edge stays at 10 + 10 = 20.
    EXPECT_FLOAT_EQ(view.getContentRect().bottom, 400.0f); // 300 + 100
    EXPECT_FLOAT_EQ(view.getContentRect().right, 20.0f);
    view.clearContent();
}

TEST_F(ScrollAreasTest, StackedRowsOverlapByTwentyAndTheWidthGainsForty) {
    ScrollView view(300, 100);
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<StackedRow> rows;
    const float heights[] = {60, 100, 40};
    for (float h : heights) {
        shapes.push_back(centredBox(80, h));
        view.addContent(shapes.back().get());
        // A row gives its object, the distance from the row's top to the object's origin, and the
        // row's height. The boxes are centred on their origin, so that distance is half the
        // height.
        rows.push_back({shapes.back().get(), h * 0.5f, h});
    }
    // A row without an object takes no space either: counting its 500 would push the bottom far
    // past the expected 180.
    rows.push_back({nullptr, 0, 500}); // skipped
    stackRowsAndFit(view, rows, 300.0f);
    // y: 20, then 20 + 60 - 20 = 60, then 60 + 100 - 20 = 140.
    const float tops[] = {20, 60, 140};
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Rows are centred in the given width of 300.
        EXPECT_FLOAT_EQ(shapes[i]->getX(), 150.0f) << i;
        EXPECT_FLOAT_EQ(shapes[i]->getY(), tops[i] + heights[i] * 0.5f) << i;
    }
    // The 80 wide boxes around x = 150 span 110 to 190. The extra 40 goes to the right edge alone,
    // and the bottom is the last row's top plus its height, 140 + 40.
    EXPECT_FLOAT_EQ(view.getContentRect().left, 110.0f);
    EXPECT_FLOAT_EQ(view.getContentRect().right, 190.0f + 40.0f);
    EXPECT_FLOAT_EQ(view.getContentRect().bottom, 180.0f);
    view.clearContent();
}

// ---- the table-8 grid

class Table8GridTest : public ScrollAreasTest {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    // The tables are static and would otherwise stay loaded for the suites that run after this
    // one.
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        ScrollAreasTest::SetUp();
        // The first line names the columns and the second gives their types, so the table counts
        // three rows, not five.
        const std::string text = "Name,Text1\nString,String\nc1,a\nc2,b\nc3,c\n";
        payload = parsePayload(text, "table08.csv");
        DataTables::createTable(payload->section(), 8, payload);
        DataTables::resolveReferences();
        ASSERT_NE(DataTables::getTable(8), nullptr);
        ASSERT_EQ(DataTables::getTable(8)->rowCount(), 3);
    }
    std::shared_ptr<CsvPayload> payload;
};

TEST_F(Table8GridTest, CardsGoInAsManyColumnsAsTheAreaHoldsAndOneRowWhenNoneFits) {
    // Cards of 90 x 40: a cell of 100. Positions x = 100 col + 40 + (listWidth - 10 - 100 d),
    // y = 50 row + 30.
    const struct {
        float areaWidth;
        // How many cells of 100 fit in the area: 250 gives 2. This is the capacity, not the number
        // of columns filled, and it shifts the cards: with 999 the offset is 400 - 10 - 900 =
        // -510, so the first card stands at x = -470.
        int columns;
        std::vector<std::pair<int, int>> cells; // (column, row) of the sorted cards
    } cases[] = {
        {50, 0, {{0, 0}, {1, 0}, {2, 0}}},   // narrower than a card: one row
        {150, 1, {{0, 0}, {0, 1}, {0, 2}}},
        {250, 2, {{0, 0}, {1, 0}, {0, 1}}},
        {999, 9, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        auto clip = screenClip(c.areaWidth);
        ScrollView view(400, 200);
        // Both settings start opposite to what the grid needs, so the checks below prove that the
        // build sets them.
        view.setScrollX(true);
        view.clipEnabled = false;
        Table8GridOwner owner;
        owner.view = &view;
        owner.clip = clip.get();
        owner.listWidth = 400.0f;
        std::vector<const Table08Data*> made;
        // Keyed by the card's address. A later card that reuses the address of a deleted one
        // overwrites the old name, so the map stays right through the second build.
        std::map<const DisplayObject*, std::string> names;
        owner.createCard = [&made, &names](const Table08Data& row) {
            made.push_back(&row);
            auto card = centredBox(90, 40);
            names[card.get()] = row.getName().c_str();
            return std::unique_ptr<DisplayObject>(std::move(card));
        };
        // Reverse name order: c3, c2, c1.
        owner.compare = [&names](const DisplayObject& a, const DisplayObject& b) { return names[&b] < names[&a]; };
        // This box belongs to the test. The build has to drop it from the view without deleting
        // it.
        auto stale = centredBox(10, 10);
        view.addContent(stale.get());
        buildTable8CardGrid(owner);
        ASSERT_EQ(made.size(), 3u);
        ASSERT_EQ(owner.cards.size(), 3u);
        EXPECT_EQ(names[owner.cards[0].get()], "c3");
        EXPECT_EQ(names[owner.cards[2].get()], "c1");
        EXPECT_EQ(view.content().getNumChildren(), 3) << c.areaWidth; // the old content went
        EXPECT_FALSE(view.getScrollX());
        EXPECT_TRUE(view.getScrollY());
        EXPECT_TRUE(view.clipEnabled);
        // With 250 wide this is 400 - 10 - 200 = 190, so the cards stand at x = 230, 330 and, in
        // the second row, 230 again. With no column it is 390, and the cards run on in one row
        // from 430.
        const float left = 400.0f - 10.0f - 100.0f * static_cast<float>(c.columns);
        float lowest = 0.0f;
        for (size_t i = 0; i < 3; ++i) {
            const auto [column, row] = c.cells[i];
            EXPECT_FLOAT_EQ(owner.cards[i]->getX(), 100.0f * static_cast<float>(column) + 40.0f + left) << c.areaWidth << " " << i;
            EXPECT_FLOAT_EQ(owner.cards[i]->getY(), 50.0f * static_cast<float>(row) + 30.0f) << c.areaWidth << " " << i;
            // A card reaches 20 below its centre, half of its 40; the content then ends 10 below
            // the lowest card.
            lowest = std::max(lowest, owner.cards[i]->getY() + 20.0f);
        }
        EXPECT_FLOAT_EQ(view.getContentRect().bottom, lowest + 10.0f) << c.areaWidth;
        // A second build replaces the cards.
        buildTable8CardGrid(owner);
        EXPECT_EQ(owner.cards.size(), 3u);
        EXPECT_EQ(view.content().getNumChildren(), 3);
        // The owner holds the cards and is destroyed before the view, so the view is emptied
        // first.
        view.clearContent();
    }
}

TEST_F(Table8GridTest, WithoutAViewOrACardMakerTheGridStaysEmpty) {
    Table8GridOwner owner;
    // A card from an earlier build: the list is emptied even when there is no view to fill.
    owner.cards.push_back(centredBox(5, 5));
    buildTable8CardGrid(owner);
    EXPECT_TRUE(owner.cards.empty());
    ScrollView view(100, 100);
    owner.view = &view;
    // Now there is a view but createCard is still empty, so the build must check it before calling
    // it for a row.
    buildTable8CardGrid(owner);
    EXPECT_TRUE(owner.cards.empty());
    EXPECT_EQ(view.content().getNumChildren(), 0);
}

// ---- owned lists

TEST(OwnedListTest, RemovesOnlyTheFirstElementWithBothInts) {
    struct Entry {
        // The tag tells apart the two entries that share the ints 1 and 2.
        int a, b, tag;
    };
    const struct {
        int a, b;
        bool removed;
        std::vector<int> tagsLeft;
    } cases[] = {
        {1, 2, true, {2, 3, 4}},    // the first of the two matches
        {2, 1, true, {1, 2, 3}},
        {1, 3, false, {1, 2, 3, 4}}, // one int matching is not enough
        {9, 9, false, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Entry>> list;
        list.push_back(std::make_unique<Entry>(Entry{1, 2, 1}));
        // A null element must be passed over before the reader runs, because the lambda below
        // dereferences its argument.
        list.push_back(nullptr);
        list.push_back(std::make_unique<Entry>(Entry{1, 2, 2}));
        list.push_back(std::make_unique<Entry>(Entry{3, 1, 3}));
        list.push_back(std::make_unique<Entry>(Entry{2, 1, 4}));
        // The two ints are compared in order: (2, 1) removes tag 4 and leaves both (1, 2) entries.
        // The result tells whether an element was removed, and without a match the list keeps its
        // entries.
        EXPECT_EQ(removeFirstWithInts(list, c.a, c.b, [](const Entry& e) { return std::pair{e.a, e.b}; }), c.removed);
        std::vector<int> tags;
        for (const auto& e : list) {
            if (e != nullptr) {
                tags.push_back(e->tag);
            }
        }
        EXPECT_EQ(tags, c.tagsLeft) << c.a << "," << c.b;
    }
}

} // namespace
} // namespace ql::test
