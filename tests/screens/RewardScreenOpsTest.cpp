// The reward screens' small shared operations: row amounts, selected records, item kinds of a reward list,
// the lookups in reward lists, model records and row entries, scaling, tinting and placing, the track
// widget, the hint label's fade and the homing mover.
#include "screens/rewards/RewardScreenOps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyTexts.h"
#include "app/ResourceFileSet.h"
#include "LogCapture.h"
#include "ModelPopupsFixture.h"
#include "data/RewardEntry.h"
#include "home/GearLists.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/RewardGroup.h"
#include "screens/rewards/RewardListSources.h"
#include "screens/rewards/TrackWidget.h"
#include "ui/ClipFile.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupCallbacks.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/ListLayout.h"

namespace ql {
namespace {

namespace ops = reward_screen_ops;
using test::named;

// Runs the reward screens' free functions and small widgets on hand-built inputs and compares
// exact results. Most tests walk a local table of cases, with data rows looked up through
// named(table, name) and checked for null before use. Calls that should report a problem run
// inside errorsDuring, which gives the number of errors logged, so both the fallback result and
// the report are checked. Display objects stay owned by the test, so several tests take them out
// of their parents before the scope ends, and the one that replaces the main stage puts the
// earlier one back.
class RewardScreenOpsTest : public test::ModelPopupsFixture {};

// A shape of the size at the origin.
std::unique_ptr<Shape> box(float width, float height) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0.0f, 0.0f, width, height};
    shape->setItems({item});
    return shape;
}

TEST_F(RewardScreenOpsTest, AnAmountIsAddedToTheRowsPairOnly) {
    const GameData* gold = named(5, "gold");
    const GameData* gems = named(5, "gems");
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(gems, nullptr);
    // The second pair has no record. It shows that looking for a record the row lacks does not
    // settle on an empty pair, and that its 7 stays as it was.
    std::vector<std::pair<int32_t, const GameData*>> pairs = {{5, gold}, {7, nullptr}};
    // The return value is the amount before the addition: 5 comes back while the pair now holds 5
    // + 3 = 8.
    EXPECT_EQ(addToRowAmount(pairs, gold, 3), 5);
    EXPECT_EQ(pairs[0].first, 8);
    EXPECT_EQ(addToRowAmount(pairs, gems, 3), 0) << "no pair of the row";
    EXPECT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, 7);
    // 8 + INT32_MAX does not fit in 32 bits, so the stored amount saturates instead of wrapping to
    // a negative one. The result is still the previous amount, 8.
    EXPECT_EQ(addToRowAmount(pairs, gold, INT32_MAX), 8);
    EXPECT_EQ(pairs[0].first, INT32_MAX) << "the sum stops at the int limit";
}

TEST_F(RewardScreenOpsTest, TheSelectedSlotOfARecord) {
    const GameData* archer = named(16, "archer");
    const GameData* first = named(29, "bow");
    const GameData* second = named(29, "sword");
    ASSERT_NE(archer, nullptr);
    HomeContext context;
    auto group = std::make_unique<RowGroup>(archer);
    group->second = first;
    group->third = second;
    // Moving the unique_ptr below hands over ownership but leaves the group at its address, so
    // this reference stays usable while the context holds the group.
    const RowGroup& held = *group;
    context.rowGroups.add(std::move(group));
    // Slot 0 stands for the group's second field and slot 1 for its third. A record in neither
    // field, or no record, gives -1.
    const struct {
        const GameData* record;
        int slot;
    } cases[] = {{first, 0}, {second, 1}, {named(29, "archer_ranger"), -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(findSelectedSlotIndex(context, archer, c.record), c.slot);
    }
    // The record in both slots: the later one.
    HomeContext twice;
    auto both = std::make_unique<RowGroup>(archer);
    both->second = first;
    both->third = first;
    twice.rowGroups.add(std::move(both));
    // A search that stopped at the first match would give 0 here; the expected 1 fixes that the
    // third field wins over the second.
    EXPECT_EQ(findSelectedSlotIndex(twice, archer, first), 1);
    EXPECT_EQ(getSelectedRecord(held, 0), first);
    EXPECT_EQ(getSelectedRecord(held, 1), second);
    // Starts as a real record, so the nullptr checked afterwards can only come from the call. Slot
    // 2 is the first index past the two slots and logs one error.
    const GameData* out = first;
    EXPECT_EQ(test::errorsDuring([&] { out = getSelectedRecord(held, 2); }), 1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(RewardScreenOpsTest, AListHasAnItemOfAKindOnlyThroughItsItemEntries) {
    const GameData* sword = named(29, "sword"); // kind 2
    const GameData* bow = named(29, "bow");
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(bow, nullptr);
    RewardEntryList list;
    // The bow's row is not of kind 2, so an item entry alone is not enough; the kind of the row it
    // points to decides.
    list.add(new RewardEntry(4, 1, nullptr, bow->getRowIndex()));
    list.add(new RewardEntry(5, 1, nullptr, sword->getRowIndex())); // the same index, another type
    EXPECT_FALSE(hasItemOfKind(list, 2));
    // The same row index as the entry before, now under type 4, is what turns the answer to true.
    list.add(new RewardEntry(4, 1, nullptr, sword->getRowIndex()));
    EXPECT_TRUE(hasItemOfKind(list, 2));
    EXPECT_FALSE(hasItemOfKind(RewardEntryList(), 2));
}

TEST_F(RewardScreenOpsTest, SmallValues) {
    // 3 * 1024 + 5 = 3077. The second value takes the low ten bits, so keys stay distinct as long
    // as it is below 1024.
    EXPECT_EQ(packLevelKey(3, 5), 3 * 1024 + 5);
    // The values sit on both sides of each limit: 5 and 7 around the single kind 6, then 6, 7, 10
    // and 11 around the range 7 to 10, which includes both ends.
    for (int32_t v : {5, 6, 7, 10, 11}) {
        EXPECT_EQ(isKindSix(v), v == 6) << v;
        EXPECT_EQ(isKindSevenToTen(v), v >= 7 && v <= 10) << v;
    }
    EXPECT_EQ(getFixedTableValue(1), ops::kFixedValues[1]);
    int32_t value = 1;
    // The table's size is the first index past its end. It logs one error and yields 0; value
    // starts at 1 so that the 0 is known to come from the call.
    EXPECT_EQ(test::errorsDuring([&] { value = getFixedTableValue(static_cast<int>(ops::kFixedValues.size())); }), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(getCachedRow79(), DataTables::getCachedRow(79));
    // The upper limit is 0.9, not 1, so even a large input does not give a full fade; the lower
    // limit is 0.
    EXPECT_FLOAT_EQ(clampedFade(1.5f), 0.9f);
    EXPECT_FLOAT_EQ(clampedFade(-1.0f), 0.0f);
    // The rectangle holds edges, not a size: 10 is added to the first and third numbers and 20 to
    // the second and fourth, which moves it without resizing it.
    EXPECT_EQ(offsetRect({1, 2, 3, 4}, 10, 20), (QuadRect{11, 22, 13, 24}));
    EXPECT_EQ(getWildcardPointsNow(), 0) << "no running home";
    // A kind before another by the ranking of the step kinds.
    EXPECT_LT(compareKindsByRanking(11, 4), 0);
    EXPECT_GT(compareKindsByRanking(4, 11), 0);
    // Kind 11 already ranks before 4, so an unranked kind that comes before 11 comes before both.
    EXPECT_LT(compareKindsByRanking(99, 11), 0) << "an unranked kind first";
    EXPECT_EQ(compareKindsByRanking(9, 9), 0);
}

// The first entry's item row, in mode 1 only.
TEST_F(RewardScreenOpsTest, TheFirstItemOfAListInModeOne) {
    const GameData* bow = named(29, "bow");
    const GameData* archer = named(16, "archer");
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(archer, nullptr);
    // The two item types, 4 and 24, give the row's global id in mode 1; -1 stands for no item,
    // whatever the reason.
    const struct {
        const char* what;
        int32_t firstType; // 0: no entries
        int32_t mode;
        int32_t expected;
    } cases[] = {
        {"an item first", 4, 1, bow->getGlobalId()},
        {"an item of the second item type first", 24, 1, bow->getGlobalId()},
        {"another mode", 4, 0, -1},
        {"mode 2", 4, 2, -1},
        {"a character first", 3, 1, -1},
        {"no entries", 0, 1, -1},
    };
    for (const auto& c : cases) {
        RewardBundle bundle;
        // A character entry carries its row as a pointer, while an item entry carries a null
        // pointer and a row index.
        if (c.firstType == 3) {
            bundle.rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(archer), 0));
        } else if (c.firstType != 0) {
            bundle.rewards.add(new RewardEntry(c.firstType, 1, nullptr, bow->getRowIndex()));
        }
        // Without this second entry the character case would prove little: it yields -1 although a
        // bow follows, so the lookup stops at the first entry instead of searching for an item.
        bundle.rewards.add(new RewardEntry(4, 1, nullptr, bow->getRowIndex())); // never the first
        // Takes out the bow just added, so that this case really has an empty list.
        if (c.firstType == 0) {
            bundle.rewards.clear();
        }
        EXPECT_EQ(getFirstItemGlobalId(RewardListSource(&bundle, c.mode)), c.expected) << c.what;
    }
}

// The first entry of use to the player, with what the granted rewards provide: level points for a
// character the player does not hold are of use only once the character comes with them.
TEST_F(RewardScreenOpsTest, TheFirstAcceptedEntryCountsWhatTheContextProvides) {
    const GameData* archer = named(16, "archer");
    const GameData* knight = named(16, "knight");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    // Declared before the logic, which is given its address in init, so the state is destroyed
    // after the logic.
    PlayerState state;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    logic.init(std::move(context), &state, 0);
    // Three rows of kind 7 with thresholds 0, 10 and 20 for levels 0 to 2. The level points entry
    // below is judged against this table, hence the check that its maximum is above 0.
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 3; ++level) {
        TierRow tier;
        tier.kind = 7;
        tier.threshold = 10 * level;
        tier.level = level;
        tiers.push_back(tier);
    }
    logic.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
    ASSERT_GT(logic.getTierTable().maxLevelPoints(), 0);

    // The order carries the test. Entry 0 is refused in each case, entry 1 depends on the granted
    // list, and entry 2 is accepted without conditions, so the index found tells whether entry 1
    // passed.
    RewardBundle bundle;
    bundle.rewards.add(new RewardEntry(2, 5, nullptr, 0));                          // never of use
    bundle.rewards.add(new RewardEntry(8, 5, const_cast<GameData*>(archer), 0));  // needs the archer
    bundle.rewards.add(new RewardEntry(99, 1, nullptr, 0));                         // a type without a rule
    RewardEntryList granted;
    granted.add(new RewardEntry(3, 1, const_cast<GameData*>(archer), 0));
    // The knight shows that a granted character counts only for its own level points: the archer's
    // entry is still skipped and index 2 results.
    RewardEntryList other;
    other.add(new RewardEntry(3, 1, const_cast<GameData*>(knight), 0));
    const struct {
        const char* what;
        const RewardEntryList* context;
        int expectedIndex;
    } cases[] = {
        {"nothing granted", nullptr, 2},
        {"the archer granted", &granted, 1},
        {"another character granted", &other, 2},
    };
    for (const auto& c : cases) {
        // Compares pointers: the result is the bundle's own entry, not a copy, so it is only good
        // while the bundle keeps that entry.
        EXPECT_EQ(findAcceptedEntry(bundle, logic, c.context), bundle.rewards.at(c.expectedIndex)) << c.what;
    }
    RewardBundle useless;
    useless.rewards.add(new RewardEntry(2, 5, nullptr, 0));
    // With nothing accepted the result is null, as it is for an empty bundle, so callers have to
    // check it.
    EXPECT_EQ(findAcceptedEntry(useless, logic, &granted), nullptr);
    EXPECT_EQ(findAcceptedEntry(RewardBundle(), logic, &granted), nullptr);
    logic.destroy();
}

TEST_F(RewardScreenOpsTest, TheTextColumnsOfAModelRecord) {
    const GameData* bow = named(29, "bow");
    const GameData* archer = named(16, "archer");
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(archer, nullptr);
    // A record from a table without these columns and a null record both give empty texts, so a
    // caller can ask without checking the record first.
    const struct {
        const char* what;
        const GameData* record;
        const char* scene;
        const char* textureA;
        const char* textureB;
    } cases[] = {
        {"the bow", bow, "stage.ql3d", "textures/checker.png", "textures/hero-mask.png"},
        {"a row of a table without the columns", archer, "", "", ""},
        {"no record", nullptr, "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::text(getModelSceneFile(c.record)), c.scene) << c.what;
        EXPECT_EQ(test::text(getModelTextureA(c.record)), c.textureA) << c.what;
        EXPECT_EQ(test::text(getModelTextureB(c.record)), c.textureB) << c.what;
    }
}

// A row entry is ready while the home model marks its row, complete when its two counters are equal.
TEST_F(RewardScreenOpsTest, ARowEntryThatIsCompleteAndReady) {
    const GameData* archer = named(16, "archer");
    const GameData* knight = named(16, "knight");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const struct {
        const char* what;
        int32_t first, second;
        bool marked;
        bool noneReady;
    } cases[] = {
        {"complete and marked", 3, 3, true, false},
        {"complete, not marked", 3, 3, false, true},
        {"marked, not complete", 2, 3, true, true},
        {"neither", 0, 3, false, true},
    };
    for (const auto& c : cases) {
        HomeContext context;
        context.setModel(std::make_unique<HomeModel>());
        // Completeness and the mark must meet on one row. In the case marked at 2 of 3, the knight
        // is complete and the archer is marked, yet no entry is ready.
        context.rowCounters.add(knight, 1, 1); // complete, never marked
        context.rowCounters.add(archer, c.first, c.second);
        if (c.marked) {
            // A mark is a pair in the model's config values: the row's global id with the value 1.
            context.getModel()->configValues.push_back({archer->getGlobalId(), 1});
        }
        EXPECT_EQ(hasNoReadyEntry(context), c.noneReady) << c.what;
    }
    // This context has neither a model nor counters, and the question still has an answer: nothing
    // is ready.
    HomeContext empty;
    EXPECT_TRUE(hasNoReadyEntry(empty)) << "no entries";
    HomeContext withoutModel;
    withoutModel.rowCounters.add(archer, 3, 3);
    EXPECT_TRUE(hasNoReadyEntry(withoutModel)) << "no model marks a row";
}

TEST_F(RewardScreenOpsTest, StretchingAndGrowing) {
    const float screen = usableScreenWidth();
    std::unique_ptr<Shape> wide = box(256.0f, 100.0f);
    // The result is the factor applied, screen width over object width. A screen of 1024, for
    // example, would give 1024 / 256 = 4.
    EXPECT_FLOAT_EQ(stretchToScreenWidth(*wide, true), screen / 256.0f);
    EXPECT_FLOAT_EQ(wide->getWidth(), screen);
    EXPECT_FLOAT_EQ(wide->getHeight(), 100.0f) << "horizontally only";
    // With the flag false the one factor, screen / 512, applies to both axes, so the proportions
    // are kept.
    std::unique_ptr<Shape> both = box(512.0f, 100.0f);
    stretchToScreenWidth(*both, false);
    EXPECT_FLOAT_EQ(both->getHeight(), 100.0f * screen / 512.0f);
    // A shape with nothing drawn has no width to divide by, so the factor falls back to 1.
    Shape empty;
    EXPECT_FLOAT_EQ(stretchToScreenWidth(empty, false), 1.0f);

    std::unique_ptr<Shape> grown = box(100.0f, 50.0f);
    // The 10 is added to each side in units, not used as a factor: 100 becomes 110 and 50 becomes
    // 60, which changes the proportions. The first colour multiplies, the second is added, and the
    // last number is the opacity.
    growAndTint(*grown, 10.0f, {1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.5f);
    EXPECT_FLOAT_EQ(grown->getWidth(), 110.0f);
    EXPECT_FLOAT_EQ(grown->getHeight(), 60.0f);
    const ColorTransform& colour = grown->getColorTransform();
    EXPECT_EQ(colour.multiplyRed, 255);
    // 0.5 * 255 = 127.5 is cut down to 127, not rounded up; the opacity below behaves the same
    // way.
    EXPECT_EQ(colour.multiplyGreen, 127);
    EXPECT_EQ(colour.addBlue, 255);
    EXPECT_EQ(colour.multiplyAlpha, 127);

    std::unique_ptr<Shape> low = box(10.0f, 10.0f);
    // 500 is a position in a layout 576 high, 76 above its bottom. That distance is kept: a usable
    // height of 720 would give 720 - 576 + 500 = 644.
    low->setY(500.0f);
    placeAboveScreenBottom(*low);
    EXPECT_FLOAT_EQ(low->getY(), usableScreenHeight() - 576.0f + 500.0f);
}

// On a stage 1200 pixels wide with 60-pixel side insets: the band spans all 1200 units, not the usable
// 1080, and the band's height.
TEST_F(RewardScreenOpsTest, AnObjectFitsTheScreenBand) {
    // Kept so that the global can be set back at the end; the stage installed below is a local and
    // must not stay the main stage after this test.
    Stage* before = mainStage();
    Stage stage;
    stage.setViewport(1200, 600);
    stage.setScale(1);
    stage.setInsets(60, 0, 60, 0);
    setMainStage(&stage);
    EXPECT_FLOAT_EQ(fullScreenWidth(), 1200.0f);
    EXPECT_LT(usableScreenWidth(), 1200.0f);

    Sprite holder;
    // Gives the holder a child beforehand, so index 1 for the band shows that it is appended and
    // not put at the front.
    std::unique_ptr<Shape> first = box(10.0f, 10.0f);
    holder.addChild(first.get());
    std::unique_ptr<Shape> band = box(300.0f, 40.0f);
    // The drawn size of 300 by 40 has to be scaled by 4 and 2.25 to reach 1200 by 90. The 25 is
    // taken off the position, which gives x = -25, and the band is left hidden for the caller to
    // show.
    fitToScreenBand(holder, 90.0f, 25.0f, *band);
    EXPECT_FLOAT_EQ(band->getWidth(), 1200.0f);
    EXPECT_FLOAT_EQ(band->getHeight(), 90.0f);
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(band->getParent(), &holder);
    EXPECT_EQ(holder.getChildIndex(band.get()), 1) << "added last";
    EXPECT_FLOAT_EQ(band->getX(), -25.0f);
    // The holder has the band only as a raw pointer, since the unique_ptr still owns it; detaching
    // keeps the holder from being left with a destroyed child.
    band->removeFromParent();

    Shape empty;
    fitToScreenBand(holder, 90.0f, 0.0f, empty);
    EXPECT_FLOAT_EQ(empty.getScaleX(), 1.0f) << "nothing drawn: the scales stay";
    EXPECT_EQ(empty.getParent(), &holder);
    empty.removeFromParent();
    first->removeFromParent();
    setMainStage(before);
}

// A 200-wide view over shapes 40 wide: inside while the whole of a shape shows, also inside a nested sprite
// and after scrolling; an object outside a scroll view never is.
TEST_F(RewardScreenOpsTest, AnObjectInsideTheVisiblePartOfItsScrollView) {
    ScrollView view(200.0f, 100.0f);
    view.setScrollY(false);
    // With 40 added, the right edges are 40, 190, 220 and 290. The view ends at 200, so the third
    // shape, showing only its first 20 units, already counts as outside.
    const float lefts[] = {0.0f, 150.0f, 180.0f, 250.0f};
    std::vector<std::unique_ptr<Shape>> shapes;
    for (float left : lefts) {
        shapes.push_back(box(40.0f, 20.0f));
        shapes.back()->setX(left);
        view.addContent(shapes.back().get());
    }
    Sprite group;
    // The nested shape's own x of 60 would pass the check by itself; its true place is 100 + 60 =
    // 160, so the parents' offsets must be summed up to the view.
    group.setX(100.0f);
    std::unique_ptr<Shape> nested = box(40.0f, 20.0f);
    nested->setX(60.0f); // 160 .. 200 in the content
    group.addChild(nested.get());
    view.addContent(&group);

    const bool shown[] = {true, true, false, false};
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(isInsideScrollViewport(*shapes[i]), shown[i]) << lefts[i];
    }
    EXPECT_TRUE(isInsideScrollViewport(*nested)) << "its right edge on the view's";

    // Scrolling by 80 moves the shapes to -80, 70, 100 and 170. The first has left on the left
    // side, and the last now ends at 210, ten units too far. The assertion makes sure the full 80
    // was applied, since the expected values rest on it.
    view.scrollTo(80.0f, 0.0f);
    ASSERT_FLOAT_EQ(view.getNegatedX(), 80.0f);
    const bool scrolled[] = {false, true, true, false};
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(isInsideScrollViewport(*shapes[i]), scrolled[i]) << lefts[i] << " scrolled";
    }
    EXPECT_TRUE(isInsideScrollViewport(*nested));

    Sprite plain;
    std::unique_ptr<Shape> loose = box(40.0f, 20.0f);
    plain.addChild(loose.get());
    EXPECT_FALSE(isInsideScrollViewport(*loose)) << "no scroll view";
    plain.removeChild(loose.get());
    group.removeChild(nested.get());
    view.clearContent();
}

// The sample track clip: its ends 320 apart and 24 high; the content container above the clip; the
// callback holder made by the set-up, asked for before it reports.
TEST_F(RewardScreenOpsTest, ATrackWidgetMeasuresItsTrack) {
    registerClipFileKind();
    TrackWidget widget;
    CallbackHolder unset;
    // Points at an unrelated holder first, so the null seen after the failed request must have
    // been written by the result of the call.
    CallbackHolder* callback = &unset;
    EXPECT_EQ(test::errorsDuring([&] { callback = getRequiredCallback(widget); }), 1) << "not set up";
    EXPECT_EQ(callback, nullptr);

    EXPECT_TRUE(setupTrackWidget(widget));
    ASSERT_NE(widget.getClip(), nullptr);
    EXPECT_FLOAT_EQ(widget.trackLength(), 320.0f);
    EXPECT_FLOAT_EQ(widget.thickness(), 24.0f);
    ASSERT_NE(widget.content(), nullptr);
    EXPECT_EQ(widget.content()->getParent(), &widget);
    EXPECT_GT(widget.getChildIndex(widget.content()), widget.getChildIndex(widget.getClip())) << "above the clip";
    // The same request that logged an error before the set-up is now silent and returns the
    // widget's own holder.
    EXPECT_EQ(test::errorsDuring([&] { callback = getRequiredCallback(widget); }), 0);
    ASSERT_NE(callback, nullptr);
    EXPECT_EQ(callback, widget.callback());
    int ran = 0;
    // The entry captures ran by reference, so it has to run before this scope ends; the widget is
    // a local as well and does not outlive the test.
    callback->add(OwnedCallbackEntry([&ran] { return ++ran > 0; }, this));
    EXPECT_EQ(callback->runAll(), 1);
    EXPECT_EQ(ran, 1);
}

// A child clip's text field takes a localized text; a missing child, or a missing placeholder, changes
// nothing.
TEST_F(RewardScreenOpsTest, ChildTextsAndPlaceholders) {
    registerClipFileKind();
    const test::InstalledTexts texts({{"TID_SHOWN", String("shown")}});
    // The clip is created from this file further down, so the file is acquired first and the name
    // is held until the end of the test.
    HeldName file;
    ASSERT_TRUE(file.acquire(String("ui/purchase_bubble.qc")));
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String("ui/purchase_bubble.qc"), String("purchase_bubble"));
    ASSERT_NE(clip, nullptr);
    MovieClip* price = clip->findMovieClip("price");
    ASSERT_NE(price, nullptr);
    // The function is given the child's name and a text key; the child's field named text must
    // then hold the localized words, not the key.
    setChildTextInClip(*price, "price_main", "TID_SHOWN");
    EXPECT_EQ(test::text(price->findMovieClip("price_main")->findTextField("text")->getText()), "shown");
    setChildTextInClip(*price, "no_such_child", "TID_SHOWN");
    // Counted before the failing call, so that a clip created and attached in spite of the missing
    // placeholder would show up.
    const int children = clip->getNumChildren();
    EXPECT_EQ(placeDataClipAtPlaceholder(*clip, String("ui/purchase_bubble.qc"), "no_such_placeholder"), nullptr);
    EXPECT_EQ(clip->getNumChildren(), children);
    // Level 0 would be the easiest to reach, yet the answer is false when there is no home to ask.
    EXPECT_FALSE(isCharacterLevelReached(0, named(16, "archer"))) << "no running home";
}

TEST_F(RewardScreenOpsTest, ASlotsStyleChoosesItsLabel) {
    // Styles 2 and 3 share a label and 4 has its own. 0 and 5 lie just outside these and take the
    // common fallback.
    const struct {
        int style;
        const char* label;
    } cases[] = {{4, ops::kStyle4Label}, {2, ops::kStyle2Label}, {3, ops::kStyle2Label},
                 {0, ops::kOtherStyleLabel}, {5, ops::kOtherStyleLabel}};
    for (const auto& c : cases) {
        EXPECT_STREQ(RewardSlotBinding::labelForStyle(c.style), c.label) << c.style;
    }
    // A binding can be made with null pointers: it then has no view but keeps its value, the last
    // argument.
    RewardSlotBinding unbound(nullptr, nullptr, 3, 9);
    EXPECT_EQ(unbound.view(), nullptr);
    EXPECT_EQ(unbound.value(), 9);
}

// The label fades in and out at 4 per second, takes touches above 0.1, and only while its holder is
// active; hiding resets the counter.
TEST_F(RewardScreenOpsTest, AHintLabelFades) {
    struct Case {
        bool active, hide;
        float alpha, dt;
        float expected;
        bool interactive;
        int32_t counter;
    };
    // Each step is 4 * 0.1 = 0.4. So 0.9 would reach 1.3 and is held at 1, and 0.2 would reach
    // -0.2 and is held at 0. The counter starts at 5 and drops to 0 only when an active holder
    // hides.
    const Case cases[] = {
        {true, false, 0.0f, 0.1f, 0.4f, true, 5},   // fading in
        {true, false, 0.9f, 0.1f, 1.0f, true, 5},   // held at 1
        {true, true, 0.5f, 0.1f, 0.1f, false, 0},   // fading out: 0.1 no longer takes touches
        {true, true, 0.2f, 0.1f, 0.0f, false, 0},   // held at 0
        {false, true, 0.5f, 0.1f, 0.5f, false, 5},  // an inactive holder leaves the label alone
    };
    for (const Case& c : cases) {
        Sprite label(0);
        label.setAlpha(c.alpha);
        // The label starts hidden, so being visible afterwards shows that the fade itself turned
        // it on. That holds for an active holder even while it fades out.
        label.setVisible(false);
        HintLabelFade holder{&label, c.active, c.hide, 5};
        fadeHintLabel(holder, c.dt);
        // The alpha is kept in 8 bits.
        EXPECT_NEAR(label.getAlpha(), c.expected, 2.0f / 255.0f) << c.alpha << " " << c.hide;
        EXPECT_EQ(label.isVisible(), c.active);
        // For an inactive holder the touch flag is not compared, so the value in that row of the
        // table has no effect.
        if (c.active) {
            EXPECT_EQ(label.isInteractive(), c.interactive) << c.alpha << " " << c.hide;
        }
        EXPECT_EQ(holder.counter, c.counter);
    }
}

TEST_F(RewardScreenOpsTest, AHomingMoverArrivesAndFades) {
    // At the target already: the distance counts as 1, so the mover arrives without dividing by 0.
    HomingMover still;
    still.speed = 10.0f;
    // The null object given to update is allowed: the mover still keeps its own position, arrival
    // and alpha.
    still.x = still.targetX = 5.0f;
    EXPECT_FALSE(still.update(nullptr, 0.1f));
    EXPECT_TRUE(still.arrived);
    EXPECT_FLOAT_EQ(still.x, 5.0f);
    // The fade starts in the same update as the arrival: 1 - 4 * 0.1 = 0.6. Update returns false
    // because the mover is not yet gone.
    EXPECT_FLOAT_EQ(still.alpha, 0.6f);
    // Pulled from 100 away: closer every step, arrived, then gone within a quarter second.
    HomingMover mover;
    mover.speed = 4000.0f;
    mover.targetX = 100.0f;
    mover.arrivalRadius = 20.0f;
    Sprite object(0);
    float distance = 100.0f;
    int steps = 0;
    // The step limit turns a mover that keeps missing its target into a failed assertion below
    // instead of an endless loop.
    while (!mover.arrived && steps < 100) {
        mover.update(&object, 0.02f);
        const float now = std::abs(mover.targetX - mover.x);
        // The step that arrives is exempt, as only the approach has to come closer each time.
        if (!mover.arrived) {
            EXPECT_LT(now, distance) << steps;
        }
        distance = now;
        ++steps;
    }
    ASSERT_TRUE(mover.arrived);
    EXPECT_FLOAT_EQ(object.getX(), mover.x);
    int fading = 0;
    // Update returns true once the fade is over. At 0.05 seconds a step the alpha drops by 0.2, so
    // about five updates are enough and the limit of 10 is only reached if the fade stalls.
    while (!mover.update(&object, 0.05f)) {
        ++fading;
        ASSERT_LT(fading, 10);
    }
    EXPECT_LE(object.getAlpha(), 0.0f);
    // Without speed nothing pulls.
    HomingMover idle;
    // The speed is left at its default. Even a full second leaves the mover at 0, and 50 units
    // away is too far to count as arrived.
    idle.targetX = 50.0f;
    idle.update(nullptr, 1.0f);
    EXPECT_FLOAT_EQ(idle.x, 0.0f);
    EXPECT_FALSE(idle.arrived);
}

} // namespace
} // namespace ql
