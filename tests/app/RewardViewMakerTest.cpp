#include "app/RewardViewMaker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "app/TeamDraftPopup.h"
#include "home/HomeSettings.h"
#include "ui/Panel.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

std::unique_ptr<MovieClip> card() {
    registerTeamDraftParts(); // a clip of 13 frames labelled state_0 .. state_12, 120 x 150
    return instantiatePanelPart(String(team_draft::kClipFile), String(team_draft::kCardExport));
}

TEST(RewardViewMakerTest, TheFrameOfAModeWrapsIntoTheClip) {
    std::unique_ptr<MovieClip> clip = card();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->getFrameCount(), 13);
    struct Case {
        int32_t mode, n;
        int frame;
    };
    // 1000 % 13 = 12; 1000 - 4 * 3 = 988, 988 % 13 = 0; 1000 - 1200 = -200 wraps to 8; no mode labels.
    for (const Case& c : {Case{2, 0, 12}, Case{5, 3, 0}, Case{2, 300, 8}, Case{2, INT32_MIN, 0},
                          Case{0, 0, -1}, Case{1, 7, -1}}) {
        const int shown = setClipFrameForMode(clip.get(), c.mode, c.n);
        if (c.n == INT32_MIN) {
            EXPECT_GE(shown, 0); // no overflow, a frame of the clip
            EXPECT_LT(shown, 13);
            continue;
        }
        EXPECT_EQ(shown, c.frame) << c.mode << " " << c.n;
        if (c.frame >= 0) {
            EXPECT_EQ(clip->getCurrentFrame(), c.frame);
        }
    }
    EXPECT_EQ(setClipFrameForMode(nullptr, 2, 0), -1);
}

TEST(RewardViewMakerTest, AGridCentresEachRowBelowThePrevious) {
    Sprite holder;
    std::vector<std::unique_ptr<MovieClip>> cards;
    for (int i = 0; i < 5; ++i) {
        cards.push_back(card());
        holder.addChild(cards.back().get());
    }
    layoutGrid(holder, 2);
    const float expected[5][2] = {{-60, 0}, {60, 0}, {-60, 150}, {60, 150}, {0, 300}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(cards[static_cast<size_t>(i)]->getX(), expected[i][0]) << i;
        EXPECT_FLOAT_EQ(cards[static_cast<size_t>(i)]->getY(), expected[i][1]) << i;
    }
    EXPECT_EQ(test::errorsDuring([&] { layoutGrid(holder, 0); }), 1);
    EXPECT_FLOAT_EQ(cards[4]->getX(), 0.0f); // unchanged
    holder.removeAllChildren();
}

TEST(RewardViewMakerTest, ARowListIsDescribedWithItsNumber) {
    EXPECT_EQ(std::string(describeRows({}, 3).c_str()), " (3)");
    EXPECT_EQ(std::string(describeRows({nullptr, nullptr}, -1).c_str()), "(none), (none) (-1)");
    const std::vector<const GameData*> many(40, nullptr);
    const std::string text = describeRows(many, 0).c_str();
    EXPECT_NE(text.find("…"), std::string::npos);
}


// The layout of each entry of a bundle by the bundle's kind, presentation mode, its entries' types and the
// list mode; the bundle popup shows each entry's slot view in that layout.
} // namespace
} // namespace ql
