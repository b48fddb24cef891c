/*
 * Runs guide steps, alone or inside a BattleGuide, against a host whose callbacks record what a
 * step asks for: a popup, a sound, an action, markers or a scene highlight. A frame updates the
 * step first and the popup list second, so a popup closed by its step leaves the list in a later
 * list update. The tests follow a step from its start through running and ending to done. The rule
 * they share is that a step whose popup is still up, or still closing, is not done.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle_view/state/BattleGuide.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/GuideHintPopup.h"
#include "data/GameData.h"
#include "ui/Panel.h"

namespace ql {
namespace {

// A battle screen 1000 units wide with insets of 40 and 30, whose popups run in a panel list as the battle
// manager runs them without a popup manager.
struct HostFixture {
    // Owns the popups: showPopup moves each one in here, and this list deletes it once it has
    // closed. The step only refers to it.
    PanelList popups;
    GuideStepHost host;
    std::vector<String> sounds;
    int actions = 0;
    bool animateClosing = false;

    // The callbacks capture this fixture's address, and a copy of the host (guide.host =
    // fixture.host) still points back here. The fixture therefore has to stay in place and outlive
    // each guide or step that uses it.
    HostFixture() {
        host.leftInsetUnits = 40.0f;
        host.usableWidth = 1000.0f;
        host.rightInsetUnits = 30.0f;
        host.showPopup = [this](std::unique_ptr<GuideHintPopup> popup) {
            // The flag is read when a popup is shown, so a test has to set animateClosing before
            // the step's first frame; a later change does not reach a popup that is already up.
            popup->setAnimatesClose(animateClosing);
            popups.add(std::move(popup));
            return true;
        };
        host.playSound = [this](const String& name) { sounds.push_back(name); };
        host.stepAction = [this](const GuideStep&, const ClientBattleObject*) { ++actions; };
    }
    // One frame: the step, then the popups.
    void frame(GuideStep& step, float dt, int32_t index = 0) {
        // The step goes first, so a popup it shows gets its first update within the same frame.
        step.update(nullptr, index, dt, &world, &host);
        popups.update(dt);
    }
    GuideWorld world;
};

GuideStep stepWithPopup(bool onLeft) {
    GuideStep step;
    step.popupContent.exportName = String("guide_hint");
    step.titleText = String("Attack");
    step.bodyText = String("Tap to shoot.");
    step.popupOption1 = true;
    step.popupOnLeft = onLeft;
    step.endKind = 6; // runs until the test ends it
    return step;
}

TEST(GuideHintPopupTest, AStartingStepShowsItsPopupAtItsEdgeWithItsTexts) {
    struct Case {
        const char* what;
        bool onLeft;
        float x;
    };
    // The left x is the negated left inset of 40; the right x is the usable width plus the right
    // inset, 1000 + 30 = 1030.
    const Case cases[] = {{"left edge, past the left inset", true, -40.0f},
                          {"right edge, past the usable width and the right inset", false, 1030.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostFixture fixture;
        GuideStep step = stepWithPopup(c.onLeft);
        step.soundName = String("guide_step");
        fixture.frame(step, 0.1f);
        // A fatal check, because the lines below dereference the popup.
        ASSERT_NE(step.popup, nullptr);
        EXPECT_EQ(step.state, GuideStep::kRunning);
        EXPECT_FLOAT_EQ(step.popup->getX(), c.x);
        EXPECT_FLOAT_EQ(step.popup->getY(), 0.0f);
        EXPECT_EQ(step.popup->title(), String("Attack"));
        EXPECT_EQ(step.popup->body(), String("Tap to shoot."));
        EXPECT_TRUE(step.popup->option1());
        EXPECT_FALSE(step.popup->option2());
        EXPECT_EQ(step.popup->onLeft(), c.onLeft);
        EXPECT_FALSE(step.popup->isModal()); // the controls under it keep their touches
        ASSERT_EQ(fixture.sounds.size(), 1u);
        EXPECT_EQ(fixture.sounds[0], String("guide_step"));
        EXPECT_EQ(fixture.actions, 1); // the step action runs as the popup shows
    }
}

TEST(GuideHintPopupTest, AStepWithoutContentShowsNoPopupAndEndsOnItsCondition) {
    HostFixture fixture;
    GuideStep step;
    step.endKind = 0;
    // With a timer of 0 the first frame of 0.1 s takes the step from its start to done. Without a
    // popup there is nothing to wait for.
    step.endTimer = 0.0f;
    fixture.frame(step, 0.1f);
    EXPECT_EQ(step.popup, nullptr);
    EXPECT_EQ(fixture.popups.size(), 0);
    EXPECT_EQ(step.state, GuideStep::kDone);
    EXPECT_TRUE(fixture.sounds.empty()); // no sound row named
    EXPECT_EQ(fixture.actions, 0);
}

TEST(GuideHintPopupTest, AnAutoClosingPopupHoldsTheStepUntilItsTimerClosesIt) {
    HostFixture fixture;
    GuideStep step = stepWithPopup(false);
    step.autoClosePopup = true;
    // Three guide updates of 0.2 s run this down: 0.3 and 0.1 are left after the first two, and
    // the third passes zero. The frame that shows the popup already counts.
    step.popupCloseTimer = 0.5f;
    step.endKind = 0; // would end in the first running frame
    step.endTimer = 0.0f;
    // The guide keeps its own copy of the step, so the checks below read guide.step(0); the local
    // step no longer changes.
    BattleGuide guide({step});
    guide.host = fixture.host;
    guide.update(nullptr, 0.2f);
    fixture.popups.update(0.2f);
    ASSERT_EQ(fixture.popups.size(), 1);
    EXPECT_FALSE(guide.isDone());
    guide.reportAction(0); // the player's action cannot end it either while the popup is up
    EXPECT_FALSE(guide.isDone());
    // Compared as a difference because the starting frame has already run the action.
    const int actionsBefore = fixture.actions;
    guide.update(nullptr, 0.2f);
    fixture.popups.update(0.2f);
    EXPECT_FALSE(guide.isDone());
    EXPECT_EQ(fixture.actions, actionsBefore + 1); // the step acts each frame the popup is up
    guide.update(nullptr, 0.2f); // the timer runs out: the popup closes, and the step ends in the same frame
    EXPECT_TRUE(guide.isDone());
    EXPECT_EQ(guide.step(0).popup, nullptr);
    fixture.popups.update(0.2f);
    // This fixture does not animate closing, so one list update is enough to remove the popup.
    EXPECT_EQ(fixture.popups.size(), 0);
    EXPECT_EQ(guide.popupsShown(), 1);
}

TEST(GuideHintPopupTest, AnEndingStepWaitsForItsPopupToFinishClosing) {
    HostFixture fixture;
    fixture.animateClosing = true;
    GuideStep step = stepWithPopup(true);
    // This step ends on reportAction(1) and not on a timer, which lets the test choose the moment
    // at which the popup starts to close.
    step.endKind = 1;
    step.endRadius = -1;
    BattleGuide guide({step});
    guide.host = fixture.host;
    guide.update(nullptr, 0.1f);
    fixture.popups.update(0.1f);
    // Only the list is updated here, so the popup can finish opening while the step gets no
    // further frame.
    fixture.popups.update(1.0f); // the popup has opened
    guide.reportAction(1);       // the player moved: the popup starts closing
    EXPECT_FALSE(guide.isDone());
    EXPECT_EQ(guide.step(0).state, GuideStep::kEnding);
    // The popup still exists while the step is ending, so it can be read through the step here.
    EXPECT_TRUE(guide.step(0).popup->isClosing());
    guide.update(nullptr, 0.1f); // still closing
    EXPECT_FALSE(guide.isDone());
    // The extra 0.05 s carries the update clearly past the closing time, so float rounding cannot
    // leave the popup in its last moment.
    fixture.popups.update(Panel::kCloseSeconds + 0.05f);
    EXPECT_EQ(fixture.popups.size(), 0); // closed and deleted by its owner
    // The step needs one more guide update to see that its popup has gone and turn to done.
    guide.update(nullptr, 0.1f);
    EXPECT_TRUE(guide.isDone());
    EXPECT_EQ(guide.step(0).popup, nullptr);
}

TEST(GuideHintPopupTest, AGuideThatGoesClosesThePopupStillUp) {
    HostFixture fixture;
    {
        // The inner scope destroys the guide while its popup is up, but the list lives on in the
        // fixture. The guide has to close the popup as it goes, or the list would keep it for
        // good.
        BattleGuide guide({stepWithPopup(true)});
        guide.host = fixture.host;
        guide.update(nullptr, 0.1f);
        fixture.popups.update(0.1f);
        ASSERT_EQ(fixture.popups.size(), 1);
    }
    fixture.popups.update(0.1f);
    EXPECT_EQ(fixture.popups.size(), 0);
}

// A starting step shows each marker it has at its point in the world overlay (an absent one is skipped);
// the markers leave the overlay when the step is done, not before.
TEST(GuideHintPopupTest, AStepsMarkersShowAtTheirPointsWhileItRuns) {
    HostFixture fixture;
    // The overlay is given plain pointers while the step's shared_ptr owns the markers. Each
    // marker has to leave the overlay before its step goes out of scope at the end of a pass.
    Sprite overlay;
    std::vector<std::pair<int32_t, int32_t>> placed;
    fixture.host.showMarker = [&](DisplayObject& marker, int32_t x, int32_t y) {
        overlay.addChild(&marker);
        marker.setVisible(true);
        placed.emplace_back(x, y);
    };
    struct Case {
        const char* what;
        bool first, second;
        size_t shown;
    } cases[] = {{"both markers", true, true, 2}, {"only the second", false, true, 1}, {"none", false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placed.clear();
        GuideStep step;
        step.endKind = 0;
        // Longer than one frame of 0.1 s, so the step is still running when the markers are
        // checked for the first time.
        step.endTimer = 0.3f;
        step.marker1Point[0] = 900, step.marker1Point[1] = 1500;
        step.marker2Point[0] = 3000, step.marker2Point[1] = 600;
        if (c.first) step.marker1 = std::make_shared<Sprite>();
        if (c.second) step.marker2 = std::make_shared<Sprite>();
        fixture.frame(step, 0.1f);
        ASSERT_EQ(placed.size(), c.shown);
        EXPECT_EQ(step.markersShown, static_cast<int32_t>(c.shown));
        if (c.second) {
            // The first marker is placed before the second, so with both present the second is at
            // the back and the first at the front.
            EXPECT_EQ(placed.back(), std::make_pair(3000, 600));
            EXPECT_EQ(step.marker2->getParent(), &overlay);
        }
        if (c.first) {
            EXPECT_EQ(placed.front(), std::make_pair(900, 1500));
        }
        EXPECT_EQ(step.state, GuideStep::kRunning);
        // The bound of five frames turns a step that never ends into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 5 && step.state != GuideStep::kDone; ++i) {
            fixture.frame(step, 0.1f);
        }
        EXPECT_EQ(step.state, GuideStep::kDone);
        for (const DisplayObject* marker : {step.marker1.get(), step.marker2.get()}) {
            if (marker != nullptr) {
                EXPECT_EQ(marker->getParent(), nullptr);
                EXPECT_FALSE(marker->isVisible());
            }
        }
        EXPECT_EQ(overlay.getNumChildren(), 0);
    }
}

TEST(GuideHintPopupTest, AStepWithAHighlightRowStartsTheSceneHighlightOnceWhenItStarts) {
    HostFixture fixture;
    struct Call {
        const GameData* row;
        int32_t a, b, c, count, seconds;
    };
    std::vector<Call> calls;
    fixture.host.startHighlight = [&](const GameData* row, int32_t a, int32_t b, int32_t c, int32_t count, int32_t seconds) {
        calls.push_back({row, a, b, c, count, seconds});
    };
    GameData row(nullptr);
    const struct {
        const char* what;
        const GameData* row;
        size_t calls;
    } cases[] = {{"a row", &row, 1}, {"no row", nullptr, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        GuideStep step;
        // The first frame of 0.1 s leaves 0.05 s of the delay, so the step starts in the second.
        // The frames after that show that the highlight is not started again.
        step.startDelay = 0.15f;
        step.endKind = 5;
        step.highlightRow = c.row;
        step.highlightA = 110;
        step.highlightB = 16;
        step.highlightCount = 2;
        // Five items keep end kind 5 unmet, so the step goes on running until the count is lowered
        // below.
        fixture.world.itemObjects = 5;
        fixture.frame(step, 0.1f);
        EXPECT_TRUE(calls.empty()) << "not before the step starts";
        for (int i = 0; i < 4; ++i) fixture.frame(step, 0.1f);
        ASSERT_EQ(calls.size(), c.calls) << "once";
        EXPECT_EQ(step.highlightsStarted, static_cast<int32_t>(c.calls));
        if (c.calls == 1) {
            EXPECT_EQ(calls[0].row, &row);
            EXPECT_EQ(calls[0].a, 110);
            EXPECT_EQ(calls[0].b, 16);
            EXPECT_EQ(calls[0].c, 0);
            EXPECT_EQ(calls[0].count, 2);
            EXPECT_EQ(calls[0].seconds, GuideStep::kHighlightSeconds);
        }
        fixture.world.itemObjects = 2; // the threshold of end kind 5
        for (int i = 0; i < 3; ++i) fixture.frame(step, 0.1f);
        EXPECT_EQ(step.state, GuideStep::kDone);
    }
}

} // namespace
} // namespace ql
