/*
 * Builds single option items straight on the editor that a MapEditLogic hands out, with no screen
 * around them. The fixture gives that editor a 21 x 33 map before each test, and items and
 * assertions share it, so a press is checked from both sides: the item's flag and clip frame, and
 * the editor's option ids, dirty flag and written text. An option set changed directly on the
 * editor needs a refresh() before an existing item is checked again.
 */
#include "battle_view/mapedit/MapOptionItem.h"

#include <gtest/gtest.h>

#include <string>

#include "battle_view/mapedit/MapEditLogic.h"
#include "tilemap/MapEditController.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The map editor's option items: the toggle follows the edited map's option set, a press adds or takes
// off the option (and so changes the map text's option line), and only options with a picture show one.

namespace ql::test {
namespace {

class MapOptionItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(editor(), nullptr);
        ASSERT_TRUE(editor()->resize(21, 33));
    }
    MapEditController* editor() { return logic_.editor(); }
    // Cuts the option line out of the freshly written map text, without its newline. Without such
    // a line the result is empty; if the line ends the text, the npos count makes substr run to
    // the end.
    std::string optionLine() {
        const std::string text = editor()->writeMapText();
        const size_t at = text.find("Mods");
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    }

    MapEditLogic logic_;
};

TEST_F(MapOptionItemTest, TheToggleFollowsTheMapsOptionsAndChangesThem) {
    editor()->addOptionId(3);
    MapOptionItem chosen(3, editor());
    MapOptionItem other(13, editor());
    ASSERT_NE(chosen.toggleButton(), nullptr);
    ASSERT_NE(chosen.toggleClip(), nullptr);
    EXPECT_TRUE(chosen.chosen);
    // Frame 0 of the toggle clip is the chosen look, frame 1 the other.
    EXPECT_EQ(chosen.toggleClip()->getCurrentFrame(), 0);
    EXPECT_FALSE(other.chosen);
    EXPECT_EQ(other.toggleClip()->getCurrentFrame(), 1);
    ASSERT_NE(chosen.getClip()->findTextField(map_option_item::kValueField), nullptr);
    EXPECT_STREQ(chosen.getClip()->findTextField(map_option_item::kValueField)->getText().c_str(), "Option 3");
    EXPECT_STREQ(chosen.getClip()->findTextField(map_option_item::kCaptionField)->getText().c_str(), "#3");

    // Neither the resize in SetUp nor addOptionId leaves the map dirty, so the flag seen below
    // comes from the press.
    EXPECT_FALSE(editor()->isDirty());
    other.toggleButton()->press();
    EXPECT_TRUE(other.chosen);
    EXPECT_EQ(other.toggleClip()->getCurrentFrame(), 0);
    EXPECT_TRUE(editor()->isDirty());
    EXPECT_EQ(optionLine(), "Mods,3,13");

    chosen.toggleButton()->press();
    EXPECT_FALSE(chosen.chosen);
    EXPECT_EQ(chosen.toggleClip()->getCurrentFrame(), 1);
    EXPECT_EQ(optionLine(), "Mods,13");
    // An item refreshed after the set changed elsewhere reads it again.
    editor()->removeOptionId(13);
    other.refresh();
    EXPECT_FALSE(other.chosen);
    // An empty result means that the text has no "Mods" line at all once the last option is gone,
    // not a bare one.
    EXPECT_EQ(optionLine(), "");
}

TEST_F(MapOptionItemTest, PicturesStandInThePlaceholderOnlyForOptionsThatHaveOne) {
    struct Case {
        int32_t value;
        bool picture;
    };
    for (const Case c : {Case{1, true}, Case{4, true}, Case{13, false}, Case{16, false}}) {
        MapOptionItem item(c.value, editor());
        MovieClip* place = item.getClip()->findMovieClip(map_option_item::kPicturePlace);
        ASSERT_NE(place, nullptr);
        EXPECT_FALSE(place->isVisible()) << c.value;
        EXPECT_EQ(item.picture() != nullptr, c.picture) << c.value;
        if (item.picture() != nullptr) {
            EXPECT_EQ(item.picture()->getParent(), item.getClip());
            EXPECT_FLOAT_EQ(item.picture()->getX(), place->getX());
            place->setVisible(true); // a hidden clip measures nothing
            EXPECT_NEAR(item.picture()->getHeight(), place->getHeight(), 0.01f) << c.value;
            // Keeps the height comparison from passing with zero on both sides.
            EXPECT_GT(place->getHeight(), 0.0f);
        }
    }
}

TEST_F(MapOptionItemTest, WithoutAnEditorOrWithANegativeValueNothingChanges) {
    MapOptionItem loose(2, nullptr);
    loose.toggleButton()->press();
    EXPECT_FALSE(loose.chosen);
    MapOptionItem negative(-1, editor());
    const int frame = negative.toggleClip()->getCurrentFrame();
    negative.toggleButton()->press();
    EXPECT_EQ(negative.toggleClip()->getCurrentFrame(), frame);
    EXPECT_TRUE(editor()->optionIds().empty());
    EXPECT_FALSE(editor()->isDirty());
}

} // namespace
} // namespace ql::test
