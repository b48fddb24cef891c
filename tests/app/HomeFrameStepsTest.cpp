/*
 * Checks the system version text, the limited notice, the gathered samples and the average event
 * made from them. The notice test swaps in a keychain held in memory, so that it can set and read
 * the stored count and marker itself, and puts null back at the end because that keychain is a
 * local. Samples enter through addSample; reportSamples empties them even when nothing can be
 * sent, while makeAverageEvent leaves them in place, so one pair of samples serves the whole
 * table.
 */
#include "app/HomeFrameSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/GameInstance.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "net/ClientEvent.h"

namespace ql {
namespace {

TEST(HomeFrameStepsTest, PackedSystemVersionsReadAsDottedTexts) {
    // The last two parts take two decimal digits each: 170402 is 17 * 10000 + 4 * 100 + 2, so
    // 17.4.2.
    const struct {
        int32_t packed;
        const char* text;
    } cases[] = {{1000000, "100.0.0"}, {0, "0.0.0"}, {170402, "17.4.2"}, {90099, "9.0.99"}};
    for (const auto& c : cases) {
        char out[24];
        formatPackedSystemVersion(c.packed, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.packed;
    }
}

TEST(HomeFrameStepsTest, TheOsNoticeComesAtMostThreeTimesAndNeverAfterTheMarker) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    for (int i = 0; i < GameInstance::kOsNoticeLimit; ++i) {
        EXPECT_TRUE(game.showOsNotice()) << i;
    }
    EXPECT_FALSE(game.showOsNotice());
    std::string count;
    // The refused call did not raise the count, which is stored as decimal text.
    ASSERT_TRUE(keychain.read(GameInstance::kOsNoticeCountKey, count));
    EXPECT_EQ(count, "3");

    // With the count back at 0 the limit cannot refuse, so the refusal below comes from the
    // marker.
    keychain.write(GameInstance::kOsNoticeCountKey, "0");
    keychain.write(GameInstance::kOsNoticeMarkerKey, "1");
    EXPECT_FALSE(game.showOsNotice());
    keychain.remove(GameInstance::kOsNoticeMarkerKey);
    keychain.write(GameInstance::kOsNoticeCountKey, "-7"); // a damaged counter shows nothing
    EXPECT_FALSE(game.showOsNotice());
    setKeychain(nullptr);
}

TEST(HomeFrameStepsTest, SamplesWithoutAManagerAreDroppedAndNoEventIsSentForNone) {
    GameInstance game;
    EXPECT_FALSE(game.reportSamples()); // nothing gathered
    game.addSample(16.0f);
    game.addSample(18.0f);
    EXPECT_EQ(game.sampleCount(), 2);
    EXPECT_FALSE(game.reportSamples()); // no message manager: dropped, not a crash
    EXPECT_EQ(game.sampleCount(), 0);
}

TEST(HomeFrameStepsTest, TheAverageEventCarriesTheWholeAverageAndTheExtrasOfItsForm) {
    const std::pair<int, int> pair{4, 9};
    const struct {
        int form;
        int value;
        const std::pair<int, int>* pair;
        const char* params;
    } cases[] = {
        {0, 12, &pair, R"({"average":3,"form":"home"})"}, // the home's report takes no extras
        {1, 12, &pair, R"({"average":3,"form":"battle","value":12,"first":4,"second":9})"},
        {1, 0, nullptr, R"({"average":3,"form":"battle"})"}, // no value above 0, no pair
        {2, 12, &pair, R"({"average":3})"},
    };
    GameInstance game;
    EXPECT_EQ(game.makeAverageEvent(0, 0, nullptr), nullptr); // no samples yet
    game.addSample(3.9f);
    game.addSample(4.0f); // 7.9 over 2: 3, not rounded up
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // With form 1 the value 12 and the pair 4, 9 follow the average; forms 0 and 2 get the
        // same arguments and leave them out.
        std::unique_ptr<ClientEvent> event = game.makeAverageEvent(c.form, c.value, c.pair);
        ASSERT_NE(event, nullptr);
        EXPECT_STREQ(event->name.c_str(), "frame_time");
        EXPECT_STREQ(event->paramsText().c_str(), c.params);
    }
}

} // namespace
} // namespace ql
