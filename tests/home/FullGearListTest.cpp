// A gear list that cannot grow: the context's row groups live in an `Array`, whose growth may fail (the
// allocation is reported, never thrown); then no group can be made for a character, and each place that
// asks for one (a bought choice, the delivered choices, a claimed selection entry) gives nothing instead of
// reaching through a null group.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "TestSupport.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "home/DeliveryRoutines.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

namespace {
// While set, this thread's `new (std::nothrow) T[n]` answers null (the way every `Array` grows).
thread_local bool tArrayAllocationsFail = false;
} // namespace

// The nothrow array form as the library gives it (the throwing form, its failure made null), unless the
// thread asks for failures. The other forms are the library's, so every delete pairs with its new.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (tArrayAllocationsFail) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace ql {
namespace {

struct ArrayAllocationsFail {
    ArrayAllocationsFail() { tArrayAllocationsFail = true; }
    ~ArrayAllocationsFail() { tArrayAllocationsFail = false; }
};

struct GearChoiceListener final : HomeContextListener {
    int told = 0;
    void onChoiceAdded(const GameData*, const GameData*) override { ++told; }
    void onSelectionStored(const GameData*, const GameData*, int32_t) override { ++told; }
    void onChoiceStoredAndSelected(const GameData*, const GameData*, int32_t) override { ++told; }
    void onEntry52Applied(const GameData*, const GameData*) override { ++told; }
};

class FullGearListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto heard = std::make_unique<GearChoiceListener>();
        heard_ = heard.get();
        context->setListener(std::move(heard));
        logic_.init(std::move(context), &state_, 0);
        logic_.setTierTable(home_fixture::levelTierTable()); // the selection level is one of them
    }
    HomeContext& context() { return *logic_.getHomeContext(); }

    PlayerState state_;
    HomeLogic logic_;
    GearChoiceListener* heard_ = nullptr;
};

TEST_F(FullGearListTest, NothingAsksForAGroupTheListCannotHold) {
    const GameData* archer = home_fixture::named(16, "archer");
    const GameData* choice = home_fixture::named(62, "cached_117"); // price 20
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(choice, nullptr);
    state_.addToList(0, findBaseTable23Row(archer), 1, 0);
    const GameData* rowE = wellKnownRow(WellKnownRow::kE);
    ASSERT_NE(rowE, nullptr);
    state_.setListValue(0, rowE, 50, 0);
    auto entry = createHomeEntry(52);
    entry->number = 77;
    entry->setInt(0, archer->getGlobalId());
    entry->setInt(1, choice->getGlobalId());
    context().insertEntry(std::move(entry));

    const struct {
        const char* what;
        std::function<int()> run; // the caller's result (0 where it has none)
        int result;
    } cases[] = {
        {"a bought choice is refused before it is paid",
         [&] {
             ChooseSlotItemCommand buy;
             buy.setRow(0, archer);
             buy.setRow(1, choice);
             return buy.execute(logic_, 3, 0);
         },
         1},
        {"the delivered choices of a character", [&] { addCharacterChoices(logic_, archer, true); return 0; }, 0},
        {"the delivered gear choices", [&] { addGearChoices(logic_, archer); return 0; }, 0},
        {"a claimed selection entry", [&] { return ValueCommand(77, 0).execute(logic_, 3, 0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(context().getGearList().count(), 0);
        ASSERT_EQ(context().getGearList().capacity(), 0) << "the first group needs the list to grow";
        heard_->told = 0;
        int result = -1;
        {
            ArrayAllocationsFail failing;
            result = c.run();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(context().findRowGroup(archer, false), nullptr);
        EXPECT_EQ(heard_->told, 0) << "no choice was stored, so none is told";
        EXPECT_EQ(state_.getCount(rowE), 50) << "nothing was paid";
    }
    // With room again the same purchase keeps its choice.
    ChooseSlotItemCommand buy;
    buy.setRow(0, archer);
    buy.setRow(1, choice);
    EXPECT_EQ(buy.execute(logic_, 3, 0), 0);
    EXPECT_TRUE(context().selectionContains(archer, choice));
    EXPECT_EQ(state_.getCount(rowE), 30);
}

} // namespace
} // namespace ql
