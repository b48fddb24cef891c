/*
 * Checks the panel that shows system messages, from the texts and buttons a mode selects to what a
 * press sets off. The fixture swaps the services and the link opener for recorders, so a press
 * ends as a line of text in a list instead of an account switch, a restart or a quit. Most tests
 * run a table of cases: they create a panel, read its fields and buttons through the helpers,
 * press one, and compare the recorded calls. The services must be in place before a panel is
 * created, because some messages are built from their values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "UiTestFont.h"

namespace ql::test {
namespace {

// What the panel's buttons reached, through services recording every call.
struct Reached {
    // One entry per call, such as "switch 7-21", in the order the calls came. A single comparison
    // therefore checks which service ran, with what value, how often and in what order.
    std::vector<std::string> calls;
};

// A new fixture object is made for every test, so the recorded calls and links start empty and
// homeValue starts at 0.
class SystemMessagePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        // The call returns the services that were set before, which TearDown needs to put them
        // back. The braces fill the services by position, so a lambda added or moved here has to
        // follow the order of the members.
        previous = setSystemMessageServices(
            {[this](const SystemMessage& m) {
                 reached.calls.push_back("switch " + std::to_string(m.target.getHigh()) + "-" +
                                         std::to_string(m.target.getLow()));
                 return true;
             },
             [this](int value) { reached.calls.push_back("value " + std::to_string(value)); },
             [this](int mode) { reached.calls.push_back("screen " + std::to_string(mode)); },
             [this] { reached.calls.push_back("game operation"); },
             [] { return String("Robin"); },
             [] { return std::array<int64_t, 3>{12, 3400, 5}; },
             [this](int key) -> int64_t { return key == ConnectionPopup::kTemplateHomeValue ? homeValue : 0; },
             [this] { reached.calls.push_back("quit"); }});
        links.clear();
        setLinkOpener([this](const String& url) { links.push_back(url.c_str()); });
    }
    // The opener and the services capture this fixture. They have to be taken back before it is
    // destroyed, or a panel in a later test would call into an object that is gone.
    void TearDown() override {
        setLinkOpener(nullptr);
        setSystemMessageServices(previous);
        PopupManager::destroyInstance();
    }

    // Looks in the panel's own clip first and then in the clip of its content, since a part may
    // sit in either. A part found in neither counts as not visible, so a false result does not
    // prove that the part exists.
    static bool visible(const ConnectionPopup& panel, const char* part) {
        const DisplayObject* object = panel.getClip() != nullptr ? panel.getClip()->getChildByName(part) : nullptr;
        if (object == nullptr && panel.content() != nullptr && panel.content()->getClip() != nullptr) {
            object = panel.content()->getClip()->getChildByName(part);
        }
        return object != nullptr && object->isVisible();
    }
    // A missing field gives "(none)" and not an empty text, so the cases that expect an empty
    // title or message still fail if the field itself is not there.
    static std::string field(const ConnectionPopup& panel, const char* name) {
        const TextField* f = findPopupField(panel, name);
        return f != nullptr ? std::string(f->getText().c_str()) : std::string("(none)");
    }

    // The id 7-21 is filled in even when target is false; only hasTarget tells the panel whether
    // there is an account to switch to. The name, number and amount come back in the messages as
    // "Robin (14 characters, 12,500 gems)".
    static SystemMessage offer(int type, bool flag, bool target) {
        SystemMessage m;
        m.type = type;
        m.firstText = "first";
        m.secondText = "second";
        m.flag = flag;
        m.hasTarget = target;
        m.target = LongId(7, 21);
        m.hasRecord = true;
        m.name = "Robin";
        m.number = 14;
        m.amount = 12500;
        return m;
    }

    // Borrowed from the singleton: valid from SetUp until TearDown destroys the manager.
    PopupManager* popups = nullptr;
    SystemMessageServices previous;
    Reached reached;
    std::vector<std::string> links;
    // The service reads this when it is called, so a test can change it after SetUp as long as it
    // does so before creating the panel.
    int64_t homeValue = 0;
};

TEST_F(SystemMessagePanelTest, TheModeChoosesTheTextsAndTheButtonsShown) {
    // Texts with values are built from the fixture's services: 12, 3400 and 5 become "Level 12,
    // 3,400 trophies and 5 wins.", with the thousands grouped. A given text is not always shown:
    // in mode 108 it is the link, and the message stays a fixed sentence.
    const struct {
        int mode;
        const char* text; // null: the mode-only constructor (markup on)
        const char* title;
        const char* message;
        // The first two say whether cancel_btn and info_btn are visible; ok_btn is expected in
        // every case. The last says whether closing the panel has something to run.
        bool second, third, closeAction;
    } cases[] = {
        {31, nullptr, "Leave the game", "Do you want to leave the game?", true, false, false},
        {87, nullptr, "Update ready", "A new version is ready. The game starts again when you close this.", true, false, true},
        {106, nullptr, "Your name", "You play as Robin.", true, false, false},
        {58, nullptr, "Your progress", "Level 12, 3,400 trophies and 5 wins.", false, true, false},
        {100, "Back at noon", "Notice", "Back at noon", true, false, false},
        {112, "code 7", "Error", "Something went wrong: code 7", true, false, false},
        {111, "a reason", "Message", "a reason", true, false, false},
        {108, "https://example.org/page", "More information", "Open the page to read more.", true, false, false},
        // A mode that the set-up does not list: an empty title and message.
        {42, nullptr, "", "", true, false, false},
        {42, "ignored", "", "", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto panel = c.text != nullptr ? createSystemMessagePanel(c.mode, String(c.text)) : createSystemMessagePanel(c.mode);
        ASSERT_NE(panel->getClip(), nullptr);
        EXPECT_EQ(panel->getPopupKind(), 3);
        EXPECT_EQ(panel->popupMode(), c.mode);
        EXPECT_EQ(field(*panel, "title"), c.title);
        EXPECT_EQ(field(*panel, "message"), c.message);
        // A text handed in by the caller is shown literally, so characters in it cannot act as
        // markup; the mode's own texts are read as markup.
        EXPECT_EQ(findPopupField(*panel, "message")->isMarkup(), c.text == nullptr);
        EXPECT_TRUE(visible(*panel, "ok_btn"));
        EXPECT_EQ(visible(*panel, "cancel_btn"), c.second);
        EXPECT_EQ(visible(*panel, "info_btn"), c.third);
        EXPECT_FALSE(visible(*panel, "back_btn"));
        EXPECT_FALSE(visible(*panel, "close_btn"));
        EXPECT_EQ(panel->hasCloseAction(), c.closeAction);
    }
}

// Every form is made without a clip and sets itself up on the clip its creator then loads; a creator whose
// export is missing leaves it without a clip but with its mode and texts; a second load is refused.
TEST_F(SystemMessagePanelTest, EachFormSetsItselfUpOnTheClipItsCreatorLoads) {
    // The last maker captures this string by reference and passes on its address, so it has to
    // live as long as the table.
    const String code("QL-42");
    const struct {
        const char* name;
        std::function<std::unique_ptr<ConnectionPopup>()> make;
        int mode;
        const char* title;
        const char* message;
    } cases[] = {
        {"a mode", [] { return std::make_unique<ConnectionPopup>(31); }, 31, "Leave the game", "Do you want to leave the game?"},
        {"a mode and a text", [] { return std::make_unique<ConnectionPopup>(100, String("Hello")); }, 100, "Notice", "Hello"},
        {"a value", [] { return std::make_unique<ConnectionPopup>(ConnectionPopup::ValueTag{}, 1200); }, 20, "Reward waiting",
         "You have 1,200 waiting. Collect it now?"},
        {"a server message", [&code] { return std::make_unique<ConnectionPopup>(113, offer(1, false, false), &code); }, 113,
         "Account transfer", "Your transfer code is QL-42."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ConnectionPopup> panel = c.make();
        EXPECT_EQ(panel->getClip(), nullptr);
        EXPECT_EQ(panel->firstButton(), nullptr);
        // The constructor settles the mode but not the texts: the title stays empty until a load
        // is tried.
        EXPECT_TRUE(panel->shownTitle().isEmpty());
        ASSERT_TRUE(panel->loadClip(String(Popup::kPopupClipFile), systemMessageExport()));
        EXPECT_EQ(panel->popupMode(), c.mode);
        EXPECT_EQ(field(*panel, "title"), c.title);
        EXPECT_EQ(field(*panel, "message"), c.message);
        ASSERT_NE(panel->firstButton(), nullptr);
        EXPECT_EQ(findButtonField(panel->firstButton(), "ok_label")->getText(), String("OK"));
        EXPECT_FALSE(visible(*panel, "back_btn"));
        EXPECT_FALSE(panel->loadClip(String(Popup::kPopupClipFile), systemMessageExport()));
        EXPECT_EQ(field(*panel, "title"), c.title);

        std::unique_ptr<ConnectionPopup> missing = c.make();
        // The attempt alone fills in the texts, even though it fails. With no clip there is no
        // field to read, so they are taken from the panel through shownTitle and shownMessage.
        EXPECT_FALSE(missing->loadClip(String(Popup::kPopupClipFile), String("no_such_export")));
        EXPECT_EQ(missing->getClip(), nullptr);
        EXPECT_EQ(missing->popupMode(), c.mode);
        EXPECT_EQ(std::string(missing->shownTitle().c_str()), c.title);
        EXPECT_EQ(std::string(missing->shownMessage().c_str()), c.message);
    }
}

TEST_F(SystemMessagePanelTest, EachFrameAnEmptyButtonLabelGetsItsDefaultText) {
    const struct {
        const char* button;
        const char* label;
        const char* emptied; // the label emptied before the frame
        const char* shown;   // after the frame
    } cases[] = {
        {"ok_btn", "ok_label", "", "OK"},
        {"cancel_btn", "cancel_label", "", "Close"},
        {"ok_btn", "ok_label", "Kept", "Kept"}, // a label with a text keeps it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.emptied);
        auto panel = createSystemMessagePanel(31);
        // One side is made a std::string so that the characters are compared; two plain char
        // pointers would compare addresses.
        Button* button = c.button == std::string("ok_btn") ? panel->firstButton() : panel->secondButton();
        ASSERT_NE(button, nullptr);
        TextField* label = findButtonField(button, c.label);
        ASSERT_NE(label, nullptr);
        label->setText(String(c.emptied));
        // The default text is put in by the frame's update, not when the label is emptied, so
        // without this call the label would stay empty.
        panel->update(1.0f / 30.0f);
        EXPECT_EQ(std::string(label->getText().c_str()), c.shown);
    }
}

TEST_F(SystemMessagePanelTest, TheSmallPrintModesShrinkTheMessageFont) {
    if (!haveUiTestFont()) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_TRUE(installUiTestFont());
    // Releases the font and the glyphs on every way out from here, also when a failure or an
    // exception ends the test early, so that later tests do not run with this font. The panels
    // below are temporaries and are gone before it runs.
    struct Fonts {
        ~Fonts() {
            FontManager::destroy();
            GlyphCache::destroy();
        }
    } fonts;
    const int base = findPopupField(*createSystemMessagePanel(31), "message")->getFontSize();
    for (const int mode : {105, 107}) {
        // The size is two less than the normal one but not under 2: a base of 12 gives 10, a base
        // of 3 gives 2. The panel lives only until the end of this statement, so the field's
        // pointer must not be kept beyond it.
        EXPECT_EQ(findPopupField(*createSystemMessagePanel(mode), "message")->getFontSize(), std::max(base - 2, 2)) << mode;
    }
}

TEST_F(SystemMessagePanelTest, AServerMessageTurnsThePanelIntoItsMode) {
    // Each panel is created with mode 5, and the message then replaces that mode by its type, flag
    // and target. Type 22687 ends in 99 when flagged, in 13 with only a target and in 19 with
    // neither. Type 24221 ends in 13 even when flagged. Only 23494 sets the offer flag, and only
    // in its unflagged cases.
    const struct {
        int type;
        bool flag, target;
        int mode;
        const char* message;
        bool offerFlag, closeAction;
    } cases[] = {
        {22687, true, true, 99, "Robin (14 characters, 12,500 gems) is linked elsewhere.", false, false},
        {22687, false, true, 13, "Load Robin (14 characters, 12,500 gems)?", false, false},
        {22687, false, false, 19, "No other account was found.", false, false},
        {23494, true, true, 99, "Robin (14 characters, 12,500 gems) is linked elsewhere.", false, false},
        {23494, false, true, 13, "Switch to Robin (14 characters, 12,500 gems)?", true, false},
        {23494, false, false, 34, "No other account was found.", true, false},
        // The recovered account's message ignores the flag byte and keeps the close action.
        {24221, true, true, 13, "Robin (14 characters, 12,500 gems) was found. Load it?", false, true},
        {24221, false, false, 89, "No other account was found.", false, true},
    };
    for (const auto& c : cases) {
        // Packs the three inputs into one number that differs for each case: type 22687 with flag
        // and target gives 226873.
        SCOPED_TRACE(c.type * 10 + (c.flag ? 1 : 0) + (c.target ? 2 : 0));
        auto panel = createSystemMessagePanel(5, offer(c.type, c.flag, c.target), nullptr);
        EXPECT_EQ(panel->popupMode(), c.mode);
        EXPECT_EQ(field(*panel, "message"), c.message);
        EXPECT_EQ(panel->offerFlag(), c.offerFlag);
        EXPECT_EQ(panel->hasCloseAction(), c.closeAction);
        EXPECT_EQ(panel->message().name, String("Robin"));
        EXPECT_TRUE(visible(*panel, "ok_btn"));
        EXPECT_TRUE(visible(*panel, "cancel_btn"));
        EXPECT_FALSE(visible(*panel, "info_btn"));
        EXPECT_FALSE(visible(*panel, "close_btn"));
    }
    // The platform offer's load button is labelled so.
    auto platform = createSystemMessagePanel(5, offer(22687, false, true), nullptr);
    EXPECT_EQ(findButtonField(platform->firstButton(), "ok_label")->getText(), String("Load"));
}

TEST_F(SystemMessagePanelTest, TransferModesFillTheGivenTextIntoTheirTemplate) {
    const String code("AB-12");
    const struct {
        int mode;
        int64_t homeValue;
        const char* message;
    } cases[] = {
        {113, 0, "Your transfer code is AB-12."},
        {114, 0, "Use AB-12 on your other device."},
        {114, 1, "AB-12 is linked to this device."},
    };
    for (const auto& c : cases) {
        // Must come before the panel is created, since the message is built then. Mode 114 picks
        // its sentence by this value: 0 gives the one for the other device, 1 the one for a device
        // already linked.
        homeValue = c.homeValue;
        auto panel = createSystemMessagePanel(c.mode, offer(1, false, false), &code);
        EXPECT_EQ(field(*panel, "title"), "Account transfer") << c.mode;
        EXPECT_EQ(field(*panel, "message"), c.message) << c.mode;
    }
    // Another type with a listed mode shows that mode's texts, with markup.
    auto other = createSystemMessagePanel(100, offer(1, false, false), &code);
    EXPECT_EQ(field(*other, "message"), "AB-12");
    // This differs from a panel made from just mode 100 and a text, where markup is off: here the
    // text arrives as the filling of a server message.
    EXPECT_TRUE(findPopupField(*other, "message")->isMarkup());
}

TEST_F(SystemMessagePanelTest, TheButtonsActByTheModeThenClose) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<ConnectionPopup>()> make;
        // True presses the first button, false the second.
        bool first;
        // The complete list of expected calls: an empty one means that the press reaches no
        // service and the panel just closes.
        std::vector<std::string> calls;
        std::vector<std::string> links;
    } cases[] = {
        {"offer loads the account", [] { return createSystemMessagePanel(5, offer(23494, false, true), nullptr); }, true,
         {"switch 7-21"}, {}},
        {"offer declined", [] { return createSystemMessagePanel(5, offer(23494, false, true), nullptr); }, false, {}, {}},
        // The recovered account's panel restarts the game when it closes, whichever button.
        {"recovered offer loads and restarts", [] { return createSystemMessagePanel(5, offer(24221, false, true), nullptr); },
         true, {"switch 7-21", "game operation"}, {}},
        {"recovered offer declined restarts", [] { return createSystemMessagePanel(5, offer(24221, false, true), nullptr); },
         false, {"game operation"}, {}},
        // Mode 89 clears the close action before closing: nothing runs.
        {"nothing recovered", [] { return createSystemMessagePanel(5, offer(24221, false, false), nullptr); }, true, {}, {}},
        {"value used", [] { return createSystemValuePanel(250); }, true, {"value 250"}, {}},
        {"value declined", [] { return createSystemValuePanel(250); }, false, {}, {}},
        // Mode 87: the first button takes the further screen instead of the restart; the second restarts.
        {"update page", [] { return createSystemMessagePanel(87); }, true, {"screen 87"}, {}},
        {"update later", [] { return createSystemMessagePanel(87); }, false, {"game operation"}, {}},
        {"link opened", [] { return createSystemMessagePanel(108, String("https://example.org/page")); }, true, {},
         {"https://example.org/page"}},
        {"plain link refused", [] { return createSystemMessagePanel(108, String("file:///etc/passwd")); }, true, {}, {}},
        {"flagged offer screen", [] { return createSystemMessagePanel(5, offer(22687, true, true), nullptr); }, true,
         {"screen 99"}, {}},
        {"quit question: quit", [] { return createSystemMessagePanel(31); }, true, {"quit"}, {}},
        {"quit question: stay", [] { return createSystemMessagePanel(31); }, false, {}, {}},
        {"fixed mode", [] { return createSystemMessagePanel(88); }, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole table runs in one fixture, so what the case before recorded has to be dropped.
        reached.calls.clear();
        links.clear();
        auto panel = c.make();
        ASSERT_NE(c.first ? panel->firstButton() : panel->secondButton(), nullptr);
        // The button's action runs before the close action, which is why the recovered offer
        // expects "switch 7-21" first and "game operation" after it.
        panel->onButtonPressed(*(c.first ? panel->firstButton() : panel->secondButton()));
        // Either state will do, so the test does not depend on whether closing takes further
        // frames.
        EXPECT_TRUE(panel->isClosing() || panel->isClosed());
        EXPECT_EQ(reached.calls, c.calls);
        // The https address reaches the opener, while the file address does not, though the panel
        // closes in both cases.
        EXPECT_EQ(links, c.links);
        // A second press of a closing panel does nothing more.
        panel->onButtonPressed(*(c.first ? panel->firstButton() : panel->secondButton()));
        EXPECT_EQ(reached.calls, c.calls);
    }
}

TEST_F(SystemMessagePanelTest, TheBackKeysQuitQuestionIsThePanelInModeThirtyOne) {
    registerStandardPopupKinds();
    ASSERT_TRUE(showPopupOfKind(kQuitQuestionPopupKind));
    // The manager owns the panel and this pointer is only borrowed. The cast also proves that the
    // quit question is built as a ConnectionPopup and not as a class of its own.
    auto* panel = dynamic_cast<ConnectionPopup*>(popups->findPopupByType(kQuitQuestionPopupKind));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->popupMode(), 31);
    EXPECT_EQ(field(*panel, "title"), "Leave the game");
    // The panel is filed under the kind it was asked for, not under the kind of its class. Code
    // that searches for an open system message therefore does not come upon the quit question.
    EXPECT_EQ(popups->findPopupByType(ConnectionPopup::kKind), nullptr) << "found by the kind it keeps";
    panel->onButtonPressed(*panel->firstButton());
    EXPECT_EQ(reached.calls, std::vector<std::string>{"quit"});
}

TEST_F(SystemMessagePanelTest, TheThirdButtonOfTheProgressModeOpensItsScreen) {
    auto panel = createSystemMessagePanel(58);
    ASSERT_NE(panel->thirdButton(), nullptr);
    EXPECT_EQ(findButtonField(panel->thirdButton(), "info_label")->getText(), String("More"));
    // The screen service is given the panel's own mode, hence "screen 58", and the panel closes as
    // it does for the other two buttons.
    panel->onButtonPressed(*panel->thirdButton());
    EXPECT_EQ(reached.calls, std::vector<std::string>{"screen 58"});
    EXPECT_TRUE(panel->isClosing() || panel->isClosed());
}

TEST_F(SystemMessagePanelTest, TheValueFormShowsTheValueAndKeepsItsCloseButton) {
    auto panel = createSystemValuePanel(1200);
    // No mode is passed in: this form sets its own. It also differs from the message modes in
    // leaving close_btn visible.
    EXPECT_EQ(panel->popupMode(), ConnectionPopup::kValueMode);
    EXPECT_EQ(panel->value(), 1200);
    EXPECT_EQ(field(*panel, "message"), "You have 1,200 waiting. Collect it now?");
    EXPECT_TRUE(visible(*panel, "close_btn"));
    EXPECT_FALSE(visible(*panel, "info_btn"));
    EXPECT_FALSE(visible(*panel, "back_btn"));
}

TEST_F(SystemMessagePanelTest, ANewMessageOfTheSameModeClosesTheOpenPanelWithItsFlagCleared) {
    // Each type covers one of the two flags: 24221 sets the close action, 23494 the offer flag.
    for (const int type : {24221, 23494}) {
        SCOPED_TRACE(type);
        reached.calls.clear();
        ASSERT_TRUE(popups->showPopup(createSystemMessagePanel(5, offer(type, false, true), nullptr), true));
        auto* open = dynamic_cast<ConnectionPopup*>(popups->findPopupByType(3));
        ASSERT_NE(open, nullptr);
        // Creating the panel is enough to close the open one of the same mode; it is never given
        // to the manager.
        auto next = createSystemMessagePanel(5, offer(type, false, true), nullptr);
        EXPECT_TRUE(open->isClosing() || open->isClosed());
        EXPECT_FALSE(open->hasCloseAction());
        EXPECT_FALSE(open->offerFlag());
        // The flag has to be cleared before the close begins. Otherwise the replaced 24221 panel
        // would record "game operation", a restart in the middle of showing the new message.
        EXPECT_TRUE(reached.calls.empty()) << "the closed panel ran its close action";
        // The new one keeps its own flag.
        EXPECT_EQ(next->hasCloseAction(), type == 24221);
        EXPECT_EQ(next->offerFlag(), type == 23494);
        // One second is enough for the close to finish and for the manager to let the panel go, so
        // open must not be used after this. The lookup finds nothing because next was never shown.
        popups->update(1.0f);
        EXPECT_EQ(popups->findPopupByType(3), nullptr);
    }
    // Another mode is left open.
    ASSERT_TRUE(popups->showPopup(createSystemMessagePanel(5, offer(24221, false, false), nullptr), true));
    // Both messages have type 24221, but without a target the open panel is in mode 89 and this
    // one is in mode 13. The mode decides, not the type, so the open panel stays and keeps its
    // close action.
    auto other = createSystemMessagePanel(5, offer(24221, false, true), nullptr);
    auto* open = dynamic_cast<ConnectionPopup*>(popups->findPopupByType(3));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isClosing());
    EXPECT_TRUE(open->hasCloseAction());
}

} // namespace
} // namespace ql::test
