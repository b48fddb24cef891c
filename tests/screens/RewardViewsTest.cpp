#include "screens/rewards/RewardViews.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "app/TeamDraftPopup.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

std::unique_ptr<MovieClip> card() {
    registerTeamDraftParts(); // a clip of 13 frames labelled state_0 .. state_12, 120 x 150
    return instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kCardExport));
}

TEST(RewardViewsTest, EachBundleEntryGetsTheLayoutOfItsBundleAndPlace) {
    struct Case {
        int32_t kind, presentation, listMode;
        std::vector<int32_t> types;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {0, 0, 0, {1}, {10}},                       // one entry
        {0, 0, 0, {1, 8}, {16, 16}},                // two entries
        {0, 0, 0, {1, 8, 9}, {16, 17, 17}},         // three: the first 16, the rest 17
        {0, 0, 0, {1, 8, 9, 10}, {17, 17, 17, 17}}, // four or more: 17
        {3, 0, 0, {4}, {20}},                       // a kind-3 bundle of one type-4 entry
        {3, 0, 0, {1}, {10}},                       //   of another type: the plain single layout
        {5, 0, 0, {1, 4, 8}, {30, 30, 30}},         // kind 5: 30 for every entry
        {5, 0, 1, {1, 8}, {30, 30}},                //   also under a heading without a featured first entry
        {5, 0, 1, {1, 4}, {28, 30}},                //   the item is listed first and featured
        {0, 1, 0, {1, 8}, {2, 2}},                  // a main offer lists its entries plainly
        {0, 2, 0, {4}, {2}},
        {0, 0, 1, {3, 8, 9}, {28, 29, 29}},         // a featured first entry, fewer than 6 in the list
        {0, 0, 1, {8, 9}, {29, 29}},                // type 8 is not featured
        {0, 0, 1, {30, 1, 1, 1, 1, 1}, {28, 17, 17, 17, 17, 17}}, // six in the list: 17
        {5, 0, 1, {24, 1}, {28, 30}},               // the featured entry keeps 28 in a kind-5 bundle
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.m = c.presentation;
        for (int32_t type : c.types) {
            bundle.rewards.add(new RewardEntry(type, 1, nullptr, -1));
        }
        std::vector<int32_t> codes;
        for (int i = 0; i < bundle.rewards.count(); ++i) {
            codes.push_back(rewardLayoutCode(bundle, c.listMode, i));
        }
        EXPECT_EQ(codes, c.codes) << "kind " << c.kind << " presentation " << c.presentation << " list "
                                  << c.listMode << " entries " << c.types.size();
        std::unique_ptr<RewardBundleView> view = createRewardItemView(bundle, c.listMode);
        ASSERT_EQ(view->viewCount(), static_cast<int>(c.codes.size()));
        for (int i = 0; i < view->viewCount(); ++i) {
            EXPECT_EQ(view->viewAt(i)->mode(), c.codes[static_cast<size_t>(i)]) << "view " << i;
        }
    }
}

// A bundle listed without its popup clip lays its slots out in one row centred on the view: a short row
// stands slot against slot, a row that would cover 520 or more has its slots drawn closer until it covers
// less (at most 49 units closer).
TEST(RewardViewsTest, AListedBundlesRowIsCentredAndSqueezedBelow520) {
    for (int count : {1, 2, 5, 8}) {
        SCOPED_TRACE(count);
        RewardBundle bundle;
        for (int i = 0; i < count; ++i) {
            bundle.rewards.add(new RewardEntry(1, 1, nullptr, -1));
        }
        std::unique_ptr<RewardBundleView> view = createRewardItemView(bundle, 1);
        ASSERT_EQ(view->viewCount(), count);
        const QuadRect box = view->viewAt(0)->getBounds();
        const float width = box.right - box.left;
        ASSERT_GT(width, 0.0f);
        const float first = view->viewAt(0)->getX();
        const float last = view->viewAt(count - 1)->getX();
        EXPECT_FLOAT_EQ(first, -last) << "centred on the view";
        if (count == 1) {
            continue;
        }
        const float step = view->viewAt(1)->getX() - first;
        const float covered = last - first + width;
        if (width * static_cast<float>(count) < 520.0f) {
            EXPECT_FLOAT_EQ(step, width) << "slot against slot";
        } else if (width * static_cast<float>(count) - 49.0f * static_cast<float>(count - 1) < 520.0f) {
            EXPECT_LT(covered, 520.0f);
            EXPECT_GE(covered + static_cast<float>(count - 1), 520.0f) << "one unit wider would not fit";
        } else {
            EXPECT_FLOAT_EQ(step, width - 49.0f) << "the closest the row is drawn";
        }
    }
}

// A slot's layout name gives its layout only when it equals a known name byte for byte; any other text is
// logged once and gives -1.
TEST(RewardViewsTest, ALayoutNameGivesItsLayoutOnlyWhenItMatchesExactly) {
    struct Case {
        const char* name;
        int32_t code;
    };
    for (const Case& c : {Case{kRewardLayoutNames[0], 10}, Case{kRewardLayoutNames[1], 32},
                          Case{kRewardLayoutNames[2], 33}, Case{"Layout_single", -1}, Case{"layout_wide ", -1},
                          Case{"layout_tal", -1}, Case{"", -1}}) {
        const int before = getDebugLogCount();
        ::testing::internal::CaptureStdout();
        const int32_t code = parseRewardLayoutName(String(c.name));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code) << '"' << c.name << '"';
        EXPECT_EQ(getDebugLogCount() - before, c.code < 0 ? 1 : 0) << '"' << c.name << '"';
    }
}

} // namespace
} // namespace ql

#include "../home/HomeDataFixture.h"
#include "TestSupport.h"
#include "data/rows/Table45Data.h"

namespace ql {
namespace {

// A list of offers picks each cell's layout from its state, the entry type and the amount against the
// two limits of the type's display row (type 2 of the sample data: 1 and 2; type 1: none).
TEST(OfferListLayoutTest, TheStateTheTypeAndTheAmountPickTheCell) {
    registerAllDataClasses();
    if (findTable45RowById(2) == nullptr) { // another test may have unloaded the sample data
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    }
    ASSERT_NE(findTable45RowById(2), nullptr);
    ASSERT_EQ(findTable45RowById(2)->getAmountLimitA(), 1);
    ASSERT_EQ(findTable45RowById(2)->getAmountLimitB(), 2);
    struct Case {
        int32_t type, amount, state, second, code;
    };
    const Case cases[] = {
        {2, 5, 9, 5, 22}, {1, 5, 10, 0, 23},                  // the two list states first
        {3, 1, 0, 5, 8},  {4, 1, 0, 0, 8},  {29, 1, 0, 5, 8}, // characters, items, ...
        {37, 2, 0, 0, 6}, {37, 2, 0, 5, 5},                   // passes
        {2, 0, 0, 0, 6},  {2, 1, 0, 0, 7},  {2, 2, 0, 0, 8}, {2, 9, 0, 0, 8}, // below, from the first, the second limit
        {2, 1, 0, 5, 5},  {2, 2, 0, 5, 8},                    // compact: 6 and 7 become 5, 8 stays
        {1, 500, 0, 0, 6}, {1, 500, 0, 5, 5},                 // no positive limits
        {98, 500, 0, 0, 6}, {98, 500, 0, 5, 5},               // no display row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offerListLayoutCode(RewardEntry(c.type, c.amount, nullptr, 0), c.state, c.second), c.code)
            << "type " << c.type << " amount " << c.amount << " state " << c.state << "/" << c.second;
    }
    // A row that keeps its cells full size is not made compact.
    home_fixture::ScopedCell<bool> full(findTable45RowById(2), "Flag6", true);
    EXPECT_EQ(offerListLayoutCode(RewardEntry(2, 1, nullptr, 0), 0, 5), 7);
}

// The reward widget gets a kind per entry type, the item or table-23 row the entry names, and the detail
// row of the three types that show one; any other type gets kind 0 and is reported.
TEST(RewardWidgetSourceTest, EachShownTypeHasItsKindAndDetailRow) {
    registerAllDataClasses();
    if (DataTables::getTable(52) == nullptr) {
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    }
    const DataTable* variants = DataTables::getTable(52);
    const DataTable* items = DataTables::getTable(29);
    const DataTable* entries = DataTables::getTable(23);
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(items, nullptr);
    ASSERT_NE(entries, nullptr);
    const DataTable* orders = DataTables::getTable(28);
    const DataTable* places = DataTables::getTable(68);
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(places, nullptr);
    struct Case {
        int32_t type, kind;
        const GameData* item;
        const GameData* type5;
        const GameData* detail;
    };
    const Case cases[] = {
        {1, 7, nullptr, nullptr, nullptr},           {3, 1, nullptr, nullptr, nullptr},
        {4, 9, items->rowAt(1), nullptr, nullptr},   {5, 4, nullptr, entries->rowAt(1), nullptr},
        {9, 2, nullptr, nullptr, nullptr},           {16, 8, nullptr, nullptr, nullptr},
        {17, 12, nullptr, nullptr, nullptr},         {19, 11, nullptr, nullptr, variants->rowAt(1)},
        {25, 11, nullptr, nullptr, orders->rowAt(1)}, {35, 11, nullptr, nullptr, places->rowAt(1)},
        {38, 22, nullptr, nullptr, nullptr},         {39, 23, nullptr, nullptr, nullptr},
        {41, 24, nullptr, nullptr, nullptr},
    };
    int archer = 0;
    GameData* row = reinterpret_cast<GameData*>(&archer); // only carried over
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RewardWidgetSource source;
        EXPECT_EQ(test::errorsDuring([&] { source = rewardWidgetSource(RewardEntry(c.type, 6, row, 1)); }), 0);
        EXPECT_EQ(source.kind, c.kind);
        EXPECT_EQ(source.amount, 6);
        EXPECT_EQ(source.row, row);
        EXPECT_EQ(source.itemRow, c.item);
        EXPECT_EQ(source.type5Row, c.type5);
        EXPECT_EQ(source.detailRow, c.detail);
    }
    RewardWidgetSource unknown;
    EXPECT_EQ(test::errorsDuring([&] { unknown = rewardWidgetSource(RewardEntry(24, 1, nullptr, 1)); }), 1);
    EXPECT_EQ(unknown.kind, 0);
    EXPECT_NE(unknown.itemRow, nullptr) << "a type-24 entry still names its item";
}

// A profile entry's icon: two fixed icons by id, else the icon of the entry's game mode in the running home.
TEST(RewardProfileIconTest, TheIdAndTheEntrysModePickTheIcon) {
    EXPECT_EQ(rewardProfileIconExport(14), String("reward_icon_event"));
    EXPECT_EQ(rewardProfileIconExport(9), String("reward_icon_profile")) << "outside the home";
    HomeModel model;
    for (const auto& [id, mode] : {std::pair{9, 2}, {10, 4}, {3, 5}}) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->storedKind = mode;
        model.addProfileEntry(std::move(entry));
    }
    setCurrentHomeModel(&model);
    struct Case {
        int32_t id;
        const char* exportName;
    };
    const Case cases[] = {{14, "reward_icon_event"}, {15, "reward_icon_event"}, {4, "reward_icon_profile"},
                          {9, "reward_icon_mode_2"},  {10, "reward_icon_profile"}, // mode 4 has no icon
                          {11, "reward_icon_profile"}, {3, "reward_icon_mode_5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(rewardProfileIconExport(c.id), String(c.exportName)) << c.id;
    }
    model.addConfigValue(18, 1);
    EXPECT_EQ(rewardProfileIconExport(3), String("reward_icon_profile")) << "value 18 on";
    setCurrentHomeModel(nullptr);
}

} // namespace
} // namespace ql
