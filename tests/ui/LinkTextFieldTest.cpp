#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/LinkTextField.h"
#include "ui/MovieClip.h"

namespace ql::test {
namespace {

// info: a clip holding a panel clip whose text field "info" says "Read the terms." and a shape "bg".
std::shared_ptr<ClipFile> infoFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 200, 100, 20, 20, 20, 255}});
    w.addTextField(2, String("Read the terms."));
    w.addTimeline(10, {{1, "bg"}, {2, "info"}});
    w.addTimeline(20, {{10, "panel"}});
    w.addExport("screen", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("info.qc"));
}

TEST(LinkTextFieldTest, CreatedInThePlaceOfANamedTextFieldShowingTheSameText) {
    auto file = infoFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("screen");
    ASSERT_NE(clip, nullptr);
    MovieClip* panel = clip->findMovieClip("panel");
    ASSERT_NE(panel, nullptr);
    DisplayObject* old = panel->getChildByName("info");
    ASSERT_NE(old, nullptr);
    const int index = old->getIndexInParent();
    std::vector<int> taps;
    LinkTextField* field = createLinkTextField(*clip, "info", [&](int32_t id) { taps.push_back(id); });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(panel->getChildByName("info"), field); // the slot keeps its name
    EXPECT_EQ(field->getParent(), panel);
    EXPECT_EQ(field->getIndexInParent(), index); // same draw order
    EXPECT_EQ(field->getText().view(), "Read the terms.");
    EXPECT_TRUE(field->isInteractive());

    EXPECT_EQ(errorsDuring([&] {
                  EXPECT_EQ(createLinkTextField(*clip, "missing", nullptr), nullptr);
                  EXPECT_EQ(createLinkTextField(*clip, "bg", nullptr), nullptr); // not a text field
              }),
              2);
}

// Link parts: each row fills "info" with the placeholders "%1".."%4" and checks the shown characters of
// every link (start, end, id).
struct PartsCase {
    const char* name;
    const char* info;
    const char* links[4];
    int parts;
    std::vector<TextLinkRange> expected;
};

class LinkPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(LinkPartsTest, PlaceholdersBecomeColouredLinksCountedInShownCharacters) {
    const PartsCase& c = GetParam();
    LinkTextField field;
    const String placeholders[4] = {String("%1"), String("%2"), String("%3"), String("%4")};
    const String texts[4] = {String(c.links[0]), String(c.links[1]), String(c.links[2]), String(c.links[3])};
    EXPECT_EQ(fillLinkParts(field, String(c.info), placeholders, texts, 0xFF78E3FFu), c.parts);
    EXPECT_TRUE(field.isMarkup());
    EXPECT_EQ(field.getAlignFlags() & 0xF0, 0x10); // centred vertically
    ASSERT_EQ(field.links().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(field.links()[i].start, c.expected[i].start) << i;
        EXPECT_EQ(field.links()[i].end, c.expected[i].end) << i;
        EXPECT_EQ(field.links()[i].linkId, c.expected[i].linkId) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkPartsTest,
    ::testing::Values(
        PartsCase{"two_parts", "See %1 and %2.", {"terms", "privacy", "", ""}, 2, {{4, 9, 1}, {14, 21, 2}}},
        PartsCase{"repeated_placeholder", "%1 %1", {"ab", "", "", ""}, 2, {{0, 2, 1}, {3, 5, 1}}},
        PartsCase{"out_of_order", "%2 then %1", {"x", "yy", "", ""}, 2, {{0, 2, 2}, {8, 9, 1}}},
        PartsCase{"multibyte_before", "\xC3\xA9t\xC3\xA9 %3", {"", "", "\xE2\x82\xAC", ""}, 1, {{4, 5, 3}}},
        PartsCase{"no_placeholders", "plain", {"a", "b", "c", "d"}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTextFieldTest, FormatsColouredAndPlainParts) {
    EXPECT_EQ(formatLinkText(String("terms"), 0xFF78E3FFu).view(), "<cFF78E3FF>terms</c>");
    EXPECT_EQ(formatPlainLinkText(String("terms")).view(), "terms");
}

TEST(LinkTextFieldTest, ReplaceTokenMovesTheLinksAfterIt) {
    LinkTextField field;
    field.setText(String("[a] and [b]"));
    EXPECT_TRUE(field.replaceToken(2, String("[b]"), String("second")));
    EXPECT_TRUE(field.replaceToken(1, String("[a]"), String("first link")));
    EXPECT_FALSE(field.replaceToken(3, String("[c]"), String("x"))); // not there: nothing changes
    EXPECT_FALSE(field.replaceToken(3, String(""), String("x")));
    EXPECT_EQ(field.getText().view(), "first link and second");
    ASSERT_EQ(field.links().size(), 2u);
    EXPECT_EQ(field.links()[0].start, 15); // moved right by the longer first link
    EXPECT_EQ(field.links()[0].end, 21);
    EXPECT_EQ(field.links()[1].start, 0);
    EXPECT_EQ(field.links()[1].end, 10);
    // A replacement holding its token is not searched again (it would be replaced for ever).
    LinkTextField loop;
    loop.setText(String("x x"));
    EXPECT_EQ(loop.replaceAllTokens(1, String("x"), String("xx")), 2);
    EXPECT_EQ(loop.getText().view(), "xx xx");
    ASSERT_EQ(loop.links().size(), 2u);
    EXPECT_EQ(loop.links()[1].start, 3);
    LinkTextField all;
    all.setText(String("x x x"));
    EXPECT_EQ(all.replaceAllTokens(4, String("x"), String("why")), 3);
    EXPECT_EQ(all.getText().view(), "why why why");
}

// Shown characters back to their byte offsets in the text: tags are passed over, an inline object is one
// character, a '<' without a '>' after it is shown; the inverse of shownCharactersBefore.
TEST(LinkTextFieldTest, TextIndexOfAShownCharacter) {
    struct Case {
        const char* text;
        bool markup;
        std::vector<int> offsets; // of shown characters 0, 1, ...
        bool wellFormed = true;   // the field's own parse shows the same characters
    };
    const Case cases[] = {
        {"ab", false, {0, 1}},
        {"<c1>ab</c>", false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // not markup: tags are shown
        {"<c1>ab</c>c", true, {4, 5, 10}},
        {"x<i:coin>y", true, {0, 1, 9}},
        {"\xC3\xA9<c2>\xE2\x82\xAC</c>", true, {0, 6}},
        {"a<b", true, {0, 1, 2}, false},
        {"<c1></c>", true, {}},
    };
    for (const Case& c : cases) {
        LinkTextField field;
        field.setMarkup(c.markup);
        field.setText(String(c.text));
        for (size_t n = 0; n < c.offsets.size(); ++n) {
            EXPECT_EQ(field.textIndexOfCharacter(static_cast<int>(n)), c.offsets[n]) << c.text << " " << n;
            if (c.markup && c.wellFormed) {
                EXPECT_EQ(field.shownCharactersBefore(c.offsets[n]), static_cast<int>(n)) << c.text << " " << n;
            }
        }
        EXPECT_EQ(field.textIndexOfCharacter(static_cast<int>(c.offsets.size())), -1) << c.text;
        EXPECT_EQ(field.textIndexOfCharacter(-1), -1) << c.text;
    }
}

} // namespace
} // namespace ql::test
