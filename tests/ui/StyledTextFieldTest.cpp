#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FixtureFontFile.h"
#include "LogCapture.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table46Data.h"
#include "ui/DrawContext.h"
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
    EXPECT_TRUE(StyledTextField().plainText);
    const Table46Data object(nullptr);
    TextField* made = makeInputField(clip->findTextField("label"), String("12 tickets"), &object);
    ASSERT_NE(made, nullptr);
    auto* entry = dynamic_cast<StyledTextField*>(made);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(clip->findTextField("label"), entry);
    EXPECT_EQ(entry->inlineObject, &object);
    EXPECT_TRUE(entry->hasInlineObject);
    EXPECT_FALSE(entry->plainText);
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

// The icon row of an entry field is drawn after its text: one square a line high per value in that value's
// colour. A field that stays plain, or whose row is no icon row, draws no icon.
TEST(StyledTextFieldTest, AnIconRowIsDrawnAfterTheText) {
    FixtureFontFile fixture;
    ASSERT_NE(fixture.font(), nullptr);
    Table46Data gold(nullptr);
    gold.values.add(0xFFD700);
    gold.values.add(static_cast<int32_t>(0x80FF0000u));
    const Table46Data bare(nullptr);
    const Table03Data otherTable(nullptr);

    const auto measuredRight = [](StyledTextField& field) {
        DrawContext context;
        context.measuring = true;
        field.draw(context, Matrix2x3(), ColorTransform(), 0, 0.0f);
        return context.measuredAny ? context.measured.right : -1.0f;
    };
    struct Case {
        const char* what;
        const char* text;
        const GameData* row;
        bool plain;
        std::vector<QuadRect> squares;
        std::vector<std::array<float, 4>> colours;
    } cases[] = {
        {"two values", "AAA", &gold, false, {{38, 0, 58, 20}, {60, 0, 80, 20}},
         {{1.0f, 215 / 255.0f, 0, 1}, {1, 0, 0, 128 / 255.0f}}},
        {"no values: the text colour", "AAA", &bare, false, {{38, 0, 58, 20}}, {{1, 1, 1, 1}}},
        {"no text: at the box's corner, the box high", "", &gold, false, {{0, 0, 30, 30}, {32, 0, 62, 30}}, {}},
        {"still plain", "AAA", &gold, true, {}, {}},
        {"a row of another table", "AAA", &otherTable, false, {}, {}},
        {"no row", "AAA", nullptr, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = labelClip();
        ASSERT_NE(clip, nullptr);
        TextField* plain = clip->findTextField("label");
        plain->setFont(fixture.font());
        plain->setAutoFit(false);
        plain->setBox({0, 0, 200, 30});
        StyledTextField* field = TextField::toStyledField(plain);
        ASSERT_NE(field, nullptr);
        field->setTextColour({1, 1, 1, 1});
        ASSERT_EQ(makeInputField(field, String(c.text), c.row), field);
        field->plainText = c.plain;
        const float textOnly = [&] {
            const bool had = field->hasInlineObject;
            field->hasInlineObject = false;
            const float right = measuredRight(*field);
            field->hasInlineObject = had;
            return right;
        }();
        const std::vector<StyledTextField::InlineIconSquare> squares = field->inlineIconSquares();
        ASSERT_EQ(squares.size(), c.squares.size());
        for (size_t i = 0; i < squares.size(); ++i) {
            EXPECT_NEAR(squares[i].rect.left, c.squares[i].left, 0.01f) << i;
            EXPECT_NEAR(squares[i].rect.top, c.squares[i].top, 0.01f) << i;
            EXPECT_NEAR(squares[i].rect.right, c.squares[i].right, 0.01f) << i;
            EXPECT_NEAR(squares[i].rect.bottom, c.squares[i].bottom, 0.01f) << i;
            if (i < c.colours.size()) {
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(squares[i].rgba[k], c.colours[i][k], 0.002f) << i;
            }
        }
        // What the field draws reaches as far as its icon, and no farther than its text without one.
        const float drawn = measuredRight(*field);
        EXPECT_NEAR(drawn, squares.empty() ? textOnly : std::max(textOnly, squares.back().rect.right), 0.01f);
    }
}

} // namespace
} // namespace ql::test
