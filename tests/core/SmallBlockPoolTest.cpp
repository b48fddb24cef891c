#include "core/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/String.h"

namespace ql {
namespace {

// Builds with AddressSanitizer take every block from the general heap: the tests of the pool's own lists
// do not apply there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolTakesFromTheHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolTakesFromTheHeap = true;
#else
constexpr bool kPoolTakesFromTheHeap = false;
#endif
#else
constexpr bool kPoolTakesFromTheHeap = false;
#endif

TEST(SmallBlockPoolTest, BlocksAreDistinctAndReused) {
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) {
        void* block = small_block_pool::allocate(24);
        std::memset(block, i & 0xFF, 24);
        blocks.push_back(block);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[23], static_cast<unsigned char>(i & 0xFF)) << i;
    }
    for (void* block : blocks) {
        small_block_pool::release(block, 24);
    }
    void* large = small_block_pool::allocate(small_block_pool::kLargestPooledSize + 1);
    small_block_pool::release(large, small_block_pool::kLargestPooledSize + 1);
}

// A thread that ends after taking one block of a new slab hands the slab's other blocks back: another
// thread gets them (none lost, none handed out twice), and the block still held keeps its bytes.
TEST(SmallBlockPoolTest, AnEndingThreadHandsBackTheBlocksItsSlabStillHad) {
    if (kPoolTakesFromTheHeap) {
        GTEST_SKIP() << "builds with AddressSanitizer take every block from the general heap";
    }
    constexpr size_t kSize = 488; // a size no other thread of this program takes blocks of
    uintptr_t held = 0;
    std::thread first([&held] {
        void* block = small_block_pool::allocate(kSize);
        std::memset(block, 0x5A, kSize);
        held = reinterpret_cast<uintptr_t>(block);
    });
    first.join();
    std::vector<uintptr_t> taken;
    std::thread second([&taken] {
        for (int i = 0; i < 100; ++i) {
            taken.push_back(reinterpret_cast<uintptr_t>(small_block_pool::allocate(kSize)));
        }
        for (uintptr_t block : taken) {
            small_block_pool::release(reinterpret_cast<void*>(block), kSize);
        }
    });
    second.join();
    ASSERT_EQ(taken.size(), 100u);
    for (uintptr_t block : taken) {
        // From the first thread's slab (64 KiB), and apart from the block it holds.
        EXPECT_LT(block > held ? block - held : held - block, 64u * 1024u);
        EXPECT_GE(block > held ? block - held : held - block, kSize);
    }
    std::vector<uintptr_t> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    const auto* bytes = reinterpret_cast<const unsigned char*>(held);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[kSize - 1], 0x5A);
    small_block_pool::release(reinterpret_cast<void*>(held), kSize);
}

// Every size up to the pool's largest and past it: blocks hold their bytes while the others of their class
// are written, and are aligned as their size asks (8 bytes for the fine sizes, 16 above them).
TEST(SmallBlockPoolTest, EverySizeKeepsItsBytesAndAlignment) {
    for (size_t size = 1; size <= small_block_pool::kLargestPooledSize + 16; size += size < 80 ? 1 : 7) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 300; ++i) {
            auto* block = static_cast<unsigned char*>(small_block_pool::allocate(size));
            const uintptr_t alignment = size <= small_block_pool::kLargestFineSize ? 8 : 16;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            std::memset(block, i & 0xFF, size);
            blocks.push_back(block);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            ASSERT_EQ(blocks[i][0], static_cast<unsigned char>(i & 0xFF));
            ASSERT_EQ(blocks[i][size - 1], static_cast<unsigned char>(i & 0xFF));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            small_block_pool::release(blocks[i], size);
        }
    }
}

// Texts of pooled sizes made on some threads are copied, shrunk, grown and deleted on others, and
// threads end while their lists hold blocks.
TEST(SmallBlockPoolTest, StringsMoveBetweenThreads) {
    constexpr int kPerThread = 5000;
    std::vector<std::vector<String>> made(4);
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t) {
        makers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string text(static_cast<size_t>(8 + (i % 120)), static_cast<char>('a' + (t + i) % 26));
                made[static_cast<size_t>(t)].push_back(String(text.c_str()));
            }
        });
    }
    for (std::thread& thread : makers) {
        thread.join();
    }
    std::atomic<int> intact{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&, t] {
            std::vector<String>& texts = made[static_cast<size_t>((t + 1) % 4)];
            for (int i = 0; i < kPerThread; ++i) {
                String& text = texts[static_cast<size_t>(i)];
                const std::string expected(static_cast<size_t>(8 + (i % 120)), static_cast<char>('a' + ((t + 1) % 4 + i) % 26));
                String copy = text;
                if (copy.view() == expected) {
                    ++intact;
                }
                // Shrinking from a large heap block to a pooled size and back must keep each block's size.
                const String shorter("short but pooled");
                const String tiny("tiny");
                text = shorter;
                text = String(expected.c_str());
                copy = tiny;
                copy = text;
            }
            texts.clear();
        });
    }
    for (std::thread& thread : users) {
        thread.join();
    }
    EXPECT_EQ(intact.load(), 4 * kPerThread);
}

// Blocks freed past a thread's limit go back to the shared lists in whole chains: another thread is served
// from them before any new slab, the freeing thread takes back what it gathered when it runs out, and an
// ending thread hands back all it kept. No block is lost or handed out twice.
TEST(SmallBlockPoolTest, BlocksFreedPastTheLimitGoBackInChains) {
    if (kPoolTakesFromTheHeap) {
        GTEST_SKIP() << "builds with AddressSanitizer take every block from the general heap";
    }
    constexpr size_t kSize = 472; // a size no other test takes blocks of; a thread keeps 8,192 of them
    constexpr size_t kMade = 10000;
    constexpr size_t kChain = 1024;
    auto run = [](auto&& body) { std::thread(body).join(); };
    std::vector<void*> made;
    run([&] {
        for (size_t i = 0; i < kMade; ++i) {
            made.push_back(small_block_pool::allocate(kSize));
        }
    });
    const std::set<void*> madeSet(made.begin(), made.end());
    ASSERT_EQ(madeSet.size(), kMade);

    std::vector<void*> fromChain;
    std::vector<void*> fromGathered;
    std::vector<void*> afterExit;
    run([&] {
        for (void* block : made) {
            small_block_pool::release(block, kSize); // 8,192 kept, one chain handed back, 784 gathered
        }
        run([&] {
            for (size_t i = 0; i < kChain; ++i) {
                fromChain.push_back(small_block_pool::allocate(kSize));
            }
            for (void* block : fromChain) {
                small_block_pool::release(block, kSize); // kept by this thread, handed back as it ends
            }
        });
        for (size_t i = 0; i < 8192 + 784; ++i) {
            fromGathered.push_back(small_block_pool::allocate(kSize));
        }
        for (void* block : fromGathered) {
            small_block_pool::release(block, kSize);
        }
    });
    run([&] {
        for (size_t i = 0; i < kMade; ++i) {
            afterExit.push_back(small_block_pool::allocate(kSize));
        }
        for (void* block : afterExit) {
            small_block_pool::release(block, kSize);
        }
    });
    auto allMade = [&](const std::vector<void*>& blocks) {
        const std::set<void*> distinct(blocks.begin(), blocks.end());
        EXPECT_EQ(distinct.size(), blocks.size());
        return std::all_of(blocks.begin(), blocks.end(), [&](void* b) { return madeSet.count(b) == 1; });
    };
    EXPECT_TRUE(allMade(fromChain));
    EXPECT_TRUE(allMade(fromGathered));
    EXPECT_TRUE(allMade(afterExit));
}

} // namespace
} // namespace ql
