#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/SoundManager.h"
#include "battle/BattleSnapshot.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/AbilityHud.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ObjectSet.h"
#include "core/LocalizedText.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/LanguageSelection.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"

// The battle HUD's ability slots: what the shown snapshot's own character and own player record give.

namespace ql::test {
namespace {

AbilityRowInfo ability(int32_t globalId, int32_t type, int32_t uses) {
    AbilityRowInfo a;
    a.globalId = globalId;
    a.type = type;
    a.uses = uses;
    return a;
}

// A character row of two abilities: the main attack (type 0, three uses) and a dash lasting 3 s (the super).
ObjectRow twoAbilityCharacter() {
    ObjectRow row;
    row.globalId = 16000001;
    row.abilities[0] = ability(20000001, 0, 3);
    row.abilities[1] = ability(20000002, 2, 0);
    row.abilities[1].durationMs = 3000;
    return row;
}

BattleSnapshot snapshotOf(const ObjectRow& row, int32_t id, std::vector<AbilitySlotRecord> slots) {
    BattleSnapshot s;
    s.characterId = id;
    ObjectRecord record;
    record.id = id;
    record.objectType = 0;
    record.row = &row;
    record.character.hitPoints = 100;
    record.character.slots = std::move(slots);
    s.objects.push_back(record);
    return s;
}

AbilitySlotRecord slotRecord(int32_t active, bool activated, int32_t cooldown, int32_t charge = 0) {
    AbilitySlotRecord r;
    r.activeTime = active;
    r.activated = activated;
    r.cooldown = cooldown;
    r.charge = charge;
    return r;
}

TEST(AbilityHudTest, SlotsShowChargeAndReadinessFromTheSnapshot) {
    const ObjectRow row = twoAbilityCharacter();
    ObjectRowCache rows;
    struct Case {
        const char* what;
        AbilitySlotRecord main;
        bool superReady;
        int32_t mainCharge;
        bool mainReady;
        int32_t superCharge;
        bool superIsReady;
    };
    const Case cases[] = {
        {"idle, super charged", slotRecord(0, false, 0), true, 3000, true, 1000, true},
        {"idle, super not charged", slotRecord(0, false, 0), false, 3000, true, 0, false},
        {"main attack running", slotRecord(4, true, 0), true, 0, false, 1000, true},
        {"main attack cooling down", slotRecord(0, false, 16), false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnapshotPlayerRecord own;
        own.superReady = c.superReady;
        own.superCharge = c.superReady ? 4000 : 1200;
        ObjectSet set;
        set.fill(snapshotOf(row, 7, {c.main, slotRecord(0, false, 0)}), 10, &own);
        const ClientCharacterObject* character = asCharacter(set.find(7));
        ASSERT_NE(character, nullptr);
        ASSERT_EQ(character->abilitySlots.size(), 2u);
        EXPECT_EQ(character->abilitySlots[0].row, &row.abilities[0]);
        EXPECT_EQ(character->abilitySlots[0].valueA, c.main.activeTime);
        EXPECT_EQ(character->abilitySlots[0].valueB, c.main.cooldown);

        AbilityHud hud;
        hud.update(set, rows);
        ASSERT_TRUE(hud.visible());
        ASSERT_EQ(hud.slots().size(), 2u);
        const AbilityHudSlot& main = hud.slots()[0];
        const AbilityHudSlot& super = hud.slots()[1];
        EXPECT_FALSE(main.isSuper);
        EXPECT_TRUE(super.isSuper);
        EXPECT_EQ(main.fullCharge, 3000);
        EXPECT_EQ(main.shownCharge, c.mainCharge);
        EXPECT_EQ(main.ready, c.mainReady);
        EXPECT_EQ(super.fullCharge, 1000);
        EXPECT_EQ(super.shownCharge, c.superCharge);
        EXPECT_EQ(super.ready, c.superIsReady);
        EXPECT_EQ(hud.superCharge(), own.superCharge);
        // The dash lasts 3 s, the attack less than one: each phrase carries its whole seconds.
        EXPECT_EQ(main.description.phraseKey, String("TID_ABILITY_SECONDS"));
        EXPECT_EQ(main.description.number, 0);
        EXPECT_EQ(super.description.phraseKey, String("TID_ABILITY_SECONDS"));
        EXPECT_EQ(super.description.number, 3);
    }
}

TEST(AbilityHudTest, ACarriedChargeIsShownScaledAndCapped) {
    ObjectRow row = twoAbilityCharacter();
    row.abilities[0].chargeColumn = 1;
    row.abilities[1].chargeColumn = 1;
    row.abilities[1].chargeFlag = true; // sent in twentieths
    ObjectRowCache rows;
    SnapshotPlayerRecord own;
    own.superReady = true;
    ObjectSet set;
    // 2,500 of 3,000 on the main slot; 40 x 20 = 800 on the super (below one use: not ready); then a value
    // beyond the full charge.
    set.fill(snapshotOf(row, 3, {slotRecord(0, false, 0, 2500), slotRecord(0, false, 0, 40)}), 1, &own);
    AbilityHud hud;
    hud.update(set, rows);
    ASSERT_EQ(hud.slots().size(), 2u);
    EXPECT_EQ(hud.slots()[0].shownCharge, 2500);
    EXPECT_TRUE(hud.slots()[0].ready);
    EXPECT_EQ(hud.slots()[1].shownCharge, 800);
    EXPECT_FALSE(hud.slots()[1].ready);
    set.fill(snapshotOf(row, 3, {slotRecord(0, false, 0, 4095), slotRecord(0, false, 0, 4095)}), 2, &own);
    hud.update(set, rows);
    EXPECT_EQ(hud.slots()[0].shownCharge, 3000);
    EXPECT_EQ(hud.slots()[1].shownCharge, 1000);
    EXPECT_TRUE(hud.slots()[1].ready);
    EXPECT_EQ(hud.readyTurns(1), 1); // turned ready once between the two frames
}

TEST(AbilityHudTest, NoOwnCharacterHidesTheHudAndShortRecordsKeepTheRowsSlots) {
    const ObjectRow row = twoAbilityCharacter();
    ObjectRowCache rows;
    ObjectSet set;
    AbilityHud hud;
    // A spectator's snapshot: no own player record, the character is someone else's.
    BattleSnapshot watched = snapshotOf(row, 5, {});
    watched.characterId = 0;
    set.fill(watched, 1, nullptr);
    hud.update(set, rows);
    EXPECT_FALSE(hud.visible());
    EXPECT_EQ(hud.statusLine(), String("no own character shown"));
    // The own character whose record carries no slot values (a row without a first ability sends none):
    // the slots are the row's, idle; without a player record the super is not ready.
    set.fill(snapshotOf(row, 5, {}), 2, nullptr);
    hud.update(set, rows);
    ASSERT_TRUE(hud.visible());
    ASSERT_EQ(hud.slots().size(), 2u);
    EXPECT_TRUE(hud.slots()[0].ready);
    EXPECT_FALSE(hud.slots()[1].ready);
    // A fallen own character hides the HUD.
    BattleSnapshot fallen = snapshotOf(row, 5, {});
    fallen.objects[0].character.hitPoints = 0;
    set.fill(fallen, 3, nullptr);
    hud.update(set, rows);
    EXPECT_FALSE(hud.visible());
}

TEST(AbilityHudTest, TheSuperSlotFollowsTheRow) {
    struct Case {
        int32_t firstType;
        bool second;
        int32_t expected;
    };
    const Case cases[] = {{0, true, 1}, {2, true, 1}, {2, false, 0}, {0, false, -1}};
    for (const Case& c : cases) {
        ObjectRow row;
        row.abilities[0] = ability(1, c.firstType, 1);
        if (c.second) {
            row.abilities[1] = ability(2, 1, 1);
        }
        EXPECT_EQ(superSlotOfRow(row), c.expected) << c.firstType << " " << c.second;
    }
    EXPECT_EQ(superSlotOfRow(ObjectRow()), -1);
}

// The sample battle played through the battle mode: the HUD shows the own character's abilities from the
// snapshots, with their descriptions in the loaded language.
class SampleAbilityHudTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        // The file kinds the client knows from its start: the battle mode asks for a clip and a sound, and
        // the registry keeps what it made of them for the suites that run after this one in the program.
        registerSoundFileKind();
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
        initLanguage();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
};

TEST_F(SampleAbilityHudTest, TheDescriptionFillsItsPhrasesNumberValueAndFurtherPhrases) {
    struct Case {
        const char* what;
        AbilityDescription description;
        const char* text;
    };
    AbilityDescription multiplier;
    multiplier.phraseKey = String("TID_ABILITY_MULTIPLIER");
    multiplier.number = 1;
    multiplier.numberText = String("1.5");
    AbilityDescription link;
    link.phraseKey = String("TID_ABILITY_LINK_SECONDS");
    link.number = 3;
    link.value = 30;
    AbilityDescription reduction;
    reduction.phraseKey = String("TID_ABILITY_SECONDS");
    reduction.number = 3;
    reduction.further = {{String("TID_ABILITY_REDUCTION"), 40}, {String("TID_ABILITY_STEP_SECONDS"), 2}};
    AbilityDescription chained;
    chained.phraseKey = String("TID_ABILITY_CHAIN_PERCENT");
    chained.number = 30;
    const Case cases[] = {
        {"the multiplier's text in place of its number", multiplier, "Hits 1.5 times as hard."},
        {"a link's seconds and its entry's value", link, "Links for 3 s, down to 30 % health."},
        {"type 7's further phrases", reduction, "Lasts 3 s. Shrugs off 40 % of the damage. 2 s longer per level step."},
        {"the chained shot", chained, "Its chained shot starts 30 % smaller."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbilityHud::descriptionText(c.description), String(c.text)) << c.what;
    }
}

TEST_F(SampleAbilityHudTest, TheOwnCharactersSlotsAreShownWithTheirDescriptions) {
    struct Case {
        uint32_t seed;
        const char* character; // the local player's row with this seed
        const char* ability;   // its super
        const char* text;
        int32_t localPlayer; // (a player of that row whose super charges in the battle of that seed)
    };
    const Case cases[] = {
        // (Both act at once: their phrase gives 0 seconds.)
        {4, "archer", "volley", "Three arrows at once. Lasts 0 s.", 0},
        {6, "mage", "recall", "Calls an ember back from the hive. Lasts 0 s.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        LocalBattleOptions options;
        options.mode = 1;
        options.seed = c.seed;
        options.localPlayer = c.localPlayer;
        BattleMode mode;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options));
        ASSERT_TRUE(mode.loadUntilReady());
        float time = 0.0f;
        int visibleFrames = 0;
        int superReadyFrames = 0;
        for (int frame = 0; frame < 20000 && !mode.isFinished(); ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
            const AbilityHud& hud = mode.abilityHud;
            if (!hud.visible()) {
                continue;
            }
            ++visibleFrames;
            ASSERT_EQ(hud.slots().size(), 1u);
            const AbilityHudSlot& slot = hud.slots()[0];
            ASSERT_NE(slot.slot.row, nullptr);
            const GameData* row = DataTables::getRowByGlobalId(slot.slot.row->globalId);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getName(), String(c.ability));
            EXPECT_TRUE(slot.isSuper);
            EXPECT_EQ(slot.ready, hud.superReady());
            superReadyFrames += slot.ready ? 1 : 0;
            EXPECT_EQ(AbilityHud::descriptionText(slot.description), String(c.text));
        }
        EXPECT_GT(visibleFrames, 100);
        // The super charges over the battle: the HUD shows it ready at times, not from the start.
        EXPECT_GT(superReadyFrames, 0);
        EXPECT_LT(superReadyFrames, visibleFrames);
        mode.leave();
    }
}

} // namespace
} // namespace ql::test
