/*
 * Shows the small panels through the popup manager, presses their buttons directly and steps the
 * frames by hand. The fixture swaps the services the panels talk to for lambdas over its own
 * members: a test plays the model by assigning modelText or lockValue, and reads what a panel sent
 * from the sent list. Much of what the panels do waits for the next update, so many checks come
 * after a call to frames(), and some come before it to show that nothing has happened yet. The
 * time that passes is the dt handed to the manager, not real time.
 */
#include <gtest/gtest.h>

#include "FontStageTest.h"
#include "UiTestTexts.h"

#include <map>
#include <string>
#include <vector>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/SmallPanels.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

class SmallPanelsTest : public FontStageTest {
protected:
    void SetUp() override {
        FontStageTest::SetUp();
        // TearDown tests the same flag, so services that were not saved here are not put back
        // there.
        if (!ready) {
            return;
        }
        texts = std::make_unique<ScopedTestTexts>();
        texts->set(small_panels::kNameHiddenKey, "Unnamed player");
        texts->set(small_panels::kEntryPanelPlaceholderKey, "Tap to type");
        texts->set(small_panels::kShortEntryPlaceholderKey, "Type a name");
        // The call hands back the services that were in place, kept for TearDown to restore. The
        // lambdas capture the fixture, so they must not stay installed after it. Any id but the
        // lock value reads as 0.
        savedServices = setSmallPanelServices({[this] { return modelText; }, [this](int32_t id) {
                                                   return id == small_panels::kHomeEntryLockValue ? lockValue : 0;
                                               },
                                               [this](const String& text) {
                                                   sent.emplace_back(text.c_str());
                                                   return true;
                                               },
                                               nullptr, nullptr});
    }
    void TearDown() override {
        if (ready) {
            // The replaced services and texts are undone before the base fixture takes down what
            // it set up.
            setSmallPanelServices(savedServices);
            PopupManager::setHomeRefresher(nullptr);
            texts.reset();
        }
        FontStageTest::TearDown();
    }
    template <class T>
    T* show(std::unique_ptr<T> made) {
        // Taken before the move, as the manager owns the popup from then on. The pointer must not
        // be used once the manager has let the popup go.
        T* popup = made.get();
        EXPECT_TRUE(ql::test::testPopupManager()->showPopup(std::move(made), true));
        return popup;
    }
    // Moves the manager on by count times dt: frames(10, 0.2f) is two seconds, and the default is
    // about one frame at 60 per second.
    void frames(int count, float dt = 0.016f) {
        for (int i = 0; i < count; ++i) {
            ql::test::testPopupManager()->update(dt);
        }
    }
    std::unique_ptr<ScopedTestTexts> texts;
    SmallPanelServices savedServices;
    String modelText;
    int32_t lockValue = 0;
    std::vector<std::string> sent;
};

TEST_F(SmallPanelsTest, TheNamePanelShowsOnlyShowableNamesOfOneToFortyCharacters) {
    NamePanel* panel = show(std::make_unique<NamePanel>());
    ASSERT_NE(panel->nameField(), nullptr);
    const std::string forty(40, 'n');
    const std::string fortyOne(41, 'n');
    // Forty characters are the last length shown and forty-one the first refused. A name with a
    // tag in it is replaced as a whole, not stripped: "Red<c1>Ada" does not turn into "RedAda".
    struct Case {
        std::string name;
        const char* shown;
    } cases[] = {
        {"Ada", "Ada"},
        {"", "Unnamed player"},
        {forty, forty.c_str()},
        {fortyOne, "Unnamed player"},
        {"Red<c1>Ada", "Unnamed player"},
        {"x<icon=gem>", "Unnamed player"},
        {"line<br>break", "Unnamed player"},
        {"\xE2\x9C\x93\xE2\x9C\x93", "\xE2\x9C\x93\xE2\x9C\x93"}, // two check marks the font has
    };
    for (const Case& c : cases) {
        panel->showName(String(c.name.c_str()));
        EXPECT_STREQ(panel->nameField()->getText().c_str(), c.shown) << c.name;
    }
    EXPECT_EQ(panel->getKind(), small_panels::kNamePanelKind);
    EXPECT_FALSE(panel->keepsHomeElementsVisible());
    ASSERT_NE(panel->closeButton(), nullptr);
    panel->onButtonPressed(*panel->closeButton());
    // Either state will do, since a panel may still be closing when this is checked, with no frame
    // run in between.
    EXPECT_TRUE(panel->isClosed() || panel->isClosing());
}

TEST_F(SmallPanelsTest, TheValidatorTrimsAndRefusesEmptyTextsAndTextsWithoutACheck) {
    std::vector<std::string> checked;
    // Records what the check is given, which shows that the validator trims before it asks.
    EntryValidator validator{[&](const String& text) {
        checked.emplace_back(text.c_str());
        return !(text == "bad");
    }};
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"", false}, {"   ", false}, {"\t\n", false}, {"  Ada \t", true}, {"bad", false}, {" bad ", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(validator.isValid(String(c.text)), c.valid) << '"' << c.text << '"';
    }
    // Six texts but three calls: the three blank ones are refused before the check is asked, and "
    // bad " reaches it as "bad".
    EXPECT_EQ(checked, (std::vector<std::string>{"Ada", "bad", "bad"}));
    // Without a check function the validator refuses even a text that is otherwise fine.
    EXPECT_FALSE(EntryValidator{}.isValid(String("Ada")));
    // The font check: the entry's font, a field without any font (it draws nothing), no field.
    TextField withFont;
    withFont.setFont(FontManager::firstFont());
    TextField bare;
    EXPECT_TRUE(fieldFontShows(&withFont, String("Ada")));
    EXPECT_TRUE(fieldFontShows(&bare, String("Ada")));
    EXPECT_FALSE(fieldFontShows(nullptr, String("Ada")));
}

TEST_F(SmallPanelsTest, TheGuideWalksItsStepsByTimeAndByValueAndRestartsAStepOnRepeatedRefreshes) {
    GuidePanel* guide = show(std::make_unique<GuidePanel>());
    GuideStepController& steps = guide->steps();
    ASSERT_EQ(steps.stepCount(), 3);
    EXPECT_EQ(steps.currentStep(), 0);
    frames(10, 0.2f); // 2 s: still the first
    EXPECT_EQ(steps.currentStep(), 0);
    // Six more frames make 3.2 s in all, which ends the first step but not the second.
    frames(6, 0.2f); // past 3 s
    EXPECT_EQ(steps.currentStep(), 1);
    guide->setGuideValue(1); // a value above 0 ends the step at the next frame
    frames(1);
    EXPECT_EQ(steps.currentStep(), 2);
    frames(10, 0.2f);
    guide->markForRefresh(); // one request: nothing to hand on
    frames(1);
    EXPECT_EQ(steps.refreshes(), 0);
    guide->markForRefresh();
    guide->markForRefresh();
    frames(1); // two: the step starts again
    // The single request before was dropped when its frame ran: had it been carried over, this
    // would be 3.
    EXPECT_EQ(steps.refreshes(), 2);
    // Shows that the step's time went back to zero: it had already run for 2 s, so with these 2.4
    // s it would be at about 4.4 s and over. Counted from the restart it is still running, and the
    // four frames after this take it to 3.2 s and end it.
    frames(12, 0.2f);
    EXPECT_EQ(steps.currentStep(), 2);
    frames(4, 0.2f);
    EXPECT_EQ(steps.currentStep(), -1); // the last one ended
    guide->setGuideTarget(7);
    guide->setGuideMode(3);
    // In the order value, target, mode. The target and the mode are taken even though the last
    // step has ended by now.
    EXPECT_EQ(steps.values(), (std::vector<int>{1, 7, 3}));
}

TEST_F(SmallPanelsTest, TheGuideKeepsTheHomeBarRefreshesHomeOnTouchAndItsBackButtonClosesIt) {
    std::vector<int> refreshed;
    PopupManager::setHomeRefresher([&](int reason) { refreshed.push_back(reason); });
    GuidePanel* guide = show(std::make_unique<GuidePanel>());
    EXPECT_TRUE(guide->keepsHomeBarVisible());
    EXPECT_TRUE(guide->isFullScreen());
    struct Case {
        int kind;
        bool allowed;
    } kinds[] = {{0, true}, {2, true}, {3, false}, {5, false}, {6, true}, {7, true}};
    for (const Case& c : kinds) {
        EXPECT_EQ(guide->allowsHomeElement(c.kind), c.allowed) << c.kind;
    }
    EXPECT_TRUE(guide->acceptsItemKind(0));
    EXPECT_TRUE(guide->acceptsItemKind(42));
    TouchEvent touch;
    touch.touchId = 1;
    // Drops whatever showing the panel may have recorded, so that the list holds the refresh made
    // by the touch alone.
    refreshed.clear();
    guide->onTouchBegin(touch);
    EXPECT_EQ(refreshed, std::vector<int>{0}); // the home screen's direct refresh
    ASSERT_NE(guide->backButton(), nullptr);
    EXPECT_TRUE(guide->backButton()->isVisible());
    guide->onButtonPressed(*guide->backButton());
    EXPECT_TRUE(guide->isClosed() || guide->isClosing());
    // The refresher writes to a vector local to this test, so it has to go before the vector does;
    // TearDown would be too late.
    PopupManager::setHomeRefresher(nullptr);
}

// The frame buttons' sounds: the name panel's close button plays the popup-button row, the guide's back
// button the ordinary one, each once when pressed.
TEST_F(SmallPanelsTest, TheNamePanelsCloseAndTheGuidesBackPlayTheirButtonSounds) {
    std::vector<std::string> played;
    GameButton::setSoundHook([&played](const String& sound) { played.emplace_back(sound.c_str()); });
    NamePanel* name = show(std::make_unique<NamePanel>());
    GuidePanel* guide = show(std::make_unique<GuidePanel>());
    struct Case {
        const char* what;
        Button* button;
        std::string sound;
    };
    for (const Case& c : {Case{"name panel close", name->closeButton(), Panel::popupButtonSound().c_str()},
                          Case{"guide back", guide->backButton(), Panel::buttonSound().c_str()}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.button, nullptr);
        // Emptied before the press, so the comparison also fails if a button plays its sound twice
        // or plays both.
        played.clear();
        c.button->press();
        EXPECT_EQ(played, std::vector<std::string>{c.sound});
    }
    EXPECT_EQ(Panel::popupButtonSound(), String(Panel::kPopupButtonSoundRow));
    EXPECT_EQ(Panel::buttonSound(), String(Panel::kButtonSoundRow));
    // The hook refers to the local list of played sounds and is removed before that list is
    // destroyed.
    GameButton::setSoundHook(nullptr);
    frames(20);
}

TEST_F(SmallPanelsTest, TheGuidesHeaderCountPopsUpAndSettles) {
    GuidePanel* guide = show(std::make_unique<GuidePanel>());
    ASSERT_NE(guide->content(), nullptr);
    auto* count = static_cast<TextField*>(guide->content()->getClip()->getChildByName(small_panels::kGuidePopField));
    ASSERT_NE(count, nullptr);
    // Puts the count at half size at once; the growing and the settling then follow in the
    // updates.
    guide->popHeaderCount();
    EXPECT_FLOAT_EQ(count->getScaleX(), 0.5f);
    // Each frame shows the value at the time before it: the second tween starts on the frame after the
    // first one ended.
    frames(1, 0.2f);
    EXPECT_FLOAT_EQ(count->getScaleX(), 0.5f);
    frames(1, 0.15f);
    // Uses the 0.2 s of the frame before, not this frame's 0.15 s: half of 0.4 s gives 0.5 + 0.7 *
    // 0.5 = 0.85.
    EXPECT_NEAR(count->getScaleX(), 0.85f, 1e-3f); // half way to 1.2
    frames(1, 0.25f);
    // The time before this frame is 0.35 s, but adding 0.25 s passes the end, and a frame that
    // passes the end shows the end value straight away.
    EXPECT_FLOAT_EQ(count->getScaleX(), 1.2f); // past 0.4 s: the end value
    frames(1, 0.1f);
    EXPECT_FLOAT_EQ(count->getScaleX(), 1.2f); // the settle starts
    frames(1, 0.05f);
    // The 0.1 s of the frame before has taken the settle half way from 1.2 down to 1.0.
    EXPECT_NEAR(count->getScaleX(), 1.1f, 1e-3f);
    frames(1, 0.15f);
    EXPECT_FLOAT_EQ(count->getScaleX(), 1.0f);
    guide->popHeaderCount();
    EXPECT_EQ(guide->headerCountCalls(), 2);
    // The field shows how often the count has popped, so the second call makes it "2".
    EXPECT_STREQ(count->getText().c_str(), "2");
}

TEST_F(SmallPanelsTest, TheShortEntrysConfirmFollowsItsValidatorAndHolds) {
    ShortEntryPopup* popup = show(std::make_unique<ShortEntryPopup>(std::vector<String>{String("Ada")}, 0, nullptr));
    ASSERT_NE(popup->input(), nullptr);
    Button* confirm = popup->button(small_panels::kShortEntryConfirmId);
    ASSERT_NE(confirm, nullptr);
    // The first hold blocks the button while the lock value is 0 and gives way when it is 1; the
    // second blocks it with the lock value at 0. The last row lets go of both, to show that a hold
    // leaves nothing behind.
    struct Case {
        const char* text;
        bool first;
        bool second;
        int32_t lock;
        bool enabled;
    } cases[] = {
        {"Ada", false, false, 0, true},  {"   ", false, false, 0, false}, {"Ada", true, false, 0, false},
        {"Ada", true, false, 1, true},  {"Ada", false, true, 0, false},  {"Bo", false, false, 0, true},
    };
    for (const Case& c : cases) {
        lockValue = c.lock;
        popup->setHeld(c.first, c.second);
        popup->input()->setText(String(c.text));
        // Brings the button up to date at once, so no frame has to run between the rows.
        popup->refreshNow();
        EXPECT_EQ(confirm->isEnabled(), c.enabled) << c.text << ' ' << c.first << c.second << c.lock;
    }
}

TEST_F(SmallPanelsTest, TheShortEntryPagesThroughItsListPreviewsTheTextAndHandsOnTheTrimmedName) {
    std::vector<std::string> confirmed;
    ShortEntryPopup* popup = show(std::make_unique<ShortEntryPopup>(
        std::vector<String>{String("Ada"), String("Bo"), String("Cy")}, 0,
        [&](const String& name) { confirmed.emplace_back(name.c_str()); }));
    ASSERT_NE(popup->input(), nullptr);
    frames(1);
    Button* previous = popup->button(small_panels::kShortEntryPreviousId);
    Button* next = popup->button(small_panels::kShortEntryNextId);
    ASSERT_NE(previous, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isEnabled());
    ASSERT_NE(popup->preview(), nullptr);
    EXPECT_STREQ(popup->preview()->getText().c_str(), "Ada");
    popup->onButtonPressed(*next);
    frames(1);
    EXPECT_STREQ(popup->input()->text().c_str(), "Bo");
    EXPECT_STREQ(popup->preview()->getText().c_str(), "Bo");
    // The popup is at index 1 of three names: the first press goes to 0 and the second from 0
    // round to 2.
    popup->onButtonPressed(*previous);
    popup->onButtonPressed(*previous); // wraps to the last
    frames(1);
    EXPECT_EQ(popup->listIndex(), 2);
    // This name is not in the list: what was typed is what gets handed on, without the spaces
    // around it.
    popup->input()->setText(String(" Cy2 "));
    frames(1);
    popup->onButtonPressed(*popup->button(small_panels::kShortEntryConfirmId));
    EXPECT_EQ(confirmed, std::vector<std::string>{"Cy2"});
    EXPECT_TRUE(popup->isClosed() || popup->isClosing());
}

TEST_F(SmallPanelsTest, TheShortEntryWithOneNameCannotPageAndTheLockedHomeClearsAndHidesTheEntry) {
    ShortEntryPopup* popup = show(std::make_unique<ShortEntryPopup>(std::vector<String>{String("Ada")}, 0, nullptr));
    frames(1);
    EXPECT_FALSE(popup->button(small_panels::kShortEntryPreviousId)->isEnabled());
    EXPECT_FALSE(popup->button(small_panels::kShortEntryNextId)->isEnabled());
    DisplayObject* entryButton = popup->getClip()->getChildByName("entry_btn");
    ASSERT_NE(entryButton, nullptr);
    EXPECT_TRUE(entryButton->isVisible());
    lockValue = 1;
    // The entry is made active first, so that finding it not shown after the frame is the work of
    // the lock.
    popup->input()->setActive(true);
    frames(1);
    EXPECT_TRUE(popup->input()->text().isEmpty());
    EXPECT_FALSE(popup->input()->isShown());
    EXPECT_FALSE(entryButton->isVisible());
    EXPECT_FALSE(popup->getClip()->getChildByName("hint_part")->isVisible());
    EXPECT_FALSE(popup->button(small_panels::kShortEntryConfirmId)->isVisible());
    // No call tells the popup about the lock; it reads the value again as it updates, so one frame
    // brings the controls back.
    lockValue = 0;
    frames(1);
    EXPECT_TRUE(entryButton->isVisible());
    EXPECT_TRUE(popup->button(small_panels::kShortEntryConfirmId)->isVisible());
}

TEST_F(SmallPanelsTest, TheEntryPanelSendsANewTextOnceAtTheNextFrameAndClosesWhenTheModelChanges) {
    // Set before the panel is made, since the panel takes the model's text as it opens, both as
    // the entry's text and as the remembered value.
    modelText = String("Old");
    EntryPanel* panel = show(std::make_unique<EntryPanel>());
    ASSERT_NE(panel->input(), nullptr);
    ASSERT_NE(panel->okButton(), nullptr);
    EXPECT_STREQ(panel->input()->text().c_str(), "Old");
    EXPECT_STREQ(panel->remembered().c_str(), "Old");
    EXPECT_FALSE(panel->keepsHomeElementsVisible());
    ASSERT_NE(panel->backButton(), nullptr);
    EXPECT_FALSE(panel->backButton()->isVisible());
    frames(1);
    EXPECT_TRUE(panel->input()->isShown()); // the keyboard comes up once
    panel->input()->setText(String("New"));
    // The submit just leaves a request, which the panel acts on in its update.
    panel->input()->onSubmit();
    EXPECT_TRUE(sent.empty()); // at the next frame
    frames(1);
    EXPECT_EQ(sent, std::vector<std::string>{"New"});
    EXPECT_STREQ(panel->keptText().c_str(), "New");
    EXPECT_FALSE(panel->input()->isShown());
    EXPECT_FALSE(panel->okButton()->isEnabled()); // busy until the model changes
    // A press while the panel is busy neither sends the text again nor closes the panel.
    panel->onButtonPressed(*panel->okButton());
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(panel->isClosed() || panel->isClosing());
    // The server's answer goes to the open panel of its kind: shown, and the panel takes a text again.
    ql::test::testPopupManager()->findPopupByType(small_panels::kEntryPanelKind)->onServerValue(3, String("Taken"));
    EXPECT_STREQ(panel->resultField()->getText().c_str(), "Taken");
    // The answer alone ends the busy state: the model still holds "Old" at this point.
    EXPECT_TRUE(panel->okButton()->isEnabled());
    modelText = String("New");
    frames(1); // the model's value changed: the panel closed itself and the manager let it go
    // The panel is looked up by its kind because the old pointer must not be used any more: the
    // manager owned the panel and has let it go.
    EXPECT_EQ(ql::test::testPopupManager()->findPopupByType(small_panels::kEntryPanelKind), nullptr);
}

TEST_F(SmallPanelsTest, TheEntryPanelClosesWithoutSendingTheValueItOpenedWith) {
    modelText = String("Same");
    EntryPanel* panel = show(std::make_unique<EntryPanel>());
    ASSERT_NE(panel->okButton(), nullptr);
    frames(1);
    // Trimmed, this equals the remembered "Same", so the press closes the panel at once; a new
    // text would have been sent and the panel kept open until the model changed.
    panel->input()->setText(String(" Same "));
    panel->onButtonPressed(*panel->okButton());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(panel->isClosed() || panel->isClosing());
}

TEST_F(SmallPanelsTest, TheEntryPanelsEmptyEntryShowsItsPlaceholderAndTheClearButtonStartsAfresh) {
    // modelText is left empty here, so the panel opens with nothing in its entry.
    EntryPanel* panel = show(std::make_unique<EntryPanel>());
    ASSERT_NE(panel->input(), nullptr);
    ASSERT_NE(panel->clearButton(), nullptr);
    frames(1);
    EXPECT_TRUE(panel->input()->isShown()); // the first frame brought the keyboard up
    panel->input()->onEditingEnded();       // the player puts it away with nothing typed
    EXPECT_FALSE(panel->input()->isShown());
    EXPECT_TRUE(panel->isPlaceholderShown());
    EXPECT_TRUE(panel->input()->isAutoFit());
    EXPECT_STREQ(panel->input()->field()->getText().c_str(), "Tap to type");
    EXPECT_FALSE(panel->okButton()->isEnabled());
    ASSERT_NE(panel->resultField(), nullptr);
    panel->resultField()->setText(String("refused"));
    // While the clear button is locked a press must change nothing: the result text stays and the
    // entry stays put away. Unlocked, the same press empties the result, takes the placeholder off
    // and brings the entry back.
    panel->setClearLocked(true);
    panel->onButtonPressed(*panel->clearButton());
    EXPECT_STREQ(panel->resultField()->getText().c_str(), "refused");
    EXPECT_FALSE(panel->input()->isShown());
    panel->setClearLocked(false);
    panel->onButtonPressed(*panel->clearButton());
    EXPECT_TRUE(panel->resultField()->getText().isEmpty());
    EXPECT_FALSE(panel->isPlaceholderShown());
    EXPECT_TRUE(panel->input()->isShown());
    panel->onButtonPressed(*panel->refreshButton()); // a refresh asks for a submit at the next frame
    // Set after the refresh was pressed, yet this is the text that goes out: the entry is read
    // when the request is carried out at the next frame, not when it is made.
    panel->input()->setText(String("Mine"));
    frames(1);
    EXPECT_EQ(sent, std::vector<std::string>{"Mine"});
}

} // namespace
} // namespace ql::test
