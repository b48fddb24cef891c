#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/ModeManager.h"
#include "app/SoundManager.h"
#include "battle/LocalBattle.h"
#include "battle_view/model/CharacterTextureLoads.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleResources.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table12Data.h"
#include "data/rows/Table17Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table29Data.h"
#include "files/ContentBatch.h"
#include "files/ResourceReloader.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

// The files a battle queues before it is shown, against the shipped data set: the archer names the sound
// row "hit" and the effect "spawn_glow", whose child plays the sound row "click"; both rows name
// sounds/click.wav.

namespace ql::test {
namespace {

class BattleResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerSoundFileKind();
        registerClipFileKind();
        installBinaryModelFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        const DataSetSummary summary = loadDataSet(String(sourcePath("content").c_str()), 0);
        ASSERT_TRUE(summary.ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

std::vector<std::string> pathsOf(const ResourceLoadBatch& batch) {
    std::vector<std::string> out;
    for (const ResourcePathRecord& record : batch.getPaths()) {
        out.push_back(record.path);
    }
    return out;
}

TEST_F(BattleResourcesTest, CharacterFilesOnceWithTheEnemyFlag) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    for (const bool enemy : {false, true}) {
        ResourceLoadBatch batch;
        // The sound row and the effect's child sound name one file: it is queued once; the hit spark's
        // sprite brings its clip file; then the model file of the archer's own appearance and its still clip.
        EXPECT_EQ(queueCharacterRow(batch, archer, enemy), 4);
        ASSERT_EQ(pathsOf(batch), (std::vector<std::string>{"sounds/click.wav", "ui/battle.qc", "models/character.qlm",
                                                            "clips/loading.clip"}));
        for (const ResourcePathRecord& record : batch.getPaths()) {
            EXPECT_EQ(record.flags, enemy ? battle_resources::kEnemyPathFlag : 0) << record.path;
        }
        // A second player with the same character adds nothing new.
        EXPECT_EQ(queueCharacterRow(batch, archer, !enemy), 0);
        EXPECT_EQ(batch.getPathCount(), 4);
    }
    ResourceLoadBatch empty;
    EXPECT_EQ(queueCharacterRow(empty, nullptr, true), 0);
}

TEST_F(BattleResourcesTest, ACharacterRowQueuesItsOwnTextureForItsSide) {
    // The knight's row wears the checker texture on the local side and the mask texture on the other.
    const CharacterData* knight = DataTables::findInTableAs<CharacterData>(String("knight"), 16, nullptr);
    ASSERT_NE(knight, nullptr);
    const struct {
        bool enemy;
        const char* queued;
        const char* notQueued;
    } cases[] = {{false, "textures/checker.png", "textures/hero-mask.png"},
                 {true, "textures/hero-mask.png", "textures/checker.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enemy ? "other team" : "own team");
        ResourceLoadBatch batch;
        const int added = queueCharacterRow(batch, knight, c.enemy);
        EXPECT_EQ(added, batch.getPathCount());
        EXPECT_TRUE(batch.contains(c.queued));
        EXPECT_FALSE(batch.contains(c.notQueued));
        // Queued again by the texture loader itself: the batch has it.
        EXPECT_FALSE(queueTextureLoad(batch, String(c.queued)));
    }
    ResourceLoadBatch batch;
    EXPECT_FALSE(queueTextureLoad(batch, String()));
    EXPECT_EQ(batch.getPathCount(), 0);
    EXPECT_TRUE(queueTextureLoad(batch, String("textures/hero.png")));
    EXPECT_EQ(pathsOf(batch), std::vector<std::string>{"textures/hero.png"});
    // A row without texture columns of its own (the archer) queues none.
    EXPECT_EQ(queueRowTextures(batch, DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr), true), 0);
}

// The ranger skin names textures of its own: a player wearing it queues them with the character, the own
// team's pair (Text1, Text3) or the other team's (Text2, Text4) marked as the enemy's; the character's own
// look names none.
TEST_F(BattleResourcesTest, AChosenSkinsTexturesAreQueuedForTheWearersSide) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    const auto* ranger = DataTables::findInTableAs<Table29Data>(String("archer_ranger"), 29, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(ranger, nullptr);
    const std::vector<std::string> own = {"textures/hero.png", "textures/checker.png"};
    const std::vector<std::string> other = {"textures/hero-mask.png", "textures/solid.ktx"};
    const struct {
        const char* what;
        bool enemy;
        const Table29Data* skin;
        const std::vector<std::string>* queued; // null: none of the four
    } cases[] = {
        {"worn on the own team", false, ranger, &own},
        {"worn on the other team", true, ranger, &other},
        {"no skin", false, nullptr, nullptr},
        {"the character's own look", true, archer->getDefaultAppearance(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceLoadBatch batch;
        queueCharacterRow(batch, archer, c.enemy, c.skin);
        for (const std::vector<std::string>* pair : {&own, &other}) {
            for (const std::string& path : *pair) EXPECT_EQ(batch.contains(path), pair == c.queued) << path;
        }
        for (const ResourcePathRecord& record : batch.getPaths()) {
            EXPECT_EQ(record.flags, c.enemy ? battle_resources::kEnemyPathFlag : 0) << record.path;
        }
    }
}

// An appearance's textures are queued under the path the device loads them by: the high-resolution file
// where the content update uses that variant and has the file, else the name itself.
TEST_F(BattleResourcesTest, AnAppearancesTexturesAreQueuedUnderTheirMappedPath) {
    const auto* ranger = DataTables::findInTableAs<Table29Data>(String("archer_ranger"), 29, nullptr);
    ASSERT_NE(ranger, nullptr);
    TempDir documents;
    createDirectory(documents.file("textures"));
    ASSERT_TRUE(writeFile(documents.file("textures/hero_hd.png"), "x"));
    overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(documents.path().c_str()));
    const struct {
        const char* what;
        bool variantInUse;
        std::vector<std::string> textures;
    } cases[] = {
        {"the variant in use: the file that has one maps", true, {"textures/hero_hd.png", "textures/checker.png"}},
        {"the variant not in use", false, {"textures/hero.png", "textures/checker.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentUpdateOptions options;
        const bool inUse = c.variantInUse;
        options.variantOption = [inUse] { return inUse; };
        ResourceReloader::create()->setOptions(options);
        ResourceLoadBatch batch;
        preloadAppearance(batch, ranger, false);
        std::vector<std::string> textures;
        for (const std::string& path : pathsOf(batch)) {
            if (path.rfind("textures/", 0) == 0) textures.push_back(path);
        }
        EXPECT_EQ(textures, c.textures);
        ResourceReloader::destroyInstance();
    }
    overrideStandardDirectory(StandardDirectoryKind::kDocuments, String());
}

// A player entry's character row: its own current character, else the one its setup record names, else
// the row of the player's main character in the shown set, else that object's battle row's data.
TEST_F(BattleResourcesTest, APlayerEntrysCharacterRowFallsBackToItsCharacterObject) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    const auto* knight = DataTables::findInTableAs<CharacterData>(String("knight"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    ObjectRow knightRow;
    knightRow.data = knight;
    const struct {
        const char* what;
        const GameData* entryRow;  // the entry's current character (one loadout)
        const GameData* recordRow; // the setup record's character
        int32_t objectOwner;       // the main character's owner (-1: no object)
        const GameData* objectRow;
        const ObjectRow* objectBattleRow;
        const GameData* expected;
    } cases[] = {
        {"the entry's own", archer, knight, 0, knight, nullptr, archer},
        {"the setup record's", nullptr, knight, 0, archer, nullptr, knight},
        {"the character object's", nullptr, nullptr, 0, archer, &knightRow, archer},
        {"the object's battle row", nullptr, nullptr, 0, nullptr, &knightRow, knight},
        {"another player's object", nullptr, nullptr, 1, archer, nullptr, nullptr},
        {"nothing known", nullptr, nullptr, -1, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.resetPlayers(1);
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = 0;
        if (c.entryRow != nullptr) {
            entry->characterRows.push_back(c.entryRow);
        }
        if (c.recordRow != nullptr) {
            entry->selectedRecord.characterRow = c.recordRow;
            entry->selectedRecordSent = true;
        }
        state.appendPlayer(std::move(entry));
        state.currentSet = std::make_unique<ObjectSet>();
        if (c.objectOwner >= 0) {
            auto object = std::make_unique<ClientCharacterObject>();
            object->id = 1;
            object->ownerIndex = c.objectOwner;
            object->row = c.objectRow;
            object->objectRow = c.objectBattleRow;
            state.currentSet->objects.push_back(std::move(object));
        }
        ASSERT_NE(state.player(0), nullptr);
        EXPECT_EQ(playerEntryCharacterRow(state, *state.player(0)), c.expected);
    }
}

// Without a battle on the device or an arena, the battle state's entries still queue their characters,
// the other team's marked so; a map queues no tiles when none is known.
TEST_F(BattleResourcesTest, TheBattleStatesEntriesQueueTheirCharactersWithoutAnArena) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    for (const int32_t localTeam : {0, 1}) {
        SCOPED_TRACE(localTeam);
        ClientBattleState state;
        state.resetPlayers(2);
        state.localTeam = localTeam;
        for (int32_t i = 0; i < 2; ++i) {
            auto entry = std::make_unique<BattlePlayerEntry>();
            entry->index = i;
            entry->team = 0; // both of team 0, sharing the archer
            entry->selectedRecord.characterRow = archer;
            entry->selectedRecordSent = true;
            state.appendPlayer(std::move(entry));
        }
        ResourceLoadBatch batch;
        EXPECT_EQ(queueBattleContent(batch, state, nullptr, String()), 4) << "the shared row once";
        ASSERT_EQ(pathsOf(batch), (std::vector<std::string>{"sounds/click.wav", "ui/battle.qc", "models/character.qlm",
                                                            "clips/loading.clip"}));
        for (const ResourcePathRecord& record : batch.getPaths()) {
            EXPECT_EQ(record.flags, localTeam == 0 ? 0 : battle_resources::kEnemyPathFlag) << record.path;
        }
    }
}

TEST_F(BattleResourcesTest, TileRowsByThemeThenByName) {
    // "glow" exists without files; "spawn_glow" plays a sound and nests the hit spark, whose sprite names the
    // battle screen's clip file.
    const struct {
        const char* theme;
        const char* name;
        int added;
    } cases[] = {
        {"", "spawn_glow", 2},        // the row by its name
        {"winter_", "spawn_glow", 2}, // no themed row: the plain one
        {"spawn_", "glow", 2},        // the themed row wins over the plain "glow"
        {"", "glow", 0},              // the plain row: no files
        {"", "no_such_effect", 0},    // no row: nothing
        {"", "", 0},                  // no name: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.theme) + "|" + c.name);
        ResourceLoadBatch batch;
        EXPECT_EQ(queueTileRow(batch, String(c.theme), String(c.name)), c.added);
        EXPECT_EQ(batch.getPathCount(), c.added);
    }
    // Two tiles naming the same row: the batch keeps one path.
    ResourceLoadBatch shared;
    EXPECT_EQ(queueTileRow(shared, String(), String("spawn_glow")), 2);
    EXPECT_EQ(queueTileRow(shared, String("spawn_"), String("glow")), 0);
}

TEST_F(BattleResourcesTest, AnEffectFollowsItsSubEffectsToAnyDepthAndARowThatContainsItselfEnds) {
    auto* glow = DataTables::findInTableAs<Table07Data>(String("spawn_glow"), 7, nullptr);
    ASSERT_NE(glow, nullptr);
    // Six rows deep down to the spawn glow (whose child plays the click and whose nested hit spark shows a
    // sprite of the battle screen's clip file); the first row also contains itself.
    constexpr int kDepth = 6;
    std::vector<std::unique_ptr<Table07Data>> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(std::make_unique<Table07Data>(nullptr));
    }
    auto addChild = [](Table07Data& row, Table07Data* child) {
        row.childLayers.add(0);
        row.childSounds.add(nullptr, false);
        row.childEffects.add(child, true);
    };
    addChild(*chain[0], chain[0].get());
    for (int i = 0; i < kDepth; ++i) {
        addChild(*chain[static_cast<size_t>(i)], i + 1 < kDepth ? chain[static_cast<size_t>(i + 1)].get() : glow);
    }
    ResourceLoadBatch batch;
    EXPECT_EQ(preloadEffect(batch, chain[0].get()), 2);
    const std::vector<std::string> paths = pathsOf(batch);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0].find("click"), std::string::npos);
    EXPECT_EQ(paths[1], "ui/battle.qc");
    // A row that is its own only entry: nothing to queue, and the walk ends.
    Table07Data self(nullptr);
    addChild(self, &self);
    ResourceLoadBatch none;
    EXPECT_EQ(preloadEffect(none, &self), 0);
    EXPECT_EQ(preloadEffect(none, nullptr), 0);
}

TEST_F(BattleResourcesTest, AMusicRowQueuesItsTrackFilesAsMusicAndTheBattleMusicSkipsWhatIsMissing) {
    // "theme" has one track; cached_059 is a music row without a track file.
    const Table12Data* theme = findInTable12(String("theme"), nullptr);
    const Table12Data* silent = findInTable12(String("cached_059"), nullptr);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(silent, nullptr);
    const struct {
        const Table12Data* row;
        std::vector<std::string> paths;
    } cases[] = {{theme, {"sounds/theme.ogg"}}, {silent, {}}, {nullptr, {}}};
    for (const auto& c : cases) {
        ResourceLoadBatch batch;
        EXPECT_EQ(preloadTable12Row(batch, c.row, battle_resources::kEnemyPathFlag), static_cast<int>(c.paths.size()));
        ASSERT_EQ(pathsOf(batch), c.paths);
        for (const ResourcePathRecord& record : batch.getPaths()) {
            EXPECT_EQ(record.options[0], battle_resources::kMusicTrackOption);
            EXPECT_EQ(record.flags, battle_resources::kEnemyPathFlag);
        }
    }
    // Of the screen's named music rows the shipped data has the overtime music alone, on the theme's track: the
    // location's music and it queue that file once; a location row that is not a music row adds nothing of
    // its own, the overtime row still queues its track.
    ResourceLoadBatch batch;
    EXPECT_EQ(preloadBattleMusic(batch, theme), 1);
    EXPECT_EQ(preloadBattleMusic(batch, theme), 0);
    EXPECT_EQ(pathsOf(batch), (std::vector<std::string>{"sounds/theme.ogg"}));
    ResourceLoadBatch other;
    EXPECT_EQ(preloadBattleMusic(other, DataTables::findInTable4(String("click"))), 1);
    EXPECT_EQ(preloadBattleMusic(other, nullptr), 0);
    EXPECT_EQ(pathsOf(other), (std::vector<std::string>{"sounds/theme.ogg"}));
}

// The rows of the shipped data that every battle plays by name: the screen's nine sound rows, the countdown's
// sixteen voices, the two effect rows and the super meter's sound.
constexpr int32_t kRowsPlayedByName = 9 + 16 + 2 + 1;

// The super meter's sound is a row of its own beside the screen's nine sound rows: found and its file queued
// with them.
TEST_F(BattleResourcesTest, TheSuperMetersSoundIsQueuedBesideTheNineNamedSoundRows) {
    ASSERT_EQ(std::size(battle_resources::kCommonSoundRows), 9u);
    const Table04Data* ready = findInTable4(String(battle_resources::kSuperReadySoundRow), nullptr);
    ASSERT_NE(ready, nullptr);
    for (const char* name : battle_resources::kCommonSoundRows) {
        const Table04Data* row = findInTable4(String(name), nullptr);
        EXPECT_NE(row, nullptr) << name;
        EXPECT_NE(row, ready) << name;
    }
    ResourceLoadBatch batch;
    int32_t found = -1;
    preloadBattleCommon(batch, &found);
    EXPECT_EQ(found, kRowsPlayedByName);
    EXPECT_TRUE(batch.contains(std::string(ready->getFile(0).view())));
}

TEST_F(BattleResourcesTest, TheModeBeingLoadedAddsTheMusicItsRowNames) {
    // The duel's row (mode 0) names the theme as its music, and so does the knockout's (mode 20, the row at
    // index 5) as its end music; the team battle's names none; modes without a row add nothing more, also
    // mode 5 (of the fifth set, whose cached row has no tracks in the shipped data), though a row stands
    // at index 5.
    struct Case {
        int32_t mode;
        std::vector<std::string> paths;
    } cases[] = {
        {0, {"sounds/click.wav", "sounds/theme.ogg"}},
        {1, {"sounds/click.wav"}},
        {20, {"sounds/click.wav", "sounds/theme.ogg"}},
        {5, {"sounds/click.wav"}},
        {-1, {"sounds/click.wav"}},
        {1000, {"sounds/click.wav"}},
    };
    for (const Case& c : cases) {
        ResourceLoadBatch batch;
        int32_t found = -1;
        EXPECT_EQ(preloadBattleCommon(batch, &found, c.mode), static_cast<int>(c.paths.size())) << c.mode;
        EXPECT_EQ(pathsOf(batch), c.paths) << c.mode;
        // The music does not count among the rows played by name.
        EXPECT_EQ(found, kRowsPlayedByName);
        for (const ResourcePathRecord& record : batch.getPaths()) {
            if (record.path == "sounds/theme.ogg") {
                EXPECT_EQ(record.options[0], battle_resources::kMusicTrackOption);
            }
        }
    }
    for (const int32_t mode : {5, 16, 22, 26}) EXPECT_TRUE(isModeInSet5(mode)) << mode;
    for (const int32_t mode : {0, 1, 4, 6, 15, 17, 21, 23, 25, 27, -5}) EXPECT_FALSE(isModeInSet5(mode)) << mode;
}

// Every battle queues its six fixed files in order, the particles' texture last with its texture options;
// a batch that has them already gets none again.
TEST_F(BattleResourcesTest, TheFixedFilesComeFirstAndTheParticleTextureWithItsOptions) {
    ResourceLoadBatch batch;
    EXPECT_EQ(queueBattleResources(batch), 6);
    const std::vector<std::string> expected = {"ui/main.qc",       "ui/battle.qc",     "ui/battle_warning.qc",
                                               "models/controls.qlm", "sounds/click.wav", "textures/particles/smoke.png"};
    EXPECT_EQ(pathsOf(batch), expected);
    const ResourcePathRecord& texture = batch.getPaths().back();
    const int32_t textureOptions[4] = {1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texture.options[i], textureOptions[i]) << "option " << i;
        EXPECT_EQ(batch.getPaths().front().options[i], -1) << "option " << i;
    }
    EXPECT_EQ(queueBattleResources(batch), 0);
    EXPECT_EQ(batch.getPathCount(), 6);
    for (const std::string& path : expected) {
        EXPECT_TRUE(VirtualFileSystem::instance()->exists(path)) << path << " ships with the content";
    }
}

TEST_F(BattleResourcesTest, TheStillClipIsQueuedUnlessItIsLoadedAlready) {
    // The archer's clip01 row names the loading clip. While another screen holds it the battle leaves it
    // alone (so the battle's end does not release it); once it is gone the battle queues it again.
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    const std::string clip = "clips/loading.clip";
    const auto queuedClips = [&] {
        ResourceLoadBatch batch;
        preloadAppearance(batch, archer->getDefaultAppearance(), false, 0, archer);
        const std::vector<std::string> paths = pathsOf(batch);
        return std::count(paths.begin(), paths.end(), clip);
    };
    ASSERT_FALSE(ResourceRegistry::instance().hasFile(clip));
    EXPECT_EQ(queuedClips(), 1);
    ASSERT_TRUE(loadResourceFileNow(clip));
    EXPECT_EQ(queuedClips(), 0);
    unloadResourcePath(clip);
    EXPECT_EQ(queuedClips(), 1);
}

TEST_F(BattleResourcesTest, TheShowdownModesQueueTheStormsFileInsteadOfTheTwoSoundRows) {
    // Modes 6 and 9 queue the storm row's model file; the other modes do not.
    const struct {
        int32_t mode;
        bool storm;
    } cases[] = {{6, true}, {9, true}, {0, false}, {1, false}, {11, false}, {-1, false}};
    for (const auto& c : cases) {
        ResourceLoadBatch batch;
        preloadBattleCommon(batch, nullptr, c.mode);
        const std::vector<std::string> paths = pathsOf(batch);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "models/prop.qlm"), c.storm ? 1 : 0) << c.mode;
    }
}

TEST_F(BattleResourcesTest, AnAltarObjectAlsoQueuesTheAltarsFlame) {
    // The archer's volley names the altar; the flame's child plays the click sound. A burning area of
    // another kind with no effect rows queues nothing.
    const auto* volley = DataTables::findInTableAs<Table20Data>(String("volley"), 20, nullptr);
    ASSERT_NE(volley, nullptr);
    const Table17Data* altar = volley->getTable17Row2();
    ASSERT_NE(altar, nullptr);
    EXPECT_EQ(altar->getTypeCode(), battle_resources::kAltarObjectKind);
    const auto* burn = DataTables::findInTableAs<Table17Data>(String("ember_burn"), 17, nullptr);
    ASSERT_NE(burn, nullptr);
    const struct {
        const Table17Data* object;
        std::vector<std::string> paths;
    } cases[] = {{altar, {"sounds/click.wav"}}, {burn, {}}, {nullptr, {}}};
    for (const auto& c : cases) {
        ResourceLoadBatch batch;
        EXPECT_EQ(preloadObject(batch, c.object, battle_resources::kEnemyPathFlag), static_cast<int>(c.paths.size()));
        EXPECT_EQ(pathsOf(batch), c.paths);
        for (const ResourcePathRecord& record : batch.getPaths()) EXPECT_EQ(record.flags, battle_resources::kEnemyPathFlag);
    }
}

TEST_F(BattleResourcesTest, TheRowsEveryBattlePlaysByNameAreQueuedOnceAndMissingOnesSkipped) {
    // Every named sound row of the shipped data (the countdown's sixteen voices too) plays sounds/click.wav;
    // the two effect rows hold no file.
    ResourceLoadBatch batch;
    int32_t found = -1;
    EXPECT_EQ(preloadBattleCommon(batch, &found), 1);
    EXPECT_EQ(found, kRowsPlayedByName);
    EXPECT_EQ(pathsOf(batch), (std::vector<std::string>{"sounds/click.wav"}));
    EXPECT_EQ(preloadBattleCommon(batch), 0) << "a second pass adds nothing";
    // Without the data tables nothing is found and nothing is queued.
    DataTables::unloadAll();
    ResourceLoadBatch empty;
    EXPECT_EQ(preloadBattleCommon(empty, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(empty.getPathCount(), 0);
    SetUpTestSuite();
}

TEST_F(BattleResourcesTest, TheModeWaitsForItsFilesAndReportsProgress) {
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 3;
    BattleMode::registerMode();
    ModeManager modes;
    ASSERT_TRUE(modes.setPendingKind(ModeKind::kBattle));
    modes.switchMode();
    auto* mode = static_cast<BattleMode*>(modes.currentBattleMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->loadBatch, nullptr);
    // The fixed files at enter: the main clip file, the battle screen's two layout files, the controls'
    // model, the buttons' click and the particles' texture.
    EXPECT_EQ(pathsOf(*mode->loadBatch),
              (std::vector<std::string>{"ui/main.qc", "ui/battle.qc", "ui/battle_warning.qc", "models/controls.qlm",
                                        "sounds/click.wav", "textures/particles/smoke.png"}));

    // Without a setup the mode stays in its waiting state, the batch unstarted.
    float time = 0.0f;
    for (int i = 0; i < 20; ++i) {
        modes.update(time += 0.05f, 0.05f);
    }
    EXPECT_FALSE(mode->isReady());
    EXPECT_LE(mode->state, 2);
    EXPECT_EQ(mode->loadBatch->getState(), ResourceLoadBatch::kCreated);
    EXPECT_FALSE(mode->canShow()) << "nothing to show before the setup";

    ASSERT_TRUE(mode->createLocalBattle(options));
    EXPECT_TRUE(mode->canShow()) << "the battle state is display-ready with its setup";
    float progress = mode->getLoadProgress();
    for (int frames = 0; frames < 200 && !mode->isReady(); ++frames) {
        modes.update(time += 0.05f, 0.05f);
        const float now = mode->getLoadProgress();
        EXPECT_GE(now, progress);
        progress = now;
    }
    ASSERT_TRUE(mode->isReady());
    EXPECT_FLOAT_EQ(mode->getLoadProgress(), 1.0f);
    ASSERT_TRUE(mode->loadBatch->isDone());
    EXPECT_EQ(mode->loadBatch->countFailed(), 0);
    const std::vector<std::string> paths = pathsOf(*mode->loadBatch);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "ui/main.qc"), paths.end());
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("sounds/click.wav") ||
                std::find(paths.begin(), paths.end(), "sounds/click.wav") == paths.end());

    // No batch: half way, as the home mode counts it.
    BattleMode bare;
    EXPECT_FLOAT_EQ(bare.getLoadProgress(), 0.5f);
}

TEST_F(BattleResourcesTest, AnAppearanceQueuesItsModelAndItsCharactersAttackFiles) {
    const auto* archer = DataTables::findInTableAs<CharacterData>(String("archer"), 16, nullptr);
    const auto* duelist = DataTables::findInTableAs<CharacterData>(String("duelist"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(duelist, nullptr);
    const Table29Data* appearance = archer->getDefaultAppearance();
    ASSERT_NE(appearance, nullptr);
    // The duelist's rows play sounds/click.wav, and its super's chain names the spring theme's clip file; the
    // effect rows, queued before the attacks, include the hit spark, whose sprite names the battle screen's
    // clip file.
    const struct {
        const CharacterData* owner;
        std::vector<std::string> paths;
    } cases[] = {
        {nullptr, {"models/character.qlm", "clips/loading.clip", "ui/battle.qc"}},
        {duelist, {"models/character.qlm", "clips/loading.clip", "ui/battle.qc", "sounds/click.wav",
                   "clips/theme_spring.qc"}},
    };
    for (const auto& c : cases) {
        ResourceLoadBatch batch;
        EXPECT_EQ(preloadAppearance(batch, appearance, false, 0, c.owner), static_cast<int>(c.paths.size()));
        EXPECT_EQ(pathsOf(batch), c.paths);
    }
    ResourceLoadBatch none;
    EXPECT_EQ(preloadAppearance(none, nullptr, true), 0);
}

} // namespace
} // namespace ql::test
