// The reveal popup: its animation, sound and reveal step start once, in the frame its timer reaches 0,
// and the model's glow follows the time left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/RevealPopup.h"
#include "app/SoundManager.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Button.h"

namespace ql {
namespace {

// The only loaded table: sound rows (table 4) from a CSV text.
void revealSoundRows(const std::string& text) {
    // Tables are shared by the whole test program, so rows left by an earlier test are dropped
    // before the new table goes in.
    DataTables::unloadAll();
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("sounds.csv")));
    // The payload owns the section, so it is handed over together with the section it keeps alive.
    DataTables::createTable(payload->section(), 4, payload);
}

TEST(RevealPopupTest, TheRevealStartsOnceInTheFrameTheTimerCrossesZero) {
    RevealPopup popup(0.1f, nullptr);
    // `starts` is a running total, not a count per frame. From 0.1 the timer goes to 0.06 and
    // 0.02; the third step would give -0.02, so it is held at 0 and the reveal starts there. The 5
    // second frame shows that a long step afterwards starts nothing more.
    const struct {
        float dt;
        int starts;
        float timer;
    } frames[] = {{0.04f, 0, 0.06f}, {0.04f, 0, 0.02f}, {0.04f, 1, 0.0f}, {0.04f, 1, 0.0f}, {5.0f, 1, 0.0f}};
    for (const auto& f : frames) {
        popup.update(f.dt);
        EXPECT_EQ(popup.revealStarts, f.starts);
        EXPECT_NEAR(popup.revealTimer, f.timer, 1e-5f);
        // The glow is the time left times 1500: 90 at 0.06, 30 at 0.02 and 0 once the timer is
        // out. The tolerance is wider than the timer's because the factor also scales the rounding
        // error.
        EXPECT_NEAR(popup.viewport.firstModel()->node.getScalar(), f.timer * 1500.0f, 1e-2f);
    }
    const ModelView* model = popup.viewport.firstModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->animation, RevealPopup::kRevealAnimation);
    EXPECT_EQ(model->nextAnimation, RevealPopup::kRevealAnimationMode);
    EXPECT_FLOAT_EQ(model->fadeTime, RevealPopup::kRevealBlend);
    EXPECT_EQ(model->effectStarts, 1); // started once
    EXPECT_FLOAT_EQ(popup.revealStep, RevealPopup::kRevealStep);
    EXPECT_EQ(popup.soundsPlayed, 0); // no sound row
    // The model is updated in all five frames, including those after the reveal has started.
    EXPECT_EQ(model->updates, 5);
    // A timer that is already out never starts the reveal.
    RevealPopup done(0.0f, nullptr);
    done.update(0.1f);
    EXPECT_EQ(done.revealStarts, 0);
    EXPECT_EQ(done.viewport.firstModel()->animation, -1);
}

TEST(RevealPopupTest, TheKindIsRegisteredOnce) {
    registerRevealPopupKind();
    // A repeated registration has to leave the kind creatable.
    registerRevealPopupKind();
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(RevealPopup::kKind);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupKind(), 152);
}

TEST(RevealPopupTest, TheCentreClipsCuesPlayThroughTheSoundManagerAsItsFramesPass) {
    revealSoundRows("Name,Value\nString,Int\nclick,1\nhit,2\n");
    DataTables::resolveReferences();
    installClipCueSounds();
    SoundManager::instance().stopAll();

    // Half a second is 7.5 of the frames below, so the reveal itself also starts during the loop,
    // in the eighth pass; the list of heard sounds must still hold just the two cues.
    RevealPopup popup(0.5f, nullptr);
    ASSERT_NE(popup.centreClip(), nullptr);
    ASSERT_EQ(popup.soundCues()->cues().size(), 2u);
    std::vector<std::string> heard; // "name@frame"
    for (int frame = 0; frame < 12; ++frame) {
        DrawContext measure; // the frame's drawing moves the clip on
        popup.draw(measure, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 15.0f);
        // Counted after the draw and before the update, so the inner loop picks up just the sounds
        // this update added.
        const size_t before = SoundManager::instance().playing().size();
        popup.update(1.0f / 15.0f);
        for (size_t i = before; i < SoundManager::instance().playing().size(); ++i) {
            const SoundManager::Playing& sound = SoundManager::instance().playing()[i];
            EXPECT_FLOAT_EQ(sound.volume, 1.0f);
            heard.push_back(std::string(sound.row->getName().c_str()) + "@" +
                            std::to_string(popup.centreClip()->getCurrentFrame()));
        }
    }
    // Comparing the whole list also checks the order and that neither cue fires twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"click@2", "hit@7"}));
    EXPECT_EQ(popup.soundCues()->fired(), 2);
    // Playing entries refer to their table rows, so they are stopped before the tables are
    // unloaded.
    SoundManager::instance().stopAll();
    // The cue player is global and would otherwise stay installed for later tests.
    setClipCuePlayer({});
    DataTables::unloadAll();
}

TEST(RevealPopupTest, ItsCornerClipsSitAtTheUsableScreensRightCornersAndTheirButtonsSkipOrClose) {
    revealSoundRows("Name,Value\nString,Int\nreveal_open,1\n");
    SoundManager::instance().stopAll();
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    // Skip brings the reveal forward to the next update and leaves the popup open; continue closes
    // it without a reveal.
    const struct {
        int pressed; // the button pressed: 0 skip, 1 continue
        int startsAfterOneFrame;
        bool closed;
    } cases[] = {{0, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        // With 5 seconds on the timer, the single 0.01 second update below cannot reach 0 by
        // itself, so a start can come only from the skip button.
        RevealPopup popup(5.0f, nullptr);
        // Asked for (the manager's list); the row is no sound row, so nothing starts.
        EXPECT_FALSE(popup.openSoundPlayed());
        EXPECT_FALSE(SoundManager::instance().playing().empty());
        ASSERT_TRUE(popup.centreClip() != nullptr && popup.topRightClip() != nullptr && popup.bottomRightClip() != nullptr);
        EXPECT_FLOAT_EQ(popup.centreClip()->getX(), width * 0.5f);
        EXPECT_FLOAT_EQ(popup.centreClip()->getY(), height * 0.5f);
        EXPECT_FLOAT_EQ(popup.topRightClip()->getX(), width);
        EXPECT_FLOAT_EQ(popup.topRightClip()->getY(), 0.0f);
        EXPECT_FLOAT_EQ(popup.bottomRightClip()->getX(), width);
        EXPECT_FLOAT_EQ(popup.bottomRightClip()->getY(), height);
        const DisplayObject* shine = popup.centreClip()->getChildByName(RevealPopup::kShineInstance);
        ASSERT_NE(shine, nullptr);
        EXPECT_FALSE(shine->isVisible());
        Button* button = c.pressed == 0 ? popup.skipButton() : popup.continueButton();
        ASSERT_NE(button, nullptr);
        popup.onButtonPressed(*button);
        popup.update(0.01f);
        EXPECT_EQ(popup.revealStarts, c.startsAfterOneFrame);
        EXPECT_EQ(popup.isClosing() || popup.isClosed(), c.closed);
    }
    SoundManager::instance().stopAll();
    DataTables::unloadAll();
    RevealPopup silent(1.0f, nullptr);
    EXPECT_FALSE(silent.openSoundPlayed()) << "no sound row: nothing plays";
}

} // namespace
} // namespace ql

#include "ReadyHome.h"

namespace ql {
namespace {

TEST(RevealPopupModelTest, ItClosesWhenTheHomeLeavesAndLeavesTheMusicAndTheEventListAsItFoundThem) {
    test::ReadyHome home(nullptr);
    ASSERT_TRUE(home.mode->isReady());
    LogicListener& model = home.mode->getListener();
    SoundManager& sounds = SoundManager::instance();
    // Sets a known music level of 1.0, whatever fade an earlier test left running; the levels
    // checked below are worked out from it.
    sounds.startVolumeFade(1.0f, 1.0f, 0.0f);
    sounds.update(0.01f);
    const size_t listeners = model.list19.size();
    {
        RevealPopup popup(1.0f, nullptr, home.mode.get());
        EXPECT_TRUE(popup.followsModel());
        EXPECT_EQ(model.list19.size(), listeners + 1);
        // The music is turned down while it is open: from 1.0 to 0.4 over two seconds.
        sounds.update(1.0f);
        // Half of the two second fade has passed: 1.0 - 0.6 * 0.5 = 0.7.
        EXPECT_NEAR(sounds.musicFadeVolume(), 0.7f, 0.02f);
        model.list19.fire(3); // another model event leaves it open
        EXPECT_FALSE(popup.isClosing() || popup.isClosed());
        model.list19.fire(4); // the home leaves
        EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    }
    // Destroying the popup must take its listener off the list, or the last event below would
    // reach a dead object.
    EXPECT_EQ(model.list19.size(), listeners);
    // Gone: from its current level back to 1.0 over a second.
    sounds.update(0.5f);
    // The fade back starts from 0.7, where the popup left it, so half a second gives 0.7 + 0.3 *
    // 0.5 = 0.85.
    EXPECT_NEAR(sounds.musicFadeVolume(), 0.85f, 0.02f);
    // This makes 1.1 seconds in all, past the end of the fade, and the level must stop at 1.0
    // without overshooting.
    sounds.update(0.6f);
    EXPECT_NEAR(sounds.musicFadeVolume(), 1.0f, 1e-4f);
    model.list19.fire(4); // nothing is left to tell
}

} // namespace
} // namespace ql
