/*
 * Checks that each toggle state plays its own labelled frame range of an inner clip. A small clip
 * file is built in memory, a toggle is put on one of its children, and after each state the test
 * reads the inner clip's frame, range end and play state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/LabelLoopToggle.h"

namespace ql::test {
namespace {

// screen: "switch", a clip whose inner "toggle" clip has rest (0), off (1..2, off_end at 2), on (3..4).
std::shared_ptr<ClipFile> toggleFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(5);
    const char* labels[] = {"rest", "off", "off_end", "on", "on_end"};
    // The frames all show the same knob and differ only in their label, so the current frame
    // number tells which range was chosen.
    for (int i = 0; i < 5; ++i) frames[static_cast<size_t>(i)] = {{{0, 0xFFFF, 0xFFFF}}, String(labels[i])};
    w.addTimelineFrames(10, {{1, "knob"}}, frames);
    w.addTimeline(11, {{10, "toggle"}});
    w.addTimeline(20, {{11, "switch"}});
    w.addExport("screen", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("toggle.qc"));
}

struct Counter : IButtonListener {
    int presses = 0;
    void onButtonPressed(Button&) override { ++presses; }
};

TEST(LabelLoopToggle, StatesLoopTheirLabelRanges) {
    LabelLoopToggle alone; // no clip: only the shown state
    // Before a state is set, the toggle already shows 1 while its toggle state is still -1.
    EXPECT_EQ(alone.getShownState(), 1);
    EXPECT_EQ(alone.getToggleState(), -1);

    auto file = toggleFile();
    auto clip = file->instantiateExport("screen");
    Counter counter;
    LabelLoopToggle* toggle = LabelLoopToggle::createOnChild(*clip, String("switch"), &counter);
    ASSERT_NE(toggle, nullptr);
    MovieClip* inner = toggle->getOwnerClip()->findMovieClip("toggle");
    ASSERT_NE(inner, nullptr);
    struct Case {
        int state;
        int start, end;
        float loop;
    };
    // State 5 plays the same range as state 1, frames 1 to 2, yet getToggleState still returns 5.
    // State 0 has no loop: it stops on frame 0 with a loop scale of 0.
    const Case cases[] = {{1, 1, 2, 1.0f}, {2, 3, 4, 1.0f}, {5, 1, 2, 1.0f}, {0, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        toggle->setToggleState(c.state);
        EXPECT_EQ(toggle->getToggleState(), c.state);
        EXPECT_FLOAT_EQ(toggle->getLoopScale(), c.loop) << c.state;
        EXPECT_EQ(inner->getCurrentFrame(), c.start) << c.state;
        if (c.state != 0) {
            EXPECT_EQ(inner->getRangeEnd(), c.end) << c.state;
            EXPECT_TRUE(inner->isLoopingRange());
        } else {
            EXPECT_EQ(inner->getPlayState(), MovieClip::kStopped);
        }
    }
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(LabelLoopToggle::createOnChild(*clip, String("none"), &counter), nullptr); }), 1);
}

} // namespace
} // namespace ql::test
