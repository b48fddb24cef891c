/*
 * Checks the pieces of a home that runs without a server: reward slots, settings that survive
 * encoding, row references, player lists and reward names. Settings and context come from local
 * builders, and a HomeLogic is then run on them. The sample data is loaded once for the suite and
 * read through static DataTables calls, so the tests share it. The text table and language are
 * global too, and the test that replaces them puts the old ones back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HomeDataFixture.h"
#include "KeyTexts.h"
#include "KeyTexts.h"
#include "TestSupport.h"
#include "core/ByteStream.h"
#include "data/DataTables.h"
#include "data/DataTable.h"
#include "data/rows/CharacterData.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "home/ProfileRecords.h"

namespace ql {
namespace {

// Turns a record into its encoded bytes, so that two records can be compared without an equality
// operator. Just what encode writes takes part in the comparison. The length is passed to the
// string because the bytes may contain zeros.
template <typename T>
std::string recordBytes(const T& record) {
    ByteStream stream(64);
    record.encode(stream);
    return std::string(stream.getData(), static_cast<size_t>(stream.getLength()));
}

class LocalHomeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(home_fixture::loadSampleData(test::sourceDir())); }
};

TEST_F(LocalHomeTest, RewardSlotsOfTheLocalTrack) {
    struct Case {
        int32_t type, d, gAsked, e, g;
    };
    const Case cases[] = {
        {19, 6, 6, 10, 4},            // limited to e - d
        {12, 2000, 7560, 10000, 7560}, // within the room
        {28, 2, -3, 3, 0},            // never below 0
        {28, 9, 1, 3, 0},             // e below d: no room
    };
    // The asked amount is limited to e - d and then raised to at least 0. With 10 - 6 only 4 of
    // the asked 6 remain, 10000 - 2000 leaves 8000 so 7560 is kept, and 3 - 9 gives -6, which
    // becomes 0.
    for (const Case& c : cases) {
        std::unique_ptr<SettingsRewardSlot> slot = makeRewardSlot(2, c.type, 7, c.d, c.gAsked, c.e, nullptr, 11);
        EXPECT_EQ(slot->g, c.g) << c.type;
        // The values of a and b don't depend on the arguments tried here, while c takes the first
        // argument and f the last.
        EXPECT_EQ(slot->a, 1);
        EXPECT_EQ(slot->b, 0);
        EXPECT_EQ(slot->c, 2);
        EXPECT_EQ(slot->f, 11);
        ASSERT_NE(slot->reward, nullptr);
        EXPECT_EQ(slot->reward->type, c.type);
        EXPECT_EQ(slot->reward->value, 7);
        EXPECT_EQ(slot->bonus, nullptr);
        EXPECT_EQ(slot->row, nullptr);
    }
    // A type-3 reward gets a character row although no character is named in the call. The name
    // given belongs to the slot's own row and is looked up in table 28; an unknown name leaves
    // that row null and still yields a slot.
    std::unique_ptr<SettingsRewardSlot> character = makeRewardSlot(1, 3, 1, 7, 1, 15, "order_knight", -1);
    ASSERT_NE(character->reward->row, nullptr);
    EXPECT_TRUE(static_cast<const CharacterData*>(character->reward->row)->isSelectable());
    EXPECT_EQ(character->row, DataTables::findInTable(String("order_knight"), 28, nullptr));
    EXPECT_EQ(makeRewardSlot(1, 3, 1, 7, 1, 15, "no_such_row", -1)->row, nullptr);
}

TEST_F(LocalHomeTest, LocalSettingsTravelAndAHomeRunsOnThem) {
    std::unique_ptr<HomeSettings> settings = buildLocalHomeSettings();
    ASSERT_NE(settings->slotBlock, nullptr);
    // Fatal on purpose: index 10 is read next, and a shorter list would be read past its end.
    ASSERT_EQ(settings->slotBlock->rewardSlots.size(), 12u);
    const SettingsRewardSlot& dated = *settings->slotBlock->rewardSlots[10];
    EXPECT_EQ(dated.w, 2);
    EXPECT_EQ(dated.u, 2);
    // Comes to 172800 - 43200 = 129600.
    EXPECT_EQ(dated.s, 2 * 86400 - 43200);
    ASSERT_EQ(settings->slotBlock->playerSlots.size(), 1u);
    EXPECT_EQ(settings->getNewestTrackNumber(), 1);
    const std::string bytes = recordBytes(*settings);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    HomeSettings read;
    read.decode(stream);
    ASSERT_FALSE(stream.hasFailed());
    // Encoding the decoded settings again must give the same bytes, so a value that is written but
    // lost in reading shows up here when it differs from a new record's.
    EXPECT_EQ(recordBytes(read), bytes);

    std::unique_ptr<HomeContext> context = buildLocalHomeContext(3, 5);
    EXPECT_EQ(context->getRandomState(), 3);
    EXPECT_FALSE(context->getModel()->events.empty());
    std::unique_ptr<PlayerState> state = PlayerState::createOfflineDefault();
    HomeLogic logic;
    // The context moves into the logic, but the state is passed by address and must outlive it.
    // The state is therefore declared first.
    logic.init(std::move(context), state.get(), 0);
    ASSERT_NE(logic.getProgress(), nullptr);
    EXPECT_EQ(logic.getProgress()->slotBlock->rewardSlots.size(), 12u);
    EXPECT_EQ(logic.checkOwnedItem(nullptr), 3);
    logic.destroy();
}

// The references hold global ids, not row pointers: rowA names the first row of table 28 and rowB
// a row of table 43 found by name.
TEST_F(LocalHomeTest, RowReferencesSlotsAndMemberCopies) {
    std::unique_ptr<NamedRowRefs> refs = newNamedRowRefs(String("guest"));
    EXPECT_EQ(refs->name, String("guest"));
    EXPECT_EQ(refs->value, 0);
    EXPECT_EQ(refs->rowA, DataTables::getRow(28, 0)->getGlobalId());
    EXPECT_EQ(refs->rowB, DataTables::findInTable(String("link_archer"), 43, nullptr)->getGlobalId());
    EXPECT_EQ(refs->index, -1);

    // Amount and reward value are the same for each slot, so two slots can differ only in kind and
    // reward type.
    auto slotOf = [](int32_t kind, int32_t type) {
        auto slot = std::make_unique<RewardSlot>();
        slot->setKindAmount(std::make_unique<KindAmount>(kind, 5));
        slot->setReward(std::make_unique<RewardEntry>(type, 1, nullptr, 0));
        return slot;
    };
    std::vector<std::unique_ptr<CounterItem>> items;
    items.push_back(nullptr);
    items.push_back(std::make_unique<CounterItem>()); // no slot
    // After the null item and the one without a slot come (1, 3), (1, 3) and (1, 4) with values 0,
    // 1 and 2. The value tells which item was found.
    for (int i = 0; i < 3; ++i) {
        items.push_back(std::make_unique<CounterItem>());
        items.back()->slot = slotOf(1, i == 2 ? 4 : 3);
        items.back()->value = i;
    }
    CounterItem probe;
    probe.slot = slotOf(1, 3);
    const CounterItem* found = findEntryWithSlot(&items, &probe);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 0) << "the first equal one";
    probe.slot = slotOf(1, 4);
    EXPECT_EQ(findEntryWithSlot(&items, &probe)->value, 2);
    // Type 4 alone would match the last item, but the kind must agree as well.
    probe.slot = slotOf(2, 4);
    EXPECT_EQ(findEntryWithSlot(&items, &probe), nullptr);
    // A probe without a slot finds nothing, not even the listed item that has no slot either.
    probe.slot.reset();
    EXPECT_EQ(findEntryWithSlot(&items, &probe), nullptr);
    // The template argument is spelled out because it can't be deduced from a null pointer.
    EXPECT_EQ(findEntryWithSlot<CounterItem>(nullptr, &probe), nullptr);

    // The fields get distinct values, and a member with its own id and identity is added, so that
    // a part the copy leaves out would change the encoded bytes.
    GroupMemberStatus holder;
    holder.a = 1;
    holder.id = LongId(4, 5);
    holder.idB = LongId(6, 7);
    holder.flags = {true, false, true};
    holder.row = DataTables::getRow(28, 0);
    holder.lastFlag = true;
    holder.members.push_back(std::make_unique<MemberIdentity>());
    holder.members[0]->id = std::make_unique<LongId>(8, 9);
    holder.members[0]->identity = newNamedRowRefs(String("member"));
    holder.members[0]->value3 = 12;
    std::unique_ptr<GroupMemberStatus> copy = copyMemberHolder(holder);
    EXPECT_EQ(recordBytes(*copy), recordBytes(holder));
    ASSERT_EQ(copy->members.size(), 1u);
    EXPECT_NE(copy->members[0].get(), holder.members[0].get()) << "a copy, not the same identity";

    std::vector<const GameData*> rows;
    collectReferencedRows(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->getName(), String("cached_089"));
    EXPECT_EQ(rows[1]->getName(), String("meadow_map"));
}

} // namespace
} // namespace ql

#include "home/PlayerInfo.h"

namespace ql {
namespace {

// An empty source gives 80 placeholders. Place 60 is the current player, with the id (1111, 2222),
// the given state's name and no group. In the other cases the id repeats the index, and of those
// only place 0 has no group. The first value is 5100 minus the index at the places checked up to
// 60, but 5079 at place 79.
TEST_F(LocalHomeTest, PlayerListsFromASourceOrPlaceholders) {
    std::unique_ptr<PlayerState> player = PlayerState::createOfflineDefault();
    player->name = String("Me");
    std::vector<std::unique_ptr<PlayerInfo>> placeholders = buildPlayerInfoList({}, player.get());
    ASSERT_EQ(placeholders.size(), 80u);
    struct Case {
        int c;
        LongId id;
        int32_t value1;
        bool group;
    };
    const Case cases[] = {{0, LongId(0, 0), 5100, false}, {1, LongId(1, 1), 5099, true}, {49, LongId(49, 49), 5051, true},
                          {50, LongId(50, 50), 5050, true}, {60, LongId(1111, 2222), 5040, false}, {79, LongId(79, 79), 5079, true}};
    for (const Case& c : cases) {
        const PlayerInfo& info = *placeholders[static_cast<size_t>(c.c)];
        EXPECT_EQ(*info.id, c.id) << c.c;
        EXPECT_EQ(info.values[0], c.value1) << c.c;
        EXPECT_EQ(info.groupId != nullptr, c.group) << c.c;
        EXPECT_EQ(info.moreValues[1], c.c % 20) << c.c;
        ASSERT_NE(info.rowRefs, nullptr);
    }
    EXPECT_EQ(placeholders[60]->rowRefs->name, String("Me"));
    const DataTable* rows43 = DataTables::getTable(43);
    // The rows of table 43 repeat in a cycle over the list. A count of 0 stands for a missing or
    // empty table and keeps the modulo below from dividing by zero.
    const int count43 = rows43 != nullptr ? rows43->rowCount() : 0;
    for (int c : {0, 7, 60, 79}) {
        const GameData* row = count43 > 0 ? DataTables::getRow(43, c % count43) : nullptr;
        EXPECT_EQ(placeholders[static_cast<size_t>(c)]->rowRefs->rowB, row != nullptr ? row->getGlobalId() : 0) << c;
    }
    EXPECT_EQ(placeholders[60]->values[1], -1) << "the current player keeps a new record's second value";
    EXPECT_EQ(placeholders[4]->groupValue3, 4);
    EXPECT_EQ(placeholders[4]->groupValue1, 25);

    // A source with entries decides the length alone, so two entries give two records and no
    // placeholders. The player may then be null. The first entry leaves hasGroup as it is, and its
    // record has no group id.
    std::vector<PlayerInfoSource> source(2);
    source[0].id = LongId(7, 8);
    source[0].score = 300;
    source[0].secondValue = 2;
    source[1].hasGroup = true;
    source[1].groupId = LongId(9, 9);
    source[1].groupName = String("Club");
    source[1].groupValues = {1, 2, 3};
    std::vector<std::unique_ptr<PlayerInfo>> built = buildPlayerInfoList(source, nullptr);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(*built[0]->id, LongId(7, 8));
    EXPECT_EQ(built[0]->values[0], 300);
    EXPECT_EQ(built[0]->values[1], 2);
    EXPECT_EQ(built[0]->groupId, nullptr);
    ASSERT_NE(built[1]->groupId, nullptr);
    EXPECT_EQ(*built[1]->groupName, String("Club"));
    EXPECT_EQ(built[1]->groupValue3, 3);
}

} // namespace
} // namespace ql

#include <map>
#include <string_view>

#include "core/LocalizedText.h"
#include "home/RewardLists.h"

namespace ql {
namespace {

using test::KeyTexts;

TEST_F(LocalHomeTest, RewardDisplayNames) {
    GameData* archer = const_cast<GameData*>(DataTables::findInTable(String("archer"), 16, nullptr));
    ASSERT_NE(archer, nullptr);
    // Lives on this test's stack while the global text table points to it, so the previous table
    // must be set again before the test returns.
    KeyTexts texts({{"TID_ARCHER", String("Archer")},
                    {"TID_REWARD_CHOICE_OF_CLASS", String("Any <CLASS> choice")},
                    {"TID_CLASS_2", String("Epic")},
                    {"TID_REWARD_ORDER_FLAGGED", String("A flagged order")}});
    ITextTable* previous = getTextTable();
    const int previousLanguage = getCurrentLanguageIndex();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    struct Case {
        RewardEntry entry;
        const char* name;
    };
    // The fourth value of an entry has a meaning that depends on the type. For type 23 the 2
    // selects TID_CLASS_2, and its text replaces <CLASS>. For type 25 it is a row index in table
    // 28, where 0 exists and 99 does not.
    const Case cases[] = {
        {RewardEntry(3, 1, archer, 0), "Archer"},
        {RewardEntry(30, 1, archer, 0), "Archer"},
        {RewardEntry(24, 1, nullptr, 0), ""},     // the sample's items carry no text key
        {RewardEntry(23, 1, nullptr, 2), "Any Epic choice"},
        {RewardEntry(3, 1, nullptr, 0), ""},      // no row
        {RewardEntry(999, 1, nullptr, 0), ""},    // no table-45 row for the type
        {RewardEntry(25, 1, nullptr, 0), "A flagged order"}, // order_archer has Flag1
        {RewardEntry(25, 1, nullptr, 99), ""},   // no table-28 row: the type's own (absent) table-45 text
    };
    // The checks in this loop are not fatal, so a failing case still reaches the lines that
    // restore the text table and the language.
    for (const Case& c : cases) {
        EXPECT_EQ(rewardDisplayName(c.entry), String(c.name)) << c.entry.type;
    }
    setTextTable(previous);
    setCurrentLanguageIndex(previousLanguage);

    // A tag needs its closing bracket: "a <3" stays whole, while the empty <> and the colour tag
    // are both removed and leave "xy".
    const std::pair<const char*, const char*> markup[] = {
        {"<b>Bow</b> of ice", "Bow of ice"}, {"a <3", "a <3"}, {"<>x<c=ff0000>y", "xy"}, {"", ""}};
    for (const auto& [text, plain] : markup) {
        EXPECT_EQ(stripTextMarkup(String(text)), String(plain)) << text;
    }
}

} // namespace
} // namespace ql
