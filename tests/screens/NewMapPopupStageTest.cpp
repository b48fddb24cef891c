// The map-name popup stacked by the popup manager on a stage: taps on its arrows choose the mode and the
// template, a tap on create without a mode says so and sends nothing.

#include <gtest/gtest.h>

#include <memory>

#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "battle_view/mapedit/NewMapPopup.h"
#include "net/MessageManager.h"
#include "ui/Button.h"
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

} // namespace new_map_stage_test
} // namespace ql
