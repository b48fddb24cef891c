/*
 * Checks the gadget along its whole path, from the character's table row to what is drawn on the
 * battle screen. The first tests work on rows and a bare player: a type name becomes a kind
 * number, a character finds its entry, and a loadout passes that entry on to the player. The later
 * ones run a device battle, where the own player's entry holds the gadget fields and the screen or
 * an object's visual reads them; several write those fields by hand instead of waiting for a
 * snapshot. The last test builds its own arena and compares an online battle with and without a
 * gadget.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SampleDataTest.h"
#include "battle/BattlePlayer.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/ObjectVisuals.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

// The gadget a player carries into a battle on the device: the gadget entry of its character (table 23),
// the kind its type names, the icon the battle screen shows for it in the gadget button and its editing
// copy, and the effect a running spark gadget plays on its owner's traps.

namespace ql::test {
namespace {

// Gives null in three cases: the table is not there, no row has the name, or the row is not a
// Table23Data. The cast passes a null row through, so callers need just one null check.
const Table23Data* entryRow(const char* name) {
    DataTable* table = DataTables::getTable(23);
    const GameData* row = table != nullptr ? table->findByNameSilent(String(name)) : nullptr;
    return dynamic_cast<const Table23Data*>(row);
}

// Returns the plain row type, which lets a test hand over a row that exists but is no gadget
// entry.
const GameData* characterRow(const char* name) {
    DataTable* table = DataTables::getTable(16);
    return table != nullptr ? table->findByNameSilent(String(name)) : nullptr;
}

// The name has to match whole and in case: "spark" gives 21, while "Spark", "sparks" and the empty
// name give 0, the value for no gadget.
TEST(GadgetKindTest, TheTypeNameGivesTheKindAndAnUnknownNameNone) {
    const struct {
        const char* type;
        int32_t kind;
    } cases[] = {{"lookout", 12}, {"spark", 21},  {"overdrive", 23}, {"reserve", 31},
                 {"second_wind", 38}, {"Spark", 0}, {"", 0},           {"sparks", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gadgetKindOfType(c.type), c.kind) << c.type;
    }
}

class GadgetEntriesTest : public SampleDataTest {};

// The tower has a row in the character table, so its null result comes from the missing gadget
// entry and not from a failed name lookup; the assertion on the character row keeps the two apart.
// A null character also gives null.
TEST_F(GadgetEntriesTest, ACharacterFindsItsOwnGadgetEntryAndAnotherNone) {
    const struct {
        const char* character;
        const char* gadget; // null: none
    } cases[] = {{"archer", "archer_gadget"}, {"knight", "knight_gadget"}, {"tower", nullptr}};
    for (const auto& c : cases) {
        const GameData* character = characterRow(c.character);
        ASSERT_NE(character, nullptr) << c.character;
        const Table23Data* found = findCharacterGadgetRow(character);
        if (c.gadget == nullptr) {
            EXPECT_EQ(found, nullptr) << c.character;
        } else {
            ASSERT_NE(found, nullptr) << c.character;
            EXPECT_EQ(found->getName(), String(c.gadget));
        }
    }
    EXPECT_EQ(findCharacterGadgetRow(nullptr), nullptr);
}

TEST_F(GadgetEntriesTest, TheLoadoutTakesTheGadgetOfItsEntryAndLosesItWithoutOne) {
    const Table23Data* spark = entryRow("archer_gadget");
    ASSERT_NE(spark, nullptr);
    BattlePlayer player(1, String("p"), 0, 0, -1, Loadout(), false);
    ASSERT_EQ(player.loadouts.size(), 1u);
    // The loadout has to be selected and given its gadget before refreshLoadout runs, since the
    // checks on player.gadget read what that call took from the current loadout.
    player.currentLoadout = 0;
    giveLoadoutGadget(player.loadouts[0], spark);
    player.refreshLoadout();
    ASSERT_NE(player.gadget, nullptr);
    EXPECT_EQ(player.gadget->kind, 21);
    EXPECT_EQ(player.gadget->values[0], 3) << "the uses the snapshot sends";
    EXPECT_EQ(player.gadget->values[3], 100) << "the value at which a use is done";
    EXPECT_EQ(player.loadouts[0].perk.gadgetData, spark);
    // A base entry has no gadget type: the loadout carries none.
    giveLoadoutGadget(player.loadouts[0], entryRow("archer_base"));
    // Without this second refresh the player could still hold the gadget built from the spark
    // entry; the loadout and the player's gadget are separate records.
    player.refreshLoadout();
    EXPECT_EQ(player.gadget, nullptr);
    EXPECT_EQ(player.loadouts[0].perk.gadgetData, nullptr);
    // A null entry clears the loadout directly. No refresh follows because the check reads the
    // loadout's own kind and not the player's gadget.
    giveLoadoutGadget(player.loadouts[0], nullptr);
    EXPECT_EQ(player.loadouts[0].perk.gadgetKind, 0);
}

// Adds frame stepping and a lookup of the own player's entry to the device battle, whose mode,
// state and manager come from the base fixture.
class GadgetBattleTest : public PlayerDeviceBattleTest {
protected:
    // Each frame is 0.05 s, so run(100) plays 5 s. The clock is a member, so a second call carries
    // on from the time the first one reached instead of going backwards.
    void run(int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            time_ += 0.05f;
            mode.update(time_, 0.05f);
        }
    }
    // Matches on the entry's index field rather than its place in the list, and skips empty
    // places. Null means that no entry belongs to the local player, so callers assert on the
    // result first.
    BattlePlayerEntry* local() {
        for (auto& entry : state->players) {
            if (entry != nullptr && entry->index == state->getLocalPlayerIndex()) return entry.get();
        }
        return nullptr;
    }
    float time_ = 0.0f;
};

TEST_F(GadgetBattleTest, TheLocalPlayerCarriesItsCharactersGadgetAndTheButtonShowsItsIcon) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& screen = *manager->battleScreen;
    run(100); // past the intro
    BattlePlayerEntry* entry = local();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->gadgetRow, nullptr) << "every playable character of the sample data has a gadget";
    EXPECT_EQ(entry->gadgetKind, 21);
    EXPECT_EQ(entry->gadgetUses, 3) << "through the snapshots";
    EXPECT_TRUE(manager->playerHasGadget);
    EXPECT_EQ(screen.gadgetRowId, entry->gadgetRow->getGlobalId());
    ASSERT_NE(screen.gadgetIconSlots[0], nullptr);
    ASSERT_NE(screen.gadgetIconSlots[1], nullptr);
    EXPECT_NE(screen.gadgetIconSlots[0]->getClip(), nullptr);
    EXPECT_EQ(screen.gadgetIconSlots[0]->getParent(), screen.gadgetClip.get()) << "in the placeholder's place";
    EXPECT_EQ(screen.gadgetClip->getChildByName(BattleScreen::kGadgetIconPlaceholder), screen.gadgetIconSlots[0])
        << "the slot took the placeholder's place and name";
    ASSERT_NE(screen.editGhostGadget, nullptr);
    EXPECT_FALSE(screen.editGhostGadget->isVisible());
    // One icon for each of the two slots, the button's and the editing copy's. The count is
    // checked again below to show which later calls really placed icons.
    EXPECT_EQ(screen.gadgetIconsPlaced, 2);

    // Without a gadget record the button keeps its icon; another gadget row changes it in the same slots.
    const int32_t shownId = screen.gadgetRowId;
    ClipSlot* slots[2] = {screen.gadgetIconSlots[0], screen.gadgetIconSlots[1]};
    // Kept before the entry's row is set to null, because the choice of a different row below
    // still needs its name.
    const GameData* own = entry->gadgetRow;
    entry->gadgetRow = nullptr;
    screen.updateGadgetIcon(entry->gadgetRow);
    EXPECT_EQ(screen.gadgetRowId, shownId);
    // The replacement must differ from the row already shown, or an unchanged icon would pass the
    // check; a player who owns the knight's gadget therefore gets the mage's.
    const Table23Data* other = entryRow(own->getName() == String("knight_gadget") ? "mage_gadget" : "knight_gadget");
    ASSERT_NE(other, nullptr);
    screen.updateGadgetIcon(other);
    EXPECT_EQ(screen.gadgetRowId, other->getGlobalId());
    EXPECT_EQ(screen.gadgetIconSlots[0], slots[0]);
    EXPECT_EQ(screen.gadgetIconSlots[1], slots[1]);
    // The null row placed nothing and the new row filled both slots again: 2 + 0 + 2 = 4. The slot
    // pointers compared above show that the slots were reused and not rebuilt.
    EXPECT_EQ(screen.gadgetIconsPlaced, 4);
}

// The first case meets every condition and each later one breaks a single condition, so a failure
// points at the check that is missing. No frame runs in between, so the fields written here are
// the ones read.
TEST_F(GadgetBattleTest, ARunningSparkGadgetIsFoundOnlyWithItsKindAndRow) {
    BattlePlayerEntry* entry = local();
    ASSERT_NE(entry, nullptr);
    const GameData* spark = entryRow("archer_gadget");
    const struct {
        bool active;
        int32_t kind;
        const GameData* row;
        bool found;
    } cases[] = {{true, 21, spark, true},
                 {false, 21, spark, false},
                 {true, 12, spark, false},
                 {true, 21, nullptr, false},
                 {true, 21, characterRow("archer"), false}}; // a row that is no gadget entry
    for (const auto& c : cases) {
        entry->gadgetActive = c.active;
        entry->gadgetKind = c.kind;
        entry->gadgetRow = c.row;
        EXPECT_EQ(GameObjectType3Visual::runningOwnerGadget(state) != nullptr, c.found)
            << c.active << " " << c.kind << " " << (c.row != nullptr);
    }
    EXPECT_EQ(GameObjectType3Visual::runningOwnerGadget(nullptr), nullptr);
}

TEST_F(GadgetBattleTest, TheOwnersTrapPlaysTheSparkEffectOnceAndLetsItGo) {
    BattlePlayerEntry* entry = local();
    ASSERT_NE(entry, nullptr);
    entry->gadgetRow = entryRow("archer_gadget");
    entry->gadgetKind = 21;
    DataTable* objects = DataTables::getTable(18);
    const GameData* beacon = objects != nullptr ? objects->findByNameSilent(String("Beacon")) : nullptr;
    ASSERT_NE(beacon, nullptr);
    // Made outside the loop because each item keeps a pointer to it, so it must outlive them.
    const ObjectRow beaconRow = objectRowFromData(*beacon);
    const struct {
        bool active;
        int32_t owner; // the local player's index, or another
        bool played;
    } cases[] = {{true, state->getLocalPlayerIndex(), true},
                 {false, state->getLocalPlayerIndex(), false},
                 {true, state->getLocalPlayerIndex() + 1, false}};
    // Scene, effect list, item and visual are new for each case, so no effect is carried over from
    // the case before. The visual is declared last and thus destroyed first, while the scene and
    // list it was given still exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        entry->gadgetActive = c.active;
        VisualScene scene{10, 8};
        BattleEffectList list;
        ClientGameObjectType3 item(beacon);
        item.objectRow = &beaconRow;
        item.ownerIndex = c.owner;
        item.team = state->localTeam;
        item.setPosition(600, 600, 0);
        item.timeA = item.timeB = 500;
        GameObjectType3Visual visual(item, &scene, &list);
        visual.update(item, 0.05f);
        EXPECT_EQ(visual.ownerEffectDone, c.played);
        EXPECT_EQ(visual.ownerEffectId != BattleEffectList::kNoEffect, c.played);
        // Remembered for two checks: the second update must not start another effect, and after
        // release the list must no longer know this id. Where nothing played it is kNoEffect, and
        // the second update must leave it so.
        const int32_t first = visual.ownerEffectId;
        visual.update(item, 0.05f);
        EXPECT_EQ(visual.ownerEffectId, first) << "once";
        visual.release();
        EXPECT_EQ(visual.ownerEffectId, BattleEffectList::kNoEffect);
        EXPECT_FALSE(visual.ownerEffectDone);
        if (c.played) {
            EXPECT_EQ(list.find(first), nullptr) << "the effect went with the visual";
        }
    }
}

TEST_F(GadgetBattleTest, TheGadgetsEditingCopyShowsTheButtonAtRestAndTheStripStartsHidden) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& screen = *manager->battleScreen;
    ASSERT_NE(screen.gadgetCooldownClip, nullptr);
    EXPECT_FALSE(screen.gadgetCooldownClip->isVisible());
    ASSERT_NE(screen.editGhostGadgetClip, nullptr);
    MovieClip* cooldown = screen.editGhostGadgetClip->findMovieClip("cooldown");
    MovieClip* charges = screen.editGhostGadgetClip->findMovieClip("charges");
    ASSERT_NE(cooldown, nullptr);
    ASSERT_NE(charges, nullptr);
    // With a single frame the first and the last would be the same, and the check on the last
    // frame below would prove nothing. Frames count from 0, so the last is the count minus one.
    ASSERT_GT(charges->getFrameCount(), 1);
    EXPECT_EQ(cooldown->getCurrentFrame(), 0);
    EXPECT_EQ(charges->getCurrentFrame(), charges->getFrameCount() - 1);
}

// The clip's and the button's scales multiply: a face of 80 units at 2.0 and 1.5 is drawn 240
// wide, which gives a radius of 120.
TEST_F(GadgetBattleTest, TheGadgetTakesTouchesWithinHalfTheButtonsDrawnWidth) {
    ASSERT_NE(manager->battleScreen, nullptr);
    BattleScreen& screen = *manager->battleScreen;
    ASSERT_NE(screen.gadgetButton, nullptr);
    ASSERT_NE(screen.gadgetClip, nullptr);
    // The sample button's face is 80 units wide; a larger drawing widens the touch with it.
    struct Case {
        float clipScale, buttonScale, radius;
    } cases[] = {{1.0f, 1.0f, 40.0f}, {1.0f, 1.5f, 60.0f}, {2.0f, 1.0f, 80.0f}, {2.0f, 1.5f, 120.0f}};
    for (const Case& c : cases) {
        screen.gadgetClip->setScale(c.clipScale);
        screen.gadgetButton->setScale(c.buttonScale);
        EXPECT_NEAR(screen.gadgetTouchRadius(), c.radius, 0.01f) << c.clipScale << " " << c.buttonScale;
    }
    screen.gadgetClip->setScale(1.0f);
}

// An online battle shows the gadget button exactly when the own player's entry carries a gadget (the arena's
// loadout names it, and the snapshots read its record by it).
TEST_F(SampleDataTest, AnOnlineBattleShowsTheGadgetButtonWhenTheOwnEntryCarriesAGadget) {
    for (const bool withGadget : {false, true}) {
        SCOPED_TRACE(withGadget ? "with a gadget" : "without one");
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        options.humanPlayer = 0;
        auto arena = std::make_unique<LocalBattleSetup>();
        LocalBattleResult arenaResult;
        ASSERT_TRUE(prepareLocalBattle(options, *arena, arenaResult));
        BattlePlayer* own = arena->battle->getPlayer(0);
        ASSERT_NE(own, nullptr);
        if (withGadget) {
            giveCharacterGadgets(*own, arena->battle->rowCache);
            ASSERT_NE(own->gadget, nullptr) << "every playable character of the sample data has a gadget";
        } else {
            for (Loadout& loadout : own->loadouts) {
                // Each loadout is emptied, not just the current one, so the refresh finds no
                // gadget whichever is selected.
                giveLoadoutGadget(loadout, nullptr);
            }
            own->refreshLoadout();
        }
        BattleMode mode;
        mode.enter();
        // The arena moves into the mode here, so the gadget has to be settled before this call,
        // and the test no longer touches the arena or its player afterwards.
        mode.startOnlineBattle(options.mode, 0, 0, std::move(arena));
        ASSERT_TRUE(mode.loadUntilReady());
        // No device battle exists in this mode, which shows that the button's state below comes
        // from the online path.
        ASSERT_EQ(mode.deviceBattle(), nullptr);
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->playerHasGadget, withGadget);
        ASSERT_NE(manager->battleScreen, nullptr);
        ASSERT_NE(manager->battleScreen->gadgetButton, nullptr);
        EXPECT_EQ(manager->battleScreen->gadgetButton->isVisible(), withGadget);
        mode.leave();
    }
}

} // namespace
} // namespace ql::test
