#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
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
#include "battle_view/view/CharacterVisual.h"
#include "core/BattleRandom.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table20Data.h"
#include "data/DataTables.h"
#include "net/BattleInputSender.h"
#include "port/device/Haptic.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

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
        manager->idleTime = 5.0f;
        ready(c.isReady);
        const int32_t before = manager->shotsSent;
        const int32_t x = own->x + 700, y = own->y - 200;
        const bool sent = c.queue ? manager->fireOrQueueAttack(own, 0, x, y, false, 0)
                                  : manager->fireAttack(own, 0, x, y, false, 0);
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(manager->shotsSent - before, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(manager->queuedAttack != nullptr, c.queued) << c.what;
        EXPECT_FLOAT_EQ(manager->idleTime, c.sent ? 0.0f : 5.0f) << c.what << ": only a shot that goes out is play";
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

// A linked object attacks through the character it is linked to even while its own slot is not ready;
// under the sample's game setting a burst of its current attack row that stores uses waits for the use.
TEST_F(ManagerFiringTest, ALinkedObjectsBurstWaitsForItsOwnUseUnderTheGameSetting) {
    DataTable09* settings = DataTable09::getRegistered();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->getSettingBool(String(ClientBattleManager::kLinkedBurstWaitsSetting)))
        << "the sample settings switch the rule on";
    ClientAbilitySlot& slot = own->abilitySlots[0];
    const AbilityRowInfo* sampleRow = slot.row;
    AbilityRowInfo current = *sampleRow;
    slot.row = &current;
    struct Case {
        const char* what;
        bool linked, slotReady;
        int32_t uses, shots;
        bool sent, refusedAsBurst;
    };
    const Case cases[] = {
        {"a linked burst that stores uses waits", true, false, 3, 3, false, true},
        {"two shots a use are a burst", true, false, 1, 2, false, true},
        {"a single shot goes through the link", true, false, 3, 1, true, false},
        {"an attack without stored uses goes through the link", true, false, 0, 3, true, false},
        {"a ready slot fires whatever its row", true, true, 3, 3, true, false},
        {"unlinked, a slot that is not ready is refused as ever", false, false, 3, 1, false, false},
    };
    for (const Case& c : cases) {
        own->linked = c.linked;
        current.uses = c.uses;
        current.shots = c.shots;
        ready(c.slotReady);
        const int32_t shotsBefore = manager->shotsSent, burstsBefore = manager->linkedBurstsRefused;
        EXPECT_EQ(manager->fireAttack(own, 0, own->x + 600, own->y, false, 0), c.sent) << c.what;
        EXPECT_EQ(manager->shotsSent - shotsBefore, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(manager->linkedBurstsRefused - burstsBefore, c.refusedAsBurst ? 1 : 0) << c.what;
    }
    // With the setting off the burst goes through the link.
    current.uses = current.shots = 3;
    EXPECT_TRUE(ClientBattleManager::linkedAttackWaitsForUse(*own, true));
    EXPECT_FALSE(ClientBattleManager::linkedAttackWaitsForUse(*own, false));
    own->linked = false;
    slot.row = sampleRow;
    ready(true);
}

// A refused shot of a slot without a full use turns the character back from the target to the way it
// heads; a slot that only cools down keeps its aim.
// In a guided battle a super that does not aim near the step's point is not sent: the guide's hint shows
// and the shot counts as handled. A snapshot's range bonus beyond any reach is taken as it comes.
TEST_F(ManagerFiringTest, AGuidedSuperAimedAwayFromTheStepsPointShowsTheHintInstead) {
    ASSERT_NE(mode.decodeRows(), nullptr);
    const ObjectRow* knight = mode.decodeRows()->fromData(DataTables::findInTable(String("knight"), 16, nullptr));
    ASSERT_NE(knight, nullptr);
    ASSERT_TRUE(knight->abilities[1].present());
    const ObjectRow* savedObjectRow = own->objectRow;
    const std::vector<ClientAbilitySlot> savedSlots = own->abilitySlots;
    own->objectRow = knight;
    own->abilitySlots = {ClientAbilitySlot(&knight->abilities[0]), ClientAbilitySlot(&knight->abilities[1])};
    ASSERT_EQ(ClientBattleManager::superSlotIndex(*own), 1);
    const TileMap* arena = mode.arenaMap();
    ASSERT_NE(arena, nullptr);
    // The step's point 600 units from the character, along a way that no wall blocks.
    const int32_t ways[4][2] = {{600, 0}, {-600, 0}, {0, 600}, {0, -600}};
    const int32_t* way = nullptr;
    for (const auto& w : ways) {
        if (arena->isLineClear(own->x, own->y, own->x + w[0], own->y + w[1])) {
            way = w;
            break;
        }
    }
    ASSERT_NE(way, nullptr) << "the sample arena leaves the character a clear way";
    GuideStep step;
    step.endKind = 3;
    step.opensAttack = step.opensSuper = true;
    step.aimPoint[0] = own->x + way[0];
    step.aimPoint[1] = own->y + way[1];
    manager->battleGuide = std::make_unique<BattleGuide>(std::vector<GuideStep>{step});
    int32_t sounds = 0, texts = 0;
    manager->battleGuide->host.playSound = [&](const String&) { ++sounds; };
    manager->battleGuide->host.showFloatingText = [&](const String&) { ++texts; };
    manager->battleGuide->update(own, 0.0f);
    ASSERT_TRUE(manager->battleGuide->isSuperOpen());
    const int32_t savedType = state->battleType;
    state->battleType = 5;
    auto* entry = const_cast<BattlePlayerEntry*>(state->player(own->ownerIndex));
    ASSERT_NE(entry, nullptr);
    const int32_t savedBonus = entry->rangeBonus;
    struct Case {
        const char* what;
        int32_t towardX, towardY; // the aim from the character
        int32_t rangeBonus;
        bool sent, hint;
    };
    // The super that goes out ends the step (it waits for the super), so it comes last.
    const Case cases[] = {
        {"aimed the other way: the hint instead", -way[0], -way[1], 0, false, true},
        {"the largest bonus a snapshot can carry: refused, nothing overflows", -way[0], -way[1],
         std::numeric_limits<int32_t>::max(), false, true},
        {"aimed at the step's point: the super goes out", way[0], way[1], 0, true, false},
    };
    for (const Case& c : cases) {
        entry->rangeBonus = c.rangeBonus;
        own->abilitySlots[1].valueA = own->abilitySlots[1].valueB = 0;
        own->abilitySlots[1].charge = 1000;
        const int32_t shotsBefore = manager->shotsSent, soundsBefore = sounds, textsBefore = texts;
        EXPECT_TRUE(manager->fireAttack(own, 1, own->x + c.towardX, own->y + c.towardY, false, 0)) << c.what;
        EXPECT_EQ(manager->shotsSent - shotsBefore, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(sounds - soundsBefore, c.hint ? 1 : 0) << c.what;
        EXPECT_EQ(texts - textsBefore, c.hint ? 1 : 0) << c.what;
        if (c.sent) {
            EXPECT_EQ(lastSent().kind, 1) << c.what;
        }
    }
    entry->rangeBonus = savedBonus;
    state->battleType = savedType;
    manager->battleGuide.reset();
    own->objectRow = savedObjectRow;
    own->abilitySlots = savedSlots;
}

TEST_F(ManagerFiringTest, ARefusedShotWithoutAFullUseTurnsBackToTheHeading) {
    struct Case {
        const char* what;
        int32_t charge;
        bool turnsBack;
    };
    const Case cases[] = {
        {"cooling with a full use: keeps its aim", 1000, false},
        {"less than a full use", 400, true},
        {"no use at all", 0, true},
    };
    for (const Case& c : cases) {
        manager->queuedAttack = nullptr;
        ready(false);
        own->abilitySlots[0].charge = c.charge;
        own->facing = 30;
        own->aimFacing = 200;
        const int32_t before = manager->facingTurnBacks;
        EXPECT_FALSE(manager->fireOrQueueAttack(own, 0, own->x + 500, own->y, false, 0)) << c.what;
        EXPECT_EQ(manager->facingTurnBacks - before, c.turnsBack ? 1 : 0) << c.what;
        EXPECT_EQ(own->aimFacing, c.turnsBack ? 30 : 200) << c.what;
        EXPECT_NE(manager->queuedAttack, nullptr) << c.what << ": the shot still waits queued";
    }
    ready(true);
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

// A refused attack of kind 12 switches the main slot to the one of its two linked rows (Text3, Text4) that the
// slot does not hold: the main slot shows it while the switch is pending, the switching attack is tried
// again auto-aimed, and after half a second (or once the snapshots hold the switched row) the slot shows
// its own row again. The own character plays the knight here, its super made a switching attack whose
// linked rows are the knight's shot and its long charge.
TEST_F(ManagerFiringTest, ARefusedSwitchingAttackShowsTheOtherLinkedAttackInTheMainSlotForAMoment) {
    ASSERT_NE(mode.decodeRows(), nullptr);
    const ObjectRow* knight = mode.decodeRows()->fromData(DataTables::findInTable(String("knight"), 16, nullptr));
    ASSERT_NE(knight, nullptr);
    ASSERT_TRUE(knight->abilities[1].present());
    const ObjectRow* savedObjectRow = own->objectRow;
    const std::vector<ClientAbilitySlot> savedSlots = own->abilitySlots;
    own->objectRow = knight;
    own->abilitySlots = {ClientAbilitySlot(&knight->abilities[0]), ClientAbilitySlot(&knight->abilities[1])};
    ASSERT_EQ(ClientBattleManager::superSlotIndex(*own), 1);
    ClientAbilitySlot& superSlot = own->abilitySlots[1];
    const AbilityRowInfo* mainRow = own->abilitySlots[0].row;
    const AbilityRowInfo* superRow = superSlot.row;
    const auto* mainData = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalId(mainRow->globalId));
    ASSERT_NE(mainData, nullptr);
    const String mainName = mainData->getName();
    auto* holder = DataTables::findInTableAs<Table20Data>(String("piercing_volley"), 20, nullptr);
    auto* longCharge = DataTables::findInTableAs<Table20Data>(String("charge_long"), 20, nullptr);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(longCharge, nullptr);
    const String savedText3 = holder->text3, savedText4 = holder->text4;
    AbilityRowInfo switcher = *superRow;
    switcher.globalId = holder->getGlobalId();
    switcher.type = 12;
    superSlot.row = &switcher;
    const auto superReady = [&](bool isReady) {
        superSlot.valueA = 0;
        superSlot.valueB = isReady ? 0 : 5;
        superSlot.charge = 1000;
    };

    // Names that give no other row arm nothing, and nothing is queued either.
    struct Case {
        const char* what;
        const char* text3; // null: the main slot's row
        const char* text4;
        const char* chosen; // null: no switch
    };
    const Case cases[] = {
        {"the first name is the main slot's own row: the second is taken", nullptr, "charge_long", "charge_long"},
        {"the first name gives the other row", "charge_long", nullptr, "charge_long"},
        {"a row the character holds itself", "charge", nullptr, "charge"},
        {"a missing name and the main slot's row", "no_such_attack", nullptr, nullptr},
        {"no names", "", "", nullptr},
    };
    for (const Case& c : cases) {
        holder->text3 = String(c.text3 != nullptr ? c.text3 : mainName.c_str());
        holder->text4 = String(c.text4 != nullptr ? c.text4 : mainName.c_str());
        manager->switchAttack = nullptr;
        manager->queuedAttack = nullptr;
        own->abilitySlots[0].switched = false;
        superReady(false);
        const int32_t before = manager->switchesArmed;
        EXPECT_FALSE(manager->fireOrQueueAttack(own, 1, own->x + 500, own->y, false, 0)) << c.what;
        EXPECT_EQ(manager->queuedAttack, nullptr) << c.what << ": a switching attack is never queued";
        const bool armed = c.chosen != nullptr;
        EXPECT_EQ(manager->switchesArmed - before, armed ? 1 : 0) << c.what;
        EXPECT_EQ(own->abilitySlots[0].switched, armed) << c.what;
        if (armed) {
            ASSERT_NE(manager->switchAttack, nullptr) << c.what;
            EXPECT_EQ(manager->switchAttack->globalId, DataTables::findInTable(String(c.chosen), 20, nullptr)->getGlobalId())
                << c.what;
            EXPECT_FLOAT_EQ(manager->switchTimer, ClientBattleManager::kSwitchSeconds) << c.what;
        } else {
            EXPECT_EQ(manager->switchAttack, nullptr) << c.what;
        }
    }

    // Armed: the next frame tries the switching attack again and the main slot shows the long charge.
    holder->text3 = mainName;
    holder->text4 = String("charge_long");
    superReady(false);
    ASSERT_FALSE(manager->fireOrQueueAttack(own, 1, own->x + 500, own->y, false, 0));
    const AbilityRowInfo* switched = manager->switchAttack;
    ASSERT_NE(switched, nullptr);
    EXPECT_EQ(switched->type, std::clamp(longCharge->kind, 0, 18));
    // A main shot refused meanwhile waits longer.
    ready(false);
    EXPECT_FALSE(manager->fireOrQueueAttack(own, 0, own->x + 500, own->y, false, 0));
    EXPECT_FLOAT_EQ(manager->queuedTimer, ClientBattleManager::kQueuedDuringSwitchSeconds);
    manager->queuedAttack = nullptr;
    manager->queuedTimer = 0.0f;
    superReady(true);
    const int32_t sentBefore = manager->switchShotsSent;
    manager->updateQueuedAttacks(own, 0.1f);
    EXPECT_EQ(manager->switchShotsSent, sentBefore + 1);
    EXPECT_EQ(lastSent().kind, 1) << "the switching attack is the super";
    EXPECT_TRUE(lastSent().flagA) << "auto-aimed";
    EXPECT_EQ(lastSent().x, 0);
    EXPECT_EQ(lastSent().y, 0);
    EXPECT_EQ(own->abilitySlots[0].row, switched);
    EXPECT_EQ(own->abilitySlots[0].previousRow, mainRow);
    EXPECT_TRUE(own->abilitySlots[0].switched);
    superReady(false);
    manager->updateQueuedAttacks(own, 0.3f);
    EXPECT_EQ(own->abilitySlots[0].row, switched) << "0.4 s: still switched";
    // Half a second: the slot shows its own row again.
    manager->updateQueuedAttacks(own, 0.11f);
    EXPECT_EQ(manager->switchAttack, nullptr);
    EXPECT_EQ(own->abilitySlots[0].row, mainRow);
    EXPECT_FALSE(own->abilitySlots[0].switched);

    // Once the snapshot's row of the main slot is the switched one, the switch is over at once.
    ASSERT_FALSE(manager->fireOrQueueAttack(own, 1, own->x + 500, own->y, false, 0));
    ASSERT_NE(manager->switchAttack, nullptr);
    own->abilitySlots[0].previousRow = manager->switchAttack;
    manager->updateQueuedAttacks(own, 0.01f);
    EXPECT_EQ(manager->switchAttack, nullptr);
    EXPECT_EQ(own->abilitySlots[0].row, own->abilitySlots[0].previousRow);
    EXPECT_FALSE(own->abilitySlots[0].switched);

    own->objectRow = savedObjectRow;
    own->abilitySlots = savedSlots;
    holder->text3 = savedText3;
    holder->text4 = savedText4;
}

// A tap fires the main attack at the auto-aim target; an attack that must be aimed is refused instead and
// the own character tells it in a red floating text.
TEST_F(ManagerFiringTest, ATapOnAnAttackThatMustBeAimedIsRefusedWithTheNoTargetText) {
    ASSERT_NE(ql::test::testPopupManager(), nullptr); // where the text floats up
    const AbilityRowInfo* sampleRow = own->abilitySlots[0].row;
    AbilityRowInfo mustAim = *sampleRow;
    mustAim.mustBeAimed = true;
    // The sample tower's bolt is such an attack, as its data rows say.
    const GameData* towerData = DataTables::findInTable(String("tower"), 16, nullptr);
    ASSERT_NE(towerData, nullptr);
    ASSERT_NE(mode.decodeRows(), nullptr);
    const ObjectRow* tower = mode.decodeRows()->fromData(towerData);
    ASSERT_NE(tower, nullptr);
    ASSERT_TRUE(tower->abilities[0].present());
    EXPECT_TRUE(tower->abilities[0].mustBeAimed);
    struct Case {
        const char* what;
        const AbilityRowInfo* row;
        bool sent;
    };
    const Case cases[] = {
        {"the sample's attack auto-aims", sampleRow, true},
        {"an attack that must be aimed", &mustAim, false},
        {"the tower's aimed bolt", &tower->abilities[0], false},
    };
    for (const Case& c : cases) {
        own->abilitySlots[0].row = c.row;
        ready(true);
        manager->superArmedFlag = false;
        const int32_t sentBefore = manager->shotsSent, refusedBefore = manager->autoAimRefusals;
        const int32_t textsBefore = CharacterVisual::activity().noTargetTexts;
        EXPECT_EQ(manager->fireAtAutoTarget(own), c.sent) << c.what;
        EXPECT_EQ(manager->shotsSent - sentBefore, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(manager->autoAimRefusals - refusedBefore, c.sent ? 0 : 1) << c.what;
        if (dynamic_cast<CharacterVisual*>(own->getVisual()) != nullptr) {
            EXPECT_EQ(CharacterVisual::activity().noTargetTexts - textsBefore, c.sent ? 0 : 1) << c.what;
        }
    }
    own->abilitySlots[0].row = sampleRow;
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

// A touch scheme that aims with the movement control (aimTouchId set) aims at the arena point under the
// movement finger, the drag running from the control's centre to the finger; without an object the aim
// point is that arena point too.
TEST_F(ManagerFiringTest, AnAimThatFollowsTheMovementControlAimsUnderItsFinger) {
    BattleControls& controls = manager->controls;
    controls.aimingActive = false;
    controls.superActive = false;
    controls.deadZoneRadius = 20.0f;
    controls.stickAnchor[0] = 300.0f;
    controls.stickAnchor[1] = 500.0f;
    controls.stickPosition[0] = 310.0f; // inside the dead zone
    controls.stickPosition[1] = 500.0f;
    const AimRules shot{.rangeUnits = 20};
    // The arena point under the finger as the manager takes it (the pixel itself when no view converts).
    const auto underFinger = [&]() {
        int32_t x = own->x + 1200, y = own->y + 300;
        manager->screenPointToLogic(controls.stickPosition[0], controls.stickPosition[1], x, y);
        controls.stickWorldPosition[0] = x;
        controls.stickWorldPosition[1] = y;
        return IntPoint{x, y};
    };
    manager->aimTouchId = 3;
    underFinger();
    manager->updateAiming(0.05f);
    EXPECT_FALSE(manager->aimIndicators.aimShown) << "a drag inside the dead zone aims nothing";
    EXPECT_EQ(manager->moveTouchAims, 0);

    controls.stickPosition[0] = 200.0f; // 100 pixels out
    const IntPoint target = underFinger();
    const IntPoint aimed = manager->aimTargetPoint(own, shot, 0, 0);
    EXPECT_EQ(aimed.x, target.x);
    EXPECT_EQ(aimed.y, target.y);
    manager->updateAiming(0.05f);
    EXPECT_TRUE(manager->aimIndicators.aimShown);
    EXPECT_EQ(manager->moveTouchAims, 1);
    // The straight main shot is carried out to its reach toward the point under the finger.
    const IntPoint landing = manager->aimIndicators.landingPoint;
    const int64_t tx = int64_t{target.x} - own->x, ty = int64_t{target.y} - own->y;
    const int64_t lx = int64_t{landing.x} - own->x, ly = int64_t{landing.y} - own->y;
    ASSERT_TRUE(tx != 0 || ty != 0);
    EXPECT_GT(tx * lx + ty * ly, 0);
    EXPECT_NEAR(static_cast<double>(tx * ly - ty * lx) / std::hypot(double(tx), double(ty)), 0.0, 2.0);

    // Without the movement-control aim the attack stick is read again; without an object the point under
    // the movement finger is the answer.
    manager->aimTouchId = -1;
    controls.joystickOrigin[0] = controls.joystickPoint[0] = 500.0f;
    controls.joystickOrigin[1] = controls.joystickPoint[1] = 400.0f;
    const IntPoint still = manager->aimTargetPoint(own, shot, 0, 0);
    EXPECT_EQ(still.x, own->x);
    EXPECT_EQ(still.y, own->y);
    const IntPoint none = manager->aimTargetPoint(nullptr, shot, 0, 0);
    EXPECT_EQ(none.x, controls.stickWorldPosition[0]);
    EXPECT_EQ(none.y, controls.stickWorldPosition[1]);
    manager->updateAiming(0.05f);
    EXPECT_FALSE(manager->aimIndicators.aimShown);
}

// A charging shot lands as far as its path reaches: its range, the player's range bonus in range units and
// only the charge's units below a whole range unit (the whole ones go to the stick's reach).
TEST_F(ManagerFiringTest, AChargingShotLandsWhereItsPathReaches) {
    AbilityRowInfo charging = *own->abilitySlots[0].row;
    charging.kind = 13;             // charges while aimed
    charging.aimsAtPoint = false;   // a straight shot, carried out to its full reach
    charging.rangeSubTiles = 8;
    const AbilityRowInfo* savedRow = own->abilitySlots[0].row;
    own->abilitySlots[0].row = &charging;
    const BattlePlayerEntry* entry = state->player(own->ownerIndex);
    ASSERT_NE(entry, nullptr);
    const int32_t rangeBonus = std::clamp(entry->rangeBonus, 0, 1000);
    BattleControls& controls = manager->controls;
    controls.superTouch = false;
    controls.deadZoneRadius = 20.0f;
    const struct {
        float chargeTime; // ticks of a 13-tick charge: 100 units each
        int32_t beyondRange;
    } cases[] = {{0.0f, 0}, {0.5f, 50}, {7.5f, 50}, {13.0f, 0}};
    for (const auto& c : cases) {
        // A fresh aim, the stick pulled well past its reach.
        controls.aimingActive = false;
        manager->updateAiming(0.05f);
        own->chargeTime = c.chargeTime;
        controls.aimingActive = true;
        controls.joystickOrigin[0] = 500.0f;
        controls.joystickOrigin[1] = 400.0f;
        controls.joystickPoint[0] = 900.0f;
        controls.joystickPoint[1] = 400.0f;
        manager->updateAiming(0.05f);
        ASSERT_TRUE(manager->aimIndicators.aimShown) << c.chargeTime;
        const IntPoint landing = manager->aimIndicators.landingPoint;
        const double reach = std::hypot(double(landing.x) - own->x, double(landing.y) - own->y);
        EXPECT_NEAR(reach, 800.0 + rangeBonus * 100 + c.beyondRange, 1.5) << "charged " << c.chargeTime;
    }
    controls.aimingActive = false;
    manager->updateAiming(0.05f);
    own->abilitySlots[0].row = savedRow;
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
    EXPECT_EQ(manager->ruledPartnerAims, 0);
    // Under rule 17 the linked object aims the rule's own bolt instead: a straight shot carried out to its
    // reach of 9 range units.
    const std::vector<int32_t> rule17{ClientBattleManager::kLinkedAttackRule};
    state->setActiveModifiers(&rule17);
    manager->updateAiming(0.05f);
    EXPECT_EQ(manager->ruledPartnerAims, 1);
    EXPECT_EQ(manager->aimIndicators.landingPoint.x - own->x, 900);
    EXPECT_EQ(manager->aimIndicators.landingPoint.y, own->y);
    const std::vector<int32_t> none;
    state->setActiveModifiers(&none);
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

// A tap fires at the auto-aim target, except that a row aimed along the movement fires where the object
// faces, whatever the target.
TEST_F(ManagerFiringTest, ATapFiresAtTheTargetOrWhereARowAimedAlongTheMovementFaces) {
    const auto* charge = dynamic_cast<const Table20Data*>(DataTables::findInTable(String("charge"), 20, nullptr));
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(charge->aimsAlongMovement());
    const AbilityRowInfo* mainRow = own->abilitySlots[0].row;
    AbilityRowInfo alongMovement = *mainRow;
    alongMovement.globalId = charge->getGlobalId();
    struct Case {
        const char* what;
        const AbilityRowInfo* row;
        int32_t facing;
        int32_t x, y; // the point sent, from the character
    };
    const Case cases[] = {
        {"an ordinary row: the target", mainRow, 0, 900, 400},
        {"along the movement, facing right", &alongMovement, 0, 1024, 0},
        {"along the movement, facing down", &alongMovement, 90, 0, 1024},
    };
    for (const Case& c : cases) {
        own->abilitySlots[0].row = c.row;
        own->facing = c.facing;
        manager->queuedAttack = nullptr;
        ready(true);
        manager->autoAim.target = {own->x + 900, own->y + 400};
        const int32_t facingBefore = manager->facingShots;
        ASSERT_TRUE(manager->fireAtAutoTarget(own)) << c.what;
        EXPECT_EQ(manager->facingShots - facingBefore, c.row == mainRow ? 0 : 1) << c.what;
        EXPECT_TRUE(lastSent().flagA) << c.what;
        EXPECT_EQ(lastSent().x, own->x + c.x) << c.what;
        EXPECT_EQ(lastSent().y, own->y + c.y) << c.what;
    }
    own->abilitySlots[0].row = mainRow;
}

// A fired row's attack animation lasts AnimLength / AnimRate ticks, both lowered by the player's slowdown
// per cent; a row scaled by its charge lasts longer with two uses or more.
TEST_F(ManagerFiringTest, AShotStartsItsCharactersTimedAttackAnimation) {
    const auto row = [](const char* name) {
        return dynamic_cast<const Table20Data*>(DataTables::findInTable(String(name), 20, nullptr));
    };
    ASSERT_NE(row("knight_shot"), nullptr);
    ASSERT_NE(row("charge"), nullptr);
    struct Case {
        const char* what;
        const Table20Data* ability;
        int32_t slowdown, charge, ticks;
        int32_t entryLength = 0, variantRate = 0, variantLength = 0;
    };
    const Case cases[] = {
        {"12 / 2", row("knight_shot"), -1, 1000, 6},
        {"slowed by 25 %: 9 / 2", row("knight_shot"), 25, 1000, 4},
        {"slowed by 100 %: none", row("knight_shot"), 100, 1000, 0},
        {"the charge row with one use", row("charge"), -1, 1000, 4},
        {"the charge row with three uses", row("charge"), -1, 3000, 12},
        {"a row with a rate but no length", row("volley"), -1, 1000, 0},
        {"a row without an animation", row("duelist_shot"), -1, 1000, 0},
        {"the character entry's length on a row with a rate: 10 / 2", row("volley"), -1, 1000, 5, 10},
        {"no row", nullptr, -1, 1000, 0},
        {"the character entry's length: 20 / 2", row("knight_shot"), -1, 1000, 10, 20},
        {"the entry's length slowed by 50 %: 10 / 1", row("knight_shot"), 50, 1000, 10, 20},
        {"the modifier's rate and length: 15 / 3", row("knight_shot"), -1, 1000, 5, 0, 3, 15},
        {"the modifier's values are not slowed: 15 / 3", row("knight_shot"), 50, 1000, 5, 20, 3, 15},
        {"a modifier without a rate keeps the row's", row("knight_shot"), -1, 1000, 6, 0, 0, 30},
        {"the modifier's values on a row without animation", row("duelist_shot"), -1, 1000, 4, 0, 2, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientBattleManager::attackAnimationTicks(c.ability, c.slowdown, c.charge, c.entryLength,
                                                            c.variantRate, c.variantLength),
                  c.ticks)
            << c.what;
    }
    // The archer's kind-2 entry gives its main attack a length; the knight has none.
    const auto character = [](const char* name) { return DataTables::findInTable(String(name), 16, nullptr); };
    EXPECT_EQ(ClientBattleManager::attackLengthEntryAmount(character("archer")), 10);
    EXPECT_EQ(ClientBattleManager::attackLengthEntryAmount(character("knight")), 0);
    EXPECT_EQ(ClientBattleManager::attackLengthEntryAmount(nullptr), 0);
    // A shot that goes out hands the animation to its character's visual, which lets it go once it ran.
    auto* visual = dynamic_cast<CharacterVisual*>(own->getVisual());
    ASSERT_NE(visual, nullptr);
    const AbilityRowInfo* mainRow = own->abilitySlots[0].row;
    AbilityRowInfo animated = *mainRow;
    animated.globalId = row("knight_shot")->getGlobalId();
    own->abilitySlots[0].row = &animated;
    ready(true);
    const int32_t before = manager->attackAnimationsSet;
    ASSERT_TRUE(manager->fireAttack(own, 0, own->x + 600, own->y, false, 0));
    EXPECT_EQ(manager->attackAnimationsSet, before + 1);
    EXPECT_TRUE(visual->pendingShotFlag);
    // The own archer's kind-2 entry gives the main attack its length: 10 / 2.
    ASSERT_NE(own->objectRow, nullptr);
    ASSERT_EQ(ClientBattleManager::attackLengthEntryAmount(own->objectRow->data), 10);
    EXPECT_EQ(visual->pendingShotValue, 5);
    EXPECT_FLOAT_EQ(visual->pendingShotDuration, 0.25f);
    EXPECT_EQ(visual->pendingShotRow, row("knight_shot"));
    visual->preUpdate(0.26f);
    EXPECT_FALSE(visual->pendingShotFlag) << "the animation ran out";
    // The player's modifier 140 gives the main attack its rate (second value) and length (first value).
    auto* entry = const_cast<BattlePlayerEntry*>(state->player(own->ownerIndex));
    ASSERT_NE(entry, nullptr);
    const auto stats = entry->stats;
    const auto secondStats = entry->secondStats;
    entry->stats.emplace_back(ClientBattleManager::kMainAnimationModifier, 16);
    entry->secondStats.emplace_back(ClientBattleManager::kMainAnimationModifier, 4);
    ready(true);
    ASSERT_TRUE(manager->fireAttack(own, 0, own->x + 600, own->y, false, 0));
    EXPECT_EQ(visual->pendingShotValue, 4);
    entry->stats = stats;
    entry->secondStats = secondStats;
    // A row without an animation clears it.
    animated.globalId = row("duelist_shot")->getGlobalId();
    visual->setPendingShot(true, 3, 150, nullptr);
    ready(true);
    ASSERT_TRUE(manager->fireAttack(own, 0, own->x + 600, own->y, false, 0));
    EXPECT_FALSE(visual->pendingShotFlag);
    EXPECT_EQ(visual->pendingShotValue, 0);
    own->abilitySlots[0].row = mainRow;
}

// In the goal modes a linked character's auto-aim goes to the middle of the map, 7/8 of the goal distance
// setting in from the end that the mode and its team give.
TEST_F(ManagerFiringTest, ALinkedCharacterAimsAtTheGoalOfModesFiveAndSixteen) {
    ASSERT_NE(manager->mode().arenaMap(), nullptr);
    const TileMap& map = *manager->mode().arenaMap();
    DataTable09* settings = DataTable09::getRegistered();
    ASSERT_NE(settings, nullptr);
    const int32_t d = settings->getIntSetting(String(ClientBattleManager::kGoalAimDistanceSetting), -1) * 7 / 8;
    ASSERT_GT(d, 0) << "the sample settings give the goal distance";
    const int32_t savedMode = state->gameMode;
    const int32_t savedTeam = own->team;
    struct Case {
        int32_t gameMode;
        int32_t team;
        bool nearEnd; // y = d, else the map's height - d
    };
    const Case cases[] = {{5, 0, true}, {5, 1, false}, {16, 0, false}, {16, 1, true}};
    own->linked = true;
    for (const Case& c : cases) {
        state->gameMode = c.gameMode;
        own->team = c.team;
        const int32_t before = manager->goalModeAims;
        manager->updateAutoAimTarget(0.05f);
        EXPECT_EQ(manager->goalModeAims, before + 1) << "mode " << c.gameMode << " team " << c.team;
        EXPECT_EQ(manager->autoAim.target.x, map.widthUnits() / 2);
        EXPECT_EQ(manager->autoAim.target.y, c.nearEnd ? d : map.heightUnits() - d)
            << "mode " << c.gameMode << " team " << c.team;
    }
    // Not linked, the same mode aims at enemies as usual.
    own->linked = false;
    const int32_t before = manager->goalModeAims;
    manager->updateAutoAimTarget(0.05f);
    EXPECT_EQ(manager->goalModeAims, before);
    state->gameMode = savedMode;
    own->team = savedTeam;
}

// While the player steers another character the controls fire that character's first slot: an aimed
// shot names the way from it, a tap its auto-aim target with the aimed object's id; a refused one takes
// back the steered character's pending attack animation, and the own character fires nothing.
// While the player steers another player's character, the attack stick aims that character's first slot:
// the aim starts at it, stays within its reach, is tinted as another player's (never the own super's gold)
// and red while its slot holds no whole use; a continuous attack fires from it while aimed.
TEST_F(ManagerFiringTest, TheAttackStickAimsTheSteeredCharacter) {
    ClientCharacterObject* steered = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c != own && c->rowKind() == 0 && c->ownerIndex != state->localPlayerIndex &&
            !c->abilitySlots.empty() && c->abilitySlots[0].row != nullptr && c->x != ClientBattleObject::kNotPlaced &&
            c->isAlive()) {
            steered = c;
            break;
        }
    }
    ASSERT_NE(steered, nullptr);
    ClientAbilitySlot& slot = steered->abilitySlots[0];
    const AbilityRowInfo* steeredRow = slot.row;
    steered->linked = false;
    steered->busy = false;
    // The own character stands far from it, so that an aim from the wrong one shows.
    const int32_t ownX = own->x, ownY = own->y;
    own->x = steered->x > 3000 ? steered->x - 2400 : steered->x + 2400;
    state->followedObjectId = steered->id;
    manager->followsOther = true;
    BattleControls& controls = manager->controls;
    controls.aimingActive = true;
    controls.superTouch = false;
    controls.superActive = true; // the own super's aim would be gold
    controls.deadZoneRadius = 20.0f;
    controls.joystickOrigin[0] = 500.0f;
    controls.joystickOrigin[1] = 400.0f;
    controls.joystickPoint[0] = 300.0f;
    controls.joystickPoint[1] = 400.0f;
    struct Case {
        const char* what;
        int32_t charge;
        bool red;
    };
    const Case cases[] = {{"a whole use", 1000, false}, {"short of a use", 400, true}};
    for (const Case& c : cases) {
        slot.valueA = slot.valueB = 0;
        slot.charge = c.charge;
        manager->updateAiming(0.05f);
        ASSERT_TRUE(manager->aimIndicators.aimShown) << c.what;
        EXPECT_EQ(manager->aimIndicators.aimObjectPoint[0], steered->x) << c.what;
        EXPECT_EQ(manager->aimIndicators.aimObjectPoint[1], steered->y) << c.what;
        const AimRules rules = AimRules::fromRows(slot.row, mode.decodeRows()->find(slot.row->projectileId));
        const IntPoint landing = manager->aimIndicators.landingPoint;
        const int64_t dx = int64_t{landing.x} - steered->x, dy = int64_t{landing.y} - steered->y;
        if (rules.rangeUnits > 0) {
            const BattlePlayerEntry* entry = state->player(steered->ownerIndex);
            const int64_t reach = (rules.rangeUnits + (entry != nullptr ? std::max(entry->rangeBonus, 0) : 0)) * 100;
            EXPECT_LE(dx * dx + dy * dy, (reach + 1) * (reach + 1)) << c.what;
        }
        EXPECT_NE(manager->aimIndicators.stripTint.add[1], 255) << c.what << ": not the own super's gold";
        EXPECT_EQ(manager->aimIndicators.stripTint.add[0], c.red ? 160 : 0) << c.what;
        // The point a release fires at is aimed from the steered character too.
        controls.secondTouchPosition[0] = controls.joystickPoint[0];
        controls.secondTouchPosition[1] = controls.joystickPoint[1];
        controls.update(0.0f, manager->controlsFrame());
        ASSERT_TRUE(controls.aimValid) << c.what;
        const int64_t tx = int64_t{controls.aimTarget[0]} - steered->x, ty = int64_t{controls.aimTarget[1]} - steered->y;
        const int64_t reach = rules.rangeUnits > 0 ? rules.rangeUnits * 100 : 2000;
        EXPECT_LE(tx * tx + ty * ty, (reach + 1) * (reach + 1)) << c.what;
        EXPECT_GT(tx * tx + ty * ty, 0) << c.what;
        // The aim's answer for the release: only an attack that may be used fires at the aimed point.
        manager->updateAiming(0.0f);
        EXPECT_EQ(controls.aimValid, !c.red) << c.what;
    }
    // A continuous attack goes out from the steered character while it is aimed, at most every 0.05 s.
    AbilityRowInfo continuous = *steeredRow;
    continuous.continuous = true;
    slot.row = &continuous;
    slot.valueA = slot.valueB = 0;
    slot.charge = 1000;
    manager->controlsEnabled = true;
    manager->fireRepeatTimer = 0.0f;
    const int32_t before = manager->shotsSent;
    manager->updateAiming(0.01f);
    EXPECT_EQ(manager->shotsSent, before + 1);
    EXPECT_FLOAT_EQ(manager->fireRepeatTimer, ClientBattleManager::kFireRepeatSeconds);
    EXPECT_EQ(lastSent().kind, 0);
    manager->updateAiming(0.01f);
    EXPECT_EQ(manager->shotsSent, before + 1) << "the repeat waits";

    slot.row = steeredRow;
    controls.aimingActive = false;
    controls.superActive = false;
    state->followedObjectId = 0;
    manager->followsOther = false;
    own->x = ownX;
    own->y = ownY;
    manager->updateAiming(0.01f);
}

TEST_F(ManagerFiringTest, ASteeredCharacterFiresItsFirstSlotInsteadOfTheOwnOne) {
    ClientCharacterObject* steered = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c != own && c->rowKind() == 0 && !c->abilitySlots.empty() && c->abilitySlots[0].row != nullptr &&
            c->x != ClientBattleObject::kNotPlaced) {
            steered = c;
            break;
        }
    }
    ASSERT_NE(steered, nullptr);
    const auto readySteered = [&](bool isReady) {
        ClientAbilitySlot& slot = steered->abilitySlots[0];
        slot.valueA = 0;
        slot.valueB = isReady ? 0 : 5;
        slot.charge = 1000;
        steered->linked = false;
        steered->busy = false;
    };
    state->followedObjectId = steered->id;
    manager->followsOther = true;
    const int32_t ownShots = manager->shotsSent;

    struct Case {
        const char* what;
        bool isReady;
        bool tap;
        bool sent;
    };
    const Case cases[] = {
        {"an aimed shot of a ready slot", true, false, true},
        {"a tap at the auto-aim target", true, true, true},
        {"a cooling slot refuses the aimed shot", false, false, false},
        {"a cooling slot refuses the tap", false, true, false},
    };
    manager->autoAim.target = {steered->x + 900, steered->y + 400};
    manager->autoAimTargetId = 1000003;
    for (const Case& c : cases) {
        readySteered(c.isReady);
        auto* visual = dynamic_cast<CharacterVisual*>(steered->getVisual());
        if (visual != nullptr) {
            visual->pendingShotFlag = true; // as if an attack pose had started
        }
        const int32_t shots = manager->steeredShots, refusals = manager->steeredRefusals;
        const size_t pending = mode.inputSender->pendingList().size();
        BattleInputCommand input;
        input.kind = BattleControls::kAttackInput;
        input.flagA = c.tap;
        input.x = steered->x + 600;
        input.y = steered->y - 300;
        EXPECT_EQ(manager->fireFromControls(input, true), c.sent) << c.what;
        EXPECT_EQ(manager->steeredShots - shots, c.sent ? 1 : 0) << c.what;
        EXPECT_EQ(manager->steeredRefusals - refusals, c.sent ? 0 : 1) << c.what;
        // A refused shot of the other player's character waits queued for its first slot.
        EXPECT_EQ(manager->queuedAttack, c.sent ? nullptr : steered->abilitySlots[0].row) << c.what;
        manager->queuedAttack = nullptr;
        if (c.sent) {
            ASSERT_GT(mode.inputSender->pendingList().size(), 0u) << c.what;
            const BattleInput& sent = lastSent();
            EXPECT_EQ(sent.kind, 0) << c.what;
            if (c.tap) {
                EXPECT_TRUE(sent.flagA) << c.what;
                EXPECT_EQ(sent.x, steered->x + 900) << c.what;
                EXPECT_EQ(sent.row, 1000003) << c.what;
            } else {
                // A thrown attack names the place, any other the way from the steered character.
                EXPECT_EQ(sent.x, sent.flagB ? steered->x + 600 : 600) << c.what;
                EXPECT_EQ(sent.y, sent.flagB ? steered->y - 300 : -300) << c.what;
            }
        } else {
            EXPECT_EQ(mode.inputSender->pendingList().size(), pending) << c.what;
            if (visual != nullptr) {
                EXPECT_FALSE(visual->pendingShotFlag) << c.what << ": the refused attack's pose is taken back";
            }
        }
    }
    EXPECT_EQ(manager->shotsSent - ownShots, 2) << "the two steered shots count with the shots sent";
    state->followedObjectId = 0;
    manager->followsOther = false;
    readySteered(true);
}

// A steered object linked to a character of the partner-attack class aims, taps and sends that
// character's main attack, its point the place itself; linked to a character of any other class it keeps
// its own first slot and sends the way from itself.
TEST_F(ManagerFiringTest, ASteeredObjectLinkedToAPartnerOfTheStoredClassFiresThePartnersAttack) {
    ClientCharacterObject* steered = nullptr;
    ClientCharacterObject* partner = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c == nullptr || c == own || c->rowKind() != 0 || c->x == ClientBattleObject::kNotPlaced) {
            continue;
        }
        if (steered == nullptr && !c->abilitySlots.empty() && c->abilitySlots[0].row != nullptr) {
            steered = c;
        } else if (partner == nullptr && c->objectRow != nullptr && c->objectRow->abilities[0].present()) {
            partner = c;
        }
    }
    ASSERT_NE(steered, nullptr);
    ASSERT_NE(partner, nullptr);
    const ObjectRow* partnerRow = partner->objectRow;
    ObjectRow ofClass = *partnerRow;
    ofClass.characterClass = ClientBattleManager::kLinkedPartnerAttackClass;
    ObjectRow ofOtherClass = *partnerRow;
    ofOtherClass.characterClass = ClientBattleManager::kLinkedPartnerAttackClass + 1;
    state->followedObjectId = steered->id;
    manager->followsOther = true;
    steered->linked = true;
    partner->linked = true;
    partner->linkValue = steered->id;
    BattleControls& controls = manager->controls;
    controls.deadZoneRadius = 20.0f;
    controls.joystickOrigin[0] = 500.0f;
    controls.joystickOrigin[1] = 400.0f;
    controls.joystickPoint[0] = 600.0f;
    controls.joystickPoint[1] = 400.0f;
    struct Case {
        const ObjectRow* partnerRow;
        bool replaced;
    } cases[] = {{&ofClass, true}, {&ofOtherClass, false}};
    for (const Case& c : cases) {
        partner->objectRow = c.partnerRow;
        ClientAbilitySlot& slot = steered->abilitySlots[0];
        slot.valueA = slot.valueB = 0;
        slot.charge = 1000;
        steered->busy = false;
        EXPECT_EQ(manager->linkedPartnerAttack(*steered), c.replaced ? &c.partnerRow->abilities[0] : nullptr);
        const int32_t aims = manager->steeredPartnerAims;
        controls.aimingActive = true;
        manager->updateAiming(0.05f);
        controls.aimingActive = false;
        EXPECT_EQ(manager->steeredPartnerAims - aims, c.replaced ? 1 : 0);
        BattleInputCommand input;
        input.kind = BattleControls::kAttackInput;
        input.x = steered->x + 600;
        input.y = steered->y - 300;
        const int32_t shots = manager->shotsSent;
        ASSERT_TRUE(manager->fireFromControls(input, false)) << c.replaced;
        EXPECT_EQ(manager->shotsSent - shots, 1);
        // The attack input replaces one still pending.
        const std::vector<BattleInput>& pending = mode.inputSender->pendingList();
        const auto attack = std::find_if(pending.rbegin(), pending.rend(), [](const BattleInput& i) { return i.kind == 0; });
        ASSERT_NE(attack, pending.rend());
        const BattleInput& sent = *attack;
        if (c.replaced) {
            EXPECT_TRUE(sent.flagB);
            EXPECT_EQ(sent.x, steered->x + 600);
            EXPECT_EQ(sent.y, steered->y - 300);
        } else {
            EXPECT_EQ(sent.x, sent.flagB ? steered->x + 600 : 600);
        }
    }
    partner->objectRow = partnerRow;
    steered->linked = partner->linked = false;
    partner->linkValue = -1;
    state->followedObjectId = 0;
    manager->followsOther = false;
}

// The manager's frame window starts with the view and keeps the last six frame times; a window not
// started takes nothing in.
TEST_F(ManagerFiringTest, TheFrameWindowKeepsTheLastSixFrameTimes) {
    ASSERT_NE(manager->auxObject, nullptr);
    EXPECT_TRUE(manager->auxObject->running());
    EXPECT_TRUE(manager->pendingItems.empty());
    const size_t before = manager->auxObject->count();
    manager->update(0.02f, 0.02f);
    EXPECT_EQ(manager->auxObject->count(), std::min<size_t>(before + 1, 6));
    FrameTimeWindow window(ClientBattleManager::kFrameWindowFrames);
    window.add(1.0f);
    EXPECT_EQ(window.count(), 0u);
    window.start();
    for (const float dt : {1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}) window.add(dt);
    EXPECT_EQ(window.count(), 6u);
    EXPECT_FLOAT_EQ(window.meanSeconds(), 0.1f);
    window.add(std::nanf(""));
    EXPECT_FLOAT_EQ(window.meanSeconds(), 0.1f);
}

// A refused shot of another player's steered character is retried every frame on its first slot with the
// values it was fired with, and dropped when its time runs out or the slot holds another attack.
TEST_F(ManagerFiringTest, AQueuedShotOfASteeredCharacterGoesOutOnceItsSlotIsReady) {
    ClientCharacterObject* steered = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c != nullptr && c != own && c->rowKind() == 0 && !c->abilitySlots.empty() && c->abilitySlots[0].row != nullptr &&
            c->x != ClientBattleObject::kNotPlaced && c->ownerIndex != state->localPlayerIndex) {
            steered = c;
            break;
        }
    }
    ASSERT_NE(steered, nullptr);
    ClientAbilitySlot& slot = steered->abilitySlots[0];
    const auto readySteered = [&](bool isReady) {
        slot.valueA = 0;
        slot.valueB = isReady ? 0 : 5;
        slot.charge = 1000;
        steered->linked = false;
        steered->busy = false;
    };
    state->followedObjectId = steered->id;
    manager->followsOther = true;
    BattleInputCommand input;
    input.kind = BattleControls::kAttackInput;
    input.x = steered->x + 600;
    input.y = steered->y - 300;

    readySteered(false);
    EXPECT_FALSE(manager->fireFromControls(input, false));
    EXPECT_EQ(manager->queuedAttack, nullptr) << "a shot fired without queueing does not wait";
    ASSERT_FALSE(manager->fireFromControls(input, true));
    ASSERT_EQ(manager->queuedAttack, slot.row);
    const int32_t fired = manager->queuedShotsFired;
    manager->updateAiming(0.1f); // still cooling: it waits
    EXPECT_EQ(manager->queuedShotsFired, fired);
    EXPECT_EQ(manager->queuedAttack, slot.row);
    readySteered(true);
    const size_t pending = mode.inputSender->pendingList().size();
    manager->updateAiming(0.1f);
    EXPECT_EQ(manager->queuedShotsFired, fired + 1);
    EXPECT_EQ(manager->queuedAttack, nullptr);
    ASSERT_EQ(mode.inputSender->pendingList().size(), pending + 1);
    const BattleInput& sent = lastSent();
    EXPECT_EQ(sent.x, sent.flagB ? steered->x + 600 : 600);
    EXPECT_EQ(sent.y, sent.flagB ? steered->y - 300 : -300);

    // Dropped once its time ran out.
    readySteered(false);
    ASSERT_FALSE(manager->fireFromControls(input, true));
    manager->updateAiming(ClientBattleManager::kQueuedAttackSeconds + 0.01f);
    EXPECT_EQ(manager->queuedAttack, nullptr);
    readySteered(true);
    manager->updateAiming(0.01f);
    EXPECT_EQ(manager->queuedShotsFired, fired + 1);
    // Dropped when the slot holds another attack by then.
    readySteered(false);
    ASSERT_FALSE(manager->fireFromControls(input, true));
    const AbilityRowInfo* row = slot.row;
    AbilityRowInfo other = *row;
    other.globalId = row->globalId + 1;
    slot.row = &other;
    readySteered(true);
    manager->updateAiming(0.01f);
    EXPECT_EQ(manager->queuedShotsFired, fired + 1);
    slot.row = row;
    state->followedObjectId = 0;
    manager->followsOther = false;
}

// While the player steers another character the auto-aim target is that character's: the default point lies
// ahead of it, and the enemies it looks for are those of the player's side, not of the steered character's
// own team; once the steering ends the own character aims again.
TEST_F(ManagerFiringTest, TheAutoAimTargetIsTheSteeredCharactersOnThePlayersSide) {
    const BattlePlayerEntry* entry = state->player(state->localPlayerIndex);
    ASSERT_NE(entry, nullptr);
    ClientCharacterObject* steered = nullptr;
    ClientCharacterObject* other = nullptr;
    for (const auto& object : state->currentSet->objects) {
        ClientCharacterObject* c = asCharacter(object.get());
        if (c == nullptr || c == own || c->x == ClientBattleObject::kNotPlaced) continue;
        if (steered == nullptr && c->rowKind() == 0 && !c->abilitySlots.empty() && c->abilitySlots[0].row != nullptr &&
            AimRules::fromRow(c->abilitySlots[0].row).autoAim) {
            steered = c;
        } else if (other == nullptr) {
            other = c;
        }
    }
    ASSERT_NE(steered, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(manager->mode().arenaMap(), nullptr);
    const TileMap& map = *manager->mode().arenaMap();
    // Nothing else is seen: every character but the two hides from the auto-aim.
    for (const auto& object : state->currentSet->objects) {
        if (object.get() != steered && object.get() != other) object->visibility = 0;
    }
    steered->linked = false;
    steered->facing = 0;
    steered->setPosition(map.widthUnits() / 3, map.heightUnits() / 2, 0);
    own->setPosition(2 * map.widthUnits() / 3, map.heightUnits() / 4, 0);
    other->hitPoints = std::max(other->hitPoints, 1);
    other->setPosition(steered->x + 40, steered->y, 0);
    state->followedObjectId = steered->id;
    const int32_t frames = manager->steeredAutoAims;
    struct Case {
        const char* what;
        int32_t otherTeam;
        bool targeted; // else the default point 2000 ahead of the steered character
    };
    const Case cases[] = {
        {"a character of the player's side is no target", entry->team, false},
        {"one of the other side is, beside the steered character", 1 - entry->team, true},
    };
    for (const Case& c : cases) {
        other->team = c.otherTeam;
        steered->team = 1 - entry->team; // its own team does not decide, nor is it an enemy of itself
        manager->autoAim = AutoAim{};
        manager->updateAutoAimTarget(0.05f);
        if (c.targeted) {
            EXPECT_EQ(manager->autoAimTargetId, other->id) << c.what;
            EXPECT_EQ(manager->autoAim.target.x, other->x) << c.what;
        } else {
            EXPECT_EQ(manager->autoAimTargetId, 0) << c.what;
            EXPECT_TRUE(manager->autoAim.isDefault) << c.what;
            EXPECT_EQ(manager->autoAim.target.x, std::min(steered->x + 2000, map.widthUnits() - 2)) << c.what;
            EXPECT_EQ(manager->autoAim.target.y, steered->y) << c.what;
        }
    }
    EXPECT_EQ(manager->steeredAutoAims - frames, 2);
    state->followedObjectId = 0;
    manager->autoAim = AutoAim{};
    manager->updateAutoAimTarget(0.05f);
    EXPECT_EQ(manager->steeredAutoAims - frames, 2) << "the own character aims for itself";
}

} // namespace
} // namespace ql::test
