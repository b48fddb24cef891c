// Texts written from data rows and localized keys into named fields of a clip, over the sample data set.
#include <gtest/gtest.h>

#include <memory>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "core/LocalizedText.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "files/VirtualFileSystem.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/RowTextHelpers.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class RowTextHelpersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent(16));
        // A panel with a title field (box 0..100 at x 10), a message field (box 5..105) inside a group, and
        // a shape named like a field.
        ClipFileWriter w;
        w.addTextField(1, String("Title"), {0, 0, 100, 20});
        w.addTextField(2, String(""), {5, 0, 105, 20});
        w.addShape(3, {{0, 0, 10, 10, 255, 255, 255, 255}});
        w.addTimeline(10, {{2, "message"}});
        w.addTimeline(20, {{1, "title"}, {10, "group"}, {3, "not_a_field"}});
        w.addExport("panel", 20);
        w.addTimeline(30, {{3, "shape"}});
        w.addExport("bare", 30);
        // A two-frame state clip with its text field.
        w.addTimelineFrames(40, {{2, String("text")}}, {{{{0}}, String()}, {{{0}}, String()}});
        w.addExport("state", 40);
        const auto bytes = w.write();
        file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("rows.qc"));
        ASSERT_NE(file, nullptr);
        clip = file->instantiateExport("panel");
        ASSERT_NE(clip, nullptr);
        clip->findDescendantByName(String("title"))->setX(10.0f);
    }
    void TearDown() override { setRowTextMarking(0); }

    TextField* field(const char* name) const { return static_cast<TextField*>(clip->findDescendantByName(String(name))); }
    static const GameData* row16(const char* name) { return DataTables::getTable(16)->findByNameSilent(String(name)); }

    std::shared_ptr<ClipFile> file;
    std::unique_ptr<MovieClip> clip;
};

TEST_F(RowTextHelpersTest, RowsWithATextKeyShowTheirLocalizedTextAndOthersTheirName) {
    const GameData* keyed = row16("archer"); // text key TID_ARCHER
    const GameData* plain = row16("tower");  // no text key
    ASSERT_NE(keyed, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_FALSE(keyed->getTextKey().isEmpty());
    ASSERT_TRUE(plain->getTextKey().isEmpty());

    EXPECT_EQ(setTextFromRow(*clip, keyed, "message"), field("message")); // found inside the group
    EXPECT_EQ(field("message")->getText(), String(*localize(keyed->getTextKey())));
    EXPECT_EQ(setTextFromRow(*clip, plain, "message"), field("message"));
    EXPECT_EQ(field("message")->getText(), plain->getNameString()); // a character's display name
    EXPECT_NE(plain->getNameString(), String(""));
    EXPECT_EQ(clip->setChildTextFromSource("title", keyed), field("title"));
    EXPECT_EQ(field("title")->getText(), keyed->getNameString()); // the source is the row's name

    // Nothing is written without a row or a text field of that name.
    EXPECT_EQ(setTextFromRow(*clip, nullptr, "message"), nullptr);
    EXPECT_EQ(setTextFromRow(*clip, plain, "not_a_field"), nullptr);
    EXPECT_EQ(setTextFromRow(*clip, plain, "missing"), nullptr);
    EXPECT_EQ(field("message")->getText(), plain->getNameString());
}

TEST_F(RowTextHelpersTest, TheMarkingModeTurnsRowTextsGreen) {
    const std::array<float, 4> designed = field("message")->getTextColour();
    const GameData* plain = row16("tower");
    setRowTextMarking(1);
    setTextFromRow(*clip, plain, "message");
    EXPECT_EQ(field("message")->getTextColour(), designed);
    setRowTextMarking(row_texts::kMarkRowTexts);
    setTextFromRow(*clip, plain, "message");
    EXPECT_EQ(field("message")->getTextColour(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(RowTextHelpersTest, TheValueFollowsTheTitleWithThePlaceholderFilled) {
    ASSERT_TRUE(fillTitleAndValue(*clip, String("TID_WELCOME"), String("Hello %s, welcome"), String("Ada")));
    EXPECT_EQ(field("title")->getText(), String(localized(String("TID_WELCOME"))));
    TextField* value = field("message");
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->getText(), String("Hello Ada, welcome"));
    // The title's box ends at 10 + 100; the value's box starts 20 further (its own box starts at 5).
    EXPECT_FLOAT_EQ(value->getX() + 5.0f, 130.0f);

    ASSERT_TRUE(fillTitleAndValue(*clip, String("TID_WELCOME"), String("Hello %s"), String()));
    EXPECT_EQ(value->getText(), String("Hello ")); // no model text: the placeholder goes
    EXPECT_FLOAT_EQ(value->getX() + 5.0f, 130.0f); // placed, not moved again

    ASSERT_TRUE(fillTitleAndValue(*clip, String("TID_WELCOME"), String(""), String("Ada")));
    EXPECT_FALSE(value->isVisible()); // nothing to say

    std::unique_ptr<MovieClip> bare = file->instantiateExport("bare"); // no title field
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(fillTitleAndValue(*bare, String("TID_WELCOME"), String("x"), String()));
}

// An on/off state: frame 0 with the "on" text, frame 1 with the "off" text; a missing clip is reported.
TEST_F(RowTextHelpersTest, AnOnOffStateShowsItsFrameAndText) {
    std::unique_ptr<MovieClip> state = file->instantiateExport("state");
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->getFrameCount(), 2);
    for (bool on : {false, true}) {
        showOnOffState(state.get(), on);
        EXPECT_EQ(state->getCurrentFrame(), on ? 0 : 1);
        EXPECT_EQ(state->findTextField(row_texts::kStateTextField)->getText(),
                  String(localized(String(on ? row_texts::kStateOnKey : row_texts::kStateOffKey))));
    }
    EXPECT_EQ(test::errorsDuring([] { showOnOffState(nullptr, true); }), 1);
}

} // namespace
} // namespace ql
