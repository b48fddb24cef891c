// The room buttons' decision over the room view, the side characters and the invite slots, and the room
// parts of a character place.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/String.h"
#include "screens/home/HomeRoomButtons.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

// Checks the two halves of the room display apart from a running home. The button decision is a
// function from one plain struct to another, so a table of inputs and expected states covers it
// without a screen. The visibility of the room parts needs real children, so the second test
// builds a clip in memory with one child for each name in the two name lists, then switches the
// parts off and on.
TEST(HomeRoomButtonsTest, TheRoomButtonsFollowTheRoomTheSidesAndTheInvites) {
    struct Case {
        const char* what;
        RoomButtonInputs in;
        bool b1, b2, b3, b4, blocked;
    };
    // The arguments are eight bools in a row, so their order matters when reading the table: stage
    // open, room view, busy, left, right, first invite, second invite, team block.
    auto with = [](bool open, bool rv, bool busy, bool left, bool right, bool i0, bool i1, bool team) {
        RoomButtonInputs in;
        in.stageOpen = open;
        in.roomView = rv;
        in.busy = busy;
        in.leftView = left;
        in.rightView = right;
        in.inviteShown[0] = i0;
        in.inviteShown[1] = i1;
        in.teamBlock = team;
        return in;
    };
    // Buttons 1 and 3 belong to a player alone, buttons 2 and 4 to one with a left character. The
    // team block takes away only 3 or 4, and a closed stage takes away all four. Blocked does not
    // depend on the stage: a left character on a closed stage has no button but still counts as
    // blocked.
    const std::vector<Case> cases = {
        {"alone, stage open", with(true, false, false, false, false, false, false, false), true, false, true, false, false},
        {"alone, stage closed", with(false, false, false, false, false, false, false, false), false, false, false, false, false},
        {"alone, team modes blocked", with(true, false, false, false, false, false, false, true), true, false, false, false, false},
        {"a room request under way", with(true, false, true, false, false, false, false, false), false, false, false, false, true},
        {"the room view stands", with(true, true, false, false, false, false, false, false), false, false, false, false, true},
        {"a left character", with(true, false, false, true, false, false, false, false), false, true, false, true, true},
        {"a left character, team blocked", with(true, false, false, true, false, false, false, true), false, true, false, false, true},
        {"a first invite, second slot shown", with(true, false, false, false, false, true, true, false), false, false, false, false, true},
        {"both sides taken", with(true, false, false, true, true, false, false, false), false, false, false, false, true},
        {"a left character, stage closed", with(false, false, false, true, false, false, false, false), false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const RoomButtonStates s = decideRoomButtons(c.in);
        EXPECT_EQ(s.button1, c.b1) << c.what;
        EXPECT_EQ(s.button2, c.b2) << c.what;
        EXPECT_EQ(s.button3, c.b3) << c.what;
        EXPECT_EQ(s.button4, c.b4) << c.what;
        EXPECT_EQ(s.blocked, c.blocked) << c.what;
    }
}

TEST(HomeRoomButtonsTest, RoomPartsShowTheirThreeAndHideAllSevenWhenOff) {
    ClipFileWriter w;
    w.addShape(10, {{0, 0, 20, 10, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> shapeFrames(1);
    shapeFrames[0].placements = {{0}};
    w.addTimelineFrames(20, {{10, ""}}, shapeFrames);
    std::vector<ClipFileChild> children;
    std::vector<ClipFileFrame> frames(1);
    // The parts that are switched both ways come first and the further four after them, so one
    // loop can check the off state of all seven.
    std::vector<const char*> names(std::begin(kRoomPartShown), std::end(kRoomPartShown));
    names.insert(names.end(), std::begin(kRoomPartHiddenToo), std::end(kRoomPartHiddenToo));
    for (size_t i = 0; i < names.size(); ++i) {
        children.push_back({20, names[i]});
        // Child i gets placement i, so both lists must grow together; a child without a placement
        // would not stand in the frame.
        frames[0].placements.push_back({static_cast<int16_t>(i)});
    }
    w.addTimelineFrames(30, children, frames);
    w.addExport("place", 30);
    const auto bytes = w.write();
    // Held by a local declared before the clip, so the file outlives the clip that reads from it.
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("room_parts_test.qc"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<MovieClip> clip = file->instantiateExport("place");
    ASSERT_NE(clip, nullptr);
    // A missing child counts as not visible.
    auto visible = [&](const char* name) {
        const DisplayObject* child = clip->getChildByName(name);
        return child != nullptr && child->isVisible();
    };

    setRoomPartsVisible(clip.get(), false);
    for (const char* name : names) {
        EXPECT_FALSE(visible(name)) << name;
    }
    // On shows the three and leaves the further four as they were.
    clip->getChildByName(kRoomPartHiddenToo[0])->setVisible(true);
    // One of the further four was just shown by hand while the other three are still hidden.
    // Switching on must keep both states, which a call that set all seven would not.
    setRoomPartsVisible(clip.get(), true);
    for (const char* name : kRoomPartShown) {
        EXPECT_TRUE(visible(name)) << name;
    }
    EXPECT_TRUE(visible(kRoomPartHiddenToo[0]));
    // Starts at 1 because entry 0 is the one shown by hand.
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(visible(kRoomPartHiddenToo[i])) << kRoomPartHiddenToo[i];
    }
    setRoomPartsVisible(nullptr, true); // nothing to do
}

} // namespace
} // namespace ql
