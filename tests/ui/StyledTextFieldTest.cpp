#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/StyledTextField.h"
#include "ui/TextClipSupport.h"

namespace ql::test {
namespace {

// A clip with a shape under a text field "label" (box 200 x 30 at (-100, -15)) and a second field "note".
std::unique_ptr<MovieClip> labelClip() {
    ClipFileWriter w;
    w.addShape(1, {{-100, -15, 100, 15, 40, 40, 60, 255}});
    w.addTextField(2, String("hello"), {-100, -15, 100, 15});
    w.addTextField(3, String("note"), {-100, 20, 100, 40});
    w.addTimeline(4, {{1, "back"}, {2, "label"}, {3, "note"}});
    w.addExport("label", 4);
    const std::vector<uint8_t> bytes = w.write();
    static std::vector<std::unique_ptr<ClipFile>> files; // the clips borrow their file's definitions
    files.push_back(ClipFile::fromBytes(bytes.data(), bytes.size(), String("test/styled_label.qc")));
    return files.back()->instantiateExport("label");
}

TEST(StyledTextFieldTest, AClipsFieldIsReplacedInItsPlaceAndAStyledOneIsKept) {
    auto clip = labelClip();
    ASSERT_NE(clip, nullptr);
    TextField* plain = clip->findTextField("label");
    ASSERT_NE(plain, nullptr);
    plain->setPosition(12.0f, 34.0f);
    const int index = plain->getIndexInParent();
    StyledTextField* styled = TextField::toStyledField(plain);
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(clip->findTextField("label"), styled); // under the instance's name
    EXPECT_EQ(styled->getParent(), clip.get());
    EXPECT_EQ(styled->getIndexInParent(), index);
    EXPECT_FLOAT_EQ(styled->getX(), 12.0f);
    EXPECT_FLOAT_EQ(styled->getY(), 34.0f);
    EXPECT_EQ(std::string(styled->getText().c_str()), "hello");
    EXPECT_FLOAT_EQ(styled->getBox().right - styled->getBox().left, 200.0f);
    EXPECT_EQ(clip->getNumChildren(), 3);
    // Styled already: the same field back, nothing replaced.
    EXPECT_EQ(TextField::toStyledField(styled), styled);
    EXPECT_EQ(clip->findTextField("label"), styled);
}

TEST(StyledTextFieldTest, AFieldOutsideAClipCannotBeStyled) {
    Sprite holder;
    TextField loose;
    holder.addChild(&loose);
    TextField alone;
    struct Case {
        const char* what;
        TextField* field;
    } cases[] = {{"in a sprite", &loose}, {"without a parent", &alone}, {"null", nullptr}};
    StyledTextField sentinel;
    for (const Case& c : cases) {
        StyledTextField* styled = &sentinel;
        EXPECT_EQ(errorsDuring([&] { styled = TextField::toStyledField(c.field); }), 1) << c.what;
        EXPECT_EQ(styled, nullptr) << c.what;
    }
    EXPECT_EQ(loose.getParent(), &holder); // left where it was
}

// An entry field: the clip's field becomes the styled one in its place, keeps the object shown with the
// text and the text it last fitted; outside a clip an error and no field.
TEST(StyledTextFieldTest, AnEntryFieldKeepsItsObjectAndTheTextItLastFitted) {
    auto clip = labelClip();
    ASSERT_NE(clip, nullptr);
    const int object = 7;
    TextField* made = makeInputField(clip->findTextField("label"), String("12 tickets"), &object);
    ASSERT_NE(made, nullptr);
    auto* entry = dynamic_cast<StyledTextField*>(made);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(clip->findTextField("label"), entry);
    EXPECT_EQ(entry->inlineObject, &object);
    EXPECT_TRUE(entry->hasInlineObject);
    EXPECT_EQ(entry->getText(), String("12 tickets"));
    EXPECT_EQ(entry->lastFittedText, String("12 tickets"));
    // Again, without an object and with a new text: the same field, the new text fitted.
    EXPECT_EQ(makeInputField(entry, String("3 tickets"), nullptr), entry);
    EXPECT_FALSE(entry->hasInlineObject);
    EXPECT_EQ(entry->lastFittedText, String("3 tickets"));

    Sprite holder;
    TextField loose;
    holder.addChild(&loose);
    TextField* none = &loose;
    EXPECT_EQ(errorsDuring([&] { none = makeInputField(&loose, String("x"), nullptr); }), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(makeInputField(nullptr, String("x"), nullptr), nullptr);
}

} // namespace
} // namespace ql::test
