// The small screen operations: a callable that runs once, closing only on the first ask, the red notice and
// taking an owned child out of the tree.
#include "ui/ScreenCallables.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {
namespace {

// The holder's own operation sees every value; the pending callable runs once and the holder is left
// without it, unless the callable itself leaves a new one for the next time.
TEST(ScreenCallablesTest, APendingCallableRunsOnceAfterTheHoldersOwnOperation) {
    std::vector<int> seen;
    PendingCallback holder;
    holder.own = [&seen](int value) { seen.push_back(value); };
    int fired = 0;
    holder.pending = [&fired] { ++fired; };
    firePendingCallback(holder, 3);
    firePendingCallback(holder, 4);
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(holder.pending);

    holder.pending = [&holder, &fired] {
        ++fired;
        holder.pending = [&fired] { fired += 10; };
    };
    firePendingCallback(holder, 5);
    EXPECT_EQ(fired, 2);
    ASSERT_TRUE(holder.pending) << "the callable left a new one";
    firePendingCallback(holder, 6);
    EXPECT_EQ(fired, 12);

    PendingCallback empty;
    firePendingCallback(empty, 1); // neither part set: nothing happens
}

TEST(ScreenCallablesTest, CloseOnceClosesAndFiresOnTheFirstCallOnly) {
    Popup popup(Popup::kDefaultKind);
    bool closed = false;
    int fired = 0;
    int values = 0;
    PendingCallback callback;
    callback.own = [&values](int value) { values += value; };
    callback.pending = [&fired] { ++fired; };
    EXPECT_TRUE(closeOnce(popup, closed, callback, 2));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
    callback.pending = [&fired] { fired += 100; };
    EXPECT_FALSE(closeOnce(popup, closed, callback, 2));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(values, 2);
}

TEST(ScreenCallablesTest, TheRedNoticeFloatsTheKeysTextInRed) {
    EXPECT_FALSE(showRedNotice("TID_ANY")) << "no popup manager";
    Stage stage;
    setMainStage(&stage);
    stage.setViewport(400, 300);
    PopupManager* manager = getPopupManager();
    ASSERT_TRUE(showRedNotice("TID_NOT_A_TEXT"));
    ASSERT_EQ(manager->liveFloatingTexts(), 1);
    const FloatingText& text = *manager->floatingSlot(0).clip;
    EXPECT_EQ(text.getText().view(), "TID_NOT_A_TEXT") << "without texts the key shows";
    const std::array<float, 4> red = {1.0f, 0x22 / 255.0f, 0x22 / 255.0f, 1.0f};
    for (size_t i = 0; i < red.size(); ++i) {
        EXPECT_NEAR(text.getTextColour()[i], red[i], 1e-4f) << i;
    }
    EXPECT_TRUE(text.isVisible()) << "no delay";
    PopupManager::destroyInstance();
    setMainStage(nullptr);
}

// The holder shows and hides its object and hands each frame's time to its widget; an empty holder does
// nothing.
TEST(ScreenCallablesTest, AWidgetHolderShowsItsObjectAndRunsItsWidget) {
    struct FrameCounter {
        float total = 0.0f;
        int frames = 0;
        void update(float dt) {
            total += dt;
            ++frames;
        }
    } widget;
    Sprite shown;
    WidgetHolder<FrameCounter> holder(&shown, &widget);
    holder.setVisible(false);
    EXPECT_FALSE(shown.isVisible());
    holder.setVisible(true);
    EXPECT_TRUE(shown.isVisible());
    holder.update(0.25f);
    holder.update(0.5f);
    EXPECT_EQ(widget.frames, 2);
    EXPECT_FLOAT_EQ(widget.total, 0.75f);
    WidgetHolder<FrameCounter> empty;
    empty.setVisible(false);
    empty.update(1.0f);
    EXPECT_EQ(widget.frames, 2);
}

TEST(ScreenCallablesTest, RemovingAnOwnedChildLeavesItsParentAndTheMemberEmpty) {
    Sprite parent;
    auto child = std::make_unique<Sprite>();
    parent.addChild(child.get());
    ASSERT_EQ(parent.getNumChildren(), 1);
    removeOwnedChild(child);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(parent.getNumChildren(), 0);
    removeOwnedChild(child); // an empty member stays empty
    EXPECT_EQ(child, nullptr);
}

} // namespace
} // namespace ql
