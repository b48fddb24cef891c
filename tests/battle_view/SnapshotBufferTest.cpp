/*
 * Checks how ClientBattleState buffers snapshots by tick and plays them back. addSnapshot accepts
 * or refuses a message; update advances the playback clock, picks the two buffered snapshots
 * around it, has the decoder fill an object set from each and blends them into currentSet. Most
 * playback tests therefore install a decoder, add ticks 100 to 102 and call update once, which
 * puts the clock 90 % of the way from 100 to 101. The expected numbers rest on that position and
 * on a tick of 50 ms.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/BattleSnapshot.h"
#include "battle_view/state/ClientBattleState.h"
#include "net/BattleMessages.h"

namespace ql::test {
namespace {

// Leaving out the part index and count makes this a whole snapshot, the only sort addSnapshot
// accepts. The two payload bytes are mere filler: tests that need objects build them from the tick
// in their own decoder.
std::unique_ptr<Message24109> snapshotOf(int32_t tick, int32_t value4 = 0) {
    auto message = std::make_unique<Message24109>(0, tick, 0, 0, value4, false);
    message->snapshot.assign("ab", 2);
    return message;
}

std::vector<int32_t> ticksOf(const ClientBattleState& state) {
    std::vector<int32_t> ticks;
    for (int32_t i = 0; i < state.bufferedCount(); ++i) {
        ticks.push_back(state.bufferedTick(i));
    }
    return ticks;
}

// The markers are -1 because 0 carries a meaning of its own in several of these fields: outcome 0
// is a battle that is over, and own object id 0 is a decode without an own character. The current
// set exists from the start, so a listener can be attached before the first snapshot.
TEST(ClientBattleStateTest, FreshStateHasItsUnsetMarkers) {
    const ClientBattleState state;
    EXPECT_EQ(state.battleOutcome, -1);
    EXPECT_EQ(state.ownObjectId, -1);
    EXPECT_EQ(state.localPlayerIndex, -1);
    EXPECT_EQ(state.firstClockOffsetMs, -1);
    EXPECT_EQ(state.decodedEarlierTick, -1);
    EXPECT_EQ(state.decodedLaterTick, -1);
    EXPECT_EQ(state.lastSnapshotTick, -1);
    EXPECT_TRUE(state.pendingMoveTurn);
    ASSERT_NE(state.currentSet, nullptr);
    EXPECT_EQ(state.currentSet->modeValueA, 100);
}

// The ticks are added in order to a fresh state; taken holds the expected answer for each of them,
// and the other fields describe the state after the last one.
struct IntakeCase {
    const char* name;
    std::vector<int32_t> ticks;
    std::vector<bool> taken;
    std::vector<int32_t> buffered;
    int32_t missed;
    float stall;
};

// The missed count is the new tick less the previous newest, less 1: 129 after 110 gives 18, and a
// repeat gives -1. A refused snapshot leaves it alone, so 10, 12, 11 ends at 1. A distance of 20
// or more in either direction is a resynchronisation instead: the buffer keeps just the new
// snapshot, the count returns to 0 and a stall of 0.5 s begins. That is why 110 is taken after 130
// while 11 is refused after 12.
TEST(ClientBattleStateTest, BufferTakesSnapshotsInTickOrder) {
    const IntakeCase cases[] = {
        {"in order", {10, 11, 12}, {true, true, true}, {10, 11, 12}, 0, 0.0f},
        {"older than newest refused", {10, 12, 11}, {true, true, false}, {10, 12}, 1, 0.0f},
        {"repeat of newest taken", {10, 11, 11}, {true, true, true}, {10, 11, 11}, -1, 0.0f},
        {"sixth evicts the oldest", {1, 2, 3, 4, 5, 6}, {true, true, true, true, true, true}, {2, 3, 4, 5, 6}, 0, 0.0f},
        {"jump of 19 kept", {110, 129}, {true, true}, {110, 129}, 18, 0.0f},
        {"jump of 20 empties", {110, 111, 131}, {true, true, true}, {131}, 0, 0.5f},
        {"jump back of 20 empties", {130, 110}, {true, true}, {110}, 0, 0.5f},
        {"a negative tick refused", {5, -1}, {true, false}, {5}, 0, 0.0f},
        {"a tick past the range refused", {ClientBattleState::kMaxTick + 1}, {false}, {}, 0, 0.0f},
    };
    for (const IntakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClientBattleState state;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(state.addSnapshot(snapshotOf(c.ticks[i])), c.taken[i]) << "tick " << c.ticks[i];
        }
        EXPECT_EQ(ticksOf(state), c.buffered);
        EXPECT_EQ(state.missedTicks, c.missed);
        EXPECT_FLOAT_EQ(state.stallTimer, c.stall);
        EXPECT_FLOAT_EQ(state.playbackSpeed, c.stall > 0.0f ? 0.5f : 1.0f); // a resynchronisation halves it
    }
}

TEST(ClientBattleStateTest, JumpRestartsTheClockAtTheNewTick) {
    ClientBattleState state;
    ASSERT_TRUE(state.addSnapshot(snapshotOf(110)));
    ASSERT_TRUE(state.addSnapshot(snapshotOf(130)));
    // The clock is set to the new tick's own time, 130 x 50 ms = 6500 ms. The update below then
    // takes its 0.2 s off the stall of 0.5 s.
    EXPECT_EQ(state.playbackMs, 6500);
    EXPECT_EQ(state.lastSnapshotTick, 130);
    state.update(1.0f, 0.2f);
    EXPECT_FLOAT_EQ(state.stallTimer, 0.3f);
}

TEST(ClientBattleStateTest, PartsAndNullAreRefused) {
    ClientBattleState state;
    EXPECT_FALSE(state.addSnapshot(nullptr));
    // The last two arguments mark this as part 1 of 2; parts have to be joined before they get
    // here.
    EXPECT_FALSE(state.addSnapshot(std::make_unique<Message24109>(0, 4, 0, 0, 0, false, 1, 2)));
    EXPECT_EQ(state.bufferedCount(), 0);
}

TEST(ClientBattleStateTest, NewestSnapshotValuesAreKept) {
    ClientBattleState state;
    auto message = snapshotOf(3, 77);
    message->flag = true;
    ASSERT_TRUE(state.addSnapshot(std::move(message)));
    EXPECT_EQ(state.snapshotValue, 77);
    EXPECT_TRUE(state.snapshotFlag);
}

TEST(ClientBattleStateTest, PlaybackStartsWithThreeSnapshotsAndBlendsBetweenThem) {
    ClientBattleState state;
    ASSERT_TRUE(state.addSnapshot(snapshotOf(100)));
    ASSERT_TRUE(state.addSnapshot(snapshotOf(101)));
    // Two snapshots are not enough to start, so the clock offset stays unset as well.
    state.update(10.0f, 0.016f);
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.firstClockOffsetMs, -1);
    ASSERT_TRUE(state.addSnapshot(snapshotOf(102)));
    state.update(10.0f, 0.016f);
    EXPECT_TRUE(state.playing);
    // Tick 100 lies at 5000 ms, so the clock is 45 ms into a tick of 50 ms, which gives the weight
    // 900. The displayed tick is the earlier one of the pair, although the later one weighs more.
    EXPECT_EQ(state.playbackMs, 5045);
    EXPECT_EQ(state.decodedEarlierTick, 100);
    EXPECT_EQ(state.decodedLaterTick, 101);
    EXPECT_EQ(state.laterWeight(), 900);
    EXPECT_EQ(state.displayTick, 100);
    EXPECT_EQ(state.tick, 100);
    // 30 ms later the pair is 101..102; past the newest the clock starves and is pulled to the newest.
    state.update(10.03f, 0.03f);
    EXPECT_EQ(state.decodedEarlierTick, 101);
    // This step would run beyond tick 102, the newest, so the clock is held at 102 x 50 = 5100 ms
    // and playback stops until more snapshots come.
    state.update(10.2f, 0.14f);
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.playbackMs, 5100);
}

// The state takes both ids of each shown decode, 0 included (no character: it fell, or a spectator's
// view); a shown decode that fails leaves them as they were.
TEST(ClientBattleStateTest, TheShownDecodesIdsAreTakenOverZeroIncluded) {
    // What the decoder writes for a tick, and whether it then reports success. Tick 105 writes
    // zeros and fails, so ids of 0 after it would show that a failed decode had been taken over.
    struct Sent {
        int32_t own;
        int32_t controlled;
        bool reads;
    };
    // The decoder looks ticks up with at(), which throws for a missing one, so the table must
    // cover each tick added below, up to 108.
    const std::map<int32_t, Sent> sent = {
        {100, {7, 0, true}},  {101, {7, 0, true}},  {102, {0, 0, true}}, {103, {0, 2000004, true}},
        {104, {9, 0, true}},  {105, {0, 0, false}}, {106, {9, 0, true}}, {107, {9, 0, true}},
        {108, {9, 0, true}},  {109, {9, 0, true}},
    };
    ClientBattleState state;
    state.setDecoder([&sent](const Message24109& message, ObjectSet& set, bool) {
        const Sent& s = sent.at(message.tick);
        set.ownObjectId = s.own;
        set.secondObjectId = s.controlled;
        return s.reads;
    });
    for (int32_t t : {100, 101, 102}) {
        ASSERT_TRUE(state.addSnapshot(snapshotOf(t)));
    }
    state.update(10.0f, 0.016f);
    int32_t expectedOwn = -1;
    int32_t expectedControlled = 0;
    std::set<int32_t> shown;
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(state.addSnapshot(snapshotOf(102 + i)));
        state.update(10.0f + 0.05f * static_cast<float>(i), 0.05f);
        // The ids come from the earlier snapshot of the pair. The expectation moves only when that
        // decode succeeds: with 105 shown after 104, own id 9 and followed id 0 remain.
        const Sent& s = sent.at(state.decodedEarlierTick);
        if (s.reads) {
            expectedOwn = s.own;
            expectedControlled = s.controlled;
        }
        shown.insert(state.decodedEarlierTick);
        EXPECT_EQ(state.ownObjectId, expectedOwn) << state.decodedEarlierTick;
        EXPECT_EQ(state.followedObjectId, expectedControlled) << state.decodedEarlierTick;
    }
    // Without these two checks the loop could pass while the clock skipped the very ticks that
    // matter.
    EXPECT_TRUE(shown.count(102) != 0 || shown.count(103) != 0) << "a decode with no own character was shown";
    EXPECT_TRUE(shown.count(105) != 0) << "the failing decode was shown";
}

TEST(ClientBattleStateTest, DecodedObjectsAreBlendedByTheirIds) {
    ClientBattleState state;
    state.setDecoder([](const Message24109& message, ObjectSet& set, bool) {
        // Clearing first keeps one object per id even if a set that already holds objects is
        // decoded into again.
        set.objects.clear();
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = 7;
        object->x = message.tick * 100;
        object->y = 50;
        object->attachToSet(&set);
        set.objects.push_back(std::move(object));
        set.ownObjectId = 7;
        return true;
    });
    for (int32_t t : {100, 101, 102}) {
        ASSERT_TRUE(state.addSnapshot(snapshotOf(t)));
    }
    state.update(10.0f, 0.016f);
    ASSERT_EQ(state.currentSet->size(), 1);
    const ClientBattleObject* object = state.currentSet->find(7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->x, 10090); // 10100 x 0.9 + 10000 x 0.1
    EXPECT_EQ(object->y, 50);
    EXPECT_EQ(state.ownObjectId, 7);
}

TEST(ClientBattleStateTest, TheOwnCharacterFollowsTheSnapshotsWhenTheBattleMovesIt) {
    // The own character stands at (1000, 1000) in every snapshot; a move order walks the prediction away
    // from there unless the battle is moving the character itself.
    const struct {
        // Dashing uses the order up without walking. A special move and a finished battle leave it
        // pending, and the special move is also noted in the state.
        const char* what;
        bool dashing, specialMove, over;
        bool walks;               // the shown character left the snapshots' position
        bool pendingMoveKept;     // the order waits for a later frame
        bool ownSpecialMoveAfter;
    } cases[] = {
        {"walking", false, false, false, true, false, false},
        {"dashing", true, false, false, false, false, false},
        {"a special move met afresh", false, true, false, false, true, true},
        {"the battle is over", false, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.setDecoder([&c](const Message24109&, ObjectSet& set, bool) {
            set.objects.clear();
            auto own = std::make_unique<ClientCharacterObject>();
            own->id = 7;
            own->x = own->y = 1000;
            own->hitPoints = 100;
            own->speed = 720;
            own->dashing = c.dashing;
            own->specialMove = c.specialMove;
            own->attachToSet(&set);
            set.objects.push_back(std::move(own));
            // An area the battle keeps on the own character, a step behind in the snapshots.
            auto area = std::make_unique<ClientGameObjectType2>();
            area->id = 8;
            area->x = area->y = 500;
            // The link holds the own character's id, which ties the area to it.
            area->linkValue = 7;
            area->attachToSet(&set);
            set.objects.push_back(std::move(area));
            set.ownObjectId = 7;
            return true;
        });
        if (c.over) {
            // Any change from the unset -1 would do less than this value: 0 is the outcome the
            // case needs to count as over.
            state.battleOutcome = 0;
        }
        for (int32_t t : {100, 101, 102}) {
            ASSERT_TRUE(state.addSnapshot(snapshotOf(t)));
        }
        state.update(10.0f, 0.016f); // playing: the own character is placed
        // The order follows the first playing update, because the prediction needs a placed
        // character to start from. The target shares the character's y, so walking may change x
        // alone.
        state.setPendingMove(4000, 1000);
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(state.addSnapshot(snapshotOf(102 + i)));
            state.update(10.0f + 0.05f * static_cast<float>(i), 0.05f);
        }
        const ClientCharacterObject* shown = state.getLocalCharacter();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->x > 1000, c.walks) << shown->x;
        EXPECT_EQ(shown->y, 1000);
        EXPECT_EQ(state.pendingMove, c.pendingMoveKept);
        EXPECT_EQ(state.ownSpecialMove, c.ownSpecialMoveAfter);
        // The area rides on the walking prediction; otherwise it stays where the snapshots put it.
        const ClientBattleObject* area = state.currentSet->find(8);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->x > 1000, c.walks) << area->x;
        EXPECT_EQ(area->x == 500, !c.walks) << area->x;
    }
}

TEST(ClientBattleStateTest, SlotsAndShotsBlendTheirOwnWay) {
    // Two snapshots (ticks 100 and 101) shown at 90 % of the way: a slot's running time and cooldown, its
    // charge (full 1000), and a shot's direction.
    const struct {
        // At weight 900 a countdown that falls is blended (10 to 0 gives 1), one that rises takes
        // the later value, and one at 0 stays there. A charge works the other way: a rise is
        // blended, 3 to 8 giving 7.5 cut to 7, and a fall takes the later value unless the charge
        // was full. Angles take the shorter arc: 350 to 10 is 20 degrees, of which 18 are covered,
        // and 368 wraps to 8.
        const char* what;
        int32_t earlier, later; // active time, cooldown and charge alike; angles for the shot
        int32_t countdown, charge, angle;
    } cases[] = {
        {"ran out", 0, 5, 0, 4, 4},               // a charge of 0 fills toward 5
        {"rose: the later at once", 3, 8, 8, 7, 7},
        {"falling: glides", 10, 0, 1, 0, 1},      // a spent charge drops at once
        {"equal", 6, 6, 6, 6, 6},
        {"full charge stays full", 1000, 400, 460, 1000, 28}, // 280 to 40 degrees: through 0
        {"angle the short way round", 350, 10, 44, 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.setDecoder([&c](const Message24109& message, ObjectSet& set, bool) {
            // Ticks 101 and 102 both carry the later value, so only the step from 100 to 101
            // changes anything.
            const bool later = message.tick != 100;
            const int32_t value = later ? c.later : c.earlier;
            set.objects.clear();
            auto character = std::make_unique<ClientCharacterObject>();
            character->id = 5;
            character->hitPoints = 1;
            ClientAbilitySlot slot(nullptr);
            slot.valueA = slot.valueB = value;
            slot.charge = value;
            character->abilitySlots.push_back(slot);
            character->attachToSet(&set);
            set.objects.push_back(std::move(character));
            auto shot = std::make_unique<ClientProjectileObject>();
            shot->id = 6;
            shot->angle = shot->displayAngle = value;
            shot->attachToSet(&set);
            set.objects.push_back(std::move(shot));
            return true;
        });
        for (int32_t t : {100, 101, 102}) {
            ASSERT_TRUE(state.addSnapshot(snapshotOf(t)));
        }
        state.update(10.0f, 0.016f);
        // The expected values in the table hold for this weight alone.
        ASSERT_EQ(state.laterWeight(), 900);
        const ClientCharacterObject* character = asCharacter(state.currentSet->find(5));
        ASSERT_NE(character, nullptr);
        ASSERT_EQ(character->abilitySlots.size(), 1u);
        EXPECT_EQ(character->abilitySlots[0].valueA, c.countdown);
        EXPECT_EQ(character->abilitySlots[0].valueB, c.countdown);
        EXPECT_EQ(character->abilitySlots[0].charge, c.charge);
        const auto* shot = static_cast<const ClientProjectileObject*>(state.currentSet->find(6));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->displayAngle, c.angle);
    }
}

TEST(ClientBattleStateTest, AShotFiredBetweenTwoSnapshotsIsShownFromWhereItWasFired) {
    // Tick 100 has no shot; tick 101 shows it fresh at (2000, 1000), fired from (1000, 1000); tick 102
    // has it further on.
    struct Counting final : ObjectSetListener {
        int32_t added = 0;
        void objectAdded(ClientBattleObject&) override { ++added; }
    } listener;
    ClientBattleState state;
    state.currentSet->setListener(&listener);
    state.setDecoder([](const Message24109& message, ObjectSet& set, bool) {
        BattleSnapshot snapshot;
        if (message.tick >= 101) {
            ObjectRecord shot;
            shot.id = 9;
            shot.objectType = ClientBattleObject::kProjectile;
            shot.common.x = message.tick == 101 ? 2000 : 3000;
            shot.common.y = 1000;
            // Only tick 101 marks the shot as new. The mark lets the blend use the start point in
            // place of the position missing from tick 100: 1000 x 0.1 + 2000 x 0.9 = 1900.
            shot.projectile.isNew = message.tick == 101;
            shot.projectile.startX = 1000;
            shot.projectile.startY = 1000;
            snapshot.objects.push_back(shot);
        }
        set.fill(snapshot, message.tick);
        return true;
    });
    for (int32_t t : {100, 101, 102}) {
        ASSERT_TRUE(state.addSnapshot(snapshotOf(t)));
    }
    state.update(10.0f, 0.016f); // 90 % of the way from 100 to 101
    const ClientBattleObject* shot = state.currentSet->find(9);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->kind(), ClientBattleObject::kProjectile);
    EXPECT_EQ(shot->x, 1900);
    EXPECT_EQ(listener.added, 1);
    // The next pair shows the same shot, not a second one.
    ASSERT_TRUE(state.addSnapshot(snapshotOf(103)));
    state.update(10.05f, 0.05f);
    EXPECT_EQ(state.decodedEarlierTick, 101);
    // The same pointer shows that the object is kept from one pair to the next, so the listener
    // hears of no second addition. Its x is now 2000 x 0.1 + 3000 x 0.9 = 2900.
    EXPECT_EQ(state.currentSet->find(9), shot);
    EXPECT_EQ(shot->x, 2900);
    EXPECT_EQ(listener.added, 1);
    EXPECT_EQ(state.currentSet->size(), 1);
}

// Types 0 to 3 map to themselves and the values on either side give -1. A new object's position is
// INT32_MAX until something places it, while release sets it to 0. A character lives by its hit
// points; the type 3 object counts as alive without being given any.
TEST(ClientBattleObjectTest, KindsAndRelease) {
    const struct {
        int32_t type;
        int32_t kind;
    } kinds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {-1, -1}};
    for (const auto& k : kinds) {
        EXPECT_EQ(clientObjectKindOf(k.type), k.kind) << k.type;
    }
    ClientCharacterObject object;
    EXPECT_EQ(object.x, INT32_MAX);
    EXPECT_EQ(object.y, INT32_MAX);
    EXPECT_FALSE(object.isAlive());
    object.hitPoints = 5;
    EXPECT_TRUE(object.isAlive());
    object.release();
    EXPECT_EQ(object.x, 0);
    EXPECT_EQ(object.y, 0);
    EXPECT_TRUE(ClientGameObjectType3().isAlive());
}

} // namespace
} // namespace ql::test
