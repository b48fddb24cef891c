#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <string>

#include "SampleDataTest.h"

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/LocalBattle.h"
#include "battle/ObjectRow.h"
#include "data/rows/Table03Data.h"
#include "data/DataTables.h"
#include "render/ScreenMetrics.h"
#include "ui/TextField.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/IntroPanel.h"
#include "core/LocalizedText.h"
#include "json/JsonParser.h"
#include "json/JsonNode.h"
#include "net/ClientEvent.h"
#include "data/rows/Table48Data.h"

// The battle screen's per-frame work on its controls: the super meter's fill, glow and full moment, the
// emote controls' dimming and cool-down, the pins' arena test and the layout-editing marks and event.

namespace ql::test {
namespace {

class BattleScreenFrameTest : public SampleDataTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(enterLocalDeviceBattle(mode, 4, 300, 0));
        manager = getClientBattleManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->battleScreen, nullptr);
        frames(70); // past the intro: the own character is shown
        ASSERT_NE(mode.battleState->getLocalCharacter(), nullptr);
        ASSERT_TRUE(manager->battleScreen->controlsBuilt());
    }
    void TearDown() override { mode.leave(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            time += 0.05f;
            mode.update(time, 0.05f);
        }
    }
    BattlePlayerEntry& own() {
        ClientBattleState& state = *mode.battleState;
        for (auto& entry : state.players) {
            if (entry != nullptr && entry->index == state.getLocalPlayerIndex()) {
                return *entry;
            }
        }
        ADD_FAILURE() << "no local player entry";
        static BattlePlayerEntry none;
        return none;
    }
    int32_t chargeMax() {
        const BattlePlayer* p = mode.deviceBattle()->getPlayer(mode.battleState->getLocalPlayerIndex());
        return p != nullptr ? p->superChargeMax : BattlePlayer::kDefaultSuperChargeMax;
    }
    // The screen's meter work alone at a charge (the battle does not run in between), with the drawn
    // meter following as the frame's clip pass makes it (off: the drawn meter lags behind).
    void meterAt(int32_t charge, float dt = 0.0f, bool drawn = true) {
        own().superCharge = charge;
        manager->battleScreen->updateSuperMeter(dt);
        if (drawn) {
            manager->battleScreen->updateSuperMeterClips();
        }
    }

    BattleMode mode;
    ClientBattleManager* manager = nullptr;
    float time = 0.0f;
};

// The hold permission stands only while the super is ready (a player's character: its player's record says
// so), and the own character holds its super exactly while it stands.
TEST_F(BattleScreenFrameTest, TheSuperHoldGoesWithASuperThatIsNotReady) {
    BattleScreen& s = *manager->battleScreen;
    ClientCharacterObject* character = mode.battleState->getLocalCharacter();
    ASSERT_NE(character, nullptr);
    struct Case {
        bool allowed, ready;
        bool kept;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowed << c.ready);
        s.superHoldAllowed = c.allowed;
        own().superReady = c.ready;
        s.updateSuperMeter(0.0f);
        EXPECT_EQ(s.superHoldAllowed, c.kept);
        EXPECT_EQ(character->superHeld, c.kept);
        EXPECT_EQ(s.superMeterLabel.startsWith("hold"), c.kept);
    }
}

// A character row's own threshold (Int36) must be passed too: the sample knight's is 120.
TEST_F(BattleScreenFrameTest, AGainMustPassTheCharacterRowsThresholdAndTheGlowWaitsForTheDrawnMeter) {
    BattleScreen& s = *manager->battleScreen;
    ClientCharacterObject* character = mode.battleState->getLocalCharacter();
    ASSERT_NE(character, nullptr);
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_NE(knight, nullptr);
    ObjectRow knightRow = objectRowFromData(*knight);
    const ObjectRow* ownRow = character->objectRow;
    EXPECT_EQ(BattleScreen::superGlowThresholdOf(&knightRow), 120);
    EXPECT_EQ(BattleScreen::superGlowThresholdOf(nullptr), 0);
    character->objectRow = &knightRow;
    struct Case {
        int32_t gain;
        bool glows;
    };
    const Case cases[] = {{100, false}, {120, false}, {121, true}, {400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        meterAt(0, 1.0f);
        const int32_t started = s.superGlowsStarted;
        meterAt(c.gain, 0.0f);
        EXPECT_EQ(s.superGlowsStarted - started, c.glows ? 1 : 0);
    }
    // While the drawn meter has not caught up with its frame, the glow stays at half its arc (full
    // brightness); once it has, the glow is gone within a fifth of a second.
    meterAt(0, 1.0f);
    meterAt(400, 0.0f, false);
    meterAt(400, 0.5f, false);
    EXPECT_NEAR(s.superMeterPulse, BattleScreen::kSuperPulseStart * 0.5f, 1e-4f);
    EXPECT_EQ(s.superMeterGlow, 150);
    meterAt(400, 0.0f);
    meterAt(400, 0.2f);
    EXPECT_EQ(s.superMeterGlow, 0);
    character->objectRow = ownRow;
}

TEST_F(BattleScreenFrameTest, ALargeChargeGainStartsTheGlowWhichFadesWithinAFifthOfASecond) {
    BattleScreen& s = *manager->battleScreen;
    const int32_t max = chargeMax();
    ASSERT_GT(max, 400);
    struct Case {
        int32_t from, to;
        bool glows;
    };
    // Gains of 100 and more glow; 99 does not; a drop never does.
    const Case cases[] = {{0, 100, true}, {0, 99, false}, {200, 450, true}, {450, 200, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        meterAt(c.from, 1.0f); // any glow before is over
        ASSERT_EQ(s.superMeterGlow, 0);
        const int32_t started = s.superGlowsStarted;
        meterAt(c.to, 0.0f);
        EXPECT_EQ(s.superGlowsStarted - started, c.glows ? 1 : 0);
        EXPECT_EQ(s.lastSuperCharge, c.to);
        if (c.glows) {
            EXPECT_NEAR(s.superMeterPulse, BattleScreen::kSuperPulseStart, 1e-4f);
            meterAt(c.to, 0.087f); // half way down: the sine's top, 150
            EXPECT_NEAR(s.superMeterGlow, 150, 2);
            // The meter itself is lit: its added red, green and blue are the glow.
            ASSERT_NE(s.superMeter, nullptr);
            const ColorTransform& lit = s.superMeter->getColorTransform();
            EXPECT_EQ(lit.addRed, s.superMeterGlow);
            EXPECT_EQ(lit.addGreen, s.superMeterGlow);
            EXPECT_EQ(lit.addBlue, s.superMeterGlow);
            meterAt(c.to, 0.1f);
            EXPECT_EQ(s.superMeterGlow, 0);
            const ColorTransform& unlit = s.superMeter->getColorTransform();
            EXPECT_EQ(unlit.addRed + unlit.addGreen + unlit.addBlue, 0);
        }
    }
    // A glow already running is not started again by a second gain.
    meterAt(0, 1.0f);
    meterAt(150, 0.0f);
    const int32_t started = s.superGlowsStarted;
    meterAt(300, 0.01f);
    EXPECT_EQ(s.superGlowsStarted, started);
}

TEST_F(BattleScreenFrameTest, TheMeterTurnsFullOneFrameAfterItsLastFrameShowsAndTheKnobComesWithIt) {
    BattleScreen& s = *manager->battleScreen;
    const int32_t max = chargeMax();
    s.playSound = [](const char*) {};
    meterAt(0);
    meterAt(0);
    EXPECT_FALSE(s.superMeterFull);
    EXPECT_TRUE(s.superMeterLabel.startsWith(String("charging")));
    const int32_t turns = s.superFullTurns;
    meterAt(max);
    EXPECT_EQ(s.superMeterFrame, BattleScreen::kSuperMeterFrames - 1);
    EXPECT_FALSE(s.superMeterFull); // the full test reads what the meter showed before this fill
    meterAt(max);
    EXPECT_TRUE(s.superMeterFull);
    EXPECT_EQ(s.superFullTurns, turns + 1);
    EXPECT_TRUE(s.superMeterLabel.startsWith(String("full")));
    // With the own character shown, the ready effect plays on it (not the sound).
    EXPECT_EQ(s.superReadySounds, 0);
    meterAt(max);
    EXPECT_EQ(s.superFullTurns, turns + 1); // once per turn
    s.updateControls(0.05f);
    EXPECT_EQ(s.superStickKnob->isVisible(), manager->canUseSuperControl());
    meterAt(max / 2);
    meterAt(max / 2);
    EXPECT_FALSE(s.superMeterFull);
    s.updateControls(0.05f);
    EXPECT_FALSE(s.superStickKnob->isVisible());
    // Without its first meter clip the meter is never full, whatever the charge (no ready effect either).
    MovieClip* meter = s.superMeterClips[0];
    ASSERT_NE(meter, nullptr);
    s.superMeterClips[0] = nullptr;
    const int32_t turnsBefore = s.superFullTurns;
    for (int i = 0; i < 3; ++i) {
        meterAt(max);
        EXPECT_FALSE(s.superMeterFull);
    }
    EXPECT_EQ(s.superFullTurns, turnsBefore);
    s.superMeterClips[0] = meter;
}

TEST_F(BattleScreenFrameTest, AChangedChargeStopsEveryMeterClipAtTheFrameEvenWhereTheFrameStays) {
    BattleScreen& s = *manager->battleScreen;
    s.playSound = [](const char*) {};
    const int32_t max = chargeMax();
    meterAt(max / 2);
    meterAt(max / 2);
    const int32_t meterFrame = s.superMeterFrame;
    // The meter set going from where it stands (its own timeline would run it on).
    MovieClip* meter = s.superMeterClips[0];
    ASSERT_NE(meter, nullptr);
    ASSERT_LT(meterFrame, meter->getFrameCount() - 1);
    meter->playRange(meterFrame, meter->getFrameCount() - 1, MovieClip::kPlaying, false);
    ASSERT_EQ(meter->getPlayState(), MovieClip::kPlaying);
    // The same charge: the meter is left running.
    meterAt(max / 2);
    EXPECT_EQ(meter->getPlayState(), MovieClip::kPlaying);
    // A charge the snapshot changed by less than a frame: every meter clip stops at the frame again.
    own().chargeChanged = true;
    meterAt(max / 2 + 1);
    ASSERT_EQ(s.superMeterFrame, meterFrame) << "the frame stayed";
    for (const MovieClip* clip : s.superMeterClips) {
        if (clip != nullptr) {
            EXPECT_EQ(clip->getPlayState(), MovieClip::kStopped);
            EXPECT_EQ(clip->getCurrentFrame(), std::clamp(meterFrame, 0, clip->getFrameCount() - 1));
        }
    }
    EXPECT_FALSE(own().chargeChanged) << "the flag is read and cleared";
}

// Turning full flashes the meter's inner clip white: the pulse's added colour rises to 0.3 a quarter of a
// second in and is gone once the half second ran out; staying full starts no second flash.
TEST_F(BattleScreenFrameTest, TheMeterFlashesWhiteOnceAsItTurnsFull) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.superMeterInner, nullptr);
    const int32_t max = chargeMax();
    s.playSound = [](const char*) {};
    meterAt(0);
    meterAt(0);
    const int32_t flashes = s.superFullFlashes;
    meterAt(max);
    meterAt(max);
    ASSERT_TRUE(s.superMeterFull);
    EXPECT_EQ(s.superFullFlashes, flashes + 1);
    const struct {
        float dt;
        int addRed; // of 255
    } steps[] = {{0.25f, 76}, {0.25f, 0}, {0.5f, 0}};
    for (const auto& step : steps) {
        meterAt(max, step.dt);
        EXPECT_NEAR(s.superMeterInner->getColorTransform().addRed, step.addRed, 1);
        EXPECT_EQ(s.superMeterInner->getColorTransform().addGreen, s.superMeterInner->getColorTransform().addRed);
    }
    EXPECT_EQ(s.superFullFlashes, flashes + 1);
}

TEST(SuperMeterLabelTest, TheLabelNamesTheHoldStateAndTheKindsWithAPanel) {
    struct Case {
        bool hold, full;
        int32_t kind;
        bool kindStateOn;
        const char* label;
    };
    const Case cases[] = {
        {false, false, 0, false, "charging"},   {false, true, 0, false, "full"},
        {true, true, 0, false, "hold"},         {false, true, 2, false, "full_kind2"},
        {false, false, 7, true, "charging_kind7"}, {false, true, 9, false, "full_kind9"},
        {false, true, 9, true, "full"},         {true, false, 11, false, "hold_kind11"},
        {false, false, 3, false, "charging"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(BattleScreen::superMeterLabelFor(c.hold, c.full, c.kind, c.kindStateOn).c_str(), c.label);
    }
}

TEST_F(BattleScreenFrameTest, MutingDimsTheEmoteIconsOnceAndTheToggleIconCountsTheCooldown) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_GE(s.emoteButtons.size(), 5u);
    s.updateControls(0.05f);
    const int32_t dims = s.emoteIconDims;
    s.emoteMuteChoice.store(1);
    s.updateControls(0.05f);
    s.updateControls(0.05f);
    EXPECT_EQ(s.emoteIconDims, dims + 1);
    for (const BattleScreen::PanelButton& b : s.emoteButtons) {
        if (b.tag >= BattleScreen::kFirstEmoteButton && b.tag < BattleScreen::kFirstEmoteButton + 5) {
            EXPECT_NEAR(b.sprite->getAlpha(), 0.25f, 0.01f) << b.tag; // alpha is kept in 1/255 steps
        }
    }
    s.emoteMuteChoice.store(0);
    s.updateControls(0.05f);
    EXPECT_EQ(s.emoteIconDims, dims + 2);
    EXPECT_FLOAT_EQ(s.emoteButtons.front().sprite->getAlpha(), 1.0f);
    // An emote 15 ticks ago of a 60-tick cool-down: a quarter of the icon's frames.
    const int32_t cooldown = mode.deviceBattle()->emoteCooldownTicks;
    ASSERT_GT(cooldown, 0);
    own().lastEmoteTick = mode.battleState->displayTick - cooldown / 4;
    s.updateControls(0.05f);
    const int32_t n = BattleScreen::kEmoteToggleIconFrames;
    EXPECT_EQ(s.emoteToggleIconFrame, std::clamp(n * (cooldown / 4) / cooldown, 1, n) - 1);
    ASSERT_GE(mode.battleState->displayTick, cooldown);
    own().lastEmoteTick = mode.battleState->displayTick - cooldown;
    s.updateControls(0.05f);
    EXPECT_EQ(s.emoteToggleIconFrame, n - 1); // cooled down
    // A snapshot without an emote (-1) keeps the last one's tick.
    own().lastEmoteTick = -1;
    s.updateControls(0.05f);
    EXPECT_EQ(s.lastEmoteTick, mode.battleState->displayTick - cooldown);
    // In layout editing the icon shows ready.
    own().lastEmoteTick = mode.battleState->displayTick;
    s.setLayoutEditing(true);
    s.updateControls(0.05f);
    EXPECT_EQ(s.emoteToggleIconFrame, n - 1);
}

// A blocking rectangle over free cells keeps pins out of the sub-tiles it covers, and only while it stands.
TEST_F(BattleScreenFrameTest, NoPinGoesDownInsideABlockingRectangle) {
    const TileKindSet kinds = TileKindSet::fromTables();
    TileMap map;
    map.initBlank(kinds, 4, 4);
    map.addBlockRect(3, 3, 6, 6); // the sub-tiles 3 to 5 both ways: all of the cell (1, 1)
    const struct {
        int32_t x, y;
        bool allowed;
    } cases[] = {
        {150, 150, true},   // the free cell (0, 0)
        {450, 450, false},  // the covered cell's centre
        {300, 300, false},  // its first sub-tile
        {599, 450, false},  // its last column of units
        {600, 450, true},   // the next cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(BattleScreen::pinAllowedAt(&map, c.x, c.y), c.allowed);
    }
    // Two decodes without it (the first clear keeps the rectangles added since the one before).
    map.clearBlockRects();
    map.clearBlockRects();
    ASSERT_TRUE(map.blockRects().empty());
    EXPECT_TRUE(BattleScreen::pinAllowedAt(&map, 450, 450)) << "the rectangle went";
}

TEST_F(BattleScreenFrameTest, PinsGoDownOnlyWhereTheArenaHasRoomAhead) {
    const TileMap* map = mode.arenaMap();
    ASSERT_NE(map, nullptr);
    // A wall cell and a free cell of the arena.
    int32_t wall = -1, free = -1;
    for (int32_t i = 0; i < map->cellCount(); ++i) {
        const TileCell* cell = map->cellAtIndex(i);
        const bool blocks = cell->tile != nullptr && cell->tile->blocksMovement;
        if (blocks && wall < 0) wall = i;
        if (!blocks && free < 0) free = i;
    }
    ASSERT_GE(wall, 0);
    ASSERT_GE(free, 0);
    auto centre = [map](int32_t i, int32_t& x, int32_t& y) {
        x = (i % map->width()) * 300 + 150;
        y = (i / map->width()) * 300 + 150;
    };
    int32_t x = 0, y = 0;
    centre(free, x, y);
    EXPECT_TRUE(BattleScreen::pinAllowedAt(map, x, y));
    centre(wall, x, y);
    EXPECT_FALSE(BattleScreen::pinAllowedAt(map, x, y));
    EXPECT_FALSE(BattleScreen::pinAllowedAt(map, -1, 10));
    EXPECT_FALSE(BattleScreen::pinAllowedAt(map, map->widthUnits() + 300, 10));
    EXPECT_FALSE(BattleScreen::pinAllowedAt(nullptr, x, y));
    // A character facing out of the arena from its edge has no room, 450 or 150 units ahead.
    ClientCharacterObject edge;
    edge.setPosition(0, 0, 0);
    edge.facing = 180;
    EXPECT_FALSE(BattleScreen::pinsAllowedFor(map, edge));
    // Positions from a damaged snapshot stay off the map without overflowing.
    ClientCharacterObject far;
    far.setPosition(INT32_MAX, INT32_MIN, 0);
    far.facing = 45;
    EXPECT_FALSE(BattleScreen::pinsAllowedFor(map, far));
    // One standing on a free cell facing along it: the short look-ahead lands on its own cell at least.
    centre(free, x, y);
    ClientCharacterObject standing;
    standing.setPosition(x - 150 - 150, y - 150, 0); // 150 ahead (facing 0) plus the 150 offset: the cell's centre
    standing.facing = 0;
    EXPECT_TRUE(BattleScreen::pinsAllowedFor(map, standing));
}

TEST_F(BattleScreenFrameTest, APinsCoolDownDimsThePinButtonsWhateverRoomTheArenaHas) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.emoteToggleButton, nullptr);
    const ClientCharacterObject* character = mode.battleState->getLocalCharacter();
    ASSERT_NE(character, nullptr);
    const bool room = BattleScreen::pinsAllowedFor(mode.arenaMap(), *character);
    for (const bool cooling : {true, false, true}) {
        SCOPED_TRACE(cooling ? "cooling down" : "free");
        own().itemCooling = cooling;
        s.updateEmoteControls(mode.battleState.get());
        EXPECT_EQ(s.pinsAllowed, !cooling && room);
        for (const auto& button : s.emoteButtons) {
            if (button.tag >= BattleScreen::kFirstPinButton && button.tag < BattleScreen::kFirstPinButton + 5) {
                EXPECT_FLOAT_EQ(button.sprite->getAlpha(), s.pinsAllowed ? 1.0f : 0.25f);
            }
        }
    }
}

// The mark's pulse: it restarts when a touch starts or ends and rises 10 a second up to 1.5, each frame's mark
// taking the pulse of the frames before it; the mark shows from half strength 0.1 s after the touch ended,
// whole at 0.15 s, and not at all while a control is touched.
TEST_F(BattleScreenFrameTest, TheLayoutMarkPulsesInAfterATouchEnds) {
    BattleScreen& s = *manager->battleScreen;
    BattleControls& controls = manager->controls;
    const ControlsFrame frame = manager->controlsFrame();
    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    ASSERT_TRUE(s.isLayoutEditing());
    const ControlPlacement attack = s.controlLayout.at(ControlSlot::kAttack);
    controls.touchBegan(300, attack.x, attack.y, frame);
    for (int i = 0; i < 20; ++i) {
        s.updateControls(0.025f);
        EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f) << "touched, frame " << i;
    }
    EXPECT_FLOAT_EQ(s.editPulse, 1.5f) << "the pulse stops at 1.5";
    ASSERT_EQ(s.draggedControl, s.attackStickBase.get());
    controls.touchEnded(300, attack.x, attack.y, frame);
    // Frames of 0.025 s from the one the touch ended in.
    const float alphas[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (size_t i = 0; i < std::size(alphas); ++i) {
        s.updateControls(0.025f);
        EXPECT_NEAR(s.editMarkerAlpha, alphas[i], 1e-5f) << "frame " << i << " after the release";
    }
    // Touched again, the mark is gone at once and its pulse restarts.
    controls.touchBegan(301, attack.x, attack.y, frame);
    s.updateControls(0.025f);
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f);
    EXPECT_NEAR(s.editPulse, 0.25f, 1e-5f);
    controls.touchEnded(301, attack.x, attack.y, frame);
    s.onButtonPressed(BattleScreen::kFinishEditingButton);
}

TEST_F(BattleScreenFrameTest, LayoutEditingMarksTheTouchedControlAndLeavingItReportsTheWholeLayout) {
    BattleScreen& s = *manager->battleScreen;
    BattleControls& controls = manager->controls;
    const ControlsFrame frame = manager->controlsFrame();
    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    EXPECT_TRUE(s.isLayoutEditing());
    EXPECT_EQ(s.layoutEventsMade, 1);
    const ControlPlacement attack = s.controlLayout.at(ControlSlot::kAttack);
    controls.touchBegan(300, attack.x, attack.y, frame);
    s.updateControls(0.05f);
    EXPECT_EQ(s.draggedControl, s.attackStickBase.get());
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f); // hidden while touched
    controls.touchEnded(300, attack.x, attack.y, frame);
    s.updateControls(0.05f); // the touch ended: the pulse starts again
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f);
    s.updateControls(0.06f); // 0.05 s of pulse: not yet
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f);
    s.updateControls(0.1f); // past 0.1 s: the mark shows at half strength over the control
    EXPECT_NEAR(s.editMarkerAlpha, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(s.editMarkerX, s.attackStickBase->getX());
    s.updateControls(0.1f);
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 1.0f);
    // Leaving without further moves still reports every control, and the device's whole screen (here
    // larger than the 1024 x 576 the battle uses).
    const int platformWidth = getScreenWidth(), platformHeight = getScreenHeight();
    setScreenSize(1136, 640);
    s.onButtonPressed(BattleScreen::kFinishEditingButton);
    setScreenSize(platformWidth, platformHeight);
    EXPECT_FALSE(s.isLayoutEditing());
    EXPECT_EQ(s.layoutEventsMade, 2);
    EXPECT_EQ(s.draggedControl, nullptr);
    s.updateControls(0.05f);
    EXPECT_FLOAT_EQ(s.editMarkerAlpha, 0.0f);
    std::unique_ptr<JsonObject> parsed(parseJsonObject(s.lastLayoutEventText));
    ASSERT_NE(parsed, nullptr); // the event's parameters are one JSON object
    const String text = s.lastLayoutEventText;
    for (const char* key : {"\"action\":\"left\"", "\"move_x\"", "\"attack_y\"", "\"super_scale\"", "\"gadget_x\"",
                            "\"emote_scale\"", "\"screen_width\":1136", "\"screen_height\":640",
                            "\"screen_ratio\":156", "\"mirrored\":\"no\"", "\"left_handed\":\"no\""}) {
        EXPECT_TRUE(text.contains(String(key))) << key << " in " << text.c_str();
    }
    EXPECT_TRUE(text.contains(String::format("\"attack_x\":%d", static_cast<int>(s.controlLayout.at(ControlSlot::kAttack).x))));
}

TEST_F(BattleScreenFrameTest, ANewCharacterRebindsTheEmoteButtonsWithoutAddingAny) {
    BattleScreen& s = *manager->battleScreen;
    const size_t count = s.emoteButtons.size();
    ASSERT_GE(count, 5u);
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(s.emoteButtons[static_cast<size_t>(k - 1)].emote, BattleScreen::defaultEmoteFor(k));
    }
    EXPECT_EQ(BattleScreen::defaultEmoteFor(0), 4);
    EXPECT_EQ(BattleScreen::defaultEmoteFor(6), 4);
    const int32_t rebinds = s.emoteRebinds;
    own().characterId = s.emoteCharacterId + 1;
    s.update(0.0f);
    EXPECT_EQ(s.emoteRebinds, rebinds + 1);
    EXPECT_EQ(s.emoteButtons.size(), count);
    s.update(0.0f);
    EXPECT_EQ(s.emoteRebinds, rebinds + 1); // once per change
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A text table of one language holding one text.
struct OneTextTable : ITextTable {
    String text{"Battle over"};
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        return key == "TID_HUD_ENDED" ? Lookup{&text, 0} : Lookup{};
    }
    const String& getUnescapedString(void*, int) override { return text; }
};

TEST_F(BattleScreenFrameTest, ANameThatIsAKeyShowsItsTextAndDeviceBattlesOfTheSecondKindShowNamesInGreen) {
    OneTextTable texts;
    ITextTable* const installed = getTextTable();
    const int language = getCurrentLanguageIndex();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    struct Case {
        const char* name;
        int32_t deviceKind;
        const char* shown;
        uint32_t colour;
    };
    const Case cases[] = {
        {"TID_HUD_ENDED", 0, "Battle over", 0}, {"TID_HUD_ENDED", 2, "Battle over", 0},
        {"Rex", 0, "Rex", 0},                   {"Rex", 2, "Rex", 0xff00ff00u},
        {"TID", 0, "TID", 0},                   {"", 1, "", 0},
        {"100%s", 0, "100%s", 0}, // a name is never a format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t colour = 7;
        EXPECT_STREQ(playerNameText(String(c.name), colour, c.deviceKind).c_str(), c.shown);
        EXPECT_EQ(colour, c.colour);
    }
    setTextTable(installed);
    setCurrentLanguageIndex(language);
    // The intro panel writes its names that way.
    IntroPanelFill fill = fillIntroPanel(*mode.battleState, false, 0.0f, 2);
    ASSERT_FALSE(fill.slots.empty());
    for (const IntroSlot& slot : fill.slots) {
        const BattlePlayerEntry* entry = mode.battleState->player(slot.playerIndex);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(slot.name, entry->name);
        EXPECT_EQ(slot.nameColour, 0xff00ff00u);
    }
}

TEST_F(BattleScreenFrameTest, TheWarmUpLaysOutTheModesHintsWhenHintsAreOnAndLeavesTheFieldsAsTheyWere) {
    BattleScreen& s = *manager->battleScreen;
    const int32_t gameMode = mode.battleState->gameMode;
    int32_t players = 0;
    for (const auto& p : mode.battleState->players) {
        players += p != nullptr ? 1 : 0;
    }
    const int32_t names = gameMode == 17 ? 0 : players;
    const Table48Data* modeRow = findTable48ByGameMode(gameMode);
    const std::vector<String> scoreKeys = battleScoreMessageKeys(gameMode, modeRow);
    const int32_t scoreTexts = static_cast<int32_t>(scoreKeys.size());
    // Outside game mode 17 the message warms the mode row's own four keys after the two plain ones.
    if (gameMode != 17 && modeRow != nullptr) {
        ASSERT_EQ(scoreKeys.size(), 6u);
        EXPECT_EQ(scoreKeys[2], modeRow->getOwnScoreText());
        EXPECT_EQ(scoreKeys[3], modeRow->getOtherScoreText());
        EXPECT_EQ(scoreKeys[4], modeRow->getVictoryText());
        EXPECT_EQ(scoreKeys[5], modeRow->getDefeatText());
    }
    const int32_t hints = static_cast<int32_t>(battleHintKeys(gameMode).size());
    // The score message panel's title (the final countdown's) and side line (both teams') lay out theirs.
    const int32_t panelTexts = 3;
    ASSERT_NE(s.scoreMessagePanel, nullptr);
    // The constructor ran it with hints on.
    EXPECT_EQ(s.textsPrewarmed, hints + scoreTexts + panelTexts + names);
    EXPECT_TRUE(s.prewarmLine.startsWith(String::format("texts prewarmed: %d in ", s.textsPrewarmed)));
    s.hud.hintLines[0] = String("kept");
    TextField* title = s.scoreMessagePanel->findMovieClip("title")->findTextField("text");
    TextField* side = s.scoreMessagePanel->findMovieClip("side")->findTextField("text");
    TextField* message = s.scoreMessagePanel->findMovieClip("message")->findTextField("text");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(side, nullptr);
    ASSERT_NE(message, nullptr);
    title->setText(String("title kept"));
    side->setText(String("side kept"));
    message->setMarkup(false);
    message->setAutoFit(false);
    const int32_t before = s.textsPrewarmed;
    s.prewarmTexts(false);
    EXPECT_EQ(s.textsPrewarmed - before, scoreTexts + panelTexts + names);
    EXPECT_STREQ(s.hud.hintLines[0].c_str(), "kept");
    EXPECT_STREQ(title->getText().c_str(), "title kept");
    EXPECT_STREQ(side->getText().c_str(), "side kept");
    EXPECT_TRUE(message->isMarkup()) << "the message takes the final countdown's style";
    EXPECT_TRUE(message->isAutoFit());
    // The modes with opening hints have them; a mode without any warms only the score texts and names.
    EXPECT_FALSE(battleHintKeys(0).empty());
    EXPECT_FALSE(battleHintKeys(9).empty());
    EXPECT_TRUE(battleHintKeys(1).empty());
    EXPECT_NE(battleScoreMessageKeys(17, nullptr).size(), battleScoreMessageKeys(0, nullptr).size());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST_F(BattleScreenFrameTest, TheGadgetButtonShowsItsUsesAndARunningGadgetMarksTheAttackKnobOutsideEditing) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.gadgetButton, nullptr);
    manager->playerHasGadget = true; // the sample loadout may have none: the button shows as with one
    ASSERT_TRUE(manager->canUseGadgetControl());
    struct Case {
        int32_t uses, state;
        bool active, marked;
    };
    // What is worked out is what the button's charges field and the attack knob's marker show.
    ASSERT_NE(s.gadgetChargesField, nullptr);
    ASSERT_NE(s.attackKnobMarker, nullptr);
    const Case cases[] = {{3, 0, false, false}, {2, 23, true, true}, {0, 23, false, false}, {1, 22, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uses << "/" << c.state << "/" << c.active);
        own().gadgetUses = c.uses;
        own().gadgetState = c.state;
        own().gadgetActive = c.active;
        s.updateControls(0.05f);
        EXPECT_STREQ(s.gadgetChargesText.c_str(), std::to_string(c.uses).c_str());
        EXPECT_STREQ(s.gadgetChargesField->getText().c_str(), std::to_string(c.uses).c_str());
        EXPECT_EQ(s.attackKnobMarkerVisible, c.marked);
        EXPECT_EQ(s.attackKnobMarker->isVisible(), c.marked);
    }
    // In layout editing the mark goes and the text keeps its last value.
    own().gadgetUses = 2;
    own().gadgetState = 23;
    own().gadgetActive = true;
    s.updateControls(0.05f);
    ASSERT_TRUE(s.attackKnobMarker->isVisible());
    own().gadgetUses = 9;
    s.setLayoutEditing(true);
    s.updateControls(0.05f);
    EXPECT_FALSE(s.attackKnobMarkerVisible);
    EXPECT_FALSE(s.attackKnobMarker->isVisible());
    EXPECT_STREQ(s.gadgetChargesText.c_str(), "2");
    EXPECT_STREQ(s.gadgetChargesField->getText().c_str(), "2");
}

// The emote toggle shows only while the player may send emotes (online, or in a training battle on the
// device); hiding it closes its open panel. In layout editing it shows whatever the controls say.
TEST_F(BattleScreenFrameTest, TheEmoteToggleHidesWhileEmotesCannotBeSent) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.emoteToggleButton, nullptr);
    ClientBattleState& state = *mode.battleState;
    ASSERT_TRUE(state.isLocalBattle);
    const int32_t deviceType = state.battleType;
    ASSERT_NE(deviceType, 8); // a plain device battle: no emotes
    struct Case {
        const char* what;
        int32_t battleType;
        bool controls, follows, editing, visible;
    };
    const Case cases[] = {{"a training battle", 8, true, false, false, true},
                          {"controls off", 8, false, false, false, false},
                          {"following another player", 8, true, true, false, false},
                          {"free again", 8, true, false, false, true},
                          {"a plain device battle", deviceType, true, false, false, false},
                          {"a plain device battle while editing", deviceType, true, false, true, true},
                          {"controls off while editing", 8, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.showEmotePanel(true);
        state.battleType = c.battleType;
        manager->controlsEnabled = c.controls;
        manager->followsOther = c.follows;
        s.setLayoutEditing(c.editing);
        s.updateControls(0.05f);
        EXPECT_EQ(s.emoteToggleButton->isVisible(), c.visible);
        if (!c.visible) {
            EXPECT_FALSE(s.emotePanelOpen);
        }
    }
    s.setLayoutEditing(false);
    state.battleType = deviceType;
    manager->controlsEnabled = true;
}

// Entering or leaving the layout editing: the emote and pin buttons show outside it, and in it only with
// their panel open; they take no presses while the editing lasts.
TEST_F(BattleScreenFrameTest, TheEmoteButtonsShowOutsideTheEditingOrWithTheirPanelOpen) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.emoteToggleButton, nullptr);
    ASSERT_FALSE(s.emoteButtons.empty());
    struct Case {
        bool open, editing, visible;
    };
    const Case cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << ", editing " << c.editing);
        s.setLayoutEditing(!c.editing);
        s.showEmotePanel(c.open);
        s.setLayoutEditing(c.editing);
        for (const BattleScreen::PanelButton& button : s.emoteButtons) {
            EXPECT_EQ(button.sprite->isVisible(), c.visible) << button.tag;
            EXPECT_EQ(button.sprite->isInteractive(), !c.editing) << button.tag;
        }
    }
    s.setLayoutEditing(false);
}

// The emote cool-downs (while the battle runs and after its end) are the global settings' values; a missing
// or empty value keeps 60 and 20 ticks.
TEST_F(BattleScreenFrameTest, TheEmoteCooldownsComeFromTheGlobalSettings) {
    auto* running = const_cast<Table03Data*>(Table03Data::findInTable3(Battle::kEmoteCooldownSetting));
    auto* ended = const_cast<Table03Data*>(Table03Data::findInTable3(Battle::kEmoteCooldownAfterEndSetting));
    ASSERT_NE(running, nullptr);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(mode.deviceBattle()->emoteCooldownTicks, running->intValue);
    EXPECT_EQ(mode.deviceBattle()->emoteCooldownAfterEnd, ended->intValue);
    const int32_t kept[2] = {running->intValue, ended->intValue};
    running->intValue = 90;
    ended->intValue = 30;
    {
        Battle battle(0, 0, 2);
        EXPECT_EQ(battle.emoteCooldownTicks, 90);
        EXPECT_EQ(battle.emoteCooldownAfterEnd, 30);
    }
    running->intValue = 0;
    ended->intValue = -5;
    EXPECT_EQ(Battle::emoteCooldownSetting(false), 60);
    EXPECT_EQ(Battle::emoteCooldownSetting(true), 20);
    running->intValue = kept[0];
    ended->intValue = kept[1];
}

TEST_F(BattleScreenFrameTest, ADraggedControlKeepsToItsHalfAndStaysFadedWhenAskedOntoAnother) {
    BattleScreen& s = *manager->battleScreen;
    BattleControls& controls = manager->controls;
    s.setLayoutEditing(true);
    const ControlStage stage = s.controlStage();
    ASSERT_GT(stage.width, 0.0f);
    const float c = stage.placeSize[1] * 0.5f;
    const float superX = s.controlLayout.at(ControlSlot::kSuper).x;
    const float superY = s.controlLayout.at(ControlSlot::kSuper).y;
    // The attack finger drags the attack stick (no super, gadget or emote touch).
    controls.secondTouchId = 4;
    controls.superTouch = controls.gadgetTouch = controls.emoteTouch = false;
    struct Case {
        float x, y;
        bool refused;
        float wantX, wantY; // where the stick stands after the move (NAN: where it stood before)
    };
    const Case cases[] = {
        {stage.width * 4.0f, -stage.height, false, stage.width - c, c}, // past the top right corner
        {stage.width * 0.1f, stage.height * 0.5f, false, stage.width * 0.5f + c, stage.height * 0.5f}, // the move side
        {superX, superY, true, NAN, NAN}, // onto the super stick
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        const ControlPlacement before = s.controlLayout.at(ControlSlot::kAttack);
        const int32_t movesBefore = s.controlMoves;
        controls.secondTouchPosition[0] = k.x;
        controls.secondTouchPosition[1] = k.y;
        s.updateControls(0.05f);
        EXPECT_EQ(s.controlMoves, movesBefore + 1);
        EXPECT_EQ(s.lastControlMove.refused, k.refused);
        const ControlPlacement& after = s.controlLayout.at(ControlSlot::kAttack);
        EXPECT_NEAR(after.x, std::isnan(k.wantX) ? before.x : k.wantX, 1e-3);
        EXPECT_NEAR(after.y, std::isnan(k.wantY) ? before.y : k.wantY, 1e-3);
        // The base stands where the layout keeps it, faded to a third when the move was refused.
        EXPECT_NEAR(s.attackStickBase->getX(), after.x, 1e-3);
        EXPECT_NEAR(s.attackStickBase->getAlpha(), (k.refused ? 0.33f : 1.0f) * after.alpha, 1e-3);
    }
    EXPECT_EQ(s.controlMovesRefused, 1);
}

TEST_F(BattleScreenFrameTest, TheEmoteButtonsFollowTheDraggedToggleAtAThird) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.emoteToggleButton, nullptr);
    ASSERT_FALSE(s.emoteButtons.empty());
    BattleControls& controls = manager->controls;
    s.setLayoutEditing(true);
    const ControlPlacement start = s.controlLayout.at(ControlSlot::kEmote);
    const float firstX = s.emoteButtons.front().sprite->getX();
    // The attack finger on the emote toggle drags it up and to the left (in its half, clear of the sticks).
    controls.secondTouchId = 4;
    controls.superTouch = controls.gadgetTouch = false;
    controls.emoteTouch = true;
    controls.secondTouchPosition[0] = start.x - 40.0f;
    controls.secondTouchPosition[1] = start.y - 80.0f;
    s.updateControls(0.05f);
    ASSERT_FALSE(s.lastControlMove.refused);
    const float moved = s.controlLayout.at(ControlSlot::kEmote).x - start.x;
    EXPECT_LT(moved, 0.0f);
    EXPECT_NEAR(s.emoteButtons.front().sprite->getX() - firstX, moved, 1e-3);
    for (const auto& button : s.emoteButtons) {
        EXPECT_NEAR(button.sprite->getAlpha(), 0.33f, 1.0f / 255.0f) << button.tag; // alpha is kept in 8 bits
    }
}

// The survival countdown's answers: giving up ends the countdown from any state; going on only answers
// a countdown that asks (state 1): mode 6 gives up, the other modes add the settings' seconds and skip the
// end's wait.
TEST_F(BattleScreenFrameTest, TheSurvivalAnswersSetTheCountdownsStateAndTimer) {
    BattleScreen& s = *manager->battleScreen;
    struct Case {
        const char* what;
        int32_t stateBefore, gameMode, tag;
        float timerBefore;
        int32_t stateAfter;
        float timerAfter;
        bool skipsTheEnd;
    };
    const Case cases[] = {
        {"give up while asking", 1, 1, BattleScreen::kSurvivorGiveUpButton, 5.0f, 3, -1.0f, false},
        {"give up with nothing asked", 0, 1, BattleScreen::kSurvivorGiveUpButton, 5.0f, 3, -1.0f, false},
        {"go on in mode 6", 1, 6, BattleScreen::kSurvivorGoOnButton, 5.0f, 4, -1.0f, true},
        {"go on elsewhere", 1, 1, BattleScreen::kSurvivorGoOnButton, 5.0f, 2, 15.0f, true},
        {"go on with nothing asked", 2, 1, BattleScreen::kSurvivorGoOnButton, 5.0f, 2, 5.0f, false},
    };
    const int32_t shownMode = mode.battleState->gameMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.survivorState.store(c.stateBefore);
        s.survivorTimer.store(c.timerBefore);
        s.endSkip = false;
        mode.battleState->gameMode = c.gameMode;
        s.onButtonPressed(c.tag);
        EXPECT_EQ(s.survivorState.load(), c.stateAfter);
        EXPECT_FLOAT_EQ(s.survivorTimer.load(), c.timerAfter);
        EXPECT_EQ(s.endSkip, c.skipsTheEnd);
    }
    mode.battleState->gameMode = shownMode;
}

} // namespace
} // namespace ql::test
