#include "battle_view/state/WatchDirector.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

namespace ql::test {
namespace {

// A watched battle with no player picked; characters of row kind 0 with 100 hit points at most.
struct Watched {
    Watched() {
        mainRow.kind = 0;
        state.viewerKind = 1;
        state.watchedPlayerIndex = -1;
        director.random = [] { return 7; };
    }
    ClientCharacterObject* add(int32_t id, int32_t owner, int32_t team, int32_t x, int32_t y, int32_t hp = 100) {
        auto object = std::make_unique<ClientCharacterObject>();
        object->id = id;
        object->ownerIndex = owner;
        object->team = team;
        object->x = x;
        object->y = y;
        object->hitPoints = hp;
        object->maxHitPoints = 100;
        object->objectRow = &mainRow;
        state.currentSet->objects.push_back(std::move(object));
        return static_cast<ClientCharacterObject*>(state.currentSet->objects.back().get());
    }
    ObjectRow mainRow;
    ClientBattleState state;
    WatchDirector director;
};

TEST(WatchDirectorTest, ASmallArenaAveragesFirstThenHopsToTheLiveliestCell) {
    Watched w;
    w.add(1, 0, 0, 300 * 3 + 150, 300 * 9 + 150);
    w.add(2, 1, 1, 300 * 4 + 150, 300 * 9 + 150);
    w.add(3, 2, 1, 300 * 3 + 150, 300 * 30 + 150); // alone at the far end
    WatchDirector::Inputs in{.columns = 21, .rows = 33, .dt = 0.016f};
    w.state.tick = 100; // the first 200 ticks: the average of all objects (the centre column of a narrow arena)
    ASSERT_EQ(w.director.direct(w.state, in), 1);
    EXPECT_FLOAT_EQ(w.director.focus[0], static_cast<float>(21 * 300 / 2) * 0.16f);
    EXPECT_FLOAT_EQ(w.director.focus[1], static_cast<float>((2850 + 2850 + 9150) / 3) * 0.12f);
    EXPECT_FLOAT_EQ(w.director.timer, 0.57f); // (7 mod 20) x 0.01 + 0.5
    w.state.tick = 300;
    in.dt = 0.3f;
    w.director.direct(w.state, in); // still waiting
    EXPECT_FLOAT_EQ(w.director.focus[1], static_cast<float>((2850 + 2850 + 9150) / 3) * 0.12f);
    w.director.direct(w.state, in); // the pair in row 9 outweighs the loner
    EXPECT_EQ(w.director.cell[1], 9);
    EXPECT_EQ(w.director.decisions, 1);
    EXPECT_FLOAT_EQ(w.director.focus[1], static_cast<float>(9 * 300 + 150) * 0.12f);
    // A reset request averages again for 4 s.
    w.director.timer = 0.0f;
    in.resetAverage = true;
    w.director.direct(w.state, in);
    EXPECT_FLOAT_EQ(w.director.focus[1], static_cast<float>((2850 + 2850 + 9150) / 3) * 0.12f);
    // An arena of fewer than 11 rows always picks cell (0, 0) once the averaging is over.
    Watched tiny;
    tiny.add(1, 0, 0, 450, 450);
    tiny.state.tick = 1000;
    tiny.director.direct(tiny.state, {.columns = 10, .rows = 10, .dt = 0.016f});
    EXPECT_EQ(tiny.director.cell[0], 0);
    EXPECT_EQ(tiny.director.cell[1], 0);
}

// Outside the main characters, a character whose row names a linked character weighs six times an
// ordinary one: one of them outweighs a pair of ordinary ones elsewhere.
TEST(WatchDirectorTest, ACharacterWithALinkedRowWeighsLikeAMainCharacter) {
    for (const bool linked : {true, false}) {
        Watched w;
        ObjectRow linkRow;
        linkRow.kind = 3;
        linkRow.linkedRow = linked;
        ObjectRow plainRow;
        plainRow.kind = 3;
        w.add(1, 0, 0, 300 * 5 + 150, 300 * 9 + 150)->objectRow = &linkRow;
        w.add(2, 1, 1, 300 * 5 + 150, 300 * 25 + 150)->objectRow = &plainRow;
        w.add(3, 2, 1, 300 * 5 + 150, 300 * 25 + 150)->objectRow = &plainRow;
        w.state.tick = 1000;
        w.director.direct(w.state, {.columns = 21, .rows = 40, .dt = 0.016f});
        EXPECT_EQ(w.director.cell[1], linked ? 9 : 25) << (linked ? "linked row" : "plain row");
    }
}

TEST(WatchDirectorTest, ALargeArenaFollowsTheCharacterInTheMostTrouble) {
    Watched w;
    WatchDirector::Inputs in{.columns = 40, .rows = 40, .dt = 0.016f};
    EXPECT_EQ(w.director.direct(w.state, in), 0); // nobody: the watched object stays as it was
    EXPECT_EQ(w.director.watchedObjectId, 0);
    ClientCharacterObject* first = w.add(1, 0, 0, 1500, 1500);
    w.add(2, 1, 1, 1800, 1500, 40); // hurt, next to the first: the first has the hurt enemy beside it
    w.add(3, 2, 0, 9000, 9000);     // alone
    in.dt = 1.1f; // the wait of 1 s for a lost (here: never chosen) character runs out
    EXPECT_EQ(w.director.direct(w.state, in), 0);
    EXPECT_EQ(w.director.directedObjectId, 1);
    EXPECT_EQ(w.director.watchedObjectId, 1);
    EXPECT_FLOAT_EQ(w.director.timer, 5.07f); // (7 mod 100) x 0.01 + 5
    // Once the wait is over a slightly better one does not take the camera (it needs 1.4 times the score).
    first->hitPoints = 35;
    in.dt = 5.1f;
    w.director.direct(w.state, in);
    EXPECT_EQ(w.director.directedObjectId, 1);
    EXPECT_EQ(w.director.decisions, 1);
    // A lost character is replaced after 1 s.
    first->hitPoints = 0;
    in.dt = 0.5f;
    w.director.direct(w.state, in);
    w.director.direct(w.state, in);
    EXPECT_EQ(w.director.directedObjectId, 1);
    w.director.direct(w.state, in);
    EXPECT_EQ(w.director.directedObjectId, 2);
    // A picked player is followed instead; so is the first main character of a training battle.
    w.state.watchedPlayerIndex = 2;
    EXPECT_EQ(w.director.direct(w.state, in), 0);
    EXPECT_EQ(w.director.watchedObjectId, 3);
    w.state.watchedPlayerIndex = -1;
    w.state.battleType = 8;
    w.director.direct(w.state, in);
    EXPECT_EQ(w.director.watchedObjectId, 1);
    // A played battle is not directed.
    w.state.viewerKind = 0;
    EXPECT_EQ(w.director.direct(w.state, in), 0);
    EXPECT_EQ(w.director.watchedObjectId, 0);
}

} // namespace
} // namespace ql::test
