#pragma once

#include <cstdint>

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

// The analytics record of a battle start (a battle that is played, neither watched nor of game mode 8):
// the event kBattleStartEventName through the tracker (nothing without one).
inline constexpr char kBattleStartEventName[] = "battle_start";
void recordBattleStart(int32_t gameMode, int32_t playerCount);
// The battle start's last step: a watched battle (view mode 1 or 2) leaves breadcrumb code 2, a battle of
// game mode 8 code 15, any other the battle-start record.
inline constexpr int32_t kBattleStartWatchedBreadcrumb = 2;
inline constexpr int32_t kBattleStartMode8Breadcrumb = 15;
void noteBattleStart(bool watched, int32_t gameMode, int32_t playerCount);

EventTracker* getEventTracker();
// Makes the tracker when there is none (the real one when tracking is enabled) and answers it; an existing
// tracker is kept whatever the flag.
EventTracker& createEventTracker(bool trackingEnabled);
void destroyEventTracker();

} // namespace ql
