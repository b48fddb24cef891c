#include "net/MessageManager.h"

#include <gtest/gtest.h>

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

TEST(MessageManagerRecords, EachListReplacesTheLastAndIsSortedStably) {
    MessageManager manager;
    manager.rebuildRecords(makeRecords({{3, 0}, {1, 5}, {3, 1}, {2, 2}, {1, 9}}, 0));
    EXPECT_EQ(tags(manager), (std::vector<int>{1, 4, 3, 0, 2})); // equal keys keep arrival order
    manager.rebuildRecords(makeRecords({{7, 0}, {5, 0}}, 10));
    EXPECT_EQ(tags(manager), (std::vector<int>{11, 10}));
}

TEST(MessageManagerRecords, SwitchingModeTwiceRestoresPrimaryOrder) {
    MessageManager manager;
    manager.rebuildRecords(makeRecords({{2, 1}, {1, 1}, {2, 0}, {1, 0}}, 0));
    const std::vector<int> byPrimary = tags(manager);
    EXPECT_EQ(byPrimary, (std::vector<int>{1, 3, 0, 2}));
    manager.setSortMode(true);
    EXPECT_EQ(tags(manager), (std::vector<int>{3, 2, 1, 0}));
    manager.setSortMode(false);
    EXPECT_EQ(tags(manager), (std::vector<int>{3, 1, 2, 0}));
}

TEST(MessageManagerRecords, ExtremeKeysDoNotOverflowAndTheListIsCapped) {
    MessageManager manager;
    manager.rebuildRecords(makeRecords({{INT32_MAX, 0}, {INT32_MIN, 0}, {0, 0}}, 0));
    EXPECT_EQ(tags(manager), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(INT32_MIN - 0LL, manager.records().front()->primary);

    std::vector<std::unique_ptr<SortableRecord>> many;
    for (size_t i = 0; i < MessageManager::kMaxRecords; ++i) {
        many.push_back(std::make_unique<SortableRecord>());
    }
    many.push_back(nullptr);
    manager.rebuildRecords(std::move(many));
    EXPECT_EQ(manager.records().size(), MessageManager::kMaxRecords);
}

} // namespace
} // namespace ql
