#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "CharacterInWorld.h"
#include "SampleDataTest.h"
#include "TestBar.h"
#include "app/SoundManager.h"
#include "battle/AbilitySlot.h"
#include "battle/Battle.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/DamageNumberText.h"
#include "battle_view/view/FootprintList.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/model/ModelAssembly.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/ProjectileData.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "models/ModelPayload.h"
#include "ui/PopupManager.h"
#include "core/Task.h"
#include "scene3d/ModelHolder.h"
#include "views3d/WorldView.h"
#include "TestPopupManager.h"

// A character visual's frame: its bar follows the hit points with a delayed trail, hits show floating
// numbers and flash the body, status effects keep one effect a slot, steps alternate feet and the attack
// clock runs for a second; the visual owns the character's 3-D model.

namespace ql::test {
namespace {

// A shown character with its visual from the registry (no battle: the visual is the viewer's own).
struct ShownCharacter {
    TestBar bar; // kept until the visual is gone: its bar was made from it
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero;
    CharacterVisual* visual = nullptr;

    explicit ShownCharacter(int32_t hp, const GameData* row = nullptr, int32_t owner = 0) : hero(row) {
        hero.id = 3;
        hero.ownerIndex = owner;
        hero.hitPoints = hero.maxHitPoints = hp;
        hero.moveState = 0;
        hero.setPosition(900, 900, 0);
        visuals.objectAdded(hero);
        visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    }
    ~ShownCharacter() { visuals.objectRemoved(hero, hero.id); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) visual->update(hero, dt);
    }
    // The bar a battle makes from the row's bar clip file, kBarY over the character.
    static constexpr float kBarY = TestBar::kY;
    void giveBar(const char* bodyName = "body") { bar.giveTo(*visual, bodyName); }
};

TEST(CharacterVisualFrame, FillFramesGuardAnEmptyMaximum) {
    const struct {
        int32_t frames, v, m, frame;
    } cases[] = {
        {100, 1000, 1000, 0},  {100, 0, 1000, 99}, {100, 500, 1000, 50}, {100, 1, 3, 66},
        {100, 700, 0, 99},     {100, 5, -4, 99},   {100, 2000, 1000, 0}, {100, -50, 1000, 99},
        {1, 3, 7, 0},          {0, 3, 7, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterVisual::fillFrame(c.frames, c.v, c.m), c.frame) << c.frames << " " << c.v << "/" << c.m;
    }
}

TEST(CharacterVisualFrame, AHitLeavesTheTrailBehindForAMomentAndAHealPullsItBack) {
    ShownCharacter c(1000);
    c.giveBar();
    ASSERT_NE(c.visual, nullptr);
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->look.fillFrame, 0);
    EXPECT_EQ(c.visual->look.trailFrame, 0);
    c.hero.hitPoints = 500;
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->look.fillFrame, 50);
    EXPECT_EQ(c.visual->look.trailFrame, 0) << "the trail waits";
    c.frames(6, 0.05f); // 0.3 s of the 0.35 s wait
    EXPECT_EQ(c.visual->look.trailFrame, 0);
    c.frames(3, 0.05f);
    EXPECT_GT(c.visual->look.trailFrame, 0) << "then it runs";
    EXPECT_LT(c.visual->look.trailFrame, 50);
    c.frames(20, 0.05f);
    EXPECT_EQ(c.visual->look.trailFrame, 50) << "and stops at the fill";
    c.hero.hitPoints = 900;
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->look.fillFrame, 10);
    EXPECT_EQ(c.visual->look.trailFrame, 10) << "a heal pulls the trail back at once";
    // A snapshot with no maximum shows the empty bar, not a division by zero.
    c.hero.maxHitPoints = 0;
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->look.fillFrame, CharacterVisual::Shown::kBarFrames - 1);
}

TEST(CharacterVisualFrame, HitsFloatNumbersInABurstAndAHeavyHitFlashesTheBody) {
    ShownCharacter c(3000);
    c.giveBar();
    BattleEffectList& effects = c.visuals.playedEffects();
    c.hero.attachToSet(&c.set);
    c.frames(1, 0.05f);
    EXPECT_EQ(effects.floatingTextCount(), 0) << "no number before a hit";
    for (int hit = 0; hit < 6; ++hit) {
        c.hero.hitPoints -= 100;
        c.hero.damageEvents = {100};
        ++c.set.tick;
        c.frames(1, 0.05f);
    }
    EXPECT_EQ(effects.floatingTextCount(), 6);
    EXPECT_EQ(c.visual->shown.damageBurstCount, 6);
    c.frames(11, 0.05f);
    EXPECT_EQ(c.visual->shown.damageBurstCount, 0) << "a burst ends 0.5 s after its last number";
    EXPECT_EQ(c.visual->bodyColour.addR, 0) << "light hits do not flash";
    c.hero.hitPoints -= 200; // heavy
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->shown.hitFlash, 1.0f);
    EXPECT_FLOAT_EQ(c.visual->hitFlashDecay, 3.2f);
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->bodyColour.addR, 160) << "a full flash adds 160 red";
    EXPECT_NE(c.visual->shown.shakeX * c.visual->shown.shakeX + c.visual->shown.shakeY * c.visual->shown.shakeY, 0.0f);
    c.hero.hitPoints -= 700; // a blow of 601 or more
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->hitFlashDecay, 1.5f);
    EXPECT_EQ(c.visual->shown.hitOffsetX * c.visual->shown.hitOffsetX +
                  c.visual->shown.hitOffsetY * c.visual->shown.hitOffsetY,
              150 * 150)
        << "pushed by the stronger strength";
}

// The numbers come from the hits a snapshot reports, once per snapshot: a frame without a new snapshot
// shows none again, and a change of hit points no hit reported (the viewer's hits only) shows none.
TEST(CharacterVisualFrame, EachReportedHitFloatsItsNumberOncePerSnapshot) {
    ShownCharacter c(3000);
    c.giveBar();
    c.hero.attachToSet(&c.set);
    BattleEffectList& effects = c.visuals.playedEffects();
    c.frames(1, 0.05f);
    const int32_t start = effects.floatingTextCount();
    const struct {
        std::vector<int32_t> events;
        bool newSnapshot;
        int32_t hpChange;
        int32_t numbers; // floating numbers since the start
    } steps[] = {
        {{120, 80}, true, -200, 2},  // two hits of one snapshot
        {{120, 80}, false, 0, 2},    // the same snapshot shown again
        {{}, true, -300, 2},         // a loss no hit of the viewer's caused
        {{-250}, true, 250, 3},      // a heal counts up
    };
    for (const auto& step : steps) {
        c.hero.damageEvents = step.events;
        if (step.newSnapshot) ++c.set.tick;
        c.hero.hitPoints += step.hpChange;
        c.frames(1, 0.05f);
        EXPECT_EQ(effects.floatingTextCount() - start, step.numbers) << "at tick " << c.set.tick;
    }
}

// The numbers stand over the bar's body: a character without a bar, or whose bar has no body, floats
// none (its hits still flash it), and its bar is not updated either (its fill stays where it was).
TEST(CharacterVisualFrame, OnlyACharacterWhoseBarHasABodyFloatsNumbersAndUpdatesItsBar) {
    const struct {
        const char* bar; // the bar's child holding the fill (null: no bar)
        int32_t numbers;
    } cases[] = {{nullptr, 0}, {"frame", 0}, {"body", 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bar != nullptr ? k.bar : "no bar");
        ShownCharacter c(3000);
        if (k.bar != nullptr) c.giveBar(k.bar);
        c.hero.attachToSet(&c.set);
        BattleEffectList& effects = c.visuals.playedEffects();
        c.frames(1, 0.05f);
        const int32_t shownBefore = CharacterVisual::activity().damageNumbers;
        c.hero.hitPoints -= 200; // heavy
        c.hero.damageEvents = {200};
        ++c.set.tick;
        c.frames(1, 0.05f);
        EXPECT_EQ(effects.floatingTextCount(), k.numbers);
        EXPECT_EQ(c.visual->numberHolder().getNumChildren(), k.numbers);
        EXPECT_EQ(CharacterVisual::activity().damageNumbers - shownBefore, k.numbers);
        EXPECT_EQ(c.visual->shown.damageBurstCount, k.numbers);
        EXPECT_FLOAT_EQ(c.visual->shown.hitFlash, 1.0f) << "the hit reacts all the same";
        EXPECT_EQ(c.visual->look.fillFrame, k.numbers == 1 ? 7 : 0) << "2800 of 3000: 99 - 99 * 2800 / 3000";
    }
}

// The losses a character's row causes by itself: its poison step (a negative regeneration) shows no
// reaction at all, its decay each second (thousandths of the maximum) is never heavy.
TEST(CharacterVisualFrame, TheRowsOwnPoisonAndDecayAreNoHeavyHits) {
    ObjectRow poisoned;
    poisoned.kind = 6;
    poisoned.regeneration = -40;
    ObjectRow playersRow; // a player's row counts its regeneration in per cent: it never poisons
    playersRow.regeneration = -40;
    ObjectRow decaying;
    decaying.decay = 50;
    ObjectRow healing;
    healing.regeneration = 40;
    const struct {
        const ObjectRow* row;
        int32_t loss, maxHp;
        bool quiet, heavy;
    } cases[] = {
        {&poisoned, 40, 4000, true, false},  {&poisoned, 41, 4000, false, false},
        {&healing, 40, 4000, false, false},  {nullptr, 40, 4000, false, false},
        {&playersRow, 40, 4000, false, false},
        {&decaying, 200, 4000, false, false}, {&decaying, 201, 4000, false, true},
        {&decaying, 150, 4000, false, false}, {nullptr, 151, 4000, false, true},
        {&healing, 151, 0, false, true},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(CharacterVisual::isQuietLoss(k.row, k.loss), k.quiet) << k.loss << " of " << k.maxHp;
        EXPECT_EQ(CharacterVisual::isHeavyLoss(k.row, k.loss, k.maxHp), k.heavy) << k.loss << " of " << k.maxHp;
        // The hit feedback level 2 makes every fall heavy, the row's own decay too; other levels change nothing.
        EXPECT_TRUE(CharacterVisual::isHeavyLoss(k.row, k.loss, k.maxHp, CharacterVisual::kEveryHitHeavy)) << k.loss;
        EXPECT_EQ(CharacterVisual::isHeavyLoss(k.row, k.loss, k.maxHp, 1), k.heavy) << k.loss;
        EXPECT_EQ(CharacterVisual::isHeavyLoss(k.row, k.loss, k.maxHp, 3), k.heavy) << k.loss;
    }
    // On the visual: a poison step of 400 flashes nothing and still becomes the last hit points seen.
    ObjectRow strongPoison;
    strongPoison.kind = 6;
    strongPoison.regeneration = -400;
    ShownCharacter c(3000);
    c.hero.objectRow = &strongPoison;
    c.frames(1, 0.05f);
    const int32_t quietBefore = CharacterVisual::activity().quietLosses;
    c.hero.hitPoints -= 400;
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->shown.hitFlash, 0.0f);
    EXPECT_EQ(c.visual->lastHp, 2600);
    EXPECT_EQ(CharacterVisual::activity().quietLosses, quietBefore + 1);
    c.hero.hitPoints -= 401; // a real hit of the same size and one more
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->shown.hitFlash, 1.0f);
}

// A heavy hit pushes the body away from the way it came, by the fixed-point rotation.
TEST(CharacterVisualFrame, AHeavyHitPushesTheBodyAwayFromItsAngle) {
    const struct {
        int32_t angle, loss, x, y;
    } cases[] = {{0, 200, -100, 0}, {90, 200, 0, -100}, {180, 700, 150, 0}, {270, 700, 0, 150}};
    for (const auto& k : cases) {
        ShownCharacter c(3000);
        c.frames(1, 0.05f);
        c.hero.lastHitAngle = k.angle;
        c.hero.hitPoints -= k.loss;
        c.frames(1, 0.05f);
        EXPECT_NEAR(c.visual->shown.hitOffsetX, k.x, 1) << k.angle;
        EXPECT_NEAR(c.visual->shown.hitOffsetY, k.y, 1) << k.angle;
    }
}

// The bar's number shows the hit points with the last shield (modifier type 4) on top, and the shield's
// own fill shows it against the maximum (frame 99 empty).
TEST(CharacterVisualFrame, TheBarNumberCarriesTheLastShield) {
    using Modifier = ClientCharacterObject::Modifier;
    const struct {
        std::vector<Modifier> modifiers;
        int32_t number;
        int32_t shieldFrame;
    } cases[] = {
        {{}, 900, 99},
        {{{2, true, 0}}, 900, 99},
        {{{4, false, 300}}, 1200, 70},
        {{{4, false, 300}, {2, false, 0}, {4, true, 150}}, 1050, 85}, // the last shield counts
        {{{4, false, 1023}}, 1923, 0},                                 // a shield above the maximum is full
    };
    for (const auto& k : cases) {
        ShownCharacter c(1000);
        c.giveBar();
        c.hero.hitPoints = 900;
        c.hero.modifiers = k.modifiers;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->look.hpText, k.number) << k.modifiers.size() << " modifiers";
        EXPECT_EQ(c.visual->look.shieldFrame, k.shieldFrame) << k.modifiers.size() << " modifiers";
    }
}

TEST(CharacterVisualFrame, DamageNumbersTakeTheirColourPlaceAndSize) {
    const struct {
        int32_t value;
        bool ownTeam;
        int32_t burst;
        uint32_t colour;
        const char* text;
        float x, y, startScale;
    } cases[] = {
        {-120, false, 0, DamageNumberText::kOtherColour, "120", 0.0f, -45.0f, 0.72f},
        {-120, true, 1, DamageNumberText::kOwnTeamColour, "120", 15.0f, -60.0f, 0.72f},
        {300, true, 2, DamageNumberText::kHealColour, "300", 15.0f, -30.0f, 0.72f},
        {-601, false, 3, DamageNumberText::kOtherColour, "601", -15.0f, -30.0f, 0.96f},
        {-5, false, 4, DamageNumberText::kOtherColour, "5", -15.0f, -60.0f, 0.72f},
        {-5, false, 5, DamageNumberText::kOtherColour, "5", 0.0f, -45.0f, 0.72f}, // the sixth is the first again
        {0, false, 0, DamageNumberText::kOtherColour, DamageNumberText::kZeroText, 0.0f, -45.0f, 0.72f},
    };
    for (const auto& c : cases) {
        DamageNumberText number(c.value, c.ownTeam, c.burst, 0.0f, nullptr);
        EXPECT_EQ(number.colour(), c.colour) << c.value;
        EXPECT_EQ(number.text(), String(c.text)) << c.value;
        EXPECT_FLOAT_EQ(number.x(), c.x) << c.burst;
        EXPECT_FLOAT_EQ(number.y(), c.y) << c.burst;
        EXPECT_FLOAT_EQ(number.startScale(), c.startScale) << c.value;
        EXPECT_FLOAT_EQ(number.endScale(), c.startScale / 2.0f) << c.value;
    }
    DamageNumberText rising(-10, false, 0, 40.0f, nullptr);
    EXPECT_FLOAT_EQ(rising.y(), 30.0f - 45.0f) << "three quarters of the bar's height";
    EXPECT_FALSE(rising.advance(DamageNumberText::kLifetimeMs / 2));
    EXPECT_FLOAT_EQ(rising.y(), -15.0f - 20.0f) << "20 higher half-way";
    EXPECT_TRUE(rising.advance(DamageNumberText::kLifetimeMs));
    EXPECT_FLOAT_EQ(rising.y(), -15.0f);
}

// A floating number is drawn by its text field in the visual's number holder, which stands in the bar's
// draw layer and follows the character; the field rises as the number runs and leaves the holder with it.
TEST(CharacterVisualFrame, DamageNumbersAreDrawnOverTheCharacterUntilTheyRunOut) {
    ShownCharacter c(3000);
    c.giveBar();
    c.hero.attachToSet(&c.set);
    BattleEffectList& effects = c.visuals.playedEffects();
    c.frames(1, 0.05f);
    std::vector<BattleVisual::DrawnHolder> drawn;
    c.visual->drawnHolders(drawn);
    const auto inLayer = std::find_if(drawn.begin(), drawn.end(), [&c](const BattleVisual::DrawnHolder& d) {
        return d.holder == &c.visual->numberHolder();
    });
    ASSERT_NE(inLayer, drawn.end()) << "the numbers' holder is drawn";
    EXPECT_EQ(inLayer->layer, 6);
    EXPECT_EQ(c.visual->numberHolder().getNumChildren(), 0);

    c.hero.hitPoints -= 120;
    c.hero.damageEvents = {120};
    ++c.set.tick;
    c.frames(1, 0.05f);
    ASSERT_EQ(c.visual->numberHolder().getNumChildren(), 1);
    const auto* field = dynamic_cast<const TextField*>(c.visual->numberHolder().getChildAt(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getText(), String("120"));
    // Damage to a character that is not on the viewer's side is white-grey (FFEEEEEE), fully opaque.
    const std::array<float, 4> grey{0xEE / 255.0f, 0xEE / 255.0f, 0xEE / 255.0f, 1.0f};
    for (size_t i = 0; i < grey.size(); ++i) EXPECT_FLOAT_EQ(field->getTextColour()[i], grey[i]) << i;
    const float startY = field->getY();
    EXPECT_FLOAT_EQ(startY, DamageNumberText(120, false, 0, ShownCharacter::kBarY, nullptr).y()) << "placed from the bar's height";

    // The holder goes where the character goes.
    c.hero.setPosition(2100, 1500, 0);
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->numberHolder().getX(), c.visual->barHolder().getX());
    EXPECT_FLOAT_EQ(c.visual->numberHolder().getY(), c.visual->barHolder().getY());

    effects.updateFloatingTexts(static_cast<float>(DamageNumberText::kLifetimeMs) / 2000.0f);
    ASSERT_EQ(c.visual->numberHolder().getNumChildren(), 1);
    EXPECT_LT(field->getY(), startY) << "it rises over its first half";
    effects.updateFloatingTexts(static_cast<float>(DamageNumberText::kLifetimeMs) / 1000.0f);
    EXPECT_EQ(effects.floatingTextCount(), 0);
    EXPECT_EQ(c.visual->numberHolder().getNumChildren(), 0) << "a number that ran out is no longer drawn";
}

TEST(CharacterVisualFrame, StepsAlternateFeetAndTheAttackClockRunsASecond) {
    ShownCharacter c(1000);
    c.hero.moveState = 1;
    c.frames(1, 0.2f);
    EXPECT_EQ(c.visual->animationState, 0);
    EXPECT_EQ(c.visual->footstepSide, 0);
    c.frames(1, 0.2f);
    EXPECT_EQ(c.visual->footstepSide, 1) << "a step after the footstep interval";
    c.hero.moveState = 0;
    c.frames(1, 0.2f);
    EXPECT_EQ(c.visual->footstepSide, 0) << "stopping starts the next walk with the left foot";
    EXPECT_FLOAT_EQ(c.visual->footstepTimer, 0.0f);
    EXPECT_EQ(c.visual->animationState, 2);
    EXPECT_EQ(c.visual->attackClock, -1);
    c.hero.moveState = 2;
    const int32_t clock[] = {200, 400, 600, 800, -1, -1};
    for (int32_t expected : clock) {
        c.frames(1, 0.2f);
        EXPECT_EQ(c.visual->attackClock, expected);
    }
    EXPECT_EQ(c.visual->animationState, 3);
    EXPECT_NE(c.visual->shown.recoilX * c.visual->shown.recoilX + c.visual->shown.recoilY * c.visual->shown.recoilY, 0);
    c.hero.moveState = 0;
    c.frames(1, 0.2f);
    c.hero.moveState = 3;
    c.frames(1, 0.2f);
    EXPECT_EQ(c.visual->attackClock, 200) << "a new attack starts the clock again";
}

// The attack pose starts with the shot: the frame the attack lock rises, or the first attacking frame of an
// attack that sets no lock; a lock counting down re-arms it without starting another.
TEST(CharacterVisualFrame, TheAttackPoseStartsWithTheShotAndTheLockRearmsIt) {
    ShownCharacter c(1000);
    const struct {
        int32_t moveState, lock;
        bool started;
    } steps[] = {
        {0, 0, false}, {2, 5, true},  {2, 5, false}, {2, 4, false}, {0, 3, false}, {0, 0, false}, // a shot, its lock
        {2, 0, true},  {3, 0, true},  {0, 0, false}, // an attack that sets no lock: once while it lasts
        {3, 0, true},  {3, 6, true},  {3, 5, false}, // a lock set after the pose started keeps it once
        {2, 4, false}, {2, 9, true},  {2, 8, false}, // the next shot while still attacking
    };
    int32_t i = 0;
    for (const auto& step : steps) {
        c.hero.moveState = step.moveState;
        c.hero.attackLock = step.lock;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->poseStarted, step.started) << "step " << i << ": state " << step.moveState << " lock " << step.lock;
        ++i;
    }
}

TEST(CharacterVisualFrame, FrozenSetsTheAddsAndKeepsTheMultipliers) {
    ShownCharacter c(1000);
    c.frames(1, 0.05f);
    c.visual->bodyColour.mulG = 90;
    c.hero.stunned = true;
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->bodyColour.addR, 170);
    EXPECT_EQ(c.visual->bodyColour.addB, 170);
    EXPECT_EQ(c.visual->bodyColour.mulG, 90) << "the multipliers stay as the frame before left them";
    EXPECT_FLOAT_EQ(c.visual->shown.greyTime, 1.0f);
    c.hero.stunned = false;
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->bodyColour.addR, 153) << "greying out over the next frames";
}

TEST(CharacterVisualFrame, TheMarkersColourModeChoosesTheBarsFill) {
    ShownCharacter c(1000);
    const struct {
        int32_t mode, fill;
        bool superBar;
    } cases[] = {{1, 1, true}, {2, 2, false}, {3, 3, false}, {7, 3, false}, {0, 0, true}};
    for (const auto& m : cases) {
        c.visual->shown.barColourMode = m.mode;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->look.alternativeFill, m.fill) << m.mode;
        EXPECT_EQ(c.visual->look.superBarShown, m.superBar) << m.mode;
    }
}

TEST(CharacterVisualFrame, TheChargeRingFollowsTheGaugeAndPlaysItsFullRunOnce) {
    ShownCharacter c(1000);
    c.giveBar();
    c.hero.gaugeKind = 1;
    c.hero.gaugeNeeded = 100;
    const struct {
        int32_t charge, frame;
        bool shown;
    } steps[] = {{0, 0, false}, {95, 90, true}, {99, 94, true}, {100, 100, true}, {100, 101, true}};
    for (const auto& step : steps) {
        c.hero.gaugeCurrent = step.charge;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->look.chargeRingFrame, step.frame) << step.charge;
        EXPECT_EQ(c.visual->look.chargeRingShown, step.shown) << step.charge;
    }
    c.frames(40, 0.05f);
    EXPECT_EQ(c.visual->look.chargeRingFrame, 114) << "the full run stops at its end";
    EXPECT_GT(c.visual->look.chargeRingScaleNow, 0.0f);
    c.hero.gaugeNeeded = 0; // a snapshot without a need: no ring, no division
    c.hero.gaugeCurrent = 40;
    c.frames(20, 0.05f);
    EXPECT_FALSE(c.visual->look.chargeRingShown);
    // The bar stands where the character stands, the status clip on the ground under it.
    c.hero.setPosition(1500, 600, 300);
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->barHolder().worldX(), c.visual->mainHolder().worldX());
    EXPECT_FLOAT_EQ(c.visual->barHolder().worldZ(), c.visual->mainHolder().worldZ());
    EXPECT_FLOAT_EQ(c.visual->statusHolder().worldY(), c.visual->mainHolder().worldY());
    EXPECT_FLOAT_EQ(c.visual->statusHolder().worldZ(), 0.0f);
    EXPECT_EQ(c.visual->look.hpText, 1000);
}

TEST(CharacterVisualFrame, TheChargeFlashRunsWhileTheAttackLockHolds) {
    ShownCharacter c(1000);
    c.giveBar();
    c.frames(1, 0.05f);
    EXPECT_FALSE(c.visual->look.chargeFlashShown);
    const int32_t before = CharacterVisual::activity().chargeFlashes;
    c.hero.statusBytes[2] = 1; // C: the lock rises
    c.frames(1, 0.05f);
    EXPECT_TRUE(c.visual->look.chargeFlashShown);
    EXPECT_EQ(c.visual->look.chargeFlashFrame, 1) << "it plays from frame 1";
    c.frames(60, 0.05f);
    EXPECT_EQ(c.visual->look.chargeFlashFrame, CharacterVisual::Shown::kChargeFlashFrames - 1) << "and stays at its end";
    EXPECT_EQ(CharacterVisual::activity().chargeFlashes, before + 1) << "one flash for one rise";
    c.hero.statusBytes[2] = 0;
    c.frames(1, 0.05f);
    EXPECT_FALSE(c.visual->look.chargeFlashShown);
    EXPECT_EQ(c.visual->look.chargeFlashFrame, 0);
}

TEST(CharacterVisualFrame, AmmunitionSegmentsFillAndEmptyWithTheirEffects) {
    ShownCharacter c(1000);
    c.giveBar();
    AbilityRowInfo attack;
    attack.uses = 3;
    c.hero.abilitySlots.emplace_back(&attack);
    ClientAbilitySlot& slot = c.hero.abilitySlots.front();
    const int32_t last = CharacterVisual::Shown::kSegmentFrames - 1;
    slot.charge = 3000;
    c.frames(1, 0.05f);
    const CharacterVisual::Activity start = CharacterVisual::activity();
    const struct {
        int32_t charge;
        std::array<int32_t, 4> frames;
        int32_t empties, fulls; // effects played since the start
    } steps[] = {
        {2000, {last, last, 0, 0}, 0, 0},
        {500, {last / 2, 0, 0, 0}, 1, 0},   // ran dry of a whole charge
        {1500, {last, last / 2, 0, 0}, 1, 1}, // the first segment filled again
        {1500, {last, last / 2, 0, 0}, 1, 1}, // standing full plays nothing more
        {3000, {last, last, last, 0}, 1, 3},
        {-400, {0, 0, 0, 0}, 2, 3},          // a charge below zero clamps to empty
    };
    for (const auto& step : steps) {
        slot.charge = step.charge;
        c.frames(1, 0.05f);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c.visual->look.segmentFrame[i], step.frames[i]) << step.charge << " " << i;
        EXPECT_EQ(CharacterVisual::activity().ammoEmptyEffects - start.ammoEmptyEffects, step.empties) << step.charge;
        EXPECT_EQ(CharacterVisual::activity().ammoFullEffects - start.ammoFullEffects, step.fulls) << step.charge;
    }
    EXPECT_TRUE(c.visual->look.segmentShown[2]);
    EXPECT_FALSE(c.visual->look.segmentShown[3]) << "only as many segments as the attack has charges";
}

// An attack whose uses charge as one bar spreads its charge over every segment, and its super-ready
// effect leaves the bar still.
TEST(CharacterVisualFrame, AOneBarAttackFillsEverySegmentTogether) {
    ObjectRow row;
    row.abilities[0].globalId = 7;
    row.abilities[0].uses = 3;
    row.abilities[0].chargesAsOneBar = true;
    ShownCharacter c(1000);
    c.giveBar();
    c.hero.objectRow = &row;
    c.hero.abilitySlots.emplace_back(&row.abilities[0]);
    const int32_t last = CharacterVisual::Shown::kSegmentFrames - 1;
    const struct {
        int32_t charge, frame;
    } steps[] = {{3000, last}, {1500, last * 500 / 1000}, {299, last * 99 / 1000}, {0, 0}};
    for (const auto& step : steps) {
        c.hero.abilitySlots.front().charge = step.charge;
        c.frames(1, 0.05f);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(c.visual->look.segmentFrame[i], step.frame) << step.charge << " " << i;
        EXPECT_FALSE(c.visual->look.segmentShown[3]);
    }
    c.visual->playSuperReadyEffect();
    c.frames(1, 0.125f);
    EXPECT_FLOAT_EQ(c.visual->look.superBarScaleNow, 1.0f) << "no pulse for a one-bar attack";
}

// The warn colour of the ammunition: the local player's values 8 (in cover), 118 (a full stock) and
// 125 (below its per cent of the stock), and a filled gauge.
TEST(CharacterVisualFrame, TheAmmunitionWarnsByTheLocalPlayersValues) {
    const struct {
        std::vector<std::pair<int32_t, int32_t>> stats;
        bool inCover;
        int32_t charge;
        bool gaugeFull;
        bool warn;
    } cases[] = {
        {{}, true, 1000, false, false},           {{{8, 0}}, true, 1000, false, true},
        {{{8, 0}}, false, 1000, false, false},    {{{118, 1}}, false, 3000, false, true},
        {{{118, 1}}, false, 2999, false, false},  {{{118, 0}}, false, 3000, false, false},
        {{{125, 50}}, false, 1499, false, true},  {{{125, 50}}, false, 1500, false, false},
        {{}, false, 0, true, true},
    };
    for (const auto& k : cases) {
        BattlePlayerEntry local;
        local.stats = k.stats;
        ClientCharacterObject hero;
        hero.inCover = k.inCover;
        hero.gaugeKind = 6;
        hero.gaugeNeeded = 50;
        hero.gaugeCurrent = k.gaugeFull ? 50 : 0;
        EXPECT_EQ(CharacterVisual::ammoWarns(hero, k.charge, 3, &local), k.warn)
            << k.stats.size() << " values, charge " << k.charge << (k.inCover ? ", in cover" : "");
    }
    ClientCharacterObject outside;
    EXPECT_FALSE(CharacterVisual::ammoWarns(outside, 3000, 3, nullptr)) << "no local player: only the gauge warns";
}

// An attack with nothing to aim at is told above the character: the stored text in red, once per call.
TEST(CharacterVisualFrame, AnAttackWithoutATargetShowsTheRedNoTargetText) {
    ShownCharacter c(1000);
    c.frames(1, 0.05f);
    PopupManager* popups = ql::test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    popups->updateFloatingTexts(FloatingText::kPlaySeconds + 1.0f); // whatever an earlier test left up
    const int32_t before = CharacterVisual::activity().noTargetTexts;
    ASSERT_TRUE(c.visual->showNoTargetText());
    EXPECT_EQ(CharacterVisual::activity().noTargetTexts, before + 1);
    const FloatingTextSlot* slot = popups->findFloatingTextSlot(String(CharacterVisual::kNoTargetText));
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->clip, nullptr);
    const std::array<float, 4>& colour = slot->clip->getTextColour();
    EXPECT_NEAR(colour[0], 1.0f, 1e-3f);
    EXPECT_NEAR(colour[1], 34.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(colour[2], 34.0f / 255.0f, 1e-3f);
}

TEST(CharacterVisualFrame, TheSuperReadyEffectPulsesTheAmmunitionBar) {
    ShownCharacter c(1000);
    c.giveBar();
    c.frames(1, 0.05f);
    const int32_t before = CharacterVisual::activity().superReadyEffects;
    c.visual->playSuperReadyEffect();
    EXPECT_EQ(CharacterVisual::activity().superReadyEffects, before + 1);
    c.frames(1, 0.125f); // t = 0.75
    EXPECT_NEAR(c.visual->look.superBarScaleNow, 0.2f * std::sin(0.75f * 3.14159265f) + 1.0f, 1e-4f);
    EXPECT_NEAR(c.visual->look.superBarXNow, 6.0f * std::sin(0.75f * 8.0f * 3.14159265f), 1e-3f);
    EXPECT_NEAR(c.visual->look.superBarAddRed, 240, 1);
    c.frames(3, 0.125f);
    EXPECT_FLOAT_EQ(c.visual->look.superBarScaleNow, 1.0f) << "the pulse ends after half a second";
    EXPECT_FLOAT_EQ(c.visual->look.superBarXNow, 0.0f);
    EXPECT_EQ(c.visual->look.superBarAddRed, 0);
}

TEST(CharacterVisualFrame, TheSilhouetteTurnsRedForATargetAndBack) {
    ShownCharacter c(1000);
    c.visual->resetSilhouette();
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteScale, 1.06f);
    c.visual->highlightSilhouette();
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteScale, 1.06f * 1.09f);
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteMul.r, 1.0f);
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteMul.g, 0.0f);
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteAdd.r, 1.0f);
    c.visual->resetSilhouette();
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteScale, 1.06f);
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteMul.r, 0.0f);
    EXPECT_FLOAT_EQ(c.visual->look.silhouetteAdd.r, 0.0f);
}

class CharacterVisualData : public SampleModelDataTest {};

TEST_F(CharacterVisualData, AStatusSlotHoldsOneEffectAndStopsByItsMode) {
    ShownCharacter c(1000);
    const Table07Data* row = CharacterVisual::storedEffectRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CharacterVisual::storedEffectRow(0), nullptr);
    EXPECT_EQ(CharacterVisual::storedEffectRow(CharacterVisual::kStoredEffectRows + 1), nullptr);
    BattleEffectList& effects = c.visuals.playedEffects();
    c.visual->startStatus(2, 0, 0, 1, row);
    const int32_t id = c.visual->statusEffects[2].effectId;
    ASSERT_NE(id, BattleEffectList::kNoEffect);
    c.visual->startStatus(2, 1, 0, 1, row);
    EXPECT_EQ(c.visual->statusEffects[2].effectId, id) << "a held slot is not restarted";
    c.visual->stopStatus(2, false); // stop mode 0: removed at once
    EXPECT_EQ(effects.find(id), nullptr);
    EXPECT_FALSE(c.visual->statusActive(2));
    c.visual->startStatus(4, 1, 0, 1, row);
    const int32_t turned = c.visual->statusEffects[4].effectId;
    c.visual->stopStatus(4, true); // the alternative mode 1: it stops and ends by itself
    EXPECT_NE(effects.find(turned), nullptr);
    EXPECT_FALSE(c.visual->statusActive(4));
    const struct {
        int32_t slot, how;
        const Table07Data* row;
    } nothing[] = {{-1, 0, row}, {37, 0, row}, {5, 2, row}, {6, 0, nullptr}};
    const int32_t count = effects.count();
    for (const auto& n : nothing) {
        c.visual->startStatus(n.slot, n.how, 0, 0, n.row);
        c.visual->stopStatus(n.slot, false);
        EXPECT_FALSE(c.visual->statusActive(n.slot)) << n.slot;
    }
    EXPECT_EQ(effects.count(), count) << "nothing spawned";
}

// A stunned character shakes: its shake slot plays one of two stored rows by the kind of stun, and ends
// with the stun.
TEST_F(CharacterVisualData, TheShakeSlotPlaysTheRowOfTheStunsVariant) {
    const struct {
        bool endsOnDamage;
        int32_t storedRow;
    } cases[] = {{false, 16}, {true, 17}};
    for (const auto& k : cases) {
        ShownCharacter c(1000);
        BattleEffectList& effects = c.visuals.playedEffects();
        c.hero.stunned = true;
        c.hero.stunEndsOnDamage = k.endsOnDamage;
        c.frames(1, 0.05f);
        const int32_t id = c.visual->statusEffects[14].effectId;
        ASSERT_NE(id, BattleEffectList::kNoEffect) << k.endsOnDamage;
        ASSERT_NE(effects.find(id), nullptr);
        EXPECT_EQ(effects.find(id)->row(), CharacterVisual::storedEffectRow(k.storedRow)) << k.endsOnDamage;
        EXPECT_NE(c.visual->shown.stunShakeTime, 0.0f) << "the body shakes while stunned";
        c.hero.stunned = false;
        c.frames(1, 0.05f);
        EXPECT_FALSE(c.visual->statusActive(14)) << "the shake ends with the stun";
        EXPECT_EQ(c.visual->shown.stunShakeTime, 0.0f);
    }
}

TEST_F(CharacterVisualData, ALevelChangeRestartsItsSlotAndADeathPlaysOnce) {
    ShownCharacter c(1000);
    c.giveBar();
    BattleEffectList& effects = c.visuals.playedEffects();
    c.hero.statuses = {ClientCharacterObject::kStatusHealing};
    c.frames(1, 0.05f);
    const int32_t first = c.visual->statusEffects[23].effectId;
    ASSERT_NE(first, BattleEffectList::kNoEffect);
    c.frames(1, 0.05f);
    EXPECT_EQ(c.visual->statusEffects[23].effectId, first) << "the same level keeps its effect";
    c.hero.statuses = {ClientCharacterObject::kStatusHealing, ClientCharacterObject::kStatusHealing};
    c.frames(1, 0.05f);
    const int32_t second = c.visual->statusEffects[23].effectId;
    EXPECT_NE(second, first);
    EXPECT_NE(second, BattleEffectList::kNoEffect);
    ASSERT_NE(effects.find(first), nullptr);
    EXPECT_FALSE(effects.find(first)->isLooping()) << "the old level's effect was stopped first";
    c.hero.statuses.clear();
    c.frames(1, 0.05f);
    EXPECT_FALSE(c.visual->statusActive(23));

    const int32_t before = effects.groupsStarted();
    c.hero.hitPoints = 0;
    c.frames(3, 0.05f);
    EXPECT_TRUE(c.visual->look.deathShown);
    EXPECT_FALSE(c.visual->look.barShown);
    const int32_t afterDeath = effects.groupsStarted();
    EXPECT_GE(afterDeath, before + 1);
    c.frames(5, 0.05f);
    EXPECT_EQ(effects.groupsStarted(), afterDeath) << "the death effect plays once";
}

// The aura shows by its level: a change stops the old level's effect before the new level's starts, and
// levels past 2 share the last row.
TEST_F(CharacterVisualData, TheAuraShowsItsLevelAndAChangeRestartsIt) {
    ShownCharacter c(1000);
    BattleEffectList& effects = c.visuals.playedEffects();
    const struct {
        int32_t level;
        int32_t storedRow; // 0: the slot is empty
        bool restarted;    // a new effect since the step before
    } steps[] = {{0, 0, false}, {1, 52, true}, {1, 52, false}, {2, 53, true}, {3, 54, true},
                 {5, 54, true}, {5, 54, false}, {0, 0, false}, {2, 53, true}};
    int32_t lastId = BattleEffectList::kNoEffect;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i << ", level " << steps[i].level);
        c.hero.auraLevel = steps[i].level;
        c.frames(1, 0.05f);
        const int32_t id = c.visual->statusEffects[24].effectId;
        EXPECT_EQ(c.visual->statusActive(24), steps[i].storedRow != 0);
        if (steps[i].storedRow != 0) {
            ASSERT_NE(effects.find(id), nullptr);
            EXPECT_EQ(effects.find(id)->row(), CharacterVisual::storedEffectRow(steps[i].storedRow));
            EXPECT_EQ(id != lastId, steps[i].restarted);
            if (steps[i].restarted && lastId != BattleEffectList::kNoEffect && effects.find(lastId) != nullptr) {
                EXPECT_FALSE(effects.find(lastId)->isLooping()) << "the old level's effect was stopped";
            }
        }
        lastId = id;
    }
}

// A row that charges colours its body by the charge: red while it builds, green while it runs down, the
// colour fading as the charge fills (the sample warden charges for 40 ticks).
TEST_F(CharacterVisualData, AChargingRowsColourFollowsItsChargeAndWhichWayItRuns) {
    const auto* warden = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("warden"), 16, nullptr));
    ASSERT_NE(warden, nullptr);
    ASSERT_EQ(warden->getChargeTime(), 40);
    const struct {
        int32_t progress;
        bool side;
        std::array<int32_t, 6> colour; // mul r, g, b, add r, g, b
    } cases[] = {{0, false, {255, 225, 225, 120, 0, 0}}, {20, false, {255, 240, 240, 60, 0, 0}},
                 {20, true, {240, 255, 240, 0, 60, 0}},  {30, true, {248, 255, 248, 0, 30, 0}},
                 {40, false, {255, 255, 255, 0, 0, 0}},  {41, true, {255, 255, 255, 0, 0, 0}},
                 {-3, false, {255, 225, 225, 120, 0, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "charge " << k.progress << (k.side ? " running down" : " building"));
        ShownCharacter c(1000, warden);
        c.hero.chargeProgress = k.progress;
        c.hero.chargeSide = k.side;
        c.frames(1, 0.05f);
        const CharacterVisual::ColourTransform& t = c.visual->bodyColour;
        EXPECT_EQ((std::array<int32_t, 6>{t.mulR, t.mulG, t.mulB, t.addR, t.addG, t.addB}), k.colour);
    }
    // A row without a charge time keeps the plain colour whatever the object says.
    ShownCharacter plain(1000, DataTables::findInTable(String("archer"), 16, nullptr));
    plain.hero.chargeProgress = 10;
    plain.frames(1, 0.05f);
    EXPECT_EQ(plain.visual->bodyColour.addR, 0);
    EXPECT_EQ(plain.visual->bodyColour.addG, 0);
}

// With nothing else colouring it, a row's own colour shows (the duelist's cold blue); the grey of a
// thaw goes first, and a row without a colour of its own stays plain.
TEST_F(CharacterVisualData, ARowsOwnColourShowsWhenNothingElseColoursTheBody) {
    const struct {
        const char* row;
        bool thawing;
        std::array<int32_t, 6> colour; // mul r, g, b, add r, g, b
    } cases[] = {{"duelist", false, {200, 220, 255, 0, 20, 60}},
                 {"duelist", true, {200, 220, 255, 85, 85, 85}}, // the multipliers stay as the row left them
                 {"archer", false, {255, 255, 255, 0, 0, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.row << (k.thawing ? " thawing" : ""));
        const GameData* row = DataTables::findInTable(String(k.row), 16, nullptr);
        ASSERT_NE(row, nullptr);
        ShownCharacter c(1000, row);
        if (k.thawing) c.visual->shown.greyTime = 0.6f; // 0.5 after the frame's step
        c.frames(1, 0.05f);
        const CharacterVisual::ColourTransform& t = c.visual->bodyColour;
        EXPECT_EQ((std::array<int32_t, 6>{t.mulR, t.mulG, t.mulB, t.addR, t.addG, t.addB}), k.colour);
    }
}

// Status G shows its effect only on a row that asks for it.
TEST_F(CharacterVisualData, StatusGShowsOnlyOnRowsWithItsFlag) {
    const struct {
        const char* row;
        bool status, shown;
    } cases[] = {{"duelist", true, true}, {"duelist", false, false}, {"archer", true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.row << (k.status ? " with G" : " without G"));
        ShownCharacter c(1000, DataTables::findInTable(String(k.row), 16, nullptr));
        c.hero.statusBytes['G' - 'A'] = k.status ? 1 : 0;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->statusActive(34), k.shown);
        if (k.shown) {
            c.hero.statusBytes['G' - 'A'] = 0;
            c.frames(1, 0.05f);
            EXPECT_FALSE(c.visual->statusActive(34)) << "the status ended";
        }
    }
}

// The effects a character's own row names: the mage idles in its glow (started once, kept), the knight
// dies in its own spark and, in a battle, vanishes with it; the archer names neither and shows the common
// death effect.
TEST_F(CharacterVisualData, TheRowsOwnIdleAndDeathEffectsShowAndTheBodyGoesWithItsDeath) {
    const struct {
        const char* name;
        const char* idle;  // the row in idle slot 4, null: the slot stays empty
        const char* death; // the row of the death effect, null: the common one
        bool inBattle;
        bool shownWhenDead;
    } cases[] = {
        {"mage", "glow", nullptr, false, true},
        {"knight", nullptr, "hit_spark", false, true},
        {"knight", nullptr, "hit_spark", true, false},
        {"archer", nullptr, nullptr, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + (k.inBattle ? " in a battle" : " alone"));
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(k.name), 16, nullptr));
        ASSERT_NE(row, nullptr);
        BattleMode mode;
        if (k.inBattle) {
            ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
            ASSERT_NE(getClientBattleManager(), nullptr);
        }
        const CharacterVisual::Activity before = CharacterVisual::activity();
        ShownCharacter c(1000, row);
        BattleEffectList& effects = c.visuals.playedEffects();
        c.frames(2, 0.05f);
        EXPECT_FALSE(c.visual->statusActive(5)) << "no second idle row";
        if (k.idle != nullptr) {
            ASSERT_TRUE(c.visual->statusActive(4));
            const int32_t id = c.visual->statusEffects[4].effectId;
            ASSERT_NE(effects.find(id), nullptr);
            EXPECT_EQ(effects.find(id)->row(), CharacterVisual::effectRowNamed(String(k.idle)));
            c.frames(3, 0.05f);
            EXPECT_EQ(c.visual->statusEffects[4].effectId, id) << "the idle effect is kept, not restarted";
            EXPECT_EQ(CharacterVisual::activity().idleEffects, before.idleEffects + 1);
        } else {
            EXPECT_FALSE(c.visual->statusActive(4));
        }
        EXPECT_TRUE(c.visual->mainHolder().isVisible());
        const int32_t lastBefore = effects.lastSpawnedId();
        c.hero.hitPoints = 0;
        c.frames(1, 0.05f);
        const Table07Data* expected = k.death != nullptr ? CharacterVisual::effectRowNamed(String(k.death))
                                                         : CharacterVisual::storedEffectRow(25);
        ASSERT_NE(expected, nullptr);
        int32_t shownRows = 0;
        for (int32_t id = lastBefore + 1; id <= effects.lastSpawnedId(); ++id) {
            const BattleEffect* spawned = effects.find(id);
            if (spawned != nullptr && spawned->row() == expected) ++shownRows;
        }
        EXPECT_EQ(shownRows, 1) << "the death frame shows the death row once";
        EXPECT_EQ(CharacterVisual::activity().ownDeathEffects - before.ownDeathEffects, k.death != nullptr ? 1 : 0);
        c.frames(4, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().deathEffects, before.deathEffects + 1) << "one death effect";
        EXPECT_EQ(c.visual->mainHolder().isVisible(), k.shownWhenDead);
        EXPECT_EQ(c.visual->underHolder().isVisible(), k.shownWhenDead);
        ASSERT_NE(c.visual->overlayHolder(), nullptr);
        EXPECT_EQ(c.visual->overlayHolder()->isVisible(), k.shownWhenDead);
    }
}

// Grey: only while the owner's value 129 is on and the character's gauge is full; it lightens the body and
// runs its status effect, which stops when either goes.
TEST_F(CharacterVisualData, ACharacterShowsGreyWhileItsOwnersValueIsOnAndItsGaugeIsFull) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->state(), nullptr);
    auto* owner = const_cast<BattlePlayerEntry*>(manager->state()->player(0));
    ASSERT_NE(owner, nullptr);
    const auto keptStats = owner->stats;
    const struct {
        int32_t value129; // -1: the owner has no such value
        bool gaugeFull;
        bool grey;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {-1, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "value " << k.value129 << (k.gaugeFull ? ", full gauge" : ", gauge short"));
        owner->stats = keptStats;
        std::erase_if(owner->stats, [](const auto& stat) { return stat.first == 129; });
        if (k.value129 >= 0) owner->stats.emplace_back(129, k.value129);
        ShownCharacter c(1000);
        c.hero.ownerIndex = 0;
        c.hero.gaugeKind = 6;
        c.hero.gaugeNeeded = 50;
        c.hero.gaugeCurrent = k.gaugeFull ? 50 : 49;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->statusActive(12), k.grey);
        EXPECT_EQ(c.visual->bodyColour.addG, k.grey ? 60 : 0);
        if (k.grey) {
            const int32_t id = c.visual->statusEffects[12].effectId;
            ASSERT_NE(c.visuals.playedEffects().find(id), nullptr);
            EXPECT_EQ(c.visuals.playedEffects().find(id)->row(), CharacterVisual::storedEffectRow(12));
            c.hero.gaugeCurrent = 0;
            c.frames(1, 0.05f);
            EXPECT_FALSE(c.visual->statusActive(12)) << "the gauge ran down";
            EXPECT_EQ(c.visuals.playedEffects().find(id), nullptr) << "removed at once";
        }
    }
    owner->stats = keptStats;
}

// A status another player put on a character (its path names the player) and status F (its source names
// the player) show the status rows of that player's skin; a player whose skin has none, or no player, gives
// the stored rows. Each stops when its status goes.
TEST_F(CharacterVisualData, StatusRowsComeFromTheNamedPlayersSkinElseTheStoredRows) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->state(), nullptr);
    auto* dressed = const_cast<BattlePlayerEntry*>(manager->state()->player(0));
    auto* plain = const_cast<BattlePlayerEntry*>(manager->state()->player(1));
    ASSERT_NE(dressed, nullptr);
    ASSERT_NE(plain, nullptr);
    const GameData* keptDressed = dressed->chosenSkin;
    const GameData* keptPlain = plain->chosenSkin;
    const auto* knight = dynamic_cast<const Table29Data*>(DataTables::findInTable(String("knight_signature"), 29, nullptr));
    const auto* bow = dynamic_cast<const Table29Data*>(DataTables::findInTable(String("bow"), 29, nullptr));
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(bow, nullptr);
    dressed->chosenSkin = knight;
    plain->chosenSkin = bow; // a skin without status rows
    const Table44Data* definition = knight->getPartner().get();
    EXPECT_EQ(CharacterVisual::playerSkinRow(dressed), definition);
    EXPECT_EQ(CharacterVisual::playerSkinRow(nullptr), nullptr);
    const Table07Data* otherRow = CharacterVisual::skinOtherStatusEffect(definition);
    const Table07Data* sourcedRow = CharacterVisual::skinSourcedStatusEffect(definition);
    ASSERT_NE(otherRow, nullptr);
    ASSERT_NE(sourcedRow, nullptr);
    ASSERT_NE(CharacterVisual::storedEffectRow(47), nullptr);
    ASSERT_NE(CharacterVisual::storedEffectRow(10), nullptr);
    const struct {
        const char* what;
        int32_t slot;
        int32_t player; // named by the path (slot 2) or by status F's source (slot 36); -1 none
        const Table07Data* expected;
        bool fromSkin;
    } cases[] = {
        {"other status, a player with a skin row", 2, 0, otherRow, true},
        {"other status, a player whose skin has none", 2, 1, CharacterVisual::storedEffectRow(47), false},
        {"other status, no player named", 2, -1, CharacterVisual::storedEffectRow(47), false},
        {"other status, an index past the players", 2, 99, CharacterVisual::storedEffectRow(47), false},
        {"status F, a player with a skin row", 36, 0, sourcedRow, true},
        {"status F, a player whose skin has none", 36, 1, CharacterVisual::storedEffectRow(10), false},
        {"status F, no source", 36, -1, CharacterVisual::storedEffectRow(10), false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ShownCharacter c(1000);
        if (k.slot == 2) {
            c.hero.statuses = {2};
            c.hero.pathValues = {k.player};
        } else {
            c.hero.statusBytes['F' - 'A'] = 1;
            c.hero.statusFSource = k.player;
        }
        const int32_t before = CharacterVisual::activity().skinStatusEffects;
        c.frames(2, 0.05f);
        ASSERT_TRUE(c.visual->statusActive(k.slot));
        const BattleEffect* shown = c.visuals.playedEffects().find(c.visual->statusEffects[static_cast<size_t>(k.slot)].effectId);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->row(), k.expected);
        EXPECT_EQ(CharacterVisual::activity().skinStatusEffects - before, k.fromSkin ? 1 : 0) << "counted once, when it starts";
        c.hero.statuses.clear();
        c.hero.statusBytes['F' - 'A'] = 0;
        c.frames(1, 0.05f);
        EXPECT_FALSE(c.visual->statusActive(k.slot)) << "the status went";
    }
    dressed->chosenSkin = keptDressed;
    plain->chosenSkin = keptPlain;
}

// An enemy character that joins the battle once it shows its ticks is heard arriving (its row's appear
// sound); an own-side character, or one of the battle's first shown set, arrives quietly.
TEST_F(CharacterVisualData, AnEnemyJoiningTheBattleUnderWayIsHeard) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    auto* state = const_cast<ClientBattleState*>(manager->state());
    ASSERT_NE(state, nullptr);
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(archer->getAppearSound(), nullptr);
    const int32_t keptTick = state->displayTick;
    const bool keptPlaying = state->playing;
    const int32_t ownTeam = state->getLocalTeam();
    const struct {
        const char* what;
        bool enemy;
        bool playing;
        int32_t displayTick;
        int32_t sounds;
    } cases[] = {{"an enemy mid-battle", true, true, 120, 1},
                 {"an ally mid-battle", false, true, 120, 0},
                 {"an enemy of the first shown set", true, true, 0, 0},
                 {"an enemy before the battle plays", true, false, 120, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        state->playing = k.playing;
        state->displayTick = k.displayTick;
        ObjectSet set;
        BattleVisualRegistry visuals(set);
        ClientCharacterObject hero(archer);
        hero.id = 77;
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.team = k.enemy ? 1 - ownTeam : ownTeam;
        hero.setPosition(900, 900, 0);
        SoundManager::instance().stopAll();
        visuals.objectAdded(hero);
        // The count holds the sounds that started; with no audio output here none starts, and what the
        // view asked the manager to play is in its list.
        EXPECT_EQ(visuals.enemyArrivalSounds(), 0);
        int32_t appearPlays = 0;
        for (const SoundManager::Playing& played : SoundManager::instance().playing()) {
            appearPlays += played.row == archer->getAppearSound() ? 1 : 0;
        }
        EXPECT_EQ(appearPlays, k.sounds);
        visuals.objectRemoved(hero, hero.id);
    }
    state->displayTick = keptTick;
    state->playing = keptPlaying;
}

// A character that took an upgrade shows grey: the upgraded stored row, or its own skin's grey row.
TEST_F(CharacterVisualData, AnUpgradedCharacterShowsGreyWithTheUpgradedRowOrItsSkinsOwn) {
    const auto* knight = dynamic_cast<const Table29Data*>(DataTables::findInTable(String("knight_signature"), 29, nullptr));
    ASSERT_NE(knight, nullptr);
    const Table44Data* definition = knight->getPartner().get();
    const Table07Data* skinGrey = CharacterVisual::skinGreyEffect(definition);
    ASSERT_NE(skinGrey, nullptr);
    const Table07Data* upgraded = CharacterVisual::storedEffectRow(CharacterVisual::kUpgradedGreyStoredRow);
    ASSERT_NE(upgraded, nullptr);
    EXPECT_NE(upgraded, CharacterVisual::storedEffectRow(CharacterVisual::kGreyStoredRow));
    const struct {
        int32_t upgrades;
        bool ownSkin;
        const Table07Data* expected; // null: not grey
    } cases[] = {{0, false, nullptr}, {1, false, upgraded}, {127, false, upgraded}, {2, true, skinGrey}, {0, true, nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.upgrades << " upgrades" << (k.ownSkin ? ", a skin with a grey row" : ""));
        ShownCharacter c(1000);
        const Table44Data* keptSkin = c.visual->skinRow;
        c.visual->skinRow = k.ownSkin ? definition : nullptr;
        c.hero.upgradeCount = k.upgrades;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->statusActive(12), k.expected != nullptr);
        EXPECT_EQ(c.visual->bodyColour.addG, k.expected != nullptr ? 60 : 0);
        if (k.expected != nullptr) {
            const BattleEffect* shown = c.visuals.playedEffects().find(c.visual->statusEffects[12].effectId);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->row(), k.expected);
            const int32_t id = c.visual->statusEffects[12].effectId;
            c.hero.upgradeCount = 0;
            c.frames(1, 0.05f);
            EXPECT_FALSE(c.visual->statusActive(12)) << "the upgrades are gone";
            EXPECT_EQ(c.visuals.playedEffects().find(id), nullptr) << "removed at once";
        }
        c.visual->skinRow = keptSkin;
    }
}

// The local player's value 2 marks the enemies at or below that per cent of their hit points: their fill
// turns purple; the own team's fills stay as they are.
TEST_F(CharacterVisualData, TheLocalPlayersValueMarksWeakEnemiesInPurple) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->state(), nullptr);
    const ClientBattleState& state = *manager->state();
    auto* local = const_cast<BattlePlayerEntry*>(state.player(state.getLocalPlayerIndex()));
    ASSERT_NE(local, nullptr);
    const auto keptStats = local->stats;
    const struct {
        int32_t value2; // -1: the local player has no such value
        bool enemy;
        int32_t hp;
        int32_t add; // add red and add blue of the fill
    } cases[] = {{50, true, 400, 200}, {50, true, 500, 200}, {50, true, 600, 0}, {-1, true, 100, 0}, {50, false, 100, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "value " << k.value2 << ", hp " << k.hp << (k.enemy ? ", enemy" : ", own team"));
        local->stats = keptStats;
        std::erase_if(local->stats, [](const auto& stat) { return stat.first == 2; });
        if (k.value2 >= 0) local->stats.emplace_back(2, k.value2);
        ShownCharacter c(1000);
        c.giveBar();
        c.hero.team = k.enemy ? 1 - state.getLocalTeam() : state.getLocalTeam();
        c.hero.hitPoints = k.hp;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->look.fillAddBlue, k.add);
        if (!c.visual->isControlled) { EXPECT_EQ(c.visual->look.fillAddRed, k.add); }
    }
    local->stats = keptStats;
}

// Mode 19 marks the main characters of the players it lists, and only in that mode.
TEST_F(CharacterVisualData, ThePlayersModeNineteenListsShowTheirMark) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ClientBattleState* state = manager->state();
    ASSERT_NE(state, nullptr);
    const int32_t keptMode = state->gameMode;
    const std::vector<int32_t> keptPlayers = state->modePlayers;
    const struct {
        int32_t gameMode;
        int32_t ownerIndex;
        bool marked;
    } cases[] = {{19, 2, true}, {19, 3, true}, {19, 1, false}, {19, -1, false}, {7, 2, false}};
    ObjectRow mainCharacter;
    mainCharacter.kind = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.gameMode << ", owner " << k.ownerIndex);
        state->gameMode = k.gameMode;
        state->modePlayers = {2, 3};
        ShownCharacter c(1000);
        c.hero.objectRow = &mainCharacter;
        c.hero.ownerIndex = k.ownerIndex;
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->statusActive(29), k.marked);
        if (k.marked) {
            state->modePlayers = {4, 5};
            c.frames(1, 0.05f);
            EXPECT_FALSE(c.visual->statusActive(29)) << "off the list, the mark stops";
        }
    }
    state->gameMode = keptMode;
    state->modePlayers = keptPlayers;
}

TEST_F(CharacterVisualData, TrailsFollowTheWalkAndTheStand) {
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(archer->getTrailEffect(1, archer->getDefaultAppearance()), nullptr);
    ShownCharacter c(1200, archer);
    c.hero.moveState = 1;
    c.frames(1, 0.05f);
    EXPECT_TRUE(c.visual->statusActive(16)) << "the moving trail";
    EXPECT_EQ(c.visual->footstepSide, 0) << "a character with a trail leaves no footsteps";
    c.hero.setPosition(900, 900, 300);
    c.frames(1, 0.05f);
    EXPECT_FALSE(c.visual->statusActive(16)) << "none in the air";
    c.hero.setPosition(900, 900, 0);
    c.hero.moveState = 0;
    c.frames(1, 0.05f);
    EXPECT_FALSE(c.visual->statusActive(16));
    EXPECT_EQ(c.visual->statusActive(17), archer->getTrailEffect(3, archer->getDefaultAppearance()) != nullptr);
}

TEST_F(CharacterVisualData, TheVisualOwnsTheModelOfAThreeDCharacter) {
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(CharacterModel::modelAppearance(archer), nullptr);
    CharacterModelSet models;
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    set.objects.push_back(std::make_unique<ClientCharacterObject>(archer));
    auto& hero = static_cast<ClientCharacterObject&>(*set.objects.back());
    hero.id = 3;
    hero.hitPoints = hero.maxHitPoints = 1200;
    hero.setPosition(900, 900, 0);
    hero.facing = hero.aimFacing = 45;
    visuals.objectAdded(hero);
    auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    ASSERT_NE(visual, nullptr);
    const CharacterModel* owned = visual->characterModel();
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->visual, visual);
    EXPECT_EQ(owned->appearanceRow, CharacterModel::modelAppearance(archer));
    const int64_t jobs = models.poseJobs();
    hero.facing = hero.aimFacing = 45;
    visual->update(hero, 0.05f);
    visual->update(hero, 0.05f);
    EXPECT_FLOAT_EQ(owned->motion.facingYaw, 45.0f) << "the visual hands its model the facing";
    EXPECT_FLOAT_EQ(owned->motion.bodyYaw, 45.0f);
    EXPECT_EQ(models.poseJobs(), jobs + 2) << "one pose a frame, from the visual";
    EXPECT_EQ(models.live(), 0) << "the set lists models only after it looked";
    models.update(set, 0, 0.05f);
    EXPECT_EQ(models.live(), 1);
    EXPECT_EQ(models.made(), 1);
    EXPECT_EQ(models.find(3), owned);
    models.update(set, 0, 0.05f);
    EXPECT_EQ(models.made(), 1) << "the same model counts once";
    visuals.objectRemoved(hero, hero.id);
    EXPECT_FALSE(CharacterModel::isLive(owned)) << "released with its visual";
    EXPECT_EQ(models.live(), 0);
    EXPECT_EQ(models.find(3), nullptr);
    EXPECT_EQ(models.shownParts(), 0);
}

// The colour the world draws a 3-D character's model with is the visual's model colour of that frame: its
// tint (none for the tint of no colour), its state colour's adds and multipliers and the hit flash in red.
TEST_F(CharacterVisualData, TheModelInTheWorldTakesTheTintTheStateColourAndTheHitFlash) {
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    CharacterInWorld shown(archer, 900, 900, 64, "model-colour");
    ClientCharacterObject& hero = *shown.hero;
    CharacterVisual* visual = shown.visual;
    ASSERT_NE(visual, nullptr);
    ASSERT_NE(visual->characterModel(), nullptr);
    const CharacterVisual::Tint tinted{0.5f, 1.0f, 0.25f};
    const CharacterVisual::Tint none{0.0f, 0.0f, 0.0f};
    struct Case {
        const char* name;
        CharacterVisual::Tint tint;
        bool stunned;
        int32_t rage;
        float hitFlash;
        std::array<uint8_t, 3> adds;
        std::array<uint8_t, 3> multipliers;
    } cases[] = {
        {"plain", tinted, false, 0, 0.0f, {0, 0, 0}, {127, 255, 63}},
        {"frozen", tinted, true, 0, 0.0f, {170, 170, 170}, {127, 255, 63}},
        {"enraged", tinted, false, 1, 0.0f, {200, 0, 0}, {127, 255, 63}},
        {"hit", tinted, false, 0, 1.0f, {160, 0, 0}, {127, 255, 63}},
        {"enraged and hit", tinted, false, 1, 1.0f, {255, 0, 0}, {127, 255, 63}},
        {"no tint", none, false, 0, 0.0f, {0, 0, 0}, {255, 255, 255}},
        {"no tint, hit", none, false, 0, 1.0f, {160, 0, 0}, {255, 255, 255}},
    };
    for (const Case& k : cases) {
        hero.stunned = k.stunned;
        hero.rageLevel = k.rage;
        visual->shown.hitFlash = k.hitFlash;
        visual->tint = k.tint;
        shown.frame(0.05f);
        const CharacterModel* model = visual->characterModel();
        ASSERT_NE(model->draw, nullptr) << k.name;
        ASSERT_NE(model->draw->worldNode(), nullptr) << k.name;
        const ModelView* drawn = model->draw->worldNode()->view;
        ASSERT_NE(drawn, nullptr) << k.name;
        const ColorTransform& colour = drawn->colour;
        EXPECT_EQ(colour, visual->modelColour()) << k.name;
        EXPECT_EQ(colour.addRed, k.adds[0]) << k.name;
        EXPECT_EQ(colour.addGreen, k.adds[1]) << k.name;
        EXPECT_EQ(colour.addBlue, k.adds[2]) << k.name;
        // The tint's multipliers (the state colour keeps its multipliers whole here).
        EXPECT_EQ(colour.multiplyRed, k.multipliers[0]) << k.name;
        EXPECT_EQ(colour.multiplyGreen, k.multipliers[1]) << k.name;
        EXPECT_EQ(colour.multiplyBlue, k.multipliers[2]) << k.name;
        EXPECT_EQ(colour.multiplyAlpha, 255) << k.name;
        hero.stunned = false;
        hero.rageLevel = 0;
        visual->shown.hitFlash = 0.0f;
        visual->shown.greyTime = 0.0f;
        visual->update(hero, 0.05f);
    }
}

// A battle on the device: a character that the script hits shows its damage number, and its bar's trail
// runs behind the fill and then catches up with it.
TEST_F(CharacterVisualData, InADeviceBattleAHitShowsItsNumberAndTheTrailFollows) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    const CharacterVisual::Activity before = CharacterVisual::activity();
    std::map<int32_t, int32_t> behind; // characters whose trail stood behind their fill
    int32_t caughtUp = 0;
    float time = 0.0f;
    for (int frame = 0; frame < 600 && !mode.isFinished(); ++frame) {
        time += 0.05f;
        if (frame == 100 || frame == 160) {
            Battle* battle = mode.deviceBattle();
            ASSERT_NE(battle, nullptr);
            // The viewer's own character: the snapshots report the hits on it (and those it deals).
            CharacterObject* target = battle->getPlayerCharacter(mode.battleState->getLocalPlayerIndex());
            ASSERT_NE(target, nullptr);
            DamageFlags flags;
            flags.raw = true;
            EXPECT_TRUE(battle->takeDamage(*target, -1, 400, 0, 0, flags));
        }
        mode.update(time, 0.05f);
        for (const auto& object : mode.battleState->currentSet->objects) {
            const auto* visual = object != nullptr ? dynamic_cast<const CharacterVisual*>(object->getVisual()) : nullptr;
            if (visual == nullptr) continue;
            if (visual->look.introShown) {
                EXPECT_TRUE(visual->isControlled) << "only the own character shows the intro mark";
            }
            EXPECT_LE(visual->look.trailFrame, visual->look.fillFrame) << "the trail never passes the fill";
            if (visual->look.trailFrame < visual->look.fillFrame) {
                behind[object->id] = visual->look.fillFrame;
            } else if (behind.count(object->id) != 0) {
                ++caughtUp;
                behind.erase(object->id);
            }
        }
    }
    const CharacterVisual::Activity& after = CharacterVisual::activity();
    EXPECT_GT(after.damageNumbers, before.damageNumbers);
    EXPECT_GT(after.healthBarChanges, before.healthBarChanges);
    EXPECT_GT(after.hitReactions, before.hitReactions) << "a 400-point hit is a heavy one";
    EXPECT_GT(after.footprints, before.footprints) << "the walking characters left footprints";
    EXPECT_GT(caughtUp, 0) << "a trail that fell behind caught up with its fill";
}

// In a device battle the walkers' steps leave prints only where the arena's ground takes them (a cell of
// the map without an overlay), and only rows that name a print clip leave one: a frame in which only rows
// without one stepped adds none.
TEST_F(CharacterVisualData, InADeviceBattleOnlyRowsWithAPrintClipPrintAndOnlyOnOpenGround) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    FootprintList& prints = manager->viewEffects;
    std::map<int32_t, int32_t> sides; // the last step side of each walker
    int32_t added = 0, cliplessOnlyFrames = 0;
    float time = 0.0f;
    for (int frame = 0; frame < 600 && !mode.isFinished(); ++frame) {
        time += 0.05f;
        const int32_t before = prints.stepsAdded();
        mode.update(time, 0.05f);
        int32_t printing = 0, clipless = 0;
        for (const auto& object : mode.battleState->currentSet->objects) {
            const auto* visual = object != nullptr ? dynamic_cast<const CharacterVisual*>(object->getVisual()) : nullptr;
            const auto* row = object != nullptr ? dynamic_cast<const CharacterData*>(object->row) : nullptr;
            if (visual == nullptr || row == nullptr) continue;
            const auto last = sides.find(object->id);
            // A step flips the side while the walker keeps moving (a stop puts it back to the left foot).
            if (last != sides.end() && last->second != visual->footstepSide && visual->animationState == 0) {
                ++(row->getFootprintClip().isEmpty() ? clipless : printing);
            }
            sides[object->id] = visual->footstepSide;
        }
        const int32_t now = prints.stepsAdded() - before;
        EXPECT_LE(now, printing) << "frame " << frame;
        cliplessOnlyFrames += clipless > 0 && printing == 0 ? 1 : 0;
        added += now;
    }
    EXPECT_GT(added, 0) << "the knights left prints";
    EXPECT_GT(cliplessOnlyFrames, 0) << "rows without a print clip walked";
    for (const FootprintList::Footprint& print : prints.footprints()) {
        EXPECT_TRUE(FootprintList::groundTakesPrint(map, print.x, print.y)) << print.x << ", " << print.y;
        EXPECT_FALSE(print.clipName.empty());
    }
    // The battle's list asks the arena: off the map a step's print is refused, another kind is not.
    EXPECT_FALSE(prints.add(-1, 150, 0, 0, 1, "print"));
    EXPECT_FALSE(prints.add(map->widthUnits(), 150, 0, 0, 1, "print"));
    EXPECT_TRUE(prints.add(-1, 150, 0, 0, 2, "print"));
}

// The own character's ready mark shows exactly while its player's super is ready and plays its appear span
// from the start each time the super becomes ready.
TEST_F(CharacterVisualData, TheOwnReadyMarkFollowsTheSuperReadyFlag) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    float time = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ClientBattleState& state = *mode.battleState;
    CharacterVisual* own = nullptr;
    for (const auto& object : state.currentSet->objects) {
        auto* visual = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        if (visual != nullptr && visual->isControlled) own = visual;
    }
    ASSERT_NE(own, nullptr);
    BattlePlayerEntry* owner = nullptr;
    for (auto& entry : state.players) {
        if (entry != nullptr && entry->index == own->object()->ownerIndex) owner = entry.get();
    }
    ASSERT_NE(owner, nullptr);
    struct Step {
        bool ready;
        int32_t frame, plays; // the mark's frame and how often it started
    };
    const Step steps[] = {{false, 0, 0}, {true, 0, 1}, {true, 1, 1}, {true, 2, 1}, {false, 2, 1}, {true, 0, 2}};
    const int32_t playsBefore = own->look.readyPlays;
    own->look.readyShown = false;
    for (size_t i = 0; i < std::size(steps); ++i) {
        owner->superReady = steps[i].ready;
        own->preUpdate(0.05f);
        EXPECT_EQ(own->look.readyShown, steps[i].ready) << "step " << i;
        EXPECT_EQ(own->look.readyFrame, steps[i].frame) << "step " << i;
        EXPECT_EQ(own->look.readyPlays - playsBefore, steps[i].plays) << "step " << i;
    }
    // Held ready, the span stops at its last frame.
    for (int i = 0; i < 40; ++i) own->preUpdate(0.05f);
    EXPECT_EQ(own->look.readyFrame, CharacterVisual::Shown::kReadyClipFrames - 1);
}

// The own character's super ring over its bar shows only while its player's super is ready, standing at
// the ready span's frame (within the ring's own frames).
TEST_F(CharacterVisualData, TheOwnSuperRingShowsWhileTheSuperIsReady) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    float time = 0.0f;
    for (int frame = 0; frame < 20; ++frame) mode.update(time += 0.05f, 0.05f);
    ClientBattleState& state = *mode.battleState;
    CharacterVisual* own = nullptr;
    ClientBattleObject* ownObject = nullptr;
    for (const auto& object : state.currentSet->objects) {
        auto* visual = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        if (visual != nullptr && visual->isControlled) {
            own = visual;
            ownObject = object.get();
        }
    }
    ASSERT_NE(own, nullptr);
    MovieClip* ring = own->ammoSegments.superRing;
    ASSERT_NE(ring, nullptr);
    BattlePlayerEntry* owner = const_cast<BattlePlayerEntry*>(state.player(ownObject->ownerIndex));
    ASSERT_NE(owner, nullptr);
    const int32_t lastRingFrame = std::max(ring->getFrameCount() - 1, 0);
    const struct {
        bool ready;
        int32_t spanFrame; // the ready span's frame after the step
    } steps[] = {{false, -1}, {true, 0}, {true, 1}, {true, 2}, {false, -1}, {true, 0}};
    own->look.readyShown = false;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        owner->superReady = steps[i].ready;
        own->update(*ownObject, 0.05f);
        EXPECT_EQ(ring->isVisible(), steps[i].ready);
        if (steps[i].ready) {
            EXPECT_EQ(ring->getCurrentFrame(), std::min(steps[i].spanFrame, lastRingFrame));
        }
    }
}

// The own character's intro mark in its status clip shows exactly while the battle's intro window is open
// (half a second to 3.2 seconds after the countdown); the other characters' status clips have none.
TEST_F(CharacterVisualData, TheOwnIntroMarkShowsDuringTheIntroWindow) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    float time = 0.0f;
    for (int frame = 0; frame < 20; ++frame) mode.update(time += 0.05f, 0.05f);
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ClientBattleState& state = *mode.battleState;
    CharacterVisual* own = nullptr;
    ClientBattleObject* ownObject = nullptr;
    int32_t others = 0;
    for (const auto& object : state.currentSet->objects) {
        auto* visual = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        if (visual != nullptr && visual->isControlled) {
            own = visual;
            ownObject = object.get();
        } else if (visual != nullptr) {
            ++others;
            EXPECT_EQ(visual->introMark, nullptr);
        }
    }
    ASSERT_NE(own, nullptr);
    EXPECT_GT(others, 0);
    MovieClip* mark = own->introMark;
    ASSERT_NE(mark, nullptr) << "the own status clip has its intro mark";
    manager->introCountdownEnabled = true;
    manager->introLength = 3.0f;
    const struct {
        int32_t playbackMs;
        bool shown;
    } steps[] = {{1000, false}, {3600, true}, {6100, true}, {6300, false}, {3200, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.playbackMs << " ms");
        state.playbackMs = s.playbackMs;
        ASSERT_EQ(manager->isInIntroWindow(), s.shown);
        own->update(*ownObject, 0.05f);
        EXPECT_EQ(mark->isVisible(), s.shown);
    }
    manager->introCountdownEnabled = false;
}

// The owner's gadget on its character: each use spent shows the gadget's effect once, and the effect is held
// in the modifier slot exactly while the gadget runs; a player without a gadget shows nothing.
TEST_F(CharacterVisualData, TheOwnersGadgetShowsOnItsCharacterForEachUseAndWhileItRuns) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    float time = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ClientBattleState& state = *mode.battleState;
    CharacterVisual* visual = nullptr;
    BattlePlayerEntry* owner = nullptr;
    for (const auto& object : state.currentSet->objects) {
        auto* v = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        for (auto& entry : state.players) {
            if (v != nullptr && visual == nullptr && entry != nullptr && entry->index == object->ownerIndex &&
                entry->gadgetRow != nullptr) {
                visual = v;
                owner = entry.get();
            }
        }
    }
    ASSERT_NE(visual, nullptr) << "the sample's players carry their characters' gadgets";
    const int32_t slot = CharacterVisual::kModifierSlot;
    struct Step {
        int32_t uses;
        bool active;
        int32_t onceShown; // effects shown for spent uses so far
        bool held;
    };
    const Step steps[] = {{3, false, 0, false}, {3, true, 0, true}, {2, true, 1, true}, {2, true, 1, true},
                          {2, false, 1, false}, {1, false, 2, false}, {1, false, 2, false}, {2, false, 2, false},
                          {0, true, 3, true}};
    const CharacterVisual::Activity before = CharacterVisual::activity();
    for (size_t i = 0; i < std::size(steps); ++i) {
        owner->gadgetUses = steps[i].uses;
        owner->gadgetActive = steps[i].active;
        visual->preUpdate(0.05f);
        EXPECT_EQ(visual->modifierCounter, steps[i].uses) << "step " << i;
        EXPECT_EQ(CharacterVisual::activity().modifierUseEffects - before.modifierUseEffects, steps[i].onceShown)
            << "step " << i;
        EXPECT_EQ(visual->statusActive(slot), steps[i].held) << "step " << i;
    }
    EXPECT_EQ(CharacterVisual::activity().modifierHeldEffects - before.modifierHeldEffects, 2)
        << "the slot started once for each run of the gadget";
    const int32_t held = visual->statusEffects[slot].effectId;
    visual->preUpdate(0.05f);
    EXPECT_EQ(visual->statusEffects[slot].effectId, held) << "a running gadget keeps its one effect";
    owner->gadgetRow = nullptr;
    owner->gadgetUses = -1;
    visual->preUpdate(0.05f);
    EXPECT_FALSE(visual->statusActive(slot)) << "without a gadget the slot is let go";
    EXPECT_EQ(CharacterVisual::activity().modifierUseEffects - before.modifierUseEffects, 3);
}

// The gadget row names one effect for its owner's main character (row kind 0) and another for its other
// characters; a character row flagged against it (the sample's tower) shows no effect for a spent use, yet
// holds the running gadget's effect.
TEST_F(CharacterVisualData, TheGadgetsEffectFollowsTheCharactersKindAndItsRowsFlag) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    float time = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ClientBattleState& state = *mode.battleState;
    CharacterVisual* visual = nullptr;
    BattlePlayerEntry* owner = nullptr;
    ClientBattleObject* character = nullptr;
    for (const auto& object : state.currentSet->objects) {
        auto* v = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
        for (auto& entry : state.players) {
            if (v != nullptr && visual == nullptr && entry != nullptr && entry->index == object->ownerIndex &&
                entry->gadgetRow != nullptr && object->rowKind() == 0) {
                visual = v;
                owner = entry.get();
                character = object.get();
            }
        }
    }
    ASSERT_NE(visual, nullptr);
    const ObjectRow* ownRow = character->objectRow;
    const GameData* ownData = character->row;
    ObjectRow otherKind = *ownRow;
    otherKind.kind = 2;
    struct Case {
        const char* gadget;
        bool otherKind;   // the character's row is of kind 2
        const char* data; // its data row instead of its own (null: kept)
        int32_t onceShown;
        bool held;
    };
    const Case cases[] = {
        {"archer_gadget", false, nullptr, 1, true}, // GadgetEffect
        {"archer_gadget", true, nullptr, 1, true},  // GadgetEffectOther
        {"duelist_gadget", true, nullptr, 0, false}, // it names no effect for other characters
        {"archer_gadget", false, "tower", 0, true},  // NoGadgetEffect: no one-shot, the held effect stays
    };
    const int32_t slot = CharacterVisual::kModifierSlot;
    for (const Case& c : cases) {
        owner->gadgetRow = DataTables::findInTable(String(c.gadget), 23, nullptr);
        ASSERT_NE(owner->gadgetRow, nullptr) << c.gadget;
        character->objectRow = c.otherKind ? &otherKind : ownRow;
        character->row = c.data != nullptr ? DataTables::findInTable(String(c.data), 16, nullptr) : ownData;
        owner->gadgetUses = 3;
        owner->gadgetActive = false;
        visual->preUpdate(0.05f);
        ASSERT_FALSE(visual->statusActive(slot));
        const CharacterVisual::Activity before = CharacterVisual::activity();
        owner->gadgetUses = 2;
        owner->gadgetActive = true;
        visual->preUpdate(0.05f);
        const std::string name = std::string(c.gadget) + (c.otherKind ? " other kind" : "") + (c.data ? " flagged" : "");
        EXPECT_EQ(CharacterVisual::activity().modifierUseEffects - before.modifierUseEffects, c.onceShown) << name;
        EXPECT_EQ(visual->statusActive(slot), c.held) << name;
    }
    character->objectRow = ownRow;
    character->row = ownData;
}

// In a battle a character whose player carries a gadget, in an appearance that names a second model file (the
// sample archer's), gets that model, assembled from the file and skinned in its rest pose; the others get none.
TEST_F(CharacterVisualData, AGadgetCarriersAppearanceStandsWithItsSecondModel) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    const int64_t made = CharacterModel::secondModelsMade();
    float time = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ClientBattleState& state = *mode.battleState;
    int32_t withSecond = 0, without = 0;
    for (const auto& object : state.currentSet->objects) {
        const auto* visual = object != nullptr ? dynamic_cast<const CharacterVisual*>(object->getVisual()) : nullptr;
        const CharacterModel* model = visual != nullptr ? visual->characterModel() : nullptr;
        if (model == nullptr) continue;
        const BattlePlayerEntry* owner = state.player(object->ownerIndex);
        const Table44Data* definition = model->appearanceRow != nullptr ? model->appearanceRow->getPartner().get() : nullptr;
        ASSERT_NE(definition, nullptr);
        const bool named = !definition->getSecondModelFile().isEmpty();
        if (owner != nullptr && owner->gadgetRow != nullptr && named) {
            ++withSecond;
            ASSERT_NE(model->secondNode, nullptr) << object->id;
            EXPECT_FALSE(model->secondNode->parts.empty());
            ASSERT_NE(model->secondSkin, nullptr);
            EXPECT_GT(model->secondSkin->corners(), 0u) << "skinned once in its rest pose";
            EXPECT_NE(model->secondNode->resource, model->model()->resource) << "a model of its own file";
        } else {
            ++without;
            EXPECT_EQ(model->secondNode, nullptr) << object->id;
        }
    }
    EXPECT_GT(withSecond, 0) << "the sample archer stands with its second model";
    EXPECT_GT(without, 0);
    EXPECT_EQ(CharacterModel::secondModelsMade() - made, withSecond);
}

// The model tint: the kept-colour flag A (a battle with option 4, not categories 6 or 10, no body row,
// the row's tint flag clear) comes first, then category 18 in a battle, then the row's custom tint, then
// the own controlled character's tint or the others'.
TEST(CharacterVisualFrame, TheModelTintFollowsTheRowsFlagsInOrder) {
    ShownCharacter c(1000);
    ASSERT_NE(c.visual, nullptr);
    c.visual->ownTint = {0.2f, 0.3f, 0.4f};
    c.visual->otherTint = {0.5f, 0.6f, 0.7f};
    using In = CharacterVisual::TintInputs;
    const auto in = [](bool battle, bool option, int32_t category, bool body, bool rowFlag, bool custom, bool own) {
        In i;
        i.battle = battle;
        i.tintOption = option;
        i.category = category;
        i.hasBodyRow = body;
        i.rowTintFlag = rowFlag;
        i.rowCustomTint = custom;
        i.ownTeamControlled = own;
        return i;
    };
    const struct {
        In inputs;
        bool a, b;
        CharacterVisual::Tint tint;
    } cases[] = {
        {in(true, true, 0, false, false, true, true), true, false, {0.7f, 1.0f, 1.0f}},
        {in(true, true, 6, false, false, false, true), false, false, {0.2f, 0.3f, 0.4f}},
        {in(true, true, 10, false, false, false, false), false, false, {0.5f, 0.6f, 0.7f}},
        {in(true, true, 0, true, false, false, false), false, false, {0.5f, 0.6f, 0.7f}},
        {in(true, true, 0, false, true, false, false), false, false, {0.5f, 0.6f, 0.7f}},
        {in(false, true, 0, false, false, false, true), false, false, {0.2f, 0.3f, 0.4f}},
        {in(true, false, 18, false, false, false, true), false, true, {0.9f, 0.1f, 0.9f}},
        {in(false, false, 18, false, false, false, false), false, false, {0.5f, 0.6f, 0.7f}},
        {in(true, true, 18, false, false, false, false), true, true, {0.7f, 1.0f, 1.0f}},
        {in(true, false, 0, false, false, true, true), false, false, {0.9f, 0.1f, 0.9f}},
    };
    for (const auto& t : cases) {
        const In& i = t.inputs;
        EXPECT_EQ(CharacterVisual::tintFlagA(i), t.a) << "category " << i.category;
        EXPECT_EQ(CharacterVisual::tintFlagB(i), t.b) << "category " << i.category;
        const CharacterVisual::Tint got = c.visual->chooseTint(i);
        EXPECT_FLOAT_EQ(got.r, t.tint.r) << "category " << i.category;
        EXPECT_FLOAT_EQ(got.g, t.tint.g) << "category " << i.category;
        EXPECT_FLOAT_EQ(got.b, t.tint.b) << "category " << i.category;
    }
}

// A character without a model shows a flat body: the shadow is laid upside down from the row's shadow
// columns with a plain colour, the silhouette is black and a little larger in layer 4; a model character
// has none of them, and a release clears them.
TEST_F(CharacterVisualData, ACharacterWithoutAModelShowsAFlatBodyWithItsShadowAndSilhouette) {
    const auto* tower = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("tower"), 16, nullptr));
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_EQ(CharacterModel::modelAppearance(tower), nullptr);
    const int32_t flatBefore = CharacterVisual::activity().flatBodies;
    ShownCharacter flat(5000, tower);
    ASSERT_NE(flat.visual, nullptr);
    EXPECT_EQ(CharacterVisual::activity().flatBodies, flatBefore + 1);
    const CharacterVisual& v = *flat.visual;
    const float scale = tower->getScaleFactor1() > 0.0f ? tower->getScaleFactor1() : 1.0f;
    EXPECT_TRUE(v.bodyClip.present);
    EXPECT_FLOAT_EQ(v.bodyClip.scaleX, scale);
    EXPECT_TRUE(v.shadowClip.present);
    EXPECT_FLOAT_EQ(v.shadowClip.scaleX, scale * 1.0f);
    EXPECT_FLOAT_EQ(v.shadowClip.scaleY, -scale * 0.5f) << "turned upside down";
    EXPECT_FLOAT_EQ(v.shadowClip.y, 20.0f);
    EXPECT_FLOAT_EQ(v.shadowClip.skew, 0.25f);
    EXPECT_EQ(v.shadowClip.colour.mulR, 255);
    EXPECT_EQ(v.shadowClip.colour.addB, 0);
    EXPECT_TRUE(v.silhouetteClip.present);
    EXPECT_FLOAT_EQ(v.silhouetteClip.scaleX, scale * 1.06f);
    EXPECT_EQ(v.silhouetteClip.colour.mulR, 0);
    EXPECT_EQ(v.silhouetteClip.colour.mulG, 0);
    EXPECT_EQ(v.silhouetteClip.colour.mulB, 0);
    EXPECT_EQ(v.silhouetteClip.layer, 4);
    EXPECT_EQ(v.fallbackColour.mulG, 255);
    EXPECT_EQ(v.fallbackColour.addR, 0);
    // What the construction chose goes with the release too.
    flat.visual->tint = {0.7f, 1.0f, 1.0f};
    flat.visual->flagA = flat.visual->flagB = true;
    flat.visual->skinSource = CharacterVisual::SkinSource::kRowDefault;
    flat.visual->name = String("Tower");
    flat.visual->nameIsTextKey = true;
    flat.visual->isControlled = false;
    flat.visual->layerNumber = 7;
    flat.visual->phaseOffset = 25;
    flat.visual->starScaleBase = 80.0f;
    flat.visual->lastPickupCount = 3;
    flat.visual->release();
    EXPECT_FALSE(v.bodyClip.present);
    EXPECT_FALSE(v.shadowClip.present);
    EXPECT_FALSE(v.silhouetteClip.present);
    EXPECT_FLOAT_EQ(v.tint.r + v.tint.g + v.tint.b, 0.0f);
    EXPECT_FALSE(v.flagA || v.flagB);
    EXPECT_EQ(v.skinRow, nullptr);
    EXPECT_EQ(v.skin, nullptr);
    EXPECT_EQ(v.skinSource, CharacterVisual::SkinSource::kNone);
    EXPECT_TRUE(v.name.isEmpty());
    EXPECT_FALSE(v.nameIsTextKey);
    EXPECT_TRUE(v.isControlled);
    EXPECT_EQ(v.layerNumber, 4);
    EXPECT_EQ(v.phaseOffset, 0);
    EXPECT_FLOAT_EQ(v.starScaleBase, 100.0f);
    EXPECT_EQ(v.lastPickupCount, -1) << "the next character's first pickups count from its own first frame";

    CharacterModelSet models;
    ShownCharacter modelled(1200, archer);
    ASSERT_NE(modelled.visual, nullptr);
    ASSERT_NE(modelled.visual->characterModel(), nullptr);
    EXPECT_FALSE(modelled.visual->bodyClip.present);
    EXPECT_FALSE(modelled.visual->shadowClip.present);
    EXPECT_FALSE(modelled.visual->silhouetteClip.present);
}

// What the record tells of arrivals: the battle's action state 4 is the character appearing, a height that
// falls to the ground a landing (thrown: knocked back), the held points the pickups in the modes whose
// score shows them, and a mark is its owner's.
TEST(CharacterArrivalDecode, TheRecordGivesAppearingLandingPickupsAndTheMarksSetter) {
    const struct {
        const char* what;
        int32_t actionState;
        bool busy;
        int32_t zBefore, z;
        bool knockedBack;
        int32_t mode, score;
        int32_t moveState, landingKind, pickupCount, pickupKind;
    } cases[] = {
        {"appearing", 4, false, 0, 0, false, 0, 0, 4, 0, 0, -1},
        {"appearing wins over busy", 4, true, 0, 0, false, 0, 0, 4, 0, 0, -1},
        {"walking", 1, false, 0, 0, false, 0, 0, 1, 0, 0, -1},
        {"came down from its own jump", 1, false, 240, 0, false, 0, 0, 1, 1, 0, -1},
        {"thrown down", 0, false, 240, 0, true, 0, 0, 0, 2, 0, -1},
        {"still in the air", 1, false, 240, 120, false, 0, 0, 1, 0, 0, -1},
        {"three held points in the score race", 0, false, 0, 0, false, 0, 3, 0, 0, 3, 0},
        {"a kill streak is no pickup", 0, false, 0, 0, false, 6, 3, 0, 0, 0, -1},
        {"nor held points less two", 0, false, 0, 0, false, 15, 3, 0, 0, 0, -1},
    };
    ObjectRow mainRow;
    mainRow.kind = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientCharacterObject decoded;
        decoded.objectRow = &mainRow;
        decoded.setPosition(600, 600, c.zBefore);
        ObjectRecord record;
        record.row = &mainRow;
        record.common.x = record.common.y = 600;
        record.common.z = c.z;
        record.common.owner = 2;
        record.character.actionState = c.actionState;
        record.character.busy = c.busy;
        record.character.knockedBack = c.knockedBack;
        record.character.score = c.score;
        decoded.decodeCharacter(record, false, c.mode, nullptr);
        EXPECT_EQ(decoded.moveState, c.moveState);
        EXPECT_EQ(decoded.landingKind, c.landingKind);
        EXPECT_EQ(decoded.pickupCount, c.pickupCount);
        EXPECT_EQ(decoded.pickupKind, c.pickupKind);
        EXPECT_EQ(decoded.markedBy, -1) << "no mark";
    }
    ClientCharacterObject first; // a character's first record is no landing, whatever its height
    ObjectRecord record;
    record.common.owner = 2;
    record.character.markX = 900;
    record.character.markY = 1200;
    first.decodeCharacter(record, false, 0, nullptr);
    EXPECT_EQ(first.landingKind, 0);
    EXPECT_TRUE(first.marked);
    EXPECT_EQ(first.markedBy, 2) << "the owner marks its own point";
    EXPECT_EQ(first.markerValue, -1) << "another's mark: the client knows no marker value of it";
    // The own character's mark has the viewer's marker value as its snapshot tells it.
    ObjectSet view;
    view.viewerMarkerValue = 4;
    ClientCharacterObject own;
    own.attachToSet(&view);
    own.decodeCharacter(record, true, 0, nullptr);
    EXPECT_EQ(own.markerValue, 4);
    own.release();
    first.release();
    EXPECT_EQ(first.markedBy, -1);
    EXPECT_EQ(first.markerValue, -1);
    EXPECT_EQ(first.pickupKind, -1);
}

// Arrivals in a battle: an appearing character shows its row's appear effect once (the own one with its
// sound), the own character shows what it picked up, anyone a kind-5 pickup, and a landing shows its
// effect, not again within the cooldown, nor when the character's attack of kind 3 carries it down.
TEST_F(CharacterVisualData, ArrivalsPickupsAndLandingsShowTheirEffectsOnce) {
    const CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    const Table07Data* appearRow = CharacterVisual::effectRowNamed(archer->getAppearEffect());
    ASSERT_NE(appearRow, nullptr) << "the sample archer names its appear effect";
    ASSERT_NE(archer->getAppearSound(), nullptr);
    const auto spawnedRows = [](BattleEffectList& effects, int32_t after) {
        std::vector<const Table07Data*> rows;
        for (int32_t id = after + 1; id <= effects.lastSpawnedId(); ++id) {
            if (const BattleEffect* e = effects.find(id)) rows.push_back(e->row());
        }
        return rows;
    };
    const auto count = [](const std::vector<const Table07Data*>& rows, const Table07Data* row) {
        return static_cast<int32_t>(std::count(rows.begin(), rows.end(), row));
    };
    {
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
        ASSERT_NE(getClientBattleManager(), nullptr);
        ASSERT_NE(getClientBattleManager()->battleScreen, nullptr);
        for (const bool controlled : {true, false}) {
            SCOPED_TRACE(controlled ? "the own character" : "another character");
            const CharacterVisual::Activity before = CharacterVisual::activity();
            SoundManager::instance().stopAll();
            ShownCharacter c(1000, archer);
            c.visual->isControlled = controlled;
            BattleEffectList& effects = c.visuals.playedEffects();
            int32_t last = effects.lastSpawnedId();
            c.hero.moveState = 4;
            c.frames(3, 0.05f);
            EXPECT_EQ(count(spawnedRows(effects, last), appearRow), 1) << "appears once";
            EXPECT_EQ(CharacterVisual::activity().appearEffects, before.appearEffects + 1);
            // The appear sound is asked for (the manager's list); none starts without audio output, so the
            // count of started ones stays.
            int32_t appearPlays = 0;
            for (const SoundManager::Playing& played : SoundManager::instance().playing()) {
                appearPlays += played.row == archer->getAppearSound() ? 1 : 0;
            }
            EXPECT_EQ(appearPlays, controlled ? 1 : 0);
            EXPECT_EQ(CharacterVisual::activity().appearSounds, before.appearSounds);
            c.hero.moveState = 0;

            const struct {
                const char* what;
                int32_t count, kind;
                int32_t storedRow; // shown, 0: nothing
            } pickups[] = {
                {"a held point", 1, ClientCharacterObject::kPickupHeldPoint, controlled ? CharacterVisual::kFirstPickupRow : 0},
                {"the same count again", 1, 0, 0},
                {"a kind-3 pickup", 2, 3, controlled ? CharacterVisual::kFirstPickupRow + 3 : 0},
                {"a kind-5 pickup shows on anyone", 3, 5, CharacterVisual::kAnyonePickupRow},
                {"a count that falls", 0, 0, 0},
            };
            for (const auto& p : pickups) {
                last = effects.lastSpawnedId();
                c.hero.pickupCount = p.count;
                c.hero.pickupKind = p.kind;
                c.frames(1, 0.05f);
                const auto rows = spawnedRows(effects, last);
                for (int32_t n = CharacterVisual::kFirstPickupRow; n <= CharacterVisual::kFirstPickupRow + 3; ++n) {
                    EXPECT_EQ(count(rows, CharacterVisual::storedEffectRow(n)), n == p.storedRow ? 1 : 0) << p.what << " row " << n;
                }
                EXPECT_EQ(count(rows, CharacterVisual::storedEffectRow(CharacterVisual::kAnyonePickupRow)),
                          p.storedRow == CharacterVisual::kAnyonePickupRow ? 1 : 0) << p.what;
            }

            const Table07Data* landing = CharacterVisual::storedEffectRow(CharacterVisual::kLandingRow);
            const Table07Data* thrown = CharacterVisual::storedEffectRow(CharacterVisual::kThrownLandingRow);
            ASSERT_NE(landing, nullptr);
            ASSERT_NE(thrown, nullptr);
            last = effects.lastSpawnedId();
            c.hero.landingKind = 1;
            c.frames(1, 0.05f);
            c.hero.landingKind = 2;
            c.frames(1, 0.05f); // within the cooldown (1, down by 4 a second)
            auto rows = spawnedRows(effects, last);
            EXPECT_EQ(count(rows, landing), 1);
            EXPECT_EQ(count(rows, thrown), 0) << "the cooldown holds the second landing";
            c.frames(5, 0.05f);
            rows = spawnedRows(effects, last);
            EXPECT_EQ(count(rows, thrown), 1) << "after the cooldown the thrown landing shows";
            c.hero.landingKind = 0;
            c.frames(6, 0.05f);
            last = effects.lastSpawnedId();
            AbilityRowInfo kind3;
            kind3.globalId = 1;
            kind3.kind = 3;
            ClientAbilitySlot carrying(&kind3);
            carrying.valueA = 5; // running
            c.hero.abilitySlots = {carrying};
            c.hero.landingKind = 1;
            c.frames(1, 0.05f);
            EXPECT_EQ(count(spawnedRows(effects, last), landing), 0) << "an attack of kind 3 carries it down";
            c.hero.abilitySlots.clear();
            c.hero.landingKind = 0;
        }
        mode.leave();
    }
    // Without a battle screen nothing appears.
    ASSERT_EQ(getClientBattleManager(), nullptr);
    ShownCharacter alone(1000, archer);
    BattleEffectList& effects = alone.visuals.playedEffects();
    const int32_t last = effects.lastSpawnedId();
    alone.hero.moveState = 4;
    alone.frames(2, 0.05f);
    EXPECT_EQ(count(spawnedRows(effects, last), appearRow), 0);
}

struct ImpactCase {
    const char* what;
    int32_t mark;  // the hit mark the snapshot carries
    int32_t shown; // impact effects of the row it shows
};

// Each case's mark in hit-mark slot `slot` arrives with a new snapshot: the effects of `impact` spawned
// over the next frames and the visual's matching count both equal the case's number.
void expectImpactsOncePerSnapshot(const std::vector<ImpactCase>& cases, int slot, const Table07Data* impact,
                                  int32_t CharacterVisual::Activity::*counter) {
    ShownCharacter c(1000);
    c.hero.attachToSet(&c.set);
    BattleEffectList& effects = c.visuals.playedEffects();
    for (const ImpactCase& k : cases) {
        SCOPED_TRACE(k.what);
        const CharacterVisual::Activity before = CharacterVisual::activity();
        const int32_t last = effects.lastSpawnedId();
        c.hero.hitMarkers[slot] = k.mark;
        c.set.tick += 1; // a new snapshot
        c.frames(3, 0.05f);
        int32_t shown = 0;
        for (int32_t id = last + 1; id <= effects.lastSpawnedId(); ++id) {
            const BattleEffect* e = effects.find(id);
            shown += e != nullptr && e->row() == impact ? 1 : 0;
        }
        EXPECT_EQ(shown, k.shown) << "once for the snapshot";
        EXPECT_EQ(CharacterVisual::activity().*counter - before.*counter, k.shown);
    }
}

// A snapshot whose record names the shot that hit the character (its table-6 row number plus one) shows
// that shot's impact effect on it, once per snapshot; no mark, a number past the table and a shot without
// an impact effect show nothing.
TEST_F(CharacterVisualData, TheShotThatHitACharacterShowsItsImpactOnIt) {
    DataTable* shots = DataTables::getTable(6);
    ASSERT_NE(shots, nullptr);
    int32_t arrowNumber = 0, plainNumber = 0;
    for (int32_t i = 0; i < shots->rowCount(); ++i) {
        const auto* shot = dynamic_cast<const ProjectileData*>(shots->rowAt(i));
        if (shot == nullptr) continue;
        if (shot->getName() == String("arrow")) arrowNumber = i + 1;
        if (plainNumber == 0 && shot->getImpactEffect().isEmpty()) plainNumber = i + 1;
    }
    ASSERT_GT(arrowNumber, 0);
    ASSERT_GT(plainNumber, 0) << "a shot row without an impact effect";
    const Table07Data* impact = CharacterVisual::effectRowNamed(
        dynamic_cast<const ProjectileData*>(shots->rowAt(arrowNumber - 1))->getImpactEffect());
    ASSERT_NE(impact, nullptr) << "the sample arrow names its impact effect";
    const std::vector<ImpactCase> cases = {
        {"the arrow", arrowNumber, 1},
        {"no mark", 0, 0},
        {"a number past the table", shots->rowCount() + 1, 0},
        {"a shot without an impact effect", plainNumber, 0},
    };
    expectImpactsOncePerSnapshot(cases, 0, impact, &CharacterVisual::Activity::impactEffects);
}

// The second hit mark names the skin the shooter was shown in (its table-29 row number plus one): the
// skin's own impact effect plays on the character once per snapshot; a skin without one, no mark and a
// number past the table show nothing.
TEST_F(CharacterVisualData, TheShootersSkinShowsItsOwnImpactOnTheCharacterItHit) {
    DataTable* skins = DataTables::getTable(29);
    ASSERT_NE(skins, nullptr);
    int32_t signatureNumber = 0, plainNumber = 0;
    for (int32_t i = 0; i < skins->rowCount(); ++i) {
        const GameData* skin = skins->rowAt(i);
        if (skin == nullptr) continue;
        if (skin->getName() == String("archer_signature")) signatureNumber = i + 1;
        if (skin->getName() == String("bow")) plainNumber = i + 1;
    }
    ASSERT_GT(signatureNumber, 0);
    ASSERT_GT(plainNumber, 0);
    const Table07Data* impact = CharacterVisual::effectRowNamed(String("hit_spark"));
    ASSERT_NE(impact, nullptr);
    ASSERT_EQ(CharacterVisual::skinImpactEffect(dynamic_cast<const Table29Data*>(skins->rowAt(signatureNumber - 1))), impact)
        << "the archer's signature skin names its impact";
    const std::vector<ImpactCase> cases = {
        {"the signature skin", signatureNumber, 1},
        {"no mark", 0, 0},
        {"a number past the table", skins->rowCount() + 1, 0},
        {"a skin without an impact effect", plainNumber, 0},
    };
    expectImpactsOncePerSnapshot(cases, 1, impact, &CharacterVisual::Activity::skinImpactEffects);
}

// A character of row kind 19 whose team has scored more than 99 holds its body at the score pose's frame:
// the time since, at 30 frames a second, up to the body's last frame; a team below that keeps no pose.
TEST_F(CharacterVisualData, AKind19CharacterHoldsTheScorePoseFrameOfTheTimeSince) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleState& state = *mode.battleState;
    ASSERT_EQ(getClientBattleManager()->state(), &state);
    state.slotCount = 0;
    for (int32_t i = 0; i < state.playerCount; ++i) {
        if (BattlePlayerEntry* entry = state.player(i)) entry->score = i == 0 ? 120 : 0;
    }
    ASSERT_NE(state.player(0), nullptr);
    const int32_t scoringTeam = state.player(0)->team;
    const auto* post = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("score_post"), 16, nullptr));
    ASSERT_NE(post, nullptr);
    const ObjectRow row = objectRowFromData(*post);
    ASSERT_EQ(row.kind, 19);
    for (const bool scored : {true, false}) {
        SCOPED_TRACE(scored ? "the team scored 120" : "the team scored nothing");
        ShownCharacter flat(1500, post);
        flat.hero.objectRow = &row;
        flat.hero.team = scored ? scoringTeam : scoringTeam + 1;
        ASSERT_NE(flat.visual->bodyContent, nullptr);
        const int32_t last = flat.visual->bodyContent->getFrameCount() - 1;
        ASSERT_EQ(last, 19) << "the post's body has 20 frames";
        for (int32_t k = 0; k < 12; ++k) {
            flat.frames(1, 0.125f); // exact in binary: the k-th frame shows k x 3.75, rounded down
            const int32_t expected = scored ? std::min(last, k * 15 / 4) : -1;
            EXPECT_EQ(flat.visual->scorePoseFrame, expected) << k;
            if (scored) {
                EXPECT_EQ(flat.visual->bodyContent->getCurrentFrame(), expected) << k;
            }
        }
    }
}

// A heavy hit that knocked the character back shakes it hardest: decay 1.3, three shakes, a push of 200;
// otherwise a heavy hit decays at 3.2 with a push of 100, a fall of 601 or more at 1.5 with 150.
TEST(CharacterVisualFrame, AHeavyHitThatKnocksTheCharacterBackShakesItHardest) {
    const struct {
        int32_t loss;
        bool knockedBack;
        float decay, frequency;
        int32_t push;
    } cases[] = {
        {400, false, 3.2f, 1.0f, 100},
        {400, true, 1.3f, 3.0f, 200},
        {700, false, 1.5f, 1.0f, 150},
        {700, true, 1.3f, 3.0f, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loss << (c.knockedBack ? " knocked back" : ""));
        ShownCharacter shown(1000);
        shown.frames(1, 0.05f);
        const int32_t before = CharacterVisual::activity().knockedBackHits;
        shown.hero.hitPoints -= c.loss;
        shown.hero.knockedBack = c.knockedBack;
        shown.hero.lastHitAngle = 0;
        shown.frames(1, 0.0f);
        EXPECT_FLOAT_EQ(shown.visual->hitFlashDecay, c.decay);
        EXPECT_FLOAT_EQ(shown.visual->shakeFrequency, c.frequency);
        EXPECT_EQ(shown.visual->shown.hitOffsetX, -c.push);
        EXPECT_EQ(CharacterVisual::activity().knockedBackHits - before, c.knockedBack ? 1 : 0);
    }
}

// A mark set on a character colours its bar and picks its name field by who looks: the local player's own
// mark (its own character marked by itself, at the viewer's marker value) takes the first colour mode and
// the second field (at another value an ally's), an ally's mark the second mode and the third field, an enemy's the third mode and the fourth field; the mark's end
// brings the plain bar and the first field back.
TEST_F(CharacterVisualData, AMarkColoursTheBarAndPicksTheNameFieldByWhoSetIt) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300, 0));
    const ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    const ClientBattleState* state = manager->state();
    ASSERT_NE(state, nullptr);
    const int32_t local = state->getLocalPlayerIndex();
    const BattlePlayerEntry* localEntry = state->player(local);
    ASSERT_NE(localEntry, nullptr);
    int32_t ally = -1, enemy = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(state->players.size()); ++i) {
        const BattlePlayerEntry* e = state->player(i);
        if (e == nullptr || i == local) continue;
        if (e->team == localEntry->team && ally < 0) ally = i;
        if (e->team != localEntry->team && enemy < 0) enemy = i;
    }
    ASSERT_GE(ally, 0);
    ASSERT_GE(enemy, 0);
    ASSERT_NE(mode.decodeRows(), nullptr);
    const struct {
        const char* what;
        int32_t owner;
        int32_t colourMode;
        int32_t field; // the name field shown while marked
        int32_t valueShift = 0; // the character's marker value less the viewer's
    } cases[] = {
        {"the local player's own mark", local, 1, 1},
        {"the own mark under another marker value", local, 2, 2, 3},
        {"an ally's mark", ally, 2, 2},
        {"an enemy's mark", enemy, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet set;
        BattleVisualRegistry visuals{set};
        ClientCharacterObject hero(character("archer"));
        hero.id = 3;
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.moveState = 0;
        hero.ownerIndex = c.owner;
        hero.objectRow = mode.decodeRows()->fromData(character("archer")); // a main character: it shows its owner's name
        hero.setPosition(900, 900, 0);
        visuals.objectAdded(hero);
        auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
        ASSERT_NE(visual, nullptr);
        visual->update(hero, 0.05f);
        ASSERT_NE(visual->nameFields[0], nullptr) << "the sample bar has its four name fields";
        EXPECT_TRUE(visual->nameFields[0]->isVisible());
        hero.marked = true;
        hero.markedBy = c.owner;
        hero.markerValue = state->markerValue + c.valueShift;
        visual->update(hero, 0.05f);
        EXPECT_EQ(visual->shown.barColourMode, c.colourMode);
        for (int32_t i = 0; i < 4; ++i) {
            ASSERT_NE(visual->nameFields[static_cast<size_t>(i)], nullptr);
            EXPECT_EQ(visual->nameFields[static_cast<size_t>(i)]->isVisible(), i == c.field) << "field " << i;
        }
        hero.marked = false;
        hero.markedBy = -1;
        visual->update(hero, 0.05f);
        EXPECT_EQ(visual->shown.barColourMode, 0);
        EXPECT_TRUE(visual->nameFields[0]->isVisible());
        EXPECT_FALSE(visual->nameFields[static_cast<size_t>(c.field)]->isVisible());
        visuals.objectRemoved(hero, hero.id);
    }
}

// The fall of a character with a death sound: the own character's is heard (scheduled at once), another's
// is not (outside the siege mode), and none once the battle is over.
TEST_F(CharacterVisualData, TheOwnCharactersFallIsHeardUntilTheBattleIsOver) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ASSERT_NE(mode.battleState, nullptr);
    const CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(archer->getDeathSound(), nullptr) << "the sample archer names its death sound";
    const struct {
        const char* what;
        bool controlled, over;
        int32_t sounds;
    } cases[] = {
        {"the own character", true, false, 1},
        {"another character", false, false, 0},
        {"the own character after the end", true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mode.battleState->overFlag = c.over;
        const CharacterVisual::Activity before = CharacterVisual::activity();
        ShownCharacter shown(1000, archer);
        shown.visual->isControlled = c.controlled;
        shown.frames(1, 0.05f);
        shown.hero.hitPoints = 0;
        shown.frames(3, 0.05f);
        EXPECT_TRUE(shown.visual->look.deathShown);
        EXPECT_EQ(CharacterVisual::activity().deathSounds - before.deathSounds, c.sounds);
    }
    mode.battleState->overFlag = false;
}

// Rage reddens the body (rows of kind 1 aside), except while a modifier of the calming type is
// on the character; then the next colour case applies (here the plain one).
TEST(CharacterVisualFrame, ACalmingModifierKeepsARagingBodyFromTurningRed) {
    const struct {
        int32_t rage;
        std::vector<int32_t> modifierTypes;
        int32_t addR;
    } cases[] = {
        {1, {}, 200}, {2, {4}, 200}, {1, {CharacterVisual::kRageCalmingModifier}, 0},
        {1, {4, CharacterVisual::kRageCalmingModifier}, 0}, {0, {}, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "rage " << k.rage << ", " << k.modifierTypes.size() << " modifiers");
        ShownCharacter c(1000);
        c.hero.rageLevel = k.rage;
        for (int32_t type : k.modifierTypes) c.hero.modifiers.push_back({type, false, 0});
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->bodyColour.addR, k.addR);
        EXPECT_EQ(c.visual->bodyColour.addG, 0);
    }
}

// The arena map's tile under a logic point hides it when its cell does: column (x / 100) / 3, row
// (y / 100) / 3; a point off the map, negative, or without a map, is in no cover.
TEST(CharacterVisualFrame, TheCoverOfAPointIsThatOfTheArenaCellUnderIt) {
    TileKindSet kinds;
    TileKind ground;
    kinds.add(ground);
    TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    const TileKind* bushKind = kinds.add(bush);
    TileMap map;
    map.initBlank(kinds, 6, 4);
    map.getCell(2, 1)->setBaseTile(bushKind); // logic 600..899 across, 300..599 down
    const struct {
        int32_t x, y;
        bool cover;
    } cases[] = {{600, 300, true},   {899, 599, true}, {599, 300, false}, {900, 450, false}, {700, 600, false},
                 {-100, 300, false}, {750, -1, false}, {1800, 300, false}, {600, 1200, false}};
    for (const auto& k : cases) {
        EXPECT_EQ(CharacterVisual::isCoverTile(&map, k.x, k.y), k.cover) << k.x << ", " << k.y;
    }
    EXPECT_FALSE(CharacterVisual::isCoverTile(nullptr, 600, 300));
    // The ammunition's warn colour of the local player's value 8 follows that tile, not the record.
    BattlePlayerEntry local;
    local.stats = {{8, 0}};
    ClientCharacterObject hero;
    hero.inCover = false;
    EXPECT_TRUE(CharacterVisual::ammoWarns(hero, 1000, 3, &local, true));
    hero.inCover = true;
    EXPECT_FALSE(CharacterVisual::ammoWarns(hero, 1000, 3, &local, false));
}

// A shake moves a flat body and its silhouette by its offsets, and the shadow from where the row placed
// it; the pieces take the body's alpha, and they come back once the shake is over.
TEST_F(CharacterVisualData, AShakeMovesTheFlatBodyItsSilhouetteAndItsShadow) {
    const auto* tower = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("tower"), 16, nullptr));
    ASSERT_NE(tower, nullptr);
    ShownCharacter c(5000, tower);
    ASSERT_NE(c.visual, nullptr);
    ASSERT_TRUE(c.visual->bodyClip.present);
    const float shadowX = c.visual->shadowClip.x;
    const float shadowY = c.visual->shadowClip.y;
    c.hero.visibility = 5;
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->bodyClip.x, 0.0f) << "no shake yet";
    EXPECT_FLOAT_EQ(c.visual->bodyClip.alpha, 0.5f);
    EXPECT_FLOAT_EQ(c.visual->silhouetteClip.alpha, 0.5f);
    EXPECT_FLOAT_EQ(c.visual->shadowClip.alpha, 0.5f);
    c.hero.stunned = true; // shaking
    c.frames(2, 0.03f);
    const float dx = c.visual->shown.shakeX;
    const float dy = c.visual->shown.shakeY;
    ASSERT_NE(dx, 0.0f);
    EXPECT_FLOAT_EQ(c.visual->bodyClip.x, dx);
    EXPECT_FLOAT_EQ(c.visual->bodyClip.y, dy);
    EXPECT_FLOAT_EQ(c.visual->silhouetteClip.x, dx);
    EXPECT_FLOAT_EQ(c.visual->shadowClip.x, shadowX + dx);
    EXPECT_FLOAT_EQ(c.visual->shadowClip.y, shadowY + dy);
    c.hero.stunned = false;
    c.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(c.visual->bodyClip.x, 0.0f);
    EXPECT_FLOAT_EQ(c.visual->shadowClip.x, shadowX);
}

// A swing's start breaks the destructible tiles in its arc: within its reach (range 10 sub-tiles: 1000
// units) and half its spread (60 degrees) of the aim, with nothing that blocks lines in front of them.
TEST(CharacterVisualFrame, ASwingBreaksTheTilesInItsArcThatNothingShields) {
    TileKindSet kinds;
    TileKind ground;
    kinds.add(ground);
    TileKind crate;
    crate.symbol = 'x';
    crate.blocksMovement = crate.blocksLines = crate.destructible = true;
    const TileKind* crateKind = kinds.add(crate);
    TileKind wall;
    wall.symbol = '#';
    wall.blocksMovement = wall.blocksLines = true;
    const TileKind* wallKind = kinds.add(wall);
    struct Tile {
        int32_t column, row;
    };
    const struct {
        const char* what;
        Tile crate;
        Tile wall; // column -1: none
        int32_t attackKind;
        bool mainAttack;
        int32_t broken;
    } cases[] = {
        {"ahead, next to the character", {5, 4}, {-1, 0}, 3, true, 1},
        {"ahead, two tiles on", {6, 4}, {-1, 0}, 3, true, 1},
        {"behind a wall", {6, 4}, {5, 4}, 3, true, 0},
        {"to the side, within the arc", {7, 5}, {-1, 0}, 3, true, 1},
        {"outside the arc", {4, 2}, {-1, 0}, 3, true, 0},
        {"behind the character", {3, 4}, {-1, 0}, 3, true, 0},
        {"out of reach", {8, 4}, {-1, 0}, 3, true, 0},
        {"a shot, not a swing", {5, 4}, {-1, 0}, 0, true, 0},
        {"no main attack", {5, 4}, {-1, 0}, 3, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TileMap map;
        map.initBlank(kinds, 9, 9);
        map.getCell(k.crate.column, k.crate.row)->setBaseTile(crateKind);
        if (k.wall.column >= 0) map.getCell(k.wall.column, k.wall.row)->setBaseTile(wallKind);
        ObjectSet set;
        BattleVisualRegistry registry(set);
        registry.arenaMap = &map;
        ObjectRow row;
        row.attackKind = k.attackKind;
        row.spread = 60;
        if (k.mainAttack) row.abilities[0].globalId = 1;
        row.abilities[0].rangeSubTiles = 10;
        ClientCharacterObject swinger;
        swinger.objectRow = &row;
        swinger.hitPoints = 100;
        swinger.setPosition(4 * 300 + 150, 4 * 300 + 150, 0);
        EXPECT_EQ(CharacterVisual::breakTilesInCone(swinger, 0, registry), k.broken);
        EXPECT_EQ(registry.tileReactions(), k.broken);
    }
    // Turned the other way, the swing reaches the crate behind it; off the map nothing breaks.
    TileMap map;
    map.initBlank(kinds, 9, 9);
    map.getCell(3, 4)->setBaseTile(crateKind);
    ObjectSet set;
    BattleVisualRegistry registry(set);
    ObjectRow row;
    row.attackKind = 3;
    row.spread = 60;
    row.abilities[0].globalId = 1;
    row.abilities[0].rangeSubTiles = 10;
    ClientCharacterObject swinger;
    swinger.objectRow = &row;
    swinger.setPosition(4 * 300 + 150, 4 * 300 + 150, 0);
    EXPECT_EQ(CharacterVisual::breakTilesInCone(swinger, 180, registry), 0) << "no arena map";
    registry.arenaMap = &map;
    EXPECT_EQ(CharacterVisual::breakTilesInCone(swinger, 180, registry), 1);
    swinger.setPosition(-5000, 90000, 0);
    EXPECT_EQ(CharacterVisual::breakTilesInCone(swinger, 180, registry), 0) << "far off the map";
}

// A heavy hit is heard: the own character's is scheduled at once while it stands, another character's
// is not; a light hit is silent, and a hit that fells the own character leaves the sound to its fall.
TEST_F(CharacterVisualData, TheOwnCharactersHeavyHitIsHeardWhileItStands) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ASSERT_NE(mode.battleState, nullptr);
    const CharacterData* archer = character("archer");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(DataTables::findInTable4(String(CharacterVisual::kHitSoundRow)), nullptr) << "the sample has the hit sound";
    const struct {
        const char* what;
        bool controlled;
        int32_t loss;
        int32_t sounds;
        bool pending; // a sound waits after the hit (the fall's own death sound for the felled one)
    } cases[] = {
        {"the own character, a heavy hit", true, 300, 1, true},
        {"the own character, a light hit", true, 100, 0, false},
        {"the own character, felled", true, 1000, 0, true},
        {"another character, a heavy hit", false, 300, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundManager::instance().updateQueuedSound(10.0f); // nothing waits from before
        ASSERT_FALSE(SoundManager::instance().hasPendingSound());
        const CharacterVisual::Activity before = CharacterVisual::activity();
        ShownCharacter shown(1000, archer);
        shown.visual->isControlled = c.controlled;
        shown.frames(1, 0.05f);
        shown.hero.hitPoints -= c.loss;
        shown.frames(1, 0.05f);
        EXPECT_EQ(CharacterVisual::activity().hitSounds - before.hitSounds, c.sounds);
        EXPECT_EQ(SoundManager::instance().hasPendingSound(), c.pending);
    }
    SoundManager::instance().updateQueuedSound(10.0f);
}

// A pickup of the healing kind (4) with a count above 0 greens the body: the green flash starts at 1 when
// none runs and adds green the next frame; other kinds, or no count, start none.
TEST(CharacterVisualFrame, AHealingPickupFlashesTheBodyGreen) {
    const struct {
        int32_t kind, count;
        bool flash;
    } cases[] = {{4, 1, true}, {4, 0, false}, {3, 2, false}, {-1, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << ", count " << k.count);
        ShownCharacter c(1000);
        c.frames(1, 0.05f);
        c.hero.pickupKind = k.kind;
        c.hero.pickupCount = k.count;
        c.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(c.visual->shown.greenFlash, k.flash ? 1.0f : 0.0f);
        c.frames(1, 0.05f);
        EXPECT_EQ(c.visual->bodyColour.addG, k.flash ? 160 : 0) << "a full flash adds 0.8 x 200 green";
        if (k.flash) {
            EXPECT_FLOAT_EQ(c.visual->shown.greenFlash, 0.95f) << "a running flash is not started again";
        }
    }
}

// On a cover tile a character that stands out of it shows half its body; its parts stay whole for a player
// in the battle, but a watched battle (a spectator, a replay) fades them with the body.
TEST_F(CharacterVisualData, AWatchedBattleFadesACharactersPartsWithItsBody) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->visualRegistry, nullptr);
    auto* state = const_cast<ClientBattleState*>(manager->state());
    ASSERT_NE(state, nullptr);
    TileKindSet kinds;
    TileKind ground;
    kinds.add(ground);
    TileKind bush;
    bush.symbol = 'b';
    bush.hides = true;
    const TileKind* bushKind = kinds.add(bush);
    TileMap map;
    map.initBlank(kinds, 6, 4);
    map.getCell(2, 1)->setBaseTile(bushKind);
    const TileMap* keptMap = manager->visualRegistry->arenaMap;
    const int32_t keptViewer = state->viewerKind;
    manager->visualRegistry->arenaMap = &map;
    const struct {
        int32_t viewerKind;
        int32_t visibility;
        float alpha, partAlpha;
    } cases[] = {{0, 10, 0.5f, 1.0f}, {1, 10, 0.5f, 0.5f}, {2, 10, 0.5f, 0.5f},
                 {3, 10, 0.5f, 1.0f}, {0, 4, 0.4f, 0.4f}, {2, 4, 0.4f, 0.4f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "viewer kind " << k.viewerKind << ", visibility " << k.visibility);
        state->viewerKind = k.viewerKind;
        ShownCharacter c(1000);
        c.hero.setPosition(700, 400, 0); // in the bush, seen
        c.hero.inCover = false;
        c.hero.visibility = k.visibility;
        c.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(c.visual->look.alpha, k.alpha);
        EXPECT_FLOAT_EQ(c.visual->look.partAlpha, k.partAlpha);
    }
    state->viewerKind = keptViewer;
    manager->visualRegistry->arenaMap = keptMap;
}

// A skin that names its own idle, death and appear looks shows them in place of its character row's (the
// warden's skin names all three, its row none); a skin without them leaves the row's (the knight's death
// and appear) or nothing (the duelist's).
TEST_F(CharacterVisualData, TheSkinsIdleDeathAndAppearLooksComeBeforeTheRows) {
    const auto* wardenSkin = dynamic_cast<const Table44Data*>(DataTables::findInTable(String("warden_signature"), 44, nullptr));
    ASSERT_NE(wardenSkin, nullptr);
    ASSERT_NE(CharacterVisual::skinIdleEffect(wardenSkin), nullptr);
    EXPECT_EQ(CharacterVisual::skinDeathEffect(nullptr), nullptr);
    const struct {
        const char* name;
        const char* idle;   // null: slot 4 stays empty
        const char* death;  // null: the common death row
        const char* appear; // null: none
    } cases[] = {
        {"warden", "palette_glow", "teleport_shimmer", "collect_spark"},
        {"knight", nullptr, "hit_spark", "glow"},
        {"duelist", nullptr, nullptr, nullptr},
    };
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ASSERT_NE(getClientBattleManager(), nullptr);
    ASSERT_NE(getClientBattleManager()->battleScreen, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(k.name), 16, nullptr));
        ASSERT_NE(row, nullptr);
        ShownCharacter c(1000, row, -1); // no owner: the row's own skin
        BattleEffectList& effects = c.visuals.playedEffects();
        const int32_t first = effects.lastSpawnedId();
        c.hero.moveState = 4;
        c.frames(2, 0.05f);
        const auto rowsSince = [&effects](int32_t after) {
            std::vector<const Table07Data*> rows;
            for (int32_t id = after + 1; id <= effects.lastSpawnedId(); ++id) {
                if (const BattleEffect* e = effects.find(id)) rows.push_back(e->row());
            }
            return rows;
        };
        const std::vector<const Table07Data*> arrived = rowsSince(first);
        if (k.appear != nullptr) {
            const Table07Data* appear = CharacterVisual::effectRowNamed(String(k.appear));
            ASSERT_NE(appear, nullptr);
            EXPECT_EQ(std::count(arrived.begin(), arrived.end(), appear), 1) << "appears once, with its skin's look";
        }
        if (k.idle != nullptr) {
            ASSERT_TRUE(c.visual->statusActive(4));
            EXPECT_EQ(effects.find(c.visual->statusEffects[4].effectId)->row(), CharacterVisual::effectRowNamed(String(k.idle)));
        } else {
            EXPECT_FALSE(c.visual->statusActive(4));
        }
        c.hero.moveState = 0;
        const int32_t beforeDeath = effects.lastSpawnedId();
        c.hero.hitPoints = 0;
        c.frames(2, 0.05f);
        const Table07Data* death = k.death != nullptr ? CharacterVisual::effectRowNamed(String(k.death)) : CharacterVisual::storedEffectRow(25);
        ASSERT_NE(death, nullptr);
        const std::vector<const Table07Data*> fell = rowsSince(beforeDeath);
        EXPECT_EQ(std::count(fell.begin(), fell.end(), death), 1) << "one death look";
    }
}

} // namespace
} // namespace ql::test
