// A kept text: its field's start values, and the HUD's rewrite that makes one kept text per owner and
// starts the owner's timer only for a changed text.
#include <gtest/gtest.h>

#include "ui/KeptText.h"
#include "ui/TextField.h"

namespace ql {
namespace {

TEST(KeptTextTest, KeepsTheFieldsStartAndWritesTextsAndNumbers) {
    TextField field;
    field.setPosition(4.0f, 17.0f);
    KeptText kept(field);
    EXPECT_EQ(kept.startFontSize(), field.getFontSize());
    EXPECT_FLOAT_EQ(kept.startY(), 17.0f);
    kept.setText(String("hello"));
    EXPECT_EQ(field.getText(), String("hello"));
    kept.setNumber(-42);
    EXPECT_EQ(field.getText(), String("-42"));
}

TEST(KeptTextTest, TheHudRewritesOnlyAChangedTextAndNotesItsMainField) {
    TextField main;
    TextField other;
    HudTextOwner owner;
    owner.mainField = &main;
    EXPECT_TRUE(setHudText(owner, String("3"), main));
    ASSERT_NE(owner.kept, nullptr);
    EXPECT_EQ(&owner.kept->field(), &main);
    EXPECT_FLOAT_EQ(owner.timer, HudTextOwner::kShowTime);
    EXPECT_TRUE(owner.lastWasMain);

    owner.timer = 0.0f;
    EXPECT_FALSE(setHudText(owner, String("3"), main));
    EXPECT_FLOAT_EQ(owner.timer, 0.0f);

    other.setText(String("x"));
    EXPECT_TRUE(setHudText(owner, String("4"), other));
    EXPECT_FALSE(owner.lastWasMain);
    EXPECT_EQ(&owner.kept->field(), &other);
    EXPECT_EQ(other.getText(), String("4"));
    EXPECT_EQ(main.getText(), String("3"));
}

} // namespace
} // namespace ql
