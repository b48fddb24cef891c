/*
 * Checks how GL stencil values become engine codes and state entries, and exercises small helpers
 * for splitting names, passing entries between threads, reading streams and calling through weak
 * pointers. Stencil entries collect in a vector that the caller owns, and a depth stencil state is
 * created on the current device only when an entry has both a description and a slot. The helpers
 * are independent of each other and of any device.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "render/device/StencilStateEntries.h"
#include "render/device/TextUtilities.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

TEST(StencilStateEntriesTest, GlValuesBecomeEngineCodes) {
    // GL_ZERO has the value 0 but becomes code 1, while GL_KEEP becomes code 0. An unknown value
    // such as 0x1234 also gives 0, so it acts as keep.
    const struct {
        uint32_t gl, code;
    } ops[] = {{0x1E00, 0}, {0, 1}, {0x1E01, 2}, {0x1E02, 3}, {0x1E03, 4}, {0x150A, 5}, {0x8507, 6}, {0x8508, 7}, {0x1234, 0}};
    for (const auto& op : ops) {
        EXPECT_EQ(stencilOpFromGl(op.gl), op.code) << op.gl;
    }
    // The code is the GL value less 0x0200, for 0x0200 to 0x0207. Anything else gives 0, which is
    // never; a plain 7 is therefore not taken for a code that is already converted.
    const struct {
        uint32_t gl, code;
    } compares[] = {{0x0200, 0}, {0x0201, 1}, {0x0203, 3}, {0x0207, 7}, {0x0208, 0}, {7, 0}};
    for (const auto& c : compares) {
        EXPECT_EQ(stencilCompareFromGl(c.gl), c.code) << c.gl;
    }
}

TEST(StencilStateEntriesTest, EntriesMakeAStateOnlyWithADescriptionAndASlot) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    // appendStencilStateEntry takes no device argument, so the one it creates states on has to be
    // made current first.
    setCurrentDevice(device);
    std::vector<StencilStateEntry> entries;
    GlStencilDesc desc;
    desc.enabled = true;
    desc.compareFunction = 0x0202;
    desc.stencilFailOp = 0x1E00;
    desc.depthFailOp = 0x150A;
    desc.depthPassOp = 0x8507;
    desc.reference = 3;
    desc.readMask = 0x0F;
    int slot = 0;
    appendStencilStateEntry(entries, 1, 0, 0, 0, &slot, nullptr, nullptr, 0, 0); // no description
    appendStencilStateEntry(entries, 2, 0, 0, 1, nullptr, nullptr, &desc, 0, 0);  // no slot: no state
    // Read after the first two calls, so the difference counts only what the third one creates.
    const uint64_t before = device->record().objectsCreated.load();
    appendStencilStateEntry(entries, 3, 1, 2, 1, &slot, nullptr, &desc, 0.5f, 1.5f);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].hasStencil, 0);
    // Without a description the compare code is 7, always, so the entry rejects nothing.
    EXPECT_EQ(entries[0].compare, 7u);
    EXPECT_EQ(entries[0].depthStencilState, nullptr);
    EXPECT_EQ(entries[1].hasStencil, 1);
    EXPECT_EQ(entries[1].depthStencilState, nullptr);
    // The codes are converted even though no state was made: 0x1E00 gives 0, 0x150A gives 5 and
    // 0x8507 gives 6.
    EXPECT_EQ(entries[1].stencilFail, 0u);
    EXPECT_EQ(entries[1].depthFail, 5u);
    EXPECT_EQ(entries[1].depthStencilPass, 6u);
    EXPECT_EQ(device->record().objectsCreated.load(), before + 1);
    ASSERT_NE(entries[2].depthStencilState, nullptr);
    const DepthStencilDesc& state = entries[2].depthStencilState->desc();
    EXPECT_FALSE(state.depthWriteEnabled);
    EXPECT_EQ(state.depthCompare, 3u);
    EXPECT_EQ(state.front.compare, 2u);
    EXPECT_EQ(state.back.depthFailure, state.front.depthFailure);
    // The reference value stays out of the state object and is carried by the entry, where it is
    // still 3.
    EXPECT_EQ(state.front.reference, 0u);
    EXPECT_EQ(entries[2].reference, 3);
    EXPECT_EQ(entries[2].value1, 1.5f);
    setCurrentDevice(nullptr);
}

TEST(TextUtilitiesTest, DottedNamesSplitIntoEveryPiece) {
    using Pieces = std::vector<std::string>;
    // A text with n dots gives n + 1 pieces, and empty ones count: ".x." has two dots and splits
    // into "", "x" and "". The empty text is one empty piece, so dropping the last leaves nothing.
    const struct {
        const char* text;
        Pieces all, dropLast;
    } cases[] = {
        {"x.y", {"x", "y"}, {"x"}},     {"x", {"x"}, {}},          {".x.", {"", "x", ""}, {"", "x"}},
        {"", {""}, {}},                {"x..y", {"x", "", "y"}, {"x", ""}}, {"x.", {"x", ""}, {"x"}},
        {"a.b.c", {"a", "b", "c"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitOnDots(c.text), c.all) << c.text;
        EXPECT_EQ(splitOnDotsDropLast(c.text), c.dropLast) << c.text;
    }
}

TEST(TextUtilitiesTest, AnEntryPushedWhileTheConsumerWaitsIsSeen) {
    EntryQueue queue;
    QueuedEntry seen;
    // The push may come before or during the wait, and the take must succeed either way. The limit
    // of 5000 only keeps a lost wake-up from hanging the test.
    std::thread consumer([&] { EXPECT_TRUE(queue.waitAndTake(seen, 5000)); });
    QueuedEntry entry;
    entry.text = "hello";
    entry.data[16] = 9;
    queue.push(entry);
    // Joining first makes the consumer's writes to seen visible here without a lock.
    consumer.join();
    EXPECT_EQ(seen.text, "hello");
    EXPECT_EQ(seen.data[16], 9);
    QueuedEntry none;
    // The only entry has been taken, so with a wait of 0 the call reports failure at once.
    EXPECT_FALSE(queue.waitAndTake(none, 0));
}

} // namespace
} // namespace ql

#include <cstring>

#include "TestSupport.h"
#include "stream/FileStream.h"
#include "stream/MemoryStream.h"

namespace ql {
namespace {

TEST(TextUtilitiesTest, StreamsAreReadWholeFromMemoryOrByReading) {
    MappedBuffer bytes = MappedBuffer::createAnonymous(5);
    // Exactly 5 bytes are copied, with no terminator, so the length of the result has to come from
    // the stream.
    std::memcpy(bytes.data(), "hello", 5);
    MemoryStream memory(bytes);
    EXPECT_EQ(readStreamToString(&memory), "hello");
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("f.txt"), "file text"));
    FileStream file(dir.file("f.txt").c_str(), 0);
    EXPECT_EQ(readStreamToString(&file), "file text");
    // A null stream and a file that does not exist both read as an empty string, so the caller
    // cannot tell them from empty content.
    EXPECT_EQ(readStreamToString(nullptr), "");
    FileStream missing(dir.file("none.txt").c_str(), 0);
    EXPECT_EQ(readStreamToString(&missing), "");
}

// The target of a weak call: records the texts it was called with.
class TextUtilitiesTarget {
public:
    std::vector<std::string> texts;
};

TEST(TextUtilitiesTest, LockAndInvokeCallsALiveTargetAndGivesNullForAnExpiredOne) {
    auto target = std::make_shared<TextUtilitiesTarget>();
    std::weak_ptr<TextUtilitiesTarget> holder = target;
    auto record = [](TextUtilitiesTarget& t, const char* text) { t.texts.emplace_back(text); };
    std::shared_ptr<TextUtilitiesTarget> held = lockAndInvoke(holder, "first", record);
    EXPECT_EQ(held, target);
    // The two owners are target and held; the weak pointer does not count.
    EXPECT_EQ(target.use_count(), 2); // the result is one more reference
    EXPECT_EQ(target->texts, std::vector<std::string>{"first"});
    target.reset();
    EXPECT_FALSE(holder.expired()); // the result keeps it alive
    EXPECT_EQ(lockAndInvoke(holder, "second", record), held);
    EXPECT_EQ(held->texts, (std::vector<std::string>{"first", "second"}));
    std::weak_ptr<TextUtilitiesTarget> expired;
    {
        auto gone = std::make_shared<TextUtilitiesTarget>();
        // The only owner ends with this block, which leaves the weak pointer expired.
        expired = gone;
    }
    // Counts calls, because a null result alone would not show that the function was left
    // uncalled.
    int calls = 0;
    EXPECT_EQ(lockAndInvoke(expired, "never", [&](TextUtilitiesTarget&, const char*) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace ql
