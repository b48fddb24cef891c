#include "battle_view/mapedit/NewMapPopup.h"

#include <gtest/gtest.h>

#include <string>

#include "SampleDataTest.h"
#include "data/DataTables.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

// The new-map popup's choices against the shipped data set: stepping through modes and templates with
// wrapping, the template kept across mode changes, and the create button's refusals and its single send.

namespace ql::test {
namespace {

class NewMapPopupTest : public SampleDataTest {};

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
    EXPECT_TRUE(popup.noTemplateShown());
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
    EXPECT_FALSE(popup.noTemplateShown());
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
    popup.name = String("My arena");
    EXPECT_FALSE(popup.create());
    EXPECT_EQ(popup.lastFloatingText, String(new_map::kNoModeText));
    // A mode that no template offers: the first index over an empty list, and no template to create with.
    NewMapPopup bare;
    bare.modes = {nullptr};
    bare.selectMode(0);
    EXPECT_EQ(bare.templateIndex, 0);
    EXPECT_TRUE(bare.templates.empty());
    EXPECT_TRUE(bare.noTemplateShown());
    bare.selectTemplate(3); // nothing to choose
    EXPECT_EQ(bare.templateIndex, 0);
    EXPECT_FALSE(bare.create());
    // No modes at all: reported, nothing chosen.
    NewMapPopup none;
    none.modes.clear();
    none.selectMode(1);
    EXPECT_EQ(none.modeIndex, -1);
    EXPECT_EQ(none.errorsReported, 1);
    // With both chosen the request goes out once.
    popup.selectMode(1);
    EXPECT_TRUE(popup.create());
    EXPECT_TRUE(popup.busy);
    EXPECT_FALSE(popup.create());
}

// The popup's own buttons: the arrows choose the next or previous mode or template (previous from no
// choice wraps to the last), create sends the request once.
TEST_F(NewMapPopupTest, ItsButtonsStepTheChoicesAndCreateOnce) {
    NewMapPopup popup;
    popup.name = String("Button arena");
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

TEST_F(NewMapPopupTest, TheChosenModesIconStandsInTheIconPlaceAndLoadsOncePerRow) {
    NewMapPopup popup;
    ASSERT_NE(popup.clip(), nullptr);
    ASSERT_GE(popup.modes.size(), 2u);
    // No row: reported, no slot made.
    const int32_t errors = popup.errorsReported;
    popup.showRowIcon(nullptr);
    EXPECT_EQ(popup.errorsReported, errors + 1);
    EXPECT_EQ(popup.iconSlot(), nullptr);

    popup.selectMode(0);
    ClipSlot* slot = popup.iconSlot();
    ASSERT_NE(slot, nullptr);
    auto* panel = static_cast<MovieClip*>(popup.clip()->getChildByName(new_map::kModePanel));
    ASSERT_NE(panel, nullptr);
    auto* frame = static_cast<MovieClip*>(panel->getChildByName(new_map::kIconFrame));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(slot->getParent(), frame);
    EXPECT_FALSE(frame->getChildByName(new_map::kIconPlaceholder)->isVisible());
    EXPECT_EQ(slot->getDataRow(), popup.modes[0]);
    EXPECT_EQ(popup.iconLoads, 1);

    // The same row again loads nothing; another mode reloads the same slot.
    popup.showRowIcon(popup.modes[0]);
    popup.selectMode(0);
    EXPECT_EQ(popup.iconLoads, 1);
    popup.stepMode(1);
    EXPECT_EQ(popup.iconSlot(), slot);
    EXPECT_EQ(slot->getDataRow(), popup.modes[1]);
    EXPECT_EQ(popup.iconRow(), popup.modes[1]);
    EXPECT_EQ(popup.iconLoads, 2);
}

TEST_F(NewMapPopupTest, TheNoTemplateMarkerShowsUntilAModeWithATemplateIsChosen) {
    NewMapPopup popup;
    DisplayObject* marker = popup.noTemplateMarker();
    ASSERT_NE(marker, nullptr);
    ASSERT_GE(popup.modes.size(), 2u);
    // Nothing chosen yet: the marker stands.
    popup.showMode();
    EXPECT_TRUE(marker->isVisible());
    // A mode that offers a template: the marker goes and the mode's icon shows.
    popup.selectMode(1);
    EXPECT_FALSE(marker->isVisible());
    ASSERT_NE(popup.iconSlot(), nullptr);
    EXPECT_TRUE(popup.iconSlot()->isVisible());
    EXPECT_EQ(popup.iconRow(), popup.modes[1]);
    // Its template list emptied under it: the template display reports the missing entry, the marker is back.
    popup.templates.clear();
    const int32_t errors = popup.errorsReported;
    popup.showTemplate();
    EXPECT_EQ(popup.errorsReported, errors + 1);
    EXPECT_TRUE(marker->isVisible());
    // No mode at all: the marker shows and the icon place is hidden, with no report of a missing template.
    popup.modes.clear();
    const int32_t before = popup.errorsReported;
    popup.selectMode(0);
    EXPECT_EQ(popup.modeIndex, -1);
    EXPECT_EQ(popup.errorsReported, before + 1); // only the empty mode list
    EXPECT_TRUE(marker->isVisible());
    EXPECT_FALSE(popup.iconSlot()->isVisible());
}

} // namespace
} // namespace ql::test
