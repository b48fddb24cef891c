#pragma once

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "scene3d/CombinedMesh.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"

// A test suite over the shipped sample data set, loaded once for the suite.

namespace ql::test {

class SampleDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

// The same with the binary model files loadable; the registry lets go of the loaded models after the suite.
class SampleModelDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Every suite starts from a fresh sample set, whatever an earlier test of the program left loaded;
        // merged meshes kept by an earlier test name parts of resources that are gone.
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        CharacterModelSkin::sharedMeshes().clear();
        registerAllDataClasses();
        installBinaryModelFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    }
    static void TearDownTestSuite() {
        DataTables::unloadAll();
        ResourceRegistry::instance().shutdown();
        // The characters' merged meshes name the parts of the resources just let go.
        CharacterModelSkin::sharedMeshes().clear();
    }
    // A character row of the sample data by name (null when absent).
    static CharacterData* character(const char* name) {
        return dynamic_cast<CharacterData*>(DataTables::findInTable(String(name), 16, nullptr));
    }
};

// Enters the mode with a local battle on the device of the first local game mode (seed, tick limit and the
// player steered by inputs as given) and loads it; true when the battle is ready to play.
inline bool enterLocalDeviceBattle(BattleMode& mode, int32_t seed, int32_t maxTicks, int32_t humanPlayer = -1) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = seed;
    options.maxTicks = maxTicks;
    options.humanPlayer = humanPlayer;
    mode.enter();
    return mode.createLocalBattle(options) && mode.loadUntilReady();
}

// A test over a local device battle of seed 4 (200 ticks, player 0 steered by inputs), entered and loaded for
// each test, with its battle manager and state; the mode leaves after the test.
class PlayerDeviceBattleTest : public SampleDataTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 200, 0));
        manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        state = manager->state();
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { mode.leave(); }

    // Runs the battle in frames of 0.05 s, at most maxFrames of them, until its first snapshots bring the
    // own character; the own character, or null when none came.
    ClientCharacterObject* untilOwnCharacter(int maxFrames = 100) {
        float time = 0.0f;
        for (int frame = 0; frame < maxFrames && state->getLocalCharacter() == nullptr; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        return state->getLocalCharacter();
    }

    BattleMode mode;
    ClientBattleManager* manager = nullptr;
    ClientBattleState* state = nullptr;
};

} // namespace ql::test
