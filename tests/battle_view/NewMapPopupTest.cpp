#include "battle_view/mapedit/NewMapPopup.h"

#include <gtest/gtest.h>

#include <string>

#include "SampleDataTest.h"
#include "data/DataTables.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/InputField.h"
#include "ui/SmallPanels.h"
#include "ui/TextField.h"
#include "core/LocalizedText.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "PeerServer.h"
#include "../ui/UiTestTexts.h"

#include <chrono>
#include <thread>

// The new-map popup's choices against the shipped data set: stepping through modes and templates with
// wrapping, the template kept across mode changes, and the create button's refusals and its single send.

namespace ql::test {
namespace {

// The create request goes to the process's message manager (one without a connection: it takes the
// message and drops it).
class NewMapPopupTest : public SampleDataTest {
protected:
    void SetUp() override {
        SampleDataTest::SetUp();
        previousManager_ = MessageManager::global();
        MessageManager::setGlobal(&manager_);
    }
    void TearDown() override {
        MessageManager::setGlobal(previousManager_);
        SampleDataTest::TearDown();
    }
    MessageManager manager_{nullptr};
    MessageManager* previousManager_ = nullptr;
};

TEST_F(NewMapPopupTest, IndicesWrapBothWays) {
    struct Case {
        int32_t i, n, wrapped;
    };
    const Case cases[] = {{-1, 3, 2}, {3, 3, 0}, {7, 3, 1}, {-4, 3, 2}, {0, 1, 0}, {5, 0, 5}, {-2, 0, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(wrapIndex(c.i, c.n), c.wrapped) << c.i << " of " << c.n;
    }
}

TEST_F(NewMapPopupTest, ModesAndTemplatesStepWithWrappingAndTheTemplateStays) {
    NewMapPopup popup;
    ASSERT_EQ(popup.modes.size(), 8u); // the sample's modes, in table order
    EXPECT_TRUE(popup.noTemplateChosen());
    struct Step {
        bool mode; // a mode step, else a template step
        int32_t step;
        int32_t modeIndex;
        int32_t templateIndex;
    };
    const Step steps[] = {
        {true, 1, 0, 0},   // the first "next" from nothing takes mode 0
        {true, -1, 7, 0},  // "previous" from the first takes the last
        {true, 1, 0, 0},   // "next" from the last takes the first
        {true, 2, 2, 0},
        {false, 1, 2, 0},  // one template: stepping stays on it
        {false, -1, 2, 0},
    };
    for (const Step& s : steps) {
        if (s.mode) {
            popup.stepMode(s.step);
        } else {
            popup.stepTemplate(s.step);
        }
        EXPECT_EQ(popup.modeIndex, s.modeIndex) << s.mode << " " << s.step;
        EXPECT_EQ(popup.templateIndex, s.templateIndex) << s.mode << " " << s.step;
    }
    // The enabled pairing offers every mode; the disabled one offers none.
    ASSERT_NE(popup.chosenTemplate(), nullptr);
    EXPECT_EQ(std::string(popup.chosenTemplate()->getName().c_str()), "standard_pairing");
    EXPECT_FALSE(popup.noTemplateChosen());
    for (const Table48Data* mode : popup.modes) {
        EXPECT_EQ(templatesForMode(mode).size(), 1u);
    }
    EXPECT_TRUE(templatesForMode(nullptr).empty());
    // A step of 0 is reported and changes nothing.
    const int32_t errors = popup.errorsReported;
    popup.stepMode(0);
    EXPECT_EQ(popup.errorsReported, errors + 1);
    EXPECT_EQ(popup.modeIndex, 2);
}

TEST_F(NewMapPopupTest, CreateNeedsAModeAndATemplateAndSendsOnce) {
    NewMapPopup popup;
    ASSERT_NE(popup.nameInput(), nullptr);
    popup.nameInput()->setText(String("My arena"));
    EXPECT_FALSE(popup.create());
    EXPECT_EQ(popup.lastFloatingText, String(new_map::kNoModeText));
    // A mode that no template offers: the first index over an empty list, and no template to create with.
    NewMapPopup bare;
    bare.modes = {nullptr};
    bare.selectMode(0);
    EXPECT_EQ(bare.templateIndex, 0);
    EXPECT_TRUE(bare.templates.empty());
    EXPECT_TRUE(bare.noTemplateChosen());
    bare.selectTemplate(3); // nothing to choose
    EXPECT_EQ(bare.templateIndex, 0);
    EXPECT_FALSE(bare.create());
    // No modes at all: reported, nothing chosen.
    NewMapPopup none;
    none.modes.clear();
    none.selectMode(1);
    EXPECT_EQ(none.modeIndex, -1);
    EXPECT_EQ(none.errorsReported, 2); // the empty mode list, and the template display finds none
    // With both chosen but no message manager to take the request, nothing goes out and the popup stays
    // free to try again.
    popup.selectMode(1);
    MessageManager::setGlobal(nullptr);
    EXPECT_FALSE(popup.create());
    EXPECT_FALSE(popup.busy);
    MessageManager::setGlobal(&manager_);
    // With both chosen the request goes out once, with the typed name.
    EXPECT_TRUE(popup.create());
    EXPECT_TRUE(popup.busy);
    EXPECT_EQ(popup.sentName, String("My arena"));
    EXPECT_FALSE(popup.create());
}

// The popup's own buttons: the arrows choose the next or previous mode or template (previous from no
// choice wraps to the last), create sends the request once.
TEST_F(NewMapPopupTest, ItsButtonsStepTheChoicesAndCreateOnce) {
    NewMapPopup popup;
    popup.nameInput()->setText(String("Button arena"));
    for (int b = 0; b < static_cast<int>(NewMapPopup::Button::Count); ++b) {
        ASSERT_NE(popup.button(static_cast<NewMapPopup::Button>(b)), nullptr) << b;
    }
    const auto press = [&popup](NewMapPopup::Button b) { popup.button(b)->press(); };
    using B = NewMapPopup::Button;
    struct Step {
        B button;
        int32_t modeIndex;
        int32_t templateIndex;
    };
    const Step steps[] = {
        {B::PreviousMode, 7, 0}, // from no mode: -1 passed on, which wraps to the last
        {B::NextMode, 0, 0},     // from the last to the first
        {B::NextMode, 1, 0},
        {B::PreviousMode, 0, 0},
        {B::NextTemplate, 0, 0}, // one template: the arrows stay on it
        {B::PreviousTemplate, 0, 0},
    };
    for (const Step& s : steps) {
        press(s.button);
        EXPECT_EQ(popup.modeIndex, s.modeIndex) << static_cast<int>(s.button);
        EXPECT_EQ(popup.templateIndex, s.templateIndex) << static_cast<int>(s.button);
    }
    EXPECT_EQ(popup.buttonPresses, 6);
    press(B::Create);
    EXPECT_TRUE(popup.busy);
    const bool again = popup.create();
    EXPECT_FALSE(again); // the request went out once
    // A button of another popup is not one of these.
    NewMapPopup other;
    popup.onButtonPressed(*other.button(B::NextMode));
    EXPECT_EQ(popup.modeIndex, 0);
    EXPECT_EQ(popup.buttonPresses, 7);
}

// The icon place shows the chosen template's icon, the mode panel names the chosen mode.
TEST_F(NewMapPopupTest, TheChosenTemplatesIconStandsInTheIconPlaceAndTheModeIsNamed) {
    NewMapPopup popup;
    ASSERT_NE(popup.clip(), nullptr);
    ASSERT_GE(popup.modes.size(), 2u);
    // No row: reported, no slot made.
    const int32_t errors = popup.errorsReported;
    popup.showRowIcon(nullptr);
    EXPECT_EQ(popup.errorsReported, errors + 1);
    EXPECT_EQ(popup.iconSlot(), nullptr);

    auto* panel = static_cast<MovieClip*>(popup.clip()->getChildByName(new_map::kModePanel));
    ASSERT_NE(panel, nullptr);
    auto* frame = static_cast<MovieClip*>(panel->getChildByName(new_map::kIconFrame));
    ASSERT_NE(frame, nullptr);
    const TextField* modeName = panel->findTextField(new_map::kModeNameField);
    ASSERT_NE(modeName, nullptr);
    for (int32_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        popup.selectMode(m);
        ASSERT_NE(popup.chosenTemplate(), nullptr);
        ClipSlot* slot = popup.iconSlot();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getParent(), frame);
        EXPECT_FALSE(frame->getChildByName(new_map::kIconPlaceholder)->isVisible());
        EXPECT_EQ(popup.iconRow(), popup.chosenTemplate());
        EXPECT_EQ(slot->getDataRow(), popup.chosenTemplate());
        const Table48Data& mode = *popup.modes[static_cast<size_t>(m)];
        const String key = mode.getTextKey().isEmpty() ? mode.getName() : mode.getTextKey();
        EXPECT_EQ(modeName->getText(), localizedTextOr(key.c_str(), key.c_str()));
    }
    // The same template again loads nothing.
    const int32_t loads = popup.iconLoads;
    popup.showTemplate();
    EXPECT_EQ(popup.iconLoads, loads);
}

// The marker shows exactly while no template index is set; a mode offering no template shows no marker
// (its index is 0) but the template display reports the missing entry.
TEST_F(NewMapPopupTest, TheNoTemplateMarkerShowsWhileNoTemplateIndexIsSet) {
    NewMapPopup popup;
    DisplayObject* marker = popup.noTemplateMarker();
    ASSERT_NE(marker, nullptr);
    ASSERT_GE(popup.modes.size(), 2u);
    // Nothing chosen yet: the marker stands and the mode panel names nothing.
    popup.showMode();
    EXPECT_TRUE(marker->isVisible());
    // A mode that offers a template: the marker goes and the template's icon shows.
    popup.selectMode(1);
    EXPECT_FALSE(marker->isVisible());
    ASSERT_NE(popup.iconSlot(), nullptr);
    EXPECT_TRUE(popup.iconSlot()->isVisible());
    // Its template list emptied under it: the template display reports the missing entry and hides the icon;
    // the index is still set, so no marker.
    popup.templates.clear();
    int32_t errors = popup.errorsReported;
    popup.showTemplate();
    EXPECT_EQ(popup.errorsReported, errors + 1);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_FALSE(popup.iconSlot()->isVisible());
    // An index cleared: the mode display shows the marker.
    popup.templateIndex = -1;
    errors = popup.errorsReported;
    popup.showMode();
    EXPECT_TRUE(marker->isVisible());
    // No mode at all: the marker shows, the mode's name is cleared and the icon place is hidden; both the
    // empty mode list and the missing template are reported.
    popup.modes.clear();
    errors = popup.errorsReported;
    popup.selectMode(0);
    EXPECT_EQ(popup.modeIndex, -1);
    EXPECT_EQ(popup.errorsReported, errors + 2);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_FALSE(popup.iconSlot()->isVisible());
    auto* panel = static_cast<MovieClip*>(popup.clip()->getChildByName(new_map::kModePanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->findTextField(new_map::kModeNameField)->getText().isEmpty());
}

// The button ids against a server: the arrows by id step as the buttons do, create sends one 12100 whose
// bytes (read back by the peer) carry the chosen mode's kind, the chosen template and the typed name;
// without a mode or a template a centred floating text says which is missing and nothing goes out.
TEST_F(NewMapPopupTest, TheButtonIdsChooseAndCreateSendsOneRequestOnTheWire) {
    PeerServer peer(PeerScenario::kSession, 10);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    ServerConnection connection;
    ConnectionSettings settings;
    settings.port = port;
    auto opening = std::make_unique<Message10100>();
    opening->protocolVersion = 1;
    ASSERT_TRUE(connection.connect(settings, std::move(opening), std::make_unique<Message10101>(),
                                   LoginDetails{LongId(1, 2), String("map-test")}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connection.isConnected() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(connection.isConnected());
    MessageManager connected(&connection);
    MessageManager::setGlobal(&connected);

    NewMapPopup popup;
    popup.nameInput()->setText(String("Wire arena"));
    popup.onButton(new_map::kCreateButtonId);
    EXPECT_EQ(popup.lastFloatingText, String(new_map::kNoModeText)) << "no mode chosen";
    struct Step {
        int32_t id;
        int32_t modeIndex;
        int32_t templateIndex;
    } steps[] = {
        {new_map::kPreviousModeButtonId, 7, 0}, // from no mode: the last
        {new_map::kNextModeButtonId, 0, 0},
        {new_map::kNextModeButtonId, 1, 0},
        {new_map::kPreviousTemplateButtonId, 1, 0}, // one template: stays
        {new_map::kNextTemplateButtonId, 1, 0},
        {0, 1, 0}, // an id of no button
        {6, 1, 0},
    };
    for (const Step& step : steps) {
        popup.onButton(step.id);
        EXPECT_EQ(popup.modeIndex, step.modeIndex) << step.id;
        EXPECT_EQ(popup.templateIndex, step.templateIndex) << step.id;
    }
    ASSERT_NE(popup.mode(), nullptr);
    ASSERT_NE(popup.chosenTemplate(), nullptr);
    const std::string expected = "mode " + std::to_string(popup.mode()->getInt1()) + ", template " +
                                 popup.chosenTemplate()->getName().c_str() + ", name Wire arena";
    popup.onButton(new_map::kCreateButtonId);
    popup.onButton(new_map::kCreateButtonId); // pressed twice: one request
    ASSERT_TRUE(peer.waitFor([](const PeerStats& stats) { return !stats.newMapRequests.empty(); }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.stats().newMapRequests, (std::vector<std::string>{expected}));
    MessageManager::setGlobal(&manager_);
}

// A mode without a template: the floating text names the missing template.
TEST_F(NewMapPopupTest, AModeWithoutATemplateSaysSo) {
    NewMapPopup popup;
    popup.modes = {popup.modes.front()};
    popup.selectMode(0);
    popup.templates.clear();
    popup.templateIndex = -1;
    popup.onButton(new_map::kCreateButtonId);
    EXPECT_EQ(popup.lastFloatingText, String(new_map::kNoTemplateText));
    EXPECT_FALSE(popup.busy);
}


// The popup's frame upkeep with the home's value 110 read through the small panels' services.
class NewMapPopupFrameTest : public NewMapPopupTest {
protected:
    void SetUp() override {
        NewMapPopupTest::SetUp();
        saved_ = setSmallPanelServices({nullptr,
                                        [this](int32_t id) { return id == small_panels::kHomeEntryLockValue ? lockValue : 0; },
                                        nullptr, nullptr, nullptr});
    }
    void TearDown() override {
        setSmallPanelServices(saved_);
        NewMapPopupTest::TearDown();
    }
    int32_t lockValue = 0;
    SmallPanelServices saved_;
};

// Create is enabled exactly when the typed name passes the check and the popup is not held: held for the
// home while the home value 110 is not 1, and held while the request is on its way.
TEST_F(NewMapPopupFrameTest, CreateFollowsTheNameAndTheHolds) {
    NewMapPopup popup;
    ASSERT_NE(popup.nameInput(), nullptr);
    GameButton* create = popup.button(NewMapPopup::Button::Create);
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled()); // no name yet
    struct Case {
        const char* name;
        bool holdsForHome;
        bool busy;
        int32_t lock;
        bool enabled;
    } cases[] = {
        {"Arena", false, false, 0, true}, {"   ", false, false, 0, false}, {"", false, false, 0, false},
        {"Arena", true, false, 0, false}, {"Arena", true, false, 1, true}, {"Arena", false, true, 0, false},
    };
    for (const Case& c : cases) {
        lockValue = c.lock;
        popup.holdsForHome = c.holdsForHome;
        popup.busy = c.busy;
        popup.nameInput()->setText(String(c.name));
        popup.refreshNow();
        EXPECT_EQ(create->isEnabled(), c.enabled) << '"' << c.name << "\" " << c.holdsForHome << c.busy << c.lock;
    }
    // A refresh asked for runs at the next frame.
    popup.busy = false;
    lockValue = 0;
    popup.holdsForHome = false;
    popup.nameInput()->setText(String("Later"));
    popup.markForRefresh();
    EXPECT_TRUE(popup.refreshPending());
    popup.update(0.016f);
    EXPECT_FALSE(popup.refreshPending());
    EXPECT_TRUE(create->isEnabled());
    // Sending the request disables it at once.
    popup.selectMode(0);
    ASSERT_TRUE(popup.create());
    EXPECT_FALSE(create->isEnabled());
}

// The template arrows work only while a template is chosen among more than one; the preview shows the
// name as typed; the locked home clears and hides the entry and hides create until it unlocks.
TEST_F(NewMapPopupFrameTest, ArrowsPreviewAndTheLockedHome) {
    NewMapPopup popup;
    ASSERT_NE(popup.preview(), nullptr);
    GameButton* next = popup.button(NewMapPopup::Button::NextTemplate);
    GameButton* previous = popup.button(NewMapPopup::Button::PreviousTemplate);
    popup.update(0.016f);
    EXPECT_FALSE(next->isEnabled()); // no template chosen
    popup.selectMode(0);
    ASSERT_EQ(popup.templates.size(), 1u);
    popup.update(0.016f);
    EXPECT_FALSE(next->isEnabled()); // one template only
    popup.templates.push_back(popup.templates.front());
    popup.update(0.016f);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());

    popup.nameInput()->setText(String("Dune"));
    popup.update(0.016f);
    EXPECT_STREQ(popup.preview()->getText().c_str(), "Dune");
    EXPECT_STREQ(popup.shownName().c_str(), "Dune");

    DisplayObject* hint = popup.clip()->getChildByName(new_map::kEntryHint);
    ASSERT_NE(hint, nullptr);
    DisplayObject* area = popup.clip()->getChildByName(new_map::kNameArea);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(popup.nameArea(), nullptr);
    GameButton* create = popup.button(NewMapPopup::Button::Create);
    lockValue = 1;
    popup.nameInput()->setActive(true);
    popup.update(0.016f);
    EXPECT_TRUE(popup.nameInput()->text().isEmpty());
    EXPECT_FALSE(popup.nameInput()->isShown());
    EXPECT_FALSE(area->isVisible());
    popup.nameArea()->press(); // the locked home keeps the entry closed
    EXPECT_FALSE(popup.nameInput()->isShown());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(create->isVisible());
    EXPECT_STREQ(popup.preview()->getText().c_str(), "");
    lockValue = 0;
    popup.update(0.016f);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(area->isVisible());
    EXPECT_TRUE(create->isVisible());
    popup.nameArea()->press(); // a tap on the name's area opens the entry
    EXPECT_TRUE(popup.nameInput()->isShown());
}

// The built-in face's own parts: the title, the labelled closing button, the help button, the info
// part's three lines and the entry's two placeholders (in the field while it is empty, and in the hint
// part under it). Each is a named part of the popup's clip with its text.
TEST_F(NewMapPopupFrameTest, TheFaceHasItsTitleButtonsInfoAndPlaceholders) {
    ScopedTestTexts texts;
    texts.set(new_map::kTitleKey, "New map");
    texts.set(new_map::kDismissKey, "Close");
    texts.set(new_map::kInfoKey, "Pick a mode and a template, then name your map.");
    texts.set(new_map::kNamePlaceholderKey, "Name your map");
    texts.set(new_map::kHintKey, "Up to 15 letters");
    NewMapPopup popup;
    MovieClip* clip = popup.clip();
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(popup.dismissButton(), nullptr);
    ASSERT_NE(popup.helpButton(), nullptr);
    ASSERT_NE(popup.infoPart(), nullptr);
    auto* hintPart = dynamic_cast<MovieClip*>(clip->getChildByName(new_map::kEntryHint));
    ASSERT_NE(hintPart, nullptr);
    ASSERT_NE(popup.nameInput(), nullptr);
    const std::string modeCount = std::to_string(popup.modes.size());
    ASSERT_GT(popup.modes.size(), 0u);
    struct Case {
        const char* part;
        TextField* field;
        std::string text;
    } cases[] = {
        {"title", clip->findTextField(Panel::kTitleField), "New map"},
        {"info line", popup.infoPart()->findTextField(new_map::kInfoText),
         "Pick a mode and a template, then name your map."},
        {"length limit", popup.infoPart()->findTextField(new_map::kInfoLimit), "15"},
        {"mode count", popup.infoPart()->findTextField(new_map::kInfoModes), modeCount},
        {"entry placeholder", popup.nameInput()->field(), "Name your map"},
        {"second placeholder", hintPart->findTextField(new_map::kHintText), "Up to 15 letters"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr) << c.part;
        EXPECT_EQ(std::string(c.field->getText().c_str()), c.text) << c.part;
    }
    EXPECT_STREQ(popup.dismissButton()->caption().c_str(), "Close");
    EXPECT_STREQ(popup.helpButton()->caption().c_str(), "?");

    // The help button runs the help hook and leaves the popup open; the closing button closes it.
    int helps = 0;
    SmallPanelServices services = setSmallPanelServices({});
    services.openHelp = [&helps] { ++helps; };
    setSmallPanelServices(services);
    popup.onButtonPressed(*popup.helpButton());
    EXPECT_EQ(helps, 1);
    EXPECT_FALSE(popup.isClosing());
    EXPECT_EQ(popup.buttonPresses, 0) << "neither is one of the choice buttons";
    popup.onButtonPressed(*popup.dismissButton());
    EXPECT_TRUE(popup.isClosing() || popup.isFinished());
    EXPECT_EQ(helps, 1);
}

// The name entry takes at most 15 UTF-16 units while the name fits its field.
TEST_F(NewMapPopupFrameTest, TheNameIsCutAtFifteen) {
    NewMapPopup popup;
    popup.update(0.016f);
    popup.nameInput()->setText(String("A name longer than fifteen"));
    EXPECT_EQ(popup.nameInput()->text().getCharacterCount(), small_panels::kMapNameMaxLength);
}

} // namespace
} // namespace ql::test
