#include <gtest/gtest.h>

#include <memory>

#include "battle/GameModes.h"
#include "battle_view/state/LocalSnapshotSink.h"
#include "core/BitStream.h"
#include "core/Log.h"

// The snapshot sink of a battle run on the device: with the battle debug switch on it keeps the sizes of
// the snapshots it is handed (tick 0 starts over) and logs each one.

namespace ql::test {
namespace {

// A written stream whose length is `bytes`: its last bit falls in byte bytes - 1.
std::unique_ptr<BitStream> streamOf(int bytes) {
    auto stream = std::make_unique<BitStream>(64);
    for (int i = 0; i < bytes - 1; ++i) {
        stream->writeUInt(i, 8);
    }
    stream->writeUInt(1, 7);
    EXPECT_EQ(stream->getLength(), static_cast<size_t>(bytes));
    return stream;
}

TEST(LocalSnapshotSinkTest, WithTheDebugSwitchTheSnapshotSizesAreTrackedFromTickZero) {
    LocalSnapshotSink sink([] { return nullptr; }); // no battle mode: every snapshot is dropped
    struct Case {
        int32_t tick;
        int bytes;
        bool debug;
        int32_t max;
        int64_t total;
        int32_t count;
    };
    const Case cases[] = {
        {0, 10, false, 0, 0, 0},  // switch off: nothing kept, nothing logged
        {0, 10, true, 10, 10, 1},
        {1, 30, true, 30, 40, 2},
        {2, 20, true, 30, 60, 3},
        {3, 50, false, 30, 60, 3},
        {0, 5, true, 5, 5, 1},    // a new battle's first snapshot starts over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tick " << c.tick << " bytes " << c.bytes);
        setBattleDebugSwitch(c.debug);
        const int logged = getDebugLogCount();
        sink.deliverSnapshot(c.tick, streamOf(c.bytes));
        EXPECT_EQ(sink.sizeMax(), c.max);
        EXPECT_EQ(sink.sizeTotal(), c.total);
        EXPECT_EQ(sink.sizeCount(), c.count);
        EXPECT_EQ(getDebugLogCount() - logged, c.debug ? 1 : 0);
    }
    setBattleDebugSwitch(false);
    EXPECT_EQ(sink.accepted(), 0);
    sink.deliverSnapshot(1, nullptr); // nothing to track
    EXPECT_EQ(sink.sizeCount(), 1);
}

} // namespace
} // namespace ql::test
