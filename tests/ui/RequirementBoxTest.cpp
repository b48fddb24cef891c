/*
 * Builds requirement boxes from a player level, a required level and a mode, then checks which
 * text blocks appear, how they stack, and what the action button and an overlong text do. The
 * fixture installs a UI font and fills a table of texts before a test body runs, because the
 * expected strings and measured widths rest on both. A test hands a local Sprite to the builder as
 * the container and reads the result back from the returned struct: its blocks, height and button.
 */
#include <gtest/gtest.h>

#include "UiTestFont.h"

#include <string>
#include <vector>

#include "MemoryTexts.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/RequirementBox.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class RequirementBoxTest : public ::testing::Test {
protected:
    // A skip or a failed assertion returns from here with ready still false. GoogleTest runs
    // TearDown even then, so the flag keeps it from destroying font singletons that were not set
    // up.
    void SetUp() override {
        if (!haveUiTestFont()) {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
        ASSERT_TRUE(installUiTestFont());
        // <DIFF> stands for the required level minus the player's and <LEVEL> for the required
        // one: player 3 against 7 gives "4 to go" and "level 7, 4 missing".
        texts.texts["TID_REQUIREMENT_LEFT"] = String("<DIFF> to go");
        texts.texts["TID_REQUIREMENT_MISSING"] = String("level <LEVEL>, <DIFF> missing");
        texts.texts["TID_REQUIREMENT_ACTION"] = String("win battles");
        texts.texts["TID_REQUIREMENT_BUTTON"] = String("Play");
        texts.texts["TID_REQUIREMENT_MET"] = String("welcome");
        texts.texts["TID_REQUIREMENT_MET_NOTE"] = String("high enough");
        texts.texts["TID_REQUIREMENT_LEVEL"] = String("level <LEVEL>");
        ready = true;
    }
    void TearDown() override {
        if (ready) {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    }
    static TextField* field(ScalableWidget& block) { return block.getClip()->findTextField("text"); }

    MemoryTexts texts;
    bool ready = false;
};

struct RequirementListener : IButtonListener {
    int presses = 0;
    void onButtonPressed(Button&) override { ++presses; }
};

TEST_F(RequirementBoxTest, TheLevelAndTheModeChooseTheBlocksAndTheirTexts) {
    struct Case {
        int player, required, mode;
        std::vector<std::string> shown;
        bool button;
    };
    // A player below the level gets three blocks and the button, in mode 0 as in mode 2. Reaching
    // the level exactly (7 of 7) already counts as met. Once it is met the mode picks the blocks:
    // 0 gives the welcome, 1 the note, 2 both, with the level text last.
    const Case cases[] = {
        {3, 7, 0, {"4 to go", "level 7, 4 missing", "win battles"}, true},
        {6, 7, 2, {"1 to go", "level 7, 1 missing", "win battles"}, true},
        {7, 7, 0, {"welcome", "level 7"}, false},
        {9, 7, 2, {"welcome", "high enough", "level 7"}, false},
        {9, 7, 1, {"high enough", "level 7"}, false},
    };
    for (const Case& c : cases) {
        Sprite container;
        RequirementBox box = buildRequirementBox(container, {c.player, c.required, c.mode, nullptr});
        // Fatal on purpose: the loop below indexes box.blocks by the expected count.
        ASSERT_EQ(box.blocks.size(), c.shown.size()) << "player " << c.player << " mode " << c.mode;
        EXPECT_EQ(container.getNumChildren(), static_cast<int>(c.shown.size()));
        float y = 0.0f;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(std::string(field(*box.blocks[i])->getText().c_str()), c.shown[i]);
            EXPECT_FLOAT_EQ(box.blocks[i]->getY(), y) << "block " << i << " sits under the one before";
            y += box.blocks[i]->getHeight();
        }
        EXPECT_FLOAT_EQ(box.height, y);
        EXPECT_EQ(box.button != nullptr, c.button);
    }
}

TEST_F(RequirementBoxTest, TheActionButtonSitsLowerAndTellsTheOwner) {
    RequirementListener owner;
    Sprite container;
    RequirementBox box = buildRequirementBox(container, {1, 5, 0, &owner});
    ASSERT_NE(box.button, nullptr);
    EXPECT_STREQ(box.button->getLastLabelText().c_str(), "Play");
    EXPECT_EQ(box.button->getListener(), &owner);
    // The offset depends on the button's own height: a button 40 units high would sit at 20 + 30 =
    // 50.
    EXPECT_FLOAT_EQ(box.button->getY(), 20.0f + 0.75f * box.button->getHeight());
    box.button->press();
    EXPECT_EQ(owner.presses, 1);
}

TEST_F(RequirementBoxTest, ATextWiderThanItsBoxWidensTheBoxAndStaysCentred) {
    // Replaced before the box is built. Player 8 against 2 in mode 0 yields the welcome and the
    // level text, so only the second block overflows.
    texts.texts["TID_REQUIREMENT_LEVEL"] =
        String("level <LEVEL> is what this needs, and this sentence is far wider than the block");
    Sprite container;
    RequirementBox box = buildRequirementBox(container, {8, 2, 0, nullptr});
    ASSERT_EQ(box.blocks.size(), 2u);
    TextField* narrow = field(*box.blocks[0]);
    EXPECT_FLOAT_EQ(narrow->getBoxWidth(), 190.0f); // fits: left as it was
    // Centred on x = 0, so the left edge is minus half the width: -190 / 2 = -95. The widened box
    // below keeps the same rule with its measured width.
    EXPECT_FLOAT_EQ(narrow->getX(), -95.0f);
    TextField* wide = field(*box.blocks[1]);
    const float width = wide->measureTextWidth();
    ASSERT_GT(width, 190.0f);
    EXPECT_FLOAT_EQ(wide->getBoxWidth(), width);
    EXPECT_FLOAT_EQ(wide->getX(), -width * 0.5f);
}

} // namespace
} // namespace ql::test
