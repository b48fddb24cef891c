#pragma once

#include "core/String.h"

// The analytics event tracker of the game: made once by the game's start, kept across restarts and
// deleted with the game instance. The real tracker hands each named event to the analytics service (here
// the log: "event tracker: NAME") and counts it; the inactive one, made while advertising tracking is off,
// ignores every call. Main thread only.

namespace ql {

class EventTracker {
public:
    virtual ~EventTracker() = default;
    virtual void reportEvent(const String& name) = 0;
    // Whether events reach the analytics service.
    virtual bool isActive() const = 0;
    // The events that reached it, and the last one.
    int eventsReported() const { return eventsReported_; }
    const String& lastEvent() const { return lastEvent_; }

protected:
    int eventsReported_ = 0;
    String lastEvent_;
};

namespace event_tracker {
// The event the game's start reports.
inline constexpr char kStartEventName[] = "game_start";
// The home's screen name, reported when the home is entered (while the settings row enables screen
// reports: kScreenReportsSetting).
inline constexpr char kHomeScreenName[] = "screen_home";
inline constexpr char kScreenReportsSetting[] = "ScreenReports";
} // namespace event_tracker

EventTracker* getEventTracker();
// Makes the tracker when there is none (the real one when tracking is enabled) and answers it; an existing
// tracker is kept whatever the flag.
EventTracker& createEventTracker(bool trackingEnabled);
void destroyEventTracker();

} // namespace ql
