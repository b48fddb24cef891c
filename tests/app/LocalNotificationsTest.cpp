#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/GameInstance.h"
#include "app/LocalNotifications.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "data/rows/Table51Data.h"
#include "home/HomeModel.h"

namespace ql {
namespace {

// Reminder rows: Int1 delay minutes, Flag1 always, Flag2 combinable, Int2 priority, Int3 window minutes,
// Int4 spread minutes. Texts are shown as their keys (no text table here).
constexpr const char* kReminderRowsCsv =
    "Name,Int1,Texts,Flag1,Flag2,Flag3,Int2,Int3,Int4\n"
    "String,Int,String,Boolean,Boolean,Boolean,Int,Int,Int\n"
    "notify_combined,,all {value},,,,1,30,\n"
    "a,,a,,TRUE,,1,20,\n"
    "b,,b,,TRUE,,1,0,\n"
    "c,,c,,TRUE,,1,0,\n"
    "p5,,p5,,,,5,,\n"
    "q5,,q5,,,,5,,\n"
    "hi,,hi,,,,9,,\n"
    "three,,first <value>,,,,,,\n"
    ",,second {value} and <value>,,,,,,\n"
    ",,third,,,,,,\n"
    "always,10000,always,TRUE,,,,,\n"
    "spread,,spread,,,,,,7\n"
    "notify_refill,,full <value>,,,,,,\n";
// The daily reminder's row: its repeats lie ahead on every build, so only the tests of it have the row.
constexpr const char* kDailyRowCsv = "notify_daily,,daily,,,,,,\n";

// A timer of the named reminder row.
NotificationTimer reminderTimer(const char* rowName, int32_t seconds, const char* parameter = "", int textIndex = 0) {
    NotificationTimer timer;
    timer.rowName = String(rowName);
    timer.seconds = seconds;
    timer.parameter = String(parameter);
    timer.textIndex = textIndex;
    return timer;
}

class LocalNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadRows(kReminderRowsCsv);
        center_.setClock(1'000'000);
        setLocalNotificationCenter(&center_);
        list_.setStateSource([this](NotificationGameState& state) {
            if (!haveState_) {
                return false;
            }
            state = state_;
            return true;
        });
    }
    void TearDown() override {
        setLocalNotificationCenter(nullptr);
        DataTables::unloadAll();
        payload_.reset();
    }

    void loadRows(const std::string& text) {
        DataTables::unloadAll();
        RowFactory::registerRowClass<Table51Data>(51, "Table51Data");
        payload_ = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table51.csv")));
        DataTables::createTable(payload_->section(), 51, payload_);
        DataTables::resolveReferences();
    }

    static const Table51Data* row(const char* name) { return findInTable51(String(name), nullptr); }

    // "row@seconds:parameter" per entry.
    std::vector<std::string> described() const {
        std::vector<std::string> out;
        for (const LocalNotificationEntry& e : list_.entries()) {
            out.push_back(std::string(e.row->getName().c_str()) + "@" + std::to_string(e.fireSeconds) + ":" +
                          e.parameter.c_str());
        }
        return out;
    }

    std::shared_ptr<CsvPayload> payload_;
    RecordingNotificationCenter center_;
    LocalNotificationList list_;
    NotificationGameState state_;
    bool haveState_ = true;
};

TEST_F(LocalNotificationsTest, CloseRemindersMergeByCombinationOrPriority) {
    struct Case {
        const char* what;
        int32_t elapsed;
        std::vector<NotificationTimer> timers;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"windows 20 and 0 are raised to 30 minutes: 10 minutes apart merge", 0,
         {reminderTimer("a", 1000), reminderTimer("b", 1600)},
         {"notify_combined@1000:2"}},
        {"31 minutes apart stay apart", 0, {reminderTimer("a", 1000), reminderTimer("b", 2860)}, {"a@1000:", "b@2860:"}},
        {"three close combinable rows give one reminder counting 3", 0,
         {reminderTimer("c", 1200), reminderTimer("a", 1000), reminderTimer("b", 1100)},
         {"notify_combined@1000:3"}},
        {"a tie of priorities keeps the earlier", 0, {reminderTimer("q5", 1300), reminderTimer("p5", 1000)}, {"p5@1000:"}},
        {"a higher priority replaces the earlier", 0, {reminderTimer("hi", 1300), reminderTimer("p5", 1000)}, {"hi@1300:"}},
        {"a timer already out adds nothing", 100, {reminderTimer("a", 100), reminderTimer("p5", 5000)}, {"p5@4900:"}},
    };
    for (const Case& c : cases) {
        state_ = NotificationGameState();
        state_.elapsedSeconds = c.elapsed;
        state_.timers = c.timers;
        list_.build();
        std::vector<std::string> expected = c.expected;
        expected.push_back("always@600000:"); // the row shown on every build, far later
        EXPECT_EQ(described(), expected) << c.what;
    }
}

TEST_F(LocalNotificationsTest, TextsTakeTheParameterInBothPlaceholdersAndAnyIndexOfTheRow) {
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {{0, "first x"}, {1, "second x and x"}, {2, "third"}, {3, "first x"}, {-1, "first x"}};
    for (const Case& c : cases) {
        state_.timers = {reminderTimer("three", 5000, "x", c.index)};
        list_.build();
        ASSERT_EQ(list_.entries().size(), 2u);
        EXPECT_EQ(std::string(list_.entries()[0].text.c_str()), c.text) << "index " << c.index;
    }
}

TEST_F(LocalNotificationsTest, AlwaysRowsDelaysSpreadRefillAndRepeatedTimers) {
    state_.playerSpread = -12; // -12 modulo a 7-minute spread, with its sign: 5 minutes earlier
    state_.elapsedSeconds = 50;
    state_.timers = {reminderTimer("spread", 1050)};
    // 7 missing, steps of 2 every 600 s, the next in 4000 s: 4000 + 3 x 600, less the 50 s elapsed.
    state_.refillMaximum = 10;
    state_.refillCurrent = 3;
    state_.refillStep = 2;
    state_.refillStepSeconds = 600;
    state_.refillNextStepSeconds = 4000;
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"spread@700:", "notify_refill@5750:10", "always@600000:"}));
    EXPECT_EQ(std::string(list_.entries()[1].text.c_str()), "full 10");

    // A step size of 0 counts as one step; an amount at its maximum gives no reminder.
    state_ = NotificationGameState();
    state_.refillMaximum = 10;
    state_.refillNextStepSeconds = 400;
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"notify_refill@400:10", "always@600000:"}));
    state_.refillCurrent = 10;
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"always@600000:"}));

    // The daily timer at its value and after 1, 2, 3, 5 and 7 days (those far apart stay apart); a timer at 0
    // gives only the repeats, and each one that lies ahead is added.
    loadRows(std::string(kReminderRowsCsv) + kDailyRowCsv);
    state_ = NotificationGameState();
    state_.dailyTimer = 3600;
    state_.elapsedSeconds = 600;
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"notify_daily@3000:", "notify_daily@89400:", "notify_daily@175800:",
                                                     "notify_daily@262200:", "notify_daily@435000:",
                                                     "always@600000:", "notify_daily@607800:"}));
    state_.dailyTimer = 0;
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"notify_daily@85800:", "notify_daily@172200:", "notify_daily@258600:",
                                                     "notify_daily@431400:", "always@600000:", "notify_daily@604200:"}));
    state_.dailyTimer = -3 * 86400; // three days past: the repeats after 5 and 7 days are still ahead
    list_.build();
    EXPECT_EQ(described(), (std::vector<std::string>{"notify_daily@172200:", "notify_daily@345000:", "always@600000:"}));
}

// The home model gives the daily timer (key 47) and the single reminders of its timed entries 31 and 14:
// the seconds each still runs, aged like every timer; an entry whose time has run out adds nothing.
TEST_F(LocalNotificationsTest, HomeModelTimersGiveTheDailyAndTheTimedEntriesReminders) {
    loadRows("Name,Int1,Texts,Flag1,Flag2,Flag3,Int2,Int3,Int4\n"
             "String,Int,String,Boolean,Boolean,Boolean,Int,Int,Int\n"
             "notify_entry_31,,entry31,,,,,,\n"
             "notify_entry_14,,entry14,,,,,,\n"
             "notify_daily,,daily,,,,,,\n");
    struct Case {
        const char* name;
        int32_t timeLeft31;
        int32_t timeLeft14;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"both running", 20'000, 9'000, {"notify_entry_14@8000:", "notify_entry_31@19000:"}},
        {"entry 14 ran out", 20'000, 1'000, {"notify_entry_31@19000:"}},
    };
    // Key 47 at 0: the daily reminder's repeats after 1, 2, 3, 5 and 7 days, aged by the 1,000 s elapsed.
    const std::vector<std::string> dailyRepeats = {"notify_daily@85400:", "notify_daily@171800:", "notify_daily@258200:",
                                                   "notify_daily@431000:", "notify_daily@603800:"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeModel model;
        model.addConfigValue(47, 0); // the daily timer at 0
        auto entry31 = std::make_unique<ProfileEntry>(31);
        entry31->countA = c.timeLeft31;
        auto entry14 = std::make_unique<ProfileEntry>(14);
        entry14->countA = c.timeLeft14;
        model.addProfileEntry(std::move(entry31));
        model.addProfileEntry(std::move(entry14));
        model.addProfileEntry(std::make_unique<ProfileEntry>(15)); // not a timed entry of the reminders
        list_.setStateSource([&model](NotificationGameState& state) {
            state.elapsedSeconds = 1'000;
            readHomeModelTimers(model, state);
            return true;
        });
        list_.build();
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.end(), dailyRepeats.begin(), dailyRepeats.end());
        EXPECT_EQ(described(), expected);
    }
}

// The home entries' two timers become reminders of their kind's rows, aged by the seconds since the home
// data came, for the entries the filter of the current run, the lock test and the group let through.
TEST_F(LocalNotificationsTest, TheEntriesTimersGiveTheRemindersOfTheirKinds) {
    loadRows("Name,Int1,Texts,Flag1,Flag2,Flag3,Int2,Int3,Int4\n"
             "String,Int,String,Boolean,Boolean,Boolean,Int,Int,Int\n"
             "notify_group_entry,,group,,,,,,\n"
             "notify_paired_a,,paired a,,,,,,\n"
             "notify_paired_b,,paired b,,,,,,\n"
             "notify_duo_entry,,duo,,,,,,\n");
    struct Case {
        const char* name;
        int32_t kind;
        int32_t first;
        int32_t second;
        std::vector<std::pair<int32_t, int32_t>> config;
        bool locked;
        bool inGroup;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"paired event, both timers", 14, 5'000, 90'000, {}, false, false,
         {"notify_paired_a@4000:", "notify_paired_b@89000:"}},
        {"paired event, first ran out", 14, 900, 90'000, {}, false, false, {"notify_paired_b@89000:"}},
        {"paired event switched off", 14, 5'000, 90'000, {{73, 1}}, false, false, {}},
        {"a locked kind", 14, 5'000, 90'000, {}, true, false, {}},
        {"group entry outside a group", 16, 5'000, 0, {{10046, 1}}, false, false, {}},
        {"group entry in a group", 16, 5'000, 0, {{10046, 1}}, false, true, {"notify_group_entry@4000:"}},
        {"group entries switched off", 16, 5'000, 0, {}, false, true, {}},
        {"duo entry switched on", 9, 5'000, 0, {{35, 0}}, false, false, {"notify_duo_entry@4000:"}},
        {"duo entry off by default", 9, 5'000, 0, {}, false, false, {}},
        {"an entry without a row has no texts", 12, 5'000, 9'000, {}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeModel model;
        for (const auto& [id, value] : c.config) {
            model.configValues.push_back({id, value});
        }
        auto entry = std::make_unique<ProfileEntry>(c.kind);
        entry->countA = c.first;
        entry->countB = c.second;
        const ProfileEntry* held = entry.get();
        model.addProfileEntry(std::move(entry));
        list_.setStateSource([&](NotificationGameState& state) {
            state.model = &model;
            state.currentEntries = {held};
            state.kindLocked = [&c](int32_t kind) { return c.locked && kind == c.kind; };
            state.inGroup = c.inGroup;
            state.entryElapsedSeconds = 1'000;
            return true;
        });
        list_.build();
        EXPECT_EQ(described(), c.expected);
        for (const LocalNotificationEntry& e : list_.entries()) {
            EXPECT_STREQ(e.key.c_str(), ("entry_" + std::to_string(c.kind)).c_str());
        }
        if (c.expected.size() == 1) {
            // The key goes with the scheduled notification as its id.
            list_.scheduleAll();
            ASSERT_EQ(center_.pending().size(), 1u);
            EXPECT_STREQ(center_.pending()[0].userId.c_str(), ("entry_" + std::to_string(c.kind)).c_str());
        }
    }
}

TEST_F(LocalNotificationsTest, TestModesShowEveryRowOrFireEveryFiveSeconds) {
    // Mode 2: one reminder per text of every row (close ones merge as always: a tie keeps the first text),
    // the refill row showing the player's value, the mode and feature rows the names of their rows, any
    // other row the stored text; then fire times 10, 15, 20 s ...
    loadRows("Name,Int1,Texts,Flag1,Flag2,Flag3,Int2,Int3,Int4\n"
             "String,Int,String,Boolean,Boolean,Boolean,Int,Int,Int\n"
             "three,,first,,,,,,\n,,second,,,,,,\n,,third,,,,,,\n"
             "notify_refill,60,full <value>,,,,,,\n"
             "late,120,late {value},,,,,,\n"
             "notify_mode,180,play {value},,,,,,\n"
             "notify_feature,240,open <value>,,,,,,\n");
    list_.testMode = 2;
    state_.refillValueText = 40;
    state_.modeNameText = String("Duel");
    state_.featureNameText = String("Shop");
    state_.timers = {reminderTimer("late", 50'000)}; // timers are not read in this mode
    list_.build();
    std::vector<std::string> texts;
    for (const LocalNotificationEntry& e : list_.entries()) {
        texts.push_back(std::string(e.text.c_str()) + "@" + std::to_string(e.fireSeconds));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first@10", "full 40@15", "late " + std::string(
                                                   LocalNotificationList::kTestParameter) + "@20",
                                               "play Duel@25", "open Shop@30"}));

    list_.testMode = 0;
    state_ = NotificationGameState();
    state_.timers = {reminderTimer("late", 90'000), reminderTimer("three", 9'000)};
    list_.build();
    texts.clear();
    for (const LocalNotificationEntry& e : list_.entries()) {
        texts.push_back(std::string(e.text.c_str()) + "@" + std::to_string(e.fireSeconds));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first@10", "late @15"}));
}

TEST_F(LocalNotificationsTest, SchedulingReplacesEverythingScheduledBeforeAndDropsWhatIsDue) {
    scheduleNotificationIn(String("left over"), 50, String());
    state_.timers = {reminderTimer("p5", 0), reminderTimer("hi", 7200, "", 0)};
    list_.baseTime = 0.0f;
    list_.scheduleAll();
    EXPECT_EQ(center_.cancelAllCount(), 1);
    ASSERT_EQ(center_.pending().size(), 2u); // "hi" and "always"; the timer at 0 is out, the left-over gone
    const PendingNotification& first = center_.pending()[0];
    EXPECT_EQ(std::string(first.body.c_str()), "hi");
    EXPECT_EQ(first.delaySeconds, 7200);
    EXPECT_EQ(first.fireDate, 1'007'200);
    EXPECT_FALSE(first.followsTimeZone);
    EXPECT_EQ(std::string(first.sound.c_str()), kDefaultNotificationSound);
    EXPECT_EQ(first.badge, 1);
    EXPECT_EQ(center_.pending()[1].badge, 1); // one badge whatever is pending

    // Without a home the list stays as it was and is scheduled again.
    haveState_ = false;
    list_.scheduleAll();
    EXPECT_EQ(center_.cancelAllCount(), 2);
    EXPECT_EQ(center_.pending().size(), 2u);

    // A reminder already due is dropped, not shown at once.
    list_.baseTime = 7199.5f;
    list_.scheduleAll();
    ASSERT_EQ(center_.pending().size(), 1u);
    EXPECT_EQ(std::string(center_.pending()[0].body.c_str()), "always");
    EXPECT_EQ(center_.pending()[0].delaySeconds, 592800);
}

TEST_F(LocalNotificationsTest, SingleNotificationsAtATimeOrAfterADelayAndTheirCancel) {
    auto at = scheduleNotificationAt(String("chest"), String("open it"), 2'000'000, String("bell.caf"));
    auto in = scheduleNotificationIn(String("later"), 30, String());
    ASSERT_EQ(center_.pending().size(), 2u);
    const PendingNotification& absolute = center_.pending()[0];
    EXPECT_EQ(absolute.fireDate, 2'000'000);
    EXPECT_TRUE(absolute.followsTimeZone);
    EXPECT_EQ(std::string(absolute.userId.c_str()), "chest");
    EXPECT_EQ(std::string(absolute.sound.c_str()), "bell.caf");
    EXPECT_EQ(center_.pending()[1].fireDate, 1'000'030);
    EXPECT_EQ(center_.pending()[1].userId.length(), 0);
    cancelLocalNotification(at.get());
    cancelLocalNotification(nullptr);
    ASSERT_EQ(center_.pending().size(), 1u);
    EXPECT_EQ(center_.pending()[0].serial, in->serial());
    in.reset(); // releasing the handle leaves the notification scheduled
    EXPECT_EQ(center_.pending().size(), 1u);
}

TEST_F(LocalNotificationsTest, GoingToTheBackgroundSchedulesAndComingBackClearsTheBadge) {
    {
        GameInstance game;
        LocalNotificationList* reminders = LocalNotificationList::instance();
        ASSERT_NE(reminders, nullptr);
        reminders->setStateSource([](NotificationGameState& state) {
            state = NotificationGameState();
            state.timers = {reminderTimer("hi", 900)};
            return true;
        });
        game.setPaused(true);
        // Scheduled afresh twice, before the kept values and after the pause time: the second set replaces
        // the first, so the reminders stand once.
        EXPECT_EQ(center_.cancelAllCount(), 2);
        ASSERT_EQ(center_.pending().size(), 2u);
        EXPECT_EQ(center_.pending()[0].delaySeconds, 900);
        EXPECT_EQ(center_.badgeNumber(), 0);
        center_.setBadgeNumber(1); // a reminder was shown meanwhile
        game.setPaused(false);
        EXPECT_EQ(center_.badgeNumber(), 0);
    }
    EXPECT_EQ(LocalNotificationList::instance(), nullptr); // gone with the game instance
}

TEST_F(LocalNotificationsTest, TheBadgeNumberIgnoresNegativeCounts) {
    struct Case {
        int count;
        int badge;
    };
    for (const Case& c : {Case{3, 3}, Case{-1, 3}, Case{0, 0}}) {
        setApplicationBadgeNumber(c.count);
        EXPECT_EQ(center_.badgeNumber(), c.badge) << c.count;
    }
}

TEST_F(LocalNotificationsTest, NotificationsAreAllowedWhenAuthorisedOrProvisional) {
    const bool expected[] = {false, false, true, true, false};
    for (int status = 0; status < 5; ++status) {
        center_.setAuthorizationStatus(status);
        EXPECT_EQ(areNotificationsAllowed().get(), expected[status]) << "status " << status;
    }
}

// A service that answers twice, or drops the question without answering: the future still gets one
// value and nothing throws on the service's side.
class UnreliableSettingsCenter final : public ILocalNotificationCenter {
public:
    int answers = 0; // how often the completion is called (0: it is dropped)
    uint64_t schedule(const PendingNotification& /*notification*/) override { return 1; }
    void cancel(uint64_t /*serial*/) override {}
    void cancelAll() override {}
    void requestAuthorizationStatus(std::function<void(int status)> completion) override {
        for (int i = 0; i < answers; ++i) {
            completion(i == 0 ? 2 : 1);
        }
    }
    int64_t now() const override { return 1; }
    void setBadgeNumber(int /*count*/) override {}
};

TEST_F(LocalNotificationsTest, TheSettingsFutureHasOneValueWhateverTheServiceDoes) {
    UnreliableSettingsCenter center;
    setLocalNotificationCenter(&center);
    const struct {
        int answers;
        bool allowed;
    } cases[] = {{2, true}, {3, true}, {0, false}};
    for (const auto& c : cases) {
        center.answers = c.answers;
        std::future<bool> allowed;
        EXPECT_NO_THROW(allowed = areNotificationsAllowed()) << c.answers;
        ASSERT_EQ(allowed.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.answers;
        EXPECT_EQ(allowed.get(), c.allowed) << c.answers;
    }
    setLocalNotificationCenter(&center_);
}

} // namespace
} // namespace ql
