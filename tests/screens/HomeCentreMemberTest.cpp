// The sample home's centre member button as a finger meets it: it stands on the usable screen, the
// stage's hit test at its centre finds it (nothing in front), and a tap there opens the character picker
// (kind 39) on the collection (mode 0). The rest of the centre stays on the screen with it: each place's
// children and every button of the home, shown all at once, with no two of them overlapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
#include "ui/MovieClip.h"
#include "ui/ScreenAnchoredParts.h"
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

    static bool shown(const DisplayObject* object) {
        for (const DisplayObject* at = object; at != nullptr; at = at->getParent()) {
            if (!at->isVisible()) {
                return false;
            }
        }
        return true;
    }
    // The buttons under the object: all of them, or only those shown.
    static void collectButtons(DisplayObject* object, std::vector<Button*>& found, bool hiddenToo) {
        if (auto* button = dynamic_cast<Button*>(object); button != nullptr && (hiddenToo || shown(button))) {
            found.push_back(button);
        }
        if (auto* sprite = dynamic_cast<Sprite*>(object)) {
            for (int i = 0; i < sprite->getNumChildren(); ++i) {
                collectButtons(sprite->getChildAt(i), found, hiddenToo);
            }
        }
    }
    static std::string where(const QuadRect& box) {
        return std::to_string(static_cast<int>(box.left)) + "," + std::to_string(static_cast<int>(box.top)) + " to " +
               std::to_string(static_cast<int>(box.right)) + "," + std::to_string(static_cast<int>(box.bottom));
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

// Every place's children (the member button in place of its member clip) and the slot and invite places
// stand inside the usable screen, and so does every button of the home; no two of those buttons meet.
TEST_F(HomeCentreMemberTest, ThePlacesChildrenAndTheHomesButtonsStayOnTheScreenWithoutOverlapping) {
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const auto inside = [&](const QuadRect& box) {
        return box.left >= 0.0f && box.right <= width && box.top >= 0.0f && box.bottom <= height;
    };

    const char* places[] = {"place_centre", "place_left", "place_right"};
    const char* placeChildren[] = {"member_info", "character_host", "header",       "bubble",         "info_panel",
                                   "side_card_1", "side_card_2",    "group_badge", "character_frame"};
    for (int place = 0; place < 3; ++place) {
        SCOPED_TRACE(places[place]);
        MovieClip* clip = screen->findPartChild(places[place]);
        ASSERT_NE(clip, nullptr);
        Button* member = screen->memberButton(place);
        ASSERT_NE(member, nullptr);
        EXPECT_TRUE(inside(member->getStageBounds())) << "member at " << where(member->getStageBounds());
        for (const char* name : placeChildren) {
            DisplayObject* child = clip->getChildByName(name);
            ASSERT_NE(child, nullptr) << name;
            EXPECT_TRUE(inside(child->getStageBounds())) << name << " at " << where(child->getStageBounds());
        }
    }

    const char* centreParts[] = {"slot_1", "slot_2", "slot_3", "invite_slot_0", "invite_slot_1", "invite_slot_2",
                                 "invite_slot_3"};
    for (const char* name : centreParts) {
        MovieClip* clip = screen->findPartChild(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_TRUE(inside(clip->getStageBounds())) << name << " at " << where(clip->getStageBounds());
    }
    // Any of the home's buttons may show at once (a bubble's answers, the invite actions, the track's
    // progress, the account button once offered, the character card): all shown together, each stands on
    // the screen and none meets another, so every tap reaches the one under the finger.
    std::vector<Button*> buttons;
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        if (MovieClip* part = screen->part(kind)) {
            const size_t first = buttons.size();
            collectButtons(part, buttons, true);
            for (size_t i = first; i < buttons.size(); ++i) {
                for (DisplayObject* at = buttons[i]; at != nullptr && at != part; at = at->getParent()) {
                    at->setVisible(true);
                }
            }
        }
    }
    const char* named[] = {"progress_btn", "currency_btn", "account_btn", "character_card_btn"};
    for (const char* name : named) {
        Button* button = screen->findButton(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), button), buttons.end()) << name;
    }
    ASSERT_GE(buttons.size(), 24u) << "the centre's 19 and the buttons of the other parts";
    const auto within = [](const DisplayObject* inner, const DisplayObject* outer) {
        for (const DisplayObject* at = inner; at != nullptr; at = at->getParent()) {
            if (at == outer) {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < buttons.size(); ++i) {
        Button* first = buttons[i];
        const QuadRect box = first->getStageBounds();
        EXPECT_TRUE(inside(box)) << first->getName().c_str() << " at " << where(box);
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            Button* second = buttons[j];
            if (within(first, second) || within(second, first)) {
                continue;
            }
            const QuadRect other = second->getStageBounds();
            EXPECT_FALSE(box.overlaps(other)) << first->getName().c_str() << " at " << where(box) << " meets "
                                              << second->getName().c_str() << " at " << where(other);
        }
    }
}

} // namespace
} // namespace ql
