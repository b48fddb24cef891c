#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "render/device/null/NullContext.h"
#include "ui/Button.h"
#include "ui/EntryPopups.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "LogCapture.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// A popup that counts what the manager tells it and can ask to be destroyed during its own update.
class ProbePopup : public Popup {
public:
    ProbePopup(int kind, int* deleted = nullptr) : Popup(kind), deleted_(deleted) {
        ShapeItem item;
        item.rect = {-50, -50, 50, 50};
        body_.setItems({item});
        addChild(&body_);
    }
    ~ProbePopup() override {
        removeAllChildren();
        if (deleted_ != nullptr) {
            ++*deleted_;
        }
    }
    void update(float dt) override {
        Popup::update(dt);
        ++updates;
        uncoveredWhenUpdated = uncovered;
        if (destroyOnUpdate) {
            requestDestroy();
        }
    }
    void onCovered() override { ++covered; }
    void onUncovered() override { ++uncovered; }
    bool closesOnOutsideTap() const override { return shadeCloses; }
    bool animatesClose() const override { return animated; }
    bool isModal() const override { return modal; }
    bool canClose() const override { return closable; }

    int updates = 0;
    int uncoveredWhenUpdated = -1;
    int covered = 0;
    int uncovered = 0;
    bool destroyOnUpdate = false;
    bool shadeCloses = true;
    bool animated = true;
    bool modal = true;
    bool closable = true;
    Shape& body() { return body_; }

private:
    int* deleted_;
    Shape body_;
};

struct Changes : IPopupListener {
    std::vector<std::pair<int, int>> seen;
    void onPopupStackChanged(int previous, int top) override { seen.emplace_back(previous, top); }
};

class PopupManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setMainStage(&stage);
        stage.setViewport(400, 300);
        manager = ql::test::testPopupManager();
        manager->addListener(&changes);
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    ProbePopup* show(int kind, bool force = false, bool* kept = nullptr) {
        auto popup = std::make_unique<ProbePopup>(kind, &deleted);
        ProbePopup* raw = popup.get();
        const bool k = manager->showPopup(std::move(popup), true, force);
        if (kept != nullptr) {
            *kept = k;
        }
        return k ? raw : nullptr;
    }
    void frame(float dt = 0.016f) {
        manager->update(dt);
        renderer.beginFrame(400, 300);
        stage.drawFrame(renderer, 400, 300, dt);
        renderer.endFrame();
    }

    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    PopupManager* manager = nullptr;
    Changes changes;
    int deleted = 0;
};

// The accessor hands out the manager its owner made, and null before: asking does not make one. Made
// once, on the main stage.
TEST_F(PopupManagerTest, TheAccessorIsNullUntilTheOwnerMakesTheManagerOnceOnTheMainStage) {
    EXPECT_EQ(getPopupManager(), manager);
    EXPECT_TRUE(isOnStage(*manager));
    EXPECT_EQ(manager->getNumChildren(), PopupManager::kLayerCount + 1) << "the layers and the per-frame layer";
    EXPECT_EQ(manager->getChildAt(PopupManager::kLayerCount), &manager->frameLayer());
    EXPECT_FALSE(manager->layer(1).isInteractive());
    EXPECT_TRUE(manager->layer(2).isInteractive());
    PopupManager::createInstance();
    EXPECT_EQ(getPopupManager(), manager) << "a second make keeps the first";
    PopupManager::destroyInstance();
    EXPECT_EQ(getPopupManager(), nullptr);
    EXPECT_EQ(getPopupManager(), nullptr) << "asking makes none";
    EXPECT_FALSE(showPopupOfKind(10)) << "nothing opens without a manager";
    PopupManager::createInstance();
    manager = getPopupManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(isOnStage(*manager));
}

// An object in one of the manager's layers leaves it; one elsewhere, or in no parent, stays where it is.
TEST_F(PopupManagerTest, AnObjectLeavesTheLayerItIsInButNoOtherParent) {
    Sprite inLayer;
    Sprite elsewhere;
    Sprite holder;
    Sprite loose;
    manager->layer(PopupManager::kLayerCount - 1).addChild(&inLayer);
    manager->addChild(&holder);
    holder.addChild(&elsewhere);
    EXPECT_TRUE(manager->removeFromOwnLayer(inLayer));
    EXPECT_EQ(inLayer.getParent(), nullptr);
    EXPECT_FALSE(manager->removeFromOwnLayer(elsewhere));
    EXPECT_EQ(elsewhere.getParent(), &holder);
    EXPECT_FALSE(manager->removeFromOwnLayer(loose));
    holder.removeChild(&elsewhere);
    manager->removeChild(&holder);
}

TEST_F(PopupManagerTest, ASecondPopupOfAnOpenKindIsRefusedUnlessForced) {
    bool kept = false;
    ProbePopup* first = show(10, false, &kept);
    EXPECT_TRUE(kept);
    show(10, false, &kept);
    EXPECT_FALSE(kept);
    EXPECT_EQ(deleted, 1); // the refused one is gone
    EXPECT_EQ(manager->getPopupCount(), 1);
    ProbePopup* forced = show(10, true, &kept);
    EXPECT_TRUE(kept);
    EXPECT_EQ(manager->getTopPopup(), forced);
    EXPECT_EQ(first->covered, 1);
    EXPECT_EQ(changes.seen, (std::vector<std::pair<int, int>>{{-1, 10}, {10, 10}}));
}

TEST_F(PopupManagerTest, TheOverlaysFoldAwayBeforeTheStackIsCoveredAndNotForARefusedPopup) {
    std::vector<std::string> order;
    PopupManager::setOverlayDismisser([&] { order.push_back("overlays"); });
    bool kept = false;
    ProbePopup* first = show(10, false, &kept);
    ASSERT_TRUE(kept);
    EXPECT_EQ(order, (std::vector<std::string>{"overlays"}));
    show(10, false, &kept);
    EXPECT_FALSE(kept);
    EXPECT_EQ(order.size(), 1u) << "a refused popup changes nothing";
    // Shown over the first: the overlays go before the first hears it is covered.
    PopupManager::setOverlayDismisser([&] { order.push_back(first->covered == 0 ? "overlays" : "late"); });
    show(11, false, &kept);
    EXPECT_EQ(order, (std::vector<std::string>{"overlays", "overlays"}));
    PopupManager::setOverlayDismisser(nullptr);
    show(12, false, &kept);
    EXPECT_TRUE(kept) << "nothing installed: nothing to fold";
}

TEST_F(PopupManagerTest, KindTwoGoesAboveEveryOtherPopupAndFullScreenHidesThoseBelow) {
    ProbePopup* a = show(5);
    ProbePopup* top = show(2);
    EXPECT_EQ(top->getParent(), &manager->layer(3));
    EXPECT_EQ(a->getParent(), &manager->layer(2));
    auto full = std::make_unique<ProbePopup>(7);
    full->setFullScreen(true);
    ASSERT_TRUE(manager->showPopup(std::move(full)));
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(top->isVisible());
    EXPECT_TRUE(manager->getTopPopup()->isVisible());
    manager->getTopPopup()->close();
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->uncovered, 1);
    // On top again, it is the last child of its own layer, still above every other popup.
    EXPECT_EQ(top->getParent(), &manager->layer(3));
    EXPECT_EQ(manager->layer(3).getChildIndex(top), manager->layer(3).getNumChildren() - 1);
    EXPECT_EQ(a->getParent(), &manager->layer(2));
}

TEST_F(PopupManagerTest, APartAPopupHidItselfStaysHiddenWhileThePopupIsShownCoveredAndUncovered) {
    auto made = std::make_unique<ProbePopup>(5);
    made->body().setVisible(false); // the popup does not use this part
    ProbePopup* a = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->body().isVisible());
    auto full = std::make_unique<ProbePopup>(7);
    full->setFullScreen(true);
    ASSERT_TRUE(manager->showPopup(std::move(full)));
    EXPECT_FALSE(a->isVisible());
    manager->getTopPopup()->close();
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->body().isVisible());
}

TEST_F(PopupManagerTest, APopupDestroyedDuringItsOwnUpdateIsDeletedAfterIt) {
    ProbePopup* bottom = show(1);
    ProbePopup* doomed = show(3);
    doomed->destroyOnUpdate = true;
    frame();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(manager->getPopupCount(), 1);
    EXPECT_EQ(manager->getTopPopup(), bottom);
    EXPECT_EQ(bottom->updates, 1);
    EXPECT_EQ(changes.seen.back(), std::make_pair(3, 1));
    // It left the stack before the popup below ran its update: that one was already uncovered.
    EXPECT_EQ(bottom->uncoveredWhenUpdated, 1);
}

TEST_F(PopupManagerTest, ATapOnTheShadeClosesOnlyTheTopPopup) {
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    std::vector<std::string> sounds;
    GameButton::setSoundHook([&](const String& s) { sounds.emplace_back(s.c_str()); });
    ProbePopup* below = show(1);
    ProbePopup* top = show(2);
    frame();
    ASSERT_TRUE(manager->shade()->isVisible());
    // A tap on the popup itself closes nothing.
    touches.touchBegan(1, 200, 150);
    touches.touchEnded(1, 200, 150);
    EXPECT_EQ(top->getAnimationState(), Panel::kOpening);
    // A tap far outside it lands on the shade.
    touches.touchBegan(1, 5, 5);
    touches.touchEnded(1, 5, 5);
    EXPECT_EQ(top->getAnimationState(), Panel::kClosing);
    EXPECT_LT(below->getAnimationState(), Panel::kClosing);
    // The shade's tap sounds as a popup's button does, once.
    EXPECT_EQ(sounds, std::vector<std::string>{Panel::popupButtonSound().c_str()});
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(manager->getTopPopup(), below);
    // A popup that keeps the shade closed stays, and the tap makes no sound.
    below->shadeCloses = false;
    EXPECT_FALSE(manager->closeTopPopupFromShade());
    EXPECT_EQ(sounds.size(), 1u);
    touches.removeReceiver(&stage);
    GameButton::setSoundHook(nullptr);
}

// A tap beside the top popup, on the shade or on the popup's own backing, does exactly one thing: a popup
// that keeps outside taps hears it; else the backdrop's listener runs, else a shown text bubble closes,
// else the popup closes with the popup button sound.
TEST_F(PopupManagerTest, ABackdropTapDoesOneThingInOrderOfPreference) {
    struct Case {
        const char* what;
        bool backing;
        bool topCloses;
        bool listener;
        bool bubble;
        int outsideTaps, listened;
        bool bubbleClosing, popupClosing, sound;
    };
    const Case cases[] = {
        {"a popup that keeps outside taps hears it", false, false, true, true, 1, 0, false, false, false},
        {"the shade's listener before all else", false, true, true, true, 0, 1, false, false, false},
        {"the text bubble closes first", false, true, false, true, 0, 0, true, false, false},
        {"then the popup closes", false, true, false, false, 0, 0, false, true, true},
        {"the backing of a popup is a backdrop too", true, true, false, false, 0, 0, false, true, true},
        {"the backing's popup may keep the tap", true, false, false, false, 1, 0, false, false, false},
    };
    for (const Case& c : cases) {
        TouchDispatcher touches;
        touches.addReceiver(&stage);
        std::vector<std::string> sounds;
        GameButton::setSoundHook([&](const String& s) { sounds.emplace_back(s.c_str()); });
        struct Outside : ProbePopup {
            using ProbePopup::ProbePopup;
            void onOutsideTap() override { ++taps; }
            int taps = 0;
        };
        auto owned = std::make_unique<Outside>(3);
        Outside* popup = owned.get();
        popup->shadeCloses = c.topCloses;
        popup->modal = !c.backing;
        ASSERT_TRUE(manager->showPopup(std::move(owned), true, false, c.backing)) << c.what;
        int listened = 0;
        if (c.listener) {
            manager->setShadeTapListener([&] { ++listened; });
        }
        TransientPopup* bubble = c.bubble ? manager->showTransientPopup(std::make_unique<TextBubble>(7)) : nullptr;
        frame();
        ASSERT_EQ(manager->shade()->isVisible(), !c.backing) << c.what;
        touches.touchBegan(1, 5, 5);
        touches.touchEnded(1, 5, 5);
        EXPECT_EQ(popup->taps, c.outsideTaps) << c.what;
        EXPECT_EQ(listened, c.listened) << c.what;
        if (bubble != nullptr) {
            EXPECT_EQ(bubble->isClosing(), c.bubbleClosing) << c.what;
        }
        EXPECT_EQ(popup->isClosing(), c.popupClosing) << c.what;
        EXPECT_EQ(sounds.size(), c.sound ? 1u : 0u) << c.what;
        manager->setShadeTapListener(nullptr);
        GameButton::setSoundHook(nullptr);
        touches.removeReceiver(&stage);
        manager->closeAll();
        for (int i = 0; i < 30; ++i) {
            frame();
        }
        ASSERT_EQ(manager->getPopupCount(), 0) << c.what;
    }
}

// A backdrop listener that replaces itself while it runs finishes with its own state alive: the one that
// runs is a copy of the stored listener, which the replacement destroys.
namespace {
int liveGuards = 0;
struct Guard {
    Guard() { ++liveGuards; }
    Guard(const Guard&) { ++liveGuards; }
    ~Guard() { --liveGuards; }
};
} // namespace

TEST_F(PopupManagerTest, ABackdropListenerThatReplacesItselfRunsToItsEnd) {
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    ASSERT_TRUE(manager->showPopup(std::make_unique<ProbePopup>(3), true, false, false));
    frame();
    static PopupManager* shownBy = nullptr;
    static std::vector<int> guardsSeen;
    shownBy = manager;
    guardsSeen.clear();
    liveGuards = 0;
    {
        Guard guard;
        // The body reads no capture after the replacement: only the guard's life is looked at.
        manager->setShadeTapListener([guard] {
            shownBy->setShadeTapListener([] { guardsSeen.push_back(-1); });
            guardsSeen.push_back(liveGuards);
        });
    }
    ASSERT_EQ(liveGuards, 1) << "the stored listener holds one guard";
    touches.touchBegan(1, 5, 5);
    touches.touchEnded(1, 5, 5);
    ASSERT_EQ(guardsSeen.size(), 1u);
    EXPECT_GE(guardsSeen[0], 1) << "the running listener was destroyed under itself";
    EXPECT_EQ(liveGuards, 0) << "the replaced listener is gone after the tap";
    touches.touchBegan(1, 5, 5);
    touches.touchEnded(1, 5, 5);
    EXPECT_EQ(guardsSeen, (std::vector<int>{guardsSeen[0], -1})) << "the next tap runs the replacement";
    manager->setShadeTapListener(nullptr);
    touches.removeReceiver(&stage);
}

// A popup that may not close now stays through every close the player asks for: the shade, its close
// button (and the back button that presses it); a close-only button bound to it still closes it.
TEST_F(PopupManagerTest, APopupThatMayNotCloseStaysThroughThePlayersClosesButGoesByItsCloseOnlyButton) {
    std::vector<std::string> sounds;
    GameButton::setSoundHook([&](const String& s) { sounds.emplace_back(s.c_str()); });
    ProbePopup* popup = show(1);
    frame();
    popup->closable = false;
    Button* close = popup->addCloseButton(std::make_unique<Button>());
    ASSERT_NE(close, nullptr);
    auto closeOnly = std::make_unique<PopupButtonAction>();
    closeOnly->popup = popup;
    closeOnly->closeOnly = true;

    // The shade takes the tap as it does for any popup, with its sound; the popup itself refuses to go.
    EXPECT_TRUE(manager->closeTopPopupFromShade());
    EXPECT_EQ(sounds, std::vector<std::string>{Panel::popupButtonSound().c_str()});
    popup->onButtonPressed(*close);
    popup->onBackButton(*close);
    popup->closeViaCloseButton();
    EXPECT_LT(popup->getAnimationState(), Panel::kClosing);
    EXPECT_EQ(manager->getTopPopup(), popup);

    // A close-only binding is the popup's own button: it closes what the player's closes could not.
    closeOnly->invoke();
    EXPECT_EQ(popup->getAnimationState(), Panel::kClosing);
    GameButton::setSoundHook(nullptr);
}

TEST_F(PopupManagerTest, ShadeHidesWhenTheStackEmpties) {
    ProbePopup* only = show(1);
    EXPECT_FALSE(manager->shade()->isVisible()) << "the frame shows it";
    frame();
    EXPECT_TRUE(manager->shade()->isVisible());
    only->close();
    frame();
    EXPECT_TRUE(manager->shade()->isVisible()) << "a closing popup still asks for it";
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(manager->getPopupCount(), 0);
    EXPECT_FALSE(manager->shade()->isVisible());
    EXPECT_EQ(changes.seen.back(), std::make_pair(1, -1));
}

TEST_F(PopupManagerTest, DestroyingTheManagerDeletesItsOpenPopups) {
    show(1);
    show(2);
    show(3);
    PopupManager::destroyInstance();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(PopupManager::findInstance(), nullptr);
    manager = ql::test::testPopupManager(); // made again on the next use
    EXPECT_NE(manager, nullptr);
}

TEST_F(PopupManagerTest, FloatingTextsUseSixSlotsAndReuseTheOneWithTheSameText) {
    const int errors = getErrorCount();
    for (int i = 0; i < 7; ++i) {
        manager->showFloatingText(String::format("text %d", i));
    }
    EXPECT_EQ(manager->liveFloatingTexts(), 6);
    EXPECT_EQ(getErrorCount(), errors + 1); // the seventh found no free slot: dropped and reported
    EXPECT_EQ(manager->floatingSlot(5).clip->getText().view(), "text 5");
    // The same text again restarts its slot, even with all six up.
    frame(0.5f);
    manager->showFloatingText("text 3");
    EXPECT_EQ(manager->liveFloatingTexts(), 6);
    EXPECT_FLOAT_EQ(manager->floatingSlot(3).clip->time(), 0.0f);
    // The others finish and free their slots; the restarted one plays on.
    frame(0.8f);
    EXPECT_EQ(manager->liveFloatingTexts(), 1);
    ASSERT_NE(manager->floatingSlot(3).clip, nullptr);
    frame(0.5f);
    EXPECT_EQ(manager->liveFloatingTexts(), 0);
}

TEST_F(PopupManagerTest, ADelayedFloatingTextWaitsHidden) {
    manager->showFloatingText("later", PopupManager::kWhite, 0.5f);
    const FloatingTextSlot& slot = manager->floatingSlot(0);
    ASSERT_NE(slot.clip, nullptr);
    EXPECT_FALSE(slot.clip->isVisible());
    frame(0.3f);
    EXPECT_FALSE(slot.clip->isVisible());
    frame(0.2f); // the remaining delay reaches 0
    EXPECT_TRUE(slot.clip->isVisible());
    EXPECT_TRUE(slot.clip->isPlaying());
}

TEST(NoticeTextPopupTest, TheNoticeKindClosesOnBackAndHidesTheHomesElements) {
    const struct {
        int kind;
        bool closesOnBack;
        bool homeElementsShown;
    } cases[] = {{TextPopup::kNoticeKind, true, false}, {16, false, true}, {8, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TextPopup popup(c.kind, String("notice")); // no close button
        Button back;
        popup.onBackButton(back);
        EXPECT_EQ(popup.isClosing() || popup.isClosed(), c.closesOnBack);
        EXPECT_EQ(popup.keepsHomeElementsVisible(), c.homeElementsShown);
    }
}

// A text popup draws a backing with its text in the middle of the usable screen, shown centred as most
// callers show it or left at the origin as some do, and there again after its open animation.
TEST_F(PopupManagerTest, ATextPopupShowsItsTextInTheMiddleOfTheScreenHoweverItIsShown) {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    for (const bool centred : {true, false}) {
        SCOPED_TRACE(centred);
        std::unique_ptr<Popup> made = createTextPopup(52, String("Event offer"));
        Popup* popup = made.get();
        ASSERT_TRUE(manager->showPopup(std::move(made), centred));
        ASSERT_NE(popup->getClip(), nullptr);
        const TextField* message = findPopupField(*popup, "message");
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message->getText().c_str(), "Event offer");
        for (int i = 0; i < 40; ++i) {
            frame(); // through the opening zoom
            if (i == 0 || i == 39) {
                float x = 0, y = 0;
                ASSERT_TRUE(DisplayObject::localToLocal(*popup->getClip(), *manager, 0, 0, x, y));
                EXPECT_NEAR(x, std::floor(width * 0.5f), 0.5f) << i;
                EXPECT_NEAR(y, std::floor(height * 0.5f), 0.5f) << i;
            }
        }
        const QuadRect box = popup->getClip()->getBoundsIn(manager);
        EXPECT_GT(box.right - box.left, 300.0f); // the backing is drawn
        manager->closeAll();
        frame();
    }
}

// The sweep that closes every open popup: each open popup is asked once, bottom to top; one already
// closing is left alone.
class SweepProbe final : public ProbePopup {
public:
    SweepProbe(int kind, std::vector<int>& order) : ProbePopup(kind), order_(order) {}
    void close() override {
        order_.push_back(getKind());
        ProbePopup::close();
    }

private:
    std::vector<int>& order_;
};

TEST_F(PopupManagerTest, TheSweepClosesEachOpenPopupOnce) {
    std::vector<int> order;
    std::vector<SweepProbe*> shown;
    for (int kind : {80, 81, 82}) {
        auto popup = std::make_unique<SweepProbe>(kind, order);
        shown.push_back(popup.get());
        ASSERT_TRUE(manager->showPopup(std::move(popup), true, true));
    }
    shown[1]->close(); // closing already
    order.clear();
    manager->closeAll();
    EXPECT_EQ(order, (std::vector<int>{80, 82}));
    for (SweepProbe* popup : shown) {
        EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    }
}

// A popup whose close opens the next step: the sweep takes the count of open popups as it starts, so the
// popup a close opens stays open.
class OpensOnClose final : public ProbePopup {
public:
    OpensOnClose(int kind, std::vector<int>& order) : ProbePopup(kind), order_(order) {}
    void close() override {
        order_.push_back(getKind());
        ProbePopup::close();
        auto next = std::make_unique<SweepProbe>(getKind() + 10, order_);
        opened = next.get();
        getPopupManager()->showPopup(std::move(next), true, true);
    }
    SweepProbe* opened = nullptr;

private:
    std::vector<int>& order_;
};

TEST_F(PopupManagerTest, APopupThatACloseOpensOutlivesTheSweep) {
    std::vector<int> order;
    auto lower = std::make_unique<OpensOnClose>(83, order);
    OpensOnClose* opener = lower.get();
    ASSERT_TRUE(manager->showPopup(std::move(lower), true, true));
    ASSERT_TRUE(manager->showPopup(std::make_unique<SweepProbe>(84, order), true, true));
    manager->closeAll();
    EXPECT_EQ(order, (std::vector<int>{83, 84}));
    ASSERT_NE(opener->opened, nullptr);
    EXPECT_FALSE(opener->opened->isClosing() || opener->opened->isClosed());
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    ASSERT_EQ(manager->getPopupCount(), 1);
    EXPECT_EQ(manager->getTopPopup()->getKind(), 93);
    EXPECT_EQ(order, (std::vector<int>{83, 84}));
}

// A popup taken off the stack is handed back undeleted: the full-screen one no longer hides the popup
// below, the listeners hear its kind with the new top's, and a later frame does not touch it.
TEST_F(PopupManagerTest, ARemovedPopupIsHandedBackAndUncoversThePopupBelow) {
    auto open = [this](int kind, bool fullScreen) {
        auto popup = std::make_unique<ProbePopup>(kind, &deleted);
        popup->setFullScreen(fullScreen);
        ProbePopup* raw = popup.get();
        EXPECT_TRUE(manager->showPopup(std::move(popup), true));
        return raw;
    };
    ProbePopup* lower = open(60, false);
    ProbePopup* full = open(61, true);
    ProbePopup* top = open(62, true);
    for (int i = 0; i < 60; ++i) {
        frame(); // through the opening zooms
    }
    ASSERT_FALSE(lower->isVisible());
    ASSERT_FALSE(full->isVisible());
    changes.seen.clear();
    std::unique_ptr<Popup> taken = manager->removePopup(top);
    ASSERT_EQ(taken.get(), top);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(taken->getParent(), nullptr);
    EXPECT_EQ(changes.seen, (std::vector<std::pair<int, int>>{{62, 61}}));
    EXPECT_TRUE(full->isVisible());
    EXPECT_FALSE(lower->isVisible()); // still under the full-screen one
    EXPECT_EQ(full->uncovered, 1);
    EXPECT_EQ(manager->removePopup(top), nullptr) << "no longer on the stack";
    EXPECT_EQ(manager->removePopup(nullptr), nullptr);
    std::unique_ptr<Popup> second = manager->removePopup(full);
    EXPECT_TRUE(lower->isVisible());
    frame();
    EXPECT_EQ(manager->getPopupCount(), 1);
    EXPECT_EQ(deleted, 0);
}

// When the top popup closes, the popup now standing on top is drawn above the other popups and takes the
// home bar when it asks for it.
TEST_F(PopupManagerTest, ThePopupLeftOnTopIsDrawnAboveTheOthersAndTakesTheHomeBar) {
    std::vector<bool> lifts;
    PopupManager::setHomeBarMover([&lifts](bool lift) { lifts.push_back(lift); });
    auto open = [this](int kind, bool fullScreen) {
        auto popup = std::make_unique<ProbePopup>(kind, &deleted);
        popup->setFullScreen(fullScreen);
        ProbePopup* raw = popup.get();
        EXPECT_TRUE(manager->showPopup(std::move(popup), true));
        return raw;
    };
    ProbePopup* lower = open(63, true); // full screen: it lifts the home bar
    ProbePopup* top = open(64, false);
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    Sprite& layer = manager->layer(2);
    ASSERT_LT(layer.getChildIndex(lower), layer.getChildIndex(top));
    lifts.clear();
    top->setAnimationState(4);
    EXPECT_GT(layer.getChildIndex(lower), layer.getChildIndex(top));
    EXPECT_EQ(lifts, (std::vector<bool>{true}));
    frame();
    EXPECT_EQ(manager->getTopPopup(), lower);
    PopupManager::setHomeBarMover(nullptr);
}

// An object moved into another container keeps where it stands on the stage, appended or at the index.
TEST_F(PopupManagerTest, AnAttachedObjectKeepsItsStagePosition) {
    Sprite from;
    Sprite into;
    Sprite first;
    Sprite moved;
    from.setPosition(30.0f, 40.0f);
    into.setPosition(100.0f, 10.0f);
    moved.setPosition(5.0f, 6.0f);
    manager->layer(4).addChild(&from);
    manager->layer(5).addChild(&into);
    from.addChild(&moved);
    into.addChild(&first);
    float beforeX = 0, beforeY = 0;
    moved.localToGlobal(0.0f, 0.0f, beforeX, beforeY);
    ASSERT_TRUE(manager->attachKeepingPosition(&moved, into, 0));
    EXPECT_EQ(moved.getParent(), &into);
    EXPECT_EQ(into.getChildIndex(&moved), 0);
    float afterX = 0, afterY = 0;
    moved.localToGlobal(0.0f, 0.0f, afterX, afterY);
    EXPECT_FLOAT_EQ(afterX, beforeX);
    EXPECT_FLOAT_EQ(afterY, beforeY);
    EXPECT_FLOAT_EQ(moved.getX(), 30.0f + 5.0f - 100.0f);
    ASSERT_TRUE(manager->attachKeepingPosition(&moved, from));
    EXPECT_EQ(from.getChildIndex(&moved), from.getNumChildren() - 1);
    EXPECT_FLOAT_EQ(moved.getX(), 5.0f);
    EXPECT_FALSE(manager->attachKeepingPosition(nullptr, from));
    from.removeAllChildren();
    into.removeAllChildren();
    from.removeFromParent();
    into.removeFromParent();
}

// The replacement takes the old popup's stack entry, its position rounded down and its child index in the
// layer of its kind (popups of kind 2 stand in their own layer); nobody is told. Without a replacement the
// old popup leaves as by removePopup.
TEST_F(PopupManagerTest, AReplacementTakesTheOldPopupsPlace) {
    struct Case {
        int kind;
        int layer;
    };
    for (const Case c : {Case{2, 3}, Case{70, 2}}) {
        ProbePopup* old = show(c.kind, true);
        ASSERT_NE(old, nullptr);
        ProbePopup* above = show(c.kind, true);
        ASSERT_NE(above, nullptr);
        old->setPosition(10.7f, 20.2f);
        const int index = manager->layer(c.layer).getChildIndex(old);
        ASSERT_GE(index, 0);
        changes.seen.clear();
        auto replacement = std::make_unique<ProbePopup>(c.kind, &deleted);
        ProbePopup* fresh = replacement.get();
        std::unique_ptr<Popup> taken = manager->replacePopup(old, std::move(replacement));
        ASSERT_EQ(taken.get(), old) << c.kind;
        EXPECT_EQ(taken->getParent(), nullptr);
        EXPECT_EQ(manager->getPopupAt(manager->getPopupCount() - 2), fresh);
        EXPECT_EQ(manager->layer(c.layer).getChildIndex(fresh), index) << c.kind;
        EXPECT_EQ(fresh->getX(), 10.0f);
        EXPECT_EQ(fresh->getY(), 20.0f);
        EXPECT_TRUE(changes.seen.empty());
        // Without a replacement the listeners are told while the old one still stands.
        struct StackWatch : IPopupListener {
            PopupManager* manager = nullptr;
            int countWhenTold = -1;
            void onPopupStackChanged(int, int) override { countWhenTold = manager->getPopupCount(); }
        } watch;
        watch.manager = manager;
        manager->addListener(&watch);
        const int before = manager->getPopupCount();
        std::unique_ptr<Popup> gone = manager->replacePopup(above, nullptr);
        manager->removeListener(&watch);
        EXPECT_EQ(gone.get(), above);
        EXPECT_EQ(watch.countWhenTold, before);
        EXPECT_EQ(changes.seen, (std::vector<std::pair<int, int>>{{c.kind, c.kind}}));
        EXPECT_EQ(manager->getTopPopup(), fresh);
        int dropped = 0;
        EXPECT_EQ(manager->replacePopup(above, std::make_unique<ProbePopup>(71, &dropped)), nullptr);
        EXPECT_EQ(dropped, 1) << "a replacement for a popup not on the stack is deleted";
        manager->closeAll();
        for (int i = 0; i < 60; ++i) {
            frame();
        }
        ASSERT_EQ(manager->getPopupCount(), 0);
    }
}

// A popup whose close has ended leaves the stack in the frame's update: the listeners hear its kind and the
// new top's while it still lives, and only then is it deleted.
TEST_F(PopupManagerTest, AClosedPopupIsDeletedAfterTheListenersHeardOfIt) {
    int deleted = 0;
    ASSERT_TRUE(manager->showPopup(std::make_unique<ProbePopup>(72)));
    auto made = std::make_unique<ProbePopup>(73, &deleted);
    Popup* top = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    struct DeletionWatch : IPopupListener {
        const int* deleted = nullptr;
        std::vector<std::pair<int, int>> heard;
        int deletedWhenTold = -1;
        void onPopupStackChanged(int previous, int topKind) override {
            heard.emplace_back(previous, topKind);
            deletedWhenTold = *deleted;
        }
    } watch;
    watch.deleted = &deleted;
    manager->addListener(&watch);
    top->close();
    for (int i = 0; i < 60 && deleted == 0; ++i) {
        frame();
    }
    manager->removeListener(&watch);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(watch.heard, (std::vector<std::pair<int, int>>{{73, 72}}));
    EXPECT_EQ(watch.deletedWhenTold, 0);
    manager->closeAll();
    for (int i = 0; i < 60; ++i) {
        frame();
    }
}

TEST(PopupKindRegistryTest, KindsAndNamesAreUnique) {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    auto make = [](int kind) { return createTextPopup(kind, "hello"); };
    ASSERT_TRUE(registry.registerKind<TextPopup>(901, "test.notice", make));
    EXPECT_FALSE(registry.registerKind<TextPopup>(901, "test.other", make));
    EXPECT_FALSE(registry.registerKind<TextPopup>(902, "test.notice", make));
    EXPECT_FALSE(registry.registerKind<TextPopup>(903, "", make));
    EXPECT_EQ(registry.findKind("test.notice"), 901);
    std::unique_ptr<Popup> popup = registry.create(901);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getKind(), 901);
    EXPECT_EQ(registry.create(904), nullptr);
    registry.unregisterKind(901);
}

TEST(PanelListTest, APanelDestroyedDuringItsUpdateIsDeletedAfterwards) {
    struct SelfEnding : Panel {
        int* deleted;
        explicit SelfEnding(int* d) : deleted(d) {}
        ~SelfEnding() override { ++*deleted; }
        void update(float dt) override {
            Panel::update(dt);
            requestDestroy();
            EXPECT_TRUE(isUpdating()); // still alive here
        }
    };
    int deleted = 0;
    PanelList list;
    list.add(std::make_unique<SelfEnding>(&deleted));
    list.update(0.016f);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(list.size(), 0);
}

TEST(PanelTest, OpensWithAPopAndClosesAfterItsAnimation) {
    Panel panel;
    panel.setAnimatesClose(true);
    panel.runUpdate(0.5f); // the first frame starts the pop at its time 0
    EXPECT_EQ(panel.getAnimationState(), Panel::kOpening);
    EXPECT_FLOAT_EQ(panel.getOpenScale(), 1.0f);
    panel.runUpdate(0.06f);
    EXPECT_EQ(panel.getAnimationState(), Panel::kOpening);
    EXPECT_NEAR(panel.getOpenScale(), 1.01875f, 1e-6f); // a quarter period: 2.5 % x 0.75
    panel.runUpdate(0.2f);
    EXPECT_EQ(panel.getAnimationState(), Panel::kOpen);
    EXPECT_FLOAT_EQ(panel.getOpenScale(), 1.0f);
    panel.close();
    EXPECT_FALSE(panel.runUpdate(0.1f));
    EXPECT_TRUE(panel.runUpdate(0.15f));
    EXPECT_EQ(panel.getAnimationState(), Panel::kClosed);
}

} // namespace
} // namespace ql::test

#include "ui/PopupKinds.h"

namespace ql::test {
namespace {

TEST_F(PopupManagerTest, TheEngineKindsAreRegisteredOnceAndShownByKind) {
    registerStandardPopupKinds();
    registerStandardPopupKinds(); // again: nothing, nothing reported
    EXPECT_EQ(PopupKindRegistry::instance().findKind("quit_question"), kQuitQuestionPopupKind);
    EXPECT_TRUE(showPopupOfKind(kQuitQuestionPopupKind));
    EXPECT_FALSE(showPopupOfKind(kQuitQuestionPopupKind)); // one is open
    EXPECT_EQ(errorsDuring([] { EXPECT_FALSE(showPopupOfKind(kConnectionPopupKind)); }), 1); // shared: by name
    EXPECT_TRUE(showPopupNamed("connection"));
    EXPECT_EQ(manager->getPopupCount(), 2);
    // The entry popups and the gallery come from the shared popup parts.
    EXPECT_EQ(PopupKindRegistry::instance().findKind("name_entry"), Popup::kDefaultKind);
    EXPECT_TRUE(showPopupOfKind(entry_popups::kCodeRedeemKind)); // the engine's own kind: by kind
    EXPECT_TRUE(showPopupOfKind(PopupKindRegistry::instance().findKind("gallery")));
    EXPECT_EQ(manager->getPopupCount(), 4);
    EXPECT_FALSE(manager->getPopupAt(2)->isVisible()); // under the full-screen gallery
}

} // namespace
} // namespace ql::test

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"

namespace ql::test {
namespace {

TEST(PanelAdoptTest, AGameButtonTakesTheChildsPlaceAndAMissingChildStopsIt) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 20, 10, 255, 255, 255, 255}});
    w.addTimeline(2, {{1, "face"}});
    w.addTimeline(3, {{2, "ok_btn"}});
    w.addExport("panel", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("panel");
    ASSERT_NE(clip, nullptr);
    DisplayObject* child = clip->getChildByName("ok_btn");
    ASSERT_NE(child, nullptr);
    child->setPosition(30, 40);
    ColorTransform tint;
    tint.multiplyRed = 100;
    child->setColorTransform(tint);
    Panel panel;
    GameButton* button = panel.adoptGameButton(*clip, "ok_btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(clip->getChildByName("ok_btn"), button);
    EXPECT_EQ(child->getColorTransform().multiplyRed, 100); // left as it was
    EXPECT_TRUE(button->getName().isEmpty());              // the child's name stays with the clip's slot
    EXPECT_FLOAT_EQ(button->getX(), 30.0f);
    EXPECT_EQ(button->target(), child);
    EXPECT_FLOAT_EQ(child->getX(), 0.0f);
    EXPECT_EQ(panel.adoptedButtons().size(), 1u);
    EXPECT_EQ(panel.adoptGameButton(*clip, "missing"), nullptr);
    EXPECT_EQ(panel.adoptedButtons().size(), 1u);
}

// A paged popup that records its page refreshes, a popup with a switchable mode, and a popup that counts
// its refreshes.
class PagedProbe final : public ProbePopup, public IPagedPopup {
public:
    using ProbePopup::ProbePopup;
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IPagedPopup::kPopupInterface ? static_cast<IPagedPopup*>(this) : Popup::popupInterface(tag);
    }
    int pageCount() const override { return 3; }
    void refreshPage(int index, int reason) override { pages.emplace_back(index, reason); }
    std::vector<std::pair<int, int>> pages;
};
// A paged popup that takes pages.
class PageTakingProbe final : public ProbePopup, public IPagedPopup {
public:
    using ProbePopup::ProbePopup;
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &IPagedPopup::kPopupInterface ? static_cast<IPagedPopup*>(this) : Popup::popupInterface(tag);
    }
    int pageCount() const override { return static_cast<int>(pages.size()); }
    void refreshPage(int, int) override {}
    bool pushPage(std::unique_ptr<DisplayObject> page) override {
        pages.push_back(std::move(page));
        return true;
    }
    std::vector<std::unique_ptr<DisplayObject>> pages;
};
class ModeProbe final : public ProbePopup, public IPopupModeHolder {
public:
    QL_POPUP_OFFERS(IPopupModeHolder, ProbePopup)
    using ProbePopup::ProbePopup;
    void setPopupMode(int value) override { mode = value; }
    int mode = -1;
};
// A popup that keeps one part, made again on its refresh once it was handed over.
class CachedPartProbe final : public ProbePopup, public IPopupCachedPart {
public:
    QL_POPUP_OFFERS(IPopupCachedPart, ProbePopup)
    CachedPartProbe(int kind, bool* partDeleted) : ProbePopup(kind), partDeleted_(partDeleted) { refresh(); }
    std::unique_ptr<DisplayObject> releaseCachedPart() override { return std::move(part_); }
    void refresh() override {
        if (part_ == nullptr) {
            part_ = std::make_unique<Part>(partDeleted_);
            ++builds;
        }
    }
    bool holdsPart() const { return part_ != nullptr; }
    int builds = 0;

private:
    struct Part final : Sprite {
        explicit Part(bool* deleted) : deleted_(deleted) {}
        ~Part() override { *deleted_ = true; }
        bool* deleted_;
    };
    bool* partDeleted_;
    std::unique_ptr<DisplayObject> part_;
};
class RefreshProbe final : public ProbePopup {
public:
    using ProbePopup::ProbePopup;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

TEST_F(PopupManagerTest, OnePagedPopupAtATimeAndPagesGoOntoTheOpenOne) {
    EXPECT_FALSE(manager->pushPagedPopupPage(std::make_unique<Sprite>())); // none open
    // A popup of the kind that keeps no pages takes neither a page nor a step back.
    ProbePopup* plain = show(PopupManager::kPagedPopupKind);
    EXPECT_FALSE(manager->pushPagedPopupPage(std::make_unique<Sprite>()));
    EXPECT_FALSE(manager->closeTopPage());
    plain->close();
    auto first = std::make_unique<PageTakingProbe>(PopupManager::kPagedPopupKind, &deleted);
    PageTakingProbe* shownFirst = first.get();
    ASSERT_TRUE(manager->openPagedPopup(std::move(first)));
    EXPECT_TRUE(manager->pushPagedPopupPage(std::make_unique<Sprite>()));
    EXPECT_EQ(shownFirst->pageCount(), 1);
    // A second one closes the first before it shows: one paged popup is open, and pages go onto it.
    auto second = std::make_unique<PageTakingProbe>(PopupManager::kPagedPopupKind, &deleted);
    PageTakingProbe* shownSecond = second.get();
    ASSERT_TRUE(manager->openPagedPopup(std::move(second)));
    EXPECT_TRUE(shownFirst->isClosing());
    EXPECT_EQ(manager->findOpenPopupType4(), shownSecond);
    EXPECT_TRUE(manager->pushPagedPopupPage(std::make_unique<Sprite>()));
    EXPECT_EQ(shownSecond->pageCount(), 1);
    EXPECT_EQ(shownFirst->pageCount(), 1);
    // Not a paged popup, or not of the paged kind: refused, and the open one stays.
    EXPECT_FALSE(manager->openPagedPopup(std::make_unique<ProbePopup>(PopupManager::kPagedPopupKind)));
    EXPECT_FALSE(manager->openPagedPopup(std::make_unique<PageTakingProbe>(PopupManager::kCharacterPopupKind)));
    EXPECT_EQ(manager->findOpenPopupType4(), shownSecond);
    // A paged popup that takes no pages drops the page.
    shownSecond->close();
    ASSERT_TRUE(manager->openPagedPopup(std::make_unique<PagedProbe>(PopupManager::kPagedPopupKind)));
    EXPECT_FALSE(manager->pushPagedPopupPage(std::make_unique<Sprite>()));
}

TEST_F(PopupManagerTest, TheHomesLookupsFindOpenPopupsByKindAndSkipClosingOnes) {
    EXPECT_EQ(manager->findListPopupPair(), nullptr);
    ProbePopup* detail = show(PopupManager::kCharacterPopupKind);
    EXPECT_EQ(manager->findOpenPopupType27(), detail);
    EXPECT_EQ(manager->findListPopupPair(), nullptr); // the detail alone is no pair
    ProbePopup* list = show(PopupManager::kListPopupKind);
    EXPECT_EQ(manager->findOpenPopupType39(), list);
    EXPECT_EQ(manager->findListPopupPair(), detail);
    list->close();
    EXPECT_EQ(manager->findOpenPopupType39(), nullptr);
    EXPECT_EQ(manager->findListPopupPair(), nullptr);

    EXPECT_FALSE(manager->closePopupType4());
    auto paged = std::make_unique<PagedProbe>(PopupManager::kPagedPopupKind);
    PagedProbe* pages = paged.get();
    ASSERT_TRUE(manager->showPopup(std::move(paged)));
    EXPECT_EQ(manager->findOpenPopupType4(), pages);
    PopupManager::refreshPopupPages(manager->findOpenPopupType4(), 3);
    PopupManager::refreshPopupPages(detail, 1); // no pages: nothing
    PopupManager::refreshPopupPages(nullptr, 1);
    EXPECT_EQ(pages->pages, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_TRUE(manager->closePopupType4());
    EXPECT_EQ(manager->findOpenPopupType4(), nullptr);
}

// After a home reload the broadcast kinds' cached parts are deleted through the deleter callback; the
// popups make them again. A popup without such a part and a popup of another kind keep theirs.
TEST_F(PopupManagerTest, TheDeleterCallbackDeletesWhatTheBroadcastPopupsHandOver) {
    bool deleted6 = false;
    bool deleted141 = false;
    bool deletedOther = false;
    auto guide = std::make_unique<CachedPartProbe>(6, &deleted6);
    auto rows = std::make_unique<CachedPartProbe>(141, &deleted141);
    auto other = std::make_unique<CachedPartProbe>(5, &deletedOther);
    CachedPartProbe* guideRaw = guide.get();
    CachedPartProbe* rowsRaw = rows.get();
    CachedPartProbe* otherRaw = other.get();
    ASSERT_TRUE(manager->showPopup(std::move(guide), true, false));
    ASSERT_TRUE(manager->showPopup(std::move(rows), true, false));
    ASSERT_TRUE(manager->showPopup(std::move(other), true, false));
    show(113); // keeps no part

    std::vector<bool> handedOver;
    EXPECT_EQ(manager->callForPopupTypes([&](Popup& popup) { handedOver.push_back(deletePopupCachedPart(popup)); }), 3);
    EXPECT_EQ(handedOver, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(deleted6);
    EXPECT_TRUE(deleted141);
    EXPECT_FALSE(deletedOther);
    EXPECT_FALSE(guideRaw->holdsPart());
    EXPECT_FALSE(rowsRaw->holdsPart());
    EXPECT_TRUE(otherRaw->holdsPart());
    EXPECT_EQ(manager->callForPopupTypes([](Popup& popup) { EXPECT_FALSE(deletePopupCachedPart(popup)); }), 3)
        << "nothing is handed over twice";

    guideRaw->refresh();
    rowsRaw->refresh();
    EXPECT_TRUE(guideRaw->holdsPart());
    EXPECT_EQ(guideRaw->builds, 2);
    EXPECT_EQ(rowsRaw->builds, 2);
    EXPECT_EQ(otherRaw->builds, 1);
}

TEST_F(PopupManagerTest, BroadcastsReachKinds6And113And141InOrderAndKind99TakesModes0To2) {
    EXPECT_EQ(manager->callForPopupTypes([](Popup&) { FAIL(); }), 0);
    show(141);
    show(5);
    show(6);
    std::vector<int> kinds;
    EXPECT_EQ(manager->callForPopupTypes([&](Popup& popup) { kinds.push_back(popup.getKind()); }), 2);
    EXPECT_EQ(kinds, (std::vector<int>{6, 141}));

    EXPECT_EQ(manager->setPopupKind99Mode(1), nullptr);
    auto owned = std::make_unique<ModeProbe>(PopupManager::kModePopupKind);
    ModeProbe* probe = owned.get();
    ASSERT_TRUE(manager->showPopup(std::move(owned)));
    const struct {
        int value;
        int mode;
    } cases[] = {{1, 1}, {3, 1}, {-1, 1}, {0, 0}, {2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(manager->setPopupKind99Mode(c.value), probe);
        EXPECT_EQ(probe->mode, c.mode) << c.value;
    }
}

TEST_F(PopupManagerTest, RefreshingTheTopPopupDropsTheTransientOneAndRefreshesTheHome) {
    std::vector<int> homeRefreshes;
    PopupManager::setHomeRefresher([&](int reason) { homeRefreshes.push_back(reason); });
    auto owned = std::make_unique<RefreshProbe>(12);
    RefreshProbe* top = owned.get();
    ASSERT_TRUE(manager->showPopup(std::move(owned)));
    homeRefreshes.clear(); // the push told the home screen (reason 1)
    manager->showTransientPopup(std::make_unique<TransientPopup>(7, 1));
    ASSERT_NE(manager->getTransientPopup(), nullptr);
    manager->refreshTopPopup();
    EXPECT_EQ(manager->getTransientPopup(), nullptr);
    EXPECT_EQ(top->refreshes, 1);
    EXPECT_EQ(homeRefreshes, std::vector<int>{0});
    PopupManager::setHomeRefresher(nullptr);
    manager->refreshTopPopup();
    EXPECT_EQ(homeRefreshes.size(), 1u);
}

TEST_F(PopupManagerTest, ItemsFlyToTheHomesCounterOnlyWhenOneShows) {
    Shape counter;
    ShapeItem item;
    item.rect = {200, 10, 240, 30};
    counter.setItems({item});
    Sprite screen;
    screen.addChild(&counter);
    EXPECT_EQ(manager->addFlyingItemToHome(2, 3, 100, 100), 0); // no counter yet
    FlyingItem::setCounterFinder([&](int kind) -> DisplayObject* { return kind == 2 ? &counter : nullptr; });
    EXPECT_EQ(manager->addFlyingItemToHome(29, 3, 100, 100), 0);
    EXPECT_EQ(manager->addFlyingItemToHome(2, 0, 100, 100), 0);
    EXPECT_EQ(manager->addFlyingItemToHome(2, 3, 100, 100), 3);
    EXPECT_EQ(manager->addFlyingItemToHome(2, 1000, 100, 100), PopupManager::kMaxFlyingToHome);
    EXPECT_EQ(manager->getFlyingCount(2), 3 + PopupManager::kMaxFlyingToHome);
    EXPECT_EQ(manager->removeFlyingItems(0), 0);
    EXPECT_EQ(manager->removeFlyingItems(2), 3 + PopupManager::kMaxFlyingToHome);
    EXPECT_EQ(manager->flyingItemCount(), 0);
    FlyingItem::setCounterFinder(nullptr);
    screen.removeAllChildren();
}

TEST_F(PopupManagerTest, TheHomesFlyingItemsGoAndOthersKeepTheirOrder) {
    Shape counter;
    ShapeItem item;
    item.rect = {200, 10, 240, 30};
    counter.setItems({item});
    Sprite screen;
    screen.addChild(&counter);
    const QuadRect start{0, 0, 10, 10};
    for (int kind : {1, 4, 2, 5, 3, 1}) {
        ASSERT_NE(manager->addFlyingItemAt(start, kind, 1, false, &counter), nullptr) << kind;
    }
    EXPECT_EQ(manager->removeHomeFlyingItems(), 3);
    ASSERT_EQ(manager->flyingItemCount(), 3);
    EXPECT_EQ(manager->flyingItemAt(0)->getKind(), 1);
    EXPECT_EQ(manager->flyingItemAt(1)->getKind(), 5);
    EXPECT_EQ(manager->flyingItemAt(2)->getKind(), 1);
    EXPECT_EQ(manager->removeHomeFlyingItems(), 0); // none of those kinds left: unchanged
    EXPECT_EQ(manager->flyingItemCount(), 3);
    manager->removeFlyingItems(-1);
    screen.removeAllChildren();
}

TEST_F(PopupManagerTest, TheConnectionIndicatorShowsForThreeSecondsOrUntilHidden) {
    manager->showConnectionIndicator();
    EXPECT_TRUE(manager->isConnectionIndicatorVisible());
    manager->hideConnectionIndicator();
    EXPECT_FALSE(manager->isConnectionIndicatorVisible());
    manager->hideConnectionIndicator(); // hidden already: nothing more
    EXPECT_FALSE(manager->isConnectionIndicatorVisible());
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// One visibility rule after every change of the stack: a popup that stands (created or open) is hidden
// under a standing full-screen popup; a closing or closed popup stays drawn and hides nothing; the
// screen layer hides only under a standing full-screen top.
TEST_F(PopupManagerTest, EveryChangeOfTheStackKeepsTheOneVisibilityRule) {
    enum class Leave { kClosed, kDestroyed };
    struct Case {
        const char* name;
        bool aFull, bFull, bClosing, cFull;
        Leave how;
        bool aShown, bShown, screenShown;
    };
    const Case cases[] = {
        {"closing full-screen B over open full-screen A", true, true, true, false, Leave::kClosed, true, true, false},
        {"open full-screen B over A", false, true, false, false, Leave::kClosed, false, true, false},
        {"open B over full-screen A", true, false, false, false, Leave::kClosed, true, true, true},
        {"closing full-screen B over A", false, true, true, false, Leave::kClosed, true, true, true},
        {"destroyed full-screen C over A and B", false, false, false, true, Leave::kDestroyed, true, true, true},
        {"destroyed C over open full-screen B", false, true, false, false, Leave::kDestroyed, false, true, false},
    };
    Sprite screen;
    manager->setScreenLayer(&screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbePopup* popups[3] = {};
        const bool full[3] = {c.aFull, c.bFull, c.cFull};
        for (int i = 0; i < 3; ++i) {
            auto made = std::make_unique<ProbePopup>(40 + i, &deleted);
            made->setFullScreen(full[i]);
            popups[i] = made.get();
            ASSERT_TRUE(manager->showPopup(std::move(made)));
            popups[i]->setAnimationState(Panel::kOpen);
        }
        ProbePopup* a = popups[0];
        ProbePopup* b = popups[1];
        if (c.bClosing) {
            b->close(); // 0.22 s of closing: longer than the frame below
            ASSERT_TRUE(b->isClosing());
        }
        if (c.how == Leave::kClosed) {
            popups[2]->setAnimationState(Panel::kClosed);
        } else {
            popups[2]->destroyOnUpdate = true;
        }
        frame();
        ASSERT_EQ(manager->getPopupCount(), 2);
        EXPECT_EQ(a->isVisible(), c.aShown);
        EXPECT_EQ(b->isVisible(), c.bShown);
        EXPECT_EQ(screen.isVisible(), c.screenShown);
        manager->closeAll();
        for (int i = 0; i < 20; ++i) {
            frame();
        }
        ASSERT_EQ(manager->getPopupCount(), 0);
    }
    manager->setScreenLayer(nullptr);
}

// Showing and replacing follow the same rule: a new full-screen popup hides the standing popups below
// but not one that is closing; a plain replacement of a full-screen popup shows what it hid.
TEST_F(PopupManagerTest, ShowingAndReplacingFollowTheSameVisibilityRule) {
    Sprite screen;
    manager->setScreenLayer(&screen);
    ProbePopup* a = show(50);
    a->setAnimationState(Panel::kOpen);
    ProbePopup* leaving = show(51);
    leaving->setAnimationState(Panel::kOpen);
    leaving->close();
    auto made = std::make_unique<ProbePopup>(52, &deleted);
    made->setFullScreen(true);
    ProbePopup* full = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(leaving->isVisible()) << "closing: drawn until it is gone";
    EXPECT_FALSE(screen.isVisible());

    std::unique_ptr<Popup> old = manager->replacePopup(full, std::make_unique<ProbePopup>(53, &deleted));
    ASSERT_EQ(old.get(), full);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(screen.isVisible());
    manager->setScreenLayer(nullptr);
}

// The shade follows the frame: shown and taking touches while any popup on the stack (closing ones
// too) is modal, its input flag the top popup's outside-tap answer, hidden when disabled.
TEST_F(PopupManagerTest, TheShadeShowsWhileAnyPopupIsModalAndTakesItsInputFlagFromTheTop) {
    struct Case {
        const char* name;
        bool lowerModal, topModal, topCloses, topClosing, enabled;
        bool shown, inputOpen;
    };
    const Case cases[] = {
        {"modal top", false, true, true, false, true, true, true},
        {"no modal popup", false, false, true, false, true, false, true},
        {"modal popup under a loose top that keeps taps", true, false, false, false, true, true, false},
        {"closing modal top", false, true, false, true, true, true, false},
        {"disabled", true, true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setShadeEnabled(c.enabled);
        ProbePopup* lower = show(60);
        lower->modal = c.lowerModal;
        ProbePopup* top = show(61);
        top->modal = c.topModal;
        top->shadeCloses = c.topCloses;
        if (c.topClosing) {
            top->close();
        }
        frame();
        const Sprite* shade = manager->shade();
        EXPECT_EQ(shade->isVisible(), c.shown);
        EXPECT_EQ(shade->isInteractive(), c.shown);
        EXPECT_EQ(manager->shadeDims(), c.shown);
        EXPECT_FLOAT_EQ(shade->getAlpha(), 1.0f);
        if (c.enabled) {
            EXPECT_EQ(manager->shadeInputOpen(), c.inputOpen);
        }
        manager->closeAll();
        for (int i = 0; i < 20; ++i) {
            frame();
        }
        EXPECT_FALSE(shade->isVisible());
        EXPECT_FLOAT_EQ(manager->shadeShownTime(), 0.0f);
    }
    manager->setShadeEnabled(true);
}

// A showing starts by spreading the shade over the whole screen and 26 past each edge, centred on the
// usable screen (rounded down); it counts its shown time and keeps its size until it shows anew.
TEST_F(PopupManagerTest, TheShadeIsSizedWhenAShowingStartsAndCountsItsShownTime) {
    stage.setInsets(3.0f, 0.0f, 0.0f, 1.0f); // usable 397 x 299
    const Sprite* shade = manager->shade();
    ProbePopup* p = show(70);
    frame(0.25f);
    ASSERT_TRUE(shade->isVisible());
    EXPECT_FLOAT_EQ(shade->getX(), 198.0f);
    EXPECT_FLOAT_EQ(shade->getY(), 149.0f);
    const DisplayObject* clip = shade->getChildAt(0);
    EXPECT_FLOAT_EQ(clip->getScaleX(), 452.0f);
    EXPECT_FLOAT_EQ(clip->getScaleY(), 352.0f);
    EXPECT_FLOAT_EQ(manager->shadeShownTime(), 0.25f);
    // A touch anywhere on the screen lands on the shade, not on what lies under the popups.
    EXPECT_TRUE(const_cast<Sprite*>(shade)->hitTest(399.0f, 1.0f));
    EXPECT_TRUE(const_cast<Sprite*>(shade)->hitTest(1.0f, 299.0f));
    stage.setScale(2.0f); // the screen is now 200 x 150 units, usable 199 x 150
    frame(0.25f);
    EXPECT_FLOAT_EQ(clip->getScaleX(), 452.0f) << "sized once per showing";
    EXPECT_FLOAT_EQ(manager->shadeShownTime(), 0.5f);
    p->modal = false;
    frame();
    EXPECT_FALSE(shade->isVisible());
    EXPECT_FALSE(shade->isInteractive());
    EXPECT_FLOAT_EQ(manager->shadeShownTime(), 0.0f);
    p->modal = true;
    frame(0.25f);
    EXPECT_FLOAT_EQ(clip->getScaleX(), 252.0f);
    EXPECT_FLOAT_EQ(clip->getScaleY(), 202.0f);
    EXPECT_FLOAT_EQ(shade->getX(), 99.0f);
    EXPECT_FLOAT_EQ(shade->getY(), 75.0f);
}

// close: without a closing animation the panel is closed at once and the popups below show again; with
// one it closes 0.22 s later, a second call while closing changes nothing, and a closed panel closed again
// plays its closing once more.
TEST_F(PopupManagerTest, CloseGoesStraightToClosedOrAnimatesFromAnyStateButClosing) {
    struct Case {
        const char* name;
        bool animated;
        int state;
        float timer;
        int stateAfter;
        float timerAfter;
        bool closedLater; // closed after 0.22 s more
    };
    const Case cases[] = {
        {"plain, open", false, Panel::kOpen, 0.1f, Panel::kClosed, 0.0f, false},
        {"plain, closed", false, Panel::kClosed, 0.1f, Panel::kClosed, 0.0f, false},
        {"animated, open", true, Panel::kOpen, 0.1f, Panel::kClosing, 0.0f, true},
        {"animated, opening", true, Panel::kOpening, 0.1f, Panel::kClosing, 0.0f, true},
        {"animated, closing", true, Panel::kClosing, 0.1f, Panel::kClosing, 0.1f, false},
        {"animated, closed", true, Panel::kClosed, 0.1f, Panel::kClosing, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbePopup panel(90);
        panel.animated = c.animated;
        panel.setAnimationState(c.state);
        panel.setAnimationTime(c.timer);
        panel.close();
        EXPECT_EQ(panel.getAnimationState(), c.stateAfter);
        EXPECT_FLOAT_EQ(panel.getAnimationTime(), c.timerAfter);
        if (c.closedLater) {
            panel.update(0.2f);
            EXPECT_TRUE(panel.isClosing());
            panel.update(0.03f);
            EXPECT_TRUE(panel.isClosed());
        }
    }

    ProbePopup* below = show(91);
    auto made = std::make_unique<ProbePopup>(92, &deleted);
    made->setFullScreen(true);
    made->animated = false;
    ProbePopup* full = made.get();
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    ASSERT_FALSE(below->isVisible());
    full->close();
    EXPECT_TRUE(full->isClosed());
    EXPECT_TRUE(below->isVisible()) << "shown again before the next frame";
}

// A widget of the per-frame layer runs each frame after the popups; one that another takes out during
// the pass is not run, and children that are no widget are only drawn.
class FrameWidget : public ScalableWidget {
public:
    void update(float dt) override {
        ++updates;
        lastDt = dt;
        if (popup != nullptr) {
            popupUpdatesSeen = popup->updates;
        }
        if (takesOut != nullptr) {
            takesOut->removeFromParent();
        }
    }
    int updates = 0;
    float lastDt = 0.0f;
    int popupUpdatesSeen = -1;
    const ProbePopup* popup = nullptr;
    DisplayObject* takesOut = nullptr;
};

TEST_F(PopupManagerTest, ThePerFrameLayerRunsItsWidgetsEveryFrame) {
    FrameWidget first, second;
    Sprite plain;
    ProbePopup* p = show(80);
    first.popup = p;
    first.takesOut = &second;
    Sprite& layer = manager->frameLayer();
    layer.addChild(&plain);
    layer.addChild(&first);
    layer.addChild(&second);
    frame(0.5f);
    EXPECT_EQ(first.updates, 1);
    EXPECT_FLOAT_EQ(first.lastDt, 0.5f);
    EXPECT_EQ(first.popupUpdatesSeen, 1) << "after the popups";
    EXPECT_EQ(second.updates, 0) << "taken out before its turn";
    first.takesOut = nullptr;
    layer.addChild(&second);
    frame();
    EXPECT_EQ(first.updates, 2);
    EXPECT_EQ(second.updates, 1);
    layer.removeAllChildren();
}

} // namespace
} // namespace ql::test
