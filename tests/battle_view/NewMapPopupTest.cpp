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
#include "ui/TextField.h"
#include "core/LocalizedText.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "net/SessionMessages.h"
#include "PeerServer.h"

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

} // namespace
} // namespace ql::test
