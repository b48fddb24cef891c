/*
 * Checks the countdown card laid over a battle by building the overlay from a small Battle
 * description and reading the resulting clips and texts back by name. The fixture installs its own
 * stage as the main stage first, because the card's position is expected to follow that stage's
 * viewport. The tests then go through the choices made at construction, the titles picked by
 * showSettingParts, the number shown for the seconds left, and the callback that starts the spark
 * effects.
 */
#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <string>
#include <vector>

#include "battle_view/hud/BattleCountdownOverlay.h"
#include "data/rows/Table07Data.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class BattleCountdownOverlayTest : public SampleDataTest {
protected:
    // The stage must be current and sized before a test builds an overlay: half of 1024 by 576
    // gives the 512 and 288 expected of the card.
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
    }
    // The stage is a member of the fixture, so the global pointer is cleared before the stage is
    // destroyed and cannot dangle into the next test.
    void TearDown() override { setMainStage(nullptr); }

    // Gives a marker text when the clip or its field is missing, so a failed lookup shows up as a
    // mismatch and is not confused with an empty field.
    static std::string fieldText(MovieClip* clip, const char* name) {
        TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
        return field != nullptr ? field->getText().c_str() : "<none>";
    }
    Stage stage;
};

TEST_F(BattleCountdownOverlayTest, TheGameModeChoosesTheCardAndTheOneModePartShown) {
    struct Case {
        int32_t gameMode;
        const char* exportName;
        const char* part;
    };
    // Modes 12 and 13 change the card but keep the team part, while 8 and 29 share one part, so
    // card and part are checked separately.
    const Case cases[] = {{0, "battle_countdown", "mode_team"},    {12, "battle_countdown_alt", "mode_team"},
                          {13, "battle_countdown_alt", "mode_team"}, {6, "battle_countdown", "mode_solo"},
                          {9, "battle_countdown", "mode_duo"},      {11, "battle_countdown", "mode_bounty"},
                          {8, "battle_countdown", "mode_shared"},   {29, "battle_countdown", "mode_shared"}};
    for (const Case& c : cases) {
        BattleCountdownOverlay::Battle battle;
        battle.gameMode = c.gameMode;
        battle.playerCount = 6;
        BattleCountdownOverlay overlay(battle);
        EXPECT_STREQ(overlay.exportName().c_str(), c.exportName) << "mode " << c.gameMode;
        MovieClip* card = overlay.mainClip();
        ASSERT_NE(card, nullptr);
        int shown = 0;
        // Each mode part has to exist on the card even if it stays hidden; counting the visible
        // ones catches a second part left on.
        for (const char* name : countdown_overlay::kModeParts) {
            MovieClip* part = card->findMovieClip(name);
            ASSERT_NE(part, nullptr) << name;
            if (part->isVisible()) {
                ++shown;
                EXPECT_STREQ(name, c.part) << "mode " << c.gameMode;
                EXPECT_EQ(fieldText(part, "count"), "6");
            }
        }
        EXPECT_EQ(shown, 1) << "mode " << c.gameMode;
    }
}

TEST_F(BattleCountdownOverlayTest, TheSettingTextPicksOneTitleAndTheFlagHidesBoth) {
    BattleCountdownOverlay overlay(BattleCountdownOverlay::Battle{});
    MovieClip* part = overlay.mainClip()->findMovieClip(countdown_overlay::kSettingsPart);
    ASSERT_NE(part, nullptr);
    struct Case {
        const char* setting;
        bool flag;
        bool latin, wide;
    };
    // The flag outranks the text: ja alone gives the wide title, ja with the flag gives neither.
    // An empty text falls to the latin title.
    const Case cases[] = {{"en", false, true, false}, {"ja", false, false, true}, {"zh", false, false, true},
                          {"", false, true, false},   {"ja", true, false, false}, {"en", true, false, false}};
    for (const Case& c : cases) {
        showSettingParts(part, c.flag, String(c.setting));
        EXPECT_EQ(part->getChildByName("latin_title")->isVisible(), c.latin) << c.setting << " " << c.flag;
        EXPECT_EQ(part->getChildByName("wide_title")->isVisible(), c.wide) << c.setting << " " << c.flag;
    }
    showSettingParts(nullptr, false, String("en")); // nothing to show: no harm
}

TEST_F(BattleCountdownOverlayTest, TheCardSitsAtTheScreensCentreAndTheCountDownShowsTheSecondsLeft) {
    BattleCountdownOverlay overlay(BattleCountdownOverlay::Battle{});
    MovieClip* card = overlay.mainClip();
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->getX(), 512.0f);
    EXPECT_FLOAT_EQ(card->getY(), 288.0f);
    EXPECT_EQ(card->getCurrentFrame(), 0);
    EXPECT_EQ(card->getParent(), &overlay);
    MovieClip* countdown = overlay.countdown();
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->getParent(), &overlay); // taken out of the card, placed like it
    EXPECT_EQ(card->findMovieClip("countdown"), nullptr);
    EXPECT_FLOAT_EQ(countdown->getX(), 512.0f);
    EXPECT_FALSE(countdown->isVisible());
    for (int n = 1; n <= 5; ++n) {
        const std::string child = "count_" + std::to_string(n);
        EXPECT_EQ(fieldText(countdown->findMovieClip(child.c_str()), "number"), std::to_string(n));
    }
    struct Case {
        float seconds;
        int shown; // 0: the count-down hidden
    };
    // Seconds round up to a whole number: 2.5 shows 3 and 0.01 still shows 1, while 3.0 stays 3.
    // Zero and negative times hide the clip, and so does 5.5, which would round to 6 when the
    // numbers end at 5.
    const Case cases[] = {{2.5f, 3}, {5.0f, 5}, {0.01f, 1}, {0.0f, 0}, {5.5f, 0}, {3.0f, 3}, {-1.0f, 0}};
    for (const Case& c : cases) {
        overlay.showSecondsLeft(c.seconds);
        EXPECT_EQ(overlay.shownNumber(), c.shown) << c.seconds;
        EXPECT_EQ(countdown->isVisible(), c.shown > 0) << c.seconds;
        for (int n = 1; n <= 5; ++n) {
            const std::string child = "count_" + std::to_string(n);
            if (c.shown > 0) {
                EXPECT_EQ(countdown->findMovieClip(child.c_str())->isVisible(), n == c.shown) << c.seconds << " " << n;
            }
        }
    }
}

TEST_F(BattleCountdownOverlayTest, TheSparksStartTheFlashForTheBattleObjectOnlyWhenThereIsOne) {
    struct Started {
        int32_t objectId;
        std::string row;
        const MovieClip* clip;
    };
    for (int32_t objectId : {-1, 7}) {
        // Declared before the overlay because the callback writes into it by reference while the
        // overlay is being constructed, and it must outlive the overlay.
        std::vector<Started> started;
        BattleCountdownOverlay::Battle battle;
        battle.objectId = objectId;
        battle.createEffectAtClip = [&started](int32_t id, const Table07Data* row, MovieClip& clip) {
            started.push_back({id, row != nullptr ? row->getName().c_str() : "", &clip});
            return true;
        };
        BattleCountdownOverlay overlay(battle);
        if (objectId < 0) {
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(overlay.effectsStarted(), 0);
            continue;
        }
        ASSERT_EQ(started.size(), 2u);
        const char* parts[2] = {"spark_left", "spark_right"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(started[static_cast<size_t>(i)].objectId, 7);
            EXPECT_EQ(started[static_cast<size_t>(i)].row, "countdown_flash");
            EXPECT_EQ(started[static_cast<size_t>(i)].clip, overlay.mainClip()->findMovieClip(parts[i]));
            // The callback receives the outer spark clip, but the overlay hands out that clip's
            // inner child as the effect clip.
            EXPECT_EQ(overlay.effectClip(i), overlay.mainClip()->findMovieClip(parts[i])->findMovieClip("inner"));
        }
        EXPECT_EQ(overlay.effectsStarted(), 2);
    }
}

} // namespace
} // namespace ql::test
