// The sample home's centre member button as a finger meets it: it stands on the usable screen, the
// stage's hit test at its centre finds it (nothing in front), and a tap there opens the character picker
// (kind 39) on the collection (mode 0).
#include <gtest/gtest.h>

#include <vector>

#include "SampleGameTest.h"
#include "StageTaps.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/cards/CardPickerPopups.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/DisplayObject.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {

const LongId kCentrePlayer(1, 100012);

class HomeCentreMemberTest : public test::EnteredHomeScreenTest {
protected:
    void SetUp() override {
        startSampleHomeScreens();
        touches.addReceiver(&stage);
        enterHomeScreen(kCentrePlayer);
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        stopHomeScreens();
    }
    void frame(float dt = 0.016f) {
        popups->update(dt);
        screen->update(dt);
        renderer.beginFrame(1024, 576);
        stage.drawFrame(renderer, 1024, 576, dt);
        renderer.endFrame();
    }

    TouchDispatcher touches;
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
};

TEST_F(HomeCentreMemberTest, ATapAtTheCentreMembersButtonOpensTheCollectionPicker) {
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    Button* member = screen->memberButton(0);
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(member->isVisible() && member->isInteractive() && member->isEnabled());

    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const QuadRect box = member->getStageBounds();
    const float x = (box.left + box.right) * 0.5f;
    const float y = (box.top + box.bottom) * 0.5f;
    EXPECT_TRUE(box.left >= 0.0f && box.right <= width && box.top >= 0.0f && box.bottom <= height)
        << "the button spans " << box.left << "," << box.top << " to " << box.right << "," << box.bottom
        << " of a usable screen of " << width << " x " << height;

    const std::vector<Sprite*>& under = stage.collectTouchTargets(x, y);
    ASSERT_FALSE(under.empty()) << "nothing at " << x << "," << y;
    bool reached = false;
    for (const Sprite* at = under.back(); at != nullptr; at = at->getParent()) {
        reached = reached || at == member;
    }
    EXPECT_TRUE(reached) << "something else stands in front of the button at " << x << "," << y;

    ASSERT_EQ(popups->findPopupByType(CharacterPickerPopup::kKind), nullptr);
    test::tapStage(touches, x, y);
    frame();
    auto* picker = dynamic_cast<CharacterPickerPopup*>(popups->findPopupByType(CharacterPickerPopup::kKind));
    ASSERT_NE(picker, nullptr) << "the tap opened no character picker";
    EXPECT_EQ(picker->mode(), 0);
    popups->closeAll();
    for (int i = 0; i < 40 && popups->getPopupCount() > 0; ++i) {
        frame();
    }
}

} // namespace
} // namespace ql
