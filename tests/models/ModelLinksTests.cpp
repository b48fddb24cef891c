/*
 * Checks how a link set picks each model's root and records links between entries, how threads are
 * numbered, and how the loading path lists treat repeats. Expected link hashes are computed from
 * node names through one helper, so no hash literals appear. Thread numbers and the log count
 * outlive a single test, so those checks compare values relative to a starting point instead of
 * fixed totals.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ModelTestFiles.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "models/ModelLinks.h"
#include "models/RuntimeModel.h"

namespace ql {
namespace {

uint64_t linkTestHash(const char* name) {
    uint64_t h = 0;
    fnv1a64OfCString(&h, name);
    return h;
}

TEST(ModelLinks, EntriesTakeTheFirstRootNodeAndLinksByNodeNames) {
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/character.qlm");
    std::string problem;
    auto character = buildRuntimeModel(bytes.data(), bytes.size(), "models/character.qlm", problem);
    ASSERT_NE(character, nullptr) << problem;
    auto prop = RuntimeModel::create("prop");
    prop->addNode("grip");
    ModelLinkSet set;
    ModelLinkEntry* a = set.addModel(character);
    ModelLinkEntry* b = set.addModel(prop);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->rootHash, linkTestHash("body")); // the first record without a parent
    EXPECT_EQ(b->rootHash, linkTestHash("grip"));
    EXPECT_TRUE(set.linkFlag);
    // A link towards an entry at a higher address clears the flag; the other way keeps it.
    ModelLinkEntry* low = a < b ? a : b;
    ModelLinkEntry* high = a < b ? b : a;
    // Either model may sit at the lower address, so high can be the prop, which has no "upper"
    // node; the hashes expected below are those of the names as passed. This link has to come
    // first, because the next one clears the flag.
    high->link(low, "upper", "grip");
    EXPECT_TRUE(set.linkFlag);
    low->link(high, "grip", "upper");
    EXPECT_FALSE(set.linkFlag);
    ASSERT_EQ(high->links.size(), 1u);
    EXPECT_EQ(high->links[0].target, low);
    EXPECT_EQ(high->links[0].fromHash, linkTestHash("upper"));
    EXPECT_EQ(high->links[0].toHash, linkTestHash("grip"));
    EXPECT_EQ(set.linkCount(), 2u);
}

TEST(ModelLinks, AModelWithoutARootNodeIsNotAdded) {
    auto loop = RuntimeModel::create("loop");
    loop->addNode("a");
    loop->addNode("b");
    // Each node is the other's parent, so neither record qualifies as a root although the model
    // has nodes.
    loop->transforms[0].parent = 1;
    loop->transforms[1].parent = 0;
    ModelLinkSet set;
    const int before = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(set.addModel(loop), nullptr);
    EXPECT_EQ(set.addModel(RuntimeModel::create("empty")), nullptr);
    ::testing::internal::GetCapturedStdout();
    // One message for the loop and one for the empty model; the null model is tried after this
    // count and is not part of it.
    EXPECT_EQ(getDebugLogCount() - before, 2);
    EXPECT_TRUE(set.entries().empty());
    EXPECT_EQ(set.addModel(nullptr), nullptr);
}

TEST(ModelLinks, ThreadIndicesFollowTheOrderOfFirstCalls) {
    const int32_t mine = threadIndex();
    EXPECT_EQ(threadIndex(), mine);
    // Both threads live at once (a joined thread's id may be given to the next one): the first asks, then
    // the second.
    int32_t first = -1, second = -1;
    std::promise<void> asked, done;
    std::thread a([&] {
        first = threadIndex();
        asked.set_value();
        // Keeps this thread alive until the second has its index; otherwise its id could be reused
        // and the two would not count as distinct threads.
        done.get_future().wait();
    });
    std::thread b([&] {
        asked.get_future().wait();
        second = threadIndex();
        done.set_value();
    });
    a.join();
    b.join();
    EXPECT_GT(first, mine);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(threadIndex(), mine);
}

TEST(LoadingPaths, UnbufferedPathsAndUniqueDependencyPaths) {
    EXPECT_FALSE(isUnbufferedPath("models/a.qlm"));
    EXPECT_FALSE(isUnbufferedPath(static_cast<const char*>(nullptr)));
    addUnbufferedPath(String("models/a.qlm"));
    addUnbufferedPath(String("models/a.qlm"));
    EXPECT_TRUE(isUnbufferedPath("models/a.qlm"));
    EXPECT_TRUE(isUnbufferedPath(String("models/a.qlm")));
    EXPECT_FALSE(isUnbufferedPath("models/b.qlm"));

    struct Case {
        const char* path; // null: no path
        bool appended;
    };
    const std::vector<Case> cases = {
        {"textures/a.png", true}, {"textures/a.png", false}, {"@textures/a.png", false}, {"@textures/b.png", true},
        {"textures/b.png", false}, {"@", false}, {"", false}, {nullptr, false}, {"textures/c.png", true},
    };
    // Shared by all the cases, so their order matters: "textures/a.png" makes "@textures/a.png" a
    // repeat, and "@textures/b.png" does the same to "textures/b.png". The comparison ignores the
    // leading "@".
    std::set<std::string> seen;
    std::vector<String> list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        const size_t before = list.size();
        const String path(c.path != nullptr ? c.path : "");
        // A null case passes a null pointer, not an empty string, so the two are tested
        // separately.
        addUniquePath(c.path != nullptr ? &path : nullptr, seen, list);
        EXPECT_EQ(list.size() - before, c.appended ? 1u : 0u);
    }
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], String("@textures/b.png")) << "the path as given is kept";
}

} // namespace
} // namespace ql
