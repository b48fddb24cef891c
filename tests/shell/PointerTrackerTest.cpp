/*
 * Feeds pointer samples to a PointerTracker and checks which count as changes and who hears of
 * them. The first test runs tables of steps through updatePointer under a counting clock and
 * compares the return values and the lines the first listener wrote down. The second follows one
 * change along a chain of listeners, then forgets the pointer and fills the tracker to its limit.
 */
#include "shell/PointerTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

// One call of updatePointer; change is the result expected from it.
struct PointerStep {
    int pointer;
    float x;
    float y;
    float pressure;
    bool change;
};

TEST(PointerTrackerTest, OnlyNewValuesAreChangesAndTheyKeepThePreviousOnes) {
    const struct {
        const char* name;
        bool usesPressure;
        std::vector<PointerStep> steps;
        std::vector<std::string> heard; // "pointer: x,y from px,py pressure p (first seen t0, changed t)"
    } cases[] = {
        {"moves",
         false,
         {{1, 10, 20, 0, true}, {1, 10, 20, 0, false}, {1, 12, 20, 0, true}},
         {"1: 10,20 from 0,0 p0 (1, 2)", "1: 12,20 from 10,20 p0 (1, 3)"}},
        {"pressure ignored",
         false,
         {{1, 5, 5, 0.2f, true}, {1, 5, 5, 0.9f, false}},
         {"1: 5,5 from 0,0 p0.2 (1, 2)"}},
        {"pressure counted",
         true,
         {{1, 5, 5, 0.2f, true}, {1, 5, 5, 0.9f, true}},
         {"1: 5,5 from 0,0 p0.2 (1, 2)", "1: 5,5 from 5,5 p0.9 (1, 3)"}},
        {"two pointers apart",
         false,
         {{1, 1, 1, 0, true}, {2, 1, 1, 0, true}, {1, 1, 1, 0, false}},
         {"1: 1,1 from 0,0 p0 (1, 2)", "2: 1,1 from 0,0 p0 (3, 4)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTracker tracker(c.usesPressure);
        double now = 0.0;
        // Each reading moves the time on by 1, so the expected times also count readings. A first
        // sight takes two, giving (1, 2); the repeated sample in "moves" takes none, so the next
        // change is stamped 3.
        tracker.setClock([&now] { return now += 1.0; });
        std::vector<std::string> heard;
        int laterAsked = 0;
        tracker.addListener([&heard](const TrackedPointer& p) {
            char line[128];
            std::snprintf(line, sizeof(line), "%d: %g,%g from %g,%g p%g (%g, %g)", p.pointer, p.x, p.y, p.previousX,
                          p.previousY, p.pressure, p.firstSeen, p.lastChange);
            heard.push_back(line);
            return true;
        });
        tracker.addListener([&laterAsked](const TrackedPointer&) {
            ++laterAsked;
            return true;
        });
        for (const PointerStep& step : c.steps) {
            EXPECT_EQ(tracker.updatePointer(step.pointer, step.x, step.y, step.pressure), step.change);
        }
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(laterAsked, 0); // the first listener handled every change
    }
}

TEST(PointerTrackerTest, AnUnhandledChangeGoesOnAndForgottenPointersStartAgain) {
    PointerTracker tracker;
    std::vector<int> asked;
    tracker.addListener([&asked](const TrackedPointer&) {
        asked.push_back(1);
        return false;
    });
    tracker.addListener([&asked](const TrackedPointer&) {
        asked.push_back(2);
        return true;
    });
    tracker.addListener([&asked](const TrackedPointer&) {
        asked.push_back(3);
        return true;
    });
    EXPECT_TRUE(tracker.updatePointer(4, 3, 3, 0));
    // The first listener returned false, so the second was asked; its true ended the round before
    // the third.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    ASSERT_NE(tracker.find(4), nullptr);
    tracker.forget(4);
    EXPECT_EQ(tracker.find(4), nullptr);
    EXPECT_TRUE(tracker.updatePointer(4, 3, 3, 0)); // first sight again: a change from nothing
    // No more than kMaxPointers are tracked.
    for (int i = 0; i < 40; ++i) tracker.updatePointer(100 + i, 1, 1, 0);
    EXPECT_EQ(tracker.count(), PointerTracker::kMaxPointers);
    // Pointer 500 was not seen before, so the false comes from the full tracker and not from
    // unchanged values.
    EXPECT_FALSE(tracker.updatePointer(500, 1, 1, 0));
}

} // namespace
} // namespace ql
