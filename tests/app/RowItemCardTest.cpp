// Cards of slots without a received item, put in the place of their clip's named child.

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "app/RowItemCard.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"

namespace ql {
namespace {

// "slot": a marker clip, then the card's child (frames 0 "shown", 1 "placeholder") and another marker.
std::shared_ptr<ClipFile> rowItemCardFile(const char* childName) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    std::vector<ClipFileFrame> frames(2);
    frames[0] = {{{0, 0xFFFF, 0xFFFF}}, String("shown")};
    frames[1] = {{{0, 0xFFFF, 0xFFFF}}, String("placeholder")};
    w.addTimelineFrames(10, {{1, "face"}}, frames);
    // The card's child sits between two markers, so a button appended at the end or put in front
    // would not land on the index the child had.
    w.addTimeline(11, {{1, "before"}, {10, childName}, {1, "after"}});
    w.addExport("slot", 11);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("slot.qc"));
}

// The card finds the child by name, puts its own button there and takes the button out again when
// it is destroyed. Both cases check this, one with a source entry and one without.
TEST(RowItemCardTest, TheButtonTakesTheChildsPlaceAndLeavesWithTheCard) {
    registerAllDataClasses();
    // The row found below comes from the tables loaded here, so the entry and the cards use it
    // only before the unloadAll at the end.
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* shown = DataTables::findInTable(String("cached_123"), 63, nullptr);
    ASSERT_NE(shown, nullptr);
    HomeModelItem entry;
    entry.row = shown;

    struct Case {
        const HomeModelItem* source;
        int32_t id;
        bool current;
        const GameData* row;
        int stateCode;
    };
    const Case cases[] = {{&entry, 16, true, shown, 1}, {nullptr, 17, false, nullptr, 2}};
    for (const Case& c : cases) {
        // Each case needs a clip of its own: a card uses up the named child, and the next card
        // would find nothing to replace.
        auto file = rowItemCardFile(RowItemCard::kChildName);
        auto clip = file->instantiateExport("slot");
        ASSERT_NE(clip, nullptr);
        const int children = clip->getNumChildren();
        // Taken before the card exists, because afterwards the child is gone and its index can no
        // longer be asked for.
        const int index = clip->getChildIndex(clip->getChildByName(RowItemCard::kChildName));
        {
            // The inner scope destroys the card while its clip is still alive, so the checks below
            // the scope see what the card leaves behind.
            RowItemCard card(clip.get(), c.source, c.id, c.current);
            EXPECT_EQ(card.stateCode(), c.stateCode);
            ASSERT_NE(card.item(), nullptr);
            EXPECT_EQ(card.item()->head[1], c.id);
            // A card without a source still makes an item: the second case has id 17 in head[1]
            // and a null row.
            EXPECT_EQ(card.item()->row, c.row);
            ASSERT_NE(card.item()->sixInts, nullptr);
            HomeItemButton* button = card.button();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->owner(), &card);
            EXPECT_EQ(button->item(), card.item());
            EXPECT_EQ(button->row(), c.row);
            EXPECT_EQ(button->mode(), 1);
            EXPECT_EQ(button->first(), 0);
            EXPECT_EQ(button->second(), 0);
            EXPECT_FALSE(button->isInteractive());
            // One child goes and one comes, so the count stays the same and the markers keep their
            // places.
            EXPECT_EQ(clip->getNumChildren(), children);
            EXPECT_EQ(clip->getChildAt(index), button);
            EXPECT_TRUE(clip->isInstance(button));
            EXPECT_EQ(clip->findMovieClip(RowItemCard::kChildName), nullptr); // the old child is gone
        }
        // The old child is not put back when the button leaves: the clip starts with three
        // children and ends with two, the markers.
        EXPECT_EQ(clip->getNumChildren(), children - 1);
        EXPECT_EQ(clip->getChildByName(RowItemCard::kChildName), nullptr);
    }
    DataTables::unloadAll();
}

// Without the named child there is neither item nor button, yet the state code is still set from
// the current flag: true gives 1.
TEST(RowItemCardTest, AClipWithoutTheChildGivesAnEmptyCardAndStaysAsItWas) {
    auto file = rowItemCardFile("another_child");
    auto clip = file->instantiateExport("slot");
    ASSERT_NE(clip, nullptr);
    const int children = clip->getNumChildren();
    DisplayObject* other = clip->getChildByName("another_child");
    {
        RowItemCard card(clip.get(), nullptr, 16, true);
        EXPECT_EQ(card.item(), nullptr);
        EXPECT_EQ(card.button(), nullptr);
        EXPECT_EQ(card.stateCode(), 1);
    }
    // A card that placed no button has nothing to take out, so its end must leave the clip's
    // children alone.
    EXPECT_EQ(clip->getNumChildren(), children);
    EXPECT_EQ(clip->getChildByName("another_child"), other);
    RowItemCard none(nullptr, nullptr, 16, false);
    EXPECT_EQ(none.button(), nullptr);
}

// "panel": slots 1, 2, 3 and 5 (the designer left out 4), each with the two card parts holding the card's child.
std::shared_ptr<ClipFile> numberedSlotFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 20, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "face"}});
    w.addTimeline(11, {{1, "back"}, {10, RowItemCard::kChildName}});
    // Both parts are instances of the same clip, and the card's child has the same name in each,
    // so a child is only identified by slot, part and name together.
    w.addTimeline(12, {{11, NumberedSlotPanel::kEntryPart}, {11, NumberedSlotPanel::kEmptyPart}});
    w.addTimeline(13, {{1, "back"}, {12, "slot_1"}, {12, "slot_2"}, {12, "slot_3"}, {12, "slot_5"}});
    w.addExport("panel", 13);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
}

TEST(RowItemCardTest, ANumberedSlotPanelGivesEverySlotAnEntryCardAndAnEmptyCard) {
    registerAllDataClasses();
    ASSERT_TRUE(loadDataSet(String(test::sourcePath("content").c_str()), 0).ok());
    const GameData* shown = DataTables::findInTable(String("cached_123"), 63, nullptr);
    ASSERT_NE(shown, nullptr);
    HomeModelItem entry;
    entry.row = shown;
    auto file = numberedSlotFile();
    auto clip = file->instantiateExport("panel");
    ASSERT_NE(clip, nullptr);
    // Gives null when the slot, the part or the child is missing, so a null result alone does not
    // tell which of them was not found.
    auto cardChild = [&](const char* slot, const char* part) -> DisplayObject* {
        MovieClip* s = clip->findMovieClip(slot);
        MovieClip* p = s != nullptr ? s->findMovieClip(part) : nullptr;
        return p != nullptr ? p->getChildByName(RowItemCard::kChildName) : nullptr;
    };
    {
        // Slot 1 has the entry, slot 2 is current and has none, slot 3 is past the entries.
        NumberedSlotPanel panel(clip.get(), {&entry, nullptr}, 2);
        // Slots are counted from 1 up to the first missing number: 1, 2 and 3 are found and 4 is
        // not. Two cards for each slot make six.
        EXPECT_EQ(panel.slotCount(), 3);
        ASSERT_EQ(panel.cards().size(), 6u);
        struct Expect {
            int32_t id;
            const GameData* row;
            int stateCode;
        };
        // Cards come in pairs by slot, id 16 for the entry part and then 17 for the empty part.
        // Only the first card of slot 1 gets the row. The state code follows the current slot and
        // not the row: both cards of slot 2 have 1, the others 2, even the one with an entry.
        const Expect expected[] = {{16, shown, 2}, {17, nullptr, 2}, {16, nullptr, 1},
                                   {17, nullptr, 1}, {16, nullptr, 2}, {17, nullptr, 2}};
        for (size_t i = 0; i < 6; ++i) {
            const RowItemCard& card = *panel.cards()[i];
            ASSERT_NE(card.button(), nullptr) << i;
            EXPECT_EQ(card.item()->head[1], expected[i].id) << i;
            EXPECT_EQ(card.item()->row, expected[i].row) << i;
            EXPECT_EQ(card.stateCode(), expected[i].stateCode) << i;
        }
        // The button answers to the replaced child's name, so it is found by the same lookup. Slot
        // n has cards 2(n - 1) and 2(n - 1) + 1, which makes the empty card of slot 3 number 5.
        EXPECT_EQ(cardChild("slot_1", NumberedSlotPanel::kEntryPart), panel.cards()[0]->button());
        EXPECT_EQ(cardChild("slot_3", NumberedSlotPanel::kEmptyPart), panel.cards()[5]->button());
        // Slot 5 follows a gap: it is not one of the panel's slots and keeps its clip child.
        DisplayObject* kept = cardChild("slot_5", NumberedSlotPanel::kEntryPart);
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(kept->isMovieClip());
    }
    // The cards end with their panel, and each one takes its button out of its part.
    for (const char* slot : {"slot_1", "slot_2", "slot_3"}) {
        EXPECT_EQ(cardChild(slot, NumberedSlotPanel::kEntryPart), nullptr) << slot;
        EXPECT_EQ(cardChild(slot, NumberedSlotPanel::kEmptyPart), nullptr) << slot;
    }
    EXPECT_NE(cardChild("slot_5", NumberedSlotPanel::kEmptyPart), nullptr);
    // A null clip has no slots to find, so a current slot of 1 leads to no card.
    NumberedSlotPanel bare(nullptr, {}, 1);
    EXPECT_EQ(bare.slotCount(), 0);
    EXPECT_TRUE(bare.cards().empty());
    DataTables::unloadAll();
}

} // namespace
} // namespace ql
