#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "SampleDataTest.h"
#include "battle/BattleSnapshot.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/CharacterData.h"
#include "battle/ObjectRow.h"
#include "data/rows/Table44Data.h"
#include "data/rows/Table58Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/WidgetScreens.h"

// A player's main character carries the rank row of its owner's kill streak: the star of the rank the
// streak last reached shows over the bar for a while, then shrinks away; the names of a team's object and
// the last-hit-point pulse of the body.

namespace ql::test {
namespace {

TEST(CharacterRankRow, AStarShowsForTheLongerOfTheSettingAndItsClip) {
    const struct {
        int32_t starTick;
        float seconds;
        int32_t now;
        int32_t remaining;
    } cases[] = {
        {100, 1.0f, 100, 40},  // the two seconds of the setting outlast a one-second clip
        {100, 3.0f, 100, 60},  // a longer clip shows for its own length
        {100, 1.0f, 139, 1},
        {100, 1.0f, 140, 0},
        {100, 1.0f, 200, -60},
        {0, NAN, 10, 30},      // a clip without a length shows for the setting's time
        {100, -5.0f, 100, 40},
        {100, 1.0f, 99, 0},    // a star reached later (a replay sought back) is not shown
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterVisual::rankRowRemaining(c.starTick, c.seconds, c.now), c.remaining)
            << c.starTick << " " << c.seconds << " " << c.now;
    }
}

// Two players in snapshot slots 0 and 1; the records of a tick give the kills of each and who stands.
struct StreakTick {
    int32_t tick;
    int32_t kills[2];
    bool alive[2];
};

TEST(CharacterRankRow, KillsOfTheSnapshotsRaiseTheStreakAndAFallEndsIt) {
    ClientBattleState state;
    state.resetPlayers(2);
    for (int32_t i = 0; i < 2; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i;
        state.appendPlayer(std::move(entry));
    }
    SnapshotLayout layout;
    layout.slots = {{0, false}, {1, false}};
    const struct {
        StreakTick tick;
        int32_t streak[2];
        int32_t starCount[2];
        int32_t starTick[2];
    } steps[] = {
        {{10, {0, 0}, {true, true}}, {0, 0}, {0, 0}, {-1, -1}},
        {{11, {1, 0}, {true, true}}, {1, 0}, {1, 0}, {11, -1}},
        {{12, {2, 0}, {true, true}}, {3, 0}, {3, 0}, {12, -1}},  // two kills in one tick
        {{13, {0, 0}, {true, true}}, {3, 0}, {3, 0}, {12, -1}},  // the star stays where it was reached
        {{14, {3, 1}, {true, false}}, {6, 0}, {5, 1}, {14, 14}}, // past the fifth rank the fifth shows again;
                                                                 // the second scored and fell in one tick
        {{15, {0, 0}, {false, true}}, {0, 0}, {5, 1}, {14, 14}}, // a fall ends the streak, not the star shown
        {{16, {1, 0}, {true, true}}, {1, 0}, {1, 1}, {16, 14}},
    };
    for (const auto& s : steps) {
        BattleSnapshot snapshot;
        snapshot.players.resize(2);
        for (size_t i = 0; i < 2; ++i) {
            snapshot.players[i].alive = s.tick.alive[i];
            for (int32_t k = 0; k < s.tick.kills[i]; ++k) snapshot.players[i].killList.emplace_back(1 - static_cast<int32_t>(i), 1);
        }
        state.countRankStars(snapshot, layout, s.tick.tick);
        for (int32_t i = 0; i < 2; ++i) {
            const BattlePlayerEntry& entry = *state.player(i);
            EXPECT_EQ(entry.killStreak, s.streak[i]) << "tick " << s.tick.tick << " player " << i;
            EXPECT_EQ(entry.starCount, s.starCount[i]) << "tick " << s.tick.tick << " player " << i;
            EXPECT_EQ(entry.starTick, s.starTick[i]) << "tick " << s.tick.tick << " player " << i;
        }
    }
}

class CharacterRowsOfTheSample : public SampleDataTest {};

TEST_F(CharacterRowsOfTheSample, TheLastHitPointPulsesOnlyARowWithASecondObjectOfSideKindTwo) {
    const auto* mage = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("mage"), 16, nullptr));
    const auto* archer = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(mage, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_TRUE(mage->hasObjectRef2());
    ASSERT_EQ(mage->getSideKind(), 2);
    const struct {
        const CharacterData* row;
        int32_t hitPoints;
        bool pulses;
    } cases[] = {{mage, 1, true}, {mage, 2, false}, {mage, 0, false}, {archer, 1, false}, {nullptr, 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterVisual::pulsesAtLastHitPoint(c.row, c.hitPoints), c.pulses)
            << (c.row != nullptr ? c.row->getName().c_str() : "no row") << " at " << c.hitPoints;
    }
}

TEST(CharacterRankRow, ATeamsObjectIsNamedByItsTeamsScore) {
    ClientBattleState state;
    state.resetPlayers(3);
    const int32_t teams[] = {0, 1, 1};
    const int32_t scores[] = {4, 7, 5};
    for (int32_t i = 0; i < 3; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = teams[i];
        entry->score = scores[i];
        state.appendPlayer(std::move(entry));
    }
    const String one = CharacterVisual::teamObjectName(state, 1);
    EXPECT_NE(one.view().find("12"), std::string_view::npos) << one.c_str();
    EXPECT_EQ(one.view().find(CharacterVisual::kTeamObjectNamePlaceholder), std::string_view::npos) << one.c_str();
    const String none = CharacterVisual::teamObjectName(state, 3);
    EXPECT_NE(none.view().find('0'), std::string_view::npos) << none.c_str();
}

class CharacterRankRowInBattle : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/battle.qc") || loadResourceFileNow("ui/battle.qc"));
        PlayerDeviceBattleTest::SetUp();
    }
    // The main characters of the shown set with their visuals.
    std::vector<CharacterVisual*> mainCharacters() {
        std::vector<CharacterVisual*> out;
        if (state->currentSet == nullptr) return out;
        for (const auto& object : state->currentSet->objects) {
            auto* visual = object != nullptr ? dynamic_cast<CharacterVisual*>(object->getVisual()) : nullptr;
            if (visual != nullptr && object->rowKind() == 0 && object->ownerIndex >= 0) out.push_back(visual);
        }
        return out;
    }
    float time = 0.0f;
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) mode.update(time += 0.05f, 0.05f);
    }
};

TEST_F(CharacterRankRowInBattle, TheOwnersStarShowsOverTheBarThenShrinksAway) {
    for (int i = 0; i < 200 && mainCharacters().size() < 2; ++i) frames(1);
    const std::vector<CharacterVisual*> visuals = mainCharacters();
    ASSERT_GE(visuals.size(), 2u);
    for (CharacterVisual* v : visuals) {
        ASSERT_NE(v->rankRow, nullptr);
        ASSERT_EQ(v->rankIcons.size(), 5u);
        EXPECT_EQ(v->rankRow->getParent(), nullptr) << "no star reached: the row stands outside the overlay layer";
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(v->rankIcons[i]->row(), findTable58RowByKey(static_cast<int32_t>(i) + 1));
            ASSERT_NE(v->rankIcons[i]->slot()->getClip(), nullptr) << "rank " << i + 1 << " shows its row's star";
            EXPECT_EQ(v->rankRow->findMovieClip(String::format("rank_%d", static_cast<int>(i) + 1).c_str()), nullptr)
                << "the template gives way to its star";
        }
        // The stars stand in the templates' places, left to right.
        EXPECT_LT(v->rankIcons[0]->getX(), v->rankIcons[4]->getX());
    }
    // The owner of the first reaches its second rank now.
    CharacterVisual* v = visuals.front();
    BattlePlayerEntry* owner = state->players[static_cast<size_t>(v->object()->ownerIndex)].get();
    ASSERT_NE(owner, nullptr);
    const int32_t shows = CharacterVisual::activity().rankStarShows;
    owner->starCount = 2;
    owner->starTick = v->object()->set->tick;
    owner->killStreak = 2;
    frames(1);
    ASSERT_NE(v->object(), nullptr);
    EXPECT_EQ(v->starCount, 2);
    EXPECT_TRUE(v->rankRowShown);
    EXPECT_EQ(v->rankRow->getParent(), &manager->view->overlayLayer);
    EXPECT_EQ(v->rankIcons[1]->getParent(), v->rankRow.get());
    for (size_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(v->rankIcons[i]->getParent(), nullptr) << "rank " << i + 1;
    EXPECT_FLOAT_EQ(v->rankRow->getScaleX(), 0.85f * 3.0f / 4.0f) << "the second rank's star stands at its visual level, 3 of 4";
    EXPECT_EQ(CharacterVisual::activity().rankVisualLevel, 3);
    EXPECT_EQ(CharacterVisual::activity().rankStarShows, shows + 1) << "the star played as its row came up";
    // Over its last tick the row shrinks, then it hides.
    const int32_t ticks = CharacterVisual::rankRowRemaining(v->starTick, v->rankIcons[1]->slot()->getClip()->getDuration(),
                                                            v->object()->set->tick);
    for (int32_t i = 0; i < ticks + 5 && v->rankRowShown; ++i) frames(1);
    EXPECT_FALSE(v->rankRowShown) << "still " << CharacterVisual::rankRowRemaining(v->starTick, 1.0f, v->object()->set->tick);
    EXPECT_EQ(v->rankRow->getParent(), nullptr);
    EXPECT_LT(v->rankRow->getScaleX(), 0.85f * 3.0f / 4.0f);
}

// The sample's rank visual levels (table 3 "RankVisualLevels": 3, 3, 4, 5, 6); any other rank is at the
// default level.
TEST_F(CharacterRankRowInBattle, EachRankHasItsVisualLevel) {
    const struct {
        int32_t rank;
        int32_t level;
    } cases[] = {{1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {0, 4}, {6, 4}, {-1, 4}, {INT32_MAX, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterVisual::visualLevelOfRank(c.rank), c.level) << "rank " << c.rank;
    }
}

// A gauge character (class 12) wears its skin's special effect in status slot 35 while its gauge is full.
TEST_F(CharacterRankRowInBattle, AFullGaugeShowsTheSkinsSpecialEffect) {
    for (int i = 0; i < 200 && mainCharacters().empty(); ++i) frames(1);
    ASSERT_FALSE(mainCharacters().empty());
    CharacterVisual* v = mainCharacters().front();
    auto* c = const_cast<ClientCharacterObject*>(dynamic_cast<const ClientCharacterObject*>(v->object()));
    ASSERT_NE(c, nullptr);
    const auto* bow = dynamic_cast<const Table44Data*>(DataTables::findInTable(String("bow"), 44, nullptr));
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(CharacterVisual::gaugeFullEffect(bow), nullptr);
    const ObjectRow* own = c->objectRow;
    ObjectRow gaugeRow = *own;
    gaugeRow.characterClass = CharacterVisual::kGaugeSkinClass;
    const Table44Data* ownSkin = v->skinRow;
    v->skinRow = bow;
    c->gaugeKind = 1;
    c->gaugeNeeded = 10;
    const struct {
        int32_t characterClass;
        int32_t gauge;
        bool shown;
    } cases[] = {{CharacterVisual::kGaugeSkinClass, 10, true}, {CharacterVisual::kGaugeSkinClass, 9, false},
                 {CharacterVisual::kGaugeSkinClass, 12, true}, {own->characterClass, 10, false}};
    for (const auto& k : cases) {
        gaugeRow.characterClass = k.characterClass;
        c->objectRow = &gaugeRow;
        c->gaugeCurrent = k.gauge;
        v->update(*c, 0.05f);
        EXPECT_EQ(v->statusActive(35), k.shown) << "class " << k.characterClass << ", gauge " << k.gauge;
        // Another class leaves the slot as it was: stop it here so that each case starts empty.
        v->stopStatus(35, false);
    }
    c->objectRow = own;
    v->skinRow = ownSkin;
}

// While the battle screen edits the controls' layout it hides the rank rows; the reached star comes up
// (and plays its show) once the editing ends.
TEST_F(CharacterRankRowInBattle, TheScreensLayoutEditingHidesTheRow) {
    for (int i = 0; i < 200 && mainCharacters().empty(); ++i) frames(1);
    const std::vector<CharacterVisual*> visuals = mainCharacters();
    ASSERT_FALSE(visuals.empty());
    ASSERT_NE(manager->battleScreen, nullptr);
    CharacterVisual* v = visuals.front();
    BattlePlayerEntry* owner = state->players[static_cast<size_t>(v->object()->ownerIndex)].get();
    ASSERT_NE(owner, nullptr);
    manager->battleScreen->setLayoutEditing(true);
    owner->starCount = 1;
    owner->starTick = v->object()->set->tick;
    owner->killStreak = 1;
    const int32_t shows = CharacterVisual::activity().rankStarShows;
    frames(2);
    EXPECT_FALSE(v->rankRowShown);
    EXPECT_EQ(v->rankRow->getParent(), nullptr) << "hidden while the layout is edited";
    EXPECT_EQ(CharacterVisual::activity().rankStarShows, shows);
    manager->battleScreen->setLayoutEditing(false);
    frames(1);
    EXPECT_TRUE(v->rankRowShown);
    EXPECT_EQ(v->rankRow->getParent(), &manager->view->overlayLayer);
    EXPECT_EQ(CharacterVisual::activity().rankStarShows, shows + 1) << "the star shows as the row comes up";
}

} // namespace
} // namespace ql::test
