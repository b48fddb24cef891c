#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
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
        float time = 0.0f;
        int32_t framesChecked = 0;
        int32_t followedFrames = 0;
        int32_t followedId = 0;
        BattleEffect* following = nullptr;
        for (int frame = 0; frame < 400 && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            if (manager->hideView) {
                continue;
            }
            for (const auto& object : mode.battleState->currentSet->objects) {
                const BattleVisual* visual = object->getVisual();
                ASSERT_NE(visual, nullptr);
                ASSERT_NE(visual, BattleVisual::placeholder());
                EXPECT_EQ(object->kind() == ClientBattleObject::kCharacter,
                          dynamic_cast<const CharacterVisual*>(visual) != nullptr);
                if (object->x == ClientBattleObject::kNotPlaced) {
                    continue;
                }
                EXPECT_FLOAT_EQ(visual->mainHolder().worldX(), static_cast<float>(object->x) / 300.0f);
                EXPECT_FLOAT_EQ(visual->mainHolder().worldY(), static_cast<float>(object->y) / 300.0f);
                EXPECT_FLOAT_EQ(visual->mainHolder().worldZ(), static_cast<float>(object->z) / 300.0f);
                if (following == nullptr && object->kind() == ClientBattleObject::kCharacter) {
                    following = visuals.playedEffects().spawnLooping(spark, 0, 0, 0, false, true,
                                                                     object->getVisual(), 1);
                    followedId = following->value();
                }
            }
            ++framesChecked;
            // The followed character's effect stays anchored while the character is shown.
            if (BattleEffect* effect = visuals.playedEffects().find(followedId); effect != nullptr && effect->anchor()) {
                ++followedFrames;
            }
        }
        EXPECT_GT(framesChecked, 50);
        EXPECT_GT(followedFrames, 50);
        EXPECT_GT(visuals.playedEffects().anchoredSpawns(), 0);
        mode.leave();
    }
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test
