/*
 * Checks a toggle made of two scaling parts and a two-frame state clip. open() takes a player and
 * shows the parts, after which the clip's frame can be set from a plain value or from the group's
 * record of that player. hide() lets the player go at once, while the parts stay visible until
 * update() has shrunk them to nothing.
 */
#include <gtest/gtest.h>

#include "app/GroupState.h"
#include "app/ScaleToggle.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

// Goes through the holder and its clip without null checks, so call it only while both exist.
int scaleToggleFrame(const ScaleToggle& toggle) { return toggle.stateClipHolder()->getClip()->getCurrentFrame(); }

TEST(ScaleToggleTest, TheStateFrameIsZeroForStateOneAndOneForEveryOtherValue) {
    ScaleToggle toggle;
    toggle.open(LongId(1, 2));
    ASSERT_NE(toggle.stateClipHolder(), nullptr);
    ASSERT_NE(toggle.stateClipHolder()->getClip(), nullptr);
    ASSERT_EQ(toggle.stateClipHolder()->getClip()->getFrameCount(), 2);
    const struct {
        int value;
        int frame;
    } cases[] = {{1, 0}, {0, 1}, {1, 0}, {2, 1}, {1, 0}, {-1, 1}, {5, 1}};
    // State 1 returns between 0, 2 and -1, so each of these has to move the clip off frame 0
    // again; 5 follows -1 and has to leave it on frame 1.
    for (const auto& c : cases) {
        toggle.showStateFrame(c.value);
        EXPECT_EQ(scaleToggleFrame(toggle), c.frame) << c.value;
    }
}

TEST(ScaleToggleTest, TheMemberStateComesFromTheGroupsMemberList) {
    GroupState group;
    group.setPresence(LongId(3, 42), GroupPresence{1, 0, 0, false});
    group.setPresence(LongId(3, 43), GroupPresence{5, 0, 0, false});
    ScaleToggle toggle(&group);
    const struct {
        LongId player;
        int frame;
    } cases[] = {{LongId(3, 42), 0}, {LongId(3, 43), 1}, {LongId(3, 42), 0}, {LongId(9, 9), 1}};
    // A first presence value of 1 gives frame 0 and 5 gives frame 1; a player the group does not
    // list, (9, 9), also gives frame 1.
    for (const auto& c : cases) {
        // There is no hide() between the cases, so open() has to replace the player of a toggle
        // that is already open.
        toggle.open(c.player);
        ASSERT_NE(toggle.shownPlayer(), nullptr);
        EXPECT_EQ(*toggle.shownPlayer(), c.player);
        toggle.showMemberState();
        EXPECT_EQ(scaleToggleFrame(toggle), c.frame) << c.player.low;
    }
}

TEST(ScaleToggleTest, AClosedToggleOrOneWithBothPartsHiddenLeavesTheClipAlone) {
    GroupState group;
    group.setPresence(LongId(3, 42), GroupPresence{1, 0, 0, false});
    ScaleToggle toggle(&group);
    toggle.open(LongId(3, 42));
    // The clip is put on frame 1 because the member's state would give frame 0: a call that
    // wrongly gets through shows as a change.
    toggle.showStateFrame(2);
    ASSERT_EQ(scaleToggleFrame(toggle), 1);

    // Both parts hidden: neither operation moves the clip; one part shown again is enough.
    toggle.part(0).setVisible(false);
    toggle.part(1).setVisible(false);
    toggle.showStateFrame(1);
    toggle.showMemberState();
    EXPECT_EQ(scaleToggleFrame(toggle), 1);
    toggle.part(1).setVisible(true);
    toggle.showMemberState();
    EXPECT_EQ(scaleToggleFrame(toggle), 0);

    // Hidden: the player is let go and the clip stays.
    toggle.hide();
    EXPECT_EQ(toggle.shownPlayer(), nullptr);
    toggle.showStateFrame(2);
    toggle.showMemberState();
    EXPECT_EQ(scaleToggleFrame(toggle), 0);

    // Without a state-clip holder nothing happens (and nothing breaks).
    toggle.open(LongId(3, 42));
    toggle.removeStateClipHolder();
    toggle.showStateFrame(2);
    toggle.showMemberState();
    EXPECT_EQ(toggle.stateClipHolder(), nullptr);
}

TEST(ScaleToggleTest, ItGrowsWhenOpenedAndShrinksAwayWhenHidden) {
    ScaleToggle toggle;
    auto partsVisible = [&] { return toggle.part(0).isVisible() && toggle.part(1).isVisible(); };
    EXPECT_FALSE(toggle.part(0).isVisible() || toggle.part(1).isVisible());
    toggle.open(LongId(1, 1));
    EXPECT_TRUE(partsVisible());
    // Progress moves by 5 x dt; both parts take its ease-out value 1 - (1 - p)^2.
    const struct {
        float progress;
        float scale;
    } growing[] = {{0.25f, 0.4375f}, {0.5f, 0.75f}, {0.75f, 0.9375f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
    // Each update adds 5 x 0.05 = 0.25 to the progress, so the first scale is 1 - 0.75^2 = 0.4375.
    // The fifth update finds the progress at 1 and must not go past it.
    for (const auto& g : growing) {
        toggle.update(0.05f);
        EXPECT_NEAR(toggle.progress(), g.progress, 1e-5f);
        EXPECT_NEAR(toggle.scale(), g.scale, 1e-5f);
        EXPECT_NEAR(toggle.part(0).getScaleX(), g.scale, 1e-5f);
        EXPECT_NEAR(toggle.part(1).getScaleX(), g.scale, 1e-5f);
    }
    toggle.hide();
    toggle.update(0.05f);
    // Shrinking runs back along the same curve: progress 0.75 gives 1 - 0.25^2 = 0.9375.
    EXPECT_NEAR(toggle.scale(), 0.9375f, 1e-5f);
    EXPECT_TRUE(partsVisible()) << "still shrinking";
    // This step is worth 1.0 with only 0.75 left, so the progress has to stop at 0, and the parts
    // are hidden on arrival.
    toggle.update(0.2f);
    EXPECT_FLOAT_EQ(toggle.scale(), 0.0f);
    EXPECT_FALSE(toggle.part(0).isVisible() || toggle.part(1).isVisible());
    toggle.update(-1.0f); // a step back in time changes nothing
    EXPECT_FLOAT_EQ(toggle.progress(), 0.0f);
}

} // namespace
} // namespace ql
