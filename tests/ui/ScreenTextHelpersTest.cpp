/*
 * Checks the text, angle, distance and clip helpers that screens share. The cached texts live
 * outside any one test, so the first test releases them before it counts builds. The string and
 * geometry helpers are pure and run from tables. The last test writes a small clip file in memory,
 * instantiates its export into a widget and looks up children by name, so its later steps work on
 * fields that earlier steps have already changed.
 */
#include <gtest/gtest.h>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(ScreenTextHelpers, CachedTextsAreBuiltOnceUntilReleased) {
    // The cache outlasts a single test, so without this release the counts below would depend on
    // which tests ran earlier.
    releaseCachedTexts();
    EXPECT_EQ(cachedScreenTextBuilds(), 0);
    EXPECT_STREQ(stripStoredPrefix(String("builtin/a.qc")).c_str(), "a.qc");
    EXPECT_STREQ(stripStoredPrefix(String("builtin/b.qc")).c_str(), "b.qc");
    EXPECT_EQ(cachedScreenTextBuilds(), 1); // the prefix, once
    EXPECT_STREQ(cachedScreenText(2).c_str(), "<br>");
    // An index one past the last text gives an empty string and builds nothing: the count goes
    // from 1 to 2 through "<br>" alone.
    EXPECT_STREQ(cachedScreenText(kCachedScreenTextCount).c_str(), "");
    EXPECT_EQ(cachedScreenTextBuilds(), 2);
    releaseCachedTexts();
    EXPECT_EQ(cachedScreenTextBuilds(), 0);
    EXPECT_STREQ(stripSchemePrefix(String("data://c")).c_str(), "c"); // built again
    EXPECT_EQ(cachedScreenTextBuilds(), 1);
}

// Each function strips only its own complete prefix and returns other text unchanged, so
// "data:/a", one slash short, stays whole.
TEST(ScreenTextHelpers, PrefixesAndIdentifiers) {
    const struct {
        const char* text;
        const char* noScheme;
        const char* noPrefix;
    } names[] = {{"data://a.qc", "a.qc", "data://a.qc"}, {"builtin/x.qc", "builtin/x.qc", "x.qc"}, {"", "", ""},
                 {"data:/a", "data:/a", "data:/a"}};
    for (const auto& c : names) {
        EXPECT_STREQ(stripSchemePrefix(String(c.text)).c_str(), c.noScheme) << c.text;
        EXPECT_STREQ(stripStoredPrefix(String(c.text)).c_str(), c.noPrefix) << c.text;
    }
    // Length, hyphen places and hex digits must all be right, in either letter case. The third row
    // has the correct 36 characters but its hyphens are misplaced; the fifth has one digit too
    // many.
    const struct {
        const char* text;
        bool uuid;
    } ids[] = {{"123e4567-e89b-12d3-a456-426614174000", true}, {"123E4567-E89B-12D3-A456-42661417400F", true},
               {"123e4567e89b-12d3-a456-426614174000-", false}, {"123e4567-e89b-12d3-a456-42661417400g", false},
               {"123e4567-e89b-12d3-a456-4266141740000", false}, {"", false}};
    for (const auto& c : ids) {
        EXPECT_EQ(isUuidText(String(c.text)), c.uuid) << c.text;
    }
    EXPECT_TRUE(equalStringPairs({String("a"), String("b")}, {String("a"), String("b")}));
    EXPECT_FALSE(equalStringPairs({String("a"), String("b")}, {String("a"), String("c")}));
}

TEST(ScreenTextHelpers, AnglesAndDistances) {
    // The first angle is held within the range around the second, measured the shorter way round,
    // and the result is brought into 0 up to 360. For 300 around 10 the difference is -70, held to
    // -30, which gives -20 and so 340. An exactly opposite angle, 190 against 10, goes to the
    // upper side, 40.
    const struct {
        float a, b, range, expected;
    } angles[] = {{10, 0, 30, 10}, {50, 0, 30, 30}, {350, 10, 30, 350}, {300, 10, 30, 340},
                  {190, 10, 30, 40}, {-20, 0, 90, 340}, {720, 0, 10, 0}};
    for (const auto& c : angles) {
        EXPECT_NEAR(chooseAngle(c.a, c.b, c.range), c.expected, 1e-3f) << c.a << " " << c.b;
    }
    // A point moves along its line from the centre until its distance fits: (30, 0) comes in to
    // 20, (0, 3) goes out to 10. A point on the centre has no direction to move in and stays
    // there.
    const struct {
        ScreenPoint point;
        float minDistance, maxDistance;
        ScreenPoint expected;
    } points[] = {{{30, 0}, 10, 20, {20, 0}}, {{0, 3}, 10, 20, {0, 10}}, {{6, 8}, 5, 20, {6, 8}},
                  {{0, 0}, 10, 20, {0, 0}}};
    for (const auto& c : points) {
        const ScreenPoint p = clampDistance({0, 0}, c.point, c.minDistance, c.maxDistance);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    }
}

TEST(ScreenTextHelpers, NamedChildrenAndTheStripText) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, String());
    w.addTimeline(10, {{2, screen_text::kStripField}});
    w.addTimeline(20, {{10, screen_text::kStripClip}, {1, "dot"}, {2, "Title"}});
    w.addExport("card", 20);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("card.qc"));
    ClipWidget widget;
    widget.setClip(file->instantiateExport("card"));
    EXPECT_NE(findChildClip(widget, screen_text::kStripClip), nullptr);
    // The name exists, but it belongs to a shape, and only clips are returned.
    EXPECT_EQ(findChildClip(widget, "dot"), nullptr);
    EXPECT_TRUE(setNamedInstanceVisible(*widget.getClip(), String("dot"), false));
    EXPECT_FALSE(widget.getClip()->getChildByName("dot")->isVisible());
    EXPECT_FALSE(setNamedInstanceVisible(*widget.getClip(), String("none"), false));

    EXPECT_FALSE(setFieldText(widget, "missing", String("x"), false, false, false));
    EXPECT_FALSE(setFieldText(widget, "DOT", String("x"), false, false, false)) << "not a text field";
    // Field names match regardless of case: "title" and "TITLE" both reach the child named
    // "Title".
    ASSERT_TRUE(setFieldText(widget, "title", String("Hello"), false, true, false));
    auto* title = static_cast<TextField*>(widget.getChildByName("Title"));
    EXPECT_STREQ(title->getText().c_str(), "Hello");
    EXPECT_FALSE(title->isMarkup());
    ASSERT_TRUE(setFieldText(widget, "TITLE", String("Again"), true, false, true));
    EXPECT_TRUE(title->isMarkup());

    // With the flag false the call reports that it set nothing. With it true, each "<br>" is cut
    // out with no space left in its place, hence "Twolines".
    EXPECT_FALSE(setTextWithoutToken(widget, false, String("Two<br>lines")));
    ASSERT_TRUE(setTextWithoutToken(widget, true, String("Two<br>lines<br>")));
    TextField* field = findChildClip(widget, screen_text::kStripClip)->findTextField(screen_text::kStripField);
    EXPECT_STREQ(field->getText().c_str(), "Twolines");
}

} // namespace
} // namespace ql::test
