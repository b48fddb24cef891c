/*
 * Exercises the block allocator of RenderGraph through allocBlock, freeBlock and unitsOf, first on
 * one thread and then across several. The single-threaded tests pin down the rounding to units and
 * show that a freed block is handed out again only for a request of the same unit count. The
 * threaded ones check that live blocks are not shared, that blocks freed by workers return to the
 * allocating thread, and that a thread can outlive a graph whose blocks it freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "render/graph/RenderGraph.h"

namespace ql {
namespace {

TEST(GraphBlockAllocatorTest, SizesRoundUpToUnitsOf64Bytes) {
    struct Case {
        size_t bytes;
        size_t units;
    };
    // Zero bytes still takes one unit, and sizes round up: 64 fits one unit, 65 needs two, and 513
    // needs nine because eight units end at 512.
    const Case cases[] = {{0, 1}, {1, 1}, {64, 1}, {65, 2}, {512, 8}, {513, 9}, {4096, 64}};
    RenderGraph graph(1, "alloc-test");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        void* block = graph.allocBlock(c.bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(RenderGraph::unitsOf(block), c.units);
        // Fills the rounded size, not the requested one: a 65-byte request gets 128 bytes written,
        // so the whole of both units must be usable.
        std::memset(block, 0xab, c.units * RenderGraph::kBlockUnit);
        graph.freeBlock(block);
    }
}

TEST(GraphBlockAllocatorTest, FreedBlocksComeBackOnlyForTheSameUnitCount) {
    RenderGraph graph(1, "alloc-test");
    struct Case {
        size_t freed;
        size_t asked;
        bool same;
    };
    // What counts is units, not bytes: 100 and 128 both take two units and match, while 576 takes
    // nine and 640 takes ten.
    const Case cases[] = {{64, 1, true}, {64, 65, false}, {100, 128, true}, {600, 600, true}, {576, 640, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freed);
        void* block = graph.allocBlock(c.freed);
        graph.freeBlock(block);
        void* again = graph.allocBlock(c.asked);
        EXPECT_EQ(again == block, c.same);
        graph.freeBlock(again);
    }
}

TEST(GraphBlockAllocatorTest, ThreadsNeverShareABlock) {
    RenderGraph graph(1, "alloc-test");
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*> held;
            for (int i = 0; i < kRounds; ++i) {
                auto* block = static_cast<uint64_t*>(graph.allocBlock(64));
                // The thread index fills the high half and the round the low half, so no two
                // allocations in the test carry the same mark.
                const uint64_t mark = (uint64_t(t) << 32) | uint64_t(i);
                for (int w = 0; w < 8; ++w) {
                    block[w] = mark;
                }
                held.push_back(block);
                if (held.size() > 8 || i % 3 == 0) {
                    for (void* h : held) {
                        auto* words = static_cast<uint64_t*>(h);
                        for (int w = 1; w < 8; ++w) {
                            // All eight words were written with one mark, so a differing word
                            // means another holder wrote into this block while it was held.
                            if (words[w] != words[0]) {
                                clashes++;
                            }
                        }
                        graph.freeBlock(h);
                    }
                    held.clear();
                }
            }
            // The last round is 19999, which leaves remainder 1 when divided by 3, so one block is
            // still held here and must be freed.
            for (void* h : held) {
                graph.freeBlock(h);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(clashes.load(), 0);
}

TEST(GraphBlockAllocatorTest, BlocksFreedOnOtherThreadsServeThisThreadBeforeTheHeap) {
    // Workers give back what the main thread took: the main thread's next requests are served from what
    // they gave back, whichever threads those were, so a steady hand-off does not grow the heap.
    RenderGraph graph(1, "alloc-test");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<void*> taken;
        for (int i = 0; i < 6; ++i) {
            taken.push_back(graph.allocBlock(64));
        }
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([&graph, &taken, t] {
                // Worker t frees its own pair, for example blocks 4 and 5 for t = 2, and the
                // vector itself is only read, so no lock is needed.
                graph.freeBlock(taken[2 * t]);
                graph.freeBlock(taken[2 * t + 1]);
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        std::vector<void*> again;
        for (int i = 0; i < 6; ++i) {
            again.push_back(graph.allocBlock(64));
        }
        // The order in which blocks come back is not part of the check, so both lists are sorted
        // and compared as sets of addresses.
        std::sort(taken.begin(), taken.end());
        std::sort(again.begin(), again.end());
        EXPECT_EQ(again, taken);
        for (void* block : again) {
            graph.freeBlock(block);
        }
    }
}

TEST(GraphBlockAllocatorTest, BlocksAThreadKeepsServeOnlyTheirGraphAndOutliveIt) {
    // A thread keeps the blocks it frees for their graph: another graph never gets them, and when their
    // graph is destroyed while the thread goes on, the thread still works with the other graph and deletes
    // the kept blocks when it ends (the sanitizer build sees any block used after its graph or lost).
    auto first = std::make_unique<RenderGraph>(1, "alloc-test");
    RenderGraph second(1, "alloc-test");
    std::atomic<int> step{0};
    std::vector<void*> firstBlocks;
    std::vector<void*> secondBlocks;
    std::thread user([&] {
        for (int i = 0; i < 8; ++i) {
            firstBlocks.push_back(first->allocBlock(64));
        }
        for (void* block : firstBlocks) {
            first->freeBlock(block);
        }
        // Same size as the blocks just freed, so only their belonging to the first graph keeps
        // them from being reused here.
        for (int i = 0; i < 8; ++i) {
            secondBlocks.push_back(second.allocBlock(64));
        }
        // Step 1 publishes both vectors to the main thread, which reads them only after its wait
        // on 0 returns.
        step.store(1);
        step.notify_all();
        step.wait(1); // the first graph is destroyed meanwhile
        for (void* block : secondBlocks) {
            std::memset(block, 0x5a, RenderGraph::kBlockUnit);
            second.freeBlock(block);
        }
        for (int i = 0; i < 100; ++i) {
            void* block = second.allocBlock(64 * (1 + i % 3));
            std::memset(block, 0xa5, RenderGraph::kBlockUnit * (1 + i % 3));
            second.freeBlock(block);
        }
    });
    step.wait(0);
    // These addresses are only compared, never dereferenced, since the blocks are already freed.
    const std::set<void*> kept(firstBlocks.begin(), firstBlocks.end());
    for (void* block : secondBlocks) {
        EXPECT_EQ(kept.count(block), 0u);
    }
    // The graph must be gone before step becomes 2, because that value lets the thread continue
    // with the second graph.
    first.reset();
    step.store(2);
    step.notify_all();
    user.join();
    void* again = second.allocBlock(64);
    EXPECT_EQ(RenderGraph::unitsOf(again), 1u);
    second.freeBlock(again);
}

} // namespace
} // namespace ql
