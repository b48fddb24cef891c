/*
 * Drives a HomeLogic through track advances, missions commands and deliveries, checks what its
 * progress record reports, and checks the rows built from a RewardLadder. The fixture wires the
 * logic over a context whose progress is a HomeSettings and keeps two logs: the record's callbacks
 * in heard_, and the context listener's track points in the sink behind sink_. Its tests run one
 * operation and then compare these logs with the state left in the progress or in state_. The row
 * tests need no logic: they fill a ladder by hand, build rows from it and look at order, pairing,
 * marker and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "home/CombinedListRows.h"
#include "home/CommandFactory.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/ServerMissionsCommand.h"
#include "data/GameData.h"
#include "home/DeliveryRoutines.h"

namespace ql {
namespace {

// Keeps the calls in arrival order as (track, difference) pairs, calls with a difference of 0
// included, so a test can compare the whole sequence and not just the last call.
struct PointsSink final : HomeContextListener {
    std::vector<std::pair<int32_t, int32_t>> moved;
    void onTrackPointsChanged(int32_t track, int32_t difference) override { moved.emplace_back(track, difference); }
};

// One callback of the record. What a and b hold depends on the change: for kTrackAdvanced the
// track number and the points gained, for kValue4Changed the row's global id and the delivered
// amount. The defaulted equality lets whole vectors be compared at once.
struct ProgressHeard {
    ProgressChange change;
    int32_t a;
    int32_t b;
    bool operator==(const ProgressHeard&) const = default;
};

// A logic over a context with a progress and a free ladder (kind 10) for track 3 at 100, 200 and 300.
class ProgressRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        auto sink = std::make_unique<PointsSink>();
        // The raw pointer has to be taken before the move below, because the context owns the sink
        // from then on. It stays valid only while the logic keeps this context.
        sink_ = sink.get();
        context->setListener(std::move(sink));
        // Settings, model and listener are put into the context first, since ownership of it
        // passes to the logic here. state_ is handed over by address and remains the fixture's.
        logic_.init(std::move(context), &state_, 0);
        std::vector<TierRow> tiers;
        for (int32_t level = 0; level < 3; ++level) {
            TierRow tier;
            tier.kind = 10;
            tier.trackId = 3;
            // Levels count from 0 while thresholds start at 100, so level 1 is the tier at 200.
            // TierByExactThreshold relies on this pairing.
            tier.threshold = 100 * (level + 1);
            tier.level = level;
            tiers.push_back(tier);
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        // The fixture's address serves as the owner key. The callback appends to heard_, so the
        // vector shows the order of the notifications as well as their values.
        logic_.getProgressRecord().add(this, [this](ProgressChange change, int32_t a, int32_t b) {
            heard_.push_back({change, a, b});
        });
    }
    HomeSettings& progress() { return *logic_.getProgress(); }
    // Returns a reference into the item that the progress now owns, relying on addTrack placing it
    // at the end of entries. Clearing entries destroys the item, so the reference must not be used
    // after that.
    ProgressItem& addTrack(int32_t number, int32_t points) {
        auto track = std::make_unique<ProgressItem>();
        track->number = number;
        track->value = points;
        progress().addTrack(std::move(track));
        return *progress().entries.back();
    }

    // Declared before logic_, which is given its address, so it is destroyed after it. Swapping
    // the two would leave the logic with a dangling pointer during teardown.
    PlayerState state_;
    HomeLogic logic_;
    PointsSink* sink_ = nullptr;
    std::vector<ProgressHeard> heard_;
};

// A callback added during a notify must wait for the next one, and it then stands behind those
// already there. So the value 4 reaches "one" and "two", while 5 reaches "two" and then "late".
// The test uses a record of its own, which keeps the fixture's callback out of the counts.
TEST_F(ProgressRecordTest, CallbacksRunInOrderAndMayRemoveThemselves) {
    HomeProgressRecord record;
    std::vector<std::string> calls;
    // Only the addresses of these two ints matter: they are the keys under which callbacks are
    // added and removed.
    int owner1 = 0;
    int owner2 = 0;
    record.add(&owner1, [&](ProgressChange, int32_t a, int32_t) {
        calls.push_back("one " + std::to_string(a));
        // The lambda goes on using its captures after removing itself, so the record has to keep a
        // callback alive until its call has returned.
        record.removeOwner(&owner1);
        record.add(&owner1, [&](ProgressChange, int32_t, int32_t) { calls.push_back("late"); });
    });
    record.add(&owner2, [&](ProgressChange, int32_t a, int32_t) { calls.push_back("two " + std::to_string(a)); });
    record.add(&owner2, nullptr); // an empty callback is not kept
    record.notify(ProgressChange::kMissionsChanged, 4);
    record.notify(ProgressChange::kMissionsChanged, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"one 4", "two 4", "two 5", "late"}));
    // The count is of notifications by kind, not of callbacks run: two notifies count as 2
    // although they made four calls.
    EXPECT_EQ(record.count(ProgressChange::kMissionsChanged), 2);
    EXPECT_EQ(record.count(ProgressChange::kTrackAdvanced), 0);
    record.removeOwner(&owner2);
    // What remains is the "late" callback, which owner1 added from within its own call.
    EXPECT_EQ(record.listenerCount(), 1u);
    EXPECT_EQ(record.count(ProgressChange::kCount), 0) << "not a kind";
}

// The missions record replaces the progress's; the record hears whether one was premium-only, and the
// markers are then cleared.
TEST_F(ProgressRecordTest, MissionsCommandReplacesTheRecord) {
    const struct {
        const char* name;
        std::vector<bool> marks; // one mission per mark; empty with present false: no record
        bool present;
        // Argument a expected with kMissionsMarked: 1 when a mission of the new record has t2 set,
        // 0 when none has or when the command carries no record.
        int32_t heardMarked;
    } cases[] = {
        {"marked", {false, true, false}, true, 1},
        {"unmarked", {false, false}, true, 0},
        {"empty record", {}, true, 0},
        {"no record", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        progress().slotBlock = std::make_unique<SettingsSlotBlock>();
        // The old record has one mission, a size that no case expects afterwards, so a record left
        // in place would be noticed.
        progress().slotBlock->rewardSlots.push_back(std::make_unique<SettingsRewardSlot>());
        auto command = std::make_unique<ServerMissionsCommand>();
        if (c.present) {
            auto missions = std::make_unique<SettingsSlotBlock>();
            for (bool mark : c.marks) {
                auto mission = std::make_unique<SettingsRewardSlot>();
                mission->a = 7;
                mission->t2 = mark;
                missions->rewardSlots.push_back(std::move(mission));
            }
            command->setRecord(ServerMissionsCommand::kMissions, std::move(missions));
        }
        ASSERT_EQ(command->execute(logic_, 3, 0), 0);
        // Both changes are told in each case, the marked one first, even when the command has no
        // record and the progress ends up without one.
        EXPECT_EQ(heard_, (std::vector<ProgressHeard>{{ProgressChange::kMissionsMarked, c.heardMarked, 0},
                                              {ProgressChange::kMissionsChanged, 0, 0}}));
        ASSERT_EQ(progress().slotBlock != nullptr, c.present);
        if (c.present) {
            ASSERT_EQ(progress().slotBlock->rewardSlots.size(), c.marks.size());
            for (const auto& mission : progress().slotBlock->rewardSlots) {
                EXPECT_FALSE(mission->t2);
                // The 7 set on the sent missions is still there, so the clearing resets the marker
                // and not the whole mission.
                EXPECT_EQ(mission->a, 7);
            }
        }
        EXPECT_EQ(command->getRecord<SettingsSlotBlock>(ServerMissionsCommand::kMissions), nullptr)
            << "the progress owns the record now";
    }
    HomeLogic bare;
    // A HomeLogic that was never initialised has no context, and the command answers with 1
    // instead of the 0 it gives on success.
    EXPECT_EQ(ServerMissionsCommand().execute(bare, 3, 0), 1) << "without a context";
}

// The server's bytes reach the progress: the command is created by its id, read and run.
TEST_F(ProgressRecordTest, MissionsCommandFromTheWire) {
    ServerMissionsCommand sent;
    auto missions = std::make_unique<SettingsSlotBlock>();
    missions->first = 12;
    auto mission = std::make_unique<SettingsRewardSlot>();
    mission->a = 3;
    mission->t1 = true;
    // t2 has to survive the wire for the record to hear 1, yet must be false after the run. t1 is
    // set too, to show that the clearing leaves it as it was.
    mission->t2 = true;
    mission->reward = std::make_unique<RewardEntry>();
    missions->rewardSlots.push_back(std::move(mission));
    sent.setRecord(ServerMissionsCommand::kMissions, std::move(missions));
    ByteStream stream;
    CommandFactory::writeCommand(stream, sent);
    // A second stream over the written bytes begins reading at their start, whereas the first one
    // stands where writing ended.
    ByteStream reader(stream.getData(), stream.getLength());
    std::unique_ptr<Command> read = CommandFactory::getInstance().decodeCommand(reader, false, true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getType(), 220);
    EXPECT_EQ(read->execute(logic_, 3, 0), 0);
    ASSERT_NE(progress().slotBlock, nullptr);
    EXPECT_EQ(progress().slotBlock->first, 12);
    ASSERT_EQ(progress().slotBlock->rewardSlots.size(), 1u);
    EXPECT_TRUE(progress().slotBlock->rewardSlots[0]->t1);
    EXPECT_FALSE(progress().slotBlock->rewardSlots[0]->t2);
    EXPECT_EQ(progress().countMissionsWithValue(3), 1);
    EXPECT_EQ(heard_.front(), (ProgressHeard{ProgressChange::kMissionsMarked, 1, 0}));
}

// An advance moves the points to the threshold that lies the given number of steps above them.
// From 150 one step leads to 200 and gains 50; from 0 nine steps run out of tiers and stop at 300.
// Points at or past the last tier stay put, so 1000 is not pulled back to 300, and zero or
// negative steps gain nothing.
TEST_F(ProgressRecordTest, AdvanceTrackStepsToTheNextFreeTiers) {
    const struct {
        int32_t points, steps, gained, end;
    } cases[] = {
        {0, 1, 100, 100},   {0, 2, 200, 200},  {150, 1, 50, 200}, {0, 9, 300, 300},
        {300, 1, 0, 300},   {100, 0, 0, 100},  {50, -3, 0, 50},   {1000, 2, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " +" << c.steps);
        // Destroys the track of the previous case, which would otherwise stand beside the new one
        // under the same number 3.
        progress().entries.clear();
        sink_->moved.clear();
        heard_.clear();
        ProgressItem& track = addTrack(3, c.points);
        EXPECT_EQ(logic_.advanceTrack(3, c.steps), c.gained);
        EXPECT_EQ(track.value, c.end);
        // Listener and record are each told once even when the gain is 0, so a call is no proof
        // that the points moved.
        EXPECT_EQ(sink_->moved, (std::vector<std::pair<int32_t, int32_t>>{{3, c.gained}}));
        EXPECT_EQ(heard_, (std::vector<ProgressHeard>{{ProgressChange::kTrackAdvanced, 3, c.gained}}));
    }
    // Unlike a known track that gains nothing, a track the progress does not hold leads to no
    // notification.
    heard_.clear();
    EXPECT_EQ(logic_.advanceTrack(4, 1), 0) << "no such track";
    EXPECT_TRUE(heard_.empty());
}

// Two entries share the number 5 with a 7 between them. Taking 5 removes the first match, hands it
// to the caller and keeps the order of the rest, so 5, 7, 5 becomes 7, 5. A number that is not
// there gives null and leaves the list alone.
TEST_F(ProgressRecordTest, TakeNoticeTakesTheFirstWithTheId) {
    HomeContext& context = *logic_.getHomeContext();
    for (int32_t number : {5, 7, 5}) {
        auto entry = createHomeEntry(48);
        ASSERT_NE(entry, nullptr);
        entry->number = number;
        context.entries.push_back(std::move(entry));
    }
    // Points at the entry itself, not at its slot in the vector, so it still identifies the entry
    // after the removal has shifted the slots.
    HomeEntry* second = context.entries[1].get();
    std::unique_ptr<HomeEntry> taken = context.takeNotice(5);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->number, 5);
    ASSERT_EQ(context.entries.size(), 2u);
    EXPECT_EQ(context.entries[0].get(), second);
    EXPECT_EQ(context.entries[1]->number, 5);
    EXPECT_EQ(context.takeNotice(9), nullptr);
    EXPECT_EQ(context.entries.size(), 2u);
}

TEST_F(ProgressRecordTest, ClaimCommandHasTierAndTarget) {
    // This works only while neither setRow nor hasTierAndTarget reads the row; if one of them did,
    // the test would need a real one.
    const GameData* someRow = reinterpret_cast<const GameData*>(&heard_); // never read
    const struct {
        int32_t tier;
        const GameData* row;
        // Both parts are needed: a tier of 0 or more, 0 being a valid tier, and a row that is not
        // null.
        bool expected;
    } cases[] = {{0, someRow, true}, {4, someRow, true}, {-1, someRow, false}, {0, nullptr, false}};
    for (const auto& c : cases) {
        ClaimTrackTierCommand command;
        command.setInt(ClaimTrackTierCommand::kTier, c.tier);
        command.setRow(ClaimTrackTierCommand::kRow, c.row);
        EXPECT_EQ(command.hasTierAndTarget(), c.expected) << c.tier;
    }
}

// The threshold has to match exactly: 150 lies between two tiers and finds none instead of the
// nearest. Kind and track id have to match as well, so kind 9 or track 4 at 100 finds nothing
// either.
TEST_F(ProgressRecordTest, TierByExactThreshold) {
    const IndexedValueTable& tiers = logic_.getTierTable();
    const struct {
        int32_t kind, id, threshold, level; // level -1: none
    } cases[] = {{10, 3, 200, 1}, {10, 3, 100, 0}, {10, 3, 150, -1}, {10, 4, 100, -1}, {9, 3, 100, -1}};
    for (const auto& c : cases) {
        const TierRow* tier = tiers.tierWithThreshold(c.kind, c.id, c.threshold);
        EXPECT_EQ(tier != nullptr ? tier->level : -1, c.level) << c.kind << "/" << c.id << " at " << c.threshold;
    }
}

// The state adds the amounts up, 30 + 12 = 42, while the record hears each delivered amount and
// not the total. A delivery without a row tells the record nothing.
TEST_F(ProgressRecordTest, CharacterValue4DeliveryTellsTheRecord) {
    GameData character(nullptr);
    deliverCharacterValue4(logic_, &character, 30);
    deliverCharacterValue4(logic_, &character, 12);
    deliverCharacterValue4(logic_, nullptr, 5);
    EXPECT_EQ(state_.getValue4(&character), 42);
    EXPECT_EQ(heard_, (std::vector<ProgressHeard>{{ProgressChange::kValue4Changed, character.getGlobalId(), 30},
                                          {ProgressChange::kValue4Changed, character.getGlobalId(), 12}}));
}

// The head's two tiers come first and have no partner. The first step's tiers follow, paired by
// position with the second step's: 20 with 30, 21 with 31, and the third, 14, with nothing. The
// second step adds no rows of its own here, which makes 2 + 3 = 5.
TEST(CombinedListRowsTest, HeadRowsThenFirstStepPairedWithTheSecond) {
    auto tier = [](int32_t value) {
        auto made = std::make_unique<RewardLadderTier>();
        made->value = value;
        return made;
    };
    RewardLadder ladder;
    // A ladder with neither head nor steps yields no rows, so both have to be checked before they
    // are used.
    EXPECT_TRUE(buildCombinedListRows(ladder).empty());
    ladder.head = std::make_unique<RewardLadderStep>();
    ladder.head->tiers.push_back(tier(14));
    ladder.head->tiers.push_back(tier(1));
    for (int s = 0; s < 2; ++s) {
        ladder.steps.push_back(std::make_unique<RewardLadderStep>());
    }
    for (int32_t v : {20, 21, 14}) {
        ladder.steps[0]->tiers.push_back(tier(v));
    }
    ladder.steps[1]->tiers.push_back(tier(30));
    ladder.steps[1]->tiers.push_back(tier(31));
    const std::vector<CombinedListRow> rows = buildCombinedListRows(ladder);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<int32_t> values;
    std::vector<int32_t> paired;
    std::vector<bool> clip14;
    for (const CombinedListRow& row : rows) {
        values.push_back(row.getStep()->value);
        paired.push_back(row.getPairedStep() != nullptr ? row.getPairedStep()->value : -1);
        clip14.push_back(row.usesValue14Clip());
    }
    EXPECT_EQ(values, (std::vector<int32_t>{14, 1, 20, 21, 14}));
    EXPECT_EQ(paired, (std::vector<int32_t>{-1, -1, 30, 31, -1}));
    // The clip depends on the row's own value being 14, whether the row comes from the head or
    // from the first step.
    EXPECT_EQ(clip14, (std::vector<bool>{true, false, false, false, true}));
}

// The owned parts of a row say when they go, in one log.
struct LoggedPart final : CombinedListRow::Part {
    LoggedPart(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggedPart() override { log_.push_back(name_); }
    // Held by reference, so the log must outlive the parts. The test declares it outside the block
    // in which they are destroyed.
    std::vector<std::string>& log_;
    std::string name_;
};

// The lists go in the order A, B, C, each from front to back, and null elements log nothing. The
// front-to-back order matters because the C++ standard does not promise one for the elements of a
// vector.
TEST(CombinedListRowsTest, DeletingARowDeletesItsListsThenTheViewThenThePart) {
    struct Case {
        std::vector<const char*> a, b, c; // null: a null element
        bool withPart;
        std::vector<std::string> deleted;
    };
    const Case cases[] = {
        {{}, {}, {}, false, {"view"}},
        {{"a1", nullptr, "a2"}, {nullptr}, {"c1"}, true, {"a1", "a2", "c1", "view", "part"}},
        {{}, {"b1", "b2"}, {nullptr, "c1"}, false, {"b1", "b2", "c1", "view"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        {
            // The row is given this tier's address, so the tier is declared first and outlives it.
            RewardLadderTier tier;
            CombinedListRow row(&tier, nullptr);
            auto fill = [&log](std::vector<std::unique_ptr<CombinedListRow::Part>>& list,
                               const std::vector<const char*>& names) {
                for (const char* name : names) {
                    list.push_back(name != nullptr ? std::make_unique<LoggedPart>(log, name) : nullptr);
                }
            };
            fill(row.listA, c.a);
            fill(row.listB, c.b);
            fill(row.listC, c.c);
            row.choiceView = std::make_unique<LoggedPart>(log, "view");
            if (c.withPart) {
                row.part = std::make_unique<LoggedPart>(log, "part");
            }
            // Moved into a list of rows (as the builder's rows are), the parts go with the row.
            std::vector<CombinedListRow> rows;
            rows.push_back(std::move(row));
            // Moving must not destroy a part. The vector goes before the emptied row does, and
            // that row must add nothing to the log, or names would appear twice.
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(log, c.deleted);
    }
}

// The group index is the place, 0 or 1, of the current step among the first two, or -1. The marker
// goes to the row whose value is the current index plus 1, provided the done count has reached the
// index and the screen allows it.
TEST(CombinedListRowsTest, GroupIndexAndMarkerFollowTheLadder) {
    auto step = [](int32_t value, std::initializer_list<int32_t> tiers) {
        auto made = std::make_unique<RewardLadderStep>();
        made->value = value;
        for (int32_t v : tiers) {
            made->tiers.push_back(std::make_unique<RewardLadderTier>());
            made->tiers.back()->value = v;
        }
        return made;
    };
    struct Case {
        int32_t current;    // extraE: the value of the current step
        int32_t index;      // extraA: the current index
        int32_t done;       // extraD: the done count
        bool allowed;       // the screen asks for the marker
        int32_t groupIndex;
        int marked;         // the row that wants the marker, -1 for none
    };
    const Case cases[] = {
        {7, 1, 1, true, 0, 1},   // the row of value 2 (index 1 + 1), done has reached the index
        {8, 1, 3, true, 1, 1},
        {9, 1, 1, true, -1, 1},  // neither of the first two steps is current
        {7, 1, 0, true, 0, -1},  // not done far enough
        {7, 1, 1, false, 0, -1}, // the screen does not ask for it
        {7, 2, 5, true, 0, 3},   // value 3 is the first step's first tier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << "/" << c.index << "/" << c.done);
        RewardLadder ladder;
        ladder.head = step(0, {1, 2});
        // 4 stands before 3 so that value and position differ: for index 2 the marker belongs to
        // value 3 in row 3, while going by position would pick row 2.
        ladder.steps.push_back(step(7, {4, 3}));
        ladder.steps.push_back(step(8, {5, 6}));
        // This step has no tiers and adds no rows, but its value can still be the current one,
        // which is the case with group index -1.
        ladder.steps.push_back(step(9, {}));
        ladder.extraE = c.current;
        ladder.extraA = c.index;
        ladder.extraD = c.done;
        const std::vector<CombinedListRow> rows = buildCombinedListRows(ladder, c.allowed);
        ASSERT_EQ(rows.size(), 4u);
        int marked = -1;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The group index belongs to the ladder as a whole, so each row must give the same
            // answer.
            EXPECT_EQ(rows[i].getGroupIndex(), c.groupIndex);
            if (rows[i].wantsMarker(ladder)) {
                EXPECT_EQ(marked, -1) << "one row at most";
                marked = static_cast<int>(i);
            }
        }
        EXPECT_EQ(marked, c.marked);
    }
}

} // namespace
} // namespace ql
