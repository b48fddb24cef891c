// What the player's role in the own group allows: the group data (24399) carries the role's row of table
// 25, whose switches say whether the player may manage the group, edit it and share its link.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GroupState.h"
#include "data/ResourceFactory.h"
#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "net/CatalogueMessage.h"
#include "GroupBannerMessages.h"

namespace ql {
namespace {

// Each test gets its own three-row role table and a fresh group state; the tables themselves are
// reached through static calls, so they are filled before a test and unloaded after it.
class GroupRoleRightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllDataClasses();
        // The second line gives the column types, so data rows count from the third: leader is
        // index 0, elder 1, member 2. Elder splits the rights, with Flag1 and Flag3 set but Flag2
        // and Flag4 not; member sets just Flag5 and Flag6, which must grant none of the three
        // rights tested.
        const std::string csv = "Name,Int1,Flag1,Flag2,Flag3,Flag4,Flag5,Flag6,Int2\n"
                                "String,Int,Boolean,Boolean,Boolean,Boolean,Boolean,Boolean,Int\n"
                                "leader,2,TRUE,TRUE,TRUE,TRUE,FALSE,FALSE,2\n"
                                "elder,3,TRUE,FALSE,TRUE,FALSE,FALSE,FALSE,2\n"
                                "member,1,FALSE,FALSE,FALSE,FALSE,TRUE,TRUE,1\n";
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String("table25.csv")));
        DataTables::createTable(payload->section(), group_requests::kGroupRoleTable, payload);
        DataTables::resolveReferences();
    }
    void TearDown() override { DataTables::unloadAll(); }

    // 24399 of the group (8, 1) with the data row of that global id (0: none); no group at all for `inGroup`
    // false.
    void sendGroupData(int32_t rowId, bool inGroup = true) {
        // With `inGroup` false nothing is filled in and `rowId` is ignored, so the "no group" case
        // can pass the leader's row and still expect no rights.
        test::deliverGroupMessage(state, group_requests::kOwnGroupType, [&](FieldRecord& f) {
            if (inGroup) {
                FieldRecord& own = f.record("ownGroup");
                own.setNumber("row", rowId);
                own.record("entry").setId("id", LongId(8, 1));
            }
        });
    }

    GroupState state;
};

TEST_F(GroupRoleRightsTest, TheRoleRowOfTheGroupDataDecidesWhatThePlayerMayDo) {
    // A missing row becomes 0, the same value that stands for "no row" in the message.
    const auto rowId = [](int index) {
        const GameData* row = DataTables::getRow(group_requests::kGroupRoleTable, index);
        return row != nullptr ? row->getGlobalId() : 0;
    };
    // Without the last row, the member case would silently turn into the "no row" case.
    ASSERT_NE(rowId(2), 0);
    const struct {
        const char* what;
        int32_t row;
        bool inGroup;
        bool roleRow, manage, edit, share;
    } cases[] = {
        {"leader", rowId(0), true, true, true, true, true},
        {"elder", rowId(1), true, true, false, true, false},
        {"member", rowId(2), true, true, false, false, false},
        {"no row", 0, true, false, false, false, false},
        {"a row no table holds", GlobalId::make(26, 0), true, false, false, false, false},
        {"no group", rowId(0), false, false, false, false, false},
    };
    // All cases run on one group state, so each message must replace what the last one left: "no
    // row" after "member" differs only in that the role row is gone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sendGroupData(c.row, c.inGroup);
        EXPECT_EQ(state.getGroupRow() != nullptr, c.roleRow);
        EXPECT_EQ(state.mayManage(), c.manage);
        EXPECT_EQ(state.mayEdit(), c.edit);
        EXPECT_EQ(state.mayShare(), c.share);
    }
}

TEST_F(GroupRoleRightsTest, TheStatusRecordAnswersFromItsOneState) {
    EXPECT_EQ(state.statusState(), 0) << "no status record";
    state.setStatusRecord(std::make_unique<GroupStatusRecord>());
    // The group state owns the record; changes made through this reference show up in
    // `statusState()`.
    GroupStatusRecord& status = *state.statusRecord();
    status.setSecondId(LongId(4, 40));
    // The offset is the state minus 105, so 16 gives -89. The second id is set once, before the
    // loop: it survives state 2, is gone at 16 and stays gone, so state 2 has to come first.
    const struct {
        int32_t value;
        bool closing;
        int32_t offset;
        LongId second;
    } cases[] = {
        {2, false, -103, LongId(4, 40)}, {16, true, -89, LongId()}, {17, true, -88, LongId()},
        {18, false, -87, LongId()},      {105, false, 0, LongId()}, {0, false, -105, LongId()},
    };
    for (const auto& c : cases) {
        status.setState(c.value);
        EXPECT_EQ(state.statusState(), c.value);
        EXPECT_EQ(status.isClosing(), c.closing) << c.value;
        EXPECT_EQ(status.stateOffset(), c.offset) << c.value;
        EXPECT_DOUBLE_EQ(status.stateNumber(), static_cast<double>(c.value));
        EXPECT_EQ(status.secondId(), c.second) << c.value;
    }

    // The state a role row names: its GlobalId; a name the table lacks gives 0.
    status.setStateFromTable25(String("elder"));
    EXPECT_EQ(status.state(), DataTables::getRow(group_requests::kGroupRoleTable, 1)->getGlobalId());
    // The state still holds elder's id here, so a 0 afterwards shows that the failed lookup
    // overwrote it.
    status.setStateFromTable25(String("nobody"));
    EXPECT_EQ(status.state(), 0);
}

} // namespace
} // namespace ql
