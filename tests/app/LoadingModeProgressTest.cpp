// The loading bar's value from the content downloads, the base loads and the restart flag.
#include <gtest/gtest.h>

#include "app/LoadingMode.h"

namespace ql {
namespace {

// Checks the loading bar's value as a pure function of its inputs: each table row goes through
// loadingProgressFor, and a second test reads the same progress from a mode that was never
// entered.
struct LoadingProgressCase {
    const char* name;
    LoadingProgressInputs in;
    float expected;
};

TEST(LoadingModeProgress, FollowsDownloadsThenBaseLoads) {
    // Base loads fill 0 to 0.2 and content files 0.2 to 0.5: 5 of 10 base loads pending gives 0.2
    // * 0.5 = 0.1, and 4 of 10 files pending gives 0.2 + 0.3 * 0.6 = 0.38.
    const LoadingProgressCase cases[] = {
        {"before any batch", {0, 0, 0, false, 0, 0, false}, 0.0f},
        {"base loads half done", {0, 0, 1, true, 5, 10, false}, 0.1f},
        {"base loads with nothing pending at start", {0, 0, 1, true, 0, 0, false}, 0.2f},
        {"base loads done, no content update", {0, 0, 2, true, 0, 10, false}, 0.2f},
        {"10 content files, 4 pending", {10, 4, 2, true, 0, 10, false}, 0.38f},
        {"content files all done", {10, 0, 2, true, 0, 10, false}, 0.5f},
        {"more pending than files is held at the start", {3, 7, 2, true, 0, 0, false}, 0.2f},
        {"more pending than the base total is held at 0", {0, 0, 1, true, 12, 10, false}, 0.0f},
        {"restart after an update holds the middle", {0, 0, 0, false, 0, 0, true}, 0.5f},
        {"downloads win over the restart flag", {4, 2, 2, true, 0, 0, true}, 0.35f},
    };
    for (const LoadingProgressCase& c : cases) {
        // A failed row doesn't stop the later ones; its name tells which it was.
        EXPECT_NEAR(loadingProgressFor(c.in), c.expected, 1e-5f) << c.name;
    }
}

TEST(LoadingModeProgress, ModeWithoutSessionStartsAtZeroAndIsNotResettable) {
    // enter() isn't called, so these are the values construction leaves.
    LoadingMode loading(nullptr);
    EXPECT_EQ(loading.contentState(), 0);
    EXPECT_FLOAT_EQ(loading.getLoadProgress(), 0.0f);
    EXPECT_FALSE(loading.isProgressResettable());
    EXPECT_EQ(loading.getName(), String(LoadingMode::kNameLoading));
}

} // namespace
} // namespace ql
