// The message list in threads: runs of one sender (the entries' links key), incremental updates in front,
// entries without sender.
#include "app/GroupedMessageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PeerServer.h"
#include "net/CatalogueMessage.h"

namespace ql {
namespace {

// "AA|B|A": the groups' entries by the letter of their links key ('-' without one), entries in display order.
std::string layout(const GroupedMessageList& list) {
    std::string out;
    for (size_t g = 0; g < list.groupCount(); ++g) {
        if (g > 0) {
            out += '|';
        }
        for (const auto& entry : list.group(g).entries) {
            const FieldValue& links = entry->at("links");
            out += links.present ? static_cast<char>(links.records.front().at("key").records.front().number("second"))
                                 : '-';
            out += std::to_string(entry->number("valueA"));
        }
    }
    return out;
}

void apply(GroupedMessageList& list, bool full, const char* senders) {
    MessagePtr message = makePeerMessageList(full, senders);
    ASSERT_NE(message, nullptr);
    list.applyUpdate(static_cast<CatalogueMessage&>(*message));
}

TEST(GroupedMessageListTest, UpdatesGroupRunsOfOneSenderAndPutNewRunsInFront) {
    struct Step {
        bool full;
        const char* senders;
        const char* expected;
    };
    // Entries are numbered by their place in their own message.
    const Step steps[] = {
        {false, "AB", ""},                       // before any full list: ignored
        {true, "AABA", "A0A1|B2|A3"},            // runs of one sender
        {false, "AA", "A1A0A0A1|B2|A3"},         // in front of the first A group, newest first
        {false, "C", "C0|A1A0A0A1|B2|A3"},       // no C group: a new one in front of all
        {false, "--", "-1|-0|C0|A1A0A0A1|B2|A3"}, // no sender: groups of one, never merged
        {true, "B", "B0"},                       // a full list replaces everything
        // The links key names the sender, whatever the entries' sender blocks say (each its own here).
        {true, "abBa", "A0|B1B2|A3"},
        {false, "ba", "A1A0|B0B1B2|A3"},
        {true, "a-a", "A0|-1|A2"},               // the same key apart: two groups
    };
    GroupedMessageList list;
    int32_t changes = 0;
    for (const Step& step : steps) {
        apply(list, step.full, step.senders);
        EXPECT_EQ(layout(list), step.expected) << step.senders;
        EXPECT_EQ(list.changeCount, ++changes) << step.senders; // every update counts, ignored ones too
    }
    EXPECT_TRUE(list.applyEntryState(0, 0, 1)); // the entries' stamps are 0 here
    EXPECT_EQ(list.changeCount, changes + 1);
}

// An entry-state update finds the first entry with both stamps, group by group; no match, or no list yet,
// changes nothing and counts no change.
TEST(GroupedMessageListTest, AnEntryStateGoesToTheFirstEntryWithBothIds) {
    GroupedMessageList list;
    EXPECT_FALSE(list.applyEntryState(7, 8, 2)); // no groups yet
    auto message = makeCatalogueMessage(23458);
    ASSERT_NE(message, nullptr);
    message->fields().setNumber("replace", 1);
    message->fields().at("entries").present = true;
    const int64_t stamps[3][2] = {{7, 9}, {7, 8}, {7, 8}};
    for (int i = 0; i < 3; ++i) {
        FieldRecord& entry = message->fields().append("entries");
        entry.setNumber("stampA", stamps[i][0]);
        entry.setNumber("stampB", stamps[i][1]);
        entry.setNumber("valueA", i);
    }
    list.applyUpdate(*message);
    auto entryNumbered = [&](int64_t n) -> const FieldRecord* {
        for (size_t g = 0; g < list.groupCount(); ++g) {
            for (const auto& entry : list.group(g).entries) {
                if (entry->number("valueA") == n) {
                    return entry.get();
                }
            }
        }
        return nullptr;
    };
    ASSERT_NE(entryNumbered(2), nullptr);
    const struct {
        int64_t first;
        int64_t second;
        int32_t state;
        bool found;
        int64_t hasState;
    } cases[] = {
        {7, 8, 3, true, 1},
        {7, 8, -1, true, 0}, // a negative state: no state
        {8, 7, 3, false, 0},
        {7, 10, 3, false, 0},
    };
    int32_t changes = list.changeCount;
    for (const auto& c : cases) {
        EXPECT_EQ(list.applyEntryState(c.first, c.second, c.state), c.found) << c.first << "/" << c.second;
        changes += c.found ? 1 : 0;
        EXPECT_EQ(list.changeCount, changes);
        if (c.found) {
            EXPECT_EQ(entryNumbered(1)->number("valueH"), c.state);
            EXPECT_EQ(entryNumbered(1)->number("flagD"), c.hasState);
            EXPECT_EQ(entryNumbered(2)->number("valueH"), -1); // only the first match takes it
        }
    }
}

TEST(GroupedMessageListTest, TheListTakesTheEntriesAndTheMessageKeepsNone) {
    GroupedMessageList list;
    MessagePtr message = makePeerMessageList(true, "AB");
    auto& catalogue = static_cast<CatalogueMessage&>(*message);
    list.applyUpdate(catalogue);
    EXPECT_TRUE(catalogue.fields().at("entries").records.empty());
    EXPECT_EQ(list.entryCount(), 2u);
    // An incremental update before the first full list leaves its entries with the message.
    GroupedMessageList fresh;
    MessagePtr early = makePeerMessageList(false, "A");
    fresh.applyUpdate(static_cast<CatalogueMessage&>(*early));
    EXPECT_FALSE(fresh.hasGroups());
    EXPECT_EQ(static_cast<CatalogueMessage&>(*early).fields().at("entries").records.size(), 1u);
}

TEST(GroupedMessageListTest, TheOldestEntriesGoBeyondTheCap) {
    GroupedMessageList list;
    std::vector<FieldRecord> entries;
    MessagePtr one = makePeerMessageList(true, "A");
    const FieldRecord& model = static_cast<CatalogueMessage&>(*one).fields().at("entries").records.front();
    entries.assign(GroupedMessageList::kMaxEntries, model);
    list.applyUpdate(true, entries);
    std::vector<FieldRecord> more(3, model);
    list.applyUpdate(false, more);
    EXPECT_EQ(list.entryCount(), GroupedMessageList::kMaxEntries);
}

} // namespace
} // namespace ql
