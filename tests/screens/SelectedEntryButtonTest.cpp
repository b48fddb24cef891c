// The selected entry's number button: a game button made empty, which takes the number clip its owner sets
// up and is found by the game-button walks.

#include <gtest/gtest.h>

#include <memory>

#include "screens/SampleScreenClips.h"
#include "screens/home/SelectedEntryButton.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"

namespace ql {
namespace {

TEST(SelectedEntryButtonTest, CreateMakesAnEmptyGameButtonThatTakesItsNumberClip) {
    std::unique_ptr<SelectedEntryButton> first = SelectedEntryButton::create();
    std::unique_ptr<SelectedEntryButton> second = SelectedEntryButton::create();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    GameButton* asGameButton = first.get();
    EXPECT_TRUE(asGameButton->isButton());
    EXPECT_EQ(first->getOwnerClip(), nullptr);
    EXPECT_EQ(first->getNumChildren(), 0);
    registerSampleScreenClips();
    std::unique_ptr<MovieClip> number =
        instantiatePanelPart(String(sample_clips::kHomePanelsFile), String("panel_common"));
    ASSERT_NE(number, nullptr);
    MovieClip* shown = number.get();
    first->setup(std::move(number));
    EXPECT_EQ(first->getOwnerClip(), shown);
    EXPECT_EQ(shown->getParent(), first.get());
}

} // namespace
} // namespace ql
