/*
 * Checks how RecordRowPart turns a RowRecord, a selection and, for the stat block, a table of
 * values into the labels, texts and data slot of its clip. The fixture loads the entry tables,
 * resolves their references and keeps the row "own" for the records. A test sets the selection
 * first, then builds a part for one mode, calls fillRecordRow or fillStatBlock and reads the
 * result back from the part's clip. The selection goes in by pointer, so it has to outlive the
 * part.
 */
#include <gtest/gtest.h>

#include <set>

#include "../data/EntryRowsTestSupport.h"
#include "data/rows/Table15Data.h"
#include "datatools/EntryDetailsPanel.h"
#include "datatools/RecordRow.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Answers from a plain set of keys: a test selects a record by putting its key into current, and
// an empty set means that nothing is selected.
class RecordRowSelection : public RecordSelectionSource {
public:
    std::set<int32_t> current;
    bool isCurrentRecord(int32_t key) const override { return current.count(key) != 0; }
};

class RecordRowTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadEntryTables();
        DataTables::resolveReferences();
        // The lookup works on the tables loaded above. A failed assertion in SetUp makes gtest
        // skip the test body, so no test runs with a null row.
        row = findInTable15(String("own"), nullptr);
        ASSERT_NE(row, nullptr);
    }
    static std::string text(MovieClip* clip, const char* name) {
        TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
        return field != nullptr ? field->getText().c_str() : "<none>";
    }
    static MovieClip* sub(const RecordRowPart& part, const char* name) {
        return static_cast<MovieClip*>(part.getClip()->getChildByName(name));
    }
    static std::string label(MovieClip* clip) { return clip->getFrameLabel(clip->getCurrentFrame()).c_str(); }

    const GameData* row = nullptr;
    RecordRowSelection selection;
};

TEST_F(RecordRowTest, ModeTwoPicksTheLabelsAndTextsByTheCountsAndSelection) {
    struct Case {
        int32_t first, second;
        bool current, alternate;
        const char* rowLabel;
        const char* status;
        const char* frameLabel;
        const char* countText;
    };
    // A first count of 0 gives "empty" and a blank count field. With a first count above 0 the
    // second one decides: 0 gives "zero", -2 "minus", 1 and 4 "full". The status is the second
    // count itself for 4 and 5, and the fixed key for 1, 0 and -2. The third case is both current
    // and alternate and expects "selected", so the selection wins.
    const Case cases[] = {
        {0, 5, false, false, "empty", "5", "plain", ""}, // no first count: empty field
        {3, 0, false, true, "zero", "TID_RECORD_ROW_STATUS_ONE", "alternate", "3"},
        {3, -2, true, true, "minus", "TID_RECORD_ROW_STATUS_ONE", "selected", "3"},
        {1, 1, false, false, "full", "TID_RECORD_ROW_STATUS_ONE", "plain", "1"},
        {2, 4, true, false, "full", "4", "selected", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowLabel);
        // The record below has key 7, so the set holds either exactly that key or nothing.
        selection.current = c.current ? std::set<int32_t>{7} : std::set<int32_t>{};
        RecordRowPart part(2, &selection);
        const RowRecord record{7, String("Archer"), row, c.first, c.second, 42};
        ASSERT_TRUE(part.fillRecordRow(record, c.alternate));
        MovieClip* clip = part.getClip();
        EXPECT_EQ(part.getRecordKey(), 7);
        EXPECT_EQ(part.isSelected(), c.current);
        EXPECT_EQ(label(clip), c.rowLabel);
        // Without a text table a fixed key stands for its text and the template is the bare <COUNT>.
        EXPECT_EQ(text(clip, RecordRowPart::kStatusField), c.status);
        EXPECT_EQ(text(clip, RecordRowPart::kCaptionField), "TID_RECORD_ROW_CAPTION");
        EXPECT_EQ(label(sub(part, RecordRowPart::kFrameClip)), c.frameLabel);
        EXPECT_EQ(text(clip, RecordRowPart::kNameField), "Archer");
        EXPECT_EQ(text(clip, RecordRowPart::kValueField), "42");
        EXPECT_EQ(text(clip, RecordRowPart::kCountField), c.countText);
        ASSERT_NE(part.getRowSlot(), nullptr);
        EXPECT_EQ(part.getRowSlot()->getParent(), clip);
        EXPECT_FALSE(clip->getChildByName(RecordRowPart::kPlaceholder)->isVisible());
    }
}

TEST_F(RecordRowTest, ARefillReplacesTheDataSlotAndLeavesNoneOver) {
    ErrorCounter errors;
    RecordRowPart part(2, &selection);
    const RowRecord record{1, String("Archer"), row, 1, 1, 5};
    ASSERT_TRUE(part.fillRecordRow(record, false));
    // Counted after the first fill, so the number already includes one data slot; an old slot left
    // behind would make the second count larger.
    const int children = part.getClip()->getNumChildren();
    const DataClipSlot* first = part.getRowSlot();
    ASSERT_TRUE(part.fillRecordRow(record, false));
    // The old pointer is compared as an address and not dereferenced, because its slot has been
    // replaced by now.
    EXPECT_NE(part.getRowSlot(), first);
    EXPECT_EQ(part.getClip()->getNumChildren(), children);
}

TEST_F(RecordRowTest, ModeOneShowsTheNumberByItsSignAndTheSelectedLabels) {
    struct Case {
        int32_t value;
        bool current;
        const char* rowLabel;
        const char* number;
    };
    // The number clip puts a plus before 12 and also before 0, while the value clip shows the
    // plain integer: 12 gives "+12" and "12", and -3 gives "-3" in both.
    const Case cases[] = {{12, false, "normal", "+12"}, {0, true, "selected", "+0"}, {-3, true, "selected", "-3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        selection.current = c.current ? std::set<int32_t>{9} : std::set<int32_t>{};
        RecordRowPart part(1, &selection);
        ASSERT_TRUE(part.fillRecordRow({9, String("Mage"), row, 4, 0, c.value}, false));
        MovieClip* clip = part.getClip();
        EXPECT_EQ(label(clip), c.rowLabel);
        EXPECT_EQ(text(clip, RecordRowPart::kNameField), "Mage");
        // Mode 1 shows the first count twice, in the row's own count field and in the inner field
        // of the count clip.
        EXPECT_EQ(text(clip, RecordRowPart::kCountField), "4");
        EXPECT_EQ(text(sub(part, RecordRowPart::kNumberClip), RecordRowPart::kInnerField), c.number);
        MovieClip* valueClip = sub(part, RecordRowPart::kValueClip);
        EXPECT_EQ(label(valueClip), c.rowLabel);
        EXPECT_EQ(text(valueClip, RecordRowPart::kInnerField), std::to_string(c.value));
        EXPECT_EQ(text(sub(part, RecordRowPart::kCountClip), RecordRowPart::kInnerField), "4");
        ASSERT_NE(part.getRowSlot(), nullptr);
        EXPECT_FALSE(clip->getChildByName(RecordRowPart::kPlaceholder)->isVisible());
    }
}

TEST_F(RecordRowTest, OtherModesAndInvalidRecordsAreReportedAndChangeNothing) {
    struct Case {
        int mode;
        const GameData* row;
    };
    // Mode 2 is refused for its null row, modes 0 and 3 although their row is valid. Mode 3 still
    // works with fillStatBlock.
    const Case cases[] = {{2, nullptr}, {0, row}, {3, row}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ErrorCounter errors;
        RecordRowPart part(c.mode, &selection);
        EXPECT_FALSE(part.fillRecordRow({3, String("Nobody"), c.row, 2, 2, 1}, false));
        EXPECT_EQ(errors.count(), 1);
        EXPECT_EQ(text(part.getClip(), RecordRowPart::kNameField), "");
        EXPECT_EQ(part.getRowSlot(), nullptr);
    }
}

TEST_F(RecordRowTest, StatBlockWritesFiveColouredLinesOfTheModesKeys) {
    StatValueTable stats;
    for (const char* key : {"level", "power", "health", "speed", "radius", "wins", "losses", "draws", "streak", "best"}) {
        // The value is the key with e turned into 3, as in "level" to "l3v3l", so a key written in
        // place of its value shows up wherever the key has an e. The table holds the keys of both
        // modes at once, so a mode has to pick its own five.
        stats.set(key, String(key).replace(String("e"), String("3")));
    }
    struct Case {
        int mode;
        const char* expected;
    };
    // The colour tags enclose the value and not the label, and a newline separates the lines but
    // does not follow the last one.
    const Case cases[] = {
        {2, "TID_STAT_LEVEL <cFF78E3FF>l3v3l</c>\nTID_STAT_POWER <cFF78E3FF>pow3r</c>\n"
            "TID_STAT_HEALTH <cFF78E3FF>h3alth</c>\nTID_STAT_SPEED <cFF78E3FF>sp33d</c>\n"
            "TID_STAT_RADIUS <cFF78E3FF>radius</c>"},
        {3, "TID_STAT_WINS <cFF78E3FF>wins</c>\nTID_STAT_LOSSES <cFF78E3FF>loss3s</c>\n"
            "TID_STAT_DRAWS <cFF78E3FF>draws</c>\nTID_STAT_STREAK <cFF78E3FF>str3ak</c>\n"
            "TID_STAT_BEST <cFF78E3FF>b3st</c>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordRowPart part(c.mode, &selection);
        part.setStatSource(&stats);
        ASSERT_TRUE(part.fillStatBlock(String("archer")));
        EXPECT_EQ(text(part.getClip(), RecordRowPart::kStatField), c.expected);
    }
    // No source: the labels with empty values.
    RecordRowPart bare(2, &selection);
    ASSERT_TRUE(bare.fillStatBlock(String("archer")));
    // With start position 0, rfind can match only at index 0, so this compares the first line and
    // leaves the rest of the text unchecked.
    EXPECT_EQ(text(bare.getClip(), RecordRowPart::kStatField).rfind("TID_STAT_LEVEL <cFF78E3FF></c>\n", 0), 0u);
}

} // namespace
} // namespace ql::test
