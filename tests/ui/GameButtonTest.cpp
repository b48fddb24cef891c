/*
 * Drives game buttons with scripted touches and timed frames, checking pulse, click, label, state,
 * tag and ownership behaviour on a null render device. Most tests build a fresh Fixture, which
 * turns two clips of an in-memory clip file into buttons and puts their widget on a stage. Touches
 * reach the buttons through the dispatcher and the stage, while time passes only when a test calls
 * frame with a dt, so clock values can be worked out by hand. The default sound and the two hooks
 * are not tied to a fixture, so a test that sets them has to clear them again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// screen: "ok_btn" (0..40) and "play_btn" (100..140), each a button clip whose timeline is up (0), idle (1..3, ending at
// "idle_end"), down (4); both show a face and a "label" text field.
std::shared_ptr<ClipFile> buttonFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addTextField(2, "label", {0, 0, 40, 20});
    // Text field 2 serves both button clips, so only the face needs a second shape with its own
    // rectangle.
    w.addShape(3, {{100, 100, 140, 140, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(5);
    const char* labels[] = {"up", "idle", "", "idle_end", "down"};
    for (int i = 0; i < 5; ++i) {
        // Each frame places children 0 and 1, the face and then the label, so moving along the
        // timeline changes the frame and its name but not the picture.
        frames[static_cast<size_t>(i)] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, String(labels[i])};
    }
    w.addTimelineFrames(10, {{1, "face"}, {2, "label"}}, frames);
    w.addTimelineFrames(11, {{3, "face"}, {2, "label"}}, frames);
    // The child names given here are what createGameButton looks up, and the export name is what
    // instantiateExport takes.
    w.addTimeline(20, {{10, "ok_btn"}, {11, "play_btn"}});
    w.addExport("screen", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("buttons.qc"));
}

// The renderer is built from device, so device has to stay declared above it. The dispatcher is
// given the address of stage, so the destructor withdraws it before the members go, then empties
// the root, whose children are objects owned elsewhere.
struct Screen {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    Screen() { touches.addReceiver(&stage); }
    ~Screen() {
        touches.removeReceiver(&stage);
        stage.root().removeAllChildren();
    }
    // Draws one 256 by 256 frame and advances the stage by dt seconds; a dt of 0 draws without
    // moving the pulse clock.
    void frame(float dt) {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, dt);
        renderer.endFrame();
    }
};

// The file is declared first and so destroyed last, after the widget showing a clip made from it.
// The ok and play pointers do not own their buttons: the widget deletes them unless a test
// detaches one.
struct Fixture {
    std::shared_ptr<ClipFile> file = buttonFile();
    Screen screen;
    ScalableWidget widget;
    GameButton* ok = nullptr;
    GameButton* play = nullptr;
    Fixture() {
        // The clip has to be set before the buttons are made, because their names are looked up
        // inside it.
        widget.setClip(file->instantiateExport("screen"));
        ok = widget.createGameButton("ok_btn");
        play = widget.createGameButton(String("play_btn"));
        screen.stage.root().addChild(&widget);
    }
};

// The clock gains 7 * min(dt, 0.018) per frame, so it can be predicted from the frame count alone.
TEST(GameButtonPulse, TheClockRunsSevenUnitsASecondCappedPerFrameAndATimedPulseEndsItself) {
    struct Case {
        const char* what;
        int duration;
        float phase;
        float dt;
        int frames;
        bool stillOn;
        float clock;
    };
    // A dt of 0.1 is cut to 0.018, giving 0.126. The phase counts in seconds and is scaled like
    // dt: 1.0 * 7 + 0.01 * 7 = 7.07. For duration 2, 127 frames reach 16.002, still below 16.1,
    // and one more reaches 16.128 and ends the pulse.
    const Case cases[] = {
        {"a long frame advances only 0.018 s", 0, 0.0f, 0.1f, 1, true, 0.126f},
        {"phase starts the clock later", 0, 1.0f, 0.01f, 1, true, 7.07f},
        {"duration 2 still on at 127 frames", 2, 0.0f, 0.018f, 127, true, 127 * 0.126f},
        {"duration 2 over once the clock passes 16.1", 2, 0.0f, 0.018f, 128, false, 128 * 0.126f},
        {"an endless pulse keeps going", 0, 0.0f, 0.018f, 400, true, 400 * 0.126f},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.ok->setPulse(true, c.duration, true, c.phase);
        for (int i = 0; i < c.frames; ++i) {
            f.screen.frame(c.dt);
        }
        EXPECT_EQ(f.ok->isPulsing(), c.stillOn) << c.what;
        // The clock is checked for the ended pulse too: it keeps its last value, 16.128, and does
        // not return to 0.
        EXPECT_NEAR(f.ok->getPulseTime(), c.clock, 1e-3f) << c.what;
        DisplayObject* shown = f.ok->target();
        // A pulse that runs out has to put the scale and the added red back itself, since nobody
        // calls setPulse(false) here.
        if (!c.stillOn) {
            EXPECT_FLOAT_EQ(shown->getScaleX(), 1.0f) << c.what;
            EXPECT_EQ(shown->getColorTransform().addRed, 0) << c.what;
        }
    }
}

TEST(GameButtonPulse, AGlowShowsPastThePauseAndScalesOnlyWhenAsked) {
    Fixture f;
    f.ok->setPulse(true, 0, false);
    f.screen.frame(0.018f); // clock 0.126: still the pause
    EXPECT_EQ(f.ok->target()->getColorTransform().addRed, 0);
    for (int i = 0; i < 12; ++i) f.screen.frame(0.018f); // clock 1.64: sin(1.34)+1 ~ 1.97
    EXPECT_GT(f.ok->target()->getColorTransform().addRed, 90);
    EXPECT_FLOAT_EQ(f.ok->target()->getScaleX(), 1.0f);
    f.ok->setPulse(true, 0, true); // the same state again: only the scaling changes
    // Repeating setPulse while the pulse is on must not restart it: the clock still holds the 13
    // frames run so far, 1.638.
    EXPECT_NEAR(f.ok->getPulseTime(), 13 * 0.126f, 1e-3f);
    f.screen.frame(0.018f);
    EXPECT_GT(f.ok->target()->getScaleX(), 1.07f);
    // Switching off restores scale and colour at once; no frame is drawn before the checks.
    f.ok->setPulse(false);
    EXPECT_FLOAT_EQ(f.ok->target()->getScaleX(), 1.0f);
    EXPECT_EQ(f.ok->target()->getColorTransform().addRed, 0);
}

// Duration 0 stands for the endless pulse and 3 for a timed one. Both freeze at clock 0 during the
// touch, but only the endless one is still pulsing afterwards.
TEST(GameButtonPulse, ATouchFreezesAnEndlessPulseAndEndsATimedOne) {
    for (int duration : {0, 3}) {
        Fixture f;
        f.ok->setPulse(true, duration);
        for (int i = 0; i < 20; ++i) f.screen.frame(0.018f);
        f.screen.touches.touchBegan(1, 5, 5);
        EXPECT_TRUE(f.ok->isPulseFrozen());
        EXPECT_EQ(f.ok->isPulsing(), duration == 0);
        f.screen.frame(0.018f);
        EXPECT_FLOAT_EQ(f.ok->getPulseTime(), 0.0f) << "frozen while the touch is down";
        f.screen.touches.touchEnded(1, 5, 5);
        EXPECT_FALSE(f.ok->isPulseFrozen());
        // The release sets the clock to -pi/2 and not 0, which lengthens the wait before the glow
        // returns.
        EXPECT_FLOAT_EQ(f.ok->getPulseTime(), -1.5707964f);
        // One more frame shows that thawing does not bring the timed pulse back to life.
        f.screen.frame(0.018f);
        EXPECT_EQ(f.ok->isPulsing(), duration == 0);
    }
}

// A press clicks only when the touch that went down on the button comes up on it while it is enabled; a
// release that does not click changes no state.
TEST(ButtonRelease, OnlyTheTouchThatWentDownOnAnEnabledButtonClicksIt) {
    struct Step {
        char what; // b began, m moved, e ended
        int touch;
        float x, y;
    };
    // Points at 5 lie on ok_btn, points at 120 on play_btn, and 200 is on neither. Clicks and
    // state are read from ok_btn only, after the last step.
    struct Case {
        const char* what;
        bool disabled;
        std::vector<Step> steps;
        int clicks;
        int32_t state;
    };
    const std::vector<Case> cases = {
        {"down and up on it", false, {{'b', 1, 5, 5}, {'e', 1, 5, 5}}, 1, Button::kReleased},
        {"began on the other button, ended on it", false, {{'b', 1, 120, 120}, {'e', 1, 5, 5}}, 0, Button::kNormal},
        {"slid off before ending", false, {{'b', 1, 5, 5}, {'m', 1, 200, 200}, {'e', 1, 200, 200}}, 0,
         Button::kNormal},
        {"disabled: consumed without a click", true, {{'b', 1, 5, 5}, {'e', 1, 5, 5}}, 0, Button::kDisabled},
        {"a second finger lifted elsewhere does not click", false,
         {{'b', 1, 5, 5}, {'b', 2, 120, 120}, {'e', 2, 120, 120}}, 0, Button::kPressed},
        {"then the first finger does", false,
         {{'b', 1, 5, 5}, {'b', 2, 120, 120}, {'e', 2, 120, 120}, {'e', 1, 5, 5}}, 1, Button::kReleased},
    };
    for (const Case& c : cases) {
        Fixture f;
        int clicks = 0;
        f.ok->setOnClick([&] { ++clicks; });
        f.ok->setEnabled(!c.disabled);
        // The enabled flag is set before this draw, so the touches meet a stage that has already
        // been drawn in that state.
        f.screen.frame(0.0f);
        for (const Step& s : c.steps) {
            if (s.what == 'b') {
                f.screen.touches.touchBegan(s.touch, s.x, s.y);
            } else if (s.what == 'm') {
                f.screen.touches.touchMoved(s.touch, s.x, s.y);
            } else {
                f.screen.touches.touchEnded(s.touch, s.x, s.y);
                // An ended touch must not stay recorded on ok_btn, whether it began there, slid
                // off or belonged to the other button.
                EXPECT_FALSE(f.ok->isTouchDown(s.touch)) << c.what;
            }
        }
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(f.ok->getState(), c.state) << c.what;
    }
}

// The pulse pauses while a finger is down and comes back (0.3 + pi/2) / 7 ~ 0.27 s of frame time after the
// release.
TEST(ButtonRelease, TheHighlightPulseResumesAbout027SecondsAfterARelease) {
    Fixture f;
    f.ok->setPulse(true, 0, false);
    f.screen.frame(0.0f);
    f.screen.touches.touchBegan(1, 5, 5);
    f.screen.touches.touchEnded(1, 5, 5);
    // The clock starts at -1.571 and gains 0.126 a frame: 14 frames give 0.193, still under 0.3,
    // and the 15th gives 0.319.
    for (int i = 0; i < 14; ++i) {
        f.screen.frame(0.018f); // 0.252 s
    }
    EXPECT_EQ(f.ok->target()->getColorTransform().addRed, 0) << "no glow yet";
    f.screen.frame(0.018f); // 0.27 s: the clock passes 0.3
    EXPECT_GT(f.ok->target()->getColorTransform().addRed, 0);
}

// The sound plays for locked and unlocked buttons alike. A lock then stops the press, showing its
// message if it has one; otherwise the callback takes the press, and the listener hears of it only
// when no callback is set.
TEST(GameButtonClick, SoundLockCallbackAndListenerInTurn) {
    struct Case {
        const char* what;
        bool locked;
        const char* message;
        bool callback;
        std::vector<std::string> sounds, messages;
        int callbacks, listened;
    };
    const std::vector<Case> cases = {
        {"locked without a message: the sound only", true, "", true, {"tick"}, {}, 0, 0},
        {"locked with a message", true, "Later", true, {"tick"}, {"Later"}, 0, 0},
        {"the callback instead of the listener", false, "", true, {"tick"}, {}, 1, 0},
        {"the listener without a callback", false, "", false, {"tick"}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        setGameButtonSound(String("tick"));
        Fixture f;
        std::vector<std::string> sounds, messages;
        // Both hooks capture vectors local to this pass of the loop, so they must be cleared below
        // before those vectors go out of scope.
        GameButton::setSoundHook([&](const String& s) { sounds.emplace_back(s.c_str()); });
        GameButton::setMessageHook([&](const String& s) { messages.emplace_back(s.c_str()); });
        int callbacks = 0;
        struct Listener : IButtonListener {
            int presses = 0;
            void onButtonPressed(Button&) override { ++presses; }
        } listener;
        f.ok->setListener(&listener);
        if (c.callback) {
            f.ok->setOnClick([&] { ++callbacks; });
        }
        f.ok->setLocked(c.locked, String(c.message));
        f.screen.frame(0.0f);
        f.screen.touches.touchBegan(1, 5, 5);
        f.screen.touches.touchEnded(1, 5, 5);
        EXPECT_EQ(sounds, c.sounds) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(callbacks, c.callbacks) << c.what;
        EXPECT_EQ(listener.presses, c.listened) << c.what;
        GameButton::setSoundHook(nullptr);
        GameButton::setMessageHook(nullptr);
        // The default sound outlives the fixture; left at "tick", it would break the test that
        // expects a new button to be silent.
        setGameButtonSound(String());
    }
}

TEST(GameButtonClick, LockingDimsOnlyWhenAskedAndSilenceIsTheDefault) {
    Fixture f;
    EXPECT_TRUE(f.ok->getSound().isEmpty());
    f.ok->setLocked(true, String("x"), true);
    EXPECT_NEAR(f.ok->getAlpha(), 0.7f, 0.01f);
    EXPECT_NE(f.ok->getFlags() & RenderFlag::kDisabled, 0u);
    // Locking again without dimming has to undo the earlier dimming, not merely skip it, so alpha
    // returns from 0.7 to 1.
    f.ok->setLocked(true, String("x"), false);
    EXPECT_FLOAT_EQ(f.ok->getAlpha(), 1.0f);
    f.ok->setLocked(false);
    EXPECT_EQ(f.ok->getFlags() & RenderFlag::kDisabled, 0u);
    EXPECT_FALSE(f.ok->isLocked());
}

TEST(GameButtonLabel, KeepsItsFirstPlaceAndRefitsOnlyChangedTexts) {
    Fixture f;
    TextField* label = f.ok->getOwnerClip()->findTextField("label");
    ASSERT_NE(label, nullptr);
    // The first setLabel call takes the field's y at that moment as its home, so 7 must be set
    // before it.
    label->setY(7.0f);
    f.ok->setLabel(String("Play"));
    EXPECT_STREQ(label->getText().c_str(), "Play");
    label->setY(30.0f); // fitting or other code moved it
    // The text is unchanged, yet the field still moves back from 30 to 7: restoring the place does
    // not depend on a new text.
    f.ok->setLabel(String("Play"));
    EXPECT_FLOAT_EQ(label->getY(), 7.0f);
    label->setText(String("other")); // other code wrote into the label
    // The button's remembered text is still "Play" while the field says "other"; passing true gets
    // the field rewritten all the same.
    f.ok->setLabel(String("Play"), true);
    EXPECT_STREQ(label->getText().c_str(), "Play");
    EXPECT_STREQ(f.ok->getLastLabelText().c_str(), "Play");
    EXPECT_EQ(label->getAlignFlags() & 0xF0, 0x10);

    GameButton bare; // no clip: nothing happens
    bare.setLabel(String("x"));
    EXPECT_TRUE(bare.getLastLabelText().isEmpty());
}

TEST(GameButtonState, IdleLoopReplaysItsRangeAndNoAnimationKeepsTheFrame) {
    Fixture f;
    MovieClip* clip = f.ok->clip();
    ASSERT_NE(clip, nullptr);
    f.ok->setIdleLoop(true);
    EXPECT_STREQ(f.ok->getStateStartLabel(Button::kNormal), "idle");
    // The end label is built for the state even though this clip has no frame called "down_end".
    EXPECT_STREQ(f.ok->getStateEndLabel(Button::kPressed), "down_end");
    // Twelve draws against a range of three frames leave room for the loop to wrap several times;
    // running past it would reach "down", frame 4.
    for (int i = 0; i < 12; ++i) {
        f.screen.frame(1.0f / 24.0f);
        EXPECT_GE(clip->getCurrentFrame(), 1);
        EXPECT_LE(clip->getCurrentFrame(), 3);
    }

    MovieClip* other = f.play->clip();
    const int before = other->getCurrentFrame();
    // With state animation off the start label is empty, so the press changes the state but leaves
    // the clip on its current frame.
    f.play->setNoStateAnimation(true);
    EXPECT_STREQ(f.play->getStateStartLabel(Button::kPressed), "");
    f.screen.touches.touchBegan(1, 120, 120);
    f.screen.frame(1.0f / 24.0f);
    EXPECT_EQ(f.play->getState(), Button::kPressed);
    EXPECT_EQ(other->getCurrentFrame(), before);
    f.screen.touches.touchEnded(1, 120, 120);
}

TEST(GameButtonLabel, ScaleIsCapturedWhenTheButtonIsMade) {
    Fixture f;
    EXPECT_FLOAT_EQ(f.ok->getLabelScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(f.ok->getLabelScaleY(), 1.0f);
    GameButton bare;
    // Without a clip there is nothing to capture: the call returns false and the scale stays 0,
    // unlike the 1 of a button made from a clip.
    EXPECT_FALSE(bare.captureLabelScale());
    EXPECT_FLOAT_EQ(bare.getLabelScaleX(), 0.0f);
}

TEST(GameButtonTag, AButtonIsMadeUntaggedAndKeepsTheTagItsOwnerGives) {
    Fixture f;
    GameButton bare;
    EXPECT_EQ(bare.getIntTag(), -1);
    EXPECT_EQ(f.ok->getIntTag(), -1);
    // The value 0xFFFF would read back as -1 if the tag were kept in 16 signed bits, and -1 itself
    // must be accepted as an ordinary value.
    for (int32_t tag : {0, 7, -1, 0xFFFF}) {
        f.ok->setIntTag(tag);
        f.screen.frame(1.0f / 24.0f);
        EXPECT_EQ(f.ok->getIntTag(), tag);
    }
    EXPECT_EQ(f.play->getIntTag(), -1);
}

TEST(ClipWidgetButtons, DeleteButtonsRemovesThemAndLeavesDetachedOnesToTheirOwner) {
    Fixture f;
    MovieClip* clip = f.widget.getClip();
    f.play->removeFromParent(); // taken out by hand: the caller owns it now
    // Declared after the fixture, this owner deletes the button before the widget is destroyed.
    std::unique_ptr<GameButton> detached(f.play);
    // Only ok_btn is counted; deleting the detached button here as well would free it twice.
    EXPECT_EQ(f.widget.deleteButtons(), 1);
    EXPECT_TRUE(f.widget.buttons().empty());
    EXPECT_EQ(clip->getChildByName("ok_btn"), nullptr);
    EXPECT_EQ(clip->getChildByName("play_btn"), nullptr);
    EXPECT_EQ(f.widget.deleteButtons(), 0);
}

TEST(ClipWidgetButtons, ButtonsByShortAndLongNames) {
    auto file = buttonFile();
    ClipWidget widget;
    widget.setClip(file->instantiateExport("screen"));
    Button* a = widget.createButtonByString(String("ok_btn"), true);   // fits the inline text
    Button* b = widget.createButtonByString(String("play_btn"), true); // longer than the inline text
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getName().c_str(), "play_btn");
    EXPECT_EQ(widget.getClip()->getChildByName("play_btn"), b);
    // A name not found in the clip gives null and adds nothing, so the widget still lists two
    // buttons.
    EXPECT_EQ(widget.createButtonByString(String("missing_button"), false), nullptr);
    EXPECT_EQ(widget.buttons().size(), 2u);
}

} // namespace
} // namespace ql::test
