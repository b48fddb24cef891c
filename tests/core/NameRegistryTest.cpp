/*
 * Checks two ways in which objects and calls are handed over. The registry keeps names beside
 * plain addresses and owns nothing, so a RegisteredPair has to take its two objects out of the
 * global registry before releasing them. A queued call carries its operation and arguments to the
 * queue's worker thread, and the returned task lets the poster wait for the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/NameRegistry.h"
#include "core/QueuedCall.h"

namespace ql::test {
namespace {

TEST(NameRegistryTest, RemovingFindsByIdentityAndTakesTheNameAtTheSameIndex) {
    NameRegistry registry;
    int a = 0, b = 0, c = 0, stranger = 0;
    registry.add("a", &a);
    registry.add("b", &b);
    registry.add("c", &c);
    // A null object is not registered, so the size stays at 3.
    registry.add("none", nullptr);
    EXPECT_EQ(registry.size(), 3);
    // Removal goes by address: stranger holds the same value as the others but was never added.
    EXPECT_FALSE(registry.remove(&stranger));
    EXPECT_TRUE(registry.remove(&b));
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"a", "c"}));
    // Finding "c" after "b" is gone shows that names and addresses moved up together; had just one
    // of them moved, the name would lead to the wrong object.
    EXPECT_EQ(registry.find("c"), &c);
    EXPECT_EQ(registry.find("b"), nullptr);
    EXPECT_FALSE(registry.remove(&b));
}

TEST(NameRegistryTest, APairLeavesTheGlobalRegistryAndReleasesWhatItHeld) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    // Weak pointers watch the objects without keeping them alive, so they expire as soon as the
    // last owner lets go.
    std::weak_ptr<int> firstSeen = first, secondSeen = second;
    NameRegistry& registry = NameRegistry::createGlobal();
    // The address is taken while this function still owns the object; after the move below, first
    // is empty.
    registry.add("first", first.get());
    registry.add("other", &registry);
    registry.add("second", second.get());
    {
        // The pair becomes the sole owner. Building it registers nothing, and its destruction at
        // the end of this block removes both entries.
        RegisteredPair pair(std::move(first), std::move(second));
        EXPECT_EQ(registry.size(), 3);
    }
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"other"}));
    EXPECT_TRUE(firstSeen.expired());
    EXPECT_TRUE(secondSeen.expired());
    // Ends the global registry, so the reference above must not be used any more. The next pair is
    // destroyed with no registry to consult.
    NameRegistry::destroyGlobal();

    // Without a registry the first object is still released; an absent second one is fine.
    auto alone = std::make_shared<int>(3);
    std::weak_ptr<int> aloneSeen = alone;
    { RegisteredPair pair(std::move(alone), nullptr); }
    EXPECT_TRUE(aloneSeen.expired());
}

TEST(QueuedCallTest, TheCallRunsOnTheQueueWithTheTextsAsTheyWereWhenPosted) {
    TaskQueue queue;
    std::thread worker = queue.startThread("queued-call");
    std::atomic<bool> onWorker{false};
    std::thread::id workerId;
    std::string seen;
    QueuedCallTarget target;
    target.queue = &queue;
    target.context = 42;
    target.first = String("one");
    target.second = String("two");
    // The context and both texts come from the target, while the two values come from the post.
    // The lambda captures locals by reference, so the test must wait for the call before it reads
    // them or returns.
    target.operation = [&](int64_t context, int64_t value, int64_t value2, const String& a, const String& b) {
        workerId = std::this_thread::get_id();
        onWorker = queue.isOwnerThread();
        seen = std::to_string(context) + ":" + std::to_string(value) + ":" + std::to_string(value2) + ":" +
               std::string(a.view()) + ":" + std::string(b.view());
    };
    std::shared_ptr<Task> task = postToQueue(target, 7, -8);
    target.first = String("changed"); // the call keeps its own copies
    ASSERT_NE(task, nullptr);
    // Waiting also makes it sound to read seen and workerId, which are ordinary variables written
    // by the worker.
    EXPECT_TRUE(task->wait());
    EXPECT_EQ(seen, "42:7:-8:one:two");
    EXPECT_TRUE(onWorker);
    EXPECT_NE(workerId, std::this_thread::get_id());
    // The stop request has to come before the join, which waits for the worker to leave its loop.
    queue.requestStop();
    worker.join();

    QueuedCallTarget noQueue;
    // The operation is filled in, so the absent queue is what makes the post return null.
    noQueue.operation = target.operation;
    EXPECT_EQ(postToQueue(noQueue, 1, 2), nullptr);
}

} // namespace
} // namespace ql::test
