#include <gtest/gtest.h>

#include <vector>

#include "SampleDataTest.h"
#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "battle_view/view/CharacterVisual.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

// The skin a character shows: its owner player's chosen skin, else the skin of the owner's current
// character entry; the owner's other characters wear one of the two skins that skin links; else the row's
// own. A skin chosen at the battle's set-up reaches the loadout, the player entry and the visual's model.

namespace ql::test {
namespace {

class CharacterSkin : public SampleModelDataTest {
protected:
    static const Table29Data* skin(const char* name) {
        return name == nullptr ? nullptr : dynamic_cast<const Table29Data*>(DataTables::findInTable(String(name), 29, nullptr));
    }
};

using Source = CharacterVisual::SkinSource;

TEST_F(CharacterSkin, TheSampleRangerLinksTwoSkinsAndAPostChoosesTheSecond) {
    const Table29Data* ranger = skin("archer_ranger");
    ASSERT_NE(ranger, nullptr);
    const Table44Data* definition = ranger->getPartner().get();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->linkedSkin(0), skin("mage_signature"));
    EXPECT_EQ(definition->linkedSkin(1), skin("duelist_signature"));
    EXPECT_EQ(definition->linkedSkin(2), nullptr);
    EXPECT_EQ(definition->linkedSkin(-1), nullptr);
    EXPECT_EQ(skin("archer_signature")->getPartner()->linkedSkin(0), nullptr) << "an empty cell links nothing";
    EXPECT_EQ(character("wave_post_2")->getLinkedSkinChoice(), 1);
    EXPECT_EQ(character("gear_ring_character")->getLinkedSkinChoice(), 0) << "no value: the first";
}

TEST_F(CharacterSkin, TheRulesApplyInTheirOrder) {
    struct Case {
        const char* what;
        const char* row;           // the character shown
        bool owned;                // its owner index names a player entry
        const char* chosen;        // the player's chosen skin (a row of table 29 or another)
        int chosenTable;
        const char* entrySkins[2]; // the skins of the player's two character entries
        int32_t current;           // the current entry (the snapshots' loadout)
        const char* expected;
        Source source;
    };
    // The player's character entries: the knight (0) and the archer (1), the archer played unless a case
    // says otherwise.
    const Case cases[] = {
        {"no owner: the row's own", "archer", false, "archer_ranger", 29, {nullptr, nullptr}, 1, "archer_signature",
         Source::kRowDefault},
        {"the chosen skin", "archer", true, "archer_ranger", 29, {nullptr, nullptr}, 1, "archer_ranger", Source::kChosen},
        {"the chosen skin before the entry's", "archer", true, "archer_ranger", 29, {nullptr, "knight_signature"}, 1,
         "archer_ranger", Source::kChosen},
        {"none chosen: the current entry's", "archer", true, nullptr, 29, {nullptr, "archer_ranger"}, 1, "archer_ranger",
         Source::kCharacterEntry},
        {"a chosen row of another table is no skin", "archer", true, "knight", 16, {nullptr, "archer_ranger"}, 1,
         "archer_ranger", Source::kCharacterEntry},
        {"the entry the snapshots name", "knight", true, nullptr, 29, {"knight_signature", "archer_ranger"}, 0,
         "knight_signature", Source::kCharacterEntry},
        {"the player plays another character now", "knight", true, nullptr, 29, {nullptr, "archer_ranger"}, 1,
         "knight_signature", Source::kRowDefault},
        {"a snapshot entry past the list: the selected one", "archer", true, nullptr, 29, {nullptr, "archer_ranger"}, 7,
         "archer_ranger", Source::kCharacterEntry},
        {"nothing from the player: the row's own", "archer", true, nullptr, 29, {nullptr, nullptr}, 1,
         "archer_signature", Source::kRowDefault},
        {"a skin for the player's character is not the tower's", "tower", true, "archer_ranger", 29, {nullptr, nullptr},
         1, nullptr, Source::kNone},
        {"another category: the first linked skin", "gear_ring_character", true, "archer_ranger", 29,
         {nullptr, nullptr}, 1, "mage_signature", Source::kLinked},
        {"another category: the second linked skin by its choice", "wave_post_2", true, nullptr, 29,
         {nullptr, "archer_ranger"}, 1, "duelist_signature", Source::kLinked},
        {"another category, a skin that links none: the row's own", "gear_ring_character", true, "archer_signature",
         29, {nullptr, nullptr}, 1, nullptr, Source::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CharacterData* row = character(c.row);
        ASSERT_NE(row, nullptr);
        BattlePlayerEntry owner;
        owner.characterRows = {character("knight"), character("archer")};
        owner.selectedCharacter = 1;
        owner.loadout = c.current;
        owner.chosenSkin = c.chosen != nullptr ? DataTables::findInTable(String(c.chosen), c.chosenTable, nullptr) : nullptr;
        for (const char* name : c.entrySkins) owner.characterSkins.push_back(skin(name));
        const CharacterVisual::SkinChoice choice = CharacterVisual::chooseSkin(row, row->getKind(), c.owned ? &owner : nullptr);
        EXPECT_EQ(choice.skin, c.expected != nullptr ? skin(c.expected) : nullptr)
            << (choice.skin != nullptr ? choice.skin->getName().c_str() : "none");
        EXPECT_EQ(choice.source, c.source);
    }
}

// A character whose player gives it no skin: the event's skin for the event's character (the archer) under
// the battle's option, else the arena's first default; the environment's skin for category 10 in the test
// environment, else the arena's second default; the arena's third default for the warden; else the row's
// own. A rule whose skin is missing gives way to the next.
TEST_F(CharacterSkin, WithoutASkinFromThePlayerTheFallbacksApplyInTheirOrder) {
    struct Case {
        const char* what;
        const char* row;
        int32_t category;
        bool eventOption;
        const char* arena[3];
        int32_t environment;
        const char* expected;
        Source source;
    };
    const Case cases[] = {
        {"the event's skin under the option", "archer", 0, true, {"knight_signature", nullptr, nullptr}, 0,
         "archer_ranger", Source::kEventSkin},
        {"without the option the arena's first default", "archer", 0, false, {"knight_signature", nullptr, nullptr}, 0,
         "knight_signature", Source::kArenaDefault},
        {"without either the row's own", "archer", 0, false, {nullptr, "knight_signature", "knight_signature"}, 0,
         "archer_signature", Source::kRowDefault},
        {"the option dresses only the event's character", "knight", 0, true, {"archer_ranger", nullptr, nullptr}, 0,
         "knight_signature", Source::kRowDefault},
        {"category 10 in the test environment", "knight", 10, false, {nullptr, "mage_signature", nullptr}, 1,
         "warden_signature", Source::kEnvironmentSkin},
        {"category 10 elsewhere: the arena's second default", "knight", 10, false, {nullptr, "mage_signature", nullptr},
         0, "mage_signature", Source::kArenaDefault},
        {"category 10 without a second default", "knight", 10, false, {"archer_ranger", nullptr, "mage_signature"}, 0,
         "knight_signature", Source::kRowDefault},
        {"the warden's third default", "warden", 0, false, {"archer_ranger", "knight_signature", "mage_signature"}, 1,
         "mage_signature", Source::kArenaDefault},
        {"the test environment alone dresses nobody", "warden", 0, false, {nullptr, nullptr, nullptr}, 1,
         "warden_signature", Source::kRowDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CharacterData* row = character(c.row);
        ASSERT_NE(row, nullptr);
        CharacterVisual::SkinFallbacks fallbacks;
        fallbacks.eventOption = c.eventOption;
        for (size_t i = 0; i < 3; ++i) fallbacks.arenaDefaults[i] = skin(c.arena[i]);
        fallbacks.environment = c.environment;
        BattlePlayerEntry owner; // a player with no skin for the character
        owner.characterRows = {row};
        const CharacterVisual::SkinChoice choice = CharacterVisual::chooseSkin(row, c.category, &owner, fallbacks);
        EXPECT_EQ(choice.skin, skin(c.expected)) << (choice.skin != nullptr ? choice.skin->getName().c_str() : "none");
        EXPECT_EQ(choice.source, c.source);
    }
    // A skin from the player comes first, whatever the fallbacks say.
    CharacterVisual::SkinFallbacks event;
    event.eventOption = true;
    BattlePlayerEntry chose;
    chose.characterRows = {character("archer")};
    chose.chosenSkin = skin("archer_signature");
    EXPECT_EQ(CharacterVisual::chooseSkin(character("archer"), 0, &chose, event).source, Source::kChosen);
}

TEST_F(CharacterSkin, TheRowsOwnWithoutARow) {
    BattlePlayerEntry owner;
    owner.chosenSkin = skin("archer_ranger");
    const CharacterVisual::SkinChoice choice = CharacterVisual::chooseSkin(nullptr, 0, &owner);
    EXPECT_EQ(choice.skin, nullptr);
    EXPECT_EQ(choice.source, Source::kNone);
}

// A device battle whose own player chose the ranger skin: the loadouts of the character it dresses take it
// as their presentation row, the player entry carries it, and the own character's visual shows its model.
TEST_F(CharacterSkin, AChosenSkinGoesFromTheSetUpToTheOwnCharactersModel) {
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "the ranger chosen" : "nothing chosen");
        BattleMode mode;
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        options.characters = {"archer"};
        DeviceBattleSetup setup;
        setup.chosenSkin = chosen ? skin("archer_ranger") : nullptr;
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options, setup));
        ASSERT_TRUE(mode.loadUntilReady());
        const BattlePlayer* player = mode.deviceBattle()->getPlayer(0);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(player->loadouts.empty());
        EXPECT_EQ(player->loadouts.front().presentationRows[0], chosen ? skin("archer_ranger")->getGlobalId() : 0);
        const BattlePlayerEntry* entry = mode.battleState->player(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->chosenSkin, chosen ? skin("archer_ranger") : nullptr);
        EXPECT_EQ(entry->currentCharacterSkin(), chosen ? skin("archer_ranger") : nullptr);
        float time = 0.0f;
        for (int frame = 0; frame < 20; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        const CharacterVisual* own = nullptr;
        for (const auto& object : mode.battleState->currentSet->objects) {
            const auto* visual = object != nullptr ? dynamic_cast<const CharacterVisual*>(object->getVisual()) : nullptr;
            if (visual != nullptr && visual->isControlled) own = visual;
        }
        ASSERT_NE(own, nullptr);
        const Table29Data* expected = chosen ? skin("archer_ranger") : skin("archer_signature");
        EXPECT_EQ(own->skin, expected);
        EXPECT_EQ(own->skinSource, chosen ? Source::kChosen : Source::kRowDefault);
        EXPECT_EQ(own->skinRow, expected->getPartner().get());
        ASSERT_NE(own->characterModel(), nullptr);
        EXPECT_EQ(own->characterModel()->appearanceRow, expected);
        mode.leave();
    }
}

// The skins the home selected for the player's characters reach the loadouts as their character entries'
// skins; a skin chosen for the battle still comes first, and a row that is no skin is passed over.
TEST_F(CharacterSkin, TheHomesSelectedSkinsDressTheLoadoutsCharacters) {
    struct Case {
        const char* what;
        std::vector<const GameData*> homeSkins;
        const char* chosen;
        const char* entrySkin; // the loadout's first presentation row (null: none)
        const char* shown;
        Source source;
    };
    const Case cases[] = {
        {"the home's skin", {skin("archer_ranger")}, nullptr, "archer_ranger", "archer_ranger", Source::kCharacterEntry},
        {"the chosen skin over the home's", {skin("archer_ranger")}, "archer_signature", "archer_signature",
         "archer_signature", Source::kChosen},
        {"a row that is no skin", {character("knight")}, nullptr, nullptr, "archer_signature", Source::kRowDefault},
        {"nothing selected", {}, nullptr, nullptr, "archer_signature", Source::kRowDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleMode mode;
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        options.characters = {"archer"};
        DeviceBattleSetup setup;
        setup.characterSkins = c.homeSkins;
        setup.chosenSkin = skin(c.chosen);
        mode.enter();
        ASSERT_TRUE(mode.createLocalBattle(options, setup));
        ASSERT_TRUE(mode.loadUntilReady());
        const BattlePlayer* player = mode.deviceBattle()->getPlayer(0);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(player->loadouts.empty());
        EXPECT_EQ(player->loadouts.front().presentationRows[0], c.entrySkin != nullptr ? skin(c.entrySkin)->getGlobalId() : 0);
        float time = 0.0f;
        for (int frame = 0; frame < 20; ++frame) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
        const CharacterVisual* own = nullptr;
        for (const auto& object : mode.battleState->currentSet->objects) {
            const auto* visual = object != nullptr ? dynamic_cast<const CharacterVisual*>(object->getVisual()) : nullptr;
            if (visual != nullptr && visual->isControlled) own = visual;
        }
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->skin, skin(c.shown));
        EXPECT_EQ(own->skinSource, c.source);
        mode.leave();
    }
}

// A battle start's item names the skin its player chose for the character: a table-29 row becomes the
// entry's chosen skin; a reference to another table, or none, leaves the entry without one. A loadout's
// skin row reads its first presentation row alike.
TEST_F(CharacterSkin, ABattleStartsItemCarriesThePlayersChosenSkin) {
    struct Case {
        const char* what;
        int32_t skinRow;
        const Table29Data* chosen;
    };
    const Case cases[] = {
        {"a skin", skin("archer_ranger")->getGlobalId(), skin("archer_ranger")},
        {"a row of another table", character("knight")->getGlobalId(), nullptr},
        {"none", 0, nullptr},
        {"a reference to no row", 29 * 1000000 + 999, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattlePlayerEntry entry;
        PlayerEntry item;
        item.characterRow = character("archer")->getGlobalId();
        item.skinRow = c.skinRow;
        takeSelectedCharacter(entry, item, false);
        EXPECT_EQ(entry.chosenSkin, c.chosen);
        EXPECT_EQ(CharacterVisual::chooseSkin(character("archer"), 0, &entry).skin,
                  c.chosen != nullptr ? c.chosen : skin("archer_signature"));
        Loadout loadout; // a loadout's first presentation row names its skin the same way
        loadout.presentationRows[0] = c.skinRow;
        EXPECT_EQ(loadout.skinRow(), c.chosen);
    }
}

// A skin whose model definition names another character does not dress the player's one: the set-up leaves
// the loadout and the entry without it.
TEST_F(CharacterSkin, ASkinMadeForAnotherCharacterIsNotTaken) {
    Table44Data* definition = const_cast<Table44Data*>(skin("archer_ranger")->getPartner().get());
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(skinDressesCharacter(skin("archer_ranger"), character("archer")));
    definition->character.set(character("knight"), true);
    EXPECT_FALSE(skinDressesCharacter(skin("archer_ranger"), character("archer")));
    EXPECT_TRUE(skinDressesCharacter(skin("archer_ranger"), character("knight")));
    EXPECT_FALSE(skinDressesCharacter(character("archer"), character("archer"))) << "a character row is no skin";
    EXPECT_FALSE(skinDressesCharacter(skin("archer_ranger"), nullptr));
    // Chosen by a player of the archer, it is not worn; a player of the knight wears it.
    BattlePlayerEntry owner;
    owner.characterRows = {character("archer")};
    owner.chosenSkin = skin("archer_ranger");
    EXPECT_EQ(CharacterVisual::chooseSkin(character("archer"), 0, &owner).skin, skin("archer_signature"));
    EXPECT_EQ(CharacterVisual::chooseSkin(character("knight"), 0, &owner).skin, skin("archer_ranger"));
    definition->character.clear();
}

} // namespace
} // namespace ql::test
