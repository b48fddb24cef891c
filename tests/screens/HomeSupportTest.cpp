// The home screen's small shared operations: a room's pending entries, cleared room settings, a toggle
// made inactive, a point carried between two objects' spaces and a number put into a named field.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/TeamRoom.h"
#include "screens/home/HomeSupport.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {
namespace {

// The lookup compares the invited player's id, the first of the two in an invite, and takes the
// earliest match in list order: for (1, 2) that is "first", although "again" carries the same id.
// The inviter's id is not compared.
TEST(HomeSupportTest, ARoomFindsThePendingEntryOfAnInvitedPlayer) {
    TeamRoom room;
    EXPECT_EQ(room.findPendingEntry(LongId(1, 2)), nullptr) << "no invites";
    room.invites.push_back({LongId(1, 2), LongId(9, 9), String("first"), 0, 0});
    room.invites.push_back({LongId(3, 4), LongId(9, 9), String("second"), 0, 0});
    room.invites.push_back({LongId(1, 2), LongId(8, 8), String("again"), 0, 0});
    ASSERT_NE(room.findPendingEntry(LongId(1, 2)), nullptr);
    EXPECT_EQ(room.findPendingEntry(LongId(1, 2))->name, String("first"));
    EXPECT_EQ(room.findPendingEntry(LongId(9, 9)), nullptr) << "an inviter is no pending entry";
    EXPECT_TRUE(roomHasPendingEntry(&room, LongId(3, 4)));
    // A null room counts as a room without entries, so the answer is false.
    EXPECT_FALSE(roomHasPendingEntry(nullptr, LongId(3, 4)));
}

// The id, mode, code and variant first get values that differ from their cleared ones, so a field
// that clear() left alone would fail its check.
TEST(HomeSupportTest, ClearedRoomSettingsHoldNothing) {
    RoomSettings settings;
    settings.id = LongId(5, 6);
    settings.modeId = 24;
    settings.code = String("1|2|3");
    settings.variant = 3;
    settings.clear();
    EXPECT_EQ(settings.id, LongId());
    // A cleared mode is -1, while a cleared variant is 0.
    EXPECT_EQ(settings.modeId, -1);
    EXPECT_EQ(settings.row, nullptr);
    EXPECT_TRUE(settings.code.isEmpty());
    EXPECT_EQ(settings.variant, 0);
}

// The call changes touch and alpha together, and making the toggle active again must restore both.
TEST(HomeSupportTest, AnInactiveToggleStaysVisibleButDimmedAndUntouchable) {
    Sprite toggle;
    toggle.setInteractive(true);
    setToggleActive(&toggle, false);
    EXPECT_TRUE(toggle.isVisible());
    EXPECT_FALSE(toggle.isInteractive());
    EXPECT_NEAR(toggle.getAlpha(), 0.7f, 0.01f);
    setToggleActive(&toggle, true);
    EXPECT_TRUE(toggle.isInteractive());
    EXPECT_FLOAT_EQ(toggle.getAlpha(), 1.0f);
    setToggleActive(nullptr, true); // nothing to change
}

// A timed button is usable only while more than five seconds are left.
TEST(HomeSupportTest, ATimedButtonIsUsableOnlyWhileMoreThanFiveSecondsAreLeft) {
    // The limit itself is excluded: at exactly 5.0 seconds the button is already off, at 5.5 it
    // still reacts.
    for (const auto& [seconds, usable] : {std::pair{5.5f, true}, std::pair{5.0f, false}, std::pair{0.0f, false}}) {
        Sprite button;
        // The button starts in the opposite state, so the check passes only if the call really
        // sets the flag.
        button.setInteractive(!usable);
        setTimedButtonEnabled(&button, seconds);
        EXPECT_EQ(button.isInteractive(), usable) << seconds;
        EXPECT_NEAR(button.getAlpha(), usable ? 1.0f : 0.7f, 0.01f) << seconds;
    }
    setTimedButtonEnabled(nullptr, 9.0f);
}

// In the root's space the point (5, 5) of a lies at (15, 25), since a is only shifted by (10, 20).
// Going into b takes off b's position and then divides by its scale of 2, which gives (-7.5, 10).
TEST(HomeSupportTest, APointIsCarriedFromOneSpaceIntoAnother) {
    Sprite root;
    Sprite a;
    Sprite b;
    a.setPosition(10.0f, 20.0f);
    b.setPosition(30.0f, 5.0f);
    b.setScale(2.0f);
    // The shared root gives the two objects a common space for the conversion.
    root.addChild(&a);
    root.addChild(&b);
    float x = 5.0f;
    float y = 5.0f;
    // x and y are both input and output: they hold the point in a before the call and in b after
    // it.
    ASSERT_TRUE(convertPoint(a, b, x, y));
    EXPECT_FLOAT_EQ(x, (15.0f - 30.0f) / 2.0f);
    EXPECT_FLOAT_EQ(y, (25.0f - 5.0f) / 2.0f);
}

TEST(HomeSupportTest, ANumberGoesIntoTheNamedFieldOrIsReported) {
    ClipFileWriter w;
    w.addTextField(10, String(), {-20, -10, 20, 10});
    std::vector<ClipFileFrame> frames(1);
    // The only frame places entry 0 of the child list below, which is text field 10 under the name
    // count_text.
    frames[0].placements = {{0}};
    w.addTimelineFrames(30, {{10, "count_text"}}, frames);
    w.addExport("holder", 30);
    const auto bytes = w.write();
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("holder.qc"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport("holder");
    ASSERT_NE(clip, nullptr);
    // The last argument asks for thousands separators, so 12345 becomes "12,345".
    EXPECT_TRUE(setNumberOfNamedField(clip.get(), "count_text", 12345, true));
    EXPECT_EQ(clip->findTextField("count_text")->getText(), String("12,345"));
    // A second write replaces the earlier text.
    EXPECT_TRUE(setNumberOfNamedField(clip.get(), "count_text", 7, false));
    EXPECT_EQ(clip->findTextField("count_text")->getText(), String("7"));
    // A missing field and a null clip are both reported by false.
    EXPECT_FALSE(setNumberOfNamedField(clip.get(), "missing", 1, false));
    EXPECT_FALSE(setNumberOfNamedField(nullptr, "count_text", 1, false));
}

} // namespace
} // namespace ql
