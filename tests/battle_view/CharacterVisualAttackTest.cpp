#include <gtest/gtest.h>

#include <cstdlib>

#include "TestBar.h"
#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "battle/SnapshotRecords.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table20Data.h"
#include "models/ModelPayload.h"

// The attack side of a character visual's frame, on the sample data: the poses of an attack chosen by the
// skin, the effects that a lock (a dash) and a change of attack place and remove, the repeated poses of a
// burst, the walk's steps from the character row; and what the status bytes of a snapshot show.

namespace ql::test {
namespace {

class CharacterVisualAttack : public SampleModelDataTest {
protected:
    static const Table20Data* attack(const char* name) {
        return dynamic_cast<const Table20Data*>(DataTables::findInTable(String(name), 20, nullptr));
    }
};

// A shown character of a sample row with its battle row (main attack, super) and its visual.
struct ArmedCharacter {
    TestBar bar; // kept until the visual is gone: its bar was made from it
    ObjectRow battleRow;
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero;
    CharacterVisual* visual = nullptr;

    explicit ArmedCharacter(const CharacterData* row) : battleRow(objectRowFromData(*row)), hero(row) {
        hero.id = 5;
        hero.objectRow = &battleRow;
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.moveState = 0;
        hero.setPosition(1200, 1500, 0);
        visuals.objectAdded(hero);
        visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    }
    ~ArmedCharacter() { visuals.objectRemoved(hero, hero.id); }
    BattleEffectList& effects() { return visuals.playedEffects(); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) visual->update(hero, dt);
    }
    // The ability of slot `slot` (0 main, 1 super) runs, or none does (slot -1).
    void perform(int32_t slot) {
        hero.abilitySlots.clear();
        for (int32_t s = 0; s < 2; ++s) {
            ClientAbilitySlot entry(&battleRow.abilities[s]);
            entry.valueA = s == slot ? 10 : 0;
            hero.abilitySlots.push_back(entry);
        }
    }
};

TEST_F(CharacterVisualAttack, ThePoseOfAnAttackIsTheSkinsThenTheAttackRows) {
    ArmedCharacter knight(character("knight"));
    ASSERT_NE(knight.visual, nullptr);
    ASSERT_NE(knight.visual->skinRow, nullptr) << "the knight's appearance names its skin";
    const Table07Data* skinMain = knight.visual->skinEffect(CharacterVisual::SkinEffect::kMainPoseFirst);
    ASSERT_NE(skinMain, nullptr);
    const AbilityRowInfo& main = knight.battleRow.abilities[0];
    const AbilityRowInfo& super = knight.battleRow.abilities[1];
    AbilityRowInfo other;
    other.globalId = attack("volley")->getGlobalId();
    const struct {
        const AbilityRowInfo* attack;
        bool first;
        const Table07Data* pose;
        const char* what;
    } cases[] = {
        {&main, true, skinMain, "the skin's main pose"},
        {&main, false, attack("knight_shot")->getEffect1(), "no second skin variant: the attack row's pose"},
        {&super, true, attack("charge")->getEffect1(), "a skin without a super pose: the super row's"},
        {&other, true, attack("volley")->getEffect1(), "another attack: its own row's pose"},
        {nullptr, true, skinMain, "no attack: the skin's main pose"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(knight.visual->attackAnimationRow(c.attack, c.first), c.pose) << c.what;
    }
    EXPECT_EQ(knight.visual->attackAnimationRow(nullptr, false), character("knight")->getEffectRef(1))
        << "without a second skin variant the character row's default pose";
}

// The flag that puts an attack's pose effects at the muzzle is the row's width-bonus column, not its
// aim-at-a-point flag: the volley widens its strip and aims along a line, the knight's shot aims at a point.
TEST_F(CharacterVisualAttack, ThePosesMuzzleFlagIsTheAttackRowsWidthBonusColumn) {
    const auto info = [](const char* name) {
        AbilityRowInfo a;
        a.globalId = attack(name)->getGlobalId();
        return a;
    };
    const AbilityRowInfo volley = info("volley"), knightShot = info("knight_shot"), none;
    ASSERT_TRUE(attack("volley")->widensAim());
    ASSERT_FALSE(attack("knight_shot")->widensAim());
    const struct {
        const AbilityRowInfo* attack;
        bool muzzle;
        const char* what;
    } cases[] = {
        {&volley, true, "a row with the width bonus"},
        {&knightShot, false, "a row aimed at a point without it"},
        {&none, false, "an empty slot"},
        {nullptr, false, "no attack"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterVisual::attackWidensAim(c.attack), c.muzzle) << c.what;
    }
}

TEST_F(CharacterVisualAttack, ALockStartsTheLockedEffectAndItsReleaseTakesTheAttackEffectsAway) {
    ArmedCharacter knight(character("knight"));
    ASSERT_NE(knight.visual, nullptr);
    ASSERT_EQ(knight.battleRow.abilities[1].type, 2) << "the knight's super is a dash";
    const CharacterVisual::Activity before = CharacterVisual::activity();
    knight.frames(1, 0.05f);
    EXPECT_FALSE(knight.visual->statusActive(31));
    knight.hero.statusBytes[2] = 1; // status C: the attack lock
    knight.hero.moveState = 1;
    knight.frames(1, 0.05f);
    EXPECT_TRUE(knight.visual->statusActive(31)) << "the skin's locked-state effect";
    EXPECT_EQ(CharacterVisual::activity().lockPoses, before.lockPoses + 1) << "the lock pose";
    const int32_t effectA = knight.visual->attackEffectA;
    ASSERT_NE(effectA, BattleEffectList::kNoEffect) << "the dash's effect A at the start point";
    EXPECT_EQ(knight.visual->attackEffectB, BattleEffectList::kNoEffect) << "the row names no effect B";
    ASSERT_NE(knight.effects().find(effectA), nullptr);
    knight.frames(6, 0.05f);
    EXPECT_EQ(knight.visual->attackEffectA, effectA) << "held for the whole lock";
    EXPECT_EQ(knight.visual->footstepSide, 0) << "no steps while the locked-state effect shows";
    knight.hero.statusBytes[2] = 0;
    knight.frames(1, 0.05f);
    EXPECT_FALSE(knight.visual->statusActive(31));
    EXPECT_EQ(CharacterVisual::activity().lockPoses, before.lockPoses + 2) << "the release pose";
    EXPECT_EQ(knight.visual->attackEffectA, BattleEffectList::kNoEffect);
    EXPECT_EQ(knight.effects().find(effectA), nullptr) << "removed at the release";
}

// A lock of an attack that is no kind-2 attack releases like one when its flight is of the released kind:
// the release pose (here the super's row's, the skin naming none) plays and the attack's effects go; a lock
// of another flight kind releases without a pose.
TEST_F(CharacterVisualAttack, ALockOfTheReleasedFlightKindPlaysTheReleasePose) {
    const struct {
        int32_t flightKind;
        int32_t poses;
        const char* what;
    } cases[] = {
        {CharacterVisual::kReleasedFlightKind, 1, "the released flight kind: the release pose"},
        {3, 0, "another flight kind: no release pose"},
        {0, 0, "a straight shot: no release pose"},
    };
    for (const auto& c : cases) {
        ArmedCharacter archer(character("archer"));
        ASSERT_NE(archer.visual, nullptr);
        for (const AbilityRowInfo& ability : archer.battleRow.abilities) {
            ASSERT_FALSE(ability.present() && ability.type == 2) << "the archer has no kind-2 attack";
        }
        ASSERT_EQ(archer.visual->skinEffect(CharacterVisual::SkinEffect::kLockRelease), nullptr);
        // A super whose row has a pose (a kind-1 volley).
        archer.battleRow.abilities[1].globalId = attack("volley")->getGlobalId();
        archer.battleRow.abilities[1].type = 1;
        ASSERT_NE(attack("volley")->getEffect1(), nullptr);
        archer.frames(1, 0.05f);
        archer.hero.statusBytes[2] = 1; // the attack lock
        archer.frames(2, 0.05f);
        EXPECT_EQ(archer.visual->attackEffectA, BattleEffectList::kNoEffect) << "no lock effect without the modifier";
        // What the lock was seen in (the battle's projectile rows name it in the client).
        archer.visual->lockedFlightKind = c.flightKind;
        const CharacterVisual::Activity before = CharacterVisual::activity();
        const int32_t shown = archer.effects().count();
        archer.hero.statusBytes[2] = 0;
        archer.frames(1, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().lockPoses, before.lockPoses + c.poses) << c.what;
        EXPECT_EQ(archer.effects().count(), shown + c.poses) << c.what;
        EXPECT_EQ(archer.visual->lockedFlightKind, 0) << "forgotten after the release: " << c.what;
    }
}

TEST_F(CharacterVisualAttack, AChangeOfAttackRemovesTheOldEffectsBeforePlacingTheNew) {
    ArmedCharacter knight(character("knight"));
    ASSERT_NE(knight.visual, nullptr);
    // The knight's main attack, then the archer's volley as its second ability (another attack with an
    // effect A).
    knight.perform(0);
    knight.frames(1, 0.05f);
    const int32_t first = knight.visual->attackEffectA;
    ASSERT_NE(first, BattleEffectList::kNoEffect);
    ASSERT_NE(knight.effects().find(first), nullptr);
    knight.frames(3, 0.05f);
    EXPECT_EQ(knight.visual->attackEffectA, first) << "the same attack keeps its effect";
    AbilityRowInfo volley;
    volley.globalId = attack("volley")->getGlobalId();
    volley.type = 1;
    knight.battleRow.abilities[1] = volley;
    knight.perform(1);
    knight.frames(1, 0.05f);
    const int32_t second = knight.visual->attackEffectA;
    EXPECT_NE(second, BattleEffectList::kNoEffect);
    EXPECT_NE(second, first);
    EXPECT_EQ(knight.effects().find(first), nullptr) << "the old attack's effect went first";
    knight.perform(-1);
    knight.frames(1, 0.05f);
    EXPECT_EQ(knight.visual->attackEffectA, BattleEffectList::kNoEffect) << "no attack, no lock: both go";
    EXPECT_EQ(knight.effects().find(second), nullptr);
}

// Whether an attack's effects ride with the character is its row's flight kind alone: the riding kind
// attaches them, a dash of another flight kind leaves them where they start.
TEST_F(CharacterVisualAttack, TheRidingFlightKindAttachesTheAttackEffects) {
    const Table20Data* shot = attack("knight_shot");
    ASSERT_NE(shot, nullptr);
    CsvRow* cells = shot->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int column = cells->getColumnIndex("Int16");
    ASSERT_GE(column, 0);
    const String saved = cells->getString(column);
    const struct {
        const char* flight;
        bool dashing;
        bool follows;
        const char* what;
    } cases[] = {
        {"15", false, true, "the riding flight kind, not dashing: attached"},
        {"15", true, true, "the riding flight kind while dashing: attached"},
        {"1", true, false, "a dash of another flight kind: left behind"},
        {"", false, false, "no flight kind: left behind"},
    };
    for (const auto& c : cases) {
        cells->getTable()->setCell(String(c.flight), column, cells->getFirstLine());
        ASSERT_EQ(shot->getFlightKind(), std::atoi(c.flight)) << c.what;
        ArmedCharacter knight(character("knight"));
        ASSERT_NE(knight.visual, nullptr);
        knight.hero.dashing = c.dashing;
        knight.perform(0);
        knight.frames(1, 0.05f);
        const BattleEffect* effectA = knight.effects().find(knight.visual->attackEffectA);
        ASSERT_NE(effectA, nullptr) << c.what;
        EXPECT_EQ(effectA->isFollowing(), c.follows) << c.what;
    }
    cells->getTable()->setCell(saved, column, cells->getFirstLine());
}

TEST_F(CharacterVisualAttack, ABurstRepeatsItsPoseAndStopsAtOnceWhenTheCharacterIsHeld) {
    ArmedCharacter archer(character("archer"));
    ASSERT_NE(archer.visual, nullptr);
    ASSERT_EQ(archer.battleRow.attackKind, 1) << "the archer's main attack is a burst";
    const int32_t shots = archer.battleRow.shotCount;
    ASSERT_GE(shots, 2);
    const int32_t before = CharacterVisual::activity().burstPoses;
    archer.hero.moveState = 2; // busy with its main attack
    archer.frames(1, 0.05f);
    EXPECT_TRUE(archer.visual->burstActive);
    EXPECT_EQ(archer.visual->burstCount, shots);
    archer.frames(static_cast<int>(shots) * 2 + 2, 0.05f);
    EXPECT_EQ(CharacterVisual::activity().burstPoses, before + shots) << "one pose for each further shot";
    EXPECT_FALSE(archer.visual->burstActive);

    archer.hero.moveState = 0;
    archer.frames(1, 0.05f);
    archer.hero.moveState = 2;
    archer.frames(1, 0.05f);
    ASSERT_TRUE(archer.visual->burstActive) << "a new attack, a new burst";
    archer.hero.movementBlocked = true;
    archer.frames(1, 0.05f);
    EXPECT_FALSE(archer.visual->burstActive) << "held: the burst ends at once";
    EXPECT_EQ(CharacterVisual::activity().burstPoses, before + shots);
}

// A character of kind 9 repeats a burst with the skin's poses: the main attack's first variant, the
// second variant for the row the main attack links, the super's variants otherwise (the archer's skin has
// only the main pair).
TEST_F(CharacterVisualAttack, AKind9BurstTakesTheSkinsPoseOfItsAttack) {
    const Table07Data* mainFirst = nullptr;
    const Table07Data* mainSecond = nullptr;
    const struct {
        const char* attack;
        int which; // 1 the first main variant, 2 the second, 0 no pose
        const char* what;
    } cases[] = {
        {"piercing_volley", 1, "the main attack"},
        {"volley", 2, "the row the main attack links"},
        {"knight_shot", 0, "another attack: the super's second variant, which the skin lacks"},
    };
    for (const auto& c : cases) {
        ArmedCharacter archer(character("archer"));
        ASSERT_NE(archer.visual, nullptr);
        archer.battleRow.characterClass = 9;
        archer.battleRow.abilities[0].globalId = attack("piercing_volley")->getGlobalId();
        ASSERT_EQ(attack("piercing_volley")->getTable20Row1(), attack("volley"));
        mainFirst = archer.visual->skinEffect(CharacterVisual::SkinEffect::kMainPoseFirst);
        mainSecond = archer.visual->skinEffect(CharacterVisual::SkinEffect::kMainPoseSecond);
        ASSERT_NE(mainFirst, nullptr);
        ASSERT_NE(mainSecond, nullptr);
        ASSERT_EQ(archer.visual->skinEffect(CharacterVisual::SkinEffect::kSuperPoseSecond), nullptr);
        AbilityRowInfo burst;
        burst.globalId = attack(c.attack)->getGlobalId();
        burst.type = 1;
        archer.frames(1, 0.05f);
        const int32_t shownBefore = archer.effects().count();
        const int32_t posesBefore = CharacterVisual::activity().burstPoses;
        archer.visual->startBurst(&burst, 1, 0.05f);
        archer.frames(2, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().burstPoses, posesBefore + 1) << c.what;
        std::vector<const Table07Data*> spawned;
        for (int32_t i = shownBefore; i < archer.effects().count(); ++i) {
            spawned.push_back(archer.effects().at(i)->row());
        }
        const std::vector<const Table07Data*> expected =
            c.which == 1 ? std::vector<const Table07Data*>{mainFirst}
                         : c.which == 2 ? std::vector<const Table07Data*>{mainSecond} : std::vector<const Table07Data*>{};
        EXPECT_EQ(spawned, expected) << c.what;
    }
}

TEST_F(CharacterVisualAttack, StepsFollowTheCharacterRowsIntervalAndPlayItsStepEffect) {
    const CharacterData* row = character("knight");
    ASSERT_EQ(row->getFootstepMs(), 250);
    ArmedCharacter knight(row);
    ASSERT_NE(knight.visual, nullptr);
    const CharacterVisual::Activity before = CharacterVisual::activity();
    knight.hero.moveState = 1;
    knight.frames(1, 0.13f);
    EXPECT_EQ(knight.visual->footstepSide, 0) << "half the interval";
    knight.frames(1, 0.13f);
    EXPECT_EQ(knight.visual->footstepSide, 1) << "a step after 250 ms";
    EXPECT_EQ(CharacterVisual::activity().footstepEffects, before.footstepEffects + 1);
    knight.hero.setPosition(1200, 1500, 200);
    knight.frames(3, 0.13f);
    EXPECT_EQ(knight.visual->footstepSide, 1) << "no step in the air";
    knight.hero.setPosition(1200, 1500, 0);
    knight.frames(1, 0.13f);
    EXPECT_EQ(knight.visual->footstepSide, 0) << "the next step lands once it is down";
}

TEST_F(CharacterVisualAttack, TheStatusBytesOfTheRecordShowTheirSlotsAndColours) {
    ObjectRecord record;
    record.character.flags[0] = true; // A
    record.character.flags[5] = true; // F, with its source
    record.character.flag6Value = 3;
    record.character.flags[7] = true; // H
    ClientCharacterObject decoded;
    decoded.decodeCharacter(record, false, 0, nullptr);
    EXPECT_TRUE(decoded.status('A'));
    EXPECT_FALSE(decoded.status('C'));
    EXPECT_TRUE(decoded.status('H'));
    EXPECT_EQ(decoded.statusFSource, 3);
    EXPECT_FALSE(decoded.status('M')) << "no byte past L";
    EXPECT_FALSE(decoded.status('@'));
    decoded.release();
    EXPECT_FALSE(decoded.status('A'));
    EXPECT_EQ(decoded.statusFSource, -1);

    ArmedCharacter knight(character("knight"));
    ASSERT_NE(knight.visual, nullptr);
    const struct {
        int32_t byte;
        int32_t slot;
        int32_t addR, addG, addB;
    } cases[] = {
        {0, 33, 0, 0, 0},      // A: its effect, the plain colour
        {1, 26, 100, 0, 100},  // B: its effect, the purple of case 11
        {7, 11, 100, 0, 100},  // H likewise
        {9, 13, 0, 100, 170},  // J: slowed
    };
    for (const auto& c : cases) {
        knight.hero.statusBytes.fill(0);
        knight.hero.statusBytes[static_cast<size_t>(c.byte)] = 1;
        knight.frames(1, 0.05f);
        EXPECT_TRUE(knight.visual->statusActive(c.slot)) << "byte " << c.byte;
        EXPECT_EQ(knight.visual->bodyColour.addR, c.addR) << "byte " << c.byte;
        EXPECT_EQ(knight.visual->bodyColour.addG, c.addG) << "byte " << c.byte;
        EXPECT_EQ(knight.visual->bodyColour.addB, c.addB) << "byte " << c.byte;
    }
    knight.hero.statusBytes.fill(0);
    knight.frames(1, 0.05f);
    for (int32_t slot : {33, 26, 11, 13}) EXPECT_FALSE(knight.visual->statusActive(slot)) << slot;
}

TEST_F(CharacterVisualAttack, CoverAndConcealmentSetTheBodysAlpha) {
    ArmedCharacter knight(character("knight"));
    ASSERT_NE(knight.visual, nullptr);
    const struct {
        int32_t visibility;
        bool inCover, revealed, stunned;
        float alpha;
    } cases[] = {
        {10, false, false, false, 1.0f}, {0, false, false, false, 0.0f}, {10, true, false, false, 0.2f},
        {10, true, true, false, 0.5f},   {10, true, true, true, 1.0f},   {5, true, true, false, 0.5f},
        {3, false, false, false, 0.3f},
    };
    for (const auto& c : cases) {
        knight.hero.visibility = c.visibility;
        knight.hero.inCover = c.inCover;
        knight.hero.revealed = c.revealed;
        knight.hero.stunned = c.stunned;
        knight.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(knight.visual->look.alpha, c.alpha)
            << c.visibility << " " << c.inCover << c.revealed << c.stunned;
    }
}

// A started attack pushes the body back along its aim by the row's own recoil distance (the archer's 60),
// or by the common 40 for a row that gives none (the knight).
TEST_F(CharacterVisualAttack, TheBodyRecoilsByItsRowsDistanceBackAlongTheAim) {
    const struct {
        const char* name;
        int32_t aim, x, y;
    } cases[] = {{"archer", 0, -60, 0}, {"archer", 90, 0, -60}, {"archer", 180, 60, 0}, {"knight", 270, 0, 40}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.name << " at " << k.aim);
        ArmedCharacter shown(character(k.name));
        ASSERT_NE(shown.visual, nullptr);
        shown.hero.aimFacing = k.aim;
        shown.visual->onAttackStarted(nullptr, nullptr, true);
        EXPECT_EQ(shown.visual->attackClock, 0);
        EXPECT_FLOAT_EQ(shown.visual->shown.recoilTime, 1.0f);
        EXPECT_EQ(shown.visual->shown.recoilX, k.x);
        EXPECT_EQ(shown.visual->shown.recoilY, k.y);
    }
}

// A segment of ammunition that fills up plays the skin's ammunition effect (the archer's), or the stored
// one for a skin that names none (the knight's), once per filling.
TEST_F(CharacterVisualAttack, AFilledSegmentPlaysTheSkinsAmmunitionEffect) {
    const struct {
        const char* name;
        bool skinOwn;
    } cases[] = {{"archer", true}, {"knight", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ArmedCharacter shown(character(k.name));
        ASSERT_NE(shown.visual, nullptr);
        shown.bar.giveTo(*shown.visual); // the bar's update runs only with its body
        const Table07Data* skinOwn = shown.visual->skinEffect(CharacterVisual::SkinEffect::kAmmunition);
        EXPECT_EQ(skinOwn != nullptr, k.skinOwn);
        const Table07Data* expected = k.skinOwn ? skinOwn : CharacterVisual::storedEffectRow(39);
        ASSERT_NE(expected, nullptr);
        // A main attack of three charges in three segments.
        shown.battleRow.abilities[0].uses = 3;
        shown.battleRow.abilities[0].chargesAsOneBar = false;
        shown.perform(-1);
        shown.hero.abilitySlots.front().charge = 0;
        shown.frames(1, 0.05f);
        const int32_t last = shown.effects().lastSpawnedId();
        const int32_t fullsBefore = CharacterVisual::activity().ammoFullEffects;
        shown.hero.abilitySlots.front().charge = 1000;
        shown.frames(1, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().ammoFullEffects - fullsBefore, 1);
        int32_t played = 0;
        for (int32_t id = last + 1; id <= shown.effects().lastSpawnedId(); ++id) {
            const BattleEffect* e = shown.effects().find(id);
            if (e != nullptr && e->row() == expected) ++played;
        }
        EXPECT_EQ(played, 1);
        shown.frames(2, 0.05f);
        int32_t again = 0;
        for (int32_t id = last + 1; id <= shown.effects().lastSpawnedId(); ++id) {
            const BattleEffect* e = shown.effects().find(id);
            if (e != nullptr && e->row() == expected) ++again;
        }
        EXPECT_EQ(again, 1) << "standing full plays nothing more";
    }
}

} // namespace
} // namespace ql::test
