#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "reflection/SmallRecords.h"

namespace ql::test {
namespace {

Array<int32_t> ints(std::initializer_list<int32_t> values) {
    Array<int32_t> out;
    for (int32_t v : values) out.add(v);
    return out;
}

std::vector<int32_t> toVector(const Array<int32_t>& list) {
    std::vector<int32_t> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.at(i));
    return out;
}

TEST(SmallRecordsTest, EntryRecordConstructorsPlaceTheirArguments) {
    struct Case {
        EntryRecord record;
        std::array<int64_t, 7> fields; // a .. g
        std::vector<int32_t> list;
    };
    const Array<int32_t> given = ints({4, 5});
    const Case cases[] = {
        {EntryRecord(), {0, -1, 0, 0, 0, 0, 0}, {}},
        {EntryRecord(0x100000007LL, 2, 3, 9LL, 5), {0, 7, 2, 3, 9, 0, 5}, {}},
        {EntryRecord(11LL, 2, 3, 4LL, 5, 6, &given), {11, -1, 2, 3, 4, 5, 6}, {4, 5}},
        {EntryRecord(11LL, 2, 3, 4LL, 5, 6, nullptr), {11, -1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases) {
        const EntryRecord& r = c.record;
        EXPECT_EQ((std::array<int64_t, 7>{r.a, r.b, r.c, r.d, r.e, r.f, r.g}), c.fields);
        EXPECT_EQ(toVector(r.list), c.list);
        EXPECT_EQ(r.extra1, 0);
        EXPECT_EQ(r.extra2, 0);
    }
    const SixListRecord six(3, ints({1}), ints({}), ints({2, 3}), ints({4}), ints({5}), ints({6, 7}));
    EXPECT_EQ(six.id, 3);
    EXPECT_EQ(toVector(six.lists[2]), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(toVector(six.lists[5]), (std::vector<int32_t>{6, 7}));
    EXPECT_TRUE(six.lists[1].isEmpty());
    EXPECT_TRUE(six.others.isEmpty());
}

struct ChangeLog : IEntryListListener {
    std::vector<std::string> calls;
    void onListChanged(int32_t list, const std::vector<ListEntry>& entries, int32_t extra, int32_t zero) override {
        calls.push_back(std::to_string(list) + ":" + std::to_string(entries.size()) + ":" + std::to_string(extra) +
                        ":" + std::to_string(zero));
    }
};

TEST(SmallRecordsTest, ListEntriesGrowToThePositionAndTellTheListener) {
    EntryListSet set;
    ChangeLog log;
    set.listener = &log;
    set.setListEntry(2, 3, 9, 7);
    ASSERT_EQ(set.entries(2).size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.entries(2)[static_cast<size_t>(i)].value, 0);
        EXPECT_EQ(set.entries(2)[static_cast<size_t>(i)].position, 3); // every new entry records the position
        EXPECT_EQ(set.entries(2)[static_cast<size_t>(i)].data, nullptr);
    }
    EXPECT_EQ(set.entries(2)[3].value, 9);
    set.setListEntry(2, 1, 5, 0);
    EXPECT_EQ(set.entries(2).size(), 4u);
    EXPECT_EQ(set.entries(2)[1].value, 5);
    const int errors = getErrorCount();
    set.setListEntry(17, 0, 1, 0);
    set.setListEntry(-1, 0, 1, 0);
    EXPECT_EQ(getErrorCount(), errors + 2);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"2:4:7:0", "2:4:0:0"}));
}

TEST(SmallRecordsTest, ListQueries) {
    EXPECT_EQ(countWithValue({{1}, {2}, {1}, {3}}, 1), 2);
    EXPECT_EQ(countWithValue({}, 1), 0);

    CursorList list;
    for (int32_t v : {4, 5, 4}) list.append(v);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(list.removeFirstWithValue(4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "list entry removed");
    EXPECT_EQ(list.values(), (std::list<int32_t>{5, 4}));
    EXPECT_TRUE(list.cursorAtFirst());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(list.removeFirstWithValue(9));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(list.cursorAtEnd());
    EXPECT_EQ(list.count(), 2u);

    const KeyedNode root{1, nullptr};
    const KeyedNode middle{2, &root};
    const KeyedNode leaf{3, &middle};
    int a = 0, b = 0;
    const std::map<int32_t, int*> map = {{1, &a}, {2, &b}};
    EXPECT_EQ(findAlongChain(map, &leaf), &b);
    EXPECT_EQ(findAlongChain(map, &root), &a);
    EXPECT_EQ(findAlongChain(std::map<int32_t, int*>{{9, &a}}, &leaf), nullptr);
    EXPECT_EQ(findAlongChain(map, static_cast<const KeyedNode*>(nullptr)), nullptr);

    TextMapRecord texts;
    texts.setText(4, "a");
    texts.setText(4, "b");
    texts.setText(5, nullptr);
    EXPECT_EQ(texts.texts, (std::map<int32_t, std::string>{{4, "b"}, {5, ""}}));

    testing::internal::CaptureStderr();
    EXPECT_EQ(printStoredNotice(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kStoredNotice) + "\n");
    EXPECT_EQ(std::string(kStoredNotice).size(), 69u);
}

// Each round runs the list's current first entry: a handler that takes itself out hands the next round to
// the entry after it.
TEST(SmallRecordsTest, HandlersRunOnTheCurrentFirstEntryOncePerEntry) {
    static std::vector<std::string> calls;
    static HandlerList* current = nullptr;
    calls.clear();
    HandlerEntry one, two;
    one.first = [](HandlerEntry*, void* arg) { calls.push_back("one:" + std::to_string(*static_cast<int*>(arg))); };
    one.second = [](HandlerEntry*, void*) {
        calls.push_back("one-removed");
        current->handlers.erase(current->handlers.begin());
    };
    two.second = [](HandlerEntry*, void*) { calls.push_back("two"); };
    HandlerList list;
    current = &list;
    list.handlers = {&one, &two};
    int arg = 7;
    list.runHandlers(&arg, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"one:7", "one:7"}));
    calls.clear();
    list.runHandlers(&arg, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"one-removed", "two"}));
    testing::internal::CaptureStdout();
    list.runHandlers(&arg, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad handler kind.");
    EXPECT_EQ(std::string(HandlerList::kBadKindMessage).size(), 17u);
}

} // namespace
} // namespace ql::test
