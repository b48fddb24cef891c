#include <gtest/gtest.h>

#include <cmath>

#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/EffectPlayers.h"
#include "battle_view/view/ObjectVisuals.h"
#include "data/DataTables.h"
#include "ui/DisplayObject.h"

// The arena objects' visuals in a running battle, where they read the battle's state: the row-by-row reveal
// of game mode 12 with its elastic pop-in, the cycling model that rests in the first half of each cycle, the
// charge's timer part in its last ticks, the two-part switch and the score watcher.

namespace ql::test {
namespace {

class ItemVisualStatesTest : public PlayerDeviceBattleTest {
protected:
    static const GameData* row(const char* name) {
        DataTable* t = DataTables::getTable(18);
        return t != nullptr ? t->findByNameSilent(String(name)) : nullptr;
    }
    VisualScene scene{10, 8};
    BattleEffectList effects;
    BattleScene models;
};

// In game mode 12 an object shows once a delay that grows with its y has run out (0.5 ms a logic unit), and
// the first frame it is drawn already has the pop-in's scale: it never flashes at its full size before
// popping in. Objects on the same row show together.
TEST_F(ItemVisualStatesTest, InTheRevealModeObjectsShowRowByRowAndPopIn) {
    const GameData* data = row(GameObjectType3Visual::kHealerSettingRow); // a row with a drawn clip
    ASSERT_NE(data, nullptr);
    const ObjectRow itemRow = objectRowFromData(*data);
    state->gameMode = 12;
    const struct {
        int32_t y;
        int32_t revealFrame; // the frame (of 0.125 s, from 1) on which the delay runs out
    } objects[] = {{2000, 8}, {2000, 8}, {1000, 4}, {0, 1}};
    std::vector<std::unique_ptr<ClientGameObjectType3>> items;
    std::vector<std::unique_ptr<GameObjectType3Visual>> visuals;
    for (const auto& o : objects) {
        auto item = std::make_unique<ClientGameObjectType3>(data);
        item->objectRow = &itemRow;
        item->setPosition(600, o.y, 0);
        item->visibility = 10;
        visuals.push_back(std::make_unique<GameObjectType3Visual>(*item, &scene, &effects, &models));
        items.push_back(std::move(item));
    }
    ASSERT_NE(visuals[0]->mainHolder().content(), nullptr);
    for (int32_t frame = 1; frame <= 20; ++frame) {
        for (size_t i = 0; i < visuals.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "object " << i << ", frame " << frame);
            GameObjectType3Visual& visual = *visuals[i];
            visual.update(*items[i], 0.125f);
            const int32_t revealFrame = objects[i].revealFrame;
            EXPECT_EQ(visual.revealed, frame >= revealFrame);
            EXPECT_EQ(visual.mainHolder().isVisible(), frame > revealFrame) << "drawn from the frame after the reveal";
            // The reveal is the move reaction, once a last position has been seen (after the first frame).
            EXPECT_EQ(visual.moveEffectDone, frame >= std::max(revealFrame, 2));
            if (frame > revealFrame) {
                const float t = std::min(static_cast<float>(frame - revealFrame) * 0.125f, 1.0f);
                const float e = GameObjectType3Visual::popInScale(t);
                const Matrix2x3& m = visual.mainHolder().content()->getMatrix();
                EXPECT_NEAR(visual.popIn, t, 1e-5f);
                EXPECT_NEAR(m.a, e, 1e-4f);
                EXPECT_NEAR(m.d, 0.7f * e + 0.3f * e * e, 1e-4f);
            }
        }
    }
    for (const auto& visual : visuals) {
        EXPECT_NEAR(visual->mainHolder().content()->getMatrix().a, 1.0f, 1e-5f) << "a second after, at full size";
        visual->release();
    }
}

// Outside game mode 12 every object is revealed at once; only row kind 2 pops in.
TEST_F(ItemVisualStatesTest, OutsideTheRevealModeOnlyKindTwoPopsIn) {
    const GameData* data = row(GameObjectType3Visual::kHealerSettingRow);
    ASSERT_NE(data, nullptr);
    ObjectRow itemRow = objectRowFromData(*data);
    state->gameMode = 0;
    for (const int32_t kind : {2, 32}) {
        SCOPED_TRACE(kind);
        itemRow.kind = kind;
        ClientGameObjectType3 item(data);
        item.objectRow = &itemRow;
        item.setPosition(600, 2000, 0);
        item.visibility = 10;
        GameObjectType3Visual visual(item, &scene, &effects, &models);
        visual.update(item, 0.125f);
        EXPECT_TRUE(visual.revealed);
        EXPECT_TRUE(visual.mainHolder().isVisible());
        EXPECT_NEAR(visual.popIn, kind == 2 ? 0.125f : -1.0f, 1e-6f);
        visual.release();
    }
}

// A cycling model (kind 5) rests at its start for the first half of each cycle between the object's cycle
// start and end ticks, shifted by a twentieth of the cycle, and runs once through its duration in the second.
TEST_F(ItemVisualStatesTest, ACyclingModelRestsThenRunsOnceThroughEachCycle) {
    const GameData* data = row("Totem"); // a model (prop)
    ASSERT_NE(data, nullptr);
    ObjectRow cycleRow = objectRowFromData(*data);
    cycleRow.kind = 5;
    ClientGameObjectType3 item(data);
    item.objectRow = &cycleRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_NE(visual.model, nullptr);
    const float d = visual.model->duration;
    ASSERT_GT(d, 0.0f);
    item.startTick = 1000;
    item.endTick = 1100;
    const struct {
        int32_t tick;
        float time; // as a share of the model's duration
    } cases[] = {{1005, 0.0f},   {1040, 0.0f},  {1055, 0.0f}, {1080, 0.5f}, {1100, 0.9f},
                 {1103, 0.96f},  {1180, 0.5f},  {995, 0.8f},  {1104, 0.98f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        state->tick = c.tick;
        visual.update(item, 0.016f);
        EXPECT_NEAR(visual.model->time, c.time * d, 1e-3f * d);
    }
    // Without a cycle end the model stops at its start.
    item.endTick = 0;
    state->tick = 1080;
    visual.update(item, 0.016f);
    EXPECT_FLOAT_EQ(visual.model->time, visual.model->rangeStart);
    EXPECT_FALSE(visual.model->playing);
    visual.release();
}

// A timed charge (kind 24) shows its part of the arena's timer model in its last 40 ticks, with the warning
// sound once, and hides it again 80 ticks later; a new charge arms the warning again.
TEST_F(ItemVisualStatesTest, AChargeShowsItsTimerPartInItsLastTicksAndHidesItLater) {
    const GameData* data = row("Mine");
    ASSERT_NE(data, nullptr);
    ObjectRow chargeRow = objectRowFromData(*data);
    chargeRow.kind = 24;
    BattleSceneNode* timer = models.createNode(String(GameObjectType3Visual::kTimerModel), 0, false, 0, 0, 0, 0);
    ClientGameObjectType3 item(data);
    item.objectRow = &chargeRow;
    item.setPosition(600, 900, 0);
    item.visibility = 10;
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_EQ(visual.timerClip, timer);
    const String part = visual.timerClipPart;
    ASSERT_FALSE(part.isEmpty());
    EXPECT_FALSE(timer->isPartVisible(part));
    item.endTick = 500;
    const struct {
        int32_t tick;
        bool shown, warned;
    } steps[] = {{400, false, false}, {460, false, false}, {461, true, true},  {500, true, true},
                 {541, true, true},   {542, false, true},  {600, false, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tick);
        state->tick = s.tick;
        visual.update(item, 0.016f);
        EXPECT_EQ(timer->isPartVisible(part), s.shown);
        EXPECT_EQ(visual.finalWarningDone, s.warned);
    }
    item.endTick = 2000;
    visual.update(item, 0.016f);
    EXPECT_FALSE(visual.finalWarningDone) << "outside the last 40 ticks the warning is armed again";
    visual.release();
}

// A two-part switch (kind 35) shows both parts on its first frame; then part 0 shows in state 3 and part 1
// in every other state.
TEST_F(ItemVisualStatesTest, ASwitchShowsBothPartsFirstThenThePartOfItsState) {
    const GameData* data = row("Totem");
    ASSERT_NE(data, nullptr);
    ObjectRow switchRow = objectRowFromData(*data);
    switchRow.kind = 35;
    ClientGameObjectType3 item(data);
    item.objectRow = &switchRow;
    item.setPosition(600, 900, 0);
    GameObjectType3Visual visual(item, &scene, &effects, &models);
    ASSERT_NE(visual.model, nullptr);
    const String on(GameObjectType3Visual::kSwitchPartOn), off(GameObjectType3Visual::kSwitchPartOff);
    const struct {
        int32_t state;
        bool on, off;
    } frames[] = {{3, true, true}, {3, true, false}, {0, false, true}, {1, false, true}, {3, true, false}};
    for (const auto& f : frames) {
        item.state = f.state;
        visual.update(item, 0.016f);
        EXPECT_EQ(visual.model->isPartVisible(on), f.on) << f.state;
        EXPECT_EQ(visual.model->isPartVisible(off), f.off) << f.state;
    }
    visual.release();
}

// A score watcher (kind 34) faces its team's way and plays its model from the start each time the other
// team's score changes; its own team's score and an unchanged score leave it alone, as does the first score
// it sees.
TEST_F(ItemVisualStatesTest, AScoreWatcherPlaysWhenTheOtherTeamScores) {
    const GameData* data = row("Totem");
    ASSERT_NE(data, nullptr);
    ObjectRow watcherRow = objectRowFromData(*data);
    watcherRow.kind = 34;
    state->slotCount = 1;
    state->teamCounters[0] = {0};
    state->teamCounters[1] = {4};
    const bool mirrored = BattleEffect::isViewMirrored();
    for (const int32_t team : {0, 1}) {
        SCOPED_TRACE(team);
        ClientGameObjectType3 item(data);
        item.objectRow = &watcherRow;
        item.team = team;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &effects, &models);
        ASSERT_NE(visual.model, nullptr);
        const float facing = (team == static_cast<int32_t>(mirrored) ? 90.0f : -90.0f) + (mirrored ? 180.0f : 0.0f);
        EXPECT_FLOAT_EQ(visual.model->angle, facing);
        EXPECT_FALSE(visual.model->looping);
        const int32_t other = team ^ 1;
        const struct {
            int32_t own, others;
            bool plays;
        } frames[] = {{0, 4, false}, {0, 4, false}, {3, 4, false}, {3, 5, true}, {3, 5, false}, {3, 2, true}};
        for (const auto& f : frames) {
            state->teamCounters[team] = {f.own};
            state->teamCounters[other] = {f.others};
            visual.model->playing = false;
            visual.model->time = 7.0f;
            visual.update(item, 0.016f);
            EXPECT_EQ(visual.model->playing, f.plays) << f.own << " to " << f.others;
            EXPECT_FLOAT_EQ(visual.model->time, f.plays ? visual.model->rangeStart : 7.0f);
            EXPECT_EQ(visual.counterValue, f.others);
        }
        visual.release();
    }
}

} // namespace
} // namespace ql::test
