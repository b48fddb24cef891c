#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "data/rows/Table24Data.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/CharacterModelDraw.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "core/Task.h"
#include "data/rows/CharacterData.h"
#include "battle_view/model/ModelAssembly.h"
#include "models/Skeleton.h"
#include "models/AnimationLayer.h"
#include "models/AnimationMixer.h"
#include "scene3d/ModelHolder.h"
#include "views3d/WorldView.h"

// A character's motion: the visual's tracked angles turn toward the object's at a bounded rate, and the
// model picks its body animation from what the character does, plays a pose at each attack start and
// smooths its yaws (the aim at most 45 degrees from the facing).

namespace ql::test {
namespace {

TEST(CharacterMotionAngles, WrapsTurnsAndBlendsTakeTheShorterWay) {
    const struct {
        float a, b, t, lerp;
    } lerps[] = {{350.0f, 10.0f, 0.5f, 0.0f}, {10.0f, 350.0f, 0.5f, 0.0f}, {0.0f, 180.0f, 0.5f, 90.0f},
                 {90.0f, 90.0f, 0.3f, 90.0f}, {300.0f, 60.0f, 0.25f, 330.0f}};
    for (const auto& c : lerps) EXPECT_NEAR(CharacterModel::lerpAngle(c.a, c.b, c.t), c.lerp, 1e-3f) << c.a << " to " << c.b;
    const struct {
        float d, wrapped;
    } diffs[] = {{180.0f, 180.0f}, {-180.0f, 180.0f}, {190.0f, -170.0f}, {-190.0f, 170.0f}, {720.0f, 0.0f}, {540.0f, 180.0f}};
    for (const auto& c : diffs) EXPECT_FLOAT_EQ(CharacterModel::wrapDifference(c.d), c.wrapped) << c.d;
    const struct {
        float from, to, step, turned;
    } turns[] = {{350.0f, 20.0f, 10.0f, 0.0f}, {20.0f, 350.0f, 100.0f, 350.0f}, {0.0f, 90.0f, 0.0f, 0.0f}, {0.0f, 90.0f, -5.0f, 0.0f}};
    for (const auto& c : turns) EXPECT_NEAR(CharacterModel::turnToward(c.from, c.to, c.step), c.turned, 1e-3f) << c.from << " to " << c.to;
    EXPECT_NEAR(CharacterModel::clampAround(100.0f, 0.0f, 45.0f), 45.0f, 1e-3f);
    EXPECT_NEAR(CharacterModel::clampAround(300.0f, 0.0f, 45.0f), 315.0f, 1e-3f);
    EXPECT_NEAR(CharacterModel::clampAround(20.0f, 0.0f, 45.0f), 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(CharacterModel::wrapDegrees(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(CharacterModel::wrapDegrees(-1.0f), 359.0f);
}

TEST(CharacterMotionAngles, TheAppearOvershootsAndTheSpeedSampleNeedsTime) {
    EXPECT_NEAR(CharacterModel::easeOutBack(0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(CharacterModel::easeOutBack(1.0f), 1.0f, 1e-5f);
    EXPECT_GT(CharacterModel::easeOutBack(0.7f), 1.0f) << "it grows past its size before it settles";
    EXPECT_FLOAT_EQ(CharacterModel::sampleSpeed(30.0f, 40.0f, 0.5f), 100.0f);
    for (const float dt : {0.0f, -0.05f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FLOAT_EQ(CharacterModel::sampleSpeed(30.0f, 40.0f, dt), 0.0f) << "no sample without time: " << dt;
    }
}

// The walk's playback: slower as the model grows past its base scale, faster when the character runs past
// its own speed and once it has a level, scaled by the walk row's speed percent (0 counts as 100).
TEST(CharacterMotionAngles, TheWalkPlaysAtItsRowsSpeedScaledByGrowthRunAndLevel) {
    const struct {
        float baseScale, scale, average, nominal;
        int32_t level, percent;
        float rate;
    } cases[] = {
        {34.4f, 34.4f, 360.0f, 720.0f, 0, 0, 1.0f},    // slower than its own speed: the clip's rate
        {34.4f, 68.8f, 360.0f, 720.0f, 0, 100, 0.5f},  // grown twice as large
        {34.4f, 34.4f, 1440.0f, 720.0f, 0, 100, 2.0f}, // running twice its speed
        {34.4f, 34.4f, 720.0f, 720.0f, 1, 100, 1.2f},  // a levelled character
        {34.4f, 34.4f, 1440.0f, 720.0f, 2, 50, 1.2f},  // all together with a half-speed row
        {34.4f, 0.0f, 100.0f, 0.0f, 0, 100, 1.0f},     // no scale yet, no speed of its own
        {34.4f, 34.4f, std::numeric_limits<float>::infinity(), 720.0f, 0, 100, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.average << " level " << c.level << " " << c.percent);
        EXPECT_NEAR(CharacterModel::locomotionRate(c.baseScale, c.scale, c.average, c.nominal, c.level, c.percent), c.rate,
                    1e-5f);
    }
    // The visual's shakes move the model 5 logic units a unit; a broken offset moves nothing.
    const CharacterModel::Placement shaken = CharacterModel::placementOf(900.0f, 600.0f, 2.0f, -1.5f);
    EXPECT_FLOAT_EQ(shaken.x, 910.0f);
    EXPECT_FLOAT_EQ(shaken.y, 592.5f);
    const CharacterModel::Placement broken =
        CharacterModel::placementOf(900.0f, 600.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_FLOAT_EQ(broken.x, 900.0f);
    EXPECT_FLOAT_EQ(broken.y, 600.0f);
}

TEST(CharacterMotionState, TheFirstRuleThatAppliesChoosesTheBodyAnimation) {
    using Choice = CharacterModel::MotionChoice;
    const auto with = [](auto set) {
        Choice c;
        set(c);
        return c;
    };
    const struct {
        const char* what;
        Choice in;
        uint32_t state;
    } cases[] = {
        {"standing", Choice{}, 0},
        {"standing in the alternate set", with([](Choice& c) { c.alternate = true; }), 18},
        {"performing the main attack", with([](Choice& c) { c.hasUsableAttack = c.usableIsMain = true; c.moving = true; }), 2},
        {"performing another attack", with([](Choice& c) { c.hasUsableAttack = true; c.stunned = true; }), 3},
        {"stunned", with([](Choice& c) { c.stunned = true; c.moving = true; }), 9},
        {"stunned in the alternate set", with([](Choice& c) { c.stunned = true; c.alternate = true; }), 24},
        {"stunned, row kind 13", with([](Choice& c) { c.stunned = true; c.rowKind = 13; }), 0},
        {"special move with a dash main attack", with([](Choice& c) { c.specialMove = c.mainAttackKind2 = true; }), 2},
        {"special move with a dash super", with([](Choice& c) { c.specialMove = c.hasSuper = c.superKind2 = true; }), 3},
        {"special move with another super", with([](Choice& c) { c.specialMove = c.hasSuper = true; }), 7},
        {"special move without a super", with([](Choice& c) { c.specialMove = true; }), 0},
        {"its flight projectile out", with([](Choice& c) { c.ownersFlightObject = c.moving = true; }), 3},
        {"walking", with([](Choice& c) { c.moving = true; }), 2},
        {"walking in its special state", with([](Choice& c) { c.moving = c.isSpecialState = true; }), 3},
        {"a special unit walking", with([](Choice& c) { c.moving = c.specialUnit = true; }), 15},
        {"a special unit walking with a ready attack", with([](Choice& c) { c.moving = c.specialUnit = c.hasReadyAttack = true; }), 2},
        {"appearing", with([](Choice& c) { c.moveState = 4; }), 10},
        {"its special charged", with([](Choice& c) { c.specialCharged = c.hasSpecialIdle = true; }), 29},
        {"its special charged without the animation", with([](Choice& c) { c.specialCharged = true; }), 0},
    };
    for (const auto& c : cases) {
        CharacterModel model(nullptr);
        EXPECT_EQ(model.chooseState(c.in), c.state) << c.what;
    }
}

TEST(CharacterMotionState, AHeldStateOutlastsItsRuleForHalfASecond) {
    CharacterModel model(nullptr);
    CharacterModel::MotionChoice in;
    in.specialMove = in.hasSuper = true;
    in.aboveGround = true;
    EXPECT_EQ(model.chooseState(in), 7u);
    EXPECT_FLOAT_EQ(model.stateHoldTime, 0.5f);
    EXPECT_FALSE(model.locomotionAllowed) << "a held pose in the air does not walk";
    CharacterModel::MotionChoice after;
    EXPECT_EQ(model.chooseState(after), 7u) << "the held state while its time runs";
    EXPECT_TRUE(model.locomotionAllowed);
    model.stateHoldTime = -0.01f;
    EXPECT_EQ(model.chooseState(after), 0u);
}

TEST(CharacterMotionState, AttackStartsAlternateTheirPoses) {
    const struct {
        bool altAttack, special, specialUnit, ready;
        int32_t rowKind;
        bool alternate;
        int32_t id;
    } cases[] = {
        {false, false, false, false, 0, false, 4},  {true, false, false, false, 0, false, 5},
        {false, false, false, false, 0, true, 21},  {true, false, false, false, 0, true, 22},
        {false, true, false, false, 0, false, 6},   {true, true, false, false, 0, false, 7},
        {false, false, true, false, 0, false, 16},  {true, false, true, false, 0, false, 17},
        {false, false, true, true, 0, false, 4},    {false, false, false, false, 13, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterModel::attackStartAnimation(c.altAttack, c.special, c.specialUnit, c.ready, c.rowKind, c.alternate), c.id)
            << c.altAttack << c.special << c.specialUnit << c.ready << " kind " << c.rowKind << " alt " << c.alternate;
    }
    for (int32_t id = 18; id <= 24; ++id) EXPECT_EQ(CharacterModel::pairedBaseId(id), CharacterModel::kAlternateSources[id - 18]);
    EXPECT_EQ(CharacterModel::pairedBaseId(4), 4);
}

class CharacterMotionData : public SampleModelDataTest {};

// The archer in the sample data: its appearance binds idle (0), a walk (2) and two attack-start poses (4, 5).
struct MovingArcher {
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero;
    CharacterVisual* visual = nullptr;

    explicit MovingArcher(const GameData* row) : hero(row) {
        hero.id = 5;
        hero.hitPoints = hero.maxHitPoints = 1000;
        hero.moveState = 0;
        hero.speed = 720;
        hero.facing = hero.aimFacing = 0;
        hero.setPosition(900, 900, 0);
        visuals.objectAdded(hero);
        visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    }
    ~MovingArcher() { visuals.objectRemoved(hero, hero.id); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) visual->update(hero, dt);
    }
};

// Effects that turn with a character face its model's body: 180 minus the body yaw, which settles on the
// facing (facing 0 is the yaw 90); a character drawn flat, without a model, faces 0.
TEST_F(CharacterMotionData, EffectsTurnWithTheModelsBody) {
    const struct {
        int32_t facing;
        float bodyYaw;
        int32_t direction; // modulo 360, within a degree
    } cases[] = {{0, 90.0f, 90}, {90, 0.0f, 180}, {180, 270.0f, 270}, {45, 45.0f, 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        MovingArcher a(character("archer"));
        ASSERT_NE(a.visual, nullptr);
        const CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.hero.facing = a.hero.aimFacing = c.facing;
        a.frames(40, 0.05f);
        EXPECT_NEAR(model->bodyYaw, c.bodyYaw, 0.5f);
        const EffectAnchor& anchor = *a.visual;
        // Whole degrees toward zero of a yaw that settles to within half a degree.
        const int32_t off = ((anchor.effectDirection() - c.direction) % 360 + 360) % 360;
        EXPECT_TRUE(off <= 1 || off >= 359) << anchor.effectDirection();
    }
    ObjectSet set;
    BattleVisualRegistry visuals(set);
    ClientCharacterObject flat;
    flat.id = 6;
    flat.setPosition(300, 300, 0);
    visuals.objectAdded(flat);
    auto* visual = dynamic_cast<CharacterVisual*>(flat.getVisual());
    ASSERT_NE(visual, nullptr);
    ASSERT_EQ(visual->characterModel(), nullptr);
    flat.facing = 120;
    visual->update(flat, 0.05f);
    EXPECT_EQ(visual->effectDirection(), 0);
    visuals.objectRemoved(flat, flat.id);
}

// Only a row that moves turns its lower body after the first frame: a row without speed keeps the body
// yaw it started with while its facing and aim turn half round.
TEST_F(CharacterMotionData, ARowWithoutSpeedKeepsItsBodyWhereItStarted) {
    const struct {
        int32_t speed;
        float bodyYaw;
    } cases[] = {{720, 270.0f}, {0, 90.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        MovingArcher a(character("archer"));
        ASSERT_NE(a.visual, nullptr);
        const CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.hero.speed = c.speed;
        a.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(model->bodyYaw, 90.0f) << "the first frame takes the facing";
        a.hero.facing = a.hero.aimFacing = 180;
        a.frames(40, 0.05f);
        EXPECT_NEAR(model->facingYaw, 270.0f, 0.5f);
        EXPECT_LE(std::fabs(CharacterModel::wrapDifference(model->aimYaw - model->facingYaw)), 45.0f + 1e-3f);
        EXPECT_NEAR(model->bodyYaw, c.bodyYaw, 0.5f);
    }
}

TEST_F(CharacterMotionData, TheModelWalksAttacksAndTurnsWithItsCharacter) {
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mixer(), nullptr);
    ASSERT_NE(model->mixer()->findLayer(2), nullptr) << "the sample appearance binds a walk";
    ASSERT_NE(model->mixer()->findLayer(4), nullptr);
    EXPECT_EQ(model->findAnimationOrPaired(20), model->mixer()->findLayer(2)) << "an alternate without its own row";
    EXPECT_EQ(model->findAnimationOrPaired(31), nullptr);

    // The first frame takes the angles as they are: facing 0 is the model yaw 90.
    a.hero.facing = a.hero.aimFacing = 0;
    a.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(a.visual->shown.trackedFacing, 90.0f);
    EXPECT_FLOAT_EQ(model->bodyYaw, 90.0f);
    EXPECT_FLOAT_EQ(model->facingYaw, 90.0f);
    EXPECT_FLOAT_EQ(model->speedHistory.back(), 0.0f) << "no speed on the first frame";
    EXPECT_EQ(model->stateAnimation, 0u);

    // Walking: the walk animation takes over and the speed is sampled.
    a.hero.moveState = 1;
    a.hero.setPosition(936, 900, 0);
    a.frames(1, 0.05f);
    EXPECT_EQ(model->stateAnimation, 2u);
    EXPECT_EQ(model->currentAnimation(), 2);
    EXPECT_NEAR(model->speedHistory.back(), 720.0f, 1.0f);
    const AnimationLayer* locomotion = model->mixer()->findLayer(1);
    ASSERT_NE(locomotion, nullptr);
    EXPECT_NEAR(locomotion->weight, 0.25f, 0.01f) << "one fast frame of four at the character's own speed";
    a.hero.moveState = 0;
    a.frames(1, 0.05f);
    EXPECT_EQ(model->stateAnimation, 0u) << "back to idle when it stops";
    a.frames(4, 0.05f);
    EXPECT_FLOAT_EQ(locomotion->weight, 0.0f) << "the steps fade with the speed";

    // Turning half a turn: the tracked facing turns at most 2500 degrees a second, the aim stays within 45
    // degrees of the facing while they smooth.
    a.hero.facing = a.hero.aimFacing = 180;
    a.visual->update(a.hero, 0.02f);
    EXPECT_NEAR(a.visual->shown.trackedFacing, 140.0f, 1e-3f) << "50 degrees in 20 ms; half a turn goes the positive way";
    for (int i = 0; i < 30; ++i) {
        a.visual->update(a.hero, 0.02f);
        EXPECT_LE(std::fabs(CharacterModel::wrapDifference(model->aimYaw - model->facingYaw)), 45.0f + 1e-3f);
        EXPECT_LE(std::fabs(CharacterModel::wrapDifference(model->bodyYaw - model->facingYaw)), 90.0f + 1e-3f);
    }
    EXPECT_NEAR(a.visual->shown.trackedFacing, 270.0f, 1e-3f);
    EXPECT_NEAR(model->facingYaw, 270.0f, 0.5f);
    EXPECT_NEAR(model->bodyYaw, 270.0f, 0.5f);

    // Each attack start plays a pose, the two poses in turn, and the pose ends after 0.45 s.
    const int64_t started = model->attackAnimationsStarted;
    a.visual->onAttackStarted(40);
    a.frames(1, 0.05f);
    EXPECT_EQ(model->attackAnimationsStarted, started + 1);
    EXPECT_EQ(model->attackAnimation, 4);
    // The archer's skin turns it to its target for the main attack: the aim pulls toward the target angle
    // while the pose has weight.
    EXPECT_EQ(model->specialAnimation, 4);
    EXPECT_EQ(model->specialEndState, 2);
    EXPECT_FLOAT_EQ(a.visual->shown.targetAngle, 270.0f);
    a.frames(12, 0.05f);
    EXPECT_EQ(model->attackAnimation, -1) << "the pose ran out";
    a.visual->onAttackStarted(40);
    a.frames(1, 0.05f);
    EXPECT_EQ(model->attackAnimation, 5) << "the second attack takes the other pose";
    EXPECT_EQ(model->attackAnimationsStarted, started + 2);
    a.frames(1, 0.0f);
    EXPECT_EQ(model->attackAnimationsStarted, started + 2) << "a frame without time starts nothing";
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A battle on the device: each new hit of the own player plays the feedback effect of its strength once
// at the own character, and the characters' models switch their body animations as they walk and shoot.
TEST_F(CharacterMotionData, TheOwnPlayersHitsPlayTheirFeedbackOnceEach) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 1200));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->visualRegistry, nullptr);
    const int64_t switchesBefore = CharacterModel::stateSwitchesMade();
    const int64_t landingsBefore = CharacterModel::chargeLandingsSeen();
    std::set<int32_t> hitTicks[4];
    float time = 0.0f;
    for (int frame = 0; frame < 1500 && !mode.isFinished(); ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        const ClientBattleState* state = manager->state();
        const BattlePlayerEntry* local = state != nullptr ? state->player(state->getLocalPlayerIndex()) : nullptr;
        if (local != nullptr && local->hitLevel >= 1 && local->hitLevel <= 3) hitTicks[local->hitLevel].insert(local->hitTick);
    }
    int32_t played = 0;
    for (int32_t level = 1; level <= 3; ++level) {
        EXPECT_EQ(manager->visualRegistry->hitFeedbackPlayed(level), static_cast<int32_t>(hitTicks[level].size())) << level;
        played += manager->visualRegistry->hitFeedbackPlayed(level);
    }
    EXPECT_GT(played, 0) << "the own player hit something";
    EXPECT_EQ(manager->visualRegistry->hitFeedbackPlayed(0), 0);
    EXPECT_GT(CharacterModel::stateSwitchesMade(), switchesBefore);
    EXPECT_GT(CharacterModel::chargeLandingsSeen(), landingsBefore) << "the shooters' charges came back";
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// An attack's pose starts ahead of the character along its aim; a muzzle sits to one side, the sides
// taking turns.
// A state whose animation the model lacks changes nothing: the idle keeps playing and stays the mixer's
// current animation, so the mixer always has a layer to pose the skeleton with.
TEST_F(CharacterMotionData, AStateWithoutItsAnimationKeepsTheShownOne) {
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mixer(), nullptr);
    a.frames(2, 0.05f);
    ASSERT_EQ(model->currentAnimation(), 0);
    int32_t tried = 0;
    for (const int32_t missing : {3, 7, 10, 15, 29, 11}) {
        SCOPED_TRACE(missing);
        if (model->mixer()->findLayer(missing) != nullptr) continue; // the archer has this one
        ++tried;
        const int64_t switches = model->stateSwitches;
        model->switchState(0, missing, 0, 0);
        EXPECT_EQ(model->currentAnimation(), 0);
        EXPECT_EQ(model->stateSwitches, switches);
        a.frames(10, 0.05f);
        const AnimationLayer* idle = model->mixer()->findLayer(0);
        ASSERT_NE(idle, nullptr);
        EXPECT_GT(idle->weight, 0.0f) << "the idle did not fade out";
    }
    EXPECT_GT(tried, 0) << "the archer lacks some of these animations";
}

TEST(CharacterAttackOffset, ThePoseStartsAheadAlongTheAimAndAMuzzleToItsSide) {
    const struct {
        int32_t range, aim;
        bool muzzle, left;
        int32_t muzzleSide; // the row's muzzle offset (-1: none)
        int32_t x, y;
    } cases[] = {
        {27, 0, false, false, -1, 225, 0},  {27, 90, false, false, -1, 0, 225}, {27, 180, false, true, -1, -225, 0},
        {27, 0, true, true, -1, 225, 75},   {27, 0, true, false, -1, 225, -75}, {0, 45, true, true, -1, 0, 0},
        {-40, 0, false, false, -1, 0, 0},   {5000, 0, false, false, -1, 8333, 0},
        {27, 0, true, true, 50, 225, 50},   {27, 90, true, false, 50, 50, 225}, {27, 0, false, true, 50, 225, 0},
        {0, 0, true, true, 50, 0, 50},
    };
    for (const auto& c : cases) {
        const IntPoint p = CharacterVisual::attackEffectOffset(c.range, c.aim, c.muzzle, c.left, c.muzzleSide);
        EXPECT_NEAR(p.x, c.x, 2) << c.range << " at " << c.aim;
        EXPECT_NEAR(p.y, c.y, 2) << c.range << " at " << c.aim;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Another player's character shows its shots by its attack lock: each rise of the lock starts an attack
// (the clock, the recoil and the model's pose), its countdown starts nothing.
TEST_F(CharacterMotionData, ARisingAttackLockStartsAnAttack) {
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    a.hero.attackLock = 0;
    a.frames(2, 0.05f);
    const int64_t before = model->attackAnimationsStarted;
    const struct {
        int32_t lock;
        int64_t started;
    } steps[] = {{10, 1}, {9, 1}, {8, 1}, {0, 1}, {12, 2}, {12, 2}, {-3, 2}, {5, 3}};
    for (const auto& step : steps) {
        a.hero.attackLock = step.lock;
        a.frames(1, 0.05f);
        EXPECT_EQ(model->attackAnimationsStarted - before, step.started) << "lock " << step.lock << " clock " << a.visual->attackClock << " seen " << model->seenAttackCount;
    }
    EXPECT_GE(a.visual->attackClock, 0);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The alternate set is wanted by a level of 3, a withheld permission or a status of kind 7 or 14; a
// class-13 row otherwise follows its own set byte.
TEST(CharacterMotionAlternateSet, TheCharacterSaysWhenItWantsTheAlternateSet) {
    ObjectRow plain;
    ObjectRow class13;
    class13.characterClass = 13;
    const struct {
        const char* what;
        const ObjectRow* row;
        int32_t level;
        bool allowed;
        std::vector<int32_t> statuses;
        bool ownByte;
        bool wanted;
    } cases[] = {
        {"nothing asks for it", &plain, 0, true, {}, false, false},
        {"level 3", &plain, 3, true, {}, false, true},
        {"level 2", &plain, 2, true, {}, false, false},
        {"no permission", &plain, 0, false, {}, false, true},
        {"status 7", &plain, 0, true, {1, 7}, false, true},
        {"status 14", &plain, 0, true, {14}, false, true},
        {"other statuses", &plain, 0, true, {1, 4, 6}, false, false},
        {"own byte of a plain row", &plain, 0, true, {}, true, false},
        {"own byte of class 13", &class13, 0, true, {}, true, true},
        {"class 13 without it", &class13, 0, true, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientCharacterObject hero;
        hero.objectRow = c.row;
        hero.level = c.level;
        hero.altSetAllowed = c.allowed;
        hero.statuses = c.statuses;
        hero.kind13Flag = c.ownByte;
        EXPECT_EQ(hero.wantsAlternateSet(), c.wanted);
        EXPECT_EQ(hero.alternateSetByte(), c.ownByte);
    }
    ClientCharacterObject released;
    released.level = 3;
    released.altSetAllowed = false;
    released.release();
    EXPECT_EQ(released.level, 0);
    EXPECT_TRUE(released.altSetAllowed) << "the permission starts given";
}

// A player's character going into its alternate set hands the idle over to it and walks with the
// alternate ids (the archer has none of its own, so they fall back to the base animations); coming out
// hands them back.
TEST_F(CharacterMotionData, APlayersCharacterChangesItsAnimationSet) {
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mixer(), nullptr);
    a.frames(2, 0.05f);
    ASSERT_FALSE(model->alternateSet);
    ASSERT_EQ(model->stateAnimation, 0u);

    a.hero.altSetAllowed = false;
    a.frames(1, 0.05f);
    EXPECT_TRUE(model->alternateSet);
    EXPECT_EQ(model->alternateSetChanges, 1);
    EXPECT_EQ(model->stateAnimation, 18u) << "the idle of the alternate set";
    EXPECT_EQ(model->currentAnimation(), 0) << "played through its base animation";
    a.hero.moveState = 1;
    a.hero.setPosition(936, 900, 0);
    a.frames(1, 0.05f);
    EXPECT_EQ(model->stateAnimation, 20u) << "walking in the alternate set";
    EXPECT_EQ(model->currentAnimation(), 2);
    a.hero.moveState = 0;
    a.frames(1, 0.05f);
    EXPECT_EQ(model->stateAnimation, 18u);
    a.frames(3, 0.05f);
    EXPECT_EQ(model->alternateSetChanges, 1) << "a set is changed once";

    a.hero.altSetAllowed = true;
    a.frames(1, 0.05f);
    EXPECT_FALSE(model->alternateSet);
    EXPECT_EQ(model->alternateSetChanges, 2);
    EXPECT_EQ(model->stateAnimation, 0u);
    EXPECT_EQ(model->currentAnimation(), 0);
}

// An unanimated model without a body row turns with its facing when it moves (once the motion update ran),
// else round for a side-mode row in a mirrored view, else not at all.
TEST(CharacterMotionUnanimated, TheFixedModelTurnsByItsFacingOrItsSide) {
    struct Case {
        bool turnsFreely;
        float facingYaw;
        bool sideTurn;
        float turn;
    };
    for (const Case& c : {Case{true, 200.0f, true, 110.0f}, Case{true, -1.0f, true, 180.0f}, Case{false, 200.0f, true, 180.0f},
                          Case{false, 200.0f, false, 0.0f}, Case{true, 0.0f, false, -90.0f}}) {
        EXPECT_FLOAT_EQ(CharacterModel::unanimatedTurn(c.turnsFreely, c.facingYaw, c.sideTurn), c.turn)
            << c.turnsFreely << " " << c.facingYaw << " " << c.sideTurn;
    }
}

// A set change plays its going-in and coming-out poses unless the row asks for none (the knight does).
TEST_F(CharacterMotionData, ARowMayChangeItsSetWithoutThePoses) {
    for (const auto& [name, poses] : {std::pair{"archer", 2}, std::pair{"knight", 0}}) {
        SCOPED_TRACE(name);
        const ObjectRow battleRow = objectRowFromData(*character(name));
        MovingArcher a(character(name));
        a.hero.objectRow = &battleRow;
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.frames(2, 0.05f);
        a.hero.altSetAllowed = false;
        a.frames(1, 0.05f);
        a.hero.altSetAllowed = true;
        a.frames(1, 0.05f);
        EXPECT_EQ(model->alternateSetChanges, 2) << "the set changes either way";
        EXPECT_EQ(model->setChangePoses, poses);
    }
}

// A character that wants the set when its model is made starts in it without a change being played.
TEST_F(CharacterMotionData, AModelMadeForACharacterInItsAlternateSetStartsInIt) {
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject hero(character("archer"));
    hero.id = 9;
    hero.hitPoints = hero.maxHitPoints = 1000;
    hero.moveState = 0;
    hero.statuses = {ClientCharacterObject::kStatusAlternateB};
    hero.setPosition(900, 900, 0);
    visuals.objectAdded(hero);
    auto* visual = dynamic_cast<CharacterVisual*>(hero.getVisual());
    ASSERT_NE(visual, nullptr);
    CharacterModel* model = visual->characterModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->alternateSet);
    EXPECT_EQ(model->stateAnimation, 18u);
    visual->update(hero, 0.05f);
    EXPECT_EQ(model->alternateSetChanges, 0);
    EXPECT_TRUE(model->alternateSet);
    visuals.objectRemoved(hero, hero.id);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The archer's skin is of trail kind 1 and its first trail follows the model's "upper" bone: its attack
// trails run exactly while it attacks with its other attack (state 3). The knight's skin (trail kind 0)
// never turns them on that way.
TEST_F(CharacterMotionData, ASkinOfTrailKindOneTrailsOnlyItsOtherAttack) {
    AbilityRowInfo other;
    other.globalId = 77;
    for (const auto& [name, trails] : {std::pair{"archer", true}, std::pair{"knight", false}}) {
        SCOPED_TRACE(name);
        MovingArcher a(character(name));
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.frames(2, 0.05f);
        EXPECT_FALSE(model->attackTrailsOn);
        EXPECT_EQ(a.visual->trailEffectIds[0], -1);

        ClientAbilitySlot slot(&other);
        slot.valueA = 500; // the attack runs
        a.hero.abilitySlots.push_back(slot);
        a.frames(1, 0.05f);
        EXPECT_EQ(model->stateAnimation, 3u);
        EXPECT_EQ(model->attackTrailsOn, trails);
        EXPECT_EQ(a.visual->trailEffectIds[0] != -1, trails) << "the first trail is spawned";
        a.frames(3, 0.05f);
        EXPECT_EQ(model->attackTrailsOn, trails) << "it stays on while the attack runs";

        a.hero.abilitySlots.clear();
        a.frames(1, 0.05f);
        EXPECT_NE(model->stateAnimation, 3u);
        EXPECT_FALSE(model->attackTrailsOn);
        EXPECT_EQ(a.visual->trailEffectIds[0], -1) << "stopped with the attack";
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A standing character whose row has a reload flag (the knight's first pair flag) shows its pair nodes
// empty (locomotion factor 0) while its main attack lacks a charge or an attack pose runs; the archer's row
// has none and eases back to 1.
TEST_F(CharacterMotionData, AReloadRowEmptiesItsPairsUntilItsMainAttackIsCharged) {
    AbilityRowInfo main;
    main.globalId = 78;
    for (const auto& [name, reload] : {std::pair{"knight", true}, std::pair{"archer", false}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(character(name)->getPairFlag1() || character(name)->getPairFlag2(), reload);
        MovingArcher a(character(name));
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        ClientAbilitySlot slot(&main);
        slot.charge = 400; // short of one charge
        a.hero.abilitySlots.push_back(slot);
        a.frames(2, 0.05f);
        EXPECT_FLOAT_EQ(model->moveBlend, reload ? 0.0f : 1.0f);
        a.hero.abilitySlots[0].charge = 1000;
        a.frames(1, 0.05f);
        EXPECT_NEAR(model->moveBlend, reload ? 0.2f : 1.0f, 1e-4f) << "charged: it eases back at 4 a second";
        a.frames(10, 0.05f);
        EXPECT_FLOAT_EQ(model->moveBlend, 1.0f);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The own player's character turns its body at once toward the point of a queued attack that turns the
// body; an attack without that flag, or another character, keeps the smoothed yaw.
TEST_F(CharacterMotionData, TheOwnCharacterTurnsTowardAQueuedAttacksPoint) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 1200, 0));
    ClientBattleManager* manager = getClientBattleManager();
    ASSERT_NE(manager, nullptr);
    float time = 0.0f;
    ClientCharacterObject* own = nullptr;
    for (int frame = 0; frame < 200 && own == nullptr; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        ClientCharacterObject* candidate = manager->state() != nullptr ? manager->state()->getLocalCharacter() : nullptr;
        if (candidate != nullptr && candidate->activeAttack() == nullptr &&
            dynamic_cast<CharacterVisual*>(candidate->getVisual()) != nullptr &&
            dynamic_cast<CharacterVisual*>(candidate->getVisual())->characterModel() != nullptr) {
            own = candidate;
        }
    }
    ASSERT_NE(own, nullptr) << "the own character stands without attacking at some frame";
    auto* visual = dynamic_cast<CharacterVisual*>(own->getVisual());
    CharacterModel* model = visual->characterModel();
    AbilityRowInfo turning;
    turning.aimsAtPoint = true;
    AbilityRowInfo plain;
    const struct {
        const char* what;
        const AbilityRowInfo* attack;
        int32_t dx, dy;
        bool turns;
        float yaw;
    } cases[] = {
        {"ahead along y", &turning, 0, 900, true, 0.0f},
        {"ahead along x", &turning, 900, 0, true, 90.0f},
        {"an attack that does not turn the body", &plain, 0, 900, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        own->facing = own->aimFacing = 180;
        visual->update(*own, 0.05f);
        const int64_t turnsBefore = model->queuedAttackTurns;
        manager->queuedAttack = c.attack;
        manager->queuedTimer = 0.3f;
        manager->queuedTarget[0] = own->x + c.dx;
        manager->queuedTarget[1] = own->y + c.dy;
        visual->update(*own, 0.05f);
        EXPECT_EQ(model->queuedAttackTurns, turnsBefore + (c.turns ? 1 : 0));
        if (c.turns) {
            EXPECT_NEAR(model->facingYaw, c.yaw, 1e-3f);
            EXPECT_NEAR(model->bodyYaw, c.yaw, 1e-3f) << "a free body takes the facing";
        }
        manager->queuedAttack = nullptr;
        manager->queuedTimer = 0.0f;
    }
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A flying body's turn: taking off sets the direction from the flight across the ground, later frames in
// the air keep it unless steering is constant, and the orientation turns about the direction by its length
// a second, staying a unit quaternion.
TEST(CharacterMotionFlight, AFlyingBodyTurnsAboutItsSmoothedDirection) {
    CharacterModel model(nullptr);
    EXPECT_EQ(model.orientation.lengthSquared(), 0.0f) << "no turn before the first flight";
    // Take-off (body state 0 -> 2) flying along +x: the direction is (0, 1, 0) x 90.
    model.steerFlight(600.0f, 0.0f, 100.0f, 0.1f, 2, false, false, 100.0f);
    EXPECT_FLOAT_EQ(model.flightDirection[0], 0.0f);
    EXPECT_FLOAT_EQ(model.flightDirection[1], 90.0f);
    EXPECT_EQ(model.lastBodyState, 2);
    EXPECT_NEAR(model.orientation.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(Quaternion::angleBetweenDegrees(model.orientation, Quaternion::identity()), 9.0f, 1e-3f)
        << "90 degrees a second for 0.1 s";
    const struct {
        const char* what;
        float vz;
        bool onGround;
        bool constant;
        float expectedY;
    } cases[] = {
        {"in the air, rising on", 50.0f, false, false, 90.0f},
        {"constant steering", 50.0f, false, true, 45.0f + 0.5f * 0.666f * 600.0f / 100.0f},
        {"on the ground", 0.0f, true, false, 45.0f + 0.5f * 0.666f * 600.0f / 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterModel m(nullptr);
        m.steerFlight(600.0f, 0.0f, 100.0f, 0.1f, 2, false, false, 100.0f);
        m.lastVerticalSpeed = 100.0f;
        m.steerFlight(600.0f, 0.0f, c.vz, 0.1f, 2, c.onGround, c.constant, 100.0f);
        EXPECT_NEAR(m.flightDirection[1], c.expectedY, 1e-3f);
        EXPECT_NEAR(m.orientation.length(), 1.0f, 1e-5f);
    }
    CharacterModel still(nullptr);
    still.steerFlight(0.0f, 0.0f, 0.0f, 0.1f, 0, true, false, 100.0f);
    EXPECT_EQ(still.orientation.lengthSquared(), 0.0f) << "no direction, no turn";
    still.steerFlight(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.1f, 1, true, false, 100.0f);
    EXPECT_EQ(still.lastBodyState, 0) << "a broken velocity changes nothing";
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A reload row (the knight) that stands with its main attack charged ends its attack sequence once the
// idle countdown runs out after a walk; a row without a reload flag (the archer) never does.
TEST_F(CharacterMotionData, AChargedReloadRowEndsItsSequenceWhenItStandsAfterAWalk) {
    for (const auto& [name, ends] : {std::pair{"knight", true}, std::pair{"archer", false}}) {
        SCOPED_TRACE(name);
        const ObjectRow battleRow = objectRowFromData(*character(name));
        MovingArcher a(character(name));
        a.hero.objectRow = &battleRow;
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.frames(2, 0.05f);
        EXPECT_GT(model->idleFidgetTime, 9000.0f) << "far from running out before a walk";
        a.hero.moveState = 1;
        a.hero.setPosition(936, 900, 0);
        a.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(model->idleFidgetTime, 0.05f);
        a.hero.moveState = 0;
        a.frames(1, 0.05f);
        EXPECT_EQ(model->sequencesEnded, ends ? 1 : 0);
        EXPECT_FLOAT_EQ(model->idleFidgetTime, ends ? 9999.0f : 0.0f);
        a.frames(3, 0.05f);
        EXPECT_EQ(model->sequencesEnded, ends ? 1 : 0) << "once per stop";
    }
}

// The carried models come and go with the walk: the duelist's blade hides while it walks outside its
// special state and comes out when the hold runs out, playing its rest pose (ready once charged) with the
// swing on top, once until the next walk; the warden's banner hides while it dashes and comes out waving
// once it has stood a while.
TEST_F(CharacterMotionData, TheCarriedModelsHideOnTheWalkAndComeOutWhenTheCharacterStands) {
    struct Case {
        const char* name;
        bool special;  // walking in the special state
        bool third;    // the third carried model (else the first)
        int32_t rest;  // the animation it plays when it comes out
    };
    for (const Case& c : {Case{"duelist", false, false, 26}, Case{"warden", true, true, 31}}) {
        SCOPED_TRACE(c.name);
        const ObjectRow battleRow = objectRowFromData(*character(c.name));
        MovingArcher a(character(c.name));
        a.hero.objectRow = &battleRow;
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        AnimatedModelView* view = c.third ? model->extraView3.get() : model->extraView1.get();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ((c.third ? model->extraView1 : model->extraView3), nullptr);
        const int64_t plays = CharacterModel::extraViewPlaysMade(c.third);
        a.hero.moveState = 1;
        a.hero.specialMove = c.special;
        a.hero.setPosition(936, 900, 0);
        a.frames(1, 0.05f);
        EXPECT_TRUE(view->nodeHidden);
        a.hero.moveState = 0;
        a.hero.specialMove = false;
        a.frames(40, 0.05f);
        EXPECT_FALSE(view->nodeHidden);
        EXPECT_EQ(CharacterModel::extraViewPlaysMade(c.third), plays + 1) << "once per stop";
        EXPECT_EQ(view->currentAnimation(), c.rest);
        EXPECT_TRUE(model->finishPose());
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A walking levelled character plays its walk at the row's rate, 1.2 times for its level and slower as its
// model stands larger than its base scale.
TEST_F(CharacterMotionData, TheWalkLayerTakesTheRateOfItsRowLevelAndScale) {
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    const AnimationLayer* walk = model->mixer()->findLayer(1);
    ASSERT_NE(walk, nullptr);
    a.hero.level = 1;
    a.frames(1, 0.05f);
    a.hero.moveState = 1;
    a.hero.setPosition(936, 900, 0);
    a.frames(1, 0.05f);
    ASSERT_GT(model->scale, 0.0f);
    EXPECT_GT(walk->weight, 0.0f);
    EXPECT_NEAR(walk->speed, model->baseScale / model->scale * 1.2f * CharacterModel::walkSpeedPercent(*walk) / 100.0f,
                1e-4f);
    EXPECT_EQ(CharacterModel::walkSpeedPercent(*walk), 100) << "the sample walk row plays at 100 per cent";
}

// The end-of-sequence pose (8) plays once as the archer's hold runs out and stays held through a walk
// (only a landing charge re-arms it); the knight, a reload row, skips it while it stands charged and plays
// it when its reload sequence ends after the walk.
TEST_F(CharacterMotionData, TheEndPosePlaysOnceWhenTheHoldRunsOutOrTheSequenceEnds) {
    struct Case {
        const char* name;
        int32_t atRest;    // poses while it first stands
        int32_t afterWalk; // poses once it stood again after a walk
    };
    for (const auto& [name, atRest, afterWalk] : {Case{"archer", 1, 1}, Case{"knight", 0, 1}}) {
        SCOPED_TRACE(name);
        const ObjectRow battleRow = objectRowFromData(*character(name));
        MovingArcher a(character(name));
        a.hero.objectRow = &battleRow;
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        const AnimationLayer* end = model->mixer()->findLayer(8);
        ASSERT_NE(end, nullptr) << "the sample appearance binds the end pose";
        a.frames(6, 0.05f);
        EXPECT_EQ(model->endPosesStarted, atRest) << "standing";
        if (atRest > 0) {
            EXPECT_FALSE(end->loop);
            EXPECT_EQ(end->weightTo, 1.0f);
        }
        a.hero.moveState = 1;
        a.hero.setPosition(936, 900, 0);
        a.frames(1, 0.05f);
        a.hero.moveState = 0;
        a.frames(6, 0.05f);
        EXPECT_EQ(model->endPosesStarted, afterWalk) << "after the walk";
        EXPECT_TRUE(model->finishPose());
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The duelist's blade, once shown, stands where the model's node stands, takes the node's scale across its
// first axis and turns after the node's yaw by a quarter of the way in 50 ms; hidden, it is left alone.
// Once the battle is over, a standing character of a player poses by the local side's outcome: the
// winners' pose for the own team when it won (first place in a placing mode) and for the other team when it
// lost; a draw or a lower place poses every character as losing.
TEST_F(CharacterMotionData, AtTheBattlesEndTheWinnersPoseFollowsTheLocalSidesOutcome) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    ClientBattleState& state = *getClientBattleManager()->state();
    const int32_t localTeam = state.getLocalTeam();
    ASSERT_GE(localTeam, 0);
    const int32_t savedMode = state.gameMode;
    const int32_t savedOutcome = state.battleOutcome;
    const ObjectRow battleRow = objectRowFromData(*character("archer"));
    ASSERT_EQ(battleRow.kind, 0) << "a player's main character";
    struct Case {
        const char* what;
        int32_t gameMode, outcome;
        uint32_t own, other; // the body's state animation of an own and of another team's character
    };
    const Case cases[] = {
        {"won", 0, 0, 11, 13},         {"lost", 0, 1, 13, 11},         {"a draw", 0, 2, 13, 13},
        {"first place", 6, 1, 11, 13}, {"third place", 6, 3, 13, 13},  {"running: no pose", 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.gameMode = c.gameMode;
        state.battleOutcome = c.outcome;
        for (const bool own : {true, false}) {
            MovingArcher a(character("archer"));
            a.hero.objectRow = &battleRow;
            a.hero.team = own ? localTeam : 1 - localTeam;
            ASSERT_NE(a.visual, nullptr);
            ASSERT_NE(a.visual->characterModel(), nullptr);
            a.frames(70, 0.05f); // past the first three seconds
            EXPECT_EQ(a.visual->characterModel()->stateAnimation, own ? c.own : c.other) << (own ? "own" : "other");
        }
    }
    state.gameMode = savedMode;
    state.battleOutcome = savedOutcome;
    mode.leave();
}

TEST_F(CharacterMotionData, TheShownCarriedModelFollowsTheModelsNode) {
    WorkerPool pool(1, "motion-test");
    auto world = std::make_shared<WorldView>(64.0f, 64.0f, false, &pool);
    const ObjectRow battleRow = objectRowFromData(*character("duelist"));
    MovingArcher a(character("duelist"));
    a.hero.objectRow = &battleRow;
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->extraView1, nullptr);
    AnimatedModelView& blade = *model->extraView1;
    ASSERT_TRUE(model->attachToScene(world));
    SceneNode* node = model->draw->worldNode();
    ASSERT_NE(node, nullptr);
    const auto placeNode = [&](float yaw) {
        model->draw->place(900.0f, 600.0f, 0.0f, yaw, 2.0f, Matrix4::identity());
        node->updateTransform(true);
    };
    placeNode(30.0f);
    a.hero.moveState = 1;
    a.hero.setPosition(936, 900, 0);
    a.frames(1, 0.05f);
    ASSERT_TRUE(blade.nodeHidden);
    const int64_t hiddenFollows = model->extraViewFollows;
    a.frames(1, 0.05f);
    EXPECT_EQ(model->extraViewFollows, hiddenFollows) << "a hidden blade is not moved";
    a.hero.moveState = 0;
    a.frames(3, 0.05f);
    ASSERT_FALSE(blade.nodeHidden);
    EXPECT_GT(model->extraViewFollows, hiddenFollows);
    EXPECT_NEAR(blade.node->position.x, 900.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(blade.node->position.y), 600.0f, 1e-3f);
    // The node stands in the scene's space, where the logic y is negated: the blade takes that y as it is.
    EXPECT_NEAR(blade.node->position.y, node->position.y, 1e-3f);
    EXPECT_NEAR(blade.node->position.y, -600.0f, 1e-3f);
    EXPECT_NEAR(blade.node->scale.x, 2.0f, 1e-4f);
    EXPECT_NEAR(blade.node->rotationZ, 30.0f, 1e-3f);
    placeNode(90.0f);
    a.frames(1, 0.05f);
    EXPECT_NEAR(blade.node->rotationZ, 45.0f, 1e-3f) << "a quarter of the way at 5 x 0.05";
    // The model node placed anew for the frame after the motion followed it: the blade stands at it again
    // (place and scale), its eased yaw kept; hidden, it is left where it is.
    model->draw->place(1200.0f, 300.0f, 10.0f, 0.0f, 3.0f, Matrix4::identity());
    ASSERT_TRUE(model->standCarriedAtModel());
    EXPECT_EQ(blade.node->position, node->position);
    EXPECT_FLOAT_EQ(blade.node->scale.x, 3.0f);
    EXPECT_NEAR(blade.node->rotationZ, 45.0f, 1e-3f);
    blade.nodeHidden = true;
    model->draw->place(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, Matrix4::identity());
    EXPECT_FALSE(model->standCarriedAtModel());
    EXPECT_FLOAT_EQ(blade.node->position.x, 1200.0f);
    blade.nodeHidden = false;
    EXPECT_TRUE(model->finishPose());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The locomotion factor eases toward the row's run factor while the character moves (the knight's 1.5; a
// row without one: 1) and back to 1 at twice the run factor a second once it stands.
TEST_F(CharacterMotionData, TheLocomotionFactorRunsUpToTheRowsRunFactor) {
    const struct {
        const char* name;
        float runFactor;
    } cases[] = {{"archer", 1.0f}, {"knight", 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FLOAT_EQ(static_cast<const CharacterData*>(character(c.name))->getRunFactor(), c.runFactor);
        MovingArcher a(character(c.name));
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        a.frames(1, 0.05f);
        a.hero.moveState = 1;
        a.frames(2, 0.05f);
        EXPECT_NEAR(model->moveBlend, std::min(c.runFactor, 1.0f + 2.0f * c.runFactor * 0.1f), 1e-4f);
        a.frames(10, 0.05f);
        EXPECT_FLOAT_EQ(model->moveBlend, c.runFactor) << "it never runs past the factor";
        a.hero.moveState = 0;
        a.frames(1, 0.05f);
        EXPECT_NEAR(model->moveBlend, std::max(1.0f, c.runFactor - c.runFactor * 2.0f * 0.05f), 1e-4f);
        a.frames(10, 0.05f);
        EXPECT_FLOAT_EQ(model->moveBlend, 1.0f);
    }
}

// A row whose walk is forced (the warden's) shows its walk whole while the character moves or appears,
// however slowly it goes, and not at all while it stands or is busy; another row weighs the walk by its
// speed against its own.
TEST_F(CharacterMotionData, AForcedWalkTakesFullWeightWhileTheCharacterMoves) {
    const struct {
        const char* name;
        int32_t moveState;
        float weight;
    } cases[] = {
        {"warden", 1, 1.0f}, {"warden", 4, 1.0f}, {"warden", 0, 0.0f}, {"warden", 2, 0.0f},
        {"archer", 1, 0.25f * 60.0f / 720.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " in move state " << c.moveState);
        ASSERT_EQ(static_cast<const CharacterData*>(character(c.name))->getForcedLocomotion(), std::string(c.name) == "warden");
        MovingArcher a(character(c.name));
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        const AnimationLayer* walk = model->mixer() != nullptr ? model->mixer()->findLayer(1) : nullptr;
        ASSERT_NE(walk, nullptr);
        a.frames(1, 0.05f);
        // A slow step: 3 units in 50 ms, a twelfth of the row's own speed.
        a.hero.moveState = c.moveState;
        a.hero.setPosition(903, 900, 0);
        a.frames(1, 0.05f);
        EXPECT_NEAR(walk->weight, c.weight, 1e-4f);
    }
}

// The owner player's special: charged, the archer stands in its special idle (29); each use it sees plays
// the use's pose (30) once, and a use that carried a direction turns the archer's aim that way while the
// special idle has weight. The second model the gadget brings follows the archer's own named node.
TEST_F(CharacterMotionData, TheOwnersSpecialPosesTheCharacterAndItsSecondModelFollows) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    const int64_t posesBefore = CharacterModel::secondModelPosesMade();
    float time = 0.0f;
    for (int frame = 0; frame < 5; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ClientBattleState& state = *mode.battleState;
    ClientCharacterObject* archer = nullptr;
    for (const auto& object : state.currentSet->objects) {
        auto* candidate = asCharacter(object.get());
        auto* visual = candidate != nullptr ? dynamic_cast<CharacterVisual*>(candidate->getVisual()) : nullptr;
        if (visual != nullptr && visual->characterModel() != nullptr && visual->characterModel()->secondNode != nullptr) {
            archer = candidate;
            break;
        }
    }
    ASSERT_NE(archer, nullptr) << "the sample archer's player carries a gadget";
    auto* visual = dynamic_cast<CharacterVisual*>(archer->getVisual());
    CharacterModel* model = visual->characterModel();
    ASSERT_NE(model->mixer()->findLayer(29), nullptr);
    const AnimationLayer* use = model->mixer()->findLayer(30);
    ASSERT_NE(use, nullptr);
    EXPECT_GT(CharacterModel::secondModelPosesMade(), posesBefore) << "the battle's frames posed the second model";

    // The second model's "upper" takes the archer's posed "upper".
    ASSERT_TRUE(model->finishPose());
    EXPECT_GT(model->followWithSecondModel(), 0);
    Skeleton* own = const_cast<AssembledModel*>(model->model())->skeleton.get();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(model->secondNode->skeleton, nullptr);
    const SkeletonNode* followed = model->secondNode->skeleton->findNode("upper");
    const SkeletonNode* leader = own->findNode("upper");
    ASSERT_NE(followed, nullptr);
    ASSERT_NE(leader, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(followed->worldMatrix.m[i], leader->worldMatrix.m[i]) << i;

    // Standing with the special charged, then with its gadget cooling down.
    BattlePlayerEntry* owner = state.player(archer->ownerIndex);
    ASSERT_NE(owner, nullptr);
    archer->moveState = 0;
    archer->stunned = archer->specialMove = false;
    for (ClientAbilitySlot& slot : archer->abilitySlots) slot.valueA = 0; // no attack runs
    owner->gadgetUses = 2;
    owner->gadgetActive = owner->itemCooling = false;
    model->stateHoldTime = 0.0f;
    for (int i = 0; i < 3; ++i) visual->update(*archer, 0.05f);
    EXPECT_EQ(model->stateAnimation, 29u);
    owner->itemCooling = true;
    visual->update(*archer, 0.05f);
    EXPECT_EQ(model->stateAnimation, 0u) << "not charged while it cools down";
    owner->itemCooling = false;
    visual->update(*archer, 0.05f);
    ASSERT_EQ(model->stateAnimation, 29u);

    // A use that carried the direction 180: the target angle is 270 and the special idle turns the aim.
    const int64_t shown = model->specialUsesShown;
    owner->specialCounter += 1;
    owner->specialDirection = 180;
    visual->update(*archer, 0.05f);
    EXPECT_EQ(model->specialUsesShown, shown + 1);
    EXPECT_EQ(model->seenSpecialCount, owner->specialCounter);
    EXPECT_FLOAT_EQ(visual->shown.targetAngle, 270.0f);
    EXPECT_EQ(model->specialAnimation, 29);
    EXPECT_EQ(model->specialEndState, 29);
    visual->update(*archer, 0.05f);
    EXPECT_EQ(model->specialUsesShown, shown + 1) << "a use is acted on once";
    EXPECT_GT(use->weight, 0.0f);
    // A use without a direction plays the pose and leaves the aim alone.
    owner->specialDirection = -1;
    model->specialAnimation = model->specialEndState = -1;
    owner->specialCounter += 2;
    visual->update(*archer, 0.05f);
    EXPECT_EQ(model->specialUsesShown, shown + 2);
    EXPECT_EQ(model->specialAnimation, -1);
    mode.leave();
}

// The state animation of a special move starts where the move's action stands: half a second into the
// move, the walk (the state of a move with a dashing main attack) starts half way through its second.
TEST_F(CharacterMotionData, ASpecialMovesStateAnimationStartsAtTheActionsTime) {
    const struct {
        int32_t startLife, lifeTicks;
        float fromFrame, toFrame;
    } cases[] = {{20, 20, 0.0f, 4.0f}, {10, 20, 12.0f, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action of " << (c.lifeTicks - c.startLife) * 50 << " ms");
        ObjectRow row; // outlives the character that reads it
        row.abilities[0].globalId = 20000077;
        row.abilities[0].type = 2; // a dashing main attack
        MovingArcher a(character("archer"));
        ASSERT_NE(a.visual, nullptr);
        CharacterModel* model = a.visual->characterModel();
        ASSERT_NE(model, nullptr);
        const AnimationLayer* walk = model->mixer()->findLayer(2);
        ASSERT_NE(walk, nullptr);
        a.frames(1, 0.05f);
        ASSERT_EQ(model->stateAnimation, 0u);
        a.hero.objectRow = &row;
        a.hero.specialMove = true;
        a.hero.specialMoveStartLife = c.startLife;
        a.hero.lifeTicks = c.lifeTicks;
        a.frames(1, 0.05f);
        ASSERT_TRUE(model->finishPose());
        EXPECT_EQ(model->stateAnimation, 2u);
        EXPECT_GE(walk->currentFrame - walk->startFrame, c.fromFrame);
        EXPECT_LE(walk->currentFrame - walk->startFrame, c.toFrame);
    }
}

// The own player's gadget input carries its direction: the own character's facing, as its entry's
// special direction.
TEST_F(CharacterMotionData, TheOwnGadgetInputLeavesItsDirectionWithThePlayer) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300, 0));
    float time = 0.0f;
    ClientCharacterObject* own = nullptr;
    for (int frame = 0; frame < 100 && own == nullptr; ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
        own = mode.battleState->getLocalCharacter();
    }
    ASSERT_NE(own, nullptr);
    BattlePlayerEntry* entry = mode.battleState->player(mode.battleState->getLocalPlayerIndex());
    ASSERT_NE(entry, nullptr);
    for (const int32_t facing : {0, 90, 200, 315}) {
        own->facing = facing;
        ASSERT_TRUE(mode.queueDirectionInput());
        EXPECT_NEAR(entry->specialDirection, facing, 1) << facing;
    }
    mode.leave();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The archer's skin names an ammunition effect and its idle animation row asks for it (AnimationFlags bit
// 8): the effect is held, once, while the archer stands with its main attack full, and goes as the charge
// falls short or the animation shown does not ask for it.
TEST_F(CharacterMotionData, TheSkinsAmmunitionEffectIsHeldWhileTheIdleAnimationAsksAndTheAttackIsFull) {
    AbilityRowInfo main;
    main.globalId = 78;
    main.uses = 3;
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->currentAnimation(), 0);
    ASSERT_EQ(model->animationFlags() & CharacterModel::kAmmunitionAnimationFlag, CharacterModel::kAmmunitionAnimationFlag)
        << "the sample's idle row carries the flag";
    ClientAbilitySlot slot(&main);
    a.hero.abilitySlots.push_back(slot);
    const struct {
        const char* what;
        int32_t charge;
        bool flagged;
        bool held;
        int32_t started;
    } steps[] = {
        {"full: the effect starts", 3000, true, true, 1},
        {"still full: it is kept, not started again", 3000, true, true, 0},
        {"one use spent", 2000, true, false, 0},
        {"a part of a use short", 2999, true, false, 0},
        {"full again", 3000, true, true, 1},
        {"full, but the animation does not ask for it", 3000, false, false, 0},
        {"asked again", 3000, true, true, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        a.hero.abilitySlots[0].charge = step.charge;
        model->animationRowFlags[0] = step.flagged ? CharacterModel::kAmmunitionAnimationFlag : 0;
        const int32_t before = CharacterVisual::activity().ammunitionHeldEffects;
        a.frames(1, 0.05f);
        EXPECT_EQ(a.visual->statusActive(CharacterVisual::kAmmunitionSlot), step.held);
        EXPECT_EQ(CharacterVisual::activity().ammunitionHeldEffects - before, step.started);
    }
}

// A tower row with an ammunition display (category 4): each use its main attack spends starts the loading
// pose again (the loaded pose takes over at once while the loading one shows, else it comes in from its
// start), and the rest of the frame plays 50 ms for every stored use (nothing with none). Other rows, and
// a tower without the display, keep the frame's own step.
TEST_F(CharacterMotionData, ATowersAmmunitionPacesItsFrameAndRestartsItsLoadingPose) {
    CharacterData* tower = character("tower");
    ASSERT_NE(tower, nullptr);
    ASSERT_TRUE(tower->getAmmoDisplay()) << "the sample's tower shows its ammunition";
    AbilityRowInfo main;
    main.globalId = 78;
    main.uses = 3;
    MovingArcher a(character("archer"));
    ASSERT_NE(a.visual, nullptr);
    CharacterModel* model = a.visual->characterModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mixer(), nullptr);
    model->addAnimation(findInTable24(String("idle"), nullptr), 11);
    model->addAnimation(findInTable24(String("attack"), nullptr), 12);
    AnimationLayer* loading = model->mixer()->findLayer(11);
    AnimationLayer* loaded = model->mixer()->findLayer(12);
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loaded, nullptr);
    ObjectRow row;
    row.kind = 4;
    a.hero.objectRow = &row;
    a.hero.abilitySlots.push_back(ClientAbilitySlot(&main));
    model->characterRow = tower;

    const struct {
        const char* what;
        int32_t charge;
        float loadingWeight;
        float step;
        bool posed;
        int32_t current; // the mixer's current animation after it (-1: as it was)
    } steps[] = {
        {"the first frame: the loaded pose is queued", 3000, 0.0f, 0.15f, true, -1},
        {"nothing spent", 3000, 0.0f, 0.15f, false, -1},
        {"a use spent while the loading pose shows", 2000, 1.0f, 0.10f, true, 12},
        {"a part of a use back", 2500, 1.0f, 0.10f, false, -1},
        {"the last use spent", 400, 0.0f, 0.0f, true, -1},
        {"reloading", 1000, 0.0f, 0.05f, false, -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        a.hero.abilitySlots[0].charge = step.charge;
        loading->setWeight(step.loadingWeight);
        loading->currentFrame = loading->startFrame + 5.0f;
        const int32_t currentBefore = model->currentAnimation();
        const int64_t before = CharacterModel::ammunitionPosesMade();
        EXPECT_NEAR(model->showAmmunition(a.hero, 0.033f), step.step, 1e-6f);
        EXPECT_EQ(CharacterModel::ammunitionPosesMade() - before, step.posed ? 1 : 0);
        EXPECT_FLOAT_EQ(loading->currentFrame, step.posed ? loading->startFrame : loading->startFrame + 5.0f);
        EXPECT_EQ(model->currentAnimation(), step.current >= 0 ? step.current : currentBefore);
    }
    EXPECT_EQ(model->lastAmmo, 1);
    // Without the display, or for another category, the frame keeps its step and nothing restarts.
    for (const bool display : {false, true}) {
        row.kind = display ? 0 : 4;
        model->characterRow = display ? tower : character("archer");
        const int64_t before = CharacterModel::ammunitionPosesMade();
        a.hero.abilitySlots[0].charge = 0;
        EXPECT_FLOAT_EQ(model->showAmmunition(a.hero, 0.033f), 0.033f);
        EXPECT_EQ(CharacterModel::ammunitionPosesMade(), before);
    }
}

} // namespace
} // namespace ql::test
