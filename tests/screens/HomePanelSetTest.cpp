#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "LanguageTestSupport.h"
#include "LogCapture.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ClipWidget.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "screens/SampleScreenClips.h"

namespace ql::test {
namespace {

// A clip of three frames, so that a panel can stand past its first.
std::unique_ptr<MovieClip> panelSetFramedClip() {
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
    EXPECT_EQ(test::errorsDuring([&] { again = set.addPanel(8004); }), 1) << "one error line";
    EXPECT_EQ(again, first) << "the first panel is kept";
    struct Case {
        int id;
        GameButton* panel;
    };
    const Case cases[] = {{8004, first}, {8028, last}, {8000, nullptr}, {7999, nullptr}, {8029, nullptr}, {-2147483647 - 1, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(set.getPanel(c.id), c.panel) << c.id;
    }
    EXPECT_EQ(set.panelCount(), 2);
    EXPECT_EQ(set.container().getNumChildren(), 2);
    EXPECT_EQ(parent.getNumChildren(), 2) << "the two frames; the panels join a frame when the set opens";
}

TEST(HomePanelSetTest, APanelIsUnavailableWhenDimmedDisabledOrPanel8001PastItsFirstFrame) {
    HomePanelSet set(nullptr, nullptr);
    for (int id : {8000, 8001, 8002, 8003, 8005}) {
        ASSERT_NE(set.addPanel(id), nullptr);
    }
    set.getPanel(8000)->setDisabledFlag(true);
    set.getPanel(8002)->setEnabled(false);
    for (int id : {8001, 8005}) {
        GameButton* panel = set.getPanel(id);
        panel->releaseClip();
        panel->setup(panelSetFramedClip());
        ASSERT_NE(panel->clip(), nullptr);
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
    set.getPanel(8001)->clip()->gotoAndStop(0);
    EXPECT_FALSE(set.isSlotUnavailable(8001));
}

// Each id's button shows its own export, the pair's or the common one; ids outside the range make none.
TEST(HomePanelSetTest, EachPanelIdShowsTheExportItsIdChooses) {
    const struct {
        int id;
        const char* exportName;
    } cases[] = {{8000, "panel_common"}, {8001, "panel_8001"}, {8002, "panel_8002"}, {8003, "panel_common"},
                 {8016, "panel_8016"},   {8017, "panel_pair"}, {8018, "panel_pair"}, {8019, "panel_common"},
                 {8027, "panel_8027"},   {8028, "panel_common"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(HomePanelSet::panelExport(c.id), c.exportName) << c.id;
        std::unique_ptr<GameButton> button = HomePanelSet::createPanelButton(c.id);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_NE(button->clip(), nullptr) << c.id << ": the sample panels file has the export";
    }
    EXPECT_EQ(HomePanelSet::createPanelButton(7999), nullptr);
    EXPECT_EQ(HomePanelSet::createPanelButton(8029), nullptr);
}

using HomePanelSetSettingTest = LanguageTest;

// Panel 8001 follows table 9's setting: hidden without the tables (the setting starts off), shown once
// the fixture's table 9 (SettingPanelShown TRUE) is loaded. Every panel carries the tag 0xFFFF.
TEST_F(HomePanelSetSettingTest, Panel8001IsShownOnlyWhileTable9sSettingIsOn) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "table 9 loaded" : "no tables");
        if (loaded) {
            ASSERT_TRUE(loadTables());
        }
        Sprite parent;
        HomePanelSet set(nullptr, &parent);
        ASSERT_NE(set.addPanel(8001), nullptr);
        ASSERT_NE(set.addPanel(8002), nullptr);
        set.openAt(LongId(3, 4), *set.getPanel(8002), false);
        EXPECT_EQ(set.getPanel(8001)->isVisible(), loaded);
        EXPECT_TRUE(set.getPanel(8002)->isVisible());
        EXPECT_EQ(set.getPanel(8001)->getIntTag(), 0xFFFF);
        EXPECT_EQ(set.getPanel(8002)->getIntTag(), 0xFFFF);
    }
}

class HomePanelSetOnStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        stage.root().addChild(&parent);
        anchorButton = HomePanelSet::createPanelButton(8000);
        parent.addChild(anchorButton.get());
    }
    void TearDown() override {
        parent.removeChild(anchorButton.get());
        stage.root().removeChild(&parent);
        setMainStage(nullptr);
    }
    Stage stage;
    Sprite parent;
    std::unique_ptr<GameButton> anchorButton;
};

// The show progress goes up by five times the frame time to 1 with an overshooting scale, and down again
// after a close; the frames hide only in the frame the progress would fall below 0.
TEST_F(HomePanelSetOnStageTest, TheSetPopsInWithAnOvershootAndHidesOnlyOnceItsProgressFallsBelowZero) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    anchorButton->setPosition(300.0f, 200.0f);
    ASSERT_TRUE(set.openAt(LongId(1, 2), *anchorButton, true));
    EXPECT_FALSE(set.openAt(LongId(1, 2), *anchorButton, true)) << "the same target again";
    ScalableWidget* upper = set.frame(HomePanelSet::kUpperFrame);
    ASSERT_NE(upper->getClip(), nullptr);
    EXPECT_TRUE(upper->isVisible());
    EXPECT_FALSE(set.frame(HomePanelSet::kLowerFrame)->isVisible());
    EXPECT_EQ(set.container().getParent(), upper->getClip());
    const struct {
        bool open;
        float progress;
        float scale;
        bool shown;
    } steps[] = {{true, 0.5f, 1.0877f, true},  {true, 1.0f, 1.0f, true},   {true, 1.0f, 1.0f, true},
                 {false, 0.5f, 1.0877f, true}, {false, 0.0f, 0.0f, true},  {false, 0.0f, 0.0f, false}};
    for (const auto& step : steps) {
        if (!step.open && set.target() != nullptr) {
            set.close();
        }
        set.updateTransition(0.1f);
        EXPECT_NEAR(set.showProgress(), step.progress, 1e-5f);
        EXPECT_EQ(upper->isVisible(), step.shown) << step.progress;
        if (step.shown) {
            EXPECT_NEAR(upper->getClip()->getMatrix().a, step.scale, 1e-3f);
        }
    }
    EXPECT_FALSE(set.isOpen());
    // A frame time that is no number moves nothing.
    set.openAt(LongId(1, 2), *anchorButton, false);
    set.updateTransition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(set.showProgress(), 0.0f);
}

// Near the bottom of the screen the bubble is lifted to keep its bottom 40 units inside the usable screen and
// its arrow moves down by as much (at most to the bubble's height less 80).
TEST_F(HomePanelSetOnStageTest, ABubbleNearTheBottomIsLiftedAndItsArrowFollowsTheAnchor) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    for (float anchorY : {200.0f, 560.0f}) {
        set.closeNow();
        anchorButton->setPosition(300.0f, anchorY);
        ASSERT_TRUE(set.openAt(LongId(1, static_cast<int32_t>(anchorY)), *anchorButton, false));
        ScalableWidget* lower = set.frame(HomePanelSet::kLowerFrame);
        const float height = set.frame(HomePanelSet::kLowerFrame)->bubbleHeight();
        EXPECT_FLOAT_EQ(height, set.getPanel(8000)->getHeight() + HomePanelSet::kStackMargin)
            << "the backing stretched to the one panel and the margin";
        const float lift = std::min(0.0f, 576.0f - (anchorY + height - HomePanelSet::kBottomMargin));
        EXPECT_FLOAT_EQ(lower->getY(), anchorY + lift) << anchorY;
        const float width = anchorButton->getStageBounds().right - anchorButton->getStageBounds().left;
        EXPECT_FLOAT_EQ(lower->getX(), 300.0f - 0.5f * width) << "the lower frame stands on the anchor's left";
        MovieClip* arrow = set.frame(HomePanelSet::kLowerFrame)->arrow();
        ASSERT_NE(arrow, nullptr);
        // It follows the anchor down by the lift, within the bubble (a bubble shorter than the arrow's margin
        // keeps it at the top).
        EXPECT_FLOAT_EQ(arrow->getY(), std::max(0.0f, std::min(height - HomePanelSet::kArrowMargin, -lift)))
            << anchorY;
        // The pointer marks the target on request.
        set.showPointerFlag(false);
        EXPECT_EQ(arrow->getCurrentFrame(), 1);
        set.showPointerFlag(true);
        EXPECT_EQ(arrow->getCurrentFrame(), 0);
    }
    set.closeNow();
    EXPECT_FALSE(set.frame(0)->isVisible());
    EXPECT_FALSE(set.frame(1)->isVisible());
    EXPECT_EQ(set.target(), nullptr);
}

// The visible panels stand in a column under the open frame's text field, each centred on the field and
// below the one before; a hidden one takes no place and is not moved. The frame's backing then covers the
// column plus the margin; the other frame's keeps its own height.
TEST_F(HomePanelSetOnStageTest, TheVisiblePanelsAreStackedUnderTheOpenFramesTextField) {
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "upper" : "lower");
        HomePanelSet set(nullptr, &parent);
        for (int id : {8004, 8000, 8009, 8003}) {
            set.addPanel(id);
        }
        GameButton* hidden = set.getPanel(8000);
        hidden->setVisible(false);
        const float hiddenX = hidden->getX();
        const float hiddenY = hidden->getY();
        ASSERT_TRUE(set.openAt(LongId(5, upper ? 6 : 7), *anchorButton, upper));
        PanelBubble* open = set.frame(upper ? HomePanelSet::kUpperFrame : HomePanelSet::kLowerFrame);
        PanelBubble* other = set.frame(upper ? HomePanelSet::kLowerFrame : HomePanelSet::kUpperFrame);
        EXPECT_EQ(set.frameHoldingPanels(), open);
        const QuadRect field = open->textField()->getBounds();
        float top = field.top;
        for (int id : {8004, 8009, 8003}) {
            const QuadRect box = set.getPanel(id)->getBounds();
            EXPECT_NEAR((box.left + box.right) * 0.5f, (field.left + field.right) * 0.5f, 0.01f) << id;
            EXPECT_NEAR(box.top, top, 0.01f) << id;
            top += set.getPanel(id)->getHeight();
        }
        EXPECT_FLOAT_EQ(hidden->getX(), hiddenX);
        EXPECT_FLOAT_EQ(hidden->getY(), hiddenY);
        EXPECT_NEAR(open->background()->getHeight(), top - field.top + HomePanelSet::kStackMargin, 0.01f);
        EXPECT_FLOAT_EQ(other->background()->getHeight(), 136.0f);
    }
}

// Before any open the panels hang from the container's origin and the backings keep their height.
TEST(HomePanelSetTest, WithoutAnOpenFrameTheColumnHangsFromTheOrigin) {
    HomePanelSet set(nullptr, nullptr);
    set.addPanel(8004);
    set.addPanel(8009);
    set.stackPanels();
    EXPECT_EQ(set.frameHoldingPanels(), nullptr);
    EXPECT_NEAR(set.getPanel(8004)->getBounds().top, 0.0f, 0.01f);
    EXPECT_NEAR(set.getPanel(8009)->getBounds().top, set.getPanel(8004)->getHeight(), 0.01f);
    EXPECT_FLOAT_EQ(set.frame(HomePanelSet::kUpperFrame)->background()->getHeight(), 136.0f);
}

// A panel's title is the given text, else the text of its id's key; either way it shrinks to fit its box.
TEST(HomePanelSetTest, APanelsTitleIsTheGivenTextOrItsIdsKeyAndShrinksToItsBox) {
    HomePanelSet set(nullptr, nullptr);
    const String given("A title far longer than the panel's label box can hold at its size");
    const struct {
        int id;
        const String* title;
        const char* shown;
    } cases[] = {{8002, &given, given.c_str()}, {8003, nullptr, "home.panel.8003"}};
    for (const auto& c : cases) {
        GameButton* panel = set.addPanel(c.id, c.title);
        ASSERT_NE(panel, nullptr) << c.id;
        TextField* label = panel->getOwnerClip()->findTextField(GameButton::kLabelName);
        ASSERT_NE(label, nullptr) << c.id;
        EXPECT_STREQ(label->getText().c_str(), c.shown) << c.id;
        EXPECT_EQ(label->getAlignFlags() & 0xF0, 0x10) << c.id << ": the shrink-to-fit alignment";
    }
}

// The upper bubble is made first; each keeps its backing, text and arrow, the backing stretched to the
// bubble's height less the text's box height, and the bubble's width the clip's less that height.
TEST(HomePanelSetTest, EachBubbleKeepsItsPartsWithTheBackingStretchedAboveItsText) {
    Sprite parent;
    HomePanelSet set(nullptr, &parent);
    ASSERT_EQ(parent.getNumChildren(), 2);
    EXPECT_EQ(parent.getChildAt(0), set.frame(HomePanelSet::kUpperFrame));
    EXPECT_EQ(parent.getChildAt(1), set.frame(HomePanelSet::kLowerFrame));
    for (int which : {HomePanelSet::kUpperFrame, HomePanelSet::kLowerFrame}) {
        PanelBubble* bubble = set.frame(which);
        EXPECT_EQ(bubble->isUpper(), which == HomePanelSet::kUpperFrame);
        EXPECT_FALSE(bubble->isVisible());
        ASSERT_NE(bubble->background(), nullptr);
        ASSERT_NE(bubble->textField(), nullptr);
        ASSERT_NE(bubble->arrow(), nullptr);
        // The sample: a 180 x 160 backing, a text box 24 high.
        EXPECT_FLOAT_EQ(bubble->background()->getHeight(), 136.0f);
        EXPECT_FLOAT_EQ(bubble->bubbleWidth(), 180.0f - 24.0f);
    }
}

// showForPlayer: the player's own id and the second id already shown change nothing; an entry shown in
// between is not mistaken for that second id.
TEST_F(HomePanelSetOnStageTest, ShowingForAPlayerComparesTheSecondIdTheSetShowsNow) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    const LongId player(4, 40);
    const LongId second(5, 50);
    ASSERT_TRUE(set.showForPlayer(player, second, *anchorButton, false, true));
    EXPECT_TRUE(set.frame(HomePanelSet::kUpperFrame)->isVisible());
    EXPECT_FALSE(set.showForPlayer(LongId(6, 60), second, *anchorButton, false, false)) << "same second id";
    EXPECT_TRUE(set.frame(HomePanelSet::kUpperFrame)->isVisible()) << "unchanged";
    EXPECT_EQ(*set.target(), player);

    ASSERT_TRUE(set.showForEntry(LongId(9, 90), *anchorButton, false, false, 100.0f, 200.0f));
    EXPECT_EQ(set.secondId(), nullptr) << "an entry keeps its id alone";
    EXPECT_FALSE(set.showForEntry(LongId(9, 90), *anchorButton, false, true, 100.0f, 200.0f)) << "same entry";
    EXPECT_TRUE(set.showForPlayer(player, second, *anchorButton, false, true)) << "the set shows the entry";
    EXPECT_EQ(*set.target(), player);
    ASSERT_NE(set.secondId(), nullptr);
    EXPECT_EQ(*set.secondId(), second);
}

// showForEntry places the bubble at (x +- half the anchor's width, y), also near the screen's bottom (no
// bounds keep it inside), its arrow shown at the top.
TEST_F(HomePanelSetOnStageTest, AnEntrysBubbleStandsBesideTheAnchorWithItsArrowKeptThere) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    const QuadRect anchorBox = anchorButton->getStageBounds();
    const float width = anchorBox.right - anchorBox.left;
    const struct {
        bool upper;
        float y;
    } cases[] = {{true, 100.0f}, {false, 100.0f}, {true, 550.0f}};
    int id = 1;
    for (const auto& c : cases) {
        set.closeNow();
        ASSERT_TRUE(set.showForEntry(LongId(1, id++), *anchorButton, false, c.upper, 300.0f, c.y));
        PanelBubble* bubble = set.frame(c.upper ? HomePanelSet::kUpperFrame : HomePanelSet::kLowerFrame);
        EXPECT_FLOAT_EQ(bubble->getX(), 300.0f + (c.upper ? 0.5f : -0.5f) * width) << c.upper << " " << c.y;
        EXPECT_FLOAT_EQ(bubble->getY(), c.y) << c.y;
        EXPECT_TRUE(bubble->arrow()->isVisible());
        // At the top, also when the stacked bubble is shorter than the arrow's margin.
        EXPECT_FLOAT_EQ(bubble->arrow()->getY(), 0.0f) << c.y;
        EXPECT_LT(bubble->bubbleHeight(), HomePanelSet::kArrowMargin) << "one panel's column";
    }
}

// openForTarget: the id 0 is refused; the side follows the anchor (with 0x100 the upper frame unless it
// would pass the right edge; without it the upper frame only when the lower would pass the left edge);
// opening again for the same target closes the set when toggling.
TEST_F(HomePanelSetOnStageTest, OpeningForATargetPicksTheSideByTheAnchorAndTogglesClosed) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8000);
    set.addPanel(8004);
    const float bubbleWidth = set.frame(HomePanelSet::kUpperFrame)->getWidth();
    EXPECT_FALSE(set.openForTarget(LongId(0, 0), nullptr, String(), *anchorButton, false, true, true, 0.0f, 0,
                                   String(), String()));
    EXPECT_FALSE(set.isOpen());
    const QuadRect box = anchorButton->getStageBounds();
    const float centreOffset = (box.left + box.right) * 0.5f - anchorButton->getX();
    const struct {
        float centreX;
        int checks;
        bool upper;
    } cases[] = {{1024.0f - bubbleWidth - 1.0f, 0x100, true}, {1024.0f - bubbleWidth + 1.0f, 0x100, false},
                 {bubbleWidth - 1.0f, 0, true},               {bubbleWidth + 1.0f, 0, false}};
    int id = 1;
    for (const auto& c : cases) {
        set.closeNow();
        anchorButton->setPosition(c.centreX - centreOffset, 200.0f);
        ASSERT_TRUE(set.openForTarget(LongId(2, id++), nullptr, String(), *anchorButton, c.checks == 0, true, true,
                                      0.0f, c.checks, String(), String()))
            << c.centreX;
        EXPECT_EQ(set.frame(HomePanelSet::kUpperFrame)->isVisible(), c.upper) << c.centreX << " " << c.checks;
        EXPECT_EQ(set.frame(HomePanelSet::kLowerFrame)->isVisible(), !c.upper) << c.centreX;
        EXPECT_EQ(set.showProgress(), 0.0f);
        EXPECT_EQ(set.getPanel(8004)->isVisible(), c.checks == 0) << "the relationship panel follows showRelation";
    }
    const LongId last(2, id - 1);
    EXPECT_FALSE(set.openForTarget(last, nullptr, String(), *anchorButton, false, false, true, 0.0f, 0, String(),
                                   String()));
    EXPECT_TRUE(set.isOpen()) << "without toggle the same target changes nothing";
    EXPECT_FALSE(set.openForTarget(last, nullptr, String(), *anchorButton, false, true, true, 0.0f, 0, String(),
                                   String()));
    EXPECT_EQ(set.target(), nullptr) << "toggled closed";
    EXPECT_TRUE(set.openForTarget(last, nullptr, String("text"), *anchorButton, false, true, true, 0.0f, 0, String(),
                                  String("second")));
    EXPECT_STREQ(set.text(0).c_str(), "text");
    EXPECT_STREQ(set.text(1).c_str(), "second");
}

// A panel its owner hid stays hidden through the frames' showing and hiding (a frame shows or hides all
// it holds): after a close that hid both frames and after switching frames, only the shown panels show.
TEST_F(HomePanelSetOnStageTest, APanelTheOwnerHidStaysHiddenWhenTheFramesShowAgain) {
    HomePanelSet set(nullptr, &parent);
    set.addPanel(8019);
    set.addPanel(8023);
    GameButton* hidden = set.getPanel(8023);
    GameButton* shown = set.getPanel(8019);
    const struct {
        const char* what;
        bool closeNow;
        int checks;
    } cases[] = {{"first open", false, 0}, {"after closeNow", true, 0}, {"after a close shrank away", false, 0x100},
                 {"the other frame", true, 0x100}};
    int id = 1;
    for (const auto& c : cases) {
        if (c.closeNow) {
            set.closeNow();
        } else {
            set.close();
            set.updateTransition(1.0f);
        }
        hidden->setVisible(false);
        ASSERT_TRUE(set.openForTarget(LongId(2, id++), nullptr, String(), *anchorButton, false, true, true, 0.0f,
                                      c.checks, String(), String()))
            << c.what;
        EXPECT_FALSE(hidden->isVisible()) << c.what;
        EXPECT_TRUE(shown->isVisible()) << c.what;
        EXPECT_TRUE(set.container().isVisible()) << c.what;
    }
}

} // namespace
} // namespace ql::test
