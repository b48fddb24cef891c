/*
 * Checks the gadget's range ring in two stages. The fixture test plays a device battle until the
 * own character exists, then overwrites the local player's gadget fields and calls
 * updateGadgetRange directly, reading the returned alpha and the ring fields of the frame. It ends
 * by passing a complete viewFrame to the view, so the same state is followed as far as the drawn
 * shape. The other test needs no battle: it calls the static gadgetRingPlace with hand-made
 * objects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/view/BattleViewLayers.h"

// The gadget's range ring of a player's device battle: shown while the gadget button is held with a use
// left, around the own character, dimmed and tinted red while the gadget is busy.

namespace ql::test {
namespace {

class GadgetRangeTest : public PlayerDeviceBattleTest {
protected:
    // Looks the entry up by its index field, not by its position in the list, and skips null
    // entries. A miss is recorded as a non-fatal failure, so the calling test carries on with the
    // first entry.
    BattlePlayerEntry& own() {
        for (auto& entry : state->players) {
            if (entry != nullptr && entry->index == state->getLocalPlayerIndex()) {
                return *entry;
            }
        }
        ADD_FAILURE() << "no local player entry";
        return *state->players.front();
    }
};

TEST_F(GadgetRangeTest, TheRingShowsWhileArmedWithAUseLeftAndTurnsRedWhileBusy) {
    // The first snapshots bring the own character; the intro ends.
    float time = 0.0f;
    // Stops as soon as the character exists and indicators are allowed; the cap of 200 frames at
    // 0.05 s gives up after 10 s of battle time.
    for (int frame = 0; frame < 200 && (state->getLocalCharacter() == nullptr || !manager->aimIndicatorsAllowed());
         ++frame) {
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    const ClientCharacterObject* character = state->getLocalCharacter();
    ASSERT_NE(character, nullptr);
    // Without the ring's shape nothing is shown whatever is held.
    BattleViewFrame f;
    manager->playerHasGadget = true;
    if (manager->view->gadgetRangeShape == nullptr) {
        own().gadgetUses = 2;
        EXPECT_FLOAT_EQ(manager->updateGadgetRange(true, 0.3f, f), 0.3f);
        EXPECT_EQ(f.gadgetRange, 0);
        // The cases below need a shape: without one the given 0.3 comes back, and the rows
        // expecting 0.9 or 0.5 would fail.
        manager->view = std::make_unique<BattleViewLayers>(false, true);
    }
    struct Case {
        const char* what;
        bool armed;
        int32_t uses;
        bool busy;
        bool recorded; // a snapshot brought the gadget's record
        float alpha; // what it returns (0.3: the given alpha, nothing shown)
        bool shown;
        // Compared only in rows with shown set; the 0 and 255 of the hidden rows are never read.
        int32_t redAdd, greenMultiply;
    };
    const Case cases[] = {
        {"armed with uses, idle: the plain ring", true, 2, false, true, 0.9f, true, 0, 255},
        {"armed while the gadget runs: dim and red", true, 1, true, true, 0.5f, true, 160, 70},
        {"no record of its state yet: dim and red as if busy", true, 2, false, false, 0.5f, true, 160, 70},
        {"no use left hides it even while armed", true, 0, false, true, 0.3f, false, 0, 255},
        {"not armed", false, 3, false, true, 0.3f, false, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        own().gadgetUses = c.uses;
        own().gadgetActive = c.busy;
        own().gadgetRecorded = c.recorded;
        // A fresh frame for each case, so that a ring left by the case before cannot pass for this
        // one's.
        f = BattleViewFrame{};
        EXPECT_FLOAT_EQ(manager->updateGadgetRange(c.armed, 0.3f, f), c.alpha);
        EXPECT_EQ(f.gadgetRange > 0, c.shown);
        if (c.shown) {
            EXPECT_EQ(f.gadgetRange, ClientBattleManager::kGadgetRangeUnits);
            EXPECT_EQ(f.gadgetRangeX, character->x);
            EXPECT_EQ(f.gadgetRangeY, character->y);
            EXPECT_EQ(f.gadgetTint.add[0], c.redAdd);
            EXPECT_EQ(f.gadgetTint.multiply[1], c.greenMultiply);
            EXPECT_EQ(f.gadgetTint.add[1], 0);
        }
    }
    // The view lays the ring at that anchor.
    own().gadgetUses = 1;
    own().gadgetActive = false;
    own().gadgetRecorded = true;
    // viewFrame takes no armed argument, unlike updateGadgetRange above, so the hold has to be set
    // on the manager.
    manager->gadgetRangeArmed = true; // the screen's hold of the gadget button
    const BattleViewFrame shown = manager->viewFrame();
    EXPECT_EQ(shown.gadgetRange, ClientBattleManager::kGadgetRangeUnits);
    ASSERT_TRUE(shown.hasOwn && shown.indicatorsAllowed && !shown.hideView)
        << shown.hasOwn << shown.indicatorsAllowed << shown.hideView;
    manager->view->update(shown);
    ASSERT_NE(manager->view->gadgetRangeShape, nullptr);
    EXPECT_TRUE(manager->view->gadgetRangeShape->isVisible());
    // A filled disc of the range (16 world-layer units a range unit).
    EXPECT_FLOAT_EQ(manager->view->gadgetRangeShape->getInnerRadius(), 0.0f);
    // The constant counts hundredths of a range unit, hence 0.16 instead of 16: a range of 400
    // would give a radius of 64.
    EXPECT_FLOAT_EQ(manager->view->gadgetRangeShape->getOuterRadius(),
                    static_cast<float>(ClientBattleManager::kGadgetRangeUnits) * 0.16f);
    EXPECT_EQ(manager->view->gadgetRangeAnchor.x, character->x);
    EXPECT_EQ(manager->view->gadgetRangeAnchor.y, character->y);
}

TEST(GadgetRingPlaceTest, TheTargetingKindPutsTheRingAroundTheOwnerOrItsCompanion) {
    ObjectRow companionRow;
    companionRow.kind = 4; // not a player character
    ObjectSet set;
    auto own = std::make_unique<ClientCharacterObject>();
    own->id = 1;
    own->ownerIndex = 0;
    own->setPosition(1200, 2400, 0);
    // Moving the unique_ptr leaves the object where it is, so this reference stays good while the
    // set holds it.
    ClientCharacterObject& owner = *own;
    set.objects.push_back(std::move(own));
    const struct {
        const char* what;
        int32_t targeting, radius, value;
        bool companion;
        // With value 2, kind 4 gives 2 * 300 = 600 and kind 5 gives 750. A negative value still
        // yields the owner's position with ring 0, whereas the rows without a ring holder expect
        // zero for the position too.
        int32_t x, y, ring;
    } cases[] = {
        {"1: the owner with the entry's radius", 1, 900, 0, false, 1200, 2400, 900},
        {"2: the owner, four range units", 2, 900, 0, false, 1200, 2400, 400},
        {"3: the companion with the entry's radius", 3, 650, 0, true, 3000, 600, 650},
        {"3 without a companion: none", 3, 650, 0, false, 0, 0, 0},
        {"4: three times the value", 4, 0, 2, false, 1200, 2400, 600},
        {"5: and a half more", 5, 0, 2, false, 1200, 2400, 750},
        {"a negative value: no ring", 4, 0, -5, false, 1200, 2400, 0},
        {"an unknown kind: none", 9, 900, 3, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectSet withCompanion;
        const ObjectSet* shown = &set;
        if (c.companion) {
            auto companion = std::make_unique<ClientCharacterObject>();
            companion->id = 2;
            // Same owner index as the owner, but with a row whose kind is no player character. The
            // owner itself is not in this set; it reaches the call only as its own argument.
            companion->ownerIndex = 0;
            companion->setPosition(3000, 600, 0);
            companion->objectRow = &companionRow;
            withCompanion.objects.push_back(std::move(companion));
            shown = &withCompanion;
        }
        // Starting at -1 shows that the outputs are written even when there is no ring, since
        // those rows expect 0.
        int32_t x = -1, y = -1, ring = -1;
        ClientBattleManager::gadgetRingPlace(c.targeting, c.radius, c.value, owner, shown, x, y, ring);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(ring, c.ring);
    }
}

} // namespace
} // namespace ql::test
