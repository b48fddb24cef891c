/*
 * Pins down how panels and popups open, stack, answer their buttons and close, by driving a
 * PopupManager, a Stage and a TouchDispatcher over a null render device. The fixture makes its
 * stage the main one, gets the manager and routes touches to the stage; show() hands a popup to
 * the manager, frame() steps the manager and then draws, and tap() sends a touch. Probe takes its
 * answers from fields the test sets and records the calls it gets. Closing changes a popup's state
 * at once, but the stack lets go of it in a later frame, so tests read their raw pointers before
 * calling frame(). Hooks set through static functions capture test locals, so the tests that set
 * one clear it before they end.
 */
#include <gtest/gtest.h>

#include "UiTestFont.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/GameData.h"
#include "render/device/null/NullContext.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// A popup whose answers a test sets; it records what the manager and its buttons tell it.
class Probe : public Popup {
public:
    // The square of 100 by 100 around the popup's origin gives it some content with real bounds.
    explicit Probe(int kind, bool fullScreen = false) : Popup(kind) {
        setFullScreen(fullScreen);
        ShapeItem item;
        item.rect = {-50, -50, 50, 50};
        body_.setItems({item});
        addChild(&body_);
    }
    // body_ is a member, so it is destroyed before the Popup base. Detaching it here means the
    // base destructor finds no child that is already gone.
    ~Probe() override { removeAllChildren(); }
    bool isModal() const override { return modal; }
    bool closesOnOutsideTap() const override { return outsideCloses; }
    bool animatesClose() const override { return slowClose; }
    void onOutsideTap() override { ++outsideTaps; }
    void onActionButton(Button*, int id) override { ids.push_back(id); }
    // The return value tells the caller whether the press is used up. hooked counts the presses
    // taken, so it stays 0 when the hook is offered a button and declines it.
    bool handleOwnButton(Button*) override {
        hooked += ownsButtons ? 1 : 0;
        return ownsButtons;
    }
    bool ownsButtons = false;
    int hooked = 0;
    // Records before calling the base, so "back" stands ahead of the "close" that the base call
    // can lead to.
    void onBackButton(Button& button) override {
        events.push_back("back");
        Popup::onBackButton(button);
    }
    // Records without calling the base or close(), so a test that finds the popup closed
    // afterwards knows the closing does not depend on this hook.
    void onCloseButton(Button&) override { events.push_back("close"); }

    // These fields can change while the popup is up: the overrides read them at each call, so a
    // new value counts from the next question the manager asks.
    bool modal = true;
    bool outsideCloses = true;
    bool slowClose = false;
    int outsideTaps = 0;
    std::vector<int> ids;
    std::vector<std::string> events;

private:
    Shape body_;
};

// Counts its sends; records them in a shared log.
struct Sendable : PopupSendable {
    // Not owned. It is followed in send() alone, so the log has to be alive whenever a press can
    // still send.
    std::vector<std::string>* log;
    std::string name;
    Sendable(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void send() override { log->push_back(name); }
};

// Builds a fresh stage and manager for each test, with the null context standing in for a graphics
// device.
class PopupRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main stage is set before the manager is fetched, and TearDown undoes the steps in
        // reverse, so the manager and its popups go while the stage is still installed.
        setMainStage(&stage);
        // The design screen is therefore 1024 by 576, and centring it leaves 100 units beyond each
        // edge. The 100s in the layout tests below come from this.
        stage.setViewport(1224, 776); // 200 wider, 200 taller than the design screen
        manager = ql::test::testPopupManager();
        touches.addReceiver(&stage);
    }
    void TearDown() override {
        touches.removeReceiver(&stage);
        // The manager is a shared instance. Destroying it here keeps leftover popups from reaching
        // the next test, where they could make a popup of the same kind be refused.
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // Returns null when the manager refuses the popup. Otherwise the result is a non-owning
    // pointer, taken before the move, that is good until the manager deletes the popup. force
    // skips the duplicate-kind check, and backing asks for a dimming sheet behind the popup.
    template <class T>
    T* show(std::unique_ptr<T> popup, bool force = false, bool backing = false) {
        T* raw = popup.get();
        return manager->showPopup(std::move(popup), true, force, backing) ? raw : nullptr;
    }
    // The manager runs first, so what is drawn already reflects popups it has just opened, moved
    // on or removed. Both steps get the same dt.
    void frame(float dt = 0.016f) {
        manager->update(dt);
        renderer.beginFrame(1224, 776);
        stage.drawFrame(renderer, 1224, 776, dt);
        renderer.endFrame();
    }
    // Press and release share one touch id and one point, with no frame between them, so whatever
    // the tap causes can be checked straight away.
    void tap(float x, float y) {
        touches.touchBegan(1, x, y);
        touches.touchEnded(1, x, y);
    }

    // Declared ahead of renderer, because members are initialised in declaration order and
    // renderer is built from device.
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    PopupManager* manager = nullptr;
    TouchDispatcher touches;
};

TEST(PanelQuestionsTest, DefaultsFollowFullScreen) {
    struct Case {
        bool fullScreen;
        bool animatesOpen, closesOnOutsideTap, liftsHomeBar, blocksHomeInput, allowsHomeNavigation;
    };
    // Full screen flips all five answers. Being modal and closing without animation do not depend
    // on it, which is why they are checked as constants in the loop.
    const Case cases[] = {
        {false, true, true, false, false, true},
        {true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        Panel panel;
        panel.setFullScreen(c.fullScreen);
        SCOPED_TRACE(c.fullScreen);
        EXPECT_EQ(panel.animatesOpen(), c.animatesOpen);
        EXPECT_EQ(panel.closesOnOutsideTap(), c.closesOnOutsideTap);
        EXPECT_EQ(panel.liftsHomeBar(), c.liftsHomeBar);
        EXPECT_EQ(panel.blocksHomeInput(), c.blocksHomeInput);
        EXPECT_EQ(panel.allowsHomeNavigation(), c.allowsHomeNavigation);
        EXPECT_TRUE(panel.isModal());
        EXPECT_FALSE(panel.animatesClose());
    }
    // Home elements: a panel hides kinds 3 to 6, a popup every kind.
    Panel panel;
    Popup popup;
    // The range 0 to 8 crosses both borders: kinds 2 and 7 are allowed by a panel, 3 and 6 are
    // not.
    for (int kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(panel.allowsHomeElement(kind), kind < 3 || kind > 6) << kind;
        EXPECT_FALSE(popup.allowsHomeElement(kind)) << kind;
    }
    EXPECT_EQ(popup.getPopupKind(), Popup::kDefaultKind);
}

TEST(PanelAnimationTest, PopTimingsAndClosing) {
    // A full-screen panel is open after its first frame, at scale 1.
    Panel full;
    full.setFullScreen(true);
    full.runUpdate(0.016f);
    EXPECT_EQ(full.getAnimationState(), Panel::kOpen);
    EXPECT_FLOAT_EQ(full.getScaleX(), 1.0f);

    // The pop: half a period in, the scale is back at 1; a frame past 0.24 s ends it.
    Panel panel;
    // This frame starts the pop and its 0.016 s is not counted. The next step therefore lands on
    // 0.12 s, half of the 0.24 s period; at 0.136 s the scale would miss 1 by more than the
    // tolerance.
    panel.runUpdate(0.016f);
    panel.runUpdate(0.12f);
    EXPECT_NEAR(panel.getScaleX(), 1.0f, 1e-5f);
    panel.setAnimationTime(-5.0f); // a negative time counts as 0
    // From the clamped 0 this reaches 0.06 s, a quarter of the period, where the panel stands
    // enlarged at 1.01875. Had -5 been kept, the time would be -4.94 s.
    panel.runUpdate(0.06f);
    EXPECT_NEAR(panel.getScaleX(), 1.01875f, 1e-6f);
    // The time is now 0.56 s, far past the end. The scale has to settle on 1 and not on whatever
    // the curve gives for that time.
    panel.runUpdate(0.5f);
    EXPECT_EQ(panel.getAnimationState(), Panel::kOpen);
    EXPECT_FLOAT_EQ(panel.getScaleX(), 1.0f);

    // Closing: no more touches, the sound once per close; closed at once unless it animates its close,
    // and a second close does not restart that animation.
    std::vector<const GameData*> sounds;
    // The hook is shared by all panels and captures the local list by reference, so it is cleared
    // before the test returns.
    Panel::setSoundHook([&](const GameData* row) { sounds.push_back(row); });
    // The row's contents play no part; the check compares its address with the one the hook
    // receives.
    const GameData whoosh(nullptr);
    panel.setCloseSound(&whoosh);
    panel.close();
    EXPECT_TRUE(panel.isClosed());
    EXPECT_FALSE(panel.isInteractive());
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], &whoosh) << "the panel's own row";
    Panel slow;
    slow.setAnimatesClose(true);
    // A step of zero length starts the opening, so close() meets a panel that has already run.
    slow.runUpdate(0.0f);
    slow.close();
    slow.runUpdate(0.2f);
    // The 0.2 s before this call was not enough to finish, and the 0.03 s after it is, so the time
    // adds up to 0.23 s. A restart would leave just 0.03 s run and the panel still closing.
    slow.close();
    EXPECT_TRUE(slow.isClosing());
    slow.runUpdate(0.03f);
    EXPECT_TRUE(slow.isClosed());
    Panel::setSoundHook(nullptr);
}

TEST_F(PopupRulesTest, ScreensOfThePlayersBelongingsKeepTheHomeBarInFront) {
    struct Case {
        int kind;
        bool belongings;
    };
    // The last two rows, 6 and -1, lie outside the named kinds and must count as ordinary screens.
    const Case cases[] = {
        {Panel::kPlainKind, false},     {Panel::kShopKind, true},       {Panel::kSettingsKind, false},
        {Panel::kSocialKind, false},    {Panel::kCollectionKind, true}, {Panel::kCharacterKind, true},
        {6, false},                     {-1, false},
    };
    std::vector<bool> lifts;
    // An ordinary screen must not call the mover at all, not even with false, so the calls are
    // collected in a list and not kept as one last value.
    PopupManager::setHomeBarMover([&lifts](bool lift) { lifts.push_back(lift); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Drops whatever closing the previous popup reported, so the comparison sees the calls of
        // this round's show alone.
        lifts.clear();
        // Popup kind 40 is reused in every round, while the value under test is set apart from it
        // with setKindValue(). The reuse works because each round ends by closing its popup and
        // running a frame.
        auto made = std::make_unique<Popup>(40);
        made->setKindValue(c.kind);
        Popup* popup = show(std::move(made));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->kindValue(), c.kind);
        EXPECT_EQ(popup->isKindValue145(), c.belongings);
        EXPECT_EQ(popup->keepsHomeBarVisible(), c.belongings);
        EXPECT_EQ(popup->liftsHomeBar(), c.belongings);
        EXPECT_EQ(popup->blocksHomeInput(), c.belongings);
        // Shown: the home bar is raised in front of the popups only for a screen of the belongings.
        EXPECT_EQ(lifts, c.belongings ? std::vector<bool>{true} : std::vector<bool>{});
        popup->close();
        frame();
        EXPECT_EQ(manager->getTopPopup(), nullptr);
    }
    PopupManager::setHomeBarMover(nullptr);
}

TEST_F(PopupRulesTest, ButtonActionsRunInTheirOrderOfPreference) {
    // Each case: what the action holds, what a press does.
    struct Case {
        const char* name;
        bool closeOnly, message, command, callable, closeFirst;
        bool ownHook; // the popup's own hook takes the button
        std::vector<std::string> sent;
        bool closed;
        int ids;     // onActionButton calls
        int calls;   // callable calls
        bool closedAtCall;
    };
    const Case cases[] = {
        {"own hook first", true, true, true, true, true, true, {}, false, 0, 0, false},
        {"close only wins", true, true, true, true, false, false, {}, true, 0, 0, false},
        {"message before command", false, true, true, false, false, false, {"message"}, true, 0, 0, false},
        {"command", false, false, true, true, false, false, {"command"}, true, 0, 0, false},
        {"id without callable", false, false, false, false, false, false, {}, false, 1, 0, false},
        {"callable", false, false, false, true, false, false, {}, false, 0, 1, false},
        {"callable after closing", false, false, false, true, true, false, {}, true, 0, 1, true},
    };
    // Some rows leave their popup open, and a second popup of an open kind is refused, so each row
    // takes a new kind.
    int kind = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto made = std::make_unique<Probe>(kind++);
        Probe* p = made.get();
        // With a null callable the press falls through to onActionButton, which receives the id 4.
        // Rows that need a callable assign one below.
        Button* button = p->addAction(std::make_unique<Button>(), 4, nullptr);
        // addAction appends, so back() is the entry for this button. The reference survives the
        // later move, which hands over ownership and leaves the popup where it is.
        PopupButtonAction& action = *p->buttonActions().back();
        action.closeOnly = c.closeOnly;
        if (c.message) {
            action.message = std::make_unique<Sendable>(&log, "message");
        }
        if (c.command) {
            action.command = std::make_unique<Sendable>(&log, "command");
        }
        int calls = 0;
        // Sampled inside the callable, because a check after the press could not tell closing
        // before the call from closing after it.
        bool closedAtCall = false;
        if (c.callable) {
            action.callable = [&] {
                ++calls;
                closedAtCall = p->isClosed();
            };
        }
        action.closeFirst = c.closeFirst;
        p->ownsButtons = c.ownHook;
        ASSERT_NE(show(std::move(made)), nullptr);
        p->onButtonPressed(*button);
        EXPECT_EQ(log, c.sent);
        EXPECT_EQ(p->isClosed(), c.closed);
        EXPECT_EQ(static_cast<int>(p->ids.size()), c.ids);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(closedAtCall, c.closedAtCall);
        EXPECT_EQ(p->hooked, c.ownHook ? 1 : 0);
        // Only the "message before command" row gets here. The command that lost stays with its
        // entry, whereas a command that is sent is given up.
        if (c.message && c.command && !c.closeOnly) {
            EXPECT_NE(action.command, nullptr); // kept
        }
    }
}

TEST_F(PopupRulesTest, ARegisteredButtonKeepsItsLookAndAnswersWithItsFirstAction) {
    auto made = std::make_unique<Probe>(52);
    Probe* p = made.get();
    // A button placed elsewhere (hidden, moved, in another parent) that the popup only starts to hear.
    Sprite holder;
    // The popup does not own this button or its holder; both are locals of the test.
    Button button;
    button.setVisible(false);
    button.setPosition(12.0f, 34.0f);
    holder.addChild(&button);
    p->registerButtonWithId(button, 7);
    // Both entries are stored, hence the size of 2 below, but the search stops at the first match
    // and the press reports 7 alone.
    p->registerButtonWithId(button, 8); // a second registration of the same button never runs
    EXPECT_EQ(button.getListener(), p);
    EXPECT_FALSE(button.isVisible());
    EXPECT_EQ(button.getX(), 12.0f);
    EXPECT_EQ(button.getY(), 34.0f);
    EXPECT_EQ(button.getParent(), &holder);
    ASSERT_EQ(p->buttonActions().size(), 2u);
    ASSERT_NE(show(std::move(made)), nullptr);
    // Goes through the button's own listener, so it also proves that registering connected the
    // button to the popup.
    button.press();
    EXPECT_EQ(p->ids, std::vector<int>{7});
    // The popup lives on until TearDown, after the button is gone. The holder and the popup both
    // have to let go of the button while it still exists.
    holder.removeAllChildren();
    p->forgetButton(&button);
}

TEST_F(PopupRulesTest, APopupThatIsClosingIgnoresItsButtons) {
    auto made = std::make_unique<Probe>(50);
    Probe* p = made.get();
    // Without a slow close the popup would be closed at once and never be in the closing state
    // this test needs.
    p->slowClose = true;
    Button* button = p->addAction(std::make_unique<Button>(), 4, nullptr);
    std::vector<std::string> log;
    // The first button goes by id and this one sends a message, so both ways out of a press are
    // tried.
    Button* send = p->addAction(std::make_unique<Button>(), 5, nullptr);
    p->buttonActions().back()->message = std::make_unique<Sendable>(&log, "message");
    show(std::move(made));
    p->close();
    ASSERT_TRUE(p->isClosing());
    p->onButtonPressed(*button);
    p->onButtonPressed(*send);
    EXPECT_TRUE(p->ids.empty());
    EXPECT_TRUE(log.empty()) << "a closing popup sends nothing";
    EXPECT_NE(p->buttonActions().back()->message, nullptr) << "kept, to be deleted with the popup";
    EXPECT_TRUE(p->isClosing()) << "and nothing else closes";
}

TEST_F(PopupRulesTest, ACommandButtonQueuesItsCommandOnceAndClosesThePopupInTheSameStep) {
    auto made = std::make_unique<Probe>(53);
    Probe* p = made.get();
    // Keeps the popup on the stack in its closing state, so that the second press below still has
    // a popup to land on.
    p->slowClose = true;
    std::vector<std::string> log;
    Button* button = p->addAction(std::make_unique<Button>(), 4, nullptr);
    p->buttonActions().back()->command = std::make_unique<Sendable>(&log, "command");
    show(std::move(made));
    p->onButtonPressed(*button);
    EXPECT_EQ(log, std::vector<std::string>{"command"});
    EXPECT_TRUE(p->isClosing());
    // Ownership leaves the entry with the send. The second press thus finds a popup that is
    // closing and an entry with nothing left to send.
    EXPECT_EQ(p->buttonActions().back()->command, nullptr) << "given up";
    p->onButtonPressed(*button);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PopupRulesTest, BackPressesAVisibleCloseButtonWhichNeverReachesTheActions) {
    auto made = std::make_unique<Probe>(51);
    Probe* p = made.get();
    Button* close = p->addCloseButton(std::make_unique<Button>());
    show(std::move(made));
    close->setVisible(false);
    // The first "back" in the events comes from here, with no "close" after it, and the popup
    // stays open.
    p->onBackButton(*close); // no visible close button: only a log line
    EXPECT_FALSE(p->isClosed());
    close->setVisible(true);
    p->onBackButton(*close);
    EXPECT_EQ(p->events, (std::vector<std::string>{"back", "back", "close"}));
    EXPECT_TRUE(p->isClosed());
    // The close button has no action entry, so its press must not turn up as an id.
    EXPECT_TRUE(p->ids.empty());
}

TEST_F(PopupRulesTest, ShadeBlocksForModalPopupsAndTapsFollowTheTopPopup) {
    auto loose = std::make_unique<Probe>(60);
    loose->modal = false;
    Probe* a = show(std::move(loose));
    frame();
    EXPECT_FALSE(manager->shade()->isVisible());
    // This popup would accept closing on an outside tap, yet it survives, because the shade is
    // hidden while no modal popup is up.
    tap(5, 5); // nothing under it takes the tap
    EXPECT_FALSE(a->isClosed());

    auto keep = std::make_unique<Probe>(61);
    keep->outsideCloses = false;
    Probe* b = show(std::move(keep));
    frame();
    EXPECT_TRUE(manager->shadeDims()) << "a modal popup is up";
    EXPECT_FALSE(manager->shadeInputOpen()) << "the top popup keeps outside taps";
    tap(5, 5);
    // The popup is told about the tap even though it declines to close, so the notification does
    // not depend on closesOnOutsideTap().
    EXPECT_EQ(b->outsideTaps, 1);
    EXPECT_FALSE(b->isClosed());
    // No frame runs between the change and the tap, so the answer is read when the tap arrives.
    // The tap closes the top popup and leaves the one below alone.
    b->outsideCloses = true;
    tap(5, 5);
    EXPECT_TRUE(b->isClosed());
    EXPECT_FALSE(a->isClosed());
}

TEST_F(PopupRulesTest, KindsLookupsAndClosingPopups) {
    auto slow = std::make_unique<Probe>(70);
    slow->slowClose = true;
    Probe* first = show(std::move(slow));
    // Forcing puts a second popup of kind 70 on the stack, which the duplicate check would
    // otherwise refuse.
    Probe* forced = show(std::make_unique<Probe>(70), true);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(manager->findPopupByType(70), first); // the lower one
    // Closes the lowest match that is not yet closing and returns true. For kind 71, which is not
    // open, it returns false.
    EXPECT_TRUE(manager->closePopupOfKind(70));
    EXPECT_TRUE(first->isClosing());
    EXPECT_EQ(manager->findPopupByType(70), forced); // a closing one is not found
    EXPECT_FALSE(manager->closePopupOfKind(71));
    // With the forced one closed, a new one of the kind is kept while the first still animates out.
    forced->close();
    // A popup that is closing no longer counts as a duplicate, just as the lookup above passes
    // over it.
    EXPECT_NE(show(std::make_unique<Probe>(70)), nullptr);
}

TEST_F(PopupRulesTest, PopupsUpdateFromTheTopDownAndOnesShownMeanwhileWaitAFrame) {
    // Logs its kind on each update, so the log shows the order in which the manager walks the
    // stack.
    struct Ordered : Probe {
        std::vector<int>* log;
        std::function<void()> during;
        Ordered(int kind, std::vector<int>* l) : Probe(kind), log(l) {}
        void update(float dt) override {
            Popup::update(dt);
            log->push_back(getPopupKind());
            if (during) {
                // The member is emptied before the callback runs, so it fires once. Otherwise the
                // second pass would try to show kind 83 again.
                std::exchange(during, nullptr)();
            }
        }
    };
    std::vector<int> log;
    Ordered* bottom = show(std::make_unique<Ordered>(80, &log));
    ASSERT_NE(show(std::make_unique<Ordered>(81, &log)), nullptr);
    ASSERT_NE(show(std::make_unique<Ordered>(82, &log)), nullptr);
    // The bottom popup is updated last, so 83 joins the stack at the very end of the pass. It is
    // missing from the first log and leads the second one.
    bottom->during = [&] { show(std::make_unique<Ordered>(83, &log)); };
    manager->update(0.016f);
    EXPECT_EQ(log, (std::vector<int>{82, 81, 80}));
    log.clear();
    manager->update(0.016f);
    EXPECT_EQ(log, (std::vector<int>{83, 82, 81, 80}));
}

TEST_F(PopupRulesTest, TheBackButtonGoesToOnBackButtonOnlyEvenWithAnActionEntry) {
    // Exposes the inherited backButton_ so that a button which already has an action entry can
    // also be made the back button.
    struct WithBack : Probe {
        using Probe::Probe;
        void makeBack(Button* button) { backButton_ = button; }
    };
    auto made = std::make_unique<WithBack>(52);
    WithBack* p = made.get();
    int actions = 0;
    Button* back = p->addAction(std::make_unique<Button>(), 4, [&](int) { ++actions; });
    p->makeBack(back);
    show(std::move(made));
    p->onButtonPressed(*back);
    // No "close" follows, because this popup has no close button to press; for the same reason it
    // stays open.
    EXPECT_EQ(p->events, (std::vector<std::string>{"back"}));
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(p->isClosed());
}

TEST_F(PopupRulesTest, FullScreenPopupsHideTheScreenAndThePopupsBelowUntilTheyClose) {
    Sprite screen;
    // The layer is a local sprite, so it is taken away from the manager again at the end, before
    // the sprite dies.
    manager->setScreenLayer(&screen);
    Probe* below = show(std::make_unique<Probe>(80));
    EXPECT_TRUE(screen.isVisible());
    Probe* full = show(std::make_unique<Probe>(81, true));
    EXPECT_FALSE(screen.isVisible());
    EXPECT_FALSE(below->isVisible());
    Probe* over = show(std::make_unique<Probe>(82));
    EXPECT_TRUE(over->isVisible());
    EXPECT_FALSE(below->isVisible());
    over->close(); // the full-screen one still covers what lies below
    EXPECT_FALSE(below->isVisible());
    EXPECT_FALSE(screen.isVisible());
    full->close();
    // Visibility is worked out again at the close itself. Both closed popups are still waiting for
    // a frame to remove them, yet they no longer cover anything.
    EXPECT_TRUE(below->isVisible());
    EXPECT_TRUE(screen.isVisible());
    frame();
    EXPECT_EQ(manager->getPopupCount(), 1);
    manager->setScreenLayer(nullptr);
}

TEST_F(PopupRulesTest, TheHomeScreenHearsEveryPushAndEveryCloseButNotARefusedPopup) {
    std::vector<std::pair<int, int>> heard; // (reason, popups on the stack when told)
    PopupManager::setHomeRefresher([&](int reason) { heard.emplace_back(reason, manager->getPopupCount()); });
    Probe* first = show(std::make_unique<Probe>(70));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(show(std::make_unique<Probe>(70)), nullptr); // refused: one of the kind is open
    Probe* second = show(std::make_unique<Probe>(71));
    ASSERT_NE(second, nullptr);
    second->close();
    manager->refreshTopPopup();
    // Traced: the first push reports 1 with 0 popups, as the popup is not counted yet; the refused
    // one adds nothing; the second push finds 1. The close reports while the closing popup is
    // still counted, so 2, and refreshTopPopup() gives reason 0.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_EQ(heard, expected);
    PopupManager::setHomeRefresher(nullptr);
}

TEST_F(PopupRulesTest, ABackingDimsTheUsableScreenWithATenthMoreOnEachSide) {
    // Each case: the safe-area insets (pixels) and the usable screen (stage units) they leave.
    const struct {
        float left, top, right, bottom;
        float width, height;
    } cases[] = {
        {0, 0, 0, 0, 1224, 776},
        {44, 0, 34, 21, 1146, 755},
    };
    // The popups stay open from one case to the next, so each needs its own kind.
    int kind = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        stage.setInsets(c.left, c.top, c.right, c.bottom);
        Probe* p = show(std::make_unique<Probe>(kind++), false, true);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->backing(), nullptr);
        EXPECT_EQ(p->getChildAt(0), p->backing()) << "behind everything the popup shows";
        // For the second case 1224 - 44 - 34 = 1146 and 776 - 21 = 755, so the sheet is about 1375
        // by 906. Its left edge is near -114.6 and not 44 further right, because stage coordinates
        // start at the corner of the usable screen.
        const QuadRect box = p->backing()->getStageBounds();
        EXPECT_NEAR(box.right - box.left, c.width * 1.2f, 1.0f);
        EXPECT_NEAR(box.bottom - box.top, c.height * 1.2f, 1.0f);
        // Centred on the usable screen: a tenth of its size past each of its edges.
        EXPECT_NEAR(box.left, -c.width * 0.1f, 1.0f);
        EXPECT_NEAR(box.top, -c.height * 0.1f, 1.0f);
    }
    stage.setInsets(0, 0, 0, 0);
}

TEST_F(PopupRulesTest, TwoClassesThatKeepTheBaseKindAreOneKindForTheDuplicateCheck) {
    // Duplicates are told apart by the kind number and not by the C++ class, so a subclass that
    // keeps the default kind blocks its base and the other way round.
    class KeepsBaseKind : public Popup {};
    Popup* first = show(std::make_unique<Popup>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->findPopupByType(18), first);
    EXPECT_EQ(show(std::make_unique<KeepsBaseKind>()), nullptr) << "a second popup of kind 18";
    EXPECT_NE(show(std::make_unique<KeepsBaseKind>(), true), nullptr) << "unless forced";
}

TEST_F(PopupRulesTest, ShiftToTheTopEdgeOfTallerScreens) {
    struct Case {
        float height, expectedY;
    };
    // At 776 the screen is 200 taller than the design, half of that lies above it, and 100 - 100
    // gives 0. At 476 the difference is negative and the object stays put instead of moving down.
    for (const Case c : {Case{576, 100}, Case{776, 0}, Case{476, 100}}) {
        stage.setViewport(1024, c.height);
        Sprite object;
        object.setPosition(0, 100);
        shiftToTopEdge(&object);
        EXPECT_FLOAT_EQ(object.getY(), c.expectedY) << c.height;
    }
    // A null object is accepted and ignored.
    shiftToTopEdge(nullptr);
}

TEST_F(PopupRulesTest, AQuestionPopupFromTheSharedPartsAnswersItsButtons) {
    int answers = 0;
    auto made = std::make_unique<QuestionPopup>("Sell?", "Sell the jar for 40 coins?", [&] { ++answers; });
    QuestionPopup* q = made.get();
    ASSERT_NE(q->content(), nullptr);
    ASSERT_NE(q->closeButton(), nullptr);
    ASSERT_NE(q->okButton(), nullptr);
    ASSERT_NE(q->cancelButton(), nullptr);
    // The content's back instance is hidden; the title moved up to the top edge (100 on this screen).
    EXPECT_FALSE(q->content()->getClip()->getChildByName("back_btn")->isVisible());
    EXPECT_FLOAT_EQ(q->content()->getClip()->getChildByName("title")->getY(), -100.0f);
    // The clip sits at the middle of the screen: 1224 / 2 and 776 / 2.
    EXPECT_FLOAT_EQ(q->getClip()->getX(), 612.0f);
    EXPECT_FLOAT_EQ(q->getClip()->getY(), 388.0f);
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    // The first frame starts the pop and the second runs past its 0.24 s. The bounds read below
    // are then those of a button at rest, so the tap hits it.
    frame(0.5f);
    frame(0.5f);
    // The info button by id, then "ok" through a real tap: closed before its answer runs.
    q->onButtonPressed(*q->infoButton());
    EXPECT_EQ(q->infoPresses(), 1);
    const QuadRect ok = q->okButton()->getStageBounds();
    tap((ok.left + ok.right) * 0.5f, (ok.top + ok.bottom) * 0.5f);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(q->isClosed());
    // Takes the closed popup off the stack, so the next question is not stacked on this one.
    frame();
    EXPECT_EQ(manager->getPopupCount(), 0);

    // "cancel" only closes.
    auto second = std::make_unique<QuestionPopup>("Sell?", "again", [&] { ++answers; });
    QuestionPopup* r = second.get();
    ASSERT_TRUE(manager->showPopup(std::move(second)));
    r->onButtonPressed(*r->cancelButton());
    EXPECT_TRUE(r->isClosed());
    EXPECT_EQ(answers, 1);
}

TEST_F(PopupRulesTest, AFullScreenPanelHasABackdropAndAHeaderWhoseHomeButtonClosesEverything) {
    Probe* below = show(std::make_unique<Probe>(100));
    auto made = std::make_unique<GalleryPanel>();
    GalleryPanel* g = made.get();
    ASSERT_NE(g->backdrop(), nullptr);
    ASSERT_NE(g->header(), nullptr);
    EXPECT_TRUE(g->header()->isVisible());
    EXPECT_EQ(g->getClip()->getChildAt(0), g->backdrop());
    // The header's home and back buttons take over this role, so the panel has no close button of
    // its own and the one drawn in its content is hidden.
    EXPECT_EQ(g->closeButton(), nullptr);
    ASSERT_NE(g->homeButton(), nullptr);
    ASSERT_NE(g->backButton(), nullptr);
    // Anchored to the screen's edges: 100 further out on each side of the 1024-wide design.
    EXPECT_FLOAT_EQ(g->homeButton()->getX(), 100.0f);
    EXPECT_FLOAT_EQ(g->backButton()->getX(), -100.0f);
    // The backdrop covers the whole screen and a margin.
    ASSERT_GT(g->backdrop()->getNumChildren(), 0);
    const QuadRect box = g->backdrop()->getChildAt(0)->getBounds();
    EXPECT_GE(box.right - box.left, 1224.0f + 4.0f - 0.01f);
    EXPECT_GE(box.bottom - box.top, 776.0f + 4.0f - 0.01f);
    ASSERT_NE(g->content(), nullptr);
    DisplayObject* ownClose = g->content()->getClip()->getChildByName("close_btn");
    ASSERT_NE(ownClose, nullptr);
    EXPECT_FALSE(ownClose->isVisible());
    // Its list: lines stacked in its scroll view.
    StatLabel* first = g->addEntry(String("Pieces"), String("20"));
    StatLabel* second = g->addEntry(String("Coins"), String("200"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g->entries()->rowCount(), 2);
    // Larger y is further down, so the later entry stands below the earlier one.
    EXPECT_GT(second->getY(), first->getY());
    ASSERT_TRUE(manager->showPopup(std::move(made)));
    EXPECT_FALSE(below->isVisible());
    frame();
    EXPECT_EQ(g->getAnimationState(), Panel::kOpen); // no pop
    g->onButtonPressed(*g->homeButton());
    EXPECT_TRUE(g->isClosed());
    // Home also closes the popup that the full-screen panel had hidden, not just the panel the
    // button belongs to.
    EXPECT_TRUE(below->isClosed());
    frame();
    EXPECT_EQ(manager->getPopupCount(), 0);
}

TEST_F(PopupRulesTest, TransientPopupsFadeCloseOnTheirOwnTapAndGo) {
    struct Listener : IButtonListener {
        int presses = 0;
        void onButtonPressed(Button&) override { ++presses; }
    } listener;
    auto made = std::make_unique<NoticeWithButton>(&listener, String("A new chest is waiting."), String("Open"));
    NoticeWithButton* notice = made.get();
    notice->setPosition(600, 300);
    manager->showTransientPopup(std::move(made));
    frame(0.1f);
    // One step of 0.1 s gives 0.6. A second equal step would reach 1.2, so the fade is held at 1.
    EXPECT_NEAR(notice->fade(), 0.6f, 1e-5f);
    frame(0.1f);
    EXPECT_FLOAT_EQ(notice->fade(), 1.0f);
    // Began elsewhere, ended on it: stays.
    touches.touchBegan(1, 5, 5);
    touches.touchEnded(1, 600, 310);
    EXPECT_FALSE(notice->isClosing());
    // Its button reports to the caller's listener; a touch that began on the bubble closes it.
    const QuadRect button = notice->button()->getStageBounds();
    tap((button.left + button.right) * 0.5f, (button.top + button.bottom) * 0.5f);
    EXPECT_EQ(listener.presses, 1);
    // Where the touch began decides: this one ends far from the bubble and still closes it, while
    // the earlier one that ended on it did not.
    touches.touchBegan(1, 600, 310);
    touches.touchEnded(1, 5, 5);
    EXPECT_TRUE(notice->isClosing());
    frame(0.1f);
    EXPECT_NE(manager->transientPopup(), nullptr);
    frame(0.1f); // faded out: the next frame takes it away instead of running it
    EXPECT_NE(manager->transientPopup(), nullptr);
    frame(0.1f);
    EXPECT_EQ(manager->transientPopup(), nullptr);

    // The show time runs out; the frame after, the top popup is refreshed, which deletes it. Refreshing
    // the top popup deletes one at once.
    manager->showTransientPopup(std::make_unique<TransientPopup>(2, 5, 0.3f));
    // With a show time of 0.3 s, the first frame reaches 0.2 s and the second 0.4 s. The popup has
    // run out by then but is still held, and the third frame removes it.
    frame(0.2f);
    EXPECT_NE(manager->transientPopup(), nullptr);
    frame(0.2f);
    EXPECT_NE(manager->transientPopup(), nullptr);
    frame(0.2f);
    EXPECT_EQ(manager->transientPopup(), nullptr);
    manager->showTransientPopup(std::make_unique<TransientPopup>(2, 6));
    manager->refreshTopPopupOnly();
    // refreshTopPopupOnly() merely starts the fade-out and the object stays, whereas
    // refreshTopPopup() below deletes it with no frame in between.
    EXPECT_TRUE(manager->transientPopup()->isClosing());
    manager->refreshTopPopup();
    EXPECT_EQ(manager->transientPopup(), nullptr);
}

TEST_F(PopupRulesTest, ANoticeGrowsWithItsTextHalfUpwardsAndKeepsTheButtonBelowIt) {
    // The expected growth depends on text measured with a real font, so the test is skipped where
    // that font is absent.
    if (!haveUiTestFont()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_TRUE(installUiTestFont());
    String longText;
    for (int i = 0; i < 12; ++i) {
        longText = String::format("%sline %d of the notice. ", longText.c_str(), i);
    }
    // The second row points into longText, so the string must be complete by now and must not
    // change while the loop runs.
    const struct {
        const char* text;
        bool grows;
    } cases[] = {{"A new chest is waiting.", false}, {longText.c_str(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NoticeWithButton notice(nullptr, String(c.text), String("Open"));
        const TextField& field = *notice.textField();
        // 60 is the least height, and half of any excess goes upwards. A box 100 high would have
        // its top at -20, its bottom at 80 and its button at 107; at 60 the values are 0, 60 and
        // 87.
        const float height = field.getBoxHeight();
        EXPECT_EQ(height > 60.0f, c.grows);
        EXPECT_NEAR(field.getBox().top + field.getY(), -(height - 60.0f) * 0.5f, 0.01f);
        // The button stands 0.75 of its height below the box, whatever the text draws.
        EXPECT_NEAR(notice.button()->getY(), field.getBox().bottom + field.getY() + 27.0f, 0.01f);
    }
    // The font set-up is shared state, so it is torn down here and does not carry over into later
    // tests.
    FontManager::destroy();
    GlyphCache::destroy();
}

namespace ql::test {
namespace {

TEST_F(PopupRulesTest, AnAnchoredNoticeSitsBesideItsAnchorInsideTheScreen) {
    struct Case {
        QuadRect anchor;
        float x, y;
        bool below;
    };
    // The notice is 56 high with a gap of 6. For the second row 20 - 6 - 56 is -42, off the
    // screen, so it flips below. The outer rows have centres at 10 and 1217, which are held to 124
    // and 1224 - 124 = 1100.
    const Case cases[] = {
        {{600, 300, 640, 340}, 620, 300 - 6 - 56, false}, // above, centred
        {{600, 20, 640, 60}, 620, 60 + 6, true},          // no room above: below
        {{0, 300, 20, 340}, 124, 238, false},             // kept inside the left edge
        {{1210, 300, 1224, 340}, 1100, 238, false},       // and the right edge
    };
    for (const Case& c : cases) {
        Shape anchor;
        ShapeItem item;
        item.rect = c.anchor;
        anchor.setItems({item});
        // The notice works out its place while it is constructed, so the anchor has to be on the
        // stage first.
        stage.root().addChild(&anchor);
        AnchoredNotice notice(&anchor, String("Tap to open"));
        EXPECT_FLOAT_EQ(notice.getX(), c.x) << c.anchor.left;
        EXPECT_FLOAT_EQ(notice.getY(), c.y) << c.anchor.top;
        EXPECT_EQ(notice.isBelowAnchor(), c.below);
        // The anchor is a local of this round and the stage outlives it, so it is detached before
        // it goes out of scope.
        stage.root().removeChild(&anchor);
    }
}

} // namespace
} // namespace ql::test

// Close and home buttons play the popup-button sound and back buttons the ordinary button sound: rows
// that table 4 holds (a back button once played a row the set lacks, so it was silent).
TEST_F(PopupRulesTest, PanelButtonsPlayThePopupAndOrdinaryButtonSounds) {
    // Neither panel is shown: the buttons and their sounds are already set up once construction is
    // done.
    QuestionPopup question("Sell?", "Sell the jar for 40 coins?", [] {});
    GalleryPanel gallery;
    struct Case {
        const char* what;
        Button* button;
        const char* sound;
    };
    for (const Case& c : {Case{"question close", question.closeButton(), "popup_button"},
                          Case{"header home", gallery.homeButton(), "popup_button"},
                          Case{"header back", gallery.backButton(), "click"}}) {
        // The cast also gives null for a null button, so the assertion below catches a missing
        // button as well as one of another class.
        auto* game = dynamic_cast<GameButton*>(c.button);
        ASSERT_NE(game, nullptr) << c.what;
        EXPECT_STREQ(game->getSound().c_str(), c.sound) << c.what;
    }
}

} // namespace
} // namespace ql::test
