// The emote panel bound to the own player's selected character: its chosen emotes (or the slots'
// defaults) shown through clip pairs, the pins with their icons, the mute flag, the rebinding on a new
// character, and the player entry record taken from a battle setup's item.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "SampleDataTest.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/PlayerEntryCache.h"
#include "data/rows/Table53Data.h"
#include "ui/ClipInit.h"
#include "ui/ClipPair.h"

namespace ql::test {
namespace {

const GameData* row53(const char* name) {
    return name != nullptr ? DataTables::findInTable(String(name), 53, nullptr) : nullptr;
}

std::vector<int32_t> ids53(const std::vector<const char*>& names) {
    std::vector<int32_t> ids;
    for (const char* name : names) {
        const GameData* row = row53(name);
        ids.push_back(row != nullptr ? row->getGlobalId() : 0);
    }
    return ids;
}

class EmotePanelRowsTest : public SampleDataTest {
protected:
    void TearDown() override {
        if (entered) {
            mode.leave();
        }
    }

    // A device battle steered by player 0 whose entry gets the choice before the screen is built.
    BattleScreen& start(const std::vector<const char*>& emotes, const std::vector<const char*>& pins, bool muted) {
        LocalBattleOptions options;
        options.mode = localBattleModes().front();
        options.seed = 4;
        options.maxTicks = 200;
        options.humanPlayer = 0;
        mode.enter();
        entered = true;
        EXPECT_TRUE(mode.createLocalBattle(options));
        BattlePlayerEntry& own = *mode.battleState->players.at(0);
        PlayerEntry item;
        const GameData* character = own.selectedCharacterRow();
        item.characterRow = character != nullptr ? character->getGlobalId() : 0;
        item.rowTable = std::make_unique<std::vector<int32_t>>(ids53(emotes));
        const std::vector<int32_t> pinIds = ids53(pins);
        item.rowTable->insert(item.rowTable->end(), pinIds.begin(), pinIds.end());
        takeSelectedCharacter(own, item, muted);
        EXPECT_TRUE(mode.loadUntilReady());
        ClientBattleManager* manager = getClientBattleManager();
        EXPECT_NE(manager, nullptr);
        EXPECT_NE(manager->battleScreen, nullptr);
        return *manager->battleScreen;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
    }

    static std::vector<std::string> viewRows(const BattleScreen& s) {
        std::vector<std::string> rows;
        for (const auto& pair : s.emoteViews) {
            rows.push_back(pair->row() != nullptr ? std::string(pair->row()->getName().c_str()) : "-");
        }
        return rows;
    }

    BattleMode mode;
    bool entered = false;
    float time = 0.0f;
};

TEST_F(EmotePanelRowsTest, TheSlotsShowTheChosenEmotesOrTheirDefaults) {
    struct Case {
        std::vector<const char*> chosen;
        std::vector<std::string> expected; // "own" stands for the character's own emote
    };
    const Case cases[] = {
        {{}, {"own", "emote_happy", "emote_sad", "emote_angry", "emote_thanks"}},
        {{"emote_cheer"}, {"emote_cheer", "emote_cheer", "emote_cheer", "emote_cheer", "emote_cheer"}},
        {{"emote_cheer", "emote_laugh"}, {"emote_cheer", "emote_laugh", "emote_laugh", "emote_laugh", "emote_laugh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        BattleScreen& s = start(c.chosen, {}, false);
        const BattlePlayerEntry& entry = *mode.battleState->players.at(0);
        ASSERT_NE(entry.selectedCharacterRow(), nullptr);
        std::vector<std::string> expected = c.expected;
        for (std::string& name : expected) {
            if (name == "own") {
                name = "emote_own_" + std::string(entry.selectedCharacterRow()->getName().c_str());
            }
        }
        EXPECT_EQ(viewRows(s), expected);
        // Each pair shows its row's clip in its button's clip, over the hidden icon.
        ASSERT_EQ(s.emoteViews.size(), 5u);
        for (size_t k = 0; k < 5; ++k) {
            const ClipPair& pair = *s.emoteViews[k];
            const BattleScreen::PanelButton& button = s.emoteButtons[k];
            EXPECT_EQ(button.tag, BattleScreen::kFirstEmoteButton + static_cast<int32_t>(k));
            ASSERT_NE(pair.content(), nullptr) << k;
            EXPECT_EQ(pair.target(), button.clip);
            EXPECT_EQ(pair.content()->getParent(), button.clip);
            EXPECT_FALSE(button.clip->getChildByName(ClipPair::kPlaceholderName)->isVisible());
        }
        EXPECT_TRUE(s.emoteExtraClips.empty());
        mode.leave();
        entered = false;
    }
}

TEST_F(EmotePanelRowsTest, PinsGetButtonsAfterTheEmotesWithTheirIconsAtTheMarker) {
    BattleScreen& s = start({"emote_laugh"}, {"pin_skull", "pin_star"}, false);
    // Five emotes, five pins (a short list repeats its last pin), the mute button last.
    ASSERT_EQ(s.emoteButtons.size(), 11u);
    const char* pinRows[] = {"pin_skull", "pin_star", "pin_star", "pin_star", "pin_star"};
    ASSERT_EQ(s.emoteExtraClips.size(), 5u);
    for (int32_t j = 0; j < 5; ++j) {
        const BattleScreen::PanelButton& pin = s.emoteButtons[static_cast<size_t>(5 + j)];
        EXPECT_EQ(pin.tag, BattleScreen::kFirstPinButton + j);
        EXPECT_EQ(pin.row, row53(pinRows[j]));
        ASSERT_NE(pin.clip, nullptr);
        const DisplayObject* marker = pin.clip->getChildByName(BattleScreen::kPinMarkerName);
        ASSERT_NE(marker, nullptr);
        EXPECT_FALSE(marker->isVisible());
        const MovieClip& icon = *s.emoteExtraClips[static_cast<size_t>(j)];
        EXPECT_EQ(icon.getParent(), pin.clip);
        EXPECT_EQ(icon.getX(), marker->getX());
        EXPECT_EQ(icon.getY(), marker->getY());
        EXPECT_EQ(icon.getExportName(), row53(pinRows[j])->getClipExportName());
        EXPECT_FALSE(pin.sprite->isVisible());
    }
    EXPECT_EQ(s.emoteButtons.back().tag, BattleScreen::kEmoteMuteButton);
    // Eleven buttons: five rows of the panel, the pins in its third and fourth rows.
    s.layoutEmotePanel();
    const float toggleY = s.emoteToggleY();
    const float b = s.emoteButtons[0].sprite->getY() - toggleY; // the first emote row: t - b
    EXPECT_NEAR(s.emoteButtons[5].sprite->getY() - toggleY, 2.0f * b, 1e-3f);
    EXPECT_NEAR(s.emoteButtons[8].sprite->getY() - toggleY, 3.0f * b, 1e-3f);
}

TEST_F(EmotePanelRowsTest, AMutedEntryDisablesTheEmotesButNotThePins) {
    BattleScreen& s = start({}, {"pin_star"}, true);
    EXPECT_EQ(s.emoteMuteChoice.load(), 1);
    s.showEmotePanel(true);
    EXPECT_TRUE(s.emotePanelOpen);
    for (const BattleScreen::PanelButton& button : s.emoteButtons) {
        const bool emote = button.tag >= BattleScreen::kFirstEmoteButton && button.tag < BattleScreen::kFirstPinButton;
        EXPECT_EQ(button.enabled, !emote) << button.tag;
        EXPECT_EQ(button.sprite->getState() == Button::kDisabled, emote) << button.tag;
        EXPECT_TRUE(button.sprite->isVisible()) << button.tag;
    }
}

TEST_F(EmotePanelRowsTest, ANewCharacterRebindsTheFiveEmotesAndKeepsThePins) {
    BattleScreen& s = start({}, {"pin_star"}, false);
    const size_t buttons = s.emoteButtons.size();
    std::vector<int> childCounts;
    for (size_t k = 0; k < 5; ++k) {
        childCounts.push_back(s.emoteButtons[k].clip->getNumChildren());
    }
    BattlePlayerEntry& own = *mode.battleState->players.at(0);
    own.selectedRecord.emoteRows = {row53("emote_laugh"), row53("emote_cheer")};
    own.characterId = s.emoteCharacterId + 1;
    s.update(0.05f);
    EXPECT_EQ(viewRows(s), (std::vector<std::string>{"emote_laugh", "emote_cheer", "emote_cheer", "emote_cheer",
                                                     "emote_cheer"}));
    EXPECT_EQ(s.emoteButtons.size(), buttons);
    EXPECT_EQ(s.emoteExtraClips.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        // The old pair's clip left the button's clip: one row clip in it, as before.
        EXPECT_EQ(s.emoteButtons[k].clip->getNumChildren(), childCounts[k]) << k;
        EXPECT_EQ(s.emoteViews[k]->content()->getParent(), s.emoteButtons[k].clip);
    }
}

TEST_F(EmotePanelRowsTest, TheScreenAdvancesEveryEmoteViewEachFrame) {
    BattleScreen& s = start({"emote_cheer"}, {}, false);
    ASSERT_EQ(s.emoteViews.size(), 5u);
    const float before = s.emoteViews[0]->time();
    const float step = s.emoteViews[0]->content()->getSecondsPerFrame();
    s.update(step * 3.5f);
    for (const auto& pair : s.emoteViews) {
        EXPECT_NEAR(pair->time(), before + step * 3.5f, 1e-4f);
    }
}

TEST_F(EmotePanelRowsTest, APressFoundByPlaceGoesThroughTheGameButtonToTheScreen) {
    BattleScreen& s = start({}, {"pin_star"}, false);
    GameButton* toggle = s.gameButtonFor(BattleScreen::kEmoteToggleButton);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getListener(), &s.buttonListener);
    const int32_t pressed = s.buttonsPressed;
    s.pressButton(BattleScreen::kEmoteToggleButton);
    EXPECT_EQ(toggle->pressCount(), 1);
    EXPECT_TRUE(s.emotePanelOpen);
    EXPECT_EQ(s.buttonsPressed, pressed + 1);
    // A pin: queued while pins are allowed (the own character shows past the intro), and the panel closes.
    frames(70);
    ASSERT_NE(mode.battleState->getLocalCharacter(), nullptr);
    s.pinsAllowed = true;
    GameButton* pin = s.gameButtonFor(BattleScreen::kFirstPinButton);
    ASSERT_NE(pin, nullptr);
    const int32_t pins = s.pinsSent;
    s.pressButton(BattleScreen::kFirstPinButton);
    EXPECT_EQ(pin->pressCount(), 1);
    EXPECT_EQ(s.pinsSent, pins + 1);
    EXPECT_FALSE(s.emotePanelOpen);
    // A tag of no game button still reaches the screen; a button of another owner names no tag.
    EXPECT_EQ(s.gameButtonFor(BattleScreen::kGadgetButton), nullptr);
    s.pressButton(BattleScreen::kGadgetButton);
    EXPECT_EQ(s.buttonsPressed, pressed + 3);
    GameButton stranger;
    EXPECT_EQ(s.tagOfButton(stranger), 0);
}

// ---- the clip pair on its own ----

TEST_F(EmotePanelRowsTest, AClipPairLoopsItsRowsClipAndClearingPutsThePlaceholderBack) {
    start({}, {}, false); // the battle layout file is loaded with the screen
    std::unique_ptr<MovieClip> button = loadClipInitNamed(String("ui/battle.qc"), String("battle_emote_button"));
    ASSERT_NE(button, nullptr);
    const int children = button->getNumChildren();
    const GameData* cheer = row53("emote_cheer");
    ClipPair pair(cheer, button.get(), true);
    ASSERT_NE(pair.content(), nullptr);
    EXPECT_EQ(button->getNumChildren(), children + 1);
    DisplayObject* icon = button->getChildByName(ClipPair::kPlaceholderName);
    EXPECT_FALSE(icon->isVisible());
    const int frames = pair.content()->getFrameCount();
    ASSERT_GT(frames, 1);
    const float step = pair.content()->getSecondsPerFrame();
    struct Step {
        float dt;
        int frame;
    };
    // Frame times accumulate; a non-positive or endless step changes nothing; past the end it wraps.
    const Step steps[] = {{step * 2.5f, 2}, {0.0f, 2}, {-1.0f, 2}, {std::numeric_limits<float>::infinity(), 2},
                          {step, 3}, {step * static_cast<float>(frames), 3}};
    for (const Step& st : steps) {
        pair.update(st.dt);
        EXPECT_EQ(pair.content()->getCurrentFrame(), st.frame) << st.dt;
    }
    pair.clear();
    EXPECT_EQ(pair.content(), nullptr);
    EXPECT_EQ(button->getNumChildren(), children);
    EXPECT_TRUE(icon->isVisible());
    pair.update(step); // nothing left to advance
}

TEST_F(EmotePanelRowsTest, AClipPairWithoutARowClipOrPlaceholderShowsNothing) {
    start({}, {}, false);
    struct Case {
        const char* row;
        const char* buttonExport;
    };
    const Case cases[] = {
        {nullptr, "battle_emote_button"},       // no row
        {"main_archer", "battle_emote_button"}, // a row naming no clip
        {"emote_cheer", "battle_emote_mute"},   // a button clip without the placeholder
    };
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> button = loadClipInitNamed(String("ui/battle.qc"), String(c.buttonExport));
        ASSERT_NE(button, nullptr);
        const int children = button->getNumChildren();
        ClipPair pair(row53(c.row), button.get(), true);
        EXPECT_EQ(pair.content(), nullptr) << c.buttonExport;
        EXPECT_EQ(button->getNumChildren(), children);
        pair.update(0.5f);
    }
}

// ---- the data behind it ----

TEST_F(EmotePanelRowsTest, DefaultEmoteRowsFollowTheSlotValueAndTheCharacter) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    struct Case {
        int32_t value;
        const GameData* character;
        const char* expected; // null: none
    };
    const Case cases[] = {
        {1, archer, "emote_own_archer"}, {1, nullptr, nullptr},  {2, archer, "emote_happy"},
        {3, nullptr, "emote_sad"},        {4, archer, "emote_angry"}, {5, archer, "emote_thanks"},
        {0, archer, nullptr},             {6, archer, nullptr},       {-1, archer, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultEmoteRow(c.value, c.character, true), row53(c.expected)) << c.value;
    }
}

TEST_F(EmotePanelRowsTest, TheEntryRecordKeepsKnownRowsAndAtMostFiveOfEach) {
    BattlePlayerEntry entry;
    PlayerEntry item;
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    item.characterRow = archer->getGlobalId();
    // One list holds both: the rows of a panel slot are emotes, the rows of none pins, each kept in order.
    // An id of another table, an unknown id and a zero are left out; each kind is cut after five rows.
    const int32_t star = row53("pin_star")->getGlobalId();
    const int32_t skull = row53("pin_skull")->getGlobalId();
    item.rowTable = std::make_unique<std::vector<int32_t>>(std::vector<int32_t>{
        archer->getGlobalId(), skull, row53("emote_cheer")->getGlobalId(), 53999999, 0, star,
        row53("emote_laugh")->getGlobalId(), row53("emote_happy")->getGlobalId(), skull, star,
        row53("emote_sad")->getGlobalId(), row53("emote_angry")->getGlobalId(), skull, star,
        row53("emote_thanks")->getGlobalId()});
    takeSelectedCharacter(entry, item, true);
    EXPECT_TRUE(entry.selectedRecordSent);
    EXPECT_TRUE(entry.emotesMuted);
    EXPECT_EQ(entry.selectedRecord.characterRow, archer);
    EXPECT_EQ(entry.selectedRecord.emoteRows,
              (std::vector<const GameData*>{row53("emote_cheer"), row53("emote_laugh"), row53("emote_happy"),
                                            row53("emote_sad"), row53("emote_angry")}));
    EXPECT_EQ(entry.selectedRecord.pinRows,
              (std::vector<const GameData*>{row53("pin_skull"), row53("pin_star"), row53("pin_skull"),
                                            row53("pin_star"), row53("pin_skull")}));
    // An item without lists leaves the record empty.
    PlayerEntry bare;
    takeSelectedCharacter(entry, bare, false);
    EXPECT_EQ(entry.selectedRecord.characterRow, nullptr);
    EXPECT_TRUE(entry.selectedRecord.emoteRows.empty());
    EXPECT_TRUE(entry.selectedRecord.pinRows.empty());
    EXPECT_FALSE(entry.emotesMuted);
}

} // namespace
} // namespace ql::test
