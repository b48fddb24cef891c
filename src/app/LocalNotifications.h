#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "core/String.h"

// Local notifications: the reminders the game leaves with the system while the player is away (a timer
// of the player model ran out, an amount refilled, days have passed). On going to the background the
// list is rebuilt from the reminder rows of table 51 and the player model, close reminders are merged,
// every notification scheduled before is cancelled and the new ones are scheduled, so the system holds
// exactly the reminders of the last schedule.
//
// The system side is ILocalNotificationCenter; the Linux stand-in (RecordingNotificationCenter) keeps
// what is pending so that the client can print it. Main thread only, except the settings completion,
// which only fulfils its promise.

namespace ql {

class HomeModel;
class ProfileEntry;
class Table51Data;

// The record one system notification is made from.
struct LocalNotificationRequest {
    String id;                 // empty for none
    String body;
    String title;              // empty for none
    String sound;              // empty for the default sound
    int64_t delaySeconds = 0;  // used when fireTime is 0
    int64_t fireTime = 0;      // seconds since 1970, 0 for none
};

// One notification as the system holds it.
struct PendingNotification {
    uint64_t serial = 0;
    int64_t fireDate = 0;       // seconds since 1970
    int64_t delaySeconds = 0;   // as asked (0 for an absolute fire time)
    bool followsTimeZone = false; // an absolute fire time follows the device's wall clock
    String body;
    String title;
    String action;
    String sound;
    int badge = 0;
    String userId;              // the user info's id entry, empty for none
};

// The sound name that stands for the system's default notification sound.
extern const char* const kDefaultNotificationSound;

// The system's notification service.
class ILocalNotificationCenter {
public:
    virtual ~ILocalNotificationCenter() = default;
    // Schedules one notification; returns its serial (never 0).
    virtual uint64_t schedule(const PendingNotification& notification) = 0;
    virtual void cancel(uint64_t serial) = 0;
    virtual void cancelAll() = 0;
    // Asks for the authorisation status (0 not determined, 1 denied, 2 authorised, 3 provisional); the
    // completion may run on another thread.
    virtual void requestAuthorizationStatus(std::function<void(int status)> completion) = 0;
    // Seconds since 1970.
    virtual int64_t now() const = 0;
    // The number on the application's icon (0 clears it).
    virtual void setBadgeNumber(int count) = 0;
};

// The Linux stand-in: keeps the pending notifications in schedule order.
class RecordingNotificationCenter final : public ILocalNotificationCenter {
public:
    uint64_t schedule(const PendingNotification& notification) override;
    void cancel(uint64_t serial) override;
    void cancelAll() override;
    void requestAuthorizationStatus(std::function<void(int status)> completion) override;
    int64_t now() const override;
    void setBadgeNumber(int count) override { badge_ = count; }

    const std::vector<PendingNotification>& pending() const { return pending_; }
    int badgeNumber() const { return badge_; }
    int cancelAllCount() const { return cancelAllCount_; }
    // A fixed clock (seconds since 1970); 0 returns to the system clock.
    void setClock(int64_t seconds) { clock_ = seconds; }
    void setAuthorizationStatus(int status) { status_ = status; }

private:
    std::vector<PendingNotification> pending_;
    uint64_t nextSerial_ = 1;
    int cancelAllCount_ = 0;
    int64_t clock_ = 0;
    int status_ = 2;
    int badge_ = 0;
};

// The center the game uses (not owned; null: the process's recording stand-in).
void setLocalNotificationCenter(ILocalNotificationCenter* center);
ILocalNotificationCenter& localNotificationCenter();
RecordingNotificationCenter& recordingNotificationCenter();

// A scheduled notification as its owner holds it; releasing the handle leaves the notification scheduled.
class LocalNotificationHandle {
public:
    explicit LocalNotificationHandle(uint64_t serial) : serial_(serial) {}
    uint64_t serial() const { return serial_; }

private:
    uint64_t serial_;
};

// Schedules one notification: the fire date is fireTime when set (and then follows the time zone), else
// now + delaySeconds; the default sound for an empty one; badge 1 always; the id, when given, is the user
// info's one entry.
std::unique_ptr<LocalNotificationHandle> scheduleLocalNotification(const LocalNotificationRequest& request);
std::unique_ptr<LocalNotificationHandle> scheduleNotificationAt(const String& id, const String& body,
                                                                int64_t fireTime, const String& sound);
std::unique_ptr<LocalNotificationHandle> scheduleNotificationIn(const String& id, const String& body,
                                                                int delaySeconds, const String& sound);
std::unique_ptr<LocalNotificationHandle> scheduleNotificationAt(const String& body, int64_t fireTime,
                                                                const String& sound);
std::unique_ptr<LocalNotificationHandle> scheduleNotificationIn(const String& body, int delaySeconds,
                                                                const String& sound);
// Cancels one scheduled notification (a null handle does nothing).
void cancelLocalNotification(const LocalNotificationHandle* handle);
void cancelAllLocalNotifications();
// The icon's number: a negative count is ignored, 0 clears it (the game does so when it comes back).
void setApplicationBadgeNumber(int count);
// Whether the user allows notifications (authorised or provisional); the future is fulfilled exactly once:
// by the service's first answer, or with false when the service drops the question unanswered.
std::future<bool> areNotificationsAllowed();

// One reminder.
struct LocalNotificationEntry {
    float fireTime = 0.0f;     // seconds from now
    int32_t fireSeconds = 0;   // the same, whole
    String parameter;          // put into the text
    int textIndex = 0;         // which of the row's texts
    String text;               // the final, localized text
    const Table51Data* row = nullptr;
    String key;                // the notification's id (empty: none)
};

// A timer of the player model the reminders are made of: seconds remaining (before the time elapsed
// since the model's last server update is taken off) and the reminder row's stored name.
struct NotificationTimer {
    String rowName;
    int32_t seconds = 0;
    String parameter;
    bool randomText = false;   // a random text of the row instead of textIndex
    int textIndex = 0;         // an index outside the row's texts takes its first
};

// What the build reads of the game: filled by the state source when a home is up and ready.
struct NotificationGameState {
    int32_t playerSpread = 0;    // the fixed per-player integer that spreads reminder times
    int32_t elapsedSeconds = 0;  // since the player model's last server update
    // The refill: the maximum, the current amount, the step size, the step time and the time until the
    // next step (seconds). No reminder when the amount is at the maximum.
    int32_t refillMaximum = 0;
    int32_t refillCurrent = 0;
    int32_t refillStep = 0;
    int32_t refillStepSeconds = 0;
    int32_t refillNextStepSeconds = 0;
    int32_t returnTimer = 0;     // repeated after 1, 2, 4 and 6 days, with a random text
    int32_t dailyTimer = 0;      // repeated after 1, 2, 3, 5 and 7 days
    std::vector<NotificationTimer> timers; // timed items and single timers
    // What the test entries of three rows show: the refill row the player's value of key 10013, the mode
    // row the localized name of row 3 of table 48, the feature row that of row 5 of table 9.
    int32_t refillValueText = 0;
    String modeNameText;
    String featureNameText;
    // The home's entries whose timers are told (fillFromGameState): the model they belong to (null: none),
    // its entries for the current run, the context's lock test by entry kind (empty: nothing is locked),
    // whether the player is in a group, and the seconds since the home data arrived.
    const HomeModel* model = nullptr;
    std::vector<const ProfileEntry*> currentEntries;
    std::function<bool(int32_t kind)> kindLocked;
    bool inGroup = false;
    int32_t entryElapsedSeconds = 0;
};

// Fills state; false when no ready home, table 9 or player state is there (the list is left as it was).
using NotificationStateSource = std::function<bool(NotificationGameState& state)>;

class LocalNotificationList {
public:
    // The stored names of the reminder rows and the texts the build writes.
    static constexpr const char* kCombinedRow = "notify_combined";
    static constexpr const char* kRefillRow = "notify_refill";
    static constexpr const char* kReturnRow = "notify_return";
    static constexpr const char* kDailyRow = "notify_daily";
    static constexpr const char* kModeRow = "notify_mode";
    // The single reminders of the home model's timed entries 31 and 14.
    static constexpr const char* kEntry31Row = "notify_entry_31";
    static constexpr const char* kEntry14Row = "notify_entry_14";
    static constexpr const char* kFeatureRow = "notify_feature";
    static constexpr const char* kCombinedParameter = "2";
    static constexpr const char* kCountFormat = "%d";
    static constexpr const char* kTestParameter = "?";
    // Both placeholders of a reminder text take the entry's parameter.
    static constexpr const char* kFirstPlaceholder = "<value>";
    static constexpr const char* kSecondPlaceholder = "{value}";
    static constexpr int kMinimumWindowMinutes = 30;
    // The reminder rows of the entry kinds whose rows are not their game mode's: the group entry (16),
    // the paired event (14, two rows) and the duo entry (9); the key of an entry's reminders by its kind.
    static constexpr const char* kGroupEntryRow = "notify_group_entry";
    static constexpr const char* kPairedEntryRows[2] = {"notify_paired_a", "notify_paired_b"};
    static constexpr const char* kDuoEntryRow = "notify_duo_entry";
    static constexpr const char* kEntryKeyFormat = "entry_%d";

    // The process's list (made with the game instance; null before and after).
    static LocalNotificationList* instance();
    static void create();
    static void destroy();

    // The source of the game state (null: the running game's home).
    void setStateSource(NotificationStateSource source) { source_ = std::move(source); }

    // Appends a reminder at seconds + 60 x the row's delay.
    void add(const Table51Data* row, int32_t seconds, const String& parameter, int textIndex);
    // add with an empty parameter and a random text of the row.
    void addWithRandomText(const Table51Data* row, int32_t seconds);
    // Adds the reminders of the entries' two timers (aged by the state's entry elapsed seconds): the
    // entries that pass the filter for the current run (forCurrentRun) or for a later one, each with the
    // text rows of its kind, keyed by its kind.
    void fillFromGameState(std::span<const ProfileEntry* const> entries, bool forCurrentRun,
                           const NotificationGameState& state);
    // Rebuilds the entries (nothing changes when the state source has no state).
    void build();
    void rebuild() { build(); }
    // build, cancel every scheduled notification, schedule every entry due in 1 s or more.
    void scheduleAll();

    const std::vector<LocalNotificationEntry>& entries() const { return entries_; }
    int testMode = -1;     // -1 in normal play; 2: every text of every row; others: fire times 10, 15, 20 s…
    float baseTime = 0.0f; // subtracted from every fire time when scheduling

private:
    void addTimers(const NotificationGameState& state);
    void addTestEntries(const NotificationGameState& state);
    void mergeClose();
    void finish(const NotificationGameState& state);

    std::vector<LocalNotificationEntry> entries_;
    NotificationStateSource source_;
};

// The game state of the running game's ready home (the default source).
bool readNotificationGameState(NotificationGameState& state);
class HomeModel;
// What the build reads of the home model: the refill row's value (10013), the daily timer (key 47) and
// the single timers of the timed entries 31 and 14 (the seconds each still runs, its timeLeft).
void readHomeModelTimers(const HomeModel& model, NotificationGameState& state);

} // namespace ql
