#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestBar.h"
#include "SampleDataTest.h"
#include "battle/ObjectRow.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/VisualAnchor.h"
#include "core/Quaternion.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/rows/CharacterData.h"

// Characters with a body of their own (a body row): the shadow shrinks as the body rises, the body state
// shows its effects, a score battle chooses the fall's effect by the other team's score, and the model turns
// along the flight and grows with height.

namespace ql::test {
namespace {

// A body-row character (the sample duelist) shown by its visual, without a battle unless the test enters
// one; placed in the far half of the arena it is an enemy of the viewer.
struct ShownBody {
    TestBar bar; // kept until the visual is gone: its bar was made from it
    ObjectSet set;
    BattleVisualRegistry visuals{set};
    ClientCharacterObject body;
    CharacterVisual* visual = nullptr;

    ShownBody(const GameData* row, int32_t y) : body(row) {
        body.id = 7;
        body.hitPoints = body.maxHitPoints = 2000;
        body.moveState = 0;
        body.setPosition(900, y, 0);
        visuals.objectAdded(body);
        visual = dynamic_cast<CharacterVisual*>(body.getVisual());
    }
    ~ShownBody() { visuals.objectRemoved(body, body.id); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) visual->update(body, dt);
    }
    const Table07Data* rowIn(int32_t slot) {
        if (!visual->statusActive(slot)) return nullptr;
        const BattleEffect* effect = visuals.playedEffects().find(visual->statusEffects[static_cast<size_t>(slot)].effectId);
        return effect != nullptr ? effect->row() : nullptr;
    }
};

class BodyRowData : public SampleModelDataTest {
protected:
    static const CharacterData* duelist() { return character("duelist"); }
};

TEST(BodyRowShadow, TheShadowHalvesAsTheBodyRisesToItsTopHeight) {
    const struct {
        int32_t size, z, maxHeight;
        float scale;
    } cases[] = {
        {200, 0, 1000, 1.2f},     // on the ground: size x 0.006
        {200, 500, 1000, 0.9f},   // half way up
        {200, 1000, 1000, 0.6f},  // at the top: half
        {200, 3000, 1000, 0.6f},  // above the top keeps the smallest
        {200, -200, 1000, 1.2f},  // below the ground keeps the largest
        {200, 400, 0, 1.2f},      // no top height: the ground's
        {0, 0, 1000, 0.0f},       // a row without size has no shadow
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CharacterVisual::bodyShadowScale(c.size, c.z, c.maxHeight), c.scale)
            << "size " << c.size << " at " << c.z << " of " << c.maxHeight;
    }
}

TEST(BodyRowModel, TheBodyGrowsFromItsGroundScaleToItsTopScaleAndTurnsAboutTheDownAxis) {
    const struct {
        int32_t z, maxHeight, ground, top;
        float scale;
    } cases[] = {{0, 1000, 300, 360, 300.0f}, {500, 1000, 300, 360, 330.0f}, {1000, 1000, 300, 360, 360.0f},
                 {500, 0, 300, 360, 300.0f},  {250, 1000, 400, 200, 350.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CharacterModel::bodyScale(c.z, c.maxHeight, c.ground, c.top), c.scale) << "at " << c.z;
    }
    // 90 degrees about (0, 0, -1) takes +x to -y.
    const Quaternion q = CharacterModel::turnAboutDown(90.0f);
    EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(q.z, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
    const Quaternion none = CharacterModel::turnAboutDown(std::nanf(""));
    EXPECT_FLOAT_EQ(none.w, 1.0f) << "a broken angle turns nothing";
}

// The sample duelist links its body row: the row's columns reach the visual and the battle (which keeps
// its height and never aims at it).
TEST_F(BodyRowData, TheDuelistsBodyRowGivesItsHeightScalesAndTurn) {
    const CharacterData* row = duelist();
    ASSERT_NE(row, nullptr);
    const Table60Data* body = row->getBodyRow();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getMaxHeight(), 1000);
    EXPECT_EQ(body->getGroundScale(), 300);
    EXPECT_EQ(body->getTopScale(), 360);
    EXPECT_TRUE(body->getFlightTurn());
    EXPECT_FALSE(body->getSteadySteering());
    EXPECT_EQ(row->getSideMode(), 1);
    EXPECT_TRUE(objectRowFromData(*row).carriable);
    EXPECT_EQ(character("archer")->getBodyRow(), nullptr);
}

// A body-row character's bar shows no number and no trail, and its body only while hit points are missing;
// another character shows all three.
TEST_F(BodyRowData, ABodyRowsBarShowsItsBodyOnlyWhileHurtAndNeitherNumberNorTrail) {
    const struct {
        const char* row;
        int32_t hp;
        bool number, trail, barBody;
    } cases[] = {{"duelist", 2000, false, false, false},
                 {"duelist", 1500, false, false, true},
                 {"duelist", 1, false, false, true},
                 {"knight", 2000, true, true, true},
                 {"knight", 1500, true, true, true}};
    for (const auto& c : cases) {
        ShownBody b(character(c.row), 900);
        ASSERT_NE(b.visual, nullptr) << c.row;
        b.bar.giveTo(*b.visual);
        b.body.hitPoints = c.hp;
        b.frames(2, 0.05f);
        EXPECT_EQ(b.visual->look.numberShown, c.number) << c.row << " at " << c.hp;
        EXPECT_EQ(b.visual->look.trailShown, c.trail) << c.row << " at " << c.hp;
        EXPECT_EQ(b.visual->look.barBodyShown, c.barBody) << c.row << " at " << c.hp;
    }
}

TEST_F(BodyRowData, TheOverlayFollowsTheBodysHeight) {
    ShownBody b(duelist(), 900);
    ASSERT_NE(b.visual, nullptr);
    VisualHolder* overlay = b.visual->overlayHolder();
    ASSERT_NE(overlay, nullptr);
    const float size = static_cast<float>(duelist()->getBarSize());
    ASSERT_GT(size, 0.0f);
    const struct {
        int32_t z;
        float scale;
    } heights[] = {{0, size * 0.006f}, {500, size * 0.006f * 0.75f}, {1000, size * 0.006f * 0.5f}};
    for (const auto& h : heights) {
        b.body.setPosition(900, 900, h.z);
        b.frames(1, 0.05f);
        EXPECT_FLOAT_EQ(overlay->getScaleX(), h.scale) << "at height " << h.z;
    }
    // A character without a body row keeps its overlay at the row's status scale.
    ShownBody plain(character("knight"), 900);
    plain.body.setPosition(900, 900, 800);
    plain.frames(1, 0.05f);
    ASSERT_NE(plain.visual->overlayHolder(), nullptr);
    EXPECT_FLOAT_EQ(plain.visual->overlayHolder()->getScaleX(), plain.visual->statusScale);
}

// Slots 8 and 9 show the body at rest or rolling and in flight, 7 the flight's trail, 6 an enemy's mark;
// state 0 clears 8 and 9, state 2 leaves 6 and 7 as it set them.
TEST_F(BodyRowData, TheBodyStateChoosesItsSlotsEffects) {
    const struct {
        const char* what;
        int32_t state;
        bool ownHalf;
        int32_t rows[4]; // stored rows expected in slots 8, 9, 6, 7 (0: empty)
    } cases[] = {
        {"at rest, an enemy", 0, false, {0, 0, 23, 0}},
        {"at rest, own team", 0, true, {0, 0, 0, 0}},
        {"rolling", 1, false, {18, 0, 23, 0}},
        {"flying", 2, false, {0, 19, 0, 20}},
        {"lying struck", 3, false, {21, 0, 23, 0}},
        {"falling back", 5, false, {0, 19, 23, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShownBody b(duelist(), c.ownHalf ? 16 * 300 : 900);
        b.body.bodyState = c.state;
        b.frames(2, 0.05f);
        const int32_t slots[4] = {8, 9, 6, 7};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(b.rowIn(slots[i]), c.rows[i] != 0 ? CharacterVisual::storedEffectRow(c.rows[i]) : nullptr)
                << "slot " << slots[i];
        }
    }
    // A rolling body that takes off swaps its slot 8 for 9; coming back to rest clears both.
    ShownBody b(duelist(), 900);
    b.body.bodyState = 1;
    b.frames(1, 0.05f);
    EXPECT_TRUE(b.visual->statusActive(8));
    b.body.bodyState = 2;
    b.frames(1, 0.05f);
    EXPECT_FALSE(b.visual->statusActive(8));
    EXPECT_TRUE(b.visual->statusActive(9));
    b.body.bodyState = 0;
    b.frames(1, 0.05f);
    EXPECT_FALSE(b.visual->statusActive(8));
    EXPECT_FALSE(b.visual->statusActive(9));
    // A character without a body row uses none of these slots.
    ShownBody plain(character("archer"), 900);
    plain.body.bodyState = 2;
    plain.frames(1, 0.05f);
    for (int32_t slot : {6, 7, 8, 9}) EXPECT_FALSE(plain.visual->statusActive(slot)) << "slot " << slot;
}

// Falling back (state 5), the body shows its event effect once as the event rises.
TEST_F(BodyRowData, TheBodyEventShowsOnceAsItRises) {
    ShownBody b(duelist(), 900);
    b.body.bodyState = 5;
    b.frames(1, 0.05f);
    const int32_t before = CharacterVisual::activity().bodyEvents;
    b.body.bodyEvent = true;
    b.frames(3, 0.05f);
    EXPECT_EQ(CharacterVisual::activity().bodyEvents, before + 1) << "once while it stays on";
    b.body.bodyEvent = false;
    b.frames(1, 0.05f);
    b.body.bodyEvent = true;
    b.frames(1, 0.05f);
    EXPECT_EQ(CharacterVisual::activity().bodyEvents, before + 2) << "again as it rises again";
}

// In the score battle a body that falls while the other team scored shows its death row; without a goal
// it shows the row's alternative one. Outside that battle the score does not count.
TEST_F(BodyRowData, AFallInTheScoreBattleShowsTheGoalsOrTheAlternativeEffect) {
    const struct {
        const char* what;
        int32_t gameMode;
        bool goal;
        bool alternative;
    } cases[] = {
        {"score battle, no goal", CharacterVisual::kFriendlyScoreMode, false, true},
        {"score battle, a goal", CharacterVisual::kFriendlyScoreMode, true, false},
        {"another battle", 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BattleMode mode;
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
        ClientBattleManager* manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        auto* state = const_cast<ClientBattleState*>(manager->state());
        ASSERT_NE(state, nullptr);
        state->gameMode = c.gameMode;
        BattlePlayerEntry* enemy = nullptr;
        for (int32_t i = 0; i < state->getPlayerCount() && enemy == nullptr; ++i) {
            auto* p = const_cast<BattlePlayerEntry*>(state->player(i));
            if (p != nullptr && p->team == 1) enemy = p;
        }
        ASSERT_NE(enemy, nullptr);
        ShownBody b(duelist(), 900);
        b.body.team = 0;
        b.frames(1, 0.05f);
        if (c.goal) {
            enemy->score += 1;
            b.frames(1, 0.05f);
        }
        EXPECT_EQ(b.visual->shown.scoreRose, c.goal);
        BattleEffectList& effects = b.visuals.playedEffects();
        const int32_t lastBefore = effects.lastSpawnedId();
        b.body.hitPoints = 0;
        b.frames(1, 0.05f);
        const Table07Data* alternative = CharacterVisual::effectRowNamed(duelist()->getAltDeathEffect());
        ASSERT_NE(alternative, nullptr);
        const Table07Data* expected = c.alternative ? alternative : CharacterVisual::storedEffectRow(25);
        int32_t shown = 0, shownAlternative = 0;
        for (int32_t id = lastBefore + 1; id <= effects.lastSpawnedId(); ++id) {
            const BattleEffect* spawned = effects.find(id);
            if (spawned == nullptr) continue;
            shown += spawned->row() == expected ? 1 : 0;
            shownAlternative += spawned->row() == alternative ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(shownAlternative, c.alternative ? 1 : 0);
        mode.leave();
    }
}

// The body turns along its flight (its row asks for it) as it moves, its model's orientation a unit turn;
// a character without a body row keeps no orientation.
TEST_F(BodyRowData, TheModelOfAFlyingBodyTurnsAlongItsFlight) {
    ShownBody b(duelist(), 900);
    CharacterModel* model = b.visual->characterModel();
    ASSERT_NE(model, nullptr);
    b.frames(1, 0.05f);
    const int64_t turnsBefore = CharacterModel::bodyTurnsMade();
    b.body.bodyState = 2;
    for (int i = 1; i <= 6; ++i) {
        b.body.setPosition(900 + 30 * i, 900, 40 * i);
        b.frames(1, 0.05f);
    }
    EXPECT_EQ(CharacterModel::bodyTurnsMade(), turnsBefore + 6);
    EXPECT_EQ(model->lastBodyState, 2);
    EXPECT_NEAR(model->orientation.length(), 1.0f, 1e-5f);
    EXPECT_GT(Quaternion::angleBetweenDegrees(model->orientation, Quaternion::identity()), 1.0f) << "it turned";
    EXPECT_GT(model->lastVerticalSpeed, 0.0f);
    EXPECT_TRUE(model->finishPose());

    ShownBody plain(character("archer"), 900);
    ASSERT_NE(plain.visual->characterModel(), nullptr);
    plain.body.bodyState = 2;
    plain.body.setPosition(960, 900, 80);
    plain.frames(2, 0.05f);
    EXPECT_EQ(plain.visual->characterModel()->orientation.lengthSquared(), 0.0f);
    EXPECT_TRUE(plain.visual->characterModel()->finishPose());
}

// In an event battle (option 17) a body keeps the event body's stored row in slot 2, whatever status
// another player put on it; elsewhere, and for characters without a body, that status chooses the row.
TEST_F(BodyRowData, AnEventBattlesBodyKeepsItsOwnRowInTheOtherStatusSlot) {
    BattleMode mode;
    ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300));
    auto* state = const_cast<ClientBattleState*>(getClientBattleManager() != nullptr ? getClientBattleManager()->state() : nullptr);
    ASSERT_NE(state, nullptr);
    const std::vector<int32_t> keptOptions = state->battleOptions;
    const struct {
        const char* what;
        const char* row;
        bool eventBattle;
        bool otherStatus;
        int32_t storedRow; // 0: the slot stays empty
    } cases[] = {
        {"a body in an event battle", "duelist", true, false, CharacterVisual::kEventBodyStatusRow},
        {"a body with a status in an event battle", "duelist", true, true, CharacterVisual::kEventBodyStatusRow},
        {"a body with a status elsewhere", "duelist", false, true, 47},
        {"a body without a status elsewhere", "duelist", false, false, 0},
        {"no body, a status, an event battle", "archer", true, true, 47},
        {"no body, no status, an event battle", "archer", true, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        state->battleOptions = keptOptions;
        if (k.eventBattle) state->battleOptions.push_back(CharacterVisual::kEventSkinOption);
        ShownBody b(character(k.row), 900);
        if (k.otherStatus) {
            b.body.statuses = {2};
            b.body.pathValues = {-1}; // no player named: the stored row of the status
        }
        b.frames(2, 0.05f);
        EXPECT_EQ(b.rowIn(2), k.storedRow != 0 ? CharacterVisual::storedEffectRow(k.storedRow) : nullptr);
        if (k.storedRow != 0) {
            const int32_t id = b.visual->statusEffects[2].effectId;
            b.frames(2, 0.05f);
            EXPECT_EQ(b.visual->statusEffects[2].effectId, id) << "kept, not restarted";
        }
    }
    state->battleOptions = keptOptions;
}

} // namespace
} // namespace ql::test
