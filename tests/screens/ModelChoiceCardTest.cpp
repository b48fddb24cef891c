// The model choice card of a data row: its export and state, its width, the selected frame and the flash
// that fades from its button.

#include <gtest/gtest.h>

#include <memory>

#include "HomePressFixture.h"
#include "data/DataTables.h"
#include "screens/messages/ModelChoiceCard.h"
#include "ui/Button.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"

namespace ql {
namespace {

namespace mcc = model_choice_card;

using ModelChoiceCardTest = HomePressFixture;

// A row that is not the special choice row: its export's state stops at frame 1 and its marker is hidden
// and kept; the card is as wide as its button; selected, the state shows frame 0.
TEST_F(ModelChoiceCardTest, ARowsCardShowsItsStateAndHidesItsMarker) {
    const GameData* row = DataTables::getRow(29, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(ModelChoiceCard::isSpecialChoiceRow(row));
    EXPECT_FALSE(ModelChoiceCard::isSpecialChoiceRow(nullptr));
    ModelChoiceCard card(row);
    MovieClip* clip = card.cardClip();
    ASSERT_NE(clip, nullptr);
    MovieClip* state = clip->findMovieClip(mcc::kStateChild);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getCurrentFrame(), 1);
    ASSERT_NE(card.marker(), nullptr);
    EXPECT_FALSE(card.marker()->isVisible());
    EXPECT_GT(card.getWidth(), 0.0f);
    EXPECT_FLOAT_EQ(card.getWidth(), card.button()->getWidth());
    card.setSelected(true);
    card.update(0.016f);
    EXPECT_EQ(state->getCurrentFrame(), 0);
    card.setSelected(false);
    card.update(0.016f);
    EXPECT_EQ(state->getCurrentFrame(), 1);
}

// A flash of 0.5 fades at four a second: gone after 0.125 s of frames (to the float steps' rounding), and
// it stays at 0; the button's additive colour follows it.
TEST_F(ModelChoiceCardTest, AFlashFadesToNothingAndStays) {
    ModelChoiceCard card(DataTables::getRow(29, 0));
    ASSERT_NE(card.cardClip(), nullptr);
    card.flash(0.5f);
    card.update(0.05f);
    EXPECT_NEAR(card.flashAmount(), 0.3f, 1e-5f);
    EXPECT_EQ(card.cardClip()->getColorTransform().addRed, static_cast<uint8_t>(0.3f * 255.0f));
    card.update(0.05f);
    card.update(0.025f);
    EXPECT_NEAR(card.flashAmount(), 0.0f, 1e-6f) << "0.125 s of frames";
    EXPECT_EQ(card.cardClip()->getColorTransform().addRed, 0);
    for (int i = 0; i < 3; ++i) {
        card.update(0.05f);
    }
    EXPECT_FLOAT_EQ(card.flashAmount(), 0.0f);
    EXPECT_EQ(card.cardClip()->getColorTransform().addRed, 0);
    EXPECT_EQ(card.cardClip()->getColorTransform().addBlue, 0);
}

} // namespace
} // namespace ql
