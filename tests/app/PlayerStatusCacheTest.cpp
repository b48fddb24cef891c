// The players' statuses from their profiles (24113): the state, presence and order each profile gives,
// the name a profile without one shows, and the listeners of the player it is about.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DebugOptions.h"
#include "app/GroupState.h"
#include "app/PlayerStatusCache.h"
#include "net/CatalogueMessage.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "TestPopupManager.h"

namespace ql {
namespace player_status_test {

// Builds a profile message whose "details" record the cache can read. The record belongs to the
// message, so a caller that takes it from the returned temporary may use it only within that same
// statement.
std::unique_ptr<CatalogueMessage, MessageDeleter> profile(const LongId& id, const char* name, int32_t online,
                                                          int32_t presence) {
    auto message = makeCatalogueMessage(group_requests::kPlayerProfileType);
    FieldRecord& details = message->fields().record("details");
    details.setId("id", id);
    // A null name leaves "text" unset, while "" sets it to an empty text. The cases below need
    // both, since each must lead to the name made from the id.
    if (name != nullptr) {
        details.setText("text", String(name));
    }
    details.setNumber("valueA", online);
    details.setNumber("valueB", presence);
    return message;
}

// Writes each call down as "name state order presence", so one string comparison checks all four:
// "Ada 2 1 0" is state 2, order 1, presence 0.
class Listener final : public IPlayerStatusListener {
public:
    explicit Listener(LongId id) : id_(id) {}
    const LongId& statusPlayerId() const override { return id_; }
    void onPlayerStatus(const PlayerStatus& status, int32_t order, int32_t presence) override {
        heard.push_back(std::string(status.name.c_str()) + " " + std::to_string(status.state) + " " +
                        std::to_string(order) + " " + std::to_string(presence));
    }
    std::vector<std::string> heard;

private:
    // Held by value because statusPlayerId() hands out a reference to it, which is good for as
    // long as the listener lives.
    LongId id_;
};

// Online 1 gives state 2 and order 1, and online 2 gives state 1 and order 2; 5 gives state 1002
// and order 0. A profile without a name falls to 1002 and order 0 even when online is 1 or 2.
// Presence 7 comes out as 3, while 0 and 1 stay as they are.
TEST(PlayerStatusCacheTest, EachProfileGivesItsPlayersStatus) {
    struct Case {
        const char* name;
        int32_t online, presence;
        const char* shown;
        int32_t state, presenceShown, order;
    } const cases[] = {
        {"Ada", 1, 0, "Ada", 2, 0, 1},      {"Ada", 2, 1, "Ada", 1, 1, 2}, {"Ada", 5, 7, "Ada", 1002, 3, 0},
        {nullptr, 1, 1, "#3-9", 1002, 1, 0}, {"", 2, 0, "#3-9", 1002, 0, 0},
    };
    for (const Case& c : cases) {
        PlayerStatusCache cache;
        // The message is freed at the end of this statement, so the checks below read the status
        // after its source is gone.
        cache.update(profile(LongId(3, 9), c.name, c.online, c.presence)->fields().record("details"));
        const PlayerStatus* status = cache.find(LongId(3, 9));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(std::string(status->name.c_str()), c.shown) << c.shown << c.online;
        EXPECT_EQ(status->state, c.state) << c.shown << c.online;
        EXPECT_EQ(status->presence, c.presenceShown) << c.shown << c.online;
        EXPECT_EQ(status->order, c.order) << c.shown << c.online;
    }
}

TEST(PlayerStatusCacheTest, OnlyThePlayersListenersHearItsStatusInTheirOrder) {
    PlayerStatusCache cache;
    Listener first(LongId(3, 9));
    Listener other(LongId(3, 8));
    Listener second(LongId(3, 9));
    cache.addListener(&first);
    cache.addListener(&other);
    cache.addListener(&second);
    // A second add of the same listener must not count: first hears two updates and holds two
    // entries, not four.
    cache.addListener(&first);
    cache.update(profile(LongId(3, 9), "Ada", 1, 0)->fields().record("details"));
    // Removed between the updates, so second keeps the entry of the first one and gets none for
    // the second.
    cache.removeListener(&second);
    cache.update(profile(LongId(3, 9), "Ada", 2, 1)->fields().record("details"));
    EXPECT_EQ(first.heard, (std::vector<std::string>{"Ada 2 1 0", "Ada 1 2 1"}));
    EXPECT_EQ(second.heard, (std::vector<std::string>{"Ada 2 1 0"}));
    EXPECT_TRUE(other.heard.empty());
    EXPECT_EQ(cache.size(), 1u) << "one status per player, the last one";
}

// A page that takes the profile message: a result other than 0 means taken.
class TakingPage final : public TabPage {
public:
    TakingPage() : TabPage(1) {}
    int handleMessage(const Message& message) override { return message.messageType() == 24113 ? 1 : 0; }
};

// The group state reads each profile into the cache (once the cache exists); the open paged popup's pages
// hear it next, and one that takes it ends it there.
TEST(PlayerStatusCacheTest, TheGroupStateFeedsTheCacheThenThePages) {
    GroupState state;
    // Returns what the group state answers: 1 when no page took the profile, with or without a
    // cache, and 2 when the popup's page did.
    const auto deliver = [&state](const char* name) {
        MessagePtr message(profile(LongId(3, 9), name, 1, 0).release());
        return state.handleMessage(message);
    };
    EXPECT_EQ(deliver("Ada"), 1);
    EXPECT_EQ(findPlayerStatusCache(), nullptr) << "no cache is made for it";
    PlayerStatusCache& cache = playerStatusCache();
    EXPECT_EQ(deliver("Ada"), 1);
    ASSERT_NE(cache.find(LongId(3, 9)), nullptr);
    auto popup = std::make_unique<PagedPopup>();
    popup->push(std::make_unique<TakingPage>());
    popup->finishPendingTransition();
    ASSERT_TRUE(test::testPopupManager()->showPopup(std::move(popup)));
    EXPECT_EQ(deliver("Bea"), 2);
    EXPECT_EQ(std::string(cache.find(LongId(3, 9))->name.c_str()), "Bea");
    // The popup manager and the cache outlive a test unless destroyed, and would otherwise carry
    // Bea's status and the open popup into the next one.
    PopupManager::destroyInstance();
    destroyPlayerStatusCache();
    EXPECT_EQ(findPlayerStatusCache(), nullptr);
}

// The developer options make the cache when there is none, so that the running client keeps the
// statuses of 24113; a cache already there is kept with what it holds.
TEST(PlayerStatusCacheTest, TheDeveloperOptionsMakeTheCache) {
    destroyPlayerStatusCache();
    { DebugOptions options; }
    // The options object is already gone here, so the cache does not depend on its lifetime.
    ASSERT_NE(findPlayerStatusCache(), nullptr);
    GroupState state;
    MessagePtr message(profile(LongId(3, 9), "Ada", 1, 0).release());
    state.handleMessage(message);
    PlayerStatusCache* cache = findPlayerStatusCache();
    ASSERT_NE(cache->find(LongId(3, 9)), nullptr);
    { DebugOptions again; }
    // The same address and the one status still in it show that the second options object neither
    // replaced nor emptied the cache.
    EXPECT_EQ(findPlayerStatusCache(), cache);
    EXPECT_EQ(cache->size(), 1u);
    destroyPlayerStatusCache();
}

} // namespace player_status_test
} // namespace ql
