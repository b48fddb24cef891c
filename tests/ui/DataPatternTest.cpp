/*
 * Covers the text patterns and the level labels that drive a clip's animation range. The first
 * test feeds formatDataPattern a table of patterns and typed values. The other two build a clip
 * from levelClip(), run createLevelRangeAction on it and look at both results: the frames of the
 * returned action and what the call did to the text field in the level part. The last test also
 * needs the shipped data tables, because the top level's text carries an icon from a row of table
 * 46.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/rows/Table46Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DataPattern.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/StyledTextField.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql::data_pattern_test {
namespace {

TEST(DataPatternTest, ConversionsTakeOnlyValuesOfTheirType) {
    const struct {
        const char* pattern;
        std::vector<PatternValue> values;
        const char* expected;
    } cases[] = {
        {"level_%d_in", {3}, "level_3_in"},
        {"%s reached %d", {"Ann", 12}, "Ann reached 12"},
        {"%d%%", {50}, "50%"},
        {"%s", {7}, "%s"},                 // a number where a text stands: left as written
        {"%d and %d", {1}, "1 and %d"},    // no value left
        {"%n %x %5d", {1}, "%n %x %5d"},   // nothing else is a conversion
        {"%s %d", {4, "x"}, "%s %d"},      // the types in the wrong order take nothing
        {"end %", {1}, "end %"},
        {"", {1}, ""},
        {"%d", {int64_t{-9000000000}}, "-9000000000"},
    };
    // A conversion that meets a value of the wrong type does not leave it for the next one: in "%s
    // %d" with 4 and "x", the %d would otherwise print the 4. "%%" gives one percent sign and
    // needs no value. The last row does not fit in 32 bits, so it fails if a value is narrowed on
    // the way.
    for (const auto& c : cases) {
        EXPECT_STREQ(formatDataPattern(String(c.pattern), c.values.data(), static_cast<int>(c.values.size())).c_str(), c.expected)
            << c.pattern;
    }
    // A null array counts as no values, whatever count comes with it.
    EXPECT_STREQ(formatDataPattern(String("%d"), nullptr, 3).c_str(), "%d");
}

// A clip with the labels of levels 1 and 2 of the first layout and of level 3 of the second, and its level
// part with the text.
std::unique_ptr<MovieClip> levelClip() {
    // The static initialiser builds and registers the file on the first call only; later calls
    // just make another instance, so one case's changes to the text do not reach the next.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addTextField(1, String("old"), {-40, -10, 40, 10});
        w.addTimeline(2, {{1, level_range::kLevelText}});
        std::vector<ClipFileFrame> frames(8);
        for (ClipFileFrame& frame : frames) {
            // Each frame places child 0, the level part, so the part is there whichever frame the
            // clip stands on.
            frame.placements = {{0, 0xFFFF, 0xFFFF}};
        }
        frames[1].label = String("level_1_in");
        frames[2].label = String("level_1_end");
        frames[3].label = String("level_2_in");
        frames[4].label = String("level_2_end");
        frames[5].label = String("wide_level_3_in");
        // Frame 6 has no label, so level 3 runs from 5 to 7 and an end taken as the start plus one
        // would be caught.
        frames[7].label = String("wide_level_3_end");
        w.addTimelineFrames(3, {{2, level_range::kLevelPart}}, frames);
        w.addExport("levels", 3);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String("builtin/level_range_test.qc"),
                                std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(),
                                                                              String("builtin/level_range_test.qc"))));
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String("builtin/level_range_test.qc"), String("levels"));
}

TEST(DataPatternTest, LevelRangeActionsPlayBetweenTheLevelsLabels) {
    // A start and end of -1 mean that the labels were not found. Level 3 without the second layout
    // looks for names lacking the "wide_" prefix, which this clip has only for levels 1 and 2, yet
    // its text still shows: the text depends on the level, not on the layout.
    const struct {
        int level;
        bool second;
        int start, end;
        int errors;
        bool textShown;
    } cases[] = {
        {1, false, 1, 2, 0, false},
        {2, false, 3, 4, 0, false},
        {3, true, 5, 7, 0, true},
        {3, false, -1, -1, 1, true},   // no labels in this layout
        {4, false, -1, -1, 2, false},  // reported, still made
    };
    for (const auto& c : cases) {
        std::unique_ptr<MovieClip> clip = levelClip();
        ASSERT_NE(clip, nullptr);
        std::unique_ptr<ClipRangeAction> action;
        // The action is assigned inside the lambda so that the errors reported while it is made
        // are counted and the action itself outlives the call.
        const int errors = test::errorsDuring([&] { action = createLevelRangeAction(clip.get(), c.level, c.second); });
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->startFrame(), c.start) << c.level;
        EXPECT_EQ(action->endFrame(), c.end) << c.level;
        EXPECT_EQ(errors, c.errors) << c.level;
        TextField* text = clip->findMovieClip(level_range::kLevelPart)->findTextField(level_range::kLevelText);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->isVisible(), c.textShown) << c.level;
        // The field starts with "old", so for the levels that hide it this also checks that the
        // text was emptied.
        EXPECT_EQ(text->getText().length() > 0, c.textShown) << c.level;
    }
    EXPECT_EQ(createLevelRangeAction(nullptr, 1, false), nullptr);
}

// The top level's text shows in a rich field with the table-46 icon row inline; the other levels leave the
// plain field as it was.
TEST(DataPatternTest, TheTopLevelTextShowsItsIconInARichField) {
    // The data classes are registered before the load, and the row can be looked up only once the
    // tables are ready.
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ready);
    const Table46Data* icon = findInTable46(String(level_range::kTopLevelIconRow), nullptr);
    ASSERT_NE(icon, nullptr);
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        std::unique_ptr<MovieClip> clip = levelClip();
        ASSERT_NE(clip, nullptr);
        createLevelRangeAction(clip.get(), level, level == 3);
        // Looked up after the action is made: at level 3 the field found under this name is
        // another object, of the rich type, so a pointer taken earlier would not be the one on
        // show.
        TextField* text = clip->findMovieClip(level_range::kLevelPart)->findTextField(level_range::kLevelText);
        ASSERT_NE(text, nullptr);
        auto* rich = dynamic_cast<StyledTextField*>(text);
        ASSERT_EQ(rich != nullptr, level == 3);
        if (rich != nullptr) {
            EXPECT_EQ(rich->inlineObject, icon);
            EXPECT_TRUE(rich->hasInlineObject);
            // The row's one value (gold) is the icon drawn after the text.
            const std::vector<StyledTextField::InlineIconSquare> icons = rich->inlineIconSquares();
            ASSERT_EQ(icons.size(), 1u);
            // The tolerance is below one 8-bit step (1 / 255 is about 0.0039), so a green of 214
            // or 216 would fail.
            EXPECT_NEAR(icons[0].rgba[1], 215 / 255.0f, 0.002f);
            EXPECT_EQ(rich->lastFittedText, rich->getText());
            EXPECT_FALSE(rich->getText().isEmpty());
            EXPECT_TRUE(rich->isVisible());
        }
    }
    // A field the clip lacks: nothing made.
    std::unique_ptr<MovieClip> clip = levelClip();
    EXPECT_EQ(setRichTextWithIcon(clip->findMovieClip(level_range::kLevelPart), "no_such_field", String("x"), icon), nullptr);
    // icon points at a table row, so the tables are unloaded only after its last use.
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::data_pattern_test
