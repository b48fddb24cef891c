/*
 * Exercises the panel helpers one at a time: item lookup, pop-in, a new panel's reset values,
 * table-driven tier frames and row texts, level texts, progress, object lists and play ranges. The
 * tests that need clips write one in memory with ClipFileWriter, register its bytes under a name
 * and then instantiate an export by that name, so registration has to come first. The table tests
 * share AmountTierTest, which rebuilds the global DataTables before each test and unloads them
 * afterwards. Many tests run a table of cases through one loop and name the failing case in the
 * message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/LongId.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "data/rows/EntryRowClasses.h"
#include "data/rows/Table45Data.h"
#include "home/IndexedValueTable.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/OwnedWidgets.h"
#include "ui/Panel.h"
#include "ui/PanelOperations.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"

namespace ql::panel_operations_test {
namespace {

// Stands in for a held game object. It shares no base class with the code under test, so
// findLastItemOfKinds can rely on nothing but the member names kind() and key(); renaming either
// breaks the build of this test.
struct Held {
    int kindValue;
    LongId id;
    int kind() const { return kindValue; }
    LongId key() const { return id; }
};

// Points at a Held without owning it. A null pointer is a valid state and means an item that holds
// nothing.
struct Item {
    Held* held;
    Held* heldObject() const { return held; }
};

// An item matches when its kind equals either of the two given and its whole key is equal. With
// kinds 8 and 2 and key (1, 5), both first and last match, and last wins because it sits nearer
// the end. With kinds 8 and 9, last drops out and the search goes on back to first.
TEST(PanelOperationsTest, FindLastItemOfKindsTakesTheMatchNearestTheEnd) {
    Held first{8, LongId(1, 5)};
    Held wrongKind{3, LongId(1, 5)};
    Held otherKey{2, LongId(5, 1)};
    Held last{2, LongId(1, 5)};
    Item a{&first}, b{&wrongKind}, c{&otherKey}, d{&last}, empty{nullptr};
    // The null entry is at the very end and the item holding nothing is in the middle, so a search
    // from the back meets both kinds of gap before it reaches first. Neither may be dereferenced.
    const std::vector<Item*> items = {&a, &b, &empty, &c, &d, nullptr};

    EXPECT_EQ(findLastItemOfKinds(items, 8, 2, LongId(1, 5)), &last);
    EXPECT_EQ(findLastItemOfKinds(items, 8, 9, LongId(1, 5)), &first);
    EXPECT_EQ(findLastItemOfKinds(items, 2, 2, LongId(5, 1)), &otherKey);
    EXPECT_EQ(findLastItemOfKinds(items, 8, 2, LongId(0, 5)), nullptr); // the high half counts
    EXPECT_EQ(findLastItemOfKinds(std::vector<Item*>{}, 8, 2, LongId(1, 5)), nullptr);
}

// Value 1 alone selects key 4 here; the neighbours 0 and 2 and the negative value fall back to 3.
TEST(PanelOperationsTest, SlotKeyForMode) {
    const struct {
        int value;
        int key;
    } cases[] = {{1, 4}, {0, 3}, {2, 3}, {-1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(slotKeyForMode(c.value), c.key) << c.value;
    }
}

// popInTarget hides the target and builds the sequence; the first step, even one of zero length,
// shows it at half size. From there the scale rises to about 1.1 and comes back to exactly 1.
TEST(PanelOperationsTest, PopInGrowsPastFullSizeThenSettlesAndRestartsWhenCalledAgain) {
    Sprite target(0);
    PopInHolder holder;
    popInTarget(holder); // no target: nothing
    EXPECT_EQ(holder.sequence, nullptr);

    holder.target = &target;
    popInTarget(holder);
    ASSERT_NE(holder.sequence, nullptr);
    EXPECT_FALSE(target.isVisible());
    holder.sequence->step(0.0f);
    EXPECT_TRUE(target.isVisible());
    EXPECT_FLOAT_EQ(target.getScaleX(), 0.5f);
    float peak = 0.0f;
    bool done = false;
    // The limit of 60 steps, one second in all, makes a sequence that never finishes fail the
    // check on done instead of hanging the test.
    for (int frame = 0; frame < 60 && !done; ++frame) {
        done = holder.sequence->step(1.0f / 60.0f);
        peak = std::max(peak, target.getScaleX());
    }
    EXPECT_TRUE(done);
    // The scale is sampled once per step, so the highest sample can miss the true top slightly;
    // hence the tolerance.
    EXPECT_NEAR(peak, 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(target.getScaleX(), 1.0f);

    // The finished sequence is still in the holder, so stepping it again must be harmless, and the
    // next call must replace it rather than require an empty holder.
    holder.sequence->step(0.0f);
    popInTarget(holder);
    holder.sequence->step(0.1f);
    popInTarget(holder); // twice in a row: from the start again
    // The 0.1 s already played must leave no trace: a zero step after the second call finds the
    // scale at 0.5 again.
    holder.sequence->step(0.0f);
    EXPECT_FLOAT_EQ(target.getScaleX(), 0.5f);
}

// A new panel starts created, with no timer, at scale 1, every flag clear and its look's texts empty; a
// panel built from a look without a clip fills the default names in.
TEST(PanelOperationsTest, ANewPanelStartsFromTheResetValues) {
    Panel plain;
    const Panel withLook{String(), String(), PanelLook()};
    const struct {
        const Panel* panel;
        bool defaultNames;
    } cases[] = {{&plain, false}, {&withLook, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultNames);
        EXPECT_EQ(c.panel->getAnimationState(), Panel::kCreated);
        EXPECT_FLOAT_EQ(c.panel->getAnimationTime(), 0.0f);
        EXPECT_FLOAT_EQ(c.panel->getOpenScale(), 1.0f);
        EXPECT_FALSE(c.panel->isFinished());
        EXPECT_FALSE(c.panel->isFullScreen());
        EXPECT_FALSE(c.panel->backdropFileLoaded());
        EXPECT_EQ(c.panel->usesDefaultHeader(), c.defaultNames);
        EXPECT_EQ(c.panel->look().headerExport.isEmpty(), !c.defaultNames);
        EXPECT_EQ(c.panel->look().backdropFile.isEmpty(), !c.defaultNames);
        EXPECT_EQ(c.panel->look().backdropExport.isEmpty(), !c.defaultNames);
        // The overlay file has no default, so it stays empty even for the panel whose other names
        // are filled in.
        EXPECT_TRUE(c.panel->look().frameOverlayFile.isEmpty());
    }
}

// The handler is returned by reference, so comparing the two addresses shows that both calls give
// the same object.
TEST(PanelOperationsTest, TheLinkHandlerIsOneObjectThatTakesNoLink) {
    EXPECT_EQ(&getLinkHandler(), &getLinkHandler());
    EXPECT_FALSE(getLinkHandler().takesLink("game://anything"));
}

// A table 45 of three types: bands up to 10, up to 100 and any amount (frames 1, 2, 3), one band only
// (frame 9), and one without bands.
class AmountTierTest : public ::testing::Test {
protected:
    // Tables and row classes are global, so whatever an earlier test left is cleared first. The
    // row classes must be registered before createTable, which needs them to build typed rows, and
    // references are resolved once the table exists.
    void SetUp() override {
        DataTables::unloadAll();
        RowFactory::clearRegistrations();
        registerEntryRowClasses();
        // The first line names the columns and the second gives their types. A line with an empty
        // Name continues the row above it, so coins spans three lines with the bounds 10, 100 and
        // -1, where -1 means no upper bound.
        const std::string text = "Name,Id,TextKey,AmountThresholds,AmountFrames\n"
                                 "String,Int,String,Int,Int\n"
                                 "coins,7,TID_TIER_COINS,10,1\n"
                                 ",,,100,2\n"
                                 ",,,-1,3\n"
                                 "gems,8,,-1,9\n"
                                 "plain,9,,,\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table45.csv")));
        DataTables::createTable(payload->section(), 45, payload);
        DataTables::resolveReferences();
    }
    void TearDown() override { DataTables::unloadAll(); }

    // A clip of `frames` frames.
    static std::unique_ptr<MovieClip> clipOf(int frames) {
        // The frame count is part of the name, so clips of different lengths are registered side
        // by side instead of replacing one another.
        const String name = String::format("builtin/tier_test_%d.qc", frames);
        ClipFileWriter w;
        w.addShape(1, {{-4, -4, 4, 4, 255, 255, 255, 255}});
        w.addTimeline(2, {{1, "face"}}, static_cast<uint16_t>(frames));
        w.addExport("tiers", 2);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
        return instantiatePanelPart(name, String("tiers"));
    }
};

// Bounds are inclusive: for type 7 an amount of 10 still falls in the first band and gives frame
// 1, 11 goes to frame 2, and 5000 passes both bounds and lands in the open band on frame 3. Frames
// count from 0, so a five-frame clip ends on 4, which is where frame 9 is clamped. A type without
// bands or an unknown id gives frame 0.
TEST_F(AmountTierTest, TheClipStopsOnTheFrameOfTheAmountsBand) {
    ASSERT_NE(findTable45RowById(7), nullptr);
    const struct {
        int frames;
        int32_t amount;
        int32_t id;
        int frame;
    } cases[] = {
        {5, 4, 7, 1},    {5, 10, 7, 1},  {5, 11, 7, 2},  {5, 5000, 7, 3},
        {5, -1, 7, 1},   // any amount: the first band
        {5, 3, 8, 4},    // frame 9 of a five-frame clip: its last
        {5, 3, 9, 0},    // a type without bands
        {5, 3, 99, 0},   // no such type
        {1, 5000, 7, 0}, // a clip of one frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, amount " << c.amount << ", type " << c.id);
        std::unique_ptr<MovieClip> clip = clipOf(c.frames);
        ASSERT_NE(clip, nullptr);
        // Starting on the last frame means that an expected 0, 1, 2 or 3 on the five-frame clip
        // can come only from the call under test, not from where the clip happened to be.
        clip->gotoAndStop(c.frames - 1);
        showAmountTierFrame(clip.get(), c.amount, c.id);
        EXPECT_EQ(clip->getCurrentFrame(), c.frame);
        EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
    }
    showAmountTierFrame(nullptr, 1, 7); // nothing
}

// Two int columns by their stored names: a row of a table that has them reads its first line's ints; a row
// of a table without them reads 0, as does a missing row.
TEST_F(AmountTierTest, TheRowIntColumnsReadTheFirstLine) {
    const Table45Data* coins = findTable45RowById(7);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(getRowIntColumnA(coins), 7);
    EXPECT_EQ(getRowIntColumnB(coins), 10); // the first line's bound
    // This second table has an Id but no threshold column, so one row shows both a column that is
    // found and one that is missing. TearDown unloads it along with table 45.
    const std::string text = "Name,Id\nString,Int\nplain,4\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table02.csv")));
    DataTables::createTable(payload->section(), 2, payload);
    const GameData* other = DataTables::getRow(2, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(getRowIntColumnA(other), 4);
    EXPECT_EQ(getRowIntColumnB(other), 0) << "a table without the threshold column";
    EXPECT_EQ(getRowIntColumnA(nullptr), 0);
    EXPECT_EQ(getRowIntColumnB(nullptr), 0);
}

// A row's display name is its key's text (the key itself without texts); a row without a key is logged.
TEST_F(AmountTierTest, ARowsDisplayNameIsItsKeysTextAndARowWithoutOneIsLogged) {
    const Table45Data* coins = findTable45RowById(7);
    const Table45Data* gems = findTable45RowById(8);
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(gems, nullptr);
    // The capture has to exist before the first call. Its lines add up, so the zero count for
    // coins is checked before gems is asked for and logs its line.
    test::LoggedLines log;
    EXPECT_STREQ(rowDisplayName(coins).c_str(), "TID_TIER_COINS");
    EXPECT_EQ(log.holding("no display name"), 0u);
    EXPECT_TRUE(rowDisplayName(gems).isEmpty());
    EXPECT_EQ(log.holding("row 'gems' of table 45 has no display name"), 1u);
    EXPECT_TRUE(rowDisplayName(nullptr).isEmpty());
}

TEST(PanelOperationsTest, TheLevelTextsOfLevelsOneToThreeAreFilled) {
    ClipFileWriter w;
    w.addTextField(1, String("old"), {-40, -10, 40, 10});
    w.addTimeline(2, {{1, level_texts::kTextField}});
    w.addTimeline(3, {{1, level_texts::kNumberField}});
    // Some children are left out on purpose: there is no level_2_number and no plain level_3, so
    // the fill must skip names the clip lacks and still reach level_3_number. Each field starts as
    // "old", so an untouched one fails the comparison.
    w.addTimeline(4, {{2, "level_1"}, {2, "level_1_next"}, {3, "level_1_number"}, {2, "level_2"}, {3, "level_3_number"}});
    w.addExport("levels", 4);
    const std::vector<uint8_t> bytes = w.write();
    const String name("builtin/level_texts_test.qc");
    registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(name, String("levels"));
    ASSERT_NE(clip, nullptr);
    fillLevelTexts(clip.get());
    const struct {
        const char* child;
        const char* field;
        const char* text;
    } cases[] = {
        {"level_1", level_texts::kTextField, "Level 1 reached"},
        {"level_1_next", level_texts::kTextField, "Next: level 1"},
        {"level_1_number", level_texts::kNumberField, "1"},
        {"level_2", level_texts::kTextField, "Level 2 reached"},
        {"level_3_number", level_texts::kNumberField, "3"},
    };
    for (const auto& c : cases) {
        MovieClip* child = clip->findMovieClip(c.child);
        ASSERT_NE(child, nullptr) << c.child;
        ASSERT_NE(child->findTextField(c.field), nullptr) << c.child;
        EXPECT_STREQ(child->findTextField(c.field)->getText().c_str(), c.text) << c.child;
    }
    fillLevelTexts(nullptr);
}

// A progress item with fixed numbers. It shows no object, since completeness depends on the three
// counts alone.
class CountedItem final : public ProgressSource::Item {
public:
    CountedItem(int32_t count, int32_t pending, int32_t maximum) : count_(count), pending_(pending), maximum_(maximum) {}
    std::unique_ptr<DisplayObject> showIn(MovieClip&) override { return nullptr; }
    int32_t count() const override { return count_; }
    int32_t pending() const override { return pending_; }
    int32_t maximum() const override { return maximum_; }

private:
    int32_t count_, pending_, maximum_;
};

// Pending units count towards the maximum: 3 + 2 reaches 5, while 3 + 1 does not. The sources are
// tried in order and the first one present decides, so a first item that falls short is not
// rescued by a complete second one. The fallback is used when neither item is set, and it needs
// its row: a count of 9 against a maximum of 4 is still incomplete without one.
TEST(PanelOperationsTest, AProgressSourceIsCompleteWhenItsFirstItemOrItsFallbackReachesTheMaximum) {
    CountedItem reached(3, 2, 5);
    CountedItem short1(3, 1, 5);
    const struct {
        const char* what;
        ProgressSource::Item* first;
        ProgressSource::Item* second;
        bool fallbackRow;
        int32_t fallbackCount;
        bool complete;
    } cases[] = {
        {"count and pending reach the maximum", &reached, nullptr, false, 0, true},
        {"one short", &short1, nullptr, false, 0, false},
        {"the first item decides", &short1, &reached, false, 0, false},
        {"else the second", nullptr, &reached, false, 0, true},
        {"the fallback at its maximum", nullptr, nullptr, true, 4, true},
        {"the fallback below it", nullptr, nullptr, true, 3, false},
        {"nothing at all", nullptr, nullptr, false, 9, false},
    };
    for (const auto& c : cases) {
        // The source gets plain pointers to items on this test's stack, and the same items serve
        // several cases, so it must not delete them.
        ProgressSource source;
        source.items[0] = c.first;
        source.items[1] = c.second;
        source.hasFallbackRow = c.fallbackRow;
        source.fallbackCount = c.fallbackCount;
        source.fallbackMaximum = 4;
        EXPECT_EQ(source.isComplete(), c.complete) << c.what;
    }
}

class FlaggingHolder final : public ObjectListHolder {
public:
    const DisplayObject* flagged = nullptr;

protected:
    // The null check keeps a null object from matching while flagged is still null.
    bool flags(const DisplayObject* object) const override { return flagged != nullptr && object == flagged; }
};

// The holder takes ownership of added objects and hands back a pointer to use for the lookup. An
// object counts as contained when it is in the list or when the overridable flags() accepts it;
// outside is never added, so its final match comes from flags() alone.
TEST(PanelOperationsTest, AnObjectListHasAnObjectItHoldsOrItsOwnTestTakes) {
    FlaggingHolder holder;
    Sprite outside;
    EXPECT_FALSE(holder.containsOrFlag(&outside)); // empty, and its test takes nothing
    DisplayObject* first = holder.addObject(std::make_unique<Sprite>());
    DisplayObject* second = holder.addObject(std::make_unique<Sprite>());
    EXPECT_TRUE(holder.containsOrFlag(first));
    EXPECT_TRUE(holder.containsOrFlag(second));
    EXPECT_FALSE(holder.containsOrFlag(&outside));
    EXPECT_FALSE(holder.containsOrFlag(nullptr));
    holder.flagged = &outside;
    EXPECT_TRUE(holder.containsOrFlag(&outside));
}

// Frames count from 0, so six frames end at 5. Passing false pins the range to that last frame;
// passing true stores -1, which leaves the end open.
TEST(PanelOperationsTest, APlayRangeEndsOnTheLastFrameOrIsLeftOpen) {
    ClipFileWriter w;
    w.addShape(1, {{-4, -4, 4, 4, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "face"}}, 6);
    w.addExport("six", 2);
    const std::vector<uint8_t> bytes = w.write();
    const String name("builtin/play_end_test.qc");
    registerBuiltInClipFile(name, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), name)));
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(name, String("six"));
    ASSERT_NE(clip, nullptr);
    clip->setPlayToEnd(false);
    EXPECT_EQ(clip->getRangeEnd(), 5);
    clip->setPlayToEnd(true);
    EXPECT_EQ(clip->getRangeEnd(), -1);
}

} // namespace
} // namespace ql::panel_operations_test
