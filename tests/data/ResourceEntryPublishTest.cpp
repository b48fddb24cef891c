#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "data/ResourceEntry.h"

namespace ql {
namespace {

class CountedPayload final : public ResourcePayload {
public:
    explicit CountedPayload(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
    ~CountedPayload() override { --*alive_; }
    int payloadKind() const override { return ResourcePayloadKind::kBytes; }

private:
    std::atomic<int>* alive_;
};

// An entry whose load waits for a gate, so that readers reach it while it is loading.
class GatedEntry final : public ResourceEntry {
public:
    GatedEntry(std::atomic<int>* alive, std::atomic<bool>* gate) : ResourceEntry("gated.bin", 0), alive_(alive), gate_(gate) {}
    using ResourceEntry::setPayload;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String&) override {
        while (!gate_->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::make_shared<CountedPayload>(alive_);
    }

private:
    std::atomic<int>* alive_;
    std::atomic<bool>* gate_;
};

TEST(ResourceEntryPublish, ANewPayloadReplacesTheOldOneAndEmptiesTheCallersPointer) {
    std::atomic<int> alive{0};
    std::atomic<bool> gate{true};
    GatedEntry entry(&alive, &gate);
    entry.load();
    ASSERT_TRUE(entry.isLoaded());
    EXPECT_EQ(alive.load(), 1);
    const ResourcePayload* first = entry.payload().get();
    std::shared_ptr<ResourcePayload> next = std::make_shared<CountedPayload>(&alive);
    const ResourcePayload* second = next.get();
    entry.setPayload(next);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(entry.payload().get(), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(alive.load(), 1); // the first payload went with its replacement
    EXPECT_TRUE(entry.isLoaded());
}

TEST(ResourceEntryPublish, AnEntryNobodyWaitsForNeedsNoWakeUp) {
    std::atomic<int> alive{0};
    std::atomic<bool> gate{true};
    GatedEntry entry(&alive, &gate);
    EXPECT_FALSE(entry.needsWakeUp());
    entry.load();
    EXPECT_TRUE(entry.isLoaded());
    entry.waitUntilLoaded(); // returns at once
    GatedEntry queued(&alive, &gate);
    queued.setQueuedToWorker();
    EXPECT_TRUE(queued.needsWakeUp());
}

// Readers that sleep in load or waitUntilLoaded are woken by the one load, whether the entry was handed to
// a worker or not: none is left sleeping.
TEST(ResourceEntryPublish, EveryReaderSleepingOnALoadIsWoken) {
    for (const bool queued : {false, true}) {
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> alive{0};
            std::atomic<bool> gate{false};
            GatedEntry entry(&alive, &gate);
            if (queued) entry.setQueuedToWorker();
            std::thread loader([&entry] { entry.load(); });
            std::atomic<int> woken{0};
            std::vector<std::thread> readers;
            for (int i = 0; i < 4; ++i) {
                readers.emplace_back([&entry, &woken, queued, i] {
                    if (queued && i % 2 == 0) {
                        entry.waitUntilLoaded();
                    } else {
                        entry.load();
                    }
                    if (entry.isLoaded()) ++woken;
                });
            }
            if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            gate.store(true);
            loader.join();
            for (std::thread& reader : readers) reader.join();
            EXPECT_EQ(woken.load(), 4) << (queued ? "queued" : "not queued") << " round " << round;
            EXPECT_NE(entry.payload(), nullptr);
        }
    }
}

} // namespace
} // namespace ql
