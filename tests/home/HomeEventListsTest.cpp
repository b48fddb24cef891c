// The home logic's listener lists: which lists a command that ran raises and what each carries, that only
// commands that succeeded raise them, and that an owner's entries go safely, also from inside a raise.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "home/DeliveryCommand.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"

namespace ql {
namespace {

using Raised = std::vector<std::pair<int, int32_t>>; // list, value

// Registers a recorder on every list.
void recordAll(HomeEventLists& lists, const void* owner, Raised& raised) {
    // Walks the list numbers from 0 up to kListCount, so a list added to the enum is recorded too
    // and an unexpected raise shows up as an extra pair. Each recorder copies its list number but
    // holds raised by reference, so raised must still exist whenever the lists are raised.
    for (int list = 0; list < HomeEventLists::kListCount; ++list) {
        lists.add(static_cast<HomeEventLists::List>(list), owner,
                  [list, &raised](const HomeEvent& event) { raised.emplace_back(list, event.value); });
    }
}

// A command of any type whose run succeeds or fails as told.
class ProbeCommand final : public Command {
public:
    // The result is handed back unchanged by execute: 0 counts as success and 1 as a refusal in
    // the tests below. The type is free to choose, so a case can stand for a command without
    // setting up what the real one needs.
    ProbeCommand(int type, int result) : type_(type), result_(result) {}
    int execute(HomeLogic&, int, int) override { return result_; }
    int getType() const override { return type_; }

private:
    int type_;
    int result_;
};

TEST(HomeEventListsTest, ACommandRaisesTheListsOfWhatItChangedWithWhatTheyCarry) {
    using L = HomeEventLists;
    // make is a plain function pointer, so the lambdas below cannot capture anything; each case
    // writes its numbers into the command itself. The expected pairs are compared in order, so
    // they also fix the sequence in which the lists are raised.
    const struct {
        const char* name;
        std::unique_ptr<Command> (*make)();
        Raised expected;
    } cases[] = {
        {"slot row 525 (slot 2)",
         [] {
             // The 2 set here comes back as the value of kSlotRowChosen, while the other two lists
             // carry 0 and -1.
             auto command = std::make_unique<SetIndexedRowCommand>();
             command->setInt(1, 2);
             return std::unique_ptr<Command>(std::move(command));
         },
         {{L::kTeamChanged, 0}, {L::kLinkedItems, -1}, {L::kSlotRowChosen, 2}}},
        {"slot rows 506", [] { return std::unique_ptr<Command>(std::make_unique<EditSlotRowsCommand>()); },
         {{L::kTeamChanged, 0}}},
        {"item grade flag 547", [] { return std::unique_ptr<Command>(std::make_unique<SetItemGradeFlagCommand>()); },
         {{L::kTeamChanged, 0}, {L::kLinkedItems, -1}}},
        {"slot item 558 (value 7)",
         [] {
             auto command = std::make_unique<ChooseSlotItemCommand>();
             command->setInt(2, 7);
             return std::unique_ptr<Command>(std::move(command));
         },
         {{L::kSlotItemChanged, 7}}},
        {"tier claim 203 (context value 5)",
         [] {
             auto command = std::make_unique<ServerTierClaimCommand>();
             // Only kTierClaimed carries this 5; kCharacterState is raised before it with 1.
             command->setInt(ServerTierClaimCommand::kContextValue, 5);
             return std::unique_ptr<Command>(std::move(command));
         },
         {{L::kCharacterState, 1}, {L::kTierClaimed, 5}}},
        {"progress flag 556",
         [] { return std::unique_ptr<Command>(std::make_unique<SetProgressFlag25Command>()); },
         {{L::kProgressFlag, 556}}},
        {"collection reward 569 (value 3)",
         [] {
             auto command = std::make_unique<ClaimCollectionRewardCommand>();
             command->setInt(1, 3);
             return std::unique_ptr<Command>(std::move(command));
         },
         {{L::kCollectionReward, 3}}},
        {"delivery", [] { return std::unique_ptr<Command>(std::make_unique<DeliveryCommand>()); },
         {{L::kCharacterState, 0}, {L::kSlotItemChanged, 0}, {L::kSlotItemChanged, 1}, {L::kValueChanged, 0}}},
        {"model 204", [] { return std::unique_ptr<Command>(std::make_unique<ProbeCommand>(204, 0)); },
         {{L::kModelReplaced, 0}}},
        {"cost target 565", [] { return std::unique_ptr<Command>(std::make_unique<ProbeCommand>(565, 0)); },
         {{L::kCostTargets, 0}}},
        {"a command no list follows (570)",
         [] { return std::unique_ptr<Command>(std::make_unique<ProbeCommand>(570, 0)); }, {}},
    };
    HomeLogic logic;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh lists for each case: recorders left from an earlier case would still write into
        // that case's raised vector, which is gone by then.
        HomeEventLists lists;
        Raised raised;
        // Serves only as a distinct address to register under; its value is never read.
        int owner = 0;
        recordAll(lists, &owner, raised);
        const std::unique_ptr<Command> command = c.make();
        // The command is not executed here: raiseFor works from the command as it was filled in,
        // so the cases need no player state or context.
        lists.raiseFor(*command, logic);
        EXPECT_EQ(raised, c.expected);
    }
}

TEST(HomeEventListsTest, OnlyACommandThatRanRaisesItsLists) {
    // Declared before the logic, which is given a plain pointer to it, so that the state is
    // destroyed after the logic.
    PlayerState state;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    logic.init(std::move(context), &state, 0);
    Raised raised;
    int owner = 0;
    recordAll(logic.events(), &owner, raised);
    // Both commands have type 212 and differ only in their result, so the result alone decides
    // whether the list is raised.
    logic.getCommandManager().add(std::make_unique<ProbeCommand>(212, 1)); // refused
    test::errorsDuring([&] { logic.tick(); });
    EXPECT_TRUE(raised.empty());
    logic.getCommandManager().add(std::make_unique<ProbeCommand>(212, 0));
    logic.tick();
    // Exactly one pair: the refused command is not raised late by the second tick.
    EXPECT_EQ(raised, (Raised{{HomeEventLists::kProgressMarked, 0}}));
}

TEST(HomeEventListsTest, AnOwnerLeavingDuringARaiseIsSkippedAndTheOthersStillRun) {
    HomeEventLists lists;
    int leaving = 0;
    int staying = 0;
    std::vector<const char*> calls;
    lists.add(HomeEventLists::kTeamChanged, &leaving, [&](const HomeEvent&) {
        calls.push_back("leaving");
        // The callback removes its own entry while it is running and then still uses its captures,
        // so the running function has to stay alive until it returns.
        lists.removeOwner(&leaving);
        // A callback may also register while the list is raised.
        lists.add(HomeEventLists::kValueChanged, &staying, [&](const HomeEvent&) { calls.push_back("added"); });
    });
    // Second in line under the same owner: it is still registered when the raise starts and must
    // be skipped once the first callback has removed the owner.
    lists.add(HomeEventLists::kTeamChanged, &leaving, [&](const HomeEvent&) { calls.push_back("leaving again"); });
    lists.add(HomeEventLists::kTeamChanged, &staying, [&](const HomeEvent&) { calls.push_back("staying"); });
    lists.add(HomeEventLists::kCostTargets, &leaving, [&](const HomeEvent&) { calls.push_back("other list"); });
    // Two entries on kTeamChanged and one on kCostTargets, so the count spans the lists.
    EXPECT_EQ(lists.countOwned(&leaving), 3);
    lists.raise(HomeEventLists::kTeamChanged);
    EXPECT_EQ(calls, (std::vector<const char*>{"leaving", "staying"}));
    EXPECT_EQ(lists.countOwned(&leaving), 0);
    EXPECT_EQ(lists.count(HomeEventLists::kTeamChanged), 1);
    calls.clear();
    // Adds nothing to calls, since removeOwner also took the entry on this list, which was not
    // being raised at the time.
    lists.raise(HomeEventLists::kCostTargets);
    lists.raise(HomeEventLists::kValueChanged);
    lists.raise(HomeEventLists::kTeamChanged);
    EXPECT_EQ(calls, (std::vector<const char*>{"added", "staying"}));
}

} // namespace
} // namespace ql
