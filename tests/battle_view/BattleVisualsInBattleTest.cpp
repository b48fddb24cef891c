/*
 * These tests play a short battle on the device and check visuals against the state they are drawn
 * from. Each loads the content's tables, enters a battle through BattleMode and steps it by fixed
 * updates of 0.05. The first test walks the objects the battle itself shows, while the other two
 * build one object and its visual by hand beside the running battle, which supplies the tick or
 * the own character. Order matters: tables are loaded before the battle is entered, and the inner
 * scope destroys the mode and visuals before the tables are unloaded.
 */
#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/OwnCharacterObject.h"
#include "battle_view/view/BattleScene.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/ObjectVisuals.h"
#include "battle/ObjectRow.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table07Data.h"
#include "files/VirtualFileSystem.h"

// The visuals of a battle played on the device, from the battle's snapshots through the shown objects: every
// character gets a character visual, every visual stands where its object is shown, and an effect that
// follows a character's visual moves with it.

namespace ql::test {
namespace {

TEST(BattleVisualsInBattle, VisualsStandWhereTheirObjectsAreShownAndEffectsFollowThem) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    const Table07Data* spark = findInTable7(String("hit_spark"), nullptr);
    ASSERT_NE(spark, nullptr);
    {
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 200));
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->visualRegistry, nullptr);
        BattleVisualRegistry& visuals = *manager->visualRegistry;
        // The mode takes the running time and the step; both advance by the same 0.05, so 400
        // frames cover at most 20 units of battle time.
        float time = 0.0f;
        int32_t framesChecked = 0;
        int32_t followedFrames = 0;
        int32_t followedId = 0;
        BattleEffect* following = nullptr;
        for (int frame = 0; frame < 400 && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            // Frames with a hidden view are skipped uncounted, so the totals after the loop cover
            // only frames whose objects were compared.
            if (manager->hideView) {
                continue;
            }
            for (const auto& object : mode.battleState->currentSet->objects) {
                const BattleVisual* visual = object->getVisual();
                ASSERT_NE(visual, nullptr);
                // The placeholder is a visual too, so the null check alone would let an object
                // pass without one of its own.
                ASSERT_NE(visual, BattleVisual::placeholder());
                // The equality works both ways: a character must have a character visual, and an
                // object of another kind must not.
                EXPECT_EQ(object->kind() == ClientBattleObject::kCharacter,
                          dynamic_cast<const CharacterVisual*>(visual) != nullptr);
                // This x is a marker, not a coordinate, so there is no place to compare. Skipping
                // here also keeps the effect below from starting on an unplaced character.
                if (object->x == ClientBattleObject::kNotPlaced) {
                    continue;
                }
                // One world unit is 300 logic units: x 600 stands at 2.0 and x 450 at 1.5, hence
                // the float division.
                EXPECT_FLOAT_EQ(visual->mainHolder().worldX(), static_cast<float>(object->x) / 300.0f);
                EXPECT_FLOAT_EQ(visual->mainHolder().worldY(), static_cast<float>(object->y) / 300.0f);
                EXPECT_FLOAT_EQ(visual->mainHolder().worldZ(), static_cast<float>(object->z) / 300.0f);
                // Runs once, for the first placed character met; later frames find the pointer
                // set.
                if (following == nullptr && object->kind() == ClientBattleObject::kCharacter) {
                    following = visuals.playedEffects().spawnLooping(spark, 0, 0, 0, false, true,
                                                                     object->getVisual(), 1);
                    // Later frames look the effect up by this id, so the pointer is never
                    // dereferenced once the effect may have ended.
                    followedId = following->value();
                }
            }
            ++framesChecked;
            // The followed character's effect stays anchored while the character is shown.
            if (BattleEffect* effect = visuals.playedEffects().find(followedId); effect != nullptr && effect->anchor()) {
                ++followedFrames;
            }
        }
        // These minimums keep the test from passing when the loop compared next to nothing, for
        // example after an early finish.
        EXPECT_GT(framesChecked, 50);
        EXPECT_GT(followedFrames, 50);
        EXPECT_GT(visuals.playedEffects().anchoredSpawns(), 0);
        mode.leave();
    }
    DataTables::unloadAll();
}

// In a running battle a timed charge's lamp runs its warning range (0 to 30) in the last 20 ticks of the
// charge, and 60 ticks later, the charge no longer near its end, goes back to its idle range (30 to 60) at
// that range's end.
TEST(BattleVisualsInBattle, AChargesLampWarnsNearItsEndAndReturnsToTheEndOfItsIdleRange) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    {
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 200));
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        const ClientBattleState* state = manager->state();
        ASSERT_NE(state, nullptr);
        DataTable* items = DataTables::getTable(18);
        const GameData* data = items != nullptr ? items->findByNameSilent(String("Mine")) : nullptr;
        ASSERT_NE(data, nullptr);
        // A copy of the row, so changing its kind leaves the loaded table as it is. The item
        // points at this local, which is declared first and therefore outlives it.
        ObjectRow chargeRow = objectRowFromData(*data);
        chargeRow.kind = 24;
        BattleScene models;
        // The lamp's node must exist before the visual is built, since the visual has already
        // picked it up when its constructor returns.
        BattleSceneNode* lamp = models.createNode(String(GameObjectType3Visual::kIndicatorModelsLeft[0]), 0, false, 0, 0, 0, 0);
        VisualScene scene{10, 8};
        BattleEffectList effects;
        ClientGameObjectType3 item(data);
        item.objectRow = &chargeRow;
        item.visibility = 10;
        item.setPosition(600, 900, 0);
        GameObjectType3Visual visual(item, &scene, &effects, &models);
        ASSERT_EQ(visual.indicatorA, lamp);
        float time = 0.0f;
        // Advances only the battle's clock. The item is not in the battle's set, so its visual
        // changes only through the direct update calls. The frame limit ends the loop even if the
        // tick stands still.
        const auto play = [&](int32_t ticks) {
            const int32_t until = state->getTick() + ticks;
            for (int frame = 0; frame < 2000 && state->getTick() < until && !mode.isFinished(); ++frame) {
                time += 0.05f;
                mode.update(time, 0.05f);
            }
        };
        play(2);
        // 10 ticks left lies within the last 20, so the next update starts the warning, from the
        // range's beginning.
        item.endTick = state->getTick() + 10;
        visual.update(item, 0.05f);
        EXPECT_FLOAT_EQ(lamp->rangeStart, 0.0f);
        EXPECT_FLOAT_EQ(lamp->rangeEnd, 30.0f);
        EXPECT_FLOAT_EQ(lamp->time, 0.0f);
        const int32_t ready = visual.indicatorAReadyTick;
        EXPECT_EQ(ready, state->getTick() + 60);
        // The end is now far away, yet the warning range must stay until the ready tick has
        // passed.
        item.endTick = state->getTick() + 100000;
        visual.update(item, 0.05f);
        EXPECT_FLOAT_EQ(lamp->rangeStart, 0.0f) << "it waits for its ready tick";
        // One tick more than the 60 of the wait: if the warning began at tick 100, ready is 160
        // and this reaches at least 161.
        play(61);
        ASSERT_GT(state->getTick(), ready);
        visual.update(item, 0.05f);
        EXPECT_FLOAT_EQ(lamp->rangeStart, 30.0f);
        EXPECT_FLOAT_EQ(lamp->rangeEnd, 60.0f);
        // The time equals the range's end, so the idle range is not played again from 30.
        EXPECT_FLOAT_EQ(lamp->time, 60.0f);
        visual.release();
        mode.leave();
    }
    DataTables::unloadAll();
}

// The local player's own shot of a row with the start-offset flag starts off by as much as the own
// character (the set's object of the state's own object id) stands from the prediction's authoritative
// point; a row without the flag, or another player's shot, starts at its object.
TEST(BattleVisualsInBattle, OnlyAFlaggedOwnShotStartsOffByThePredictionsLead) {
    registerAllDataClasses();
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    // The switch is static and shared with other tests, so its value is kept and put back at the
    // end.
    const bool prediction = OwnCharacterObject::movementPredictionEnabled;
    OwnCharacterObject::movementPredictionEnabled = true;
    {
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 200));
        ASSERT_NE(getClientBattleManager(), nullptr);
        ClientBattleState& state = *mode.battleState;
        float time = 0.0f;
        const ClientBattleObject* own = nullptr;
        for (int frame = 0; frame < 200 && own == nullptr && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            own = state.currentSet != nullptr ? state.currentSet->find(state.ownObjectId) : nullptr;
            // An own character without a place counts as not found, which keeps the loop stepping
            // until it has one.
            if (own != nullptr && own->x == ClientBattleObject::kNotPlaced) own = nullptr;
        }
        ASSERT_NE(own, nullptr);
        // The lead is own minus server: with own x 900 the server has 780, giving 120, and y gives
        // -45. Different sizes and signs would expose swapped axes or a reversed subtraction. The
        // battle is not stepped after this, so the values hold for all cases.
        state.ownCharacter.serverX = own->x - 120;
        state.ownCharacter.serverY = own->y + 45;
        DataTable* shots = DataTables::getTable(6);
        ASSERT_NE(shots, nullptr);
        const struct {
            const char* what;
            const char* row;
            bool ownShot;
            int32_t offsetX, offsetY;
        } cases[] = {
            {"a flagged own shot", "arrow", true, 120, -45},
            {"a row without the flag", "arrow_volley", true, 0, 0},
            {"another player's shot", "arrow", false, 0, 0},
        };
        VisualScene scene{10, 8};
        BattleEffectList effects;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const GameData* data = shots->findByNameSilent(String(c.row));
            ASSERT_NE(data, nullptr);
            ClientProjectileObject shot(data);
            // Any index other than the local player's makes it another player's shot.
            shot.ownerIndex = c.ownShot ? state.getLocalPlayerIndex() : state.getLocalPlayerIndex() + 1;
            shot.setPosition(600, 450, 0);
            ProjectileVisual visual(shot, &scene, &effects, nullptr);
            visual.update(shot, 0.05f);
            EXPECT_EQ(visual.startOffsetX, c.offsetX);
            EXPECT_EQ(visual.startOffsetY, c.offsetY);
            visual.release();
        }
        mode.leave();
    }
    OwnCharacterObject::movementPredictionEnabled = prediction;
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test
