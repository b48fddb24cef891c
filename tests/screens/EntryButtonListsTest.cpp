// The entry lists' shared pieces: the column layout of entry buttons, the page tab labels and the
// companion row of a location.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../data/EntryRowsTestSupport.h"
#include "app/TeamRoom.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table15Data.h"
#include "home/HomeModel.h"
#include "data/rows/Table48Data.h"
#include "screens/home/EntryButton.h"
#include "screens/home/EntryButtonLists.h"
#include "ui/DisplayObject.h"

namespace ql::test {
namespace {

struct ListOwner final : EntryButtonOwner {
    void onEntryButtonChosen(EntryButton*) override {}
    void afterEntryUsed() override {}
};

class EntryButtonColumnsTest : public ::testing::Test {
protected:
    std::vector<EntryButton*> make(const std::vector<bool>& large) {
        std::vector<EntryButton*> cards;
        for (bool isLarge : large) {
            made.push_back(EntryButton::create(&owner, nullptr, nullptr, 1, false, false));
            made.back()->setLargeLayout(isLarge);
            cards.push_back(made.back().get());
        }
        return cards;
    }
    void TearDown() override {
        for (const auto& card : made) {
            content.removeChild(card.get());
        }
    }
    ListOwner owner;
    std::vector<std::unique_ptr<EntryButton>> made;
    Sprite content;
};

TEST_F(EntryButtonColumnsTest, ALargeCardAfterALoneUpperCardStartsANewColumn) {
    const std::vector<EntryButton*> cards = make({false, true, false, false, false});
    const float w = cards[0]->getWidth();
    const float ch = cards[0]->getHeight();
    ASSERT_GT(w, 0.0f);
    const float startX = 35.0f;
    const float startY = 0.0f;
    const CardColumnsResult result = layoutCardColumns(content, 400.0f, 0.0f, cards, &startX, &startY);
    const float h = 200.0f;
    const struct {
        float x;
        float y;
    } expected[] = {
        {35 + w * 0.5f, h - ch * 0.5f},         // upper half of column 1
        {35 + w * 1.5f, h},                     // its own column: column 1 keeps the upper card's width
        {35 + w * 2.5f, h - ch * 0.5f},         // column 3, upper
        {35 + w * 2.5f, h + ch * 0.5f},         // column 3, lower
        {35 + w * 3.5f, h - ch * 0.5f},         // column 4, alone
    };
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cards[i]->getParent(), &content);
        EXPECT_FLOAT_EQ(cards[i]->getX(), expected[i].x);
        EXPECT_FLOAT_EQ(cards[i]->getY(), expected[i].y);
    }
    // The lone upper card at the end still takes its column's width; y moved by the closing cards only.
    EXPECT_FLOAT_EQ(result.endX, 35 + w * 4);
    EXPECT_FLOAT_EQ(result.width, w * 4);
    EXPECT_FLOAT_EQ(result.endY, ch * 2);
    EXPECT_FLOAT_EQ(result.height, ch * 2);
}

TEST_F(EntryButtonColumnsTest, WithoutAStartTheCursorBeginsBelowTheListArea) {
    const std::vector<EntryButton*> cards = make({true});
    for (const auto& [area, y] : {std::pair{100.0f, 80.0f}, std::pair{10.0f, 0.0f}}) {
        SCOPED_TRACE(area);
        const CardColumnsResult result = layoutCardColumns(content, 300.0f, area, cards);
        EXPECT_FLOAT_EQ(result.endY - result.height, y);
        EXPECT_FLOAT_EQ(cards[0]->getY(), 150.0f);
    }
}

TEST(EntryPageTabLabel, EightPagesHaveTheirOwnKeyAndAnyOtherIndexNone) {
    std::vector<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        keys.emplace_back(entryPageTabLabel(i));
        EXPECT_FALSE(keys.back().empty()) << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(keys[static_cast<size_t>(j)], keys.back());
        }
    }
    EXPECT_STREQ(entryPageTabLabel(-1), "");
    EXPECT_STREQ(entryPageTabLabel(8), "");
}

class CompanionRowTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        loadModeRows();
        loadText(15, csvFor(Table15Data::sColumns,
                            {{"solo_x", {{"Ref2", "mode_6"}, {"Text1", "x"}}},
                             {"duo_y", {{"Ref2", "mode_9"}, {"Text1", "y"}}},
                             {"duo_x_hidden", {{"Ref2", "mode_9"}, {"Text1", "x"}, {"Flag4", "TRUE"}}},
                             {"duo_x", {{"Ref2", "mode_9"}, {"Text1", "x"}}},
                             {"solo_z", {{"Ref2", "mode_6"}, {"Text1", "z"}}}}));
        DataTables::resolveReferences();
    }
    static const Table15Data* row(const char* name) { return findInTable15(String(name), nullptr); }
};

TEST_F(CompanionRowTest, AModeSixRowPairsWithTheFirstModeNineRowOfItsName) {
    const struct {
        const char* row;
        bool includeHidden;
        const char* companion; // null: none
    } cases[] = {
        {"solo_x", false, "duo_x"},
        {"solo_x", true, "duo_x_hidden"},
        {"solo_z", false, nullptr}, // no mode-9 row of its name
        {"duo_x", false, nullptr},  // not a mode-6 row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.includeHidden ? " with hidden" : ""));
        ASSERT_NE(row(c.row), nullptr);
        EXPECT_EQ(findCompanionRow(row(c.row), c.includeHidden), c.companion != nullptr ? row(c.companion) : nullptr);
    }
    EXPECT_EQ(findCompanionRow(nullptr, true), nullptr);
    EXPECT_TRUE(isRowHidden(row("duo_x_hidden")));
    EXPECT_FALSE(isRowHidden(row("duo_x")));
}

TEST_F(CompanionRowTest, AProposalAppliesByTheRoomsKindItsRowAndTheChosenEntry) {
    RowFactory::registerRowClass<Table40Data>(40, "Table40Data");
    loadText(40, csvFor(Table40Data::sColumns, {{"pick_row", {{"Kind", "4"}}}, {"propose_entry", {{"Kind", "2"}}}}));
    DataTables::resolveReferences();
    const GameData* byRow = DataTables::findInTable(String("pick_row"), 40, nullptr);
    const GameData* byEntry = DataTables::findInTable(String("propose_entry"), 40, nullptr);
    ASSERT_NE(byRow, nullptr);
    ASSERT_NE(byEntry, nullptr);
    HomeModel model;
    setCurrentHomeModel(&model);
    for (const auto& [kind, rowName] : {std::pair{3, "solo_x"}, std::pair{5, "duo_y"}, std::pair{7, "duo_x"},
                                        std::pair{12, ""}}) {
        auto entry = std::make_unique<ProfileEntry>(kind);
        entry->row = *rowName != '\0' ? row(rowName) : nullptr;
        model.addProfileEntry(std::move(entry));
    }
    auto id = [&](const char* name) { return row(name)->getGlobalId(); };
    const struct {
        const char* name;
        bool locationProposal;
        int32_t kind;
        const char* rowName;
        int roomKind;
        int32_t chosen;
        bool applies;
    } cases[] = {
        {"a location in a kind-1 room", true, -1, "duo_x", 1, -1, true},
        {"a hidden location", true, -1, "duo_x_hidden", 1, -1, false},
        {"a location in a kind-0 room", true, -1, "duo_x", 0, -1, false},
        {"the entry's own row", false, 3, "solo_x", 0, 5, true},
        {"the entry's companion row", false, 3, "duo_x", 0, 5, true},
        {"another row", false, 3, "duo_y", 0, 5, false},
        {"the kind already chosen", false, 5, "duo_y", 0, 5, false},
        {"the companion is the chosen entry's row", false, 3, "solo_x", 0, 7, false},
        {"a team entry without a row", false, 12, "duo_y", 0, 5, true},
        {"an entry in a kind-1 room", false, 3, "solo_x", 1, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TeamRoom room;
        room.kind = c.roomKind;
        room.chosenEntryKind = c.chosen;
        const RoomProposal proposal{c.locationProposal ? byRow : byEntry, c.kind, id(c.rowName)};
        EXPECT_EQ(entryProposalApplies(&proposal, &room), c.applies);
        EXPECT_FALSE(entryProposalApplies(&proposal, nullptr));
    }
    EXPECT_FALSE(entryProposalApplies(nullptr, nullptr));
    setCurrentHomeModel(nullptr);
}

} // namespace
} // namespace ql::test
