#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../battle/BattleTestSupport.h"
#include "battle/ObjectRow.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleAim.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/BattleRandom.h"
#include "net/BattleInputSender.h"
#include "port/device/Haptic.h"

namespace ql::test {
namespace {

// A guided battle's super must pass near the step's point: the aim's tenths 2 to 9 of (reach + 200) are
// tried against a 600-unit circle, and a wall between the shooter and the point refuses it outright. The
// arena is 10 x 10 tiles with a wall block over tiles (5..6, 2..7); the shooter stands at (1200, 1500).
TEST(GuideAimTest, ASuperIsAcceptedOnlyWhenItsAimPassesNearTheStepsPoint) {
    TileKindSet kinds = testKinds();
    TileMap map;
    ASSERT_TRUE(map.load(kinds,
                         "..........\n..........\n.....##...\n.....##...\n.....##...\n.....##...\n"
                         ".....##...\n.....##...\n..........\n..........\n",
                         {}, 0));
    struct Case {
        const char* what;
        int32_t point[2]; // the step's aim point (negative: none)
        int32_t to[2];
        int32_t rangeUnits;
        bool accepted;
    };
    const Case cases[] = {
        {"aimed at the point, long enough", {1200, 2700}, {1200, 2000}, 10, true},
        {"aimed away from it", {1200, 2700}, {1200, 1000}, 10, false},
        {"aimed at it but reaching only half way", {1200, 2700}, {1200, 2000}, 1, false},
        {"aimed past it sideways", {1200, 2700}, {2000, 1500}, 10, false},
        {"the point lies behind the wall", {2700, 1500}, {2700, 1500}, 20, false},
        {"a zero-length aim counts from the shooter itself", {1200, 1900}, {1200, 1500}, 10, true},
        {"a step without a point takes any aim", {-1, -1}, {1200, 1000}, 1, true},
    };
    for (const Case& c : cases) {
        GuideStep step;
        step.endKind = 3;
        step.aimPoint[0] = c.point[0];
        step.aimPoint[1] = c.point[1];
        BattleGuide guide(std::vector<GuideStep>{step});
        guide.arenaMap = &map;
        EXPECT_EQ(guide.acceptsAim(1200, 1500, c.to[0], c.to[1], c.rangeUnits), c.accepted) << c.what;
    }
    // Once every step is done the guide takes any aim, and a refused aim shows no hint any more.
    BattleGuide done(std::vector<GuideStep>{});
    done.arenaMap = &map;
    EXPECT_TRUE(done.acceptsAim(1200, 1500, 2700, 1500, 1));
    int32_t sounds = 0, texts = 0;
    done.host.playSound = [&](const String&) { ++sounds; };
    done.host.showFloatingText = [&](const String&) { ++texts; };
    EXPECT_FALSE(done.showHint());
    GuideStep step;
    step.aimPoint[0] = 2700;
    step.aimPoint[1] = 1500;
    BattleGuide guide(std::vector<GuideStep>{step});
    guide.host = done.host;
    EXPECT_TRUE(guide.showHint());
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(texts, 1);
}

// The manager's shots from the own character of a device battle: what goes out, what is refused and what
// waits queued until the slot is ready again.
class ManagerFiringTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        float time = 0.0f;
        for (int i = 0; i < 20; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        own = state->getLocalCharacter();
        ASSERT_NE(own, nullptr);
        ASSERT_FALSE(own->abilitySlots.empty());
        ASSERT_NE(own->abilitySlots[0].row, nullptr);
        ASSERT_FALSE(AimRules::fromRow(own->abilitySlots[0].row).directional) << "the sample's main attack is straight";
        manager->controlsEnabled = true;
        ready(true);
    }
    void ready(bool isReady) {
        ClientAbilitySlot& slot = own->abilitySlots[0];
        slot.valueA = 0;
        slot.valueB = isReady ? 0 : 5; // cooling down
        slot.charge = 1000;
    }
    const BattleInput& lastSent() const { return mode.inputSender->pendingList().back(); }

    ClientCharacterObject* own = nullptr;
};

TEST_F(ManagerFiringTest, AShotGoesOutIsRefusedOrWaitsQueued) {
    struct Case {
        const char* what;
        bool blocked, isReady, queue;
        bool sent, queued;
    };
    const Case cases[] = {
        {"a ready attack goes out", false, true, true, true, false},
        {"blocked input sends and queues nothing", true, true, true, false, false},
        {"a cooling attack is refused and queued", false, false, true, false, true},
        {"refused without the queue: nothing waits", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        manager->queuedAttack = nullptr;
        state->ownCharacter.aimFacing = -1;
        manager->inputBlocked = c.blocked;
        ready(c.isReady);
        const int32_t before = manager->shotsSent;
        const int32_t x = own->x + 700, y = own->y - 200;
        const bool sent = c.queue ? manager->fireOrQueueAttack(own, 0, x, y, false, 0)
                                  : manager->fireAttack(own, 0, x, y, false, 0);
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(manager->shotsSent - before, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(manager->queuedAttack != nullptr, c.queued) << c.what;
        if (!c.sent) {
            EXPECT_EQ(state->ownCharacter.aimFacing, -1) << c.what << ": a refused shot predicts nothing";
        }
        if (c.queued) {
            EXPECT_EQ(manager->queuedTarget[0], x) << c.what;
            EXPECT_FLOAT_EQ(manager->queuedTimer, ClientBattleManager::kQueuedAttackSeconds) << c.what;
        }
        if (c.sent) {
            // The own character turns toward the shot at once.
            EXPECT_EQ(state->ownCharacter.aimFacing, fixedAtan2(700, -200)) << c.what;
            // A straight aimed shot names the way from the character.
            EXPECT_EQ(lastSent().kind, 0) << c.what;
            EXPECT_FALSE(lastSent().flagB) << c.what;
            EXPECT_EQ(lastSent().x, 700) << c.what;
            EXPECT_EQ(lastSent().y, -200) << c.what;
        }
    }
    manager->inputBlocked = false;
    // An auto-aimed shot names the place and the object aimed at.
    ready(true);
    ASSERT_TRUE(manager->fireAttack(own, 0, 2500, 3100, true, 1000007));
    EXPECT_TRUE(lastSent().flagA);
    EXPECT_TRUE(lastSent().flagB);
    EXPECT_EQ(lastSent().x, 2500);
    EXPECT_TRUE(lastSent().hasRow);
    EXPECT_EQ(lastSent().row, 1000007);
}

TEST_F(ManagerFiringTest, AQueuedShotIsRetriedUntilReadyAndDroppedWhenItsTimeRunsOut) {
    ready(false);
    EXPECT_FALSE(manager->fireOrQueueAttack(own, 0, own->x + 500, own->y, false, 0));
    const int32_t before = manager->shotsSent;
    manager->updateQueuedAttacks(own, 0.1f); // still cooling: it waits
    EXPECT_EQ(manager->shotsSent, before);
    EXPECT_NE(manager->queuedAttack, nullptr);
    ready(true);
    manager->updateQueuedAttacks(own, 0.1f);
    EXPECT_EQ(manager->shotsSent, before + 1);
    EXPECT_EQ(manager->queuedShotsFired, 1);
    EXPECT_EQ(manager->queuedAttack, nullptr);
    EXPECT_EQ(lastSent().x, 500);

    // Too late: the press is forgotten, even once the slot is ready.
    ready(false);
    EXPECT_FALSE(manager->fireOrQueueAttack(own, 0, own->x + 500, own->y, false, 0));
    manager->updateQueuedAttacks(own, 0.31f);
    EXPECT_EQ(manager->queuedAttack, nullptr);
    ready(true);
    manager->updateQueuedAttacks(own, 0.01f);
    EXPECT_EQ(manager->shotsSent, before + 1);

    // A busy character drops what waits.
    ready(false);
    EXPECT_FALSE(manager->fireOrQueueAttack(own, 0, own->x + 500, own->y, false, 0));
    own->busy = true;
    manager->updateQueuedAttacks(own, 0.01f);
    EXPECT_EQ(manager->queuedAttack, nullptr);
    own->busy = false;
}

TEST_F(ManagerFiringTest, HeldInputStopsTheAimAndItsContinuousFire) {
    // The screen holding input: not even the repeat timer runs.
    manager->fireRepeatTimer = 0.2f;
    manager->battleScreen->holdsInput = true;
    manager->updateAiming(0.1f);
    EXPECT_FLOAT_EQ(manager->fireRepeatTimer, 0.2f);
    // Nor is anything auto-aimed at.
    manager->updateAutoAimTarget(0.05f);
    EXPECT_EQ(manager->autoAimTargetId, 0);
    EXPECT_FLOAT_EQ(manager->autoAimRingAlpha, -1.0f);
    manager->battleScreen->holdsInput = false;
    // Blocked input: the timer runs, nothing else.
    manager->inputBlocked = true;
    manager->updateAiming(0.1f);
    EXPECT_FLOAT_EQ(manager->fireRepeatTimer, 0.1f);
    manager->inputBlocked = false;
}

TEST_F(ManagerFiringTest, AnAimDraggedBackIntoTheDeadZoneIsCalledOff) {
    HapticLog::instance().clear();
    BattleControls& controls = manager->controls;
    controls.aimingActive = true;
    controls.superTouch = false;
    controls.attackArmed = true;
    controls.deadZoneRadius = 20.0f;
    controls.joystickOrigin[0] = 500.0f;
    controls.joystickOrigin[1] = 400.0f;
    controls.joystickPoint[0] = 600.0f;
    controls.joystickPoint[1] = 400.0f;
    manager->updateAiming(0.05f);
    ASSERT_TRUE(manager->aimIndicators.aimShown);
    EXPECT_TRUE(controls.attackArmed);
    EXPECT_EQ(manager->aimsCalledOff, 0);
    controls.joystickPoint[0] = 505.0f; // back inside the dead zone
    manager->updateAiming(0.05f);
    EXPECT_FALSE(manager->aimIndicators.aimShown);
    EXPECT_FALSE(controls.attackArmed);
    EXPECT_EQ(manager->aimsCalledOff, 1);
    const std::vector<std::string> haptics = HapticLog::instance().entries();
    EXPECT_NE(std::find(haptics.begin(), haptics.end(), "selection"), haptics.end());
    // Staying inside calls off nothing more.
    manager->updateAiming(0.05f);
    EXPECT_EQ(manager->aimsCalledOff, 1);
    controls.aimingActive = false;
}

// A linked own object aims with the attack of the character linked to it, ready whatever its own slots say.
TEST_F(ManagerFiringTest, ALinkedObjectAimsWithItsPartnersAttack) {
    ClientCharacterObject* partner = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c != own && c->rowKind() == 0 && c->objectRow != nullptr &&
            c->objectRow->abilities[0].present()) {
            partner = c;
            break;
        }
    }
    ASSERT_NE(partner, nullptr);
    BattleControls& controls = manager->controls;
    controls.aimingActive = true;
    controls.superTouch = false;
    controls.deadZoneRadius = 20.0f;
    controls.joystickOrigin[0] = 500.0f;
    controls.joystickOrigin[1] = 400.0f;
    controls.joystickPoint[0] = 600.0f;
    controls.joystickPoint[1] = 400.0f;
    ready(false); // the own slot is cooling down
    manager->updateAiming(0.05f);
    EXPECT_EQ(manager->partnerAimFrames, 0);
    EXPECT_EQ(manager->aimIndicators.stripTint.add[0], 160) << "the own attack is not ready: red";

    own->linked = true;
    partner->linked = true;
    partner->linkValue = own->id;
    manager->updateAiming(0.05f);
    EXPECT_EQ(manager->partnerAimFrames, 1);
    EXPECT_EQ(manager->aimIndicators.stripTint.add[0], 0) << "the partner's attack is always ready";
    EXPECT_FLOAT_EQ(manager->aimIndicators.stripTint.alpha, 1.0f);
    // Outside the goal modes a linked object's tap aims straight ahead along its facing.
    ASSERT_NE(state->gameMode, 5);
    ASSERT_NE(state->gameMode, 16);
    ASSERT_NE(state->gameMode, 22);
    own->facing = 90;
    manager->updateAutoAimTarget(0.05f);
    EXPECT_EQ(manager->autoAim.target.x, own->x);
    EXPECT_EQ(manager->autoAim.target.y, own->y + 1024);
    EXPECT_EQ(manager->autoAimTargetId, 0);
    EXPECT_FLOAT_EQ(manager->autoAimRingAlpha, AutoAim::kRingAlpha);
    own->linked = partner->linked = false;
    partner->linkValue = -1;
    controls.aimingActive = false;
}

} // namespace
} // namespace ql::test
