#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/SoundManager.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/rows/CharacterData.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table04Data.h"
#include "files/VirtualFileSystem.h"
#include "port/audio/AudioEngine.h"

// The battle's hit effects play the shipped "hit" sound row through the sound manager and keep its entry,
// so that stopping the effects' sounds stops exactly those sounds.
namespace ql::test {
namespace {

class BattleVisualSoundsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
        ASSERT_NE(createGameAudioEngine(), nullptr);
    }
    static void TearDownTestSuite() {
        destroyGameAudioEngine();
        ResourceRegistry::instance().clearAll();
        DataTables::unloadAll();
    }
    static int channelsPlaying() {
        int n = 0;
        getAudioEngine()->system()->getChannelsPlaying(&n);
        return n;
    }
};

TEST_F(BattleVisualSoundsTest, HitEffectsPlayTheHitRowAndStopWhatTheyStarted) {
    SoundManager::instance().stopAll();
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    struct Case {
        int32_t shotState; // 0: still flying, no hit
        int effects, sounds;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {4, 2, 2}};
    for (const Case& c : cases) {
        // 60 ms between shots: the hit row's 50 ms block has run out, its 0.1 s sound has not.
        SoundManager::instance().update(0.06f);
        ClientProjectileObject shot;
        shot.state = c.shotState;
        visuals.objectRemoved(shot, 7);
        EXPECT_EQ(visuals.runningEffects(), c.effects) << c.shotState;
        EXPECT_EQ(visuals.effectSoundsPlaying(), c.sounds) << c.shotState;
        EXPECT_EQ(static_cast<int>(SoundManager::instance().entries().size()), c.sounds) << c.shotState;
        EXPECT_EQ(channelsPlaying(), c.sounds) << c.shotState;
    }
    const int32_t hitId = findInTable4(String(BattleVisualRegistry::kHitSoundRow), nullptr)->getGlobalId();
    EXPECT_EQ(SoundManager::instance().entries().front()->soundId, hitId);
    // A tile's change of kind only shows the new kind: no hit effect, no sound.
    visuals.tileKindChanged(0, 1, 1);
    EXPECT_EQ(visuals.runningEffects(), 2);
    EXPECT_EQ(channelsPlaying(), 2);

    visuals.stopEffectSounds();
    EXPECT_EQ(visuals.effectSoundsPlaying(), 0);
    EXPECT_TRUE(SoundManager::instance().entries().empty());
    EXPECT_EQ(channelsPlaying(), 0);
    EXPECT_EQ(visuals.runningEffects(), 2) << "the effects themselves run on";
}

// The controlled character's heal plays the heal sound row; a loss, and a heal of a character the viewer
// does not control, play none.
TEST_F(BattleVisualSoundsTest, TheOwnCharactersHealIsHeard) {
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    const auto* heal = findInTable4(String(CharacterVisual::kHealSoundRow), nullptr);
    ASSERT_NE(heal, nullptr);
    const struct {
        bool controlled;
        int32_t change;
        int32_t sounds;
    } cases[] = {{true, 200, 1}, {true, -200, 0}, {false, 200, 0}};
    for (const auto& c : cases) {
        SoundManager::instance().stopAll();
        ObjectSet set;
        BattleVisualRegistry visuals(set);
        ClientCharacterObject hero(archer);
        hero.id = 4;
        hero.maxHitPoints = 1000;
        hero.hitPoints = 500;
        hero.setPosition(900, 900, 0);
        visuals.objectAdded(hero);
        auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        ASSERT_NE(visual, nullptr);
        visual->isControlled = c.controlled;
        visual->update(hero, 0.05f);
        const int32_t before = CharacterVisual::activity().healSounds;
        hero.hitPoints += c.change;
        visual->update(hero, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().healSounds - before, c.sounds) << c.controlled << " " << c.change;
        int32_t healEntries = 0;
        for (const auto& entry : SoundManager::instance().entries()) healEntries += entry->soundId == heal->getGlobalId() ? 1 : 0;
        EXPECT_EQ(healEntries, c.sounds) << c.controlled << " " << c.change;
        visuals.objectRemoved(hero, hero.id);
    }
    SoundManager::instance().stopAll();
}

} // namespace
} // namespace ql::test
