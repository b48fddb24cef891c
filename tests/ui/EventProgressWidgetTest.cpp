/*
 * Checks the texts, marks and goals an event progress widget derives from its event data, a table
 * of home values and a clock. Home stands in for both outside sources: the widget gets them as
 * callbacks, so a test moves time or opens and closes the event by changing plain fields. The
 * tests cover the running time, the status of a single entry under many conditions, and then
 * several entries together with the player's own one.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/EventProgressWidget.h"

namespace ql::test {
namespace {

struct Home {
    std::map<int, int> values{{EventProgressWidget::kOpenValue, 1}, {EventProgressWidget::kEndValue, 100000}};
    double now = 0.0;
    EventProgressWidget::ValueReader reader() {
        // The count check keeps a lookup from inserting missing keys, and an unknown key reads as
        // 0. The callback holds this, so the Home must outlive the widget that uses it.
        return [this](int key) { return values.count(key) != 0 ? values[key] : 0; };
    }
    EventProgressWidget::Clock clock() {
        return [this] { return now; };
    }
};

// Gives the tests one fixed event: it arrived at clock 10 with a time value of 3600, and has three
// goals. Only the entries and the finished flag vary.
EventData event(std::vector<EventProgressEntry> entries, bool finished = false) {
    EventData data;
    data.arrivedAt = 10.0;
    data.timeValue = 3600;
    data.goal = 50;
    data.goals = {50, 120, 300};
    data.finished = finished;
    data.rewardKey = String("reward.chest");
    data.entries = std::move(entries);
    return data;
}

TEST(EventProgressWidget, TheRunningTimeCountsWholeSecondsSinceTheEventArrived) {
    Home home;
    home.now = 10.0;
    EventProgressWidget widget(event({{0, -1, false, 9, 0}}), 9, home.reader(), home.clock());
    EXPECT_EQ(widget.runningTime(), 3600);
    EXPECT_STREQ(widget.timeText().c_str(), "event.time_left 1:00:00");
    // 75.9 - 10 is 65.9 seconds since arrival, of which 65 whole ones count: 3600 + 65 = 3665, or
    // 1:01:05.
    home.now = 75.9;
    widget.update(0.016f);
    EXPECT_EQ(widget.runningTime(), 3665);
    EXPECT_STREQ(widget.timeText().c_str(), "event.time_left 1:01:05");
    // A negative time is shown as zero, not with a minus sign.
    EXPECT_EQ(formatEventTime(-4), String("0:00:00"));
}

TEST(EventProgressWidget, StatusesFollowTheHomeValuesAndTheEntries) {
    struct Case {
        const char* what;
        int open;
        int end;
        EventProgressEntry entry;
        bool finished;
        bool changed;
        const char* status; // empty: hidden
        bool mark;
    };
    // The clock stands at the arrival time, so the running time is 3600 in each row. An end value
    // of 10 is already passed and 100000 is not, which separates the ended row from the active
    // ones.
    const Case cases[] = {
        {"closed", 0, 100000, {0, 5, true, 9, 0}, false, false, "event.closed", false},
        {"ended by time", 1, 10, {0, 5, true, 9, 0}, false, false, "event.ended", false},
        {"active", 1, 100000, {0, 5, true, 9, 0}, false, false, "", true},
        {"active, changed, below the goal", 1, 100000, {0, 5, true, 9, 0}, false, true, "event.progress 5", false},
        {"active, changed, no points", 1, 100000, {0, 0, true, 9, 0}, false, true, "event.start 0", false},
        {"type -5", 1, 100000, {-5, -1, false, 9, 0}, false, false, "event.ended", false},
        {"type -2", 1, 100000, {-2, -1, false, 9, 0}, false, false, "event.waiting", false},
        {"type -3 finished, last", 1, 100000, {-3, 7, false, 9, 0}, true, false, "Reward: reward.chest", false},
        {"type -3 running", 1, 100000, {-3, 7, false, 9, 0}, false, false, "event.progress 7", false},
        {"other, flagged", 1, 100000, {4, -1, true, 9, 0}, false, false, "event.no_reward", false},
        {"other", 1, 100000, {4, -1, false, 9, 0}, false, false, "event.ended", false},
    };
    for (const Case& c : cases) {
        Home home;
        home.values[EventProgressWidget::kOpenValue] = c.open;
        home.values[EventProgressWidget::kEndValue] = c.end;
        home.now = 10.0;
        EventProgressWidget widget(event({c.entry}, c.finished), 9, home.reader(), home.clock());
        widget.refresh(c.changed);
        EXPECT_STREQ(widget.statusText(0).c_str(), c.status) << c.what;
        // The expected visibility comes from the text column: a status is shown exactly when its
        // text is not empty.
        EXPECT_EQ(widget.statusShown(0), c.status[0] != '\0') << c.what;
        EXPECT_EQ(widget.activeMark(0), c.mark) << c.what;
    }
}

TEST(EventProgressWidget, SeveralEntriesGetWidgetsAndThePlayerEntryGivesTheNextGoal) {
    Home home;
    EventData data = event({{4, -1, false, 3, 0}, {4, 20, true, 9, 1}, {-3, 1, false, 5, 0}}, true);
    data.rewardKey = String();
    EventProgressWidget widget(data, 9, home.reader(), home.clock());
    ASSERT_EQ(widget.statusCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(widget.entryWidget(i), nullptr);
    }
    EXPECT_STREQ(widget.statusText(2).c_str(), "event.no_reward"); // no reward row
    ASSERT_NE(widget.playerEntry(), nullptr);
    EXPECT_EQ(widget.playerEntry()->value, 20);
    // The entry of player 9 has state 1, which picks goals[1] = 120 from {50, 120, 300}.
    EXPECT_EQ(widget.nextGoal(), 120);
    // A state past the goals, and a player without an entry.
    data.entries[1].state = 7;
    widget.setEvent(data);
    // State 7 lies beyond the three goals, so there is no next goal and the answer is 0.
    EXPECT_EQ(widget.nextGoal(), 0);
    EventProgressWidget stranger(data, 42, home.reader(), home.clock());
    EXPECT_EQ(stranger.playerEntry(), nullptr);
    EXPECT_EQ(stranger.nextGoal(), 0);
    // Three entries have indices 0 to 2; index 3 gives null.
    EXPECT_EQ(stranger.entryWidget(3), nullptr);
}

} // namespace
} // namespace ql::test
