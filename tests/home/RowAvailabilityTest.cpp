// Which rows a collection screen may offer, and the reason it gives for the others.
#include <gtest/gtest.h>

#include <memory>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/rows/Table23Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

class RowAvailabilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
    }
    void own(const char* character) {
        state_.setListValue(0, findBaseTable23Row(home_fixture::named(16, character)), 1, 0);
    }
    void addTrack(int32_t number) {
        auto entry = std::make_unique<ProgressItem>();
        entry->number = number;
        logic_.getHomeContext()->getLinkedContext()->entries.push_back(std::move(entry));
    }
    void addEvent(int32_t id, int32_t kind) {
        auto event = std::make_unique<HomeModelItem>();
        event->head = {id, kind, 0, 0, 1};
        model().events.push_back(std::move(event));
        model().eventKinds.push_back(kind);
    }
    HomeModel& model() { return *logic_.getHomeContext()->getModel(); }

    PlayerState state_;
    HomeLogic logic_;
};

// The mode decides first: unknown modes refuse, a row given as the empty choice refuses, no row and mode
// 10 always pass.
TEST_F(RowAvailabilityTest, ModesEmptyChoiceAndNoRow) {
    const GameData* archerOrder = home_fixture::named(28, "order_archer");
    const GameData* badge = home_fixture::named(76, "badge_red");
    ASSERT_NE(archerOrder, nullptr);
    ASSERT_NE(badge, nullptr);
    const struct {
        const GameData* row;
        bool empty;
        int32_t mode;
        int reason;
    } cases[] = {
        {archerOrder, false, 11, 1}, {archerOrder, false, 6, 1}, {archerOrder, false, 9, 1},
        {archerOrder, false, -1, 1}, {nullptr, true, 7, 1},      {archerOrder, true, 0, 9},
        {badge, true, 10, 9},        {nullptr, true, 0, 0},      {nullptr, false, 5, 0},
        {badge, false, 10, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logic_.getRowAvailability(c.row, c.empty, c.mode), c.reason)
            << (c.row != nullptr ? c.row->getName().c_str() : "no row") << " empty " << c.empty << " mode " << c.mode;
    }
}

// Rows of table 28: the character's base entry first (4), then what the row asks of the home (order_knight
// asks for track 1: 3), then its conditions. The model's value 6 at 1 lets every row through.
TEST_F(RowAvailabilityTest, OrderRowsNeedTheCharacterAndTheirTrack) {
    const GameData* archerOrder = home_fixture::named(28, "order_archer");
    const GameData* knightOrder = home_fixture::named(28, "order_knight");
    ASSERT_NE(knightOrder, nullptr);
    for (int32_t mode : {0, 1, 4}) {
        EXPECT_EQ(logic_.getRowAvailability(archerOrder, false, mode), 4) << mode;
        EXPECT_EQ(logic_.getRowAvailability(knightOrder, false, mode), 4) << mode;
    }
    own("archer");
    own("knight");
    EXPECT_EQ(logic_.getRowAvailability(archerOrder, false, 0), 0);
    EXPECT_EQ(logic_.getRowAvailability(knightOrder, false, 0), 3) << "no progress track yet";
    addTrack(0);
    EXPECT_EQ(logic_.getRowAvailability(knightOrder, false, 1), 3) << "track 0 is older than track 1";
    addTrack(1);
    EXPECT_EQ(logic_.getRowAvailability(knightOrder, false, 1), 0);
    EXPECT_TRUE(logic_.rowConditionsMet(knightOrder));

    PlayerState nobody; // outlives the logic, which lets go of it when destroyed
    HomeLogic fresh;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    context->getModel()->addConfigValue(6, 1);
    fresh.init(std::move(context), &nobody, 0);
    EXPECT_EQ(fresh.getRowAvailability(knightOrder, false, 0), 0);
    EXPECT_EQ(fresh.getRowAvailability(archerOrder, true, 11), 0);
}

// Rows of table 52 (mode 5): 7 without the character's base entry, 8 for an event the home does not offer.
TEST_F(RowAvailabilityTest, ChoiceRowsNeedTheCharacterAndTheirEvent) {
    const GameData* archerChoice = home_fixture::named(52, "category_archer");
    const GameData* plainChoice = home_fixture::named(52, "category_plain");
    ASSERT_NE(archerChoice, nullptr);
    EXPECT_EQ(logic_.getRowAvailability(archerChoice, false, 5), 7);
    EXPECT_EQ(logic_.getRowAvailability(plainChoice, false, 5), 0) << "no character, event -1";
    own("archer");
    EXPECT_EQ(logic_.getRowAvailability(archerChoice, false, 5), 0);

    EXPECT_FALSE(logic_.isEventIdOffered(7));
    addEvent(7, 1);
    EXPECT_TRUE(logic_.isEventIdOffered(7));
    model().events.back()->offerCount() = 0;
    EXPECT_FALSE(logic_.isEventIdOffered(7)) << "an event without offers is not offered";
}

// The row-choice command takes a row of the collection tables into the slot when the home offers it there
// (the slot is the availability's mode), and refuses it with 4 otherwise or when it is there already.
TEST_F(RowAvailabilityTest, TheRowChoiceCommandTakesACollectionRowTheHomeOffers) {
    const GameData* archer = home_fixture::named(16, "archer");
    own("archer");
    ASSERT_TRUE(state_.isInDerivedList(archer));
    const struct {
        const char* table28Or52Or76;
        int table;
        int32_t slot;
        int code;
    } cases[] = {
        {"order_archer", 28, 0, 0},   {"order_archer", 28, 1, 0},  {"order_archer", 28, 0, 4} /* already */,
        {"order_knight", 28, 0, 4},   {"category_archer", 52, 5, 0}, {"category_plain", 52, 7, 4} /* mode 7 */,
        {"badge_red", 76, 10, 0},
    };
    for (const auto& c : cases) {
        SetRowChoiceCommand assign;
        assign.setRow(0, archer);
        assign.setRow(1, home_fixture::named(c.table, c.table28Or52Or76));
        assign.setInt(3, c.slot);
        EXPECT_EQ(assign.execute(logic_, 0, 0), c.code) << c.table28Or52Or76 << " slot " << c.slot;
        if (c.code == 0) {
            EXPECT_EQ(logic_.getHomeContext()->findSlotAssignment(archer, c.slot), assign.getRow(1));
        }
    }
}

} // namespace
} // namespace ql
