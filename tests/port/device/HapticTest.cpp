/*
 * Runs haptic objects of different kinds and reads what they did from a process-wide text log.
 * Constructing a Haptic picks a generator by kind, and prepare and trigger then each add one log
 * entry, or none when the kind has no generator. Because the log is shared, each test clears it
 * before acting.
 */
#include "port/device/Haptic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

TEST(HapticTest, EachKindDrivesItsGenerator) {
    const struct {
        int kind;
        const char* triggered; // null: the kind has no generator
    } cases[] = {
        {kHapticSuccess, "notification 0"},     {kHapticError, "notification 2"},
        {kHapticWarning, "notification 1"},     {kHapticImpactHeavy, "impact 2"},
        {kHapticImpactMedium, "impact 1"},      {kHapticImpactLight, "impact 0"},
        {kHapticSelection, "selection"},        {7, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        HapticLog::instance().clear();
        Haptic haptic(c.kind);
        EXPECT_EQ(haptic.kind(), c.kind);
        EXPECT_EQ(haptic.hasGenerator(), c.triggered != nullptr);
        haptic.prepare();
        haptic.trigger();
        if (c.triggered == nullptr) {
            EXPECT_TRUE(HapticLog::instance().entries().empty());
        } else {
            // Both entries must be there in call order: prepare adds the name with a suffix,
            // trigger the bare name.
            EXPECT_EQ(HapticLog::instance().entries(),
                      (std::vector<std::string>{std::string(c.triggered) + " prepared", c.triggered}));
        }
    }
}

TEST(HapticTest, TheLogKeepsOnlyTheLatestEntries) {
    HapticLog::instance().clear();
    Haptic light(kHapticImpactLight);
    for (int i = 0; i < 1030; ++i) light.trigger();
    Haptic selection(kHapticSelection);
    selection.trigger();
    const std::vector<std::string> entries = HapticLog::instance().entries();
    // 1030 triggers and one selection make 1031 entries, so the oldest 7 were dropped to stay at
    // 1024.
    ASSERT_EQ(entries.size(), 1024u);
    EXPECT_EQ(entries.back(), "selection");
    EXPECT_EQ(entries.front(), "impact 0");
    HapticLog::instance().clear();
}

} // namespace
} // namespace ql
