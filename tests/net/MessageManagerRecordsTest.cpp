#include "net/MessageManager.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ql {
namespace {

std::vector<std::unique_ptr<SortableRecord>> makeRecords(std::initializer_list<std::pair<int32_t, int32_t>> keys,
                                                         uint8_t firstTag) {
    std::vector<std::unique_ptr<SortableRecord>> out;
    uint8_t tag = firstTag;
    for (const auto& [primary, secondary] : keys) {
        auto record = std::make_unique<SortableRecord>();
        record->primary = primary;
        record->secondary = secondary;
        record->data.push_back(tag++);
        out.push_back(std::move(record));
    }
    return out;
}

std::vector<int> tags(const MessageManager& manager) {
    std::vector<int> out;
    for (const auto& record : manager.records()) {
        out.push_back(record->data.at(0));
    }
    return out;
}

// The manager's own object and a held message that write down when they are cleared and deleted.
struct Part final : MessageManagerPart {
    explicit Part(std::vector<std::string>& l) : log(l) {}
    ~Part() override { log.push_back("part deleted"); }
    void clear() override { log.push_back("part cleared"); }
    std::vector<std::string>& log;
};
struct Held final : Message {
    explicit Held(std::vector<std::string>& l) : log(l) {}
    ~Held() override { log.push_back("message deleted"); }
    int32_t serviceId() const override { return 0; }
    int32_t messageType() const override { return 1; }
    void clear() override { log.push_back("message cleared"); }
    std::vector<std::string>& log;
};

// The manager's own object is cleared before it is deleted, and every held message is cleared and deleted,
// when the manager goes.
TEST(MessageManagerRecords, TheDestructorReleasesTheOwnedObjectAndTheHeldMessages) {
    std::vector<std::string> log;
    {
        MessageManager manager;
        manager.auxObject = std::make_unique<Part>(log);
        manager.heldMessages.emplace_back(new Held(log));
        manager.heldMessages.emplace_back(new Held(log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"part cleared", "part deleted", "message cleared", "message deleted",
                                             "message cleared", "message deleted"}));
}

// A restart lets go of the same objects at once (the manager itself stays until the reconnect): the owned
// object cleared then deleted, each kept message cleared then deleted; nothing is left for the destructor.
TEST(MessageManagerRecords, ARestartReleasesTheOwnedObjectAndTheHeldMessagesBeforeTheManagerGoes) {
    std::vector<std::string> log;
    {
        MessageManager manager;
        manager.auxObject = std::make_unique<Part>(log);
        manager.heldMessages.emplace_back(new Held(log));
        manager.prepareRestart();
        EXPECT_EQ(manager.auxObject, nullptr);
        EXPECT_TRUE(manager.heldMessages.empty());
        EXPECT_EQ(log, (std::vector<std::string>{"part cleared", "part deleted", "message cleared", "message deleted"}));
        manager.prepareRestart(); // nothing left: nothing happens
    }
    EXPECT_EQ(log.size(), 4u) << "the destructor found nothing more";
}

TEST(MessageManagerRecords, EachListIsAppendedAndTheWholeIsSortedStably) {
    MessageManager manager;
    manager.appendRecords(makeRecords({{3, 0}, {1, 5}, {3, 1}, {2, 2}, {1, 9}}, 0));
    EXPECT_EQ(tags(manager), (std::vector<int>{1, 4, 3, 0, 2})); // equal keys keep arrival order
    manager.appendRecords(makeRecords({{7, 0}, {1, 0}, {3, 0}}, 10));
    EXPECT_EQ(tags(manager), (std::vector<int>{1, 4, 11, 3, 0, 2, 12, 10})); // a later 1 or 3 after the earlier
}

TEST(MessageManagerRecords, SwitchingModeTwiceRestoresPrimaryOrder) {
    MessageManager manager;
    manager.appendRecords(makeRecords({{2, 1}, {1, 1}, {2, 0}, {1, 0}}, 0));
    const std::vector<int> byPrimary = tags(manager);
    EXPECT_EQ(byPrimary, (std::vector<int>{1, 3, 0, 2}));
    manager.setSortMode(true);
    EXPECT_EQ(tags(manager), (std::vector<int>{3, 2, 1, 0}));
    manager.setSortMode(false);
    EXPECT_EQ(tags(manager), (std::vector<int>{3, 1, 2, 0}));
}

TEST(MessageManagerRecords, ExtremeKeysDoNotOverflowAndTheListIsCapped) {
    MessageManager manager;
    manager.appendRecords(makeRecords({{INT32_MAX, 0}, {INT32_MIN, 0}, {0, 0}}, 0));
    EXPECT_EQ(tags(manager), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(INT32_MIN - 0LL, manager.records().front()->primary);

    std::vector<std::unique_ptr<SortableRecord>> many;
    for (size_t i = 0; i < MessageManager::kMaxRecords; ++i) {
        many.push_back(std::make_unique<SortableRecord>());
    }
    many.push_back(nullptr);
    manager.appendRecords(std::move(many));
    EXPECT_EQ(manager.records().size(), MessageManager::kMaxRecords);
}

// The list is bounded: past kMaxRecords the records that arrived first go, whichever list brought them and
// wherever the sort put them.
TEST(MessageManagerRecords, AFullListDropsItsOldestRecords) {
    MessageManager manager;
    // The first list ranks last (primary 9) but arrived first; the second fills the list up exactly.
    manager.appendRecords(makeRecords({{9, 0}, {9, 1}, {9, 2}}, 100));
    std::vector<std::unique_ptr<SortableRecord>> fill;
    for (size_t i = 0; i + 3 < MessageManager::kMaxRecords; ++i) {
        auto record = std::make_unique<SortableRecord>();
        record->primary = 5;
        record->data.push_back(1);
        fill.push_back(std::move(record));
    }
    manager.appendRecords(std::move(fill));
    ASSERT_EQ(manager.records().size(), MessageManager::kMaxRecords);
    EXPECT_EQ(manager.records().back()->data.at(0), 102);
    // Two more: the two oldest (tags 100 and 101) go, the third of the first list stays.
    const int errors = getErrorCount();
    manager.appendRecords(makeRecords({{0, 0}, {9, 9}}, 200));
    EXPECT_EQ(getErrorCount() - errors, 1);
    ASSERT_EQ(manager.records().size(), MessageManager::kMaxRecords);
    EXPECT_EQ(manager.records().front()->data.at(0), 200);
    const std::vector<int> all = tags(manager);
    EXPECT_EQ(std::count(all.begin(), all.end(), 100), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), 101), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), 102), 1);
    EXPECT_EQ(all[all.size() - 2], 102);
    EXPECT_EQ(all.back(), 201);
}

// The notes beside the entries: one per entry id (a second replaces the first), removed by id, and at most
// kMaxRecords of them: a note for a new id beyond that is refused and changes nothing.
TEST(MessageManagerRecords, EntryNotesAreKeptByIdUpToTheListsCap) {
    MessageManager manager;
    EXPECT_EQ(manager.findEntryNote(7), nullptr);
    ASSERT_TRUE(manager.setEntryNote(7, {2, 10, 1, 2, true}));
    ASSERT_TRUE(manager.setEntryNote(7, {3, 12, 0, 0, false}));
    ASSERT_NE(manager.findEntryNote(7), nullptr);
    EXPECT_EQ(manager.findEntryNote(7)->count, 3);
    EXPECT_EQ(manager.findEntryNote(7)->total, 12);
    EXPECT_FALSE(manager.findEntryNote(7)->flag);
    manager.removeEntryNote(7);
    EXPECT_EQ(manager.findEntryNote(7), nullptr);
    for (int32_t id = 0; id < static_cast<int32_t>(MessageManager::kMaxRecords); ++id) {
        ASSERT_TRUE(manager.setEntryNote(id, {1, id, 0, 0, false}));
    }
    EXPECT_FALSE(manager.setEntryNote(-5, {1, 1, 0, 0, false}));
    EXPECT_EQ(manager.findEntryNote(-5), nullptr);
    EXPECT_EQ(manager.entryNoteCount(), MessageManager::kMaxRecords);
    EXPECT_TRUE(manager.setEntryNote(3, {2, 8, 0, 0, true})) << "a known id is replaced at the cap";
    EXPECT_EQ(manager.findEntryNote(3)->total, 8);
}

} // namespace
} // namespace ql
