#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// The progress of a timed event: its running time (the first entry's time value plus the whole seconds
// since the event data arrived) and a status text per entry. The statuses depend on two home values (the
// event is open while value 10019 is 1; it ends once value 10022 falls below the running time) and on each
// entry's type, value and flag. The player's own entry gives the next goal.

namespace ql {

class MovieClip;
class TextField;

struct EventProgressEntry {
    int type = 0;      // -2, -3, -5 or another kind of entry
    int value = -1;    // negative: not active
    bool flag = false; // an active entry has its value set and this flag
    int playerId = 0;
    int state = 0;     // the player's entry: which goal comes next
};

struct EventData {
    double arrivedAt = 0.0; // seconds on the widget's clock
    int timeValue = 0;      // of the first entry, in seconds
    int goal = 0;           // of the first entry
    std::vector<int> goals; // the goals of the first entry by state
    bool finished = false;
    String rewardKey; // the text key of the reward row the first entry names (empty: no such row)
    std::vector<EventProgressEntry> entries;
};

// "h:mm:ss" (negative spans count as 0).
String formatEventTime(int seconds);

class EventProgressWidget : public ScalableWidget {
public:
    static constexpr int kOpenValue = 10019;
    static constexpr int kEndValue = 10022;
    static constexpr const char kClipFile[] = "builtin/event_progress.qc";
    static constexpr const char kExport[] = "event_progress";
    static constexpr const char kStatusExport[] = "event_status";
    static constexpr const char kTimeField[] = "time_text";
    static constexpr const char kStatusField[] = "status";
    static constexpr const char kActiveMark[] = "active_mark";
    static constexpr const char kTimeKey[] = "event.time_left";
    // The stored statuses: closed (A), ended (B), waiting (C), no reward (D); the reward pattern; the
    // progress texts for a player without and with points.
    static constexpr const char kClosedKey[] = "event.closed";
    static constexpr const char kEndedKey[] = "event.ended";
    static constexpr const char kWaitingKey[] = "event.waiting";
    static constexpr const char kNoRewardKey[] = "event.no_reward";
    static constexpr const char kRewardPattern[] = "Reward: %s";
    static constexpr const char kStartKey[] = "event.start";
    static constexpr const char kProgressKey[] = "event.progress";
    static constexpr float kRowHeight = 30.0f;

    using ValueReader = std::function<int(int key)>;
    using Clock = std::function<double()>;

    EventProgressWidget(EventData event, int playerId, ValueReader values, Clock clock);
    ~EventProgressWidget() override;

    // A new event: statuses rebuilt and refreshed with the change flag.
    void setEvent(EventData event);
    // Flag 0 per frame; flag 1 when the event changed.
    void refresh(bool changed);
    void update(float dt) override;

    int runningTime() const { return runningTime_; }
    const String& timeText() const;
    int statusCount() const { return static_cast<int>(statuses_.size()); }
    // The status text of entry i (empty while hidden) and whether the entry's active mark is on.
    const String& statusText(int index) const;
    bool statusShown(int index) const;
    bool activeMark(int index) const;
    // The widget showing entry i when the event has more than one entry (else null).
    ScalableWidget* entryWidget(int index) const;
    // The player's own entry (null when the event has none) and the goal after its state (0 when none).
    const EventProgressEntry* playerEntry() const;
    int nextGoal() const;

private:
    void buildStatuses();
    void setStatus(int index, const String& text, bool shown);

    EventData event_;
    int playerId_;
    ValueReader values_;
    Clock clock_;
    int runningTime_ = 0;
    std::vector<MovieClip*> statuses_;
    std::vector<std::unique_ptr<MovieClip>> ownedStatuses_;
    std::vector<std::unique_ptr<ScalableWidget>> entryWidgets_;
};

// Registers the built-in clip file of the widget (again: the same file).
void registerEventProgressParts();

} // namespace ql
