/*
 * Checks a panel set through its public calls: which ids it accepts, what a lookup gives for the
 * others, and when a slot counts as unavailable. The first test hands the set a parent sprite so
 * that it can count what gets attached; the second passes none. The second test also swaps two
 * panels' clips for a three-frame one built in memory, because the answer for 8001 depends on the
 * frame its clip stands on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "app/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql::test {
namespace {

// A clip of three frames, so that a panel can stand past its first.
std::unique_ptr<MovieClip> panelSetFramedClip() {
    // Built and registered on the first call only; later calls reuse the file and just instantiate
    // another clip from it.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{-20, -20, 20, 20, 200, 200, 200, 255}});
        std::vector<ClipFileFrame> frames(3);
        for (ClipFileFrame& frame : frames) {
            frame.placements = {{0, 0xFFFF, 0xFFFF}};
        }
        w.addTimelineFrames(2, {{1, "face"}}, frames, 15);
        w.addExport("framed_panel", 2);
        const std::vector<uint8_t> bytes = w.write();
        std::shared_ptr<ClipFile> made(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/panel_set_test.qc")));
        // Must come before the instantiation below, which finds the file by this same name.
        registerBuiltInClipFile(String("builtin/panel_set_test.qc"), made);
        return made;
    }();
    return instantiatePanelPart(String("builtin/panel_set_test.qc"), String("framed_panel"));
}

TEST(HomePanelSetTest, PanelsAreAddedOncePerIdInTheRangeAndFoundByTheirId) {
    Sprite parent;
    HomePanelSet set(nullptr, &parent);
    const String title("Profile");
    GameButton* first = set.addPanel(8004, &title);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(set.addPanel(7999), nullptr);
    EXPECT_EQ(set.addPanel(8029), nullptr);
    GameButton* last = set.addPanel(8028);
    ASSERT_NE(last, nullptr);
    GameButton* again = nullptr;
    // Whatever errorsDuring returns is dropped, so only the returned pointer is pinned, not any
    // message.
    test::errorsDuring([&] { again = set.addPanel(8004); });
    EXPECT_EQ(again, first) << "the first panel is kept";
    struct Case {
        int id;
        GameButton* panel;
    };
    // 8000 is in range but was never added, so it gives null just as the outside ids do. The last
    // id is the smallest int, on which subtracting a base such as 8000 would overflow.
    const Case cases[] = {{8004, first}, {8028, last}, {8000, nullptr}, {7999, nullptr}, {8029, nullptr}, {-2147483647 - 1, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(set.getPanel(c.id), c.panel) << c.id;
    }
    // Five adds leave two panels: 7999 and 8029 were refused, and the second 8004 gave back the
    // first. The parent gains one child, not two, so the panels don't hang on it directly.
    EXPECT_EQ(set.panelCount(), 2);
    EXPECT_EQ(set.container().getNumChildren(), 2);
    EXPECT_EQ(parent.getNumChildren(), 1);
}

TEST(HomePanelSetTest, APanelIsUnavailableWhenDimmedDisabledOrPanel8001PastItsFirstFrame) {
    HomePanelSet set(nullptr, nullptr);
    for (int id : {8000, 8001, 8002, 8003, 8005}) {
        ASSERT_NE(set.addPanel(id), nullptr);
    }
    // The two switches are set on different panels, so neither can mask a failure of the other.
    set.getPanel(8000)->setDisabledFlag(true);
    set.getPanel(8002)->setEnabled(false);
    for (int id : {8001, 8005}) {
        GameButton* panel = set.getPanel(id);
        panel->releaseClip();
        panel->setup(panelSetFramedClip());
        ASSERT_NE(panel->clip(), nullptr);
        // Frames count from 0, so this is the last of the three.
        panel->clip()->gotoAndStop(2);
    }
    struct Case {
        int id;
        bool unavailable;
    };
    // 8003 untouched; 8005 past its first frame too, but only 8001 reads its frame; 8004 never added, 8029
    // outside the range.
    const Case cases[] = {{8000, true}, {8001, true}, {8002, true}, {8003, false}, {8005, false}, {8004, false}, {8029, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(set.isSlotUnavailable(c.id), c.unavailable) << c.id;
    }
    // Back on its first frame the same panel is available again, so the answer follows the clip's
    // current frame and doesn't stick.
    set.getPanel(8001)->clip()->gotoAndStop(0);
    EXPECT_FALSE(set.isSlotUnavailable(8001));
}

} // namespace
} // namespace ql::test
