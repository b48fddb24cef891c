#include "battle_view/state/BattleAttackSound.h"

#include <gtest/gtest.h>

#include "SampleDataTest.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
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
        // Their super (none, or "charge") gives no range value: the shortest wait.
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

} // namespace
} // namespace ql::test
