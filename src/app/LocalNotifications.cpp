/*
 * Turns timers and amounts of the game's home into reminders the system shows later, and wraps the
 * system's notification service. LocalNotificationList::scheduleAll drives one pass: build reads a
 * NotificationGameState, collects entries from the rows of table 51, sorts, merges and finishes
 * them, then the old notifications are cancelled and the new entries handed over. Entry times are
 * relative seconds; scheduleLocalNotification makes a date of them with the center's clock. The
 * center in use and the list are process-wide pointers without a lock. Entries hold their rows by
 * pointer, so the tables must stay loaded while those rows are used.
 */
#include "app/LocalNotifications.h"
#include "core/Calendar.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table51Data.h"
#include "home/EntryQueries.h"
#include "home/HomeLogic.h"
#include "home/ThemeEntry.h"
#include "app/GroupState.h"
#include "core/Time.h"
#include "net/MessageManager.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"

namespace ql {

const char* const kDefaultNotificationSound = "default";

namespace {

// The alert action's localization key (an empty text when it has none).
constexpr const char* kNotificationActionKey = "TID_NOTIFICATION_ACTION";
constexpr int32_t kNotificationTableIndex = 51;
constexpr int32_t kNotificationDailyKey = 47;
// The key of the home model's value that the refill row shows in test mode 2.
constexpr int32_t kNotificationRefillMaximumId = 10013;
// The rows whose localized names the test entries of the mode and feature rows show.
constexpr int kNotificationModeTable = 48;
constexpr int kNotificationModeRow = 3;
constexpr int kNotificationFeatureTable = 9;
constexpr int kNotificationFeatureRow = 5;
// The largest multiple used is 7 days, 604800 s.
constexpr int32_t kNotificationDaySeconds = 86400;

// Not owned: whoever sets it must clear it before the center dies. Null selects the recording
// center.
ILocalNotificationCenter* gNotificationCenter = nullptr;
// Owned: made by create and deleted by destroy.
LocalNotificationList* gNotificationList = nullptr;

// Every occurrence of pattern in text replaced (an empty pattern changes nothing).
String notificationReplaceAll(const String& text, const char* pattern, const String& replacement) {
    const String needle(pattern);
    if (needle.length() == 0) {
        return text;
    }
    return text.replace(needle, replacement);
}

} // namespace

// ---- the system's notification service ----

uint64_t RecordingNotificationCenter::schedule(const PendingNotification& notification) {
    PendingNotification kept = notification;
    // The caller's serial is overwritten. Counting starts at 1, so 0 is not handed out at the
    // start, and cancelAll does not reset the counter, so the serial of a cancelled notification
    // cannot hit a later one.
    kept.serial = nextSerial_++;
    pending_.push_back(kept);
    return kept.serial;
}

// An unknown or already cancelled serial matches nothing and leaves the list as it is.
void RecordingNotificationCenter::cancel(uint64_t serial) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [serial](const PendingNotification& p) { return p.serial == serial; }),
                   pending_.end());
}

void RecordingNotificationCenter::cancelAll() {
    pending_.clear();
    // Counts the calls, also those that found nothing pending.
    ++cancelAllCount_;
}

// Answers inside the call, on the caller's thread, so with this center the future of
// areNotificationsAllowed is ready as soon as it is returned.
void RecordingNotificationCenter::requestAuthorizationStatus(std::function<void(int status)> completion) {
    if (completion) {
        completion(status_);
    }
}

int64_t RecordingNotificationCenter::now() const {
    return clock_ != 0 ? clock_ : currentTimeSeconds();
}

void setLocalNotificationCenter(ILocalNotificationCenter* center) {
    gNotificationCenter = center;
}

// Made on first use and kept for the life of the process, so its pending list survives a switch to
// another center and back.
RecordingNotificationCenter& recordingNotificationCenter() {
    static RecordingNotificationCenter standIn;
    return standIn;
}

// Looked up anew on each call. A handle stores just a serial, so the center must be the same one
// when the handle is cancelled as when it was scheduled.
ILocalNotificationCenter& localNotificationCenter() {
    return gNotificationCenter != nullptr ? *gNotificationCenter : recordingNotificationCenter();
}

std::unique_ptr<LocalNotificationHandle> scheduleLocalNotification(const LocalNotificationRequest& request) {
    ILocalNotificationCenter& center = localNotificationCenter();
    PendingNotification notification;
    // A fire time of 0 means none, so the delay then counts, even when it is 0: the date becomes
    // the center's present time. A set fire time wins over a delay, which is not recorded.
    if (request.fireTime != 0) {
        notification.fireDate = request.fireTime;
        notification.followsTimeZone = true;
    } else {
        notification.fireDate = center.now() + request.delaySeconds;
        notification.delaySeconds = request.delaySeconds;
    }
    notification.body = request.body;
    if (request.title.length() > 0) {
        notification.title = request.title;
    }
    const String* action = getLocalizedText(kNotificationActionKey);
    // lastLookupFailed refers to the lookup just above, so no other text lookup may come between
    // the two lines. A failed or null result gives an empty action.
    notification.action = lastLookupFailed() || action == nullptr ? String() : *action;
    notification.sound = request.sound.length() == 0 ? String(kDefaultNotificationSound) : request.sound;
    notification.badge = 1;
    notification.userId = request.id;
    return std::make_unique<LocalNotificationHandle>(center.schedule(notification));
}

std::unique_ptr<LocalNotificationHandle> scheduleNotificationAt(const String& id, const String& body,
                                                                int64_t fireTime, const String& sound) {
    // The fields are filled by position: id, body, title, sound, delay, fire time. Reordering the
    // struct would silently swap the two strings or the two numbers here and in
    // scheduleNotificationIn.
    LocalNotificationRequest request{id, body, String(), sound, 0, fireTime};
    return scheduleLocalNotification(request);
}

std::unique_ptr<LocalNotificationHandle> scheduleNotificationIn(const String& id, const String& body,
                                                                int delaySeconds, const String& sound) {
    LocalNotificationRequest request{id, body, String(), sound, delaySeconds, 0};
    return scheduleLocalNotification(request);
}

std::unique_ptr<LocalNotificationHandle> scheduleNotificationAt(const String& body, int64_t fireTime,
                                                                const String& sound) {
    return scheduleNotificationAt(String(), body, fireTime, sound);
}

std::unique_ptr<LocalNotificationHandle> scheduleNotificationIn(const String& body, int delaySeconds,
                                                                const String& sound) {
    return scheduleNotificationIn(String(), body, delaySeconds, sound);
}

void cancelLocalNotification(const LocalNotificationHandle* handle) {
    if (handle != nullptr) {
        localNotificationCenter().cancel(handle->serial());
    }
}

void cancelAllLocalNotifications() {
    localNotificationCenter().cancelAll();
}

void setApplicationBadgeNumber(int count) {
    if (count >= 0) {
        localNotificationCenter().setBadgeNumber(count);
    }
}

namespace {

// The promise of one settings question: the first answer fulfils it; a later answer is ignored, and a
// completion the service drops unanswered fulfils it with false, so the future never breaks or throws.
class NotificationSettingsAnswer {
public:
    std::future<bool> future() { return promise_.get_future(); }
    void answer(bool allowed) {
        // exchange returns the old value, so of two answers, even from two threads, just one sees
        // false and sets the promise. A second set_value would throw.
        if (!answered_.exchange(true)) {
            promise_.set_value(allowed);
        }
    }
    // Runs when the last shared owner goes. After a real answer the flag is already set and this
    // call does nothing.
    ~NotificationSettingsAnswer() { answer(false); }

private:
    std::promise<bool> promise_;
    std::atomic<bool> answered_{false};
};

} // namespace

std::future<bool> areNotificationsAllowed() {
    auto answer = std::make_shared<NotificationSettingsAnswer>();
    std::future<bool> allowed = answer->future();
    // The completion shares ownership of the answer, so the promise outlives this function until
    // the service has dropped every copy of the completion.
    localNotificationCenter().requestAuthorizationStatus(
        [answer](int status) { answer->answer(status == 2 || status == 3); });
    return allowed;
}

// ---- the reminder list ----

LocalNotificationList* LocalNotificationList::instance() {
    return gNotificationList;
}

void LocalNotificationList::create() {
    if (gNotificationList == nullptr) {
        // A second create keeps the existing list with its entries and state source.
        gNotificationList = new LocalNotificationList();
    }
}

void LocalNotificationList::destroy() {
    delete gNotificationList;
    gNotificationList = nullptr;
}

void LocalNotificationList::add(const Table51Data* row, int32_t seconds, const String& parameter, int textIndex) {
    if (row == nullptr) {
        debugLog("local notifications: a reminder without its row is left out");
        return;
    }
    // Summed in 64 bits, so a large timer plus the delay cannot wrap before the clamp. For example
    // 3600 s with a delay of 5 minutes gives 3900.
    const int64_t fire = static_cast<int64_t>(seconds) + 60LL * row->delayMinutes();
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(fire, INT32_MIN, INT32_MAX));
    LocalNotificationEntry entry;
    // A float holds whole seconds exactly only up to 16777216 (about 194 days). Sorting and
    // merging therefore use fireSeconds, and both fields must be changed together.
    entry.fireTime = static_cast<float>(clamped);
    entry.fireSeconds = clamped;
    entry.parameter = parameter;
    entry.textIndex = textIndex;
    entry.row = row;
    entries_.push_back(std::move(entry));
}

void LocalNotificationList::addWithRandomText(const Table51Data* row, int32_t seconds) {
    if (row == nullptr) {
        // add logs the null row and leaves it out, so that case is handled in one place.
        add(row, seconds, String(), 0);
        return;
    }
    const int r = std::rand();
    // The check avoids a modulo by 0. For a row without texts the raw number is stored, and finish
    // then gives an empty text.
    add(row, seconds, String(), row->textCount() > 0 ? r % row->textCount() : r);
}

namespace {

// The text without its markup: every part from a '<' to the next '>' goes (an unclosed '<' stays).
String withoutMarkup(const String& text) {
    std::string out;
    const std::string in(text.c_str());
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '<') {
            // The search runs to the nearest '>', so "<b>Map</b>" becomes "Map", while "1 < 2" has
            // no '>' and stays whole.
            const size_t close = in.find('>', i + 1);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(in[i]);
        ++i;
    }
    return String(out.c_str());
}

String localizedName(const GameData* row) {
    return row != nullptr && !row->getTextKey().isEmpty() ? String(*localize(row->getTextKey())) : String();
}

} // namespace

// Runs each entry through the same gates (lock, notify filter, rules of its kind), then picks up
// to two rows and pairs them by position with the entry's two timers. A row that stays null
// switches its timer off, which is how a kind with one reminder is expressed.
void LocalNotificationList::fillFromGameState(std::span<const ProfileEntry* const> entries, bool forCurrentRun,
                                              const NotificationGameState& state) {
    if (state.model == nullptr) {
        return;
    }
    const HomeModel& model = *state.model;
    const NotifySwitches switches = notifySwitches(model);
    for (const ProfileEntry* entry : entries) {
        if (entry == nullptr) {
            continue;
        }
        const int32_t kind = entry->getId();
        // An empty function must be tested first, since calling it would throw.
        if (state.kindLocked && state.kindLocked(kind)) {
            continue;
        }
        const EntryFacts facts = entryFacts(*entry);
        if (forCurrentRun ? !entryIsNotifiable(&facts, switches, false) : !entryIsNotifiableLater(&facts, switches)) {
            continue;
        }
        const Table51Data* rows[2] = {nullptr, nullptr};
        String title;
        if (kind >= map_entries::kFirstKind && kind <= map_entries::kLastKind) {
            // For a later run a map entry counts only while the model has map steps left; for the
            // current run the steps are not looked at.
            if (!forCurrentRun && !(hasMapStepLeft(model) && mapStepsLeft(model) > 0)) {
                continue;
            }
            if (const Table49Data* record = findTable49RowById(themeValue(*entry, ThemeValue::kTableRowId))) {
                rows[0] = record->linkedTable51Row1.get();
                rows[1] = record->linkedTable51Row2.get();
                title = withoutMarkup(localizedName(record));
            }
        } else if (kind == 16) {
            if (!state.inGroup) {
                continue;
            }
            rows[0] = findInTable51(String(kGroupEntryRow), nullptr);
        } else if (kind == 14) {
            rows[0] = findInTable51(String(kPairedEntryRows[0]), nullptr);
            rows[1] = findInTable51(String(kPairedEntryRows[1]), nullptr);
        } else if (kind == 9) {
            rows[0] = findInTable51(String(kDuoEntryRow), nullptr);
            // Only the map kinds and this one pass a title on; it becomes the entry's parameter
            // and fills the placeholder of the text.
            title = localizedName(entry->getRow());
        } else if (const Table15Data* location = entry->getRow()) {
            // The remaining kinds get their rows from their game mode: entry row, then its mode in
            // table 48, then that mode's two references. Any missing link leaves both rows null,
            // so no reminder is made.
            if (const Table48Data* mode = location->getRef2().get()) {
                rows[0] = mode->getRef2().get();
                rows[1] = mode->getRef3().get();
            }
        }
        const int64_t timers[2] = {entry->countA, entry->countB};
        for (int i = 0; i < 2; ++i) {
            // The entry timers are aged by the time since the home data arrived, not by
            // elapsedSeconds as in addTimers. With a timer of 600 and 100 s elapsed, 500 s remain.
            // A timer that has run out is skipped before the row's delay is added.
            const int64_t seconds = timers[i] - state.entryElapsedSeconds;
            if (seconds <= 0 || rows[i] == nullptr) {
                continue;
            }
            const size_t before = entries_.size();
            add(rows[i], static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX)), title, 0);
            if (entries_.size() > before) {
                // Both timers of an entry share this key, for example "entry_16" for kind 16.
                entries_.back().key = String::format(kEntryKeyFormat, kind);
            }
        }
    }
}

void LocalNotificationList::addTestEntries(const NotificationGameState& state) {
    DataTable* table = DataTables::getTable(kNotificationTableIndex);
    const int rows = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < rows; ++i) {
        const auto* row = DataTables::getRowAs<Table51Data>(kNotificationTableIndex, i);
        if (row == nullptr) {
            continue;
        }
        // Mode 2 lists every text of every row with sample parameters. In every other mode, normal
        // play included, only the rows marked as always shown are added, at 0 s plus their own
        // delay.
        if (testMode == 2) {
            String parameter(kTestParameter);
            if (row->getName() == String(kRefillRow)) {
                parameter = String::format("%d", state.refillValueText);
            } else if (row->getName() == String(kModeRow)) {
                parameter = state.modeNameText;
            } else if (row->getName() == String(kFeatureRow)) {
                parameter = state.featureNameText;
            }
            for (int j = 0; j < row->textCount(); ++j) {
                add(row, 0, parameter, j);
            }
        } else if (row->showAlways()) {
            add(row, 0, String(), 0);
        }
    }
}

void LocalNotificationList::addTimers(const NotificationGameState& state) {
    const int32_t elapsed = state.elapsedSeconds;
    // Takes the model's age off a timer. The subtraction is done in 64 bits and clamped, so the
    // casts to int32_t below keep the value.
    auto remaining = [elapsed](int64_t seconds) {
        return std::clamp<int64_t>(seconds - elapsed, INT32_MIN, INT32_MAX);
    };
    for (const NotificationTimer& timer : state.timers) {
        const int64_t left = remaining(timer.seconds);
        if (left <= 0) {
            continue;
        }
        // An unknown row name gives null, which add logs and leaves out.
        const Table51Data* row = findInTable51(timer.rowName, nullptr);
        if (timer.randomText) {
            addWithRandomText(row, static_cast<int32_t>(left));
        } else {
            add(row, static_cast<int32_t>(left), timer.parameter, timer.textIndex);
        }
    }
    const int64_t missing = static_cast<int64_t>(state.refillMaximum) - state.refillCurrent;
    if (missing > 0) {
        const int64_t step = state.refillStep > 0 ? state.refillStep : missing; // a step of 0: one step
        // Rounds up, as a partial last step still takes a whole step's time. With 7 missing and
        // steps of 3 there are (7 + 2) / 3 = 3 steps: the first ends at the next-step time and the
        // other two take a full step time each.
        const int64_t steps = (missing + step - 1) / step;
        const int64_t left = remaining(state.refillNextStepSeconds + (steps - 1) * state.refillStepSeconds);
        if (left > 0) {
            add(findInTable51(String(kRefillRow), nullptr), static_cast<int32_t>(left),
                String::format("%d", state.refillMaximum), 0);
        }
    }
    // The return reminder: the first only while the timer runs, the repeats whenever they lie ahead.
    static constexpr int kReturnDays[] = {0, 1, 2, 4, 6};
    const Table51Data* returnRow = findInTable51(String(kReturnRow), nullptr);
    for (int days : kReturnDays) {
        const int64_t left = remaining(static_cast<int64_t>(state.returnTimer) + days * kNotificationDaySeconds);
        if (returnRow != nullptr && left > 0 && (days > 0 || state.returnTimer > 0)) {
            // A text is drawn for each repeat, so the days may show different ones.
            addWithRandomText(returnRow, static_cast<int32_t>(left));
        }
    }
    // The daily reminder at the home's timer and again after 1, 2, 3, 5 and 7 days: each one that lies ahead.
    static constexpr int kDailyDays[] = {0, 1, 2, 3, 5, 7};
    const Table51Data* dailyRow = findInTable51(String(kDailyRow), nullptr);
    for (int days : kDailyDays) {
        // With a timer of 3600 and 7200 s elapsed, day 0 lies at -3600 and is dropped, while day 1
        // lies at 82800 and stays.
        const int64_t left = remaining(static_cast<int64_t>(state.dailyTimer) + days * kNotificationDaySeconds);
        if (dailyRow != nullptr && left > 0) {
            add(dailyRow, static_cast<int32_t>(left), String(), 0);
        }
    }
}

// Folds each entry into the last kept one when they are closer than the largest of both rows'
// windows and 30 minutes. It compares with the last kept entry alone, so the entries must be
// sorted by time. Three combinable entries at 0, 1200 and 2400 s with 30 minute windows leave two:
// the second joins the first, the third is 2400 s from it and stays.
void LocalNotificationList::mergeClose() {
    const Table51Data* combined = findInTable51(String(kCombinedRow), nullptr);
    std::vector<LocalNotificationEntry> kept;
    int combinedCount = 0;
    for (LocalNotificationEntry& next : entries_) {
        if (kept.empty()) {
            kept.push_back(std::move(next));
            continue;
        }
        LocalNotificationEntry& last = kept.back();
        const int window = std::max({last.row->mergeWindowMinutes(), next.row->mergeWindowMinutes(),
                                     kMinimumWindowMinutes});
        const int64_t apart = static_cast<int64_t>(next.fireSeconds) - last.fireSeconds;
        if ((apart < 0 ? -apart : apart) >= static_cast<int64_t>(window) * 60) {
            kept.push_back(std::move(next));
            continue;
        }
        if (combined != nullptr && last.row->combinable() && next.row->combinable()) {
            // The kept entry changes row and parameter but keeps its time and key, so a combined
            // reminder fires when the earliest of its group was due.
            last.row = combined;
            last.parameter = String(kCombinedParameter);
            combinedCount = 2;
        } else if (combined != nullptr && last.row == combined && next.row->combinable()) {
            // Reached once the kept entry is already the combined one: a third reminder makes the
            // count 3. The count restarts at 2 with the next group.
            ++combinedCount;
            last.parameter = String::format(kCountFormat, combinedCount);
        } else if (next.row->priority() > last.row->priority()) {
            // Without a combination the higher priority wins and brings its own time, from which
            // the next window is measured. On equal priority the earlier entry stays and the later
            // is dropped.
            last = std::move(next);
        }
    }
    entries_ = std::move(kept);
}

// Must run after mergeClose, which may still change an entry's row and parameter; the text is made
// from both here.
void LocalNotificationList::finish(const NotificationGameState& state) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        LocalNotificationEntry& entry = entries_[i];
        const int32_t spread = entry.row->randomDelayMinutes();
        if (spread > 0) {
            // The player's integer modulo the spread, with its sign (a negative integer moves it earlier).
            const int64_t minutes = static_cast<int64_t>(state.playerSpread) % spread;
            // With a spread of 5 minutes a player integer of 13 adds 3 minutes and -7 takes 2 off.
            // Entries are not sorted again, so their order may no longer be that of their times.
            const int64_t fire = std::min<int64_t>(entry.fireSeconds + minutes * 60, INT32_MAX);
            entry.fireSeconds = static_cast<int32_t>(fire);
            entry.fireTime = static_cast<float>(fire);
        }
        const int count = entry.row->textCount();
        // An index outside the row's texts falls back to the first. This also covers a merged
        // entry, whose index was chosen for its former row.
        const int index = entry.textIndex >= 0 && entry.textIndex < count ? entry.textIndex : 0;
        String text;
        if (count > 0) {
            text = *localize(entry.row->texts[index]);
        }
        // The first placeholder is rewritten to the second, so the next replacement fills both in
        // one go.
        text = notificationReplaceAll(text, kFirstPlaceholder, String(kSecondPlaceholder));
        entry.text = notificationReplaceAll(text, kSecondPlaceholder, entry.parameter);
        if (testMode != -1) {
            // Outside normal play the real times are replaced by 10, 15, 20 s and so on in list
            // order, so that the reminders appear soon and one by one.
            entry.fireSeconds = 10 + 5 * static_cast<int32_t>(i);
            entry.fireTime = static_cast<float>(entry.fireSeconds);
        }
    }
}

void LocalNotificationList::build() {
    NotificationGameState state;
    const bool known = source_ ? source_(state) : readNotificationGameState(state);
    if (!known) {
        // Leaves before the list is cleared, so the entries of the last successful build stay.
        return;
    }
    baseTime = 0.0f;
    entries_.clear();
    addTestEntries(state);
    if (testMode != 2) {
        fillFromGameState(state.currentEntries, true, state);
        addTimers(state);
    }
    // Sorted for mergeClose. The stable sort keeps entries with equal times in the order they were
    // added, so which of them survives a merge does not vary.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const LocalNotificationEntry& a, const LocalNotificationEntry& b) {
                         return a.fireSeconds < b.fireSeconds;
                     });
    mergeClose();
    finish(state);
}

void LocalNotificationList::scheduleAll() {
    build();
    cancelAllLocalNotifications();
    for (const LocalNotificationEntry& entry : entries_) {
        const double delay = static_cast<double>(entry.fireTime) - baseTime;
        if (delay < 1.0) {
            continue; // already due: dropped, not shown at once
        }
        // The largest int32_t becomes 2147483648 as a float, one more than an int holds, so the
        // cast needs this limit.
        const int seconds = static_cast<int>(std::min(delay, static_cast<double>(INT32_MAX)));
        // The handle is released at once.
        if (entry.key.isEmpty()) {
            scheduleNotificationIn(entry.text, seconds, String());
        } else {
            scheduleNotificationIn(entry.key, entry.text, seconds, String());
        }
    }
}

bool readNotificationGameState(NotificationGameState& state) {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    auto* home = modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    // All checks come before the first write, so a false result leaves the state untouched. Table
    // 9 is needed for the feature name read below.
    if (home == nullptr || !home->isReady() || DataTables::getTable9() == nullptr || home->player() == nullptr) {
        return false;
    }
    state.playerSpread = home->playerId().getLow();
    auto localizedRowName = [](int table, int index) {
        const GameData* row = DataTables::getRow(table, index);
        return row != nullptr ? String(*localize(row->getTextKey())) : String();
    };
    state.modeNameText = localizedRowName(kNotificationModeTable, kNotificationModeRow);
    state.featureNameText = localizedRowName(kNotificationFeatureTable, kNotificationFeatureRow);
    const HomeContext* context = home->context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    if (context != nullptr) {
        state.elapsedSeconds = std::max(0, context->secondsSinceArrival());
    }
    if (model != nullptr) {
        readHomeModelTimers(*model, state);
        // The model, its entries and the logic captured below are raw pointers into the home. The
        // state may only be used while that home lives, as build does within one call.
        state.model = model;
        for (int i = 0; i < model->profileEntryCount(); ++i) {
            state.currentEntries.push_back(model->profileEntryAt(i));
        }
        const HomeLogic* logic = &home->logic();
        state.kindLocked = [logic](int32_t kind) { return logic->isFeatureLocked(kind); };
    }
    state.inGroup = GroupState::getInstance().hasLiveObject();
    // A timestamp of 0 means none was taken; the elapsed time then stays 0 and entry timers are
    // not aged.
    if (const MessageManager* messages = MessageManager::global(); messages != nullptr && messages->homeTimestamps[0] != 0) {
        const double ms = elapsedMilliseconds(messages->homeTimestamps[0], getTimeTicks());
        state.entryElapsedSeconds = static_cast<int32_t>(std::clamp(ms / 1000.0, 0.0, 2147483647.0));
    }
    return true;
}

void readHomeModelTimers(const HomeModel& model, NotificationGameState& state) {
    state.refillValueText = model.getValueOrDefault(kNotificationRefillMaximumId);
    const int32_t daily = model.getIntValue(kNotificationDailyKey, 0);
    state.dailyTimer = daily;
    const std::pair<int32_t, const char*> timedEntries[] = {{31, LocalNotificationList::kEntry31Row},
                                                            {14, LocalNotificationList::kEntry14Row}};
    // An entry the model does not have adds no timer. These timers are aged by elapsedSeconds in
    // addTimers and get no key, unlike the reminders fillFromGameState makes.
    for (const auto& [id, rowName] : timedEntries) {
        if (const ProfileEntry* entry = model.findProfileEntry(id)) {
            NotificationTimer timer;
            timer.rowName = String(rowName);
            timer.seconds = entry->countA; // timeLeft: the seconds the entry still runs
            state.timers.push_back(std::move(timer));
        }
    }
}

} // namespace ql
