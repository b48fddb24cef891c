#include <gtest/gtest.h>

#include "SampleDataTest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleControls.h"
#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/BattleInputQueue.h"
#include "net/BattleInputSender.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "render/ScreenMetrics.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/TileMapView.h"
#include "battle_view/view/VisualAnchor.h"
#include "ui/WidgetSprites.h"
#include "battle_view/state/ControlLayout.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "data/ResourceRegistry.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/StatWidgets.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "core/LocalizedText.h"

// The on-screen controls' sizes, their default layout and the layout the player saved: the saved entries
// are outside texts, read strictly, and each unsound one falls back to that control's default.

namespace ql::test {
namespace {

TEST(SavedLayoutTextTest, PointsAndScalesAreReadStrictly) {
    struct Case {
        const char* text;
        bool point;
        float x, y;
        bool scale;
        float s;
    };
    const Case cases[] = {
        {"12345:-678", true, 123.45f, -6.78f, false, 0},
        {"0:0", true, 0, 0, false, 0},
        {"150", false, 0, 0, true, 1.5f},
        {"-5", false, 0, 0, true, -0.05f},
        {"9999999:9999999", true, 99999.99f, 99999.99f, false, 0},
        // damaged
        {"12a:4", false, 0, 0, false, 0},
        {" 12:4", false, 0, 0, false, 0},
        {"12:4 ", false, 0, 0, false, 0},
        {"+12:4", false, 0, 0, false, 0},
        {"1:2:3", false, 0, 0, false, 0},
        {"--1:2", false, 0, 0, false, 0},
        {"12345678:1", false, 0, 0, false, 0},  // past seven digits
        {"99999999999999999999", false, 0, 0, false, 0},
        {"1.5", false, 0, 0, false, 0},
        // truncated
        {"", false, 0, 0, false, 0},
        {"12:", false, 0, 0, false, 0},
        {":4", false, 0, 0, false, 0},
        {"-", false, 0, 0, false, 0},
        {"-:-", false, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SavedPoint> point = parseSavedPoint(String(c.text));
        ASSERT_EQ(point.has_value(), c.point);
        if (point) {
            EXPECT_FLOAT_EQ(point->x, c.x);
            EXPECT_FLOAT_EQ(point->y, c.y);
        }
        const std::optional<float> scale = parseSavedScale(String(c.text));
        ASSERT_EQ(scale.has_value(), c.scale);
        if (scale) {
            EXPECT_FLOAT_EQ(*scale, c.s);
        }
    }
    // What the writer stores, the reader takes back.
    const std::optional<SavedPoint> back = parseSavedPoint(formatSavedPoint(512.25f, -3.5f));
    ASSERT_TRUE(back.has_value());
    EXPECT_FLOAT_EQ(back->x, 512.25f);
    EXPECT_FLOAT_EQ(back->y, -3.5f);
    EXPECT_TRUE(parseSavedPoint(formatSavedPoint(1e30f, -1e30f)).has_value());
    EXPECT_FLOAT_EQ(parseSavedScale(formatSavedScale(0.83f)).value_or(-1), 0.83f);
}

// A layout move clamps the control into its half of the stage, refuses a point too close to another
// control (leaving the control where it was, faded, with its markers at the asked point) and tells the size
// indicator only when another control is picked.
TEST(ControlPlacementTest, AMoveIsClampedIntoItsHalfAndRefusedOnTopOfAnotherControl) {
    ControlLayoutState layout;
    layout.at(ControlSlot::kMove) = {150, 450, 1.0f, 1.0f};
    layout.at(ControlSlot::kAttack) = {850, 450, 1.0f, 0.8f};
    layout.at(ControlSlot::kSuper) = {850, 250, 1.0f, 1.0f};
    layout.at(ControlSlot::kGadget) = {700, 500, 0.9f, 0.5f};
    layout.at(ControlSlot::kEmote) = {950, 80, 1.2f, 1.0f};
    ControlStage stage;
    stage.width = 1000;
    stage.height = 600;
    const float place[] = {200, 200, 160, 100, 80};
    const float clear[] = {200, 200, 160, 120, 100};
    std::copy(std::begin(place), std::end(place), stage.placeSize);
    std::copy(std::begin(clear), std::end(clear), stage.clearSize);
    struct Case {
        const char* what;
        ControlSlot slot;
        bool mirrored;
        float askX, askY;
        float x, y;
        bool refused;
        int32_t percent;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"far right: at W - c", ControlSlot::kAttack, false, 5000, 450, 900, 450, false, 100},
        {"on the super stick: stays", ControlSlot::kAttack, false, 850, 260, 900, 450, true, -1},
        {"the move stick keeps to the left half", ControlSlot::kMove, false, 900, 300, 400, 300, false, 100},
        {"mirrored: the move stick in the right half", ControlSlot::kMove, true, 100, 300, 600, 300, false, -1},
        {"the move stick is in nobody's way", ControlSlot::kAttack, true, 400, 300, 400, 300, false, 100},
        {"above the top: at c", ControlSlot::kGadget, false, 800, -40, 800, 50, false, 90},
        {"no number: stays", ControlSlot::kGadget, false, nan, 300, 800, 50, false, -1},
    };
    for (const Case& c : cases) {
        layout.mirrored = c.mirrored;
        const ControlMove move = placeControl(layout, c.slot, c.askX, c.askY, stage);
        EXPECT_FLOAT_EQ(move.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(move.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(layout.at(c.slot).x, c.x) << c.what;
        EXPECT_EQ(move.refused, c.refused) << c.what;
        EXPECT_FLOAT_EQ(move.alpha, c.refused ? 0.33f : 1.0f) << c.what;
        EXPECT_EQ(move.sizePercent, c.percent) << c.what;
        if (c.refused) {
            EXPECT_FLOAT_EQ(move.markerX, c.askX) << c.what;
            EXPECT_FLOAT_EQ(move.markerY, c.askY) << c.what;
        }
    }
    // The markers take the control's look, the gadget button's and the emote toggle's at their base scale.
    layout.mirrored = false;
    const ControlMove gadget = placeControl(layout, ControlSlot::kGadget, 800, 50, stage);
    EXPECT_FLOAT_EQ(gadget.markerScale, 1.35f);
    EXPECT_FLOAT_EQ(gadget.markerAlpha, 0.5f);
    const ControlMove emote = placeControl(layout, ControlSlot::kEmote, 950, 80, stage);
    EXPECT_FLOAT_EQ(emote.markerScale, 1.56f);
    EXPECT_EQ(emote.sizePercent, 120);
    EXPECT_FLOAT_EQ(placeControl(layout, ControlSlot::kSuper, 850, 250, stage).markerScale, 1.0f);
}

TEST(ControlSizesTest, TheScreenHeightAndDpiClassGiveTheScales) {
    struct Case {
        uint32_t height, dpi;
        float control, emote;
    };
    const float p46 = 2.1f / 4.6f;
    const Case cases[] = {
        {176, 160, 1.0f, 1.0f},               // p = 2.1
        {480, 160, 2.1f / 4.0f, 2.1f / 4.0f}, // p = 4 keeps the toggle at the control scale
        {1120, 160, 2.1f / 8.0f, 1.5f * 2.1f / 8.0f},
        {576, 160, p46, std::min(1.5f * p46, 0.25f * 4.6f * p46)},
        {576, 0, 2.1f / 577.0f, std::max(2.1f / 577.0f, std::min(1.5f * 2.1f / 577.0f, 0.25f * 2.1f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << "/" << c.dpi);
        const ControlSizes s = computeControlSizes(c.height, c.dpi);
        EXPECT_NEAR(s.controlScale, c.control, 1e-5f);
        EXPECT_NEAR(s.emoteToggleScale, c.emote, 1e-5f);
        EXPECT_LT(s.minControlScale, s.maxControlScale);
    }
    EXPECT_NEAR(ControlSizes::radius(computeControlSizes(176, 160).controlScale), 135.8f, 1e-3f);
    const ControlSizes big = computeControlSizes(1120, 160); // p = 8: p / 6 wins
    EXPECT_NEAR(big.maxControlScale, 1.3f * big.controlScale * 8.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(big.minControlScale, 0.8f * big.controlScale * 8.0f / 6.0f, 1e-5f);
}

TEST(SuperMeterFrameTest, TheChargeChoosesAFrameOfTheMeter) {
    struct Case {
        int32_t charge, max, frames, frame;
    };
    const Case cases[] = {
        {0, 4000, 16, 0},     {2000, 4000, 16, 7},   {4000, 4000, 16, 15}, {9000, 4000, 16, 15},
        {-50, 4000, 16, 0},   {100, 0, 16, 0},       {-1, -1, 16, 15},     {3, -1, 16, 0},
        {2147483647, 1, 16, 15}, {5, 10, 1, 0},      {5, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charge << "/" << c.max << "/" << c.frames);
        EXPECT_EQ(BattleScreen::superMeterFrameFor(c.charge, c.max, c.frames), c.frame);
    }
}

// A settings store in memory.
struct MemoryStore {
    std::map<std::string, std::string> entries;
    bool refuse = false;
    SavedLayoutStore store() {
        SavedLayoutStore s;
        s.has = [this](const String& name) { return entries.count(name.c_str()) != 0; };
        s.read = [this](const String& name) {
            auto it = entries.find(name.c_str());
            return it == entries.end() ? String() : String(it->second.c_str());
        };
        s.write = [this](const String& name, const String& value) {
            if (refuse) {
                return false;
            }
            entries[name.c_str()] = value.c_str();
            return true;
        };
        s.remove = [this](const String& name) { return entries.erase(name.c_str()) != 0; };
        return s;
    }
    void set(int32_t index, const char* text) { entries[savedLayoutEntryName(index).c_str()] = text; }
};

// The saved layout goes out one entry at a time in a fixed order: the positions (move, attack, emote
// toggle, super, gadget), the sides, the screen, the device, then the scales (super, move, attack, gadget,
// emote toggle); a refused entry does not keep the later ones from being written.
TEST(SavedLayoutWriteTest, TheEntriesAreWrittenInTheirOrderAndARefusalIsReported) {
    ControlLayoutState layout;
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        layout.slots[i] = {100.0f * static_cast<float>(i + 1), 7.5f, 0.9f + 0.1f * static_cast<float>(i), 1.0f};
    }
    layout.mirrored = true;
    std::vector<std::pair<std::string, std::string>> written;
    std::string refused;
    SavedLayoutStore store;
    store.write = [&](const String& name, const String& value) {
        written.emplace_back(name.c_str(), value.c_str());
        return refused != name.c_str();
    };
    ASSERT_TRUE(writeSavedLayout(store, layout, 1024.0f, 576.0f, String("here")));
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {2, "10000:750"}, {3, "20000:750"}, {6, "50000:750"}, {4, "30000:750"}, {5, "40000:750"},
        {7, "mirrored"},  {0, "102400:57600"}, {1, "here"}, {10, "110"}, {8, "90"},
        {9, "100"},       {11, "120"},      {12, "130"}};
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written[i].first, savedLayoutEntryName(expected[i].first).c_str());
        EXPECT_EQ(written[i].second, expected[i].second);
    }
    written.clear();
    refused = savedLayoutEntryName(7).c_str();
    EXPECT_FALSE(writeSavedLayout(store, layout, 1024.0f, 576.0f, String("here")));
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_FALSE(writeSavedLayout(SavedLayoutStore{}, layout, 1024.0f, 576.0f, String("here")));
}

class BattleScreenControlsTest : public PlayerDeviceBattleTest {
protected:
    void SetUp() override {
        PlayerDeviceBattleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
    }

    std::unique_ptr<BattleScreen> screen(const SavedLayoutStore& store, float width = 1024.0f, float height = 576.0f) {
        auto s = std::make_unique<BattleScreen>(*manager);
        s->usableWidth = width;
        s->usableHeight = height;
        EXPECT_TRUE(s->buildControls(static_cast<uint32_t>(height), 160, store));
        return s;
    }

    // The battle layout file, loaded once for the process.
    static bool loadLayoutFile() {
        registerClipFileKind();
        return ResourceRegistry::instance().hasFile(BattleScreen::kLayoutFile) ||
               loadResourceFileNow(BattleScreen::kLayoutFile);
    }
    // Draws the screen from the layout file and lays its controls out for 576 lines.
    static bool buildDrawn(BattleScreen& drawn, const SavedLayoutStore& store) {
        return drawn.buildLayout(findClipFile(BattleScreen::kLayoutFile), nullptr) &&
               drawn.buildControls(576, 160, store);
    }

};

// The control option lives in its settings entry: "1" while set and no entry once cleared; a screen built
// later takes it from there.
TEST_F(BattleScreenControlsTest, TheControlOptionIsKeptAsItsEntry) {
    MemoryStore memory;
    const std::string entry = BattleScreen::kControlOptionEntry;
    auto first = screen(memory.store());
    EXPECT_FALSE(first->controlOptionSet());
    first->toggleControlOption();
    EXPECT_TRUE(first->controlOptionSet());
    EXPECT_EQ(manager->controls.controlOption, 1);
    EXPECT_EQ(memory.entries[entry], "1");
    EXPECT_TRUE(screen(memory.store())->controlOptionSet());
    first->toggleControlOption();
    EXPECT_FALSE(first->controlOptionSet());
    EXPECT_EQ(memory.entries.count(entry), 0u);
    EXPECT_FALSE(screen(memory.store())->controlOptionSet());
}

TEST_F(BattleScreenControlsTest, ASavedLayoutComesBackAndEachUnsoundEntryFallsBackAlone) {
    MemoryStore memory;
    auto first = screen(memory.store());
    EXPECT_FALSE(first->savedLayoutUsed);
    const ControlLayoutState defaults = first->controlLayout;
    // The player moved the controls and changed a scale; ending the editing saves them.
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        first->controlLayout.slots[i].x += 10.0f * static_cast<float>(i + 1);
        first->controlLayout.slots[i].y -= 5.0f;
    }
    first->controlLayout.at(ControlSlot::kAttack).scale = first->sizes.maxControlScale;
    ASSERT_TRUE(first->saveLayout(memory.store()));
    EXPECT_EQ(memory.entries.size(), static_cast<size_t>(kSavedLayoutEntryCount));
    const ControlLayoutState edited = first->controlLayout;

    auto second = screen(memory.store());
    ASSERT_TRUE(second->savedLayoutUsed);
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(second->controlLayout.slots[i].x, edited.slots[i].x, 0.01f);
        EXPECT_NEAR(second->controlLayout.slots[i].y, edited.slots[i].y, 0.01f);
    }
    EXPECT_NEAR(second->controlLayout.at(ControlSlot::kAttack).scale, second->sizes.maxControlScale, 0.01f);
    // The display objects and the touch handling take the placed values.
    EXPECT_NEAR(second->attackStickBase->getX(), edited.at(ControlSlot::kAttack).x, 0.01f);
    EXPECT_NEAR(second->attackStickKnob->getScaleX(), second->sizes.maxControlScale, 0.01f);
    ControlsLayout touch;
    second->copyToControls(touch);
    EXPECT_NEAR(touch.moveStick[0], edited.at(ControlSlot::kMove).x, 0.01f);
    EXPECT_NEAR(touch.attackScale, second->sizes.maxControlScale, 0.01f);

    // A damaged move position, a truncated super position and scales out of range.
    memory.set(2, "12x:40");
    memory.set(4, "500:");
    memory.set(8, "5");
    memory.set(9, "400");
    memory.set(10, "lots");
    memory.set(6, "-9999999:30000"); // well formed, but off the screen: the toggle would be out of reach
    auto damaged = screen(memory.store());
    ASSERT_TRUE(damaged->savedLayoutUsed);
    EXPECT_FLOAT_EQ(damaged->controlLayout.at(ControlSlot::kMove).x, defaults.at(ControlSlot::kMove).x);
    EXPECT_FLOAT_EQ(damaged->controlLayout.at(ControlSlot::kMove).y, defaults.at(ControlSlot::kMove).y);
    EXPECT_FLOAT_EQ(damaged->controlLayout.at(ControlSlot::kSuper).x, defaults.at(ControlSlot::kSuper).x);
    EXPECT_NEAR(damaged->controlLayout.at(ControlSlot::kAttack).x, edited.at(ControlSlot::kAttack).x, 0.01f);
    EXPECT_NEAR(damaged->controlLayout.at(ControlSlot::kGadget).x, edited.at(ControlSlot::kGadget).x, 0.01f);
    EXPECT_FLOAT_EQ(damaged->controlLayout.at(ControlSlot::kAttack).scale, damaged->sizes.maxControlScale);
    EXPECT_GE(damaged->controlLayout.at(ControlSlot::kGadget).scale, damaged->sizes.minControlScale);
    // The toggle takes its default place beside the (saved) attack stick, on the screen.
    const ControlPlacement& toggle = damaged->controlLayout.at(ControlSlot::kEmote);
    EXPECT_GT(toggle.x, damaged->controlLayout.at(ControlSlot::kAttack).x);
    EXPECT_LE(toggle.x, 1024.0f);
    EXPECT_FLOAT_EQ(toggle.y, 288.0f);
}

TEST_F(BattleScreenControlsTest, ALayoutOfAnotherScreenOrAGuidedBattleIsNotApplied) {
    struct Case {
        const char* name;
        const char* size;
        const char* device; // null: this device
        bool guided;
        bool used;
    };
    const Case cases[] = {
        {"this screen", "102400:57600", "elsewhere", false, true},
        {"this device", "80000:60000", nullptr, false, true},
        {"another screen and device", "80000:60000", "elsewhere", false, false},
        {"no screen size", nullptr, nullptr, false, false},
        {"damaged screen size", "102400;57600", nullptr, false, false},
        {"a guided battle", "102400:57600", nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore memory;
        auto saver = screen(memory.store());
        saver->controlLayout.at(ControlSlot::kMove).x = 333.0f;
        ASSERT_TRUE(saver->saveLayout(memory.store()));
        if (c.size != nullptr) {
            memory.set(0, c.size);
        } else {
            memory.entries.erase(savedLayoutEntryName(0).c_str());
        }
        if (c.device != nullptr) {
            memory.set(1, c.device);
        }
        mode.battleState->setBattleType(c.guided ? 5 : 0);
        auto loaded = screen(memory.store());
        EXPECT_EQ(loaded->savedLayoutUsed, c.used);
        EXPECT_EQ(loaded->controlLayout.at(ControlSlot::kMove).x == 333.0f, c.used);
    }
    mode.battleState->setBattleType(0);
}

TEST_F(BattleScreenControlsTest, MirroringTwiceRestoresAndResetGivesTheDefaults) {
    MemoryStore memory;
    auto s = screen(memory.store());
    const ControlLayoutState defaults = s->controlLayout;
    s->controlLayout.at(ControlSlot::kMove).x = 210.0f;
    s->layoutControls(true, false, false, false);
    const ControlLayoutState before = s->controlLayout;
    s->mirrorLayout();
    EXPECT_TRUE(s->controlLayout.mirrored);
    EXPECT_FLOAT_EQ(s->controlLayout.at(ControlSlot::kMove).x, 1024.0f - 210.0f);
    EXPECT_FLOAT_EQ(s->moveStickBase->getX(), 1024.0f - 210.0f);
    EXPECT_FLOAT_EQ(s->gadgetX(), 1024.0f - before.at(ControlSlot::kGadget).x);
    // The emote toggle stays where it is.
    EXPECT_FLOAT_EQ(s->controlLayout.at(ControlSlot::kEmote).x, before.at(ControlSlot::kEmote).x);
    s->mirrorLayout();
    EXPECT_FALSE(s->controlLayout.mirrored);
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        EXPECT_FLOAT_EQ(s->controlLayout.slots[i].x, before.slots[i].x) << i;
    }
    s->mirrorLayout();
    s->resetLayout();
    EXPECT_FALSE(s->controlLayout.mirrored);
    EXPECT_EQ(s->draggedControl, nullptr);
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        EXPECT_FLOAT_EQ(s->controlLayout.slots[i].x, defaults.slots[i].x) << i;
        EXPECT_FLOAT_EQ(s->controlLayout.slots[i].y, defaults.slots[i].y) << i;
    }
}

TEST_F(BattleScreenControlsTest, TheSuperIsArmedOnlyWithAnOwnCharacter) {
    MemoryStore memory;
    auto s = screen(memory.store());
    auto& pending = mode.inputSender->pendingList();
    // Before the first snapshot shows the own character there is nothing to arm: no input goes out.
    ASSERT_EQ(state->getLocalCharacter(), nullptr);
    EXPECT_FALSE(s->setSuperArmed(true));
    EXPECT_FALSE(s->isSuperArmed());
    EXPECT_FALSE(s->superHoldAllowed);
    EXPECT_TRUE(pending.empty());
    ASSERT_NE(untilOwnCharacter(20), nullptr);
    const size_t before = pending.size();
    // A meter short of full arms nothing either.
    s->superMeterFull = false;
    EXPECT_FALSE(s->setSuperArmed(true));
    EXPECT_EQ(pending.size(), before);
    s->superMeterFull = true;
    EXPECT_TRUE(s->setSuperArmed(true));
    EXPECT_TRUE(s->superHoldAllowed);
    ASSERT_EQ(pending.size(), before + 1);
    EXPECT_EQ(pending.back().kind, 5);
    EXPECT_TRUE(s->setSuperArmed(false));
    EXPECT_FALSE(s->isSuperArmed());
    EXPECT_FALSE(s->superHoldAllowed);
    // The disarming takes the place of the unsent arming (one input of the class waits at a time).
    ASSERT_EQ(pending.size(), before + 1);
    EXPECT_EQ(pending.back().kind, 6);
    // Saying the same again tells the battle again, at a later tick.
    const int32_t firstTick = pending.back().tick;
    EXPECT_TRUE(s->setSuperArmed(false));
    ASSERT_EQ(pending.size(), before + 1);
    EXPECT_EQ(pending.back().kind, 6);
    EXPECT_GT(pending.back().tick, firstTick);
}

TEST_F(BattleScreenControlsTest, TheControlsShowTheLayoutClipsAndAreDrawnWithTheScreen) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    drawn.usableWidth = 1024.0f;
    drawn.usableHeight = 576.0f;
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    const struct {
        MovieClip* clip;
        Sprite* control;
        int frame;
    } parts[] = {{drawn.moveStickBaseClip.get(), drawn.moveStickBase.get(), 0},
                 {drawn.moveStickKnobClip.get(), drawn.moveStickKnob.get(), 0},
                 {drawn.attackStickBaseClip.get(), drawn.attackStickBase.get(), 0},
                 {drawn.attackStickKnobClip.get(), drawn.attackStickKnob.get(), 0},
                 {drawn.superStickKnobClip.get(), drawn.superStickKnob.get(), 1}};
    for (const auto& part : parts) {
        ASSERT_NE(part.clip, nullptr);
        EXPECT_EQ(part.clip->getParent(), part.control);
        EXPECT_EQ(part.clip->getCurrentFrame(), part.frame);
        EXPECT_EQ(part.clip->getPlayState(), MovieClip::kStopped);
    }
    ASSERT_NE(drawn.attackKnobMarker, nullptr);
    ASSERT_NE(drawn.localMarker, nullptr);
    EXPECT_FALSE(drawn.attackKnobMarker->isVisible());
    EXPECT_FALSE(drawn.localMarker->isVisible());
    // The clip goes where its control is placed: a changed layout moves the control, the clip rides along.
    drawn.controlLayout.at(ControlSlot::kMove).x = 300.0f;
    drawn.layoutControls(true, false, false, false);
    EXPECT_EQ(drawn.moveStickBaseClip->getParent()->getX(), 300.0f);
    // The gadget's parts wait at their first frame with their whole timeline ahead.
    ASSERT_NE(drawn.gadgetClip, nullptr);
    ASSERT_NE(drawn.gadgetCooldownClip, nullptr);
    ASSERT_NE(drawn.gadgetChargesClip, nullptr);
    EXPECT_EQ(drawn.gadgetCooldownClip->getCurrentFrame(), 0);
    EXPECT_EQ(drawn.gadgetCooldownClip->getRangeEnd(), drawn.gadgetCooldownClip->getFrameCount() - 1);
    EXPECT_GT(drawn.gadgetCooldownClip->getFrameCount(), 1);
    EXPECT_EQ(drawn.controlsRoot.getParent(), &drawn.layer);
    EXPECT_TRUE(drawn.describeControlClips().contains("5 stick clips at frames [0 0 0 0 1], markers hidden"));

    // Without the layout file the controls stay headless and the screen does not draw them.
    auto headless = screen(memory.store());
    EXPECT_EQ(headless->moveStickBaseClip, nullptr);
    EXPECT_EQ(headless->gadgetClip, nullptr);
    EXPECT_EQ(headless->controlsRoot.getParent(), nullptr);
    EXPECT_TRUE(headless->describeControlClips().contains("0 stick clips"));
}

TEST_F(BattleScreenControlsTest, TheSuperStickBaseShowsTheSuperMeterAtItsLabelFillAndKindPanel) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.superMeter, nullptr);
    EXPECT_EQ(drawn.superMeter->getParent(), drawn.superStickBase.get());
    ASSERT_NE(drawn.superMeterInner, nullptr);
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(drawn.superMeterClips[i], nullptr) << i;
        EXPECT_EQ(drawn.superMeterClips[i]->getCurrentFrame(), 0) << i;
        EXPECT_EQ(drawn.superMeterClips[i]->isVisible(), i == 0) << i; // only the fill shows at first
    }
    ASSERT_NE(drawn.specialGaugeClip, nullptr);
    EXPECT_TRUE(drawn.specialGaugeClip->isVisible());
    ASSERT_NE(drawn.specialStateClip, nullptr);
    EXPECT_EQ(drawn.specialStateClip->getRangeEnd(), drawn.specialStateClip->getFrameCount() - 1);
    EXPECT_NE(drawn.specialStateFrameClip, nullptr);

    // Each frame shows the label's frame, the fill at the charge and the own kind's panel with the glow.
    struct Case {
        const char* label;
        int32_t fill, kind, glow;
        int32_t frame;      // the meter's frame for the label
        int32_t panelShown; // index of the kind panel shown, -1 none
    } cases[] = {{"charging", 3, 0, 0, 0, -1},
                 {"full", 15, 0, 120, 1, -1},
                 {"hold_kind7", 15, 7, 0, 8, 1},
                 {"charging_kind11", 40, 11, 60, 12, 3}, // a fill past the last frame holds at it
                 {"no_such_label", 2, 2, 0, 12, 0}};     // an unknown label keeps the frame shown
    for (const Case& c : cases) {
        drawn.superMeterLabel = String(c.label);
        drawn.superMeterFrame = c.fill;
        drawn.superMeterPanel = c.kind;
        drawn.superMeterGlow = c.glow;
        drawn.updateSuperMeterClips();
        EXPECT_EQ(drawn.superMeter->getCurrentFrame(), c.frame) << c.label;
        EXPECT_EQ(drawn.superMeterClips[0]->getCurrentFrame(), std::min(c.fill, 15)) << c.label;
        EXPECT_EQ(drawn.superMeterClips[1]->isVisible(), c.glow > 0) << c.label;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn.superKindPanels[i]->isVisible(), i == c.panelShown) << c.label << " " << i;
            EXPECT_EQ(drawn.superMeterClips[2 + i]->isVisible(), i == c.panelShown && c.glow > 0) << c.label;
        }
    }
    EXPECT_TRUE(drawn.describeControlClips().contains("super meter \"charging_kind11\" with its fill at frame 2"));

    // The hold hint shows only while the super may be held outside layout editing.
    DisplayObject* hint = drawn.superMeter->getChildByName("edit_hint");
    ASSERT_NE(hint, nullptr);
    const struct {
        bool hold, editing, shown;
    } hints[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const auto& h : hints) {
        drawn.superHoldAllowed = h.hold;
        drawn.setLayoutEditing(h.editing);
        drawn.updateSuperMeterClips();
        EXPECT_EQ(hint->isVisible(), h.shown) << h.hold << h.editing;
    }
    drawn.setLayoutEditing(false);

    // Kind 11: the gauge shows the gauge value while the meter fills, the state frame the state once it is
    // full; each new state plays the state clip once. Values past the clips' frames hold at their ends.
    drawn.superMeterPanel = 11;
    const int32_t replays = drawn.superSpecialStateReplays;
    const struct {
        bool full;
        int32_t gauge, state;
        int32_t gaugeFrame, stateFrame, replays;
    } kinds[] = {{false, 2, 0, 2, 0, 0}, {false, 99, 0, 9, 0, 0}, {true, 1, 2, 9, 2, 1}, {true, 1, 2, 9, 2, 1},
                 {true, 1, -5, 9, 0, 2}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.gauge);
        drawn.superMeterFull = k.full;
        drawn.superSpecialGauge = k.gauge;
        drawn.superSpecialState = k.state;
        drawn.updateSuperMeterClips();
        EXPECT_EQ(drawn.specialGaugeClip->getCurrentFrame(), k.gaugeFrame);
        EXPECT_EQ(drawn.specialStateFrameClip->getCurrentFrame(), k.stateFrame);
        EXPECT_EQ(drawn.superSpecialStateReplays - replays, k.replays);
    }
}

// The gadget button: locked while the item cool-down runs (with the mode's reason), a flash when it comes
// free, the fill at the part of the use still to run (empty without charges); without a record it keeps
// what it showed, and in layout editing it rests: no flash, full, unlocked.
TEST_F(BattleScreenControlsTest, TheGadgetButtonShowsItsLockFlashAndFill) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.gadgetReadyClip, nullptr);
    ASSERT_NE(drawn.gadgetFillClip, nullptr);
    const int32_t n = drawn.gadgetFillClip->getFrameCount();
    ASSERT_EQ(n, 10);
    struct Case {
        const char* what;
        bool cooling;
        int32_t uses, progress, full, mode;
        bool locked;
        const char* key;
        int32_t fillFrame, flashes;
    };
    const Case cases[] = {
        {"cooling", true, 1, 0, 0, 1, true, "TID_GADGET_COOLING", 9, 0},
        {"free: one flash", false, 1, 0, 0, 1, false, nullptr, 9, 1},
        {"still free: no second flash", false, 1, 3, 10, 1, false, nullptr, 6, 1},
        {"a use near its end", false, 2, 9, 10, 1, false, nullptr, 0, 1},
        {"a progress past the full value holds", false, 2, 400, 10, 1, false, nullptr, 0, 1},
        {"no charges", false, 0, 3, 10, 1, false, nullptr, 0, 1},
        {"cooling in a showdown", true, 1, 0, 0, 6, true, "TID_GADGET_COOLING_SHOWDOWN", 9, 1},
        {"free again: a flash", false, 1, -7, 10, 6, false, nullptr, 9, 2},
    };
    const int32_t flashes = drawn.gadgetReadyFlashes;
    auto* button = dynamic_cast<GameButton*>(drawn.gadgetButton.get());
    ASSERT_NE(button, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattlePlayerEntry entry;
        entry.itemCooling = c.cooling;
        entry.gadgetUses = c.uses;
        entry.gadgetProgress = c.progress;
        entry.gadgetFullValue = c.full;
        drawn.updateGadgetButton(&entry, false, c.mode);
        EXPECT_EQ(drawn.gadgetLocked, c.locked);
        EXPECT_EQ(button->isLocked(), c.locked); // the button shows it: dimmed, answering with the text
        EXPECT_EQ(drawn.gadgetLockText, c.key != nullptr ? localizedTextOr(c.key, "Not now") : String());
        EXPECT_EQ(drawn.gadgetFillClip->getCurrentFrame(), c.fillFrame);
        EXPECT_EQ(drawn.gadgetReadyFlashes - flashes, c.flashes);
    }
    drawn.updateGadgetButton(nullptr, false, 1);
    EXPECT_EQ(drawn.gadgetFillClip->getCurrentFrame(), 9);
    BattlePlayerEntry cooling;
    cooling.itemCooling = true;
    drawn.updateGadgetButton(&cooling, false, 1);
    ASSERT_TRUE(drawn.gadgetLocked);
    drawn.updateGadgetButton(nullptr, true, 1);
    EXPECT_FALSE(drawn.gadgetLocked);
    EXPECT_FALSE(button->isLocked());
    EXPECT_TRUE(drawn.gadgetLockText.isEmpty());
    EXPECT_EQ(drawn.gadgetReadyClip->getCurrentFrame(), 0);
    EXPECT_EQ(drawn.gadgetFillClip->getCurrentFrame(), n - 1);
}

// In layout editing the selected control shows a mark, the title says what to do, and the scale slider
// sizes that control; its new scale is what leaving the editing saves. Outside editing the slider takes
// no touches and the marks are gone.
TEST_F(BattleScreenControlsTest, TheScaleSliderSizesTheSelectedControlInLayoutEditing) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    // The slider and the title are the editing panel's, made in training battles.
    mode.battleState->setBattleType(8);
    BattleScreen drawn(*manager);
    drawn.usableWidth = 1024.0f;
    drawn.usableHeight = 576.0f;
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.layoutScaleSlider, nullptr);
    ASSERT_NE(drawn.editMarker, nullptr);
    ASSERT_NE(drawn.editTitleText, nullptr);
    drawn.layoutStore = memory.store();
    drawn.setLayoutEditing(true);
    drawn.updateControls(0.05f);
    EXPECT_FALSE(drawn.layoutScaleSliderClip->isVisible()); // nothing selected yet
    EXPECT_EQ(drawn.editMarker->getAlpha(), 0.0f);
    EXPECT_EQ(drawn.editTitleText->getText(), localizedTextOr("TID_LAYOUT_EDIT_CHOOSE", "Touch a control to move it"));

    drawn.draggedControl = drawn.attackStickBase.get();
    for (int i = 0; i < 10; ++i) {
        drawn.updateControls(0.05f);
    }
    const float before = drawn.controlLayout.at(ControlSlot::kAttack).scale;
    EXPECT_TRUE(drawn.layoutScaleSliderClip->isVisible());
    EXPECT_EQ(drawn.layoutScaleSlider->getValue(), static_cast<int32_t>(std::lround(before * 100.0f)));
    EXPECT_EQ(drawn.editTitleText->getText(), localizedTextOr("TID_LAYOUT_EDIT_SELECTED", "Drag it where you want it"));
    EXPECT_GT(drawn.editMarker->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(drawn.editMarker->getX(), drawn.attackStickBase->getX());

    // A finger at the track's far end gives the largest scale; one far from the slider is left to the controls.
    float sliderX = 0.0f, sliderY = 0.0f;
    drawn.layoutScaleSliderClip->localToGlobal(0.0f, 0.0f, sliderX, sliderY);
    TouchEvent away;
    away.touchId = 8;
    away.x = 20.0f;
    away.y = 560.0f;
    EXPECT_FALSE(drawn.editorTouchBegan(away));
    TouchEvent finger;
    finger.touchId = 9;
    finger.x = sliderX;
    finger.y = sliderY;
    ASSERT_TRUE(drawn.editorTouchBegan(finger));
    finger.x = sliderX + 420.0f;
    EXPECT_TRUE(drawn.editorTouchMoved(finger));
    EXPECT_TRUE(drawn.editorTouchEnded(finger));
    EXPECT_FALSE(drawn.editorTouchMoved(finger)); // let go
    drawn.updateControls(0.05f);
    drawn.updateControls(0.05f);
    const float largest = static_cast<float>(drawn.layoutScaleSlider->getValue()) / 100.0f;
    EXPECT_GT(largest, before);
    EXPECT_NEAR(drawn.controlLayout.at(ControlSlot::kAttack).scale, largest, 1e-4f);
    EXPECT_NEAR(drawn.attackStickBase->getScaleX(), largest, 1e-4f);
    EXPECT_NEAR(manager->controls.layout.attackScale, largest, 1e-4f);
    EXPECT_GT(drawn.sliderScaleChanges, 0);
    ASSERT_NE(drawn.controlGhost(ControlSlot::kAttack), nullptr);
    EXPECT_NEAR(drawn.controlGhost(ControlSlot::kAttack)->getScaleX(), largest, 1e-4f) << "the ghost shows the new size";

    drawn.setLayoutEditing(false);
    drawn.updateControls(0.05f);
    EXPECT_EQ(memory.entries[savedLayoutEntryName(9).c_str()], std::to_string(std::lround(largest * 100.0f)));
    finger.x = sliderX;
    EXPECT_FALSE(drawn.editorTouchBegan(finger));
    EXPECT_FALSE(drawn.editMarker->isVisible());
    EXPECT_FALSE(drawn.layoutScaleSliderClip->isVisible());
    // The move stick's aim marker goes with the stick back to its rest place.
    ASSERT_NE(drawn.aimMarkerClip, nullptr);
    drawn.aimMarkerClip->setVisible(true);
    drawn.updateControls(0.05f);
    EXPECT_FALSE(drawn.aimMarkerClip->isVisible());
    mode.battleState->setBattleType(0);
}

// The scale slider runs its frame with the fade of the control it sizes: a control let go (its fade back at
// 0) brings the slider back in with it, 2.5 of the way a second; the emote toggle's fade is its own.
TEST_F(BattleScreenControlsTest, TheScaleSliderFadesInWithTheSelectedControl) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    mode.battleState->setBattleType(8);
    BattleScreen drawn(*manager);
    drawn.usableWidth = 1024.0f;
    drawn.usableHeight = 576.0f;
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.layoutScaleSlider, nullptr);
    drawn.layoutStore = memory.store();
    drawn.setLayoutEditing(true);
    struct Case {
        const char* what;
        Sprite* control;
        float* fade;
        int frames; // of 0.05 s after the fade went back to 0
        float alpha;
    };
    const Case cases[] = {
        {"the attack stick just let go", drawn.attackStickBase.get(), &drawn.controlFade[1], 1, 0.125f},
        {"the attack stick 0.2 s later", drawn.attackStickBase.get(), &drawn.controlFade[1], 4, 0.5f},
        {"the attack stick back whole", drawn.attackStickBase.get(), &drawn.controlFade[1], 10, 1.0f},
        {"the gadget button", drawn.gadgetButton.get(), &drawn.controlFade[3], 2, 0.25f},
        {"the emote toggle", drawn.emoteToggleButton.get(), &drawn.editFade, 3, 0.375f},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.what;
        drawn.draggedControl = c.control;
        drawn.updateControls(0.05f);
        ASSERT_TRUE(drawn.layoutScaleSliderClip->isVisible()) << c.what;
        *c.fade = 0.0f;
        for (int i = 0; i < c.frames; ++i) {
            drawn.updateControls(0.05f);
        }
        EXPECT_NEAR(drawn.layoutScaleSlider->getAlpha(), c.alpha, 0.005f) << c.what; // alpha is kept in 1/255ths
    }
    drawn.setLayoutEditing(false);
    mode.battleState->setBattleType(0);
}

TEST_F(BattleScreenControlsTest, TheDefaultLayoutFollowsTheScreenAndItsSideMargin) {
    MemoryStore memory;
    auto plain = screen(memory.store(), 1024.0f, 576.0f);
    auto margin = std::make_unique<BattleScreen>(*manager);
    margin->hasSideMargin = true;
    ASSERT_TRUE(margin->buildControls(576, 160, memory.store()));
    const float r = ControlSizes::radius(plain->sizes.controlScale);
    const ControlPlacement& move = plain->controlLayout.at(ControlSlot::kMove);
    EXPECT_NEAR(move.x, r + r / 1.6f, 1e-3f);
    EXPECT_NEAR(move.y, 576.0f - 1.2f * r - r / 2.5f, 1e-3f);
    EXPECT_NEAR(plain->controlLayout.at(ControlSlot::kAttack).x, 1024.0f - r - r / 3.5f - r / 2.0f, 1e-3f);
    EXPECT_NEAR(plain->controlLayout.at(ControlSlot::kSuper).x, 1024.0f - 3.7f * r, 1e-3f);
    EXPECT_NEAR(plain->controlLayout.at(ControlSlot::kGadget).x, plain->controlLayout.at(ControlSlot::kSuper).x + 1.2f * r, 1e-3f);
    EXPECT_FLOAT_EQ(plain->controlLayout.at(ControlSlot::kEmote).alpha, 0.4f);
    EXPECT_LE(plain->controlLayout.at(ControlSlot::kEmote).y, 288.0f);
    EXPECT_NEAR(margin->controlLayout.at(ControlSlot::kMove).x - move.x, 50.0f, 1e-3f);
    EXPECT_NEAR(margin->controlLayout.at(ControlSlot::kAttack).x - plain->controlLayout.at(ControlSlot::kAttack).x,
                -50.0f, 1e-3f);
    EXPECT_NEAR(margin->superStickOffset[0] - plain->superStickOffset[0], 50.0f, 1e-3f);
    // The touch sizes come from the shown controls.
    EXPECT_NEAR(plain->gadgetTouchRadius(), BattleScreen::kGadgetButtonSize * 1.5f * plain->sizes.controlScale * 0.5f,
                1e-3f);
    EXPECT_GT(plain->emoteTouchWidth(), 0.0f);
    // A watcher has no controls at all.
    mode.battleState->viewerKind = 1;
    BattleScreen watcher(*manager);
    EXPECT_FALSE(watcher.buildControls(576, 160, memory.store()));
    EXPECT_EQ(watcher.getEmoteToggle(), nullptr);
    EXPECT_EQ(watcher.gadgetTouchRadius(), 0.0f);
    mode.battleState->viewerKind = 0;
}

// Touches through the battle manager's controls press the screen's buttons: the emote toggle opens the
// panel, an emote is queued and closes it, muting disables the emotes until unmuted.
TEST_F(BattleScreenControlsTest, ScriptedTouchesPressTheEmoteButtons) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_TRUE(s.controlsBuilt());
    ASSERT_NE(s.getEmoteToggle(), nullptr);
    BattleControls& controls = manager->controls;
    const ControlsFrame frame = manager->controlsFrame();
    int32_t touch = 100;
    auto tap = [&](float x, float y) {
        controls.touchBegan(++touch, x, y, frame);
        controls.touchEnded(touch, x, y, frame);
    };
    auto at = [&](int32_t tag) -> const DisplayObject& {
        for (const BattleScreen::PanelButton& b : s.emoteButtons) {
            if (b.tag == tag) {
                return *b.sprite;
            }
        }
        ADD_FAILURE() << "no button " << tag;
        return *s.getEmoteToggle();
    };
    auto& pending = mode.inputSender->pendingList();
    const size_t before = static_cast<size_t>(mode.inputQueue->sequence());
    struct Step {
        const char* what;
        int32_t tag;        // the button tapped (5000 the toggle)
        bool panelOpen;     // after the tap
        int32_t reaction;   // the emote input queued by the tap, -1 none
        bool muted;
    };
    const Step steps[] = {
        {"the toggle opens the panel", 5000, true, -1, false},
        {"the second emote", 5003, false, 2, false},
        {"open again", 5000, true, -1, false},
        {"mute", 5001, false, 6, true},
        {"open while muted", 5000, true, -1, true},
        {"a muted emote presses nothing", 5004, true, -1, true},
        {"unmute", 5001, true, 7, false},
        {"the fifth emote", 5006, false, 5, false},
    };
    size_t expected = before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const DisplayObject& button = step.tag == 5000 ? *s.getEmoteToggle() : at(step.tag);
        tap(button.getX(), button.getY());
        EXPECT_EQ(s.emotePanelOpen, step.panelOpen);
        EXPECT_EQ(s.emoteMuteChoice.load() != 0, step.muted);
        // A new reaction replaces the pending one: the queue's sequence counts what was queued.
        if (step.reaction >= 0) {
            ++expected;
            ASSERT_FALSE(pending.empty());
            EXPECT_EQ(pending.back().kind, BattleInputCommand::kKindReaction);
            EXPECT_EQ(pending.back().reactionId, step.reaction);
        }
        EXPECT_EQ(static_cast<size_t>(mode.inputQueue->sequence()), expected);
    }
    EXPECT_EQ(s.emotesSent, 2);
    // A press lifted elsewhere, or cancelled, presses nothing.
    const DisplayObject& toggle = *s.getEmoteToggle();
    controls.touchBegan(++touch, toggle.getX(), toggle.getY(), frame);
    controls.touchEnded(touch, 10.0f, 10.0f, frame);
    controls.touchBegan(++touch, toggle.getX(), toggle.getY(), frame);
    controls.touchCancelled(touch, frame);
    EXPECT_FALSE(s.emotePanelOpen);
    EXPECT_EQ(static_cast<size_t>(mode.inputQueue->sequence()), expected);
}

TEST_F(BattleScreenControlsTest, TheEmotePanelSitsAroundTheToggleAndOpensDownwardsNearTheTop) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_EQ(s.emoteButtons.size(), 6u); // five emotes and the mute button (not a training battle)
    Sprite& toggle = *s.emoteToggleButton;
    const float g = 1.1f * BattleScreen::kEmoteToggleWidth * toggle.getScaleX();
    const float b = 0.9f * BattleScreen::kEmoteToggleHeight * toggle.getScaleX();
    struct Case {
        float toggleY;
        bool downwards;
    };
    for (const Case c : {Case{300.0f, false}, Case{20.0f, true}}) {
        SCOPED_TRACE(c.toggleY);
        toggle.setPosition(800.0f, c.toggleY);
        EXPECT_EQ(s.layoutEmotePanel(), c.downwards);
        const float step = c.downwards ? -b : b;
        const float m = 800.0f - g;
        for (const BattleScreen::PanelButton& button : s.emoteButtons) {
            const float x = button.sprite->getX(), y = button.sprite->getY();
            switch (button.tag) {
            case 5001: EXPECT_FLOAT_EQ(x, 800.0f); EXPECT_FLOAT_EQ(y, c.toggleY - 3 * step); break;
            case 5002: EXPECT_FLOAT_EQ(x, m - g); EXPECT_FLOAT_EQ(y, c.toggleY - step); break;
            case 5004: EXPECT_FLOAT_EQ(x, m + g); EXPECT_FLOAT_EQ(y, c.toggleY - step); break;
            case 5006: EXPECT_FLOAT_EQ(x, m); EXPECT_FLOAT_EQ(y, c.toggleY); break;
            default: break;
            }
            EXPECT_FLOAT_EQ(button.sprite->getScaleX(), 1.6f * s.controlLayout.at(ControlSlot::kEmote).scale);
        }
    }
}

TEST_F(BattleScreenControlsTest, ButtonActionsOfAPlayer) {
    MemoryStore memory;
    BattleScreen& s = *manager->battleScreen;
    s.layoutStore = memory.store();
    auto& pending = mode.inputSender->pendingList();
    const size_t before = pending.size();
    // The team panels and unknown tags do nothing; a player cannot seek.
    for (int32_t tag : {3002, 3003, 8001, 1234}) {
        s.onButtonPressed(tag);
    }
    EXPECT_FALSE(s.seekBy(600));
    EXPECT_EQ(pending.size(), before);
    // Editing the layout: touches pick controls; finishing saves the layout.
    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    EXPECT_TRUE(s.isLayoutEditing());
    EXPECT_TRUE(manager->controls.layout.layoutEditing);
    s.onButtonPressed(BattleScreen::kMirrorButton);
    EXPECT_TRUE(s.controlLayout.mirrored);
    s.onButtonPressed(BattleScreen::kFinishEditingButton);
    EXPECT_FALSE(s.isLayoutEditing());
    EXPECT_EQ(memory.entries.size(), static_cast<size_t>(kSavedLayoutEntryCount));
    EXPECT_TRUE(manager->controls.layout.layoutMirrored);
    s.onButtonPressed(BattleScreen::kResetLayoutButton);
    EXPECT_FALSE(s.controlLayout.mirrored);
    // Exit from a battle on the device: the battle is told (kind 4), the outcome is set and the view left.
    s.onButtonPressed(BattleScreen::kExitButton);
    ASSERT_GT(pending.size(), before);
    EXPECT_EQ(pending.back().kind, 4);
    EXPECT_EQ(mode.battleState->battleOutcome, 1);
    EXPECT_TRUE(manager->hideView);
    EXPECT_TRUE(s.resultWaitDone);
    EXPECT_EQ(s.leavesSent, 1);
}

TEST_F(BattleScreenControlsTest, AReplaySeeksWithinItsTicksOnceARequestHasDecayed) {
    BattleScreen& s = *manager->battleScreen;
    ClientBattleState& state = *mode.battleState;
    state.viewerKind = 2;
    state.endTick = 3000;
    auto& pending = mode.inputSender->pendingList();
    struct Case {
        int32_t gameMode, tick, tag, target;
    };
    const Case cases[] = {
        {1, 1000, 7001, 1200}, {1, 2800, 7002, 2900}, {1, 300, 7004, 182},
        {12, 300, 7004, 108},  {13, 200, 7003, 108},  {1, 1000, 7003, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameMode << "/" << c.tick << "/" << c.tag);
        state.gameMode = c.gameMode;
        state.displayTick = c.tick;
        s.seekRequestPending = 0.0f;
        const int32_t before = mode.inputQueue->sequence();
        s.onButtonPressed(c.tag);
        ASSERT_EQ(mode.inputQueue->sequence(), before + 1);
        EXPECT_EQ(pending.back().kind, 2);
        EXPECT_EQ(pending.back().x, c.target);
        EXPECT_EQ(s.seekPanelIdleTime, 0.0f);
    }
    // A second press before the request decays is ignored.
    s.seekRequestPending = 0.0f;
    state.displayTick = 1500;
    EXPECT_TRUE(s.seekBy(200));
    EXPECT_FALSE(s.seekBy(200));
    s.seekRequestPending = 0.0f;
    EXPECT_TRUE(s.seekBy(-200));
    state.viewerKind = 0;
}

TEST_F(BattleScreenControlsTest, AGuideStepMarksTheControlItTeaches) {
    BattleScreen& s = *manager->battleScreen;
    struct Case {
        int32_t endKind, index;
        bool alternative;
        int32_t target, kind;
        const Sprite* parent;
    };
    const Case cases[] = {
        {2, 1, false, 1, BattleScreen::kAttackHint, s.attackStickBase.get()},
        {3, 2, false, 2, BattleScreen::kSuperHint, s.superStickBase.get()},
        {3, 2, true, 2, BattleScreen::kAlternativeHint, s.superStickBase.get()},
        {5, 0, false, 0, BattleScreen::kMoveHint, s.moveStickBase.get()},
        {5, 1, false, 0, BattleScreen::kNoHint, nullptr}, // removed; the target stays
        {0, 0, false, 0, BattleScreen::kNoHint, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.endKind << "/" << c.index);
        s.showStepHint(c.endKind, c.alternative, c.index);
        EXPECT_EQ(s.hintArrowTarget, c.target);
        EXPECT_EQ(s.hintArrowKind, c.kind);
        EXPECT_EQ(s.hintArrow != nullptr ? s.hintArrow->getParent() : nullptr, c.parent);
        if (s.hintArrow != nullptr) {
            // The mark is the screen's hint arrow clip, shown and bobbing over its control.
            auto* holder = dynamic_cast<AnimatedClipHolder*>(s.hintArrow.get());
            ASSERT_NE(holder, nullptr);
            EXPECT_TRUE(holder->isClipShown());
            EXPECT_EQ(holder->getClip()->getPlayState(), MovieClip::kPlaying);
        }
    }
    // A frame change keeps the mark on top of its stick.
    s.showHintArrow(false, false);
    Sprite other;
    s.attackStickBase->addChild(&other);
    s.setAttackStickFrame(1);
    EXPECT_EQ(s.attackStickBase->getChildAt(s.attackStickBase->getNumChildren() - 1), s.hintArrow.get());
    s.attackStickBase->removeChild(&other);
    s.removeHintArrow();
}

// Layout editing: a control dragged with the finger takes its new place, the touch handling follows it
// once it is let go, and finishing the editing saves the layout that the next battle screen restores.
TEST_F(BattleScreenControlsTest, TheGadgetButtonAndTheEmoteToggleKeepOthersOffTheirTouchAreas) {
    BattleScreen& s = *manager->battleScreen;
    ASSERT_NE(s.gadgetButton, nullptr);
    ASSERT_NE(s.emoteToggleButton, nullptr);
    const ControlStage stage = s.controlStage();
    float toggleWidth = 0.0f, toggleHeight = 0.0f;
    ASSERT_TRUE(s.emoteToggleSize(toggleWidth, toggleHeight));
    const QuadRect box = s.gadgetButton->getBoundsIn(s.gadgetButton->getParent());
    const struct {
        ControlSlot slot;
        float touchWidth;
    } cases[] = {{ControlSlot::kEmote, toggleWidth}, {ControlSlot::kGadget, box.right - box.left}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.slot));
        const int32_t i = static_cast<int32_t>(c.slot);
        EXPECT_FLOAT_EQ(stage.clearSize[i], c.touchWidth);
        // The attack stick asked just inside, then just outside the touch area's reach, with the other
        // controls out of the way.
        ControlLayoutState layout = s.controlLayout;
        layout.mirrored = false;
        const float cx = s.usableWidth * 0.75f, cy = s.usableHeight * 0.5f;
        layout.at(c.slot).x = cx, layout.at(c.slot).y = cy;
        for (ControlSlot other : {ControlSlot::kSuper, ControlSlot::kGadget, ControlSlot::kEmote}) {
            if (other != c.slot) {
                layout.at(other).x = layout.at(other).y = -100000.0f;
            }
        }
        const float reach = stage.placeSize[static_cast<int32_t>(ControlSlot::kAttack)] * 0.5f + c.touchWidth * 0.5f;
        EXPECT_TRUE(placeControl(layout, ControlSlot::kAttack, cx, cy - (reach - 2.0f), stage).refused);
        EXPECT_FALSE(placeControl(layout, ControlSlot::kAttack, cx, cy - (reach + 2.0f), stage).refused);
    }
}

TEST_F(BattleScreenControlsTest, AControlDraggedInLayoutEditingIsSavedAndRestored) {
    MemoryStore memory;
    BattleScreen& s = *manager->battleScreen;
    s.layoutStore = memory.store();
    BattleControls& controls = manager->controls;
    const ControlsFrame frame = manager->controlsFrame();
    struct Drag {
        ControlSlot slot;
        float dx, dy;
    };
    // Each drag ends clear of the other controls; the last one goes far past the right edge.
    const Drag drags[] = {{ControlSlot::kAttack, -213.0f, -117.0f}, {ControlSlot::kMove, 60.0f, -40.0f},
                          {ControlSlot::kEmote, -30.0f, -80.0f}, {ControlSlot::kSuper, 5000.0f, -100.0f}};
    const ControlStage stage = s.controlStage();
    s.onButtonPressed(BattleScreen::kEditLayoutButton);
    int32_t touch = 200;
    for (const Drag& d : drags) {
        SCOPED_TRACE(static_cast<int32_t>(d.slot));
        const ControlPlacement start = s.controlLayout.at(d.slot);
        ++touch;
        controls.touchBegan(touch, start.x, start.y, frame);
        controls.touchMoved(touch, start.x + d.dx, start.y + d.dy);
        s.updateControls(0.05f);
        // Dragged off the screen, a control stops half its size from the edges.
        const float c = stage.placeSize[static_cast<int32_t>(d.slot)] * 0.5f;
        const float x = std::clamp(start.x + d.dx, c, s.usableWidth - c);
        const float y = std::clamp(start.y + d.dy, c, s.usableHeight - c);
        EXPECT_FLOAT_EQ(s.controlLayout.at(d.slot).x, x);
        EXPECT_FLOAT_EQ(s.controlLayout.at(d.slot).y, y);
        controls.touchEnded(touch, start.x + d.dx, start.y + d.dy, frame);
        s.updateControls(0.05f);
        EXPECT_FLOAT_EQ(s.controlLayout.at(d.slot).x, x); // stays where it was let go
    }
    EXPECT_FLOAT_EQ(controls.layout.attackStick[0], s.controlLayout.at(ControlSlot::kAttack).x);
    EXPECT_FLOAT_EQ(controls.layout.moveStick[1], s.controlLayout.at(ControlSlot::kMove).y);
    EXPECT_FLOAT_EQ(controls.layout.superStick[0], s.usableWidth - stage.placeSize[2] * 0.5f);
    s.onButtonPressed(BattleScreen::kFinishEditingButton);
    const ControlLayoutState edited = s.controlLayout;
    auto next = screen(memory.store());
    ASSERT_TRUE(next->savedLayoutUsed);
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        EXPECT_NEAR(next->controlLayout.slots[i].x, edited.slots[i].x, 0.01f) << i;
        EXPECT_NEAR(next->controlLayout.slots[i].y, edited.slots[i].y, 0.01f) << i;
    }
    // Outside editing the super knob shows only with a full meter.
    s.superMeterFull = false;
    s.updateControls(0.05f);
    EXPECT_FALSE(s.superStickKnob->isVisible());
}

// Outside layout editing a held stick's knob follows the finger up to the controls' scale x 130 from
// its base, along the finger's direction, every frame.
TEST_F(BattleScreenControlsTest, AHeldStickKnobStopsAtTheReachOfItsBase) {
    BattleScreen& s = *manager->battleScreen;
    BattleControls& controls = manager->controls;
    ASSERT_NE(s.moveStickBase, nullptr);
    float time = 0.0f;
    for (int32_t i = 0; i < 70; ++i) { // past the intro: the own character is shown
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_NE(mode.battleState->getLocalCharacter(), nullptr);
    manager->moveActive = true;
    manager->controlsEnabled = true;
    s.updateControls(0.05f);
    ASSERT_TRUE(s.moveStickBase->isVisible());
    const float bx = s.moveStickBase->getX(), by = s.moveStickBase->getY();
    const float reach = controls.layout.controlScale * 130.0f;
    ASSERT_GT(reach, 0.0f);
    struct Case {
        float dx, dy;  // the finger from the base
        float kx, ky;  // the knob from the base
    };
    const float far = reach / 130.0f * 200.0f; // 200 px at scale 1: cut to 130 along (0.6, 0.8)
    const Case cases[] = {{0.6f * far, 0.8f * far, 0.6f * reach, 0.8f * reach},
                          {-far, 0.0f, -reach, 0.0f},
                          {0.5f * reach, -0.25f * reach, 0.5f * reach, -0.25f * reach}, // within reach: on the finger
                          {0.0f, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        controls.moveActive = true;
        controls.stickPosition[0] = bx + c.dx;
        controls.stickPosition[1] = by + c.dy;
        s.updateControls(0.05f);
        EXPECT_NEAR(s.moveStickKnob->getX(), bx + c.kx, 0.01f);
        EXPECT_NEAR(s.moveStickKnob->getY(), by + c.ky, 0.01f);
        EXPECT_FLOAT_EQ(s.moveStickBase->getX(), bx); // the base stays put
    }
    controls.moveActive = false;
}

// The screen takes its usable area, insets and side margin from the stage's view metrics; the default
// sticks keep clear of the insets and move in by the wide shift on a screen with a side margin.
TEST_F(BattleScreenControlsTest, TheViewMetricsGiveTheUsableAreaTheInsetsAndTheWideShift) {
    MemoryStore memory;
    struct Case {
        int width, height;
        SafeAreaInsets insets; // top, right, bottom, left (pixels)
        bool sideMargin;
    } const cases[] = {
        {1024, 576, {}, false},
        {1024, 576, {0, 60, 0, 60}, true},      // a stage of 1160: a side margin of 68
        {2436, 1125, {0, 132, 63, 132}, true},  // notch and home bar: a stage of 1248
        {2048, 1536, {}, false},                // a tablet: a stage of 1024 x 768
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " insets " << c.insets.left);
        const ViewMetrics m = viewMetricsFor(c.width, c.height, c.insets);
        BattleScreen s(*manager);
        s.applyViewMetrics(m);
        ASSERT_TRUE(s.buildControls(static_cast<uint32_t>(m.screenHeightPixels), 160, memory.store()));
        const float u = m.usableWidth(), v = m.usableHeight();
        const float left = static_cast<float>(c.insets.left) / m.scale;
        const float right = static_cast<float>(c.insets.right) / m.scale;
        EXPECT_FLOAT_EQ(s.usableWidth, u);
        EXPECT_FLOAT_EQ(s.usableHeight, v);
        EXPECT_FLOAT_EQ(s.leftInsetUnits, left);
        EXPECT_FLOAT_EQ(s.rightInsetUnits, right);
        EXPECT_FLOAT_EQ(s.centreX, u * 0.5f);
        EXPECT_EQ(s.hasSideMargin, c.sideMargin);
        EXPECT_NEAR(s.sizes.controlScale, 2.1f / (static_cast<float>(c.height) / 160.0f + 1.0f), 1e-5f);
        const float shift = c.sideMargin ? 50.0f : 0.0f;
        const float r = ControlSizes::radius(s.sizes.controlScale);
        const ControlPlacement& move = s.controlLayout.at(ControlSlot::kMove);
        EXPECT_NEAR(move.x, r + r / 1.6f - left + shift, 1e-3f);
        EXPECT_NEAR(move.y, v - 1.2f * r - r / 2.5f, 1e-3f);
        EXPECT_NEAR(s.controlLayout.at(ControlSlot::kAttack).x, right + u - r - r / 3.5f - shift - r / 2.0f, 1e-3f);
        EXPECT_NEAR(s.superStickOffset[0], 3.7f * r - right + shift, 1e-3f);
        EXPECT_NEAR(s.controlLayout.at(ControlSlot::kSuper).x, u - s.superStickOffset[0], 1e-3f);
        // The reference size the layout is saved with: the usable area and the settings' layout revision.
        EXPECT_FLOAT_EQ(s.layoutReferenceSize[0], u);
        EXPECT_FLOAT_EQ(s.layoutReferenceSize[1], v);
        EXPECT_FLOAT_EQ(s.layoutReferenceSize[2], 1.0f);
    }
}

// The meter's frames are its fill clip's; arming shows the held frame (2) and disarming the full one (1).
TEST_F(BattleScreenControlsTest, TheMeterCountsTheFramesOfItsFillAndShowsTheArmedFrame) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.superMeterClips[0], nullptr);
    ASSERT_NE(drawn.superMeter, nullptr);
    const int32_t n = drawn.superMeterClips[0]->getFrameCount();
    EXPECT_EQ(drawn.superMeterFrameCount(), n);
    ASSERT_NE(untilOwnCharacter(20), nullptr);
    struct Case {
        int32_t charge, chargeMax, frame;
    } const cases[] = {{3, 6, 3 * (n - 1) / 6}, {6, 6, n - 1}, {5, 0, 0}, {0, 6, 0}};
    for (const Case& c : cases) {
        drawn.updateSuperMeterFrames(c.charge, c.chargeMax);
        EXPECT_EQ(drawn.superMeterFrame, c.frame) << c.charge << "/" << c.chargeMax;
        EXPECT_EQ(drawn.superMeterClips[0]->getCurrentFrame(), c.frame) << c.charge << "/" << c.chargeMax;
        ASSERT_NE(drawn.superMeterClips[1], nullptr);
        EXPECT_EQ(drawn.superMeterClips[1]->getCurrentFrame(),
                  std::min(c.frame, drawn.superMeterClips[1]->getFrameCount() - 1));
    }
    drawn.superMeterFull = true;
    ASSERT_TRUE(drawn.setSuperArmed(true));
    EXPECT_EQ(drawn.superMeter->getCurrentFrame(), 2);
    ASSERT_TRUE(drawn.setSuperArmed(false));
    EXPECT_EQ(drawn.superMeter->getCurrentFrame(), 1);
}

// The emote panel is laid out by the toggle's shown size, measured from its clip.
TEST_F(BattleScreenControlsTest, TheEmotePanelSpacingIsTheMeasuredToggle) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.emoteToggleButton, nullptr);
    const QuadRect box = drawn.emoteToggleButton->getBoundsIn(drawn.emoteToggleButton->getParent());
    float w = 0.0f, h = 0.0f;
    ASSERT_TRUE(drawn.emoteToggleSize(w, h));
    EXPECT_FLOAT_EQ(w, box.right - box.left);
    EXPECT_FLOAT_EQ(h, box.bottom - box.top);
    EXPECT_GT(w, 0.0f);
    EXPECT_NE(w, BattleScreen::kEmoteToggleWidth * drawn.emoteToggleButton->getScaleX());
    EXPECT_FLOAT_EQ(drawn.emoteTouchWidth(), 3.5f * w);
    EXPECT_FLOAT_EQ(drawn.emoteTouchHeight(), 2.5f * h);
    drawn.layoutEmotePanel();
    const float tx = drawn.emoteToggleButton->getX();
    for (const BattleScreen::PanelButton& button : drawn.emoteButtons) {
        const int32_t i = button.tag - BattleScreen::kFirstEmoteButton;
        if (i >= 0 && i < 5) {
            const float column = tx - 1.1f * w * static_cast<float>(2 - i % 3);
            EXPECT_NEAR(button.sprite->getX(), column, 1e-3f) << button.tag;
        }
    }
}

// A refused layout move shows the control's ghost marks at the asked point, in the marks' look, as the
// screen's whole frame leaves them; a move that stands hides them. The first move of a control shows its
// size percent on the slider's label.
TEST_F(BattleScreenControlsTest, ARefusedLayoutMoveShowsTheGhostMarksAtTheAskedPoint) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    mode.battleState->setBattleType(8);
    BattleScreen drawn(*manager);
    drawn.usableWidth = 1024.0f;
    drawn.usableHeight = 576.0f;
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_EQ(drawn.editingCopies.size(), 6u);
    drawn.setLayoutEditing(true);
    BattleControls& controls = manager->controls;
    controls.secondTouchId = 4;
    controls.superTouch = controls.gadgetTouch = controls.emoteTouch = false;
    const ControlPlacement super = drawn.controlLayout.at(ControlSlot::kSuper);
    const ControlPlacement attack = drawn.controlLayout.at(ControlSlot::kAttack);
    const auto dragTo = [&](float x, float y) {
        controls.secondTouchPosition[0] = x;
        controls.secondTouchPosition[1] = y;
        drawn.update(0.05f);
    };
    dragTo(super.x, super.y); // onto the super stick: refused
    ASSERT_TRUE(drawn.lastControlMove.refused);
    EXPECT_EQ(drawn.sizeIndicatorPercent, static_cast<int32_t>(std::floor(attack.scale * 100.0 + 1e-4)));
    MovieClip* label = drawn.layoutScaleSliderClip != nullptr ? drawn.layoutScaleSliderClip->findMovieClip("label") : nullptr;
    if (TextField* text = label != nullptr ? label->findTextField("value_text") : nullptr) {
        EXPECT_EQ(text->getText(), String::valueOf(drawn.sizeIndicatorPercent));
    }
    for (size_t i = 0; i < drawn.editingCopies.size(); ++i) {
        const MovieClip* copy = drawn.editingCopies[i].get();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->isVisible(), i < 2) << i; // the attack stick's base and knob
        if (i < 2) {
            EXPECT_FLOAT_EQ(copy->getX(), super.x);
            EXPECT_FLOAT_EQ(copy->getY(), super.y);
            EXPECT_FLOAT_EQ(copy->getScaleX(), attack.scale);
            EXPECT_FLOAT_EQ(copy->getAlpha(), attack.alpha);
        }
    }
    EXPECT_EQ(drawn.ghostMarksShown, 1);
    dragTo(4.0f * drawn.usableWidth, -drawn.usableHeight); // past the top right corner: free ground, the move stands
    EXPECT_FALSE(drawn.lastControlMove.refused);
    for (const std::unique_ptr<MovieClip>& copy : drawn.editingCopies) {
        EXPECT_FALSE(copy->isVisible());
    }
    controls.secondTouchId = -1;
    drawn.setLayoutEditing(false);
    mode.battleState->setBattleType(0);
}

// The move stick's aim marker is a holder in the arena view's top draw layer, showing the marker clip.
TEST_F(BattleScreenControlsTest, TheAimMarkerIsAnchoredOverTheArenaView) {
    ASSERT_TRUE(loadLayoutFile());
    MemoryStore memory;
    BattleScreen drawn(*manager);
    ASSERT_TRUE(buildDrawn(drawn, memory.store()));
    ASSERT_NE(drawn.aimMarkerClip, nullptr);
    ASSERT_NE(manager->view, nullptr);
    TileMapView& arena = manager->view->tileMapView;
    EXPECT_TRUE(drawn.describeControlClips().contains("no aim marker in the arena"));
    for (int i = 0; i < 2; ++i) { // attached twice: still one holder, on top
        drawn.attachAimMarker(arena, nullptr);
        ASSERT_NE(drawn.aimMarker, nullptr);
        Sprite& top = arena.drawLayer(6, TileMapView::kInCallOrder);
        EXPECT_EQ(drawn.aimMarker->getParent(), &top);
        EXPECT_EQ(top.getChildAt(top.getNumChildren() - 1), drawn.aimMarker.get());
        EXPECT_EQ(drawn.aimMarker->content(), drawn.aimMarkerClip.get());
        EXPECT_EQ(drawn.aimMarkerClip->getParent(), drawn.aimMarker.get());
    }
    EXPECT_FALSE(drawn.aimMarkerClip->isVisible());
    EXPECT_TRUE(drawn.describeControlClips().contains("aim marker anchored over the arena view"));
    // The battle's own screen made its marker there when it entered.
    ASSERT_NE(manager->battleScreen, nullptr);
    if (manager->battleScreen->aimMarkerClip != nullptr) {
        ASSERT_NE(manager->battleScreen->aimMarker, nullptr);
        EXPECT_EQ(manager->battleScreen->aimMarker->getParent(), &arena.drawLayer(6, TileMapView::kInCallOrder));
    }
}

TEST(GuideStepStartTest, APlacedStepWaitsForTheOwnObjectToComeNear) {
    GuideStep placed;
    placed.startKind = 1;
    placed.startPoint[0] = 1000;
    placed.startPoint[1] = 2000;
    placed.startRadius = 500;
    placed.endKind = 2;
    placed.opensAttack = true;
    BattleGuide guide({placed});
    std::vector<int32_t> started;
    guide.stepStarted = [&](const GuideStep&, int32_t index) { started.push_back(index); };
    ClientCharacterObject own;
    struct Case {
        int32_t x, y;
        bool started;
    };
    // 300, 400 from the point is exactly 500 away; 302, 401 is 502. The attack opens with the step's start
    // delay run out, while the step itself still waits for the own object to come near.
    for (const Case c : {Case{0, 0, false}, Case{1302, 2401, false}, Case{1300, 2400, true}}) {
        own.x = c.x;
        own.y = c.y;
        guide.update(&own, 0.05f);
        EXPECT_TRUE(guide.isAttackOpen()) << c.x;
        EXPECT_EQ(guide.step(0).state == GuideStep::kRunning, c.started) << c.x;
    }
    guide.update(nullptr, 0.05f);
    EXPECT_EQ(started, std::vector<int32_t>{0}); // told once
    // A placed step whose delay has yet to run out keeps the attack closed.
    GuideStep later = placed;
    later.startDelay = 0.5f;
    BattleGuide waiting({later});
    waiting.update(&own, 0.3f);
    EXPECT_FALSE(waiting.isAttackOpen());
    waiting.update(nullptr, 0.2f);
    EXPECT_TRUE(waiting.isAttackOpen());
    EXPECT_EQ(waiting.step(0).state, GuideStep::kWaiting); // no own object near: not started
    guide.reportAction(2);
    EXPECT_TRUE(guide.isDone());
    EXPECT_EQ(BattleGuide::distanceTo(own, {1003, 2004}), 495);  // 297, 396 away
    EXPECT_EQ(BattleGuide::distanceTo(own, {1003, 2005}), 494);  // 494.2: the root is rounded down
}

} // namespace
} // namespace ql::test
