/*
 * Four threads parse the same text of 2000 objects 20 times each, then four further threads
 * compare the 80 trees with a reference tree and delete them. The slot vector gets its full size
 * before any thread starts, so it is never reallocated, and in each phase a slot belongs to one
 * thread. Joining the makers before the deleters start orders the two phases without a lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {
namespace {

// Trees made on some threads are deleted on others, and threads end while their lists hold blocks.
TEST(JsonTreeThreadsTest, TreesMoveBetweenThreads) {
    std::string text = "[";
    for (int i = 0; i < 2000; ++i) {
        text.append(i > 0 ? ",{\"k\":" : "{\"k\":").append(std::to_string(i)).append(",\"s\":\"some text here\",\"a\":[1.5,true,null]}");
    }
    text.append("]");
    const String source(text.c_str());
    const std::unique_ptr<JsonNode> reference(parseJson(source));
    constexpr int kRounds = 20;
    std::vector<std::unique_ptr<JsonNode>> made(kRounds * 4);
    std::vector<std::thread> makers;
    for (int t = 0; t < 4; ++t) {
        makers.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                made[static_cast<size_t>(t * kRounds + r)].reset(parseJson(source));
            }
        });
    }
    for (std::thread& thread : makers) {
        thread.join();
    }
    std::atomic<int> equalTrees{0};
    std::vector<std::thread> deleters;
    for (int t = 0; t < 4; ++t) {
        deleters.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // The shift by one maker's block gives deleter 0 slots 20 to 39 and makes deleter
                // 3 wrap round to slots 0 to 19.
                std::unique_ptr<JsonNode>& tree = made[static_cast<size_t>(((t + 1) % 4) * kRounds + r)];
                if (tree != nullptr && tree->equals(reference.get())) {
                    ++equalTrees;
                }
                tree.reset();
            }
        });
    }
    for (std::thread& thread : deleters) {
        thread.join();
    }
    EXPECT_EQ(equalTrees.load(), kRounds * 4);
}

} // namespace
} // namespace ql
