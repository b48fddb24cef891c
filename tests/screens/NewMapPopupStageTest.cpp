// The map-name popup stacked by the popup manager on a stage: taps on its arrows choose the mode and the
// template; create takes no tap before a name is typed, and a tap on it without a mode says so and sends
// nothing.

#include <gtest/gtest.h>

#include <memory>

#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "battle_view/mapedit/NewMapPopup.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"

namespace ql {
namespace new_map_stage_test {

class NewMapPopupStageTest : public test::PopupStage<test::ModelPopupsFixture> {};

TEST_F(NewMapPopupStageTest, TapsOnItsButtonsChooseAndCreateAsksForAMode) {
    MessageManager messages; // no connection: nothing could go out
    MessageManager* previous = MessageManager::global();
    MessageManager::setGlobal(&messages);
    auto made = std::make_unique<NewMapPopup>();
    NewMapPopup& popup = *made;
    ASSERT_EQ(popup.getKind(), new_map::kKind);
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    settle();
    ASSERT_EQ(topKind(), new_map::kKind);
    using B = NewMapPopup::Button;
    for (int b = 0; b < static_cast<int>(B::Count); ++b) {
        ASSERT_NE(popup.button(static_cast<B>(b)), nullptr) << b;
    }
    tap(*popup.button(B::Create)); // no name yet: create is disabled and takes no tap
    EXPECT_TRUE(popup.lastFloatingText.isEmpty());
    EXPECT_EQ(popup.buttonPresses, 0);
    ASSERT_NE(popup.nameInput(), nullptr);
    popup.nameInput()->setText(String("Stage arena"));
    settle();
    tap(*popup.button(B::Create));
    EXPECT_EQ(popup.lastFloatingText, String(new_map::kNoModeText));
    EXPECT_FALSE(popup.busy);
    tap(*popup.button(B::PreviousMode));
    EXPECT_EQ(popup.modeIndex, static_cast<int32_t>(popup.modes.size()) - 1) << "from no mode: the last";
    tap(*popup.button(B::NextMode));
    EXPECT_EQ(popup.modeIndex, 0);
    EXPECT_EQ(popup.templateIndex, 0);
    EXPECT_EQ(popup.buttonPresses, 3);
    EXPECT_EQ(topKind(), new_map::kKind) << "the popup stays open";
    closeAll();
    MessageManager::setGlobal(previous);
}

// A tap on the shade beside the map-name popup leaves it open, and the tap is not passed on as a close.
TEST_F(NewMapPopupStageTest, ATapOnTheShadeLeavesItOpen) {
    auto made = std::make_unique<NewMapPopup>();
    NewMapPopup& popup = *made;
    EXPECT_FALSE(popup.closesOnOutsideTap());
    ASSERT_TRUE(popups->showPopup(std::move(made), true));
    settle();
    ASSERT_EQ(topKind(), new_map::kKind);
    EXPECT_FALSE(popups->closeTopPopupFromShade());
    settle();
    EXPECT_EQ(topKind(), new_map::kKind);
    EXPECT_FALSE(popup.isClosing());
    closeAll();
}

} // namespace new_map_stage_test
} // namespace ql
