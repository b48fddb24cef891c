/*
 * Tests the event list from the wire to the client's answer. A Message49003 is filled by event,
 * encoded by bodyOf and decoded again; MessageManager then takes the entries over as records,
 * sorts them, finds the one that qualifies and builds a Message39003 from it. onEventList
 * therefore has to run before records, findLiveEntry or makeEventChoice have anything to work on.
 * The wire tests hold that a damaged list is refused with no entries left behind.
 */
#include "net/EventListMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "net/MessageFactory.h"
#include "net/MessageManager.h"

namespace ql {
namespace {

// With a text, the entry covers three cases at once: textA filled, textB null and textC present
// but empty. Without one, all three stay null. The flag follows the lowest bit of the id, so 5
// sets it and 2 does not.
std::unique_ptr<EventEntry> event(int32_t id, int32_t order, int32_t c, int64_t stamp, const char* text = nullptr) {
    auto entry = std::make_unique<EventEntry>();
    entry->id = id;
    entry->order = order;
    entry->c = c;
    entry->d = 7;
    entry->flag = (id & 1) != 0;
    entry->stamp = stamp;
    if (text != nullptr) {
        entry->textA = std::make_unique<String>(text);
        entry->textC = std::make_unique<String>("");
    }
    return entry;
}

// The reset comes first because the stream may already hold a received body or an earlier
// encoding. The result is a copy and stays valid when the message is encoded again.
std::vector<char> bodyOf(Message& message) {
    message.stream().reset();
    message.encode();
    return std::vector<char>(message.stream().getData(), message.stream().getData() + message.stream().getLength());
}

// The stamp needs more than 32 bits and is negative, so a narrowed or unsigned field would show at
// once.
TEST(EventListMessage, RoundTripsThroughTheFactoryWithNullAndEmptyTexts) {
    auto message = makeMessage<Message49003>();
    message->entries.push_back(event(5, 2, 3, -1234567890123LL, "Spring cup"));
    message->entries.push_back(event(-1, 0, 0, 0));
    const std::vector<char> body = bodyOf(*message);

    MessagePtr decoded = MessageFactory().createMessage(Message49003::kType);
    ASSERT_NE(decoded, nullptr);
    decoded->setBody(body.data(), static_cast<int32_t>(body.size()));
    ASSERT_TRUE(decoded->decode());
    auto& list = static_cast<Message49003&>(*decoded);
    ASSERT_EQ(list.entries.size(), 2u);
    const EventEntry& a = *list.entries[0];
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.order, 2);
    EXPECT_EQ(a.c, 3);
    EXPECT_EQ(a.d, 7);
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.stamp, -1234567890123LL);
    ASSERT_NE(a.textA, nullptr);
    EXPECT_STREQ(a.textA->c_str(), "Spring cup");
    EXPECT_EQ(a.textB, nullptr);
    ASSERT_NE(a.textC, nullptr);
    EXPECT_EQ(a.textC->length(), 0);
    const EventEntry& b = *list.entries[1];
    EXPECT_EQ(b.id, -1);
    EXPECT_EQ(b.textA, nullptr);
    // Encoding the decoded list again must give the same bytes, which also settles that null and
    // empty texts are kept apart.
    EXPECT_EQ(bodyOf(list), body);
}

// The three texts close the entry, and a null one is a four-byte length of 0xFF bytes, so the last
// 3 * 4 = 12 bytes must have that value.
TEST(EventListMessage, AnEntryWithoutTextsWritesThreeNullLengths) {
    auto message = makeMessage<Message49003>();
    message->entries.push_back(event(1, 1, 1, 0));
    const std::vector<char> body = bodyOf(*message);
    ASSERT_GE(body.size(), 12u);
    for (size_t i = body.size() - 12; i < body.size(); ++i) {
        EXPECT_EQ(static_cast<uint8_t>(body[i]), 0xFF) << i;
    }
}

// Cuts the body at every possible length. With only the last byte gone the first entry is still
// complete, yet it must not remain in the list.
TEST(EventListMessage, EveryShortenedBodyAndAnImpossibleCountIsRefusedWhole) {
    auto message = makeMessage<Message49003>();
    message->entries.push_back(event(1, 1, 1, 10, "one"));
    message->entries.push_back(event(2, 2, 2, 20, "two"));
    const std::vector<char> body = bodyOf(*message);
    for (size_t n = 0; n < body.size(); ++n) {
        Message49003 cut;
        cut.setBody(body.data(), static_cast<int32_t>(n));
        EXPECT_FALSE(cut.decode()) << n;
        EXPECT_TRUE(cut.entries.empty()) << n;
    }
    // Each of these bodies holds nothing but the count: one below zero, one just past the limit
    // and one very large.
    for (int32_t count : {-1, Message49003::kMaxEntries + 1, 2000000000}) {
        Message49003 liar;
        liar.stream().writeVarInt(count);
        const std::vector<char> bytes(liar.stream().getData(), liar.stream().getData() + liar.stream().getLength());
        Message49003 target;
        target.setBody(bytes.data(), static_cast<int32_t>(bytes.size()));
        test::errorsDuring([&] { EXPECT_FALSE(target.decode()) << count; });
        EXPECT_TRUE(target.entries.empty());
    }
}

// Both messages start from -1 and must carry it over the wire; clear brings a decoded choice back
// to it as well.
TEST(EventListMessage, TheClientsStatusAndChoiceMessagesRoundTripFromTheirDefaults) {
    Message39003 choice;
    Message39004 status;
    EXPECT_EQ(choice.eventId, -1);
    EXPECT_EQ(status.value, -1);
    const std::vector<char> choiceBody = bodyOf(choice);
    const std::vector<char> statusBody = bodyOf(status);
    MessagePtr a = MessageFactory().createMessage(Message39003::kType);
    MessagePtr b = MessageFactory().createMessage(Message39004::kType);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Message39003 picked(1, 500, 77);
    const std::vector<char> pickedBody = bodyOf(picked);
    a->setBody(pickedBody.data(), static_cast<int32_t>(pickedBody.size()));
    ASSERT_TRUE(a->decode());
    EXPECT_EQ(static_cast<Message39003&>(*a).kind, 1);
    EXPECT_EQ(static_cast<Message39003&>(*a).value, 500);
    EXPECT_EQ(static_cast<Message39003&>(*a).eventId, 77);
    a->clear();
    EXPECT_EQ(static_cast<Message39003&>(*a).eventId, -1);
    b->setBody(statusBody.data(), static_cast<int32_t>(statusBody.size()));
    ASSERT_TRUE(b->decode());
    EXPECT_EQ(static_cast<Message39004&>(*b).value, -1);
    Message39003 cut;
    // Dropping one byte leaves the last field incomplete, and that alone has to make decode fail.
    cut.setBody(choiceBody.data(), static_cast<int32_t>(choiceBody.size()) - 1);
    EXPECT_FALSE(cut.decode());
}

// The entries arrive out of order and come out sorted by id as 10, 20, 30, 40. In the second sort
// mode the order value decides, and entries with equal values keep their places, which gives 20,
// 30, 40, 10.
TEST(EventListMessage, TheManagerTakesTheEntriesAndFindsTheChosenEvent) {
    auto message = makeMessage<Message49003>();
    message->entries.push_back(event(40, 3, 20, 100, "late"));
    message->entries.push_back(event(10, 5, 10, 300));
    message->entries.push_back(event(30, 1, 12, 200));
    message->entries.push_back(event(20, 1, 14, 200));
    MessageManager manager;
    manager.onEventList(*message);
    // The manager takes the entries themselves, so the message is empty afterwards and cannot be
    // handed in a second time.
    EXPECT_TRUE(message->entries.empty());
    ASSERT_EQ(manager.records().size(), 4u);
    EXPECT_EQ(manager.records()[0]->primary, 10);
    EXPECT_STREQ(manager.records()[3]->textA->c_str(), "late");
    manager.setSortMode(true);
    // Order 1 twice: id 20 stays ahead of id 30, as it was in the list sorted by id.
    EXPECT_EQ(manager.records()[0]->primary, 20);
    EXPECT_EQ(manager.records()[1]->primary, 30);

    struct Case {
        int32_t limit;
        bool byTime;
        int32_t expectedId; // -1: none; on a tie the record nearer the end wins
    };
    // The limit is strict: c = 10 passes 11 but not 10. With limit 15, ids 20, 30 and 10 qualify;
    // 20 and 30 tie on order 1 and also on stamp 200, and 30 stands later in the list. With limit
    // 100 by time, id 40 wins with the lowest stamp, 100.
    const Case cases[] = {{11, false, 10}, {15, false, 30}, {15, true, 30}, {10, false, -1}, {100, true, 40}};
    for (const Case& c : cases) {
        const SortableRecord* found = manager.findLiveEntry(c.limit, c.byTime);
        if (c.expectedId < 0) {
            EXPECT_EQ(found, nullptr) << c.limit;
        } else {
            ASSERT_NE(found, nullptr) << c.limit;
            EXPECT_EQ(found->primary, c.expectedId) << c.limit << " " << c.byTime;
        }
    }
}

} // namespace
// The lower limit goes first. In row one, id 30 has the lowest order of all but c = 12, so it
// loses to id 20, which is below 11. The value is the time left until d: 1100 - 1000 = 100, and 0
// once d has passed.
TEST(EventListMessage, TheEventChoiceCarriesTheChosenEventOrTheDefaults) {
    struct Case {
        bool choose;
        std::vector<std::array<int32_t, 4>> events; // id, order, c, d
        int32_t kind, value, eventId;
    };
    const Case cases[] = {
        {true, {{10, 5, 10, 1300}, {30, 1, 12, 1200}, {20, 2, 9, 1100}}, 1, 100, 20},  // c below 11, lowest order
        {true, {{10, 5, 14, 900}, {30, 1, 16, 1200}}, 1, 0, 10},                       // below 15; d passed: 0
        {true, {{30, 1, 16, 1200}}, 0, 0, -1},                                         // none qualifies
        {false, {{20, 2, 9, 1100}}, 0, 0, -1},                                         // the plain button
    };
    for (const Case& c : cases) {
        auto message = makeMessage<Message49003>();
        for (const auto& e : c.events) {
            message->entries.push_back(event(e[0], e[1], e[2], e[3]));
            // The helper fixes d at 7, so the row's value has to be set afterwards. The same
            // number also went in as the stamp.
            message->entries.back()->d = e[3];
        }
        MessageManager manager;
        manager.onEventList(*message);
        MessagePtr choice = manager.makeEventChoice(c.choose, 1000);
        // A message comes back even when no event qualifies; eventId -1 is what marks that case.
        ASSERT_NE(choice, nullptr);
        const auto& sent = static_cast<const Message39003&>(*choice);
        EXPECT_EQ(sent.kind, c.kind) << c.eventId;
        EXPECT_EQ(sent.value, c.value) << c.eventId;
        EXPECT_EQ(sent.eventId, c.eventId);
    }
    MessageManager unconnected;
    EXPECT_FALSE(unconnected.sendEventChoice(true, 1000)); // no connection: nothing queued
    EXPECT_FALSE(unconnected.flipEventSort());
    // Needs the flip just above. The false returned there does not mean that the sort mode stayed
    // as it was.
    EXPECT_TRUE(unconnected.sortBySecondary()); // the switch flips all the same
}

} // namespace ql
