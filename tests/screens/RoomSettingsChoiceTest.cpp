// The room settings confirmation's messages and the home screen's small room and layout questions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/TeamRoom.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/home/RoomMemberValues.h"
#include "screens/home/RoomSettingsChoice.h"

namespace ql {
namespace {

// Returns a copy of the ints, so a result stays valid after the message changes.
std::vector<int32_t> listOf(const CatalogueMessage& message) { return message.fields().at("values").ints; }

TEST(RoomSettingsChoiceTest, WithSettingsOne12110CarriesTheCurrentListChangedByTheToggles) {
    RoomSettings settings;
    settings.id = LongId(3, 44);
    struct Case {
        std::vector<int32_t> current;
        std::vector<ModifierToggle> toggles;
        std::vector<int32_t> sent;
    };
    // In the first case the removal takes the leading 5 and leaves the later one behind 7. 7 is
    // already in the list, so switching it on adds no second 7, and 9 goes to the end: 7, 5, 9.
    const Case cases[] = {
        {{5, 7, 5}, {{7, true}, {9, true}, {5, false}}, {7, 5, 9}}, // 5 removed once, 9 added
        {{5, 7}, {{5, false}, {7, false}}, {}},                     // nothing selected: an empty list
        {{}, {{4, true}, {4, true}}, {4}},
    };
    for (const Case& c : cases) {
        RoomSettingsChoice choice;
        choice.settings = &settings;
        choice.currentModifiers = c.current;
        choice.toggles = c.toggles;
        auto messages = roomSettingsConfirmation(choice);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0]->messageType(), 12110);
        EXPECT_EQ(messages[0]->fields().at("playerId").id, settings.id);
        // The second case sends an empty list, which looks like a list that was not set when only
        // its ints are compared, so presence is checked separately.
        EXPECT_TRUE(messages[0]->fields().at("values").present);
        EXPECT_EQ(listOf(*messages[0]), c.sent);
    }
}

TEST(RoomSettingsChoiceTest, WithoutSettingsTheRowAndIdsGoOutThenTheThreeValues) {
    for (bool useSecond : {false, true}) {
        RoomSettingsChoice choice;
        // Toggles that are off are left out and a repeated id goes out once, in order of first
        // appearance: 8 on, 2 off, 8 on, 6 on gives 8, 6.
        choice.toggles = {{8, true}, {2, false}, {8, true}, {6, true}};
        choice.firstValue = 11;
        choice.secondValue = 22;
        choice.useSecondValue = useSecond;
        auto messages = roomSettingsConfirmation(choice);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0]->messageType(), 14363);
        EXPECT_EQ(listOf(*messages[0]), (std::vector<int32_t>{8, 6}));
        EXPECT_EQ(messages[1]->messageType(), 14362);
        EXPECT_EQ(messages[1]->fields().number("value1"), 0);
        // The second value travels only when useSecondValue is set and is otherwise sent as 0,
        // while the first value goes out as value3 in both runs.
        EXPECT_EQ(messages[1]->fields().number("value2"), useSecond ? 22 : 0);
        EXPECT_EQ(messages[1]->fields().number("value3"), 11);
    }
}

TEST(RoomSettingsChoiceTest, TheIntListHelpersMakeTheListAndKeepEachValueOnce) {
    auto message = makeCatalogueMessage(12110);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->fields().at("values").present);
    message_int_list::makeEmpty(*message);
    EXPECT_TRUE(message->fields().at("values").present);
    message_int_list::addUnique(*message, 3);
    message_int_list::addUnique(*message, 3);
    message_int_list::addUnique(*message, 1);
    EXPECT_EQ(listOf(*message), (std::vector<int32_t>{3, 1}));
    // On a list that already holds values, makeEmpty drops them, so it also works as a reset.
    message_int_list::makeEmpty(*message);
    EXPECT_TRUE(listOf(*message).empty());
}

TEST(RoomSettingsChoiceTest, SmallQuestions) {
    // One more than the used count is taken off: 10 - 3 - 1 = 6. With 3 and 3 that would be -1,
    // which is held at 0, and the extreme pair must not wrap around to a positive count.
    EXPECT_EQ(remainingCount(10, 3), 6);
    EXPECT_EQ(remainingCount(3, 3), 0);
    EXPECT_EQ(remainingCount(INT32_MIN, INT32_MAX), 0);
    EXPECT_EQ(sideButtonOrderKey(7), kNoSideButtonOrder);
    EXPECT_EQ(sideButtonOrderKey(-1), kNoSideButtonOrder);
    EXPECT_NE(sideButtonOrderKey(6), kNoSideButtonOrder);

    // The range 0 to 32767 is as wide as the 15-bit draw, so the result shows the drawn number
    // itself: 22695478 >> 16 = 346.
    HomeLcg lcg{1};
    // state 22695478: bits 16..30 are 346.
    EXPECT_FLOAT_EQ(randomInRange(lcg, 0.0f, 32767.0f), 346.0f);
    EXPECT_EQ(lcg.state, 22695478u);
    // This overload takes no generator, so the test checks just the bounds, and both ends are
    // allowed.
    for (int i = 0; i < 100; ++i) {
        const float r = randomInRange(2.0f, 3.0f);
        EXPECT_GE(r, 2.0f);
        EXPECT_LE(r, 3.0f);
    }

    const Rect outer{0, 0, 100, 100};
    const Rect inner{10, 20, 90, 80};
    // The inner top edge is 20, so halfway to -20 is 0; the inner bottom edge is 80, so halfway to
    // 200 is 140. 40 lies between the two edges and comes back unchanged.
    EXPECT_FLOAT_EQ(nineSliceY(outer, inner, -20.0f, 0.5f), 0.0f);   // top moved halfway to -20
    EXPECT_FLOAT_EQ(nineSliceY(outer, inner, 200.0f, 0.5f), 140.0f); // bottom moved halfway to 200
    EXPECT_FLOAT_EQ(nineSliceY(outer, inner, 40.0f, 0.5f), 40.0f);
    // The inner rectangle is inverted here, with its top at 70 below its bottom at 30.
    EXPECT_FLOAT_EQ(nineSliceY(outer, Rect{10, 70, 90, 30}, 0.0f, 0.0f), 50.0f); // held at the centre
}

TEST(RoomSettingsChoiceTest, TheRoomsLowestMemberValueAndGroupModeValue) {
    EXPECT_EQ(lowestRoomMemberValue(nullptr), 0);
    TeamRoom room;
    EXPECT_EQ(lowestRoomMemberValue(&room), kNoRoomMemberValue);
    for (const std::vector<int32_t>& values : {std::vector<int32_t>{30, 5}, std::vector<int32_t>{12, 40}}) {
        TeamRoom::Member member;
        member.values = values;
        room.members.push_back(std::move(member));
    }
    // The mode picks which of a member's values is compared: mode 3 takes the first ones, 30 and
    // 12, and mode 10 the second ones, 5 and 40.
    room.modeValue = 3;
    EXPECT_EQ(lowestRoomMemberValue(&room), 12);
    room.modeValue = 10;
    EXPECT_EQ(lowestRoomMemberValue(&room), 5);
    // The room is still in mode 10 with a lowest value of 5, so 6 is too high, while an equal 5 is
    // enough.
    EXPECT_TRUE(entryNeedsHigherValue(6, &room));
    EXPECT_FALSE(entryNeedsHigherValue(5, &room));

    // Filled values alone give nothing: mode 10 still yields 0, mode 16 yields 3, and kind 1
    // brings it back to 0 with the mode unchanged.
    room.values = {1, 2, 3};
    EXPECT_EQ(groupModeRoomValue(&room), 0);
    room.modeValue = 16;
    EXPECT_EQ(groupModeRoomValue(&room), 3);
    room.kind = 1;
    EXPECT_EQ(groupModeRoomValue(&room), 0);
    EXPECT_FALSE(roomIsKind0(&room));
    EXPECT_FALSE(roomIsKind0(nullptr));
    room.kind = 0;
    EXPECT_TRUE(roomIsKind0(&room));
}

} // namespace
} // namespace ql
