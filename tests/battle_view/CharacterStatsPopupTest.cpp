#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleDataTest.h"
#include "app/HomeModelViews.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "data/rows/CharacterData.h"
#include "home/PlayerState.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TooltipBubble.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

namespace cs = character_stats;

class CharacterStatsPopupTest : public SampleDataTest {
protected:
    static const CharacterData* archer() {
        return dynamic_cast<const CharacterData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    }
    static String field(const MovieClip* clip, const char* row, const char* name) {
        const MovieClip* r = clip != nullptr ? clip->findMovieClip(row) : nullptr;
        const TextField* f = r != nullptr ? r->findTextField(name) : nullptr;
        return f != nullptr ? f->getText() : String("<missing>");
    }
};

TEST(CharacterStatValueTest, LevelValueWithGrowthOrExtraValue) {
    const struct {
        int32_t base, growth, extra, level, value, shownGrowth;
    } cases[] = {
        {400, 20, 0, 1, 400, 20},
        {400, 20, 0, 3, 440, 20},
        {400, 20, 0, 0, 400, 20},     // a level below 1 counts as 1
        {400, 20, 70, 3, 76, 3},      // the extra value grows by its twentieth (70 / 20 = 3)
        {0, 0, 19, 5, 19, 0},         // below 20 it does not grow
        {2000000000, 2000000000, 0, 9, 2147483647, 2000000000}, // held to the int32 range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << "/" << c.growth << "/" << c.extra << " at " << c.level);
        int32_t growth = -1;
        EXPECT_EQ(statLevelValue(c.base, c.growth, c.extra, c.level, &growth), c.value);
        EXPECT_EQ(growth, c.shownGrowth);
    }
    EXPECT_EQ(String("440"), statValueText(440, 20, false, 1));
    EXPECT_EQ(String("440 +20"), statValueText(440, 20, true, 0));
    EXPECT_EQ(String("3x 440 +20"), statValueText(440, 20, true, 3));
}

// A shown tooltip labels the kind of entry it shows: the archer's attack and super entries are character
// entries (not skins), so both tooltips read the character label (its key, as no texts are loaded).
TEST_F(CharacterStatsPopupTest, AShownTooltipLabelsItsEntrysKind) {
    ASSERT_NE(archer(), nullptr);
    PlayerState player;
    auto popup = CharacterPopup::create(archer(), &player);
    ASSERT_NE(popup, nullptr);
    for (int cardIndex : {2, 3}) {
        SCOPED_TRACE(cardIndex);
        MovieClip* tooltip = popup->tooltipOf(cardIndex);
        ASSERT_NE(tooltip, nullptr);
        const TextField* label = tooltip->findTextField(cs::kTooltipModeLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), String());
        popup->onButtonPressed(*popup->cardButton(cardIndex));
        EXPECT_EQ(label->getText(), String("TID_HUD_LABEL_CHARACTER"));
    }
}

// A card tooltip of a character without that card's entry opens empty and writes one developers' line
// naming the character's text key and the tooltip; one with its entry writes none.
TEST_F(CharacterStatsPopupTest, ATooltipWithoutItsEntryNamesTheCharacterAndTheTooltip) {
    const auto* knight = dynamic_cast<const CharacterData*>(DataTables::findInTable(String("knight"), 16, nullptr));
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(archer(), nullptr);
    const struct {
        const CharacterData* character;
        int lines;
    } cases[] = {{knight, 1}, {archer(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character->getName().c_str());
        PlayerState player;
        auto popup = CharacterPopup::create(c.character, &player);
        ASSERT_NE(popup, nullptr);
        ::testing::internal::CaptureStdout();
        popup->onButtonPressed(*popup->cardButton(2));
        const std::string out = ::testing::internal::GetCapturedStdout();
        int lines = 0;
        for (size_t at = out.find("character popup: no card entry"); at != std::string::npos;
             at = out.find("character popup: no card entry", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.lines) << out;
        if (c.lines > 0) {
            const std::string expected = std::string("character popup: no card entry {row: ") +
                                         c.character->getTextKey().c_str() + ", item: card_tooltip_2}";
            EXPECT_NE(out.find(expected), std::string::npos) << out;
        }
    }
}

TEST_F(CharacterStatsPopupTest, CardTooltipTogglesAndShowsBothStatsAtTheLevel) {
    ASSERT_NE(archer(), nullptr);
    PlayerState player;
    player.setLevel(archer(), 3);
    auto popup = CharacterPopup::create(archer(), &player);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->cardButton(2), nullptr);
    MovieClip* attack = popup->tooltipOf(2);
    MovieClip* super = popup->tooltipOf(3);
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(super, nullptr);
    EXPECT_FALSE(attack->isVisible());

    popup->onButtonPressed(*popup->cardButton(2));
    EXPECT_TRUE(attack->isVisible());
    EXPECT_EQ(String("440"), field(attack, cs::kTooltipRows[0], cs::kValueField)); // 400 + 2 x 20
    EXPECT_EQ(String("440"), field(attack, cs::kTooltipRows[1], cs::kValueField));

    popup->onButtonPressed(*popup->cardButton(3)); // another card's tooltip replaces it
    EXPECT_FALSE(attack->isVisible());
    EXPECT_TRUE(super->isVisible());
    EXPECT_EQ(String("990"), field(super, cs::kTooltipRows[0], cs::kValueField)); // 900 + 2 x 45

    popup->onButtonPressed(*popup->cardButton(3)); // pressed twice: hidden again
    EXPECT_FALSE(super->isVisible());
    EXPECT_FALSE(attack->isVisible());
}

TEST_F(CharacterStatsPopupTest, OpeningATooltipClosesTheManagersTooltipBubble) {
    ASSERT_NE(archer(), nullptr);
    const bool ownManager = PopupManager::findInstance() == nullptr;
    if (ownManager) {
        PopupManager::createInstance();
    }
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    popups->showTooltip(std::make_unique<TooltipBubble>(0, false, 0, 10.0f, 10.0f), 10.0f, 10.0f);
    ASSERT_NE(popups->tooltip(), nullptr);
    auto popup = CharacterPopup::create(archer(), nullptr);
    ASSERT_NE(popup, nullptr);
    popup->toggleCardTooltip(popup->cardButton(1), 1);
    EXPECT_EQ(popups->tooltip(), nullptr);
    EXPECT_TRUE(popup->tooltipOf(1)->isVisible());
    if (ownManager) {
        PopupManager::destroyInstance();
    }
}

TEST_F(CharacterStatsPopupTest, AHighlightedCharacterShowsItsMarkAndTheScreenIsACharacterScreen) {
    // The sample highlights the archer alone.
    const struct {
        const char* name;
        bool highlighted;
    } cases[] = {{"archer", true}, {"knight", false}, {"mage", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(c.name), 16, nullptr));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isHighlighted(), c.highlighted);
        auto popup = CharacterPopup::create(row, nullptr);
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->getClip()->getChildByName(cs::kHighlightMark), nullptr);
        EXPECT_EQ(popup->showsHighlight(), c.highlighted);
        EXPECT_EQ(popup->kindValue(), Panel::kCharacterKind);
        EXPECT_TRUE(popup->keepsHomeBarVisible());
    }
    PlayerState player;
    auto stats = CharacterStatsPopup::create(0, archer(), &player);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->kindValue(), Panel::kCharacterKind);
}

TEST_F(CharacterStatsPopupTest, TooltipRowOfAZeroBaseIsHiddenAndPreviewShowsGrowth) {
    ASSERT_NE(archer(), nullptr);
    PlayerState player;
    player.setLevel(archer(), 2);
    auto popup = CharacterPopup::create(archer(), &player, true);
    ASSERT_NE(popup, nullptr);
    MovieClip* tooltip = popup->tooltipOf(2);
    ASSERT_NE(tooltip, nullptr);
    popup->fillStatRow(tooltip, cs::kTooltipRows[0], 2, 3); // stat 3 of the attack card has base 0
    EXPECT_FALSE(tooltip->findMovieClip(cs::kTooltipRows[0])->isVisible());
    popup->fillStatRow(tooltip, cs::kTooltipRows[1], 2, 0);
    const MovieClip* row = tooltip->findMovieClip(cs::kTooltipRows[1]);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(String("420 +20"), field(tooltip, cs::kTooltipRows[1], cs::kValueField));
    EXPECT_FALSE(row->getChildByName(cs::kPlainPart)->isVisible());
    EXPECT_TRUE(row->getChildByName(cs::kGrowthPart)->isVisible());
    popup->fillStatRow(tooltip, "no_such_row", 2, 0); // a row the clip lacks is skipped
    popup->fillStatRow(tooltip, cs::kTooltipRows[0], 9, 0); // no such card: the row is hidden
    EXPECT_FALSE(tooltip->findMovieClip(cs::kTooltipRows[0])->isVisible());
}

TEST_F(CharacterStatsPopupTest, StatsRowsFollowTheCardsAndCountUpWhenAnimated) {
    ASSERT_NE(archer(), nullptr);
    PlayerState player;
    player.setLevel(archer(), 3);
    auto stats = CharacterStatsPopup::create(0, archer(), &player);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(String("3x 440"), stats->rowValue(cs::kAttackRows[0]));
    EXPECT_FALSE(stats->isRowShown(cs::kAttackRows[1]));
    EXPECT_EQ(String("990"), stats->rowValue(cs::kSuperRows[0]));
    EXPECT_EQ(String::valueOf(archer()->getHitpoints()), stats->rowValue(cs::kPrimaryRow));

    auto preview = CharacterStatsPopup::create(CharacterStatsPopup::kUpgradePreview, archer(), &player);
    EXPECT_EQ(String("3x 440 +20"), preview->rowValue(cs::kAttackRows[0]));

    stats->animateValues = true;
    stats->refresh();
    EXPECT_EQ(String("3x 420"), stats->rowValue(cs::kAttackRows[0])); // from the previous level's value
    stats->update(0.3f);
    EXPECT_EQ(String("3x 430"), stats->rowValue(cs::kAttackRows[0]));
    stats->update(0.4f);
    EXPECT_EQ(String("3x 440"), stats->rowValue(cs::kAttackRows[0]));
    stats->update(0.4f);
    EXPECT_EQ(String("3x 440"), stats->rowValue(cs::kAttackRows[0]));

    EXPECT_EQ(CharacterStatsPopup::create(0, nullptr, &player), nullptr);
}

// The stats popup shows what the player's upgrades add to the archer's attack card (400: a twentieth, 20,
// a step) and super card (900: 45 a step): hidden before the first upgrade; the upgrade preview shows the
// row at every level with one step's growth beside it.
TEST_F(CharacterStatsPopupTest, UpgradeRowsShowWhatTheUpgradesAddToTheAttackAndTheSuper) {
    ASSERT_NE(archer(), nullptr);
    const struct {
        int mode;
        int32_t level;
        const char* attack; // nullptr: hidden
        const char* super;
    } cases[] = {
        {0, 1, nullptr, nullptr},
        {0, 3, "40", "90"},
        {0, 11, "200", "450"},
        {CharacterStatsPopup::kUpgradePreview, 1, "0 +20", "0 +45"},
        {CharacterStatsPopup::kUpgradePreview, 3, "40 +20", "90 +45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
        PlayerState player;
        player.setLevel(archer(), c.level);
        auto stats = CharacterStatsPopup::create(c.mode, archer(), &player);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->isRowShown(cs::kAttackUpgradeRow), c.attack != nullptr);
        EXPECT_EQ(stats->isRowShown(cs::kSuperUpgradeRow), c.super != nullptr);
        EXPECT_EQ(stats->rowValue(cs::kAttackUpgradeRow), String(c.attack != nullptr ? c.attack : ""));
        EXPECT_EQ(stats->rowValue(cs::kSuperUpgradeRow), String(c.super != nullptr ? c.super : ""));
        if (c.attack != nullptr) {
            EXPECT_EQ(stats->rowLabel(cs::kAttackUpgradeRow), String("From upgrades"));
        }
    }
}

TEST_F(CharacterStatsPopupTest, ATooltipAndItsRowsPlayTheirOpeningEachTimeShown) {
    ASSERT_NE(archer(), nullptr);
    auto popup = CharacterPopup::create(archer(), nullptr);
    ASSERT_NE(popup, nullptr);
    MovieClip* tooltip = popup->tooltipOf(2);
    ASSERT_NE(tooltip, nullptr);
    MovieClip* row = tooltip->findMovieClip(cs::kTooltipRows[0]);
    ASSERT_NE(row, nullptr);
    popup->onButtonPressed(*popup->cardButton(2));
    ASSERT_TRUE(tooltip->isVisible());
    // Left on the opening's last frame, then closed and opened again: both start over from frame 0.
    tooltip->gotoAndStop(cs::kOpeningFrames - 1);
    row->gotoAndStop(cs::kOpeningFrames - 1);
    popup->onButtonPressed(*popup->cardButton(2));
    EXPECT_FALSE(tooltip->isVisible());
    EXPECT_EQ(tooltip->getPlayState(), MovieClip::kStopped); // closing starts nothing
    popup->onButtonPressed(*popup->cardButton(2));
    for (const MovieClip* clip : {static_cast<const MovieClip*>(tooltip), static_cast<const MovieClip*>(row)}) {
        EXPECT_EQ(clip->getCurrentFrame(), 0);
        EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
        EXPECT_EQ(clip->getRangeEnd(), cs::kOpeningFrames - 1);
        EXPECT_FALSE(clip->isLoopingRange());
    }
    EXPECT_EQ(String("400"), field(tooltip, cs::kTooltipRows[0], cs::kValueField)); // level 1 without a player
}

// The main attack's rows: a volley shows the shot count the battle fires (the knight's two arrows, the
// archer's three) with the attack card's value in the count template (the knight has no attack card:
// no value); neither sample attack sends waves, so no row shows the wave template (the battle's spread
// and reload columns are not counts).
TEST_F(CharacterStatsPopupTest, MainAttackRowsCountTheShotsTheBattleFires) {
    const struct {
        const char* character;
        const char* valuePrefix;
    } cases[] = {
        {"knight", ""},
        {"archer", "3x "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(c.character), 16, nullptr));
        ASSERT_NE(row, nullptr);
        PlayerState player;
        player.setLevel(row, 2);
        auto stats = CharacterStatsPopup::create(0, row, &player);
        ASSERT_NE(stats, nullptr);
        const String label = stats->rowLabel(cs::kAttackRows[0]);
        EXPECT_EQ(String("Shots"), label) << label.c_str();
        EXPECT_TRUE(stats->rowValue(cs::kAttackRows[0]).startsWith(String(c.valuePrefix))) << stats->rowValue(cs::kAttackRows[0]).c_str();
        EXPECT_FALSE(stats->isRowShown(cs::kAttackRows[1]));
    }
}

TEST_F(CharacterStatsPopupTest, SuperListsItsFollowUpRowAfterItsOwnStats) {
    // The knight's charge links the mage's recall (kind 13, 600 damage); the archer has no super to link.
    const struct {
        const char* character;
        const char* followUp; // the follow-up row's value; empty: no such row
    } cases[] = {
        {"knight", "600"},
        {"archer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        const auto* row = dynamic_cast<const CharacterData*>(DataTables::findInTable(String(c.character), 16, nullptr));
        ASSERT_NE(row, nullptr);
        PlayerState player;
        player.setLevel(row, 4);
        auto stats = CharacterStatsPopup::create(0, row, &player);
        ASSERT_NE(stats, nullptr);
        // The shown super rows in order: the follow-up, when there is one, is the last and only one.
        int shown = 0;
        int followUps = 0;
        String last;
        String lastValue;
        for (const char* name : cs::kSuperRows) {
            if (stats->isRowShown(name)) {
                ++shown;
                last = stats->rowLabel(name);
                lastValue = stats->rowValue(name);
                followUps += last == String("Follow-up") ? 1 : 0;
            }
        }
        EXPECT_EQ(followUps, c.followUp[0] != '\0' ? 1 : 0);
        if (c.followUp[0] != '\0') {
            EXPECT_GE(shown, 2); // the super's own stat rows come first
            EXPECT_EQ(String("Follow-up"), last);
            EXPECT_EQ(String(c.followUp), lastValue);
        }
    }
}

TEST_F(CharacterStatsPopupTest, ATapOnAHomeCharacterCardOpensTheCharacterPopupAndItsStats) {
    ASSERT_NE(archer(), nullptr);
    const bool ownManager = PopupManager::findInstance() == nullptr;
    if (ownManager) {
        PopupManager::createInstance();
    }
    PopupManager* popups = PopupManager::findInstance();
    ASSERT_NE(popups, nullptr);
    popups->closeAll();
    installCharacterCardPopups();
    PlayerState player;
    player.setLevel(archer(), 3);

    const struct {
        const char* what;
        float endX, endY;
        bool began, opens;
    } cases[] = {
        {"a tap on the card", 10.0f, 10.0f, true, true},
        {"a touch that leaves the card", 500.0f, 10.0f, true, false},
        {"an end without a begin", 10.0f, 10.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowCard card(archer());
        card.player = &player;
        EXPECT_TRUE(card.isInteractive());
        TouchEvent event;
        event.touchId = 0;
        event.x = 10.0f;
        event.y = 10.0f;
        if (c.began) {
            EXPECT_FALSE(card.onTouchBegin(event)); // the popup around the card still hears the begin
        }
        event.x = c.endX;
        event.y = c.endY;
        EXPECT_EQ(card.onTouchEnd(event), c.opens);
        auto* shown = dynamic_cast<CharacterPopup*>(popups->findOpenPopupType27());
        ASSERT_EQ(shown != nullptr, c.opens);
        if (shown == nullptr) {
            continue;
        }
        // It shows the card's player: the attack tooltip at level 3, then the stats popup from its button.
        shown->onButtonPressed(*shown->cardButton(2));
        EXPECT_EQ(String("440"), field(shown->tooltipOf(2), cs::kTooltipRows[0], cs::kValueField));
        shown->onButtonPressed(*shown->statsButton());
        auto* stats = dynamic_cast<CharacterStatsPopup*>(popups->findOpenPopupType70());
        ASSERT_NE(stats, nullptr);
        EXPECT_TRUE(stats->isRowShown(cs::kAttackRows[0]));
        popups->closeAll();
    }

    // A card of another table takes no taps.
    const GameData* notCharacter = DataTables::getRow(23, 0);
    ASSERT_NE(notCharacter, nullptr);
    RowCard other(notCharacter);
    EXPECT_FALSE(other.isInteractive());
    EXPECT_FALSE(openCharacterCard(notCharacter, &player));
    EXPECT_EQ(popups->findOpenPopupType27(), nullptr);

    setCharacterCardOpener(nullptr);
    if (ownManager) {
        PopupManager::destroyInstance();
    }
}

// The character's flights land on the popup's target child when its clip has one, else on the popup.
TEST_F(CharacterStatsPopupTest, TheCharactersFlightsLandOnItsTargetChildOrThePopup) {
    auto popup = CharacterPopup::create(archer(), nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_EQ(popup->flyingTarget(), popup.get()) << "the sample clip has no target child";
    ClipFileWriter w;
    w.addTimelineFrames(20, {}, std::vector<ClipFileFrame>(1));
    std::vector<ClipFileFrame> frames(1);
    frames[0].placements = {{0}};
    w.addTimelineFrames(40, {{20, String(CharacterPopup::kFlyingTargetName)}}, frames);
    w.addExport("with_target", 40);
    const auto bytes = w.write();
    const std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("target.qc"));
    ASSERT_NE(file, nullptr);
    popup->setClip(file->instantiateExport("with_target"));
    DisplayObject* target = popup->getChildByName(CharacterPopup::kFlyingTargetName);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(popup->flyingTarget(), target);
}

} // namespace
} // namespace ql::test
