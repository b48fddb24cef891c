// The small screen operations: a callable that runs once, closing only on the first ask, the red notice and
// taking an owned child out of the tree.
#include "ui/ScreenCallables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Popup.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "TestPopupManager.h"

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
    PopupManager* manager = ql::test::testPopupManager();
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

// A content that ends `steps` frames after it was told to finish (-1: never).
class CallablesTestContent final : public SwitchedContent {
public:
    CallablesTestContent(int steps, std::vector<std::string>& log, int index)
        : steps_(steps), log_(log), index_(index) {}
    void finish() override {
        finishing_ = true;
        log_.push_back("finish " + std::to_string(index_));
    }
    bool isDone() const override { return finishing_ && steps_ == 0; }
    void frame() {
        if (finishing_ && steps_ > 0) {
            --steps_;
        }
    }

private:
    int steps_;
    std::vector<std::string>& log_;
    int index_;
    bool finishing_ = false;
};

// Switching finishes the shown content through the owner's frames of 0.1 s before the next is made; the
// index shown again is kept unless forced; a content that never ends is dropped after the step limit.
TEST(ScreenCallablesTest, TheSwitcherFinishesTheShownContentBeforeItMakesTheNext) {
    const struct {
        int steps;        // frames the first content needs to end (-1: never)
        int expectFrames; // owner frames run by the switch
    } cases[] = {{0, 0}, {3, 3}, {-1, ContentSwitcher::kMaxFinishSteps}};
    for (const auto& c : cases) {
        std::vector<std::string> log;
        CallablesTestContent* shown = nullptr;
        int frames = 0;
        float frameTime = 0.0f;
        ContentSwitcher switcher(
            [&](int index) {
                log.push_back("make " + std::to_string(index));
                auto content = std::make_unique<CallablesTestContent>(index == 0 ? c.steps : 1, log, index);
                shown = content.get();
                return content;
            },
            [&](float dt) {
                ++frames;
                frameTime = dt;
                shown->frame();
            });
        EXPECT_TRUE(switcher.select(0));
        EXPECT_EQ(frames, 0) << "nothing to finish first";
        EXPECT_TRUE(switcher.select(1));
        EXPECT_EQ(frames, c.expectFrames);
        if (frames > 0) {
            EXPECT_FLOAT_EQ(frameTime, ContentSwitcher::kFinishStep);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"make 0", "finish 0", "make 1"}));
        EXPECT_EQ(switcher.currentIndex(), 1);

        EXPECT_FALSE(switcher.select(1)) << "the same index only logs";
        EXPECT_EQ(log.size(), 3u);
        EXPECT_TRUE(switcher.select(1, true)) << "unless forced";
        EXPECT_EQ(log.back(), "make 1");
        EXPECT_EQ(log[3], "finish 1");
    }
}

TEST(ScreenCallablesTest, AListResetFreesItsBuffersAndStoresTheResetWord) {
    ListState state;
    state.buffers.ids = std::make_unique<int32_t[]>(4);
    state.buffers.values = std::make_unique<int32_t[]>(4);
    state.buffers.flags = std::make_unique<uint8_t[]>(4);
    state.buffers.filled = true;
    state.count = 4;
    state.stateWord = 7;
    resetListState(state);
    EXPECT_EQ(state.buffers.ids, nullptr);
    EXPECT_EQ(state.buffers.values, nullptr);
    EXPECT_EQ(state.buffers.flags, nullptr);
    EXPECT_FALSE(state.buffers.filled);
    EXPECT_EQ(state.count, 0);
    EXPECT_EQ(state.stateWord, 0xD01502F9u);
}

// A framed popup's header: a named child is found and shown; a text field is only found as a text field;
// a popup without a header finds nothing.
TEST(ScreenCallablesTest, TheHeadersChildIsFoundAndShownAndAHeaderlessPanelHasNone) {
    registerPopupParts();
    PanelLook look;
    look.fullScreen = true;
    look.headerExport = String(Panel::kDefaultHeader);
    Popup framed(popup_parts::kQuestionKind, String(popup_parts::kQuestionExport), look);
    ASSERT_NE(framed.header(), nullptr);
    DisplayObject* homeButton = framed.header()->getChildByName(Panel::kHeaderHomeName);
    ASSERT_NE(homeButton, nullptr);
    homeButton->setVisible(false);
    EXPECT_EQ(findHeaderChild(framed, Panel::kHeaderHomeName), homeButton);
    EXPECT_TRUE(homeButton->isVisible());
    EXPECT_EQ(findHeaderChild(framed, "no_such_child"), nullptr);
    EXPECT_EQ(findHeaderTextField(framed, Panel::kHeaderBar), nullptr) << "a clip, not a text field";

    Popup plain(3);
    EXPECT_EQ(findHeaderChild(plain, Panel::kHeaderBar), nullptr);
    EXPECT_EQ(findHeaderTextField(plain, "title"), nullptr);
    EXPECT_EQ(findHeaderChild(framed, nullptr), nullptr);
}

} // namespace
} // namespace ql
