/*
 * Holds one process-wide tracker whose concrete class is chosen at creation, so callers report
 * events without testing the tracking flag. Battle starts pass through noteBattleStart, which
 * leaves a breadcrumb or goes on to recordBattleStart. Creation must come first, since a battle
 * recorded without a tracker is dropped.
 */
#include "app/EventTracker.h"

#include <memory>

#include "app/CodedBreadcrumbs.h"
#include "core/Log.h"

namespace ql {

namespace {

class ActiveEventTracker final : public EventTracker {
public:
    void reportEvent(const String& name) override {
        ++eventsReported_;
        lastEvent_ = name;
        debugLog((String("event tracker: ") + name).c_str());
    }
    bool isActive() const override { return true; }
};

class InactiveEventTracker final : public EventTracker {
public:
    void reportEvent(const String& /*name*/) override {}
    bool isActive() const override { return false; }
};

std::unique_ptr<EventTracker>& eventTrackerHolder() {
    static std::unique_ptr<EventTracker> holder;
    return holder;
}

} // namespace

EventTracker* getEventTracker() { return eventTrackerHolder().get(); }

EventTracker& createEventTracker(bool trackingEnabled) {
    std::unique_ptr<EventTracker>& holder = eventTrackerHolder();
    // The flag counts only while the holder is empty; to switch between the two classes, destroy
    // the tracker and create it again.
    if (!holder) {
        if (trackingEnabled) {
            holder = std::make_unique<ActiveEventTracker>();
        } else {
            holder = std::make_unique<InactiveEventTracker>();
        }
    }
    return *holder;
}

void destroyEventTracker() { eventTrackerHolder().reset(); }

void recordBattleStart(int32_t gameMode, int32_t playerCount) {
    if (EventTracker* tracker = getEventTracker()) {
        // This line is logged for the inactive tracker too, which then ignores the event itself.
        debugLog(String::format("battle start: game mode %d, %d players", gameMode, playerCount));
        tracker->reportEvent(String(kBattleStartEventName));
    }
}

void noteBattleStart(bool watched, int32_t gameMode, int32_t playerCount) {
    if (watched) {
        // The watched test comes first, so a watched battle of mode 8 leaves the watched
        // breadcrumb.
        addAppCodedBreadcrumb(kBattleStartWatchedBreadcrumb);
    } else if (gameMode == 8) {
        addAppCodedBreadcrumb(kBattleStartMode8Breadcrumb);
    } else {
        recordBattleStart(gameMode, playerCount);
    }
}

} // namespace ql
