#include "battle_view/state/BattleAttackSound.h"

#include <gtest/gtest.h>

#include "SampleDataTest.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "battle/BattlePlayer.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table29Data.h"
#include "files/VirtualFileSystem.h"

// The voice after a super, against the shipped data set: the playable characters name the sound row
// "super_voice" as their sixth sound; the tower names none.

namespace ql::test {
namespace {

TEST(BattleAttackSoundWindow, TheWaitGrowsWithTheReachUpTo2500ThenIsFixed) {
    struct Case {
        int32_t range;
        int32_t minMs, maxMs;
    };
    const Case cases[] = {
        {0, 150, 300},
        {16, 166, 316},
        {2500, 2650, 2800}, // the last reach that still scales
        {2501, 600, 650},
        {1 << 30, 600, 650},
        {-40, 150, 300},    // a negative column waits as no reach
    };
    for (const Case& c : cases) {
        const AttackSoundCue window = attackSoundDelayWindow(c.range);
        EXPECT_EQ(window.minMs, c.minMs) << c.range;
        EXPECT_EQ(window.maxMs, c.maxMs) << c.range;
    }
}

class BattleAttackSoundTest : public SampleDataTest {
protected:
    static const CharacterData* character(const char* name) {
        return DataTables::findInTableAs<CharacterData>(String(name), 16, nullptr);
    }
};

TEST_F(BattleAttackSoundTest, ACharacterWithASuperVoiceGetsItAfterTheWaitOfItsSuper) {
    for (const char* name : {"archer", "knight", "duelist"}) {
        const CharacterData* row = character(name);
        ASSERT_NE(row, nullptr) << name;
        const AttackSoundCue cue = attackSoundCue(row, row->getDefaultAppearance());
        ASSERT_NE(cue.row, nullptr) << name;
        EXPECT_STREQ(cue.row->getName().c_str(), "super_voice") << name;
        // Their super (none, "charge" or the duelist's guard) gives no range value: the shortest wait.
        EXPECT_EQ(cue.minMs, 150) << name;
        EXPECT_EQ(cue.maxMs, 300) << name;
    }
}

TEST_F(BattleAttackSoundTest, NoSoundRowOrNoCharacterGivesAnEmptyCue) {
    const CharacterData* tower = character("tower");
    ASSERT_NE(tower, nullptr);
    for (const AttackSoundCue& cue : {attackSoundCue(tower, tower->getDefaultAppearance()), attackSoundCue(nullptr, nullptr)}) {
        EXPECT_EQ(cue.row, nullptr);
        EXPECT_EQ(cue.minMs, 0);
        EXPECT_EQ(cue.maxMs, 0);
    }
}

// The wait before the voice of an own attack: the attack row's length (the knight's shot takes 400 ms, the
// mage's recall names none), replaced by the length of a running lengthening gadget.
TEST_F(BattleAttackSoundTest, TheVoiceOfAnAttackWaitsForTheAttackOrItsLengtheningGadget) {
    const auto* knightShot = DataTables::findInTableAs<Table20Data>(String("knight_shot"), 20, nullptr);
    const auto* recall = DataTables::findInTableAs<Table20Data>(String("recall"), 20, nullptr);
    ASSERT_NE(knightShot, nullptr);
    ASSERT_NE(recall, nullptr);
    ASSERT_EQ(knightShot->getAttackLength(), 400);
    const auto gadgetOf = [](int32_t kind, int32_t mode, bool active, int32_t length) {
        Gadget g;
        g.kind = kind;
        g.modeValue = mode;
        g.active = active;
        g.attackLength = length;
        return g;
    };
    struct Case {
        const char* what;
        const Table20Data* attack;
        bool withGadget;
        Gadget gadget;
        int32_t base;
    };
    const Case cases[] = {
        {"the attack's own length", knightShot, false, {}, 400},
        {"an attack without a length waits 1", recall, false, {}, 1},
        {"no attack row waits 1", nullptr, false, {}, 1},
        {"a running lengthening gadget", knightShot, true, gadgetOf(23, 2, true, 700), 700},
        {"the gadget lengthens an attack without a length", recall, true, gadgetOf(23, 2, true, 90), 90},
        {"a gadget that is not running", knightShot, true, gadgetOf(23, 2, false, 700), 400},
        {"a gadget of another mode", knightShot, true, gadgetOf(23, 1, true, 700), 400},
        {"a gadget of another kind", knightShot, true, gadgetOf(31, 2, true, 700), 400},
        {"a gadget without a length", knightShot, true, gadgetOf(23, 2, true, 0), 400},
        {"a huge gadget length is held to a minute", knightShot, true, gadgetOf(23, 2, true, 1 << 30), 60000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attackVoiceDelayBase(c.attack, c.withGadget ? &c.gadget : nullptr), c.base) << c.what;
    }
}

// The voice itself: the character's AttackVoice, unless the shown skin names its own; the knight's window
// is its shot's 400 ms plus 150 .. 300.
TEST_F(BattleAttackSoundTest, TheAttackVoiceComesFromTheSkinOrTheCharacterAfterItsAttack) {
    const CharacterData* knight = character("knight");
    const CharacterData* mage = character("mage");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(mage, nullptr);
    struct Case {
        const CharacterData* row;
        const Table29Data* skin;
        const char* voice;
        int32_t minMs, maxMs;
    };
    const Case cases[] = {
        {knight, nullptr, "attack_voice", 550, 700},
        {knight, knight->getDefaultAppearance(), "signature_attack_voice", 550, 700},
        {mage, mage->getDefaultAppearance(), "attack_voice", 151, 301}, // a skin without a voice of its own
    };
    for (const Case& c : cases) {
        const AttackSoundCue cue = attackVoiceCue(c.row, c.skin, nullptr);
        ASSERT_NE(cue.row, nullptr) << c.voice;
        EXPECT_STREQ(cue.row->getName().c_str(), c.voice);
        EXPECT_EQ(cue.minMs, c.minMs) << c.voice;
        EXPECT_EQ(cue.maxMs, c.maxMs) << c.voice;
    }
    // A character without a voice, or none at all, stays quiet.
    const CharacterData* tower = character("tower");
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(attackVoiceCue(tower, nullptr, nullptr).row, nullptr);
    EXPECT_EQ(attackVoiceCue(nullptr, nullptr, nullptr).row, nullptr);
}

// Online the battle's own gadget is not at hand: the local entry's gadget row gives the kind, mode and
// attack length, the snapshots' record whether it runs; the mage's overdrive lengthens its attacks to
// 450 ms. A player without a gadget row has none.
TEST_F(BattleAttackSoundTest, OnlineTheGadgetComesFromTheLocalEntrysRow) {
    BattleMode mode;
    ASSERT_EQ(mode.deviceBattle(), nullptr);
    EXPECT_FALSE(localPlayerGadget(mode).has_value()) << "no battle state";
    mode.battleState = std::make_unique<ClientBattleState>();
    ClientBattleState& state = *mode.battleState;
    state.players.push_back(std::make_unique<BattlePlayerEntry>());
    state.localPlayerIndex = 0;
    BattlePlayerEntry& entry = *state.players[0];
    EXPECT_FALSE(localPlayerGadget(mode).has_value()) << "no gadget row and no own character";
    entry.gadgetRow = DataTables::findInTable(String("mage_gadget"), 23, nullptr);
    ASSERT_NE(entry.gadgetRow, nullptr);
    const auto* mage = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("mage"), 16, nullptr));
    ASSERT_NE(mage, nullptr);
    for (const bool running : {false, true}) {
        entry.gadgetActive = running;
        const std::optional<Gadget> gadget = localPlayerGadget(mode);
        ASSERT_TRUE(gadget.has_value());
        EXPECT_EQ(gadget->kind, 23);
        EXPECT_EQ(gadget->modeValue, 2);
        EXPECT_EQ(gadget->attackLength, 450);
        EXPECT_EQ(gadget->active, running);
        const int32_t own = attackVoiceDelayBase(mage->getTable20Row1().get(), nullptr);
        EXPECT_EQ(attackVoiceDelayBase(mage->getTable20Row1().get(), &*gadget), running ? 450 : own);
    }
}

} // namespace
} // namespace ql::test
