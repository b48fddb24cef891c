// The home screen's counters and timers: the counter badges and the side menu's sum, the level bar with
// its event timer and highlight, the pending reward flights and their targets.
#include "screens/home/HomeLayoutScreen.h"

#include <algorithm>
#include <cmath>

#include "app/BattleStartState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShortcuts.h"
#include "app/QLIDManager.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "core/Time.h"
#include "data/rows/Table01Data.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "net/MessageManager.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeSupport.h"
#include "screens/home/HomeTexts.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Copies numbers from the running home, its model and the account into badges, a level bar and a
// timer label, and sends pending rewards flying one at a time. The badges, the bar and the label
// each compare their new values with those last shown, so repeated refreshes do little work while
// nothing changes. Refreshing the level bar also refreshes the timer label, whose text depends on
// elapsed time. The flights are paced by flightDelay_, which lasts from one call to the next, and
// are read from stored settings values that are removed once handed to the popup manager.
constexpr int32_t kLevelMaximumValue = 10013;
constexpr int32_t kEventTimerConfigValue = 10014;
// Both keys are read from the model in refreshLevelBar, where a value of exactly 1 turns the
// highlight on; B decides the text when both are 1.
constexpr int32_t kLevelHighlightValueA = 14;
constexpr int32_t kLevelHighlightValueB = 31;
constexpr int32_t kProgressBarOptions = progress_bar::kShowNow;
constexpr float kFlightDelayMany = 1.8f;
constexpr float kFlightDelayOne = 2.0f;
// The language (its row's name) whose level highlight text is set this much smaller.
constexpr const char kSmallHighlightLanguage[] = "DE";
constexpr int kSmallHighlightStep = 2;

// Passes a null clip through as null, so that lookups can be nested, as the entry panel's flight
// source does, with no check between the levels.
MovieClip* levelChildClip(MovieClip* clip, const char* name) {
    return clip != nullptr ? clip->findMovieClip(name) : nullptr;
}

// Counts whole seconds, rounded down: 2999 ms gives 2. A tick value of 0 means no time was
// recorded and gives 0 rather than the time since the clock's own start.
int64_t secondsSinceTicks(int64_t ticks) {
    if (ticks == 0) {
        return 0;
    }
    return static_cast<int64_t>(std::floor(elapsedMilliseconds(ticks, getTimeTicks()) / 1000.0));
}

} // namespace

// The order of the badges matters: the first three add to total and anyShown through
// refreshCounterBadge, and the side menu's badge comes last because it shows their result. Without
// a running home the first two count 0, and without an account so does the third.
void HomeLayoutScreen::refreshCounters() {
    ++hookCalls_[static_cast<size_t>(kCountersHook)];
    const HomeMode* home = runningHomeMode();
    int32_t total = 0;
    bool anyShown = false;
    // A badge is set only when what it shows changed; the sum and the any-shown flag grow either way.
    auto badge = [this, &total, &anyShown](size_t index, int role, int32_t count, bool showZero, bool highlight) {
        Button* button = findRoleButton(role);
        MovieClip* clip = button != nullptr ? button->getOwnerClip() : nullptr;
        // The clip is compared along with the numbers, so a button that now has a different clip
        // gets its badge set even when its count is the same.
        const bool unchanged = countersShown_[index].same(clip, count, showZero, highlight);
        refreshCounterBadge(unchanged ? nullptr : clip, count, showZero, highlight, &total, &anyShown);
    };
    // Counter 1: the claimable context entries and the count the model keeps beside its lists.
    const HomeModel* model = currentHomeModel();
    const int32_t extra = model != nullptr ? model->extraCount() : 0;
    badge(0, kHomeCounterButton1, home != nullptr ? countClaimableContextEntries(home->logic()) + extra : 0, true, false);
    const HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    badge(1, kHomeCounterButton2, holder != nullptr ? holder->secondCounterCount : 0, true, false);
    const QLIDManager* account = getQLIDManager();
    badge(2, kHomeAccountButton, account != nullptr ? account->badgeCount : 0,
          account != nullptr && account->badgeImportant, true);
    // While the side menu is open its own button passes 0 instead of the sum. With counts of 2, 0
    // and 3 added up, the closed menu passes 5.
    const int32_t combined = sideMenuOpen_ ? 0 : total;
    const bool shown = anyShown;
    badge(3, kHomeSideMenuButton, combined, shown, true);
}

void HomeLayoutScreen::setLayoutPartsVisible(bool visible) {
    for (const auto& layoutPart : parts_) {
        if (layoutPart != nullptr) {
            layoutPart->setVisible(visible);
        }
    }
}

MovieClip* HomeLayoutScreen::levelClip() const {
    Button* button = findRoleButton(kHomeLevelButton);
    return button != nullptr ? button->getOwnerClip() : nullptr;
}

// Rebuilds the bar, its text and the highlight only if the clip or one of the four values differs
// from the last call. A null clip ends the call before the remembered values are touched, and
// without a model the maximum and both highlight values count as 0.
void HomeLayoutScreen::refreshLevelBar(MovieClip* levelClip) {
    if (levelClip == nullptr) {
        return;
    }
    const HomeModel* model = currentHomeModel();
    const int32_t level = EntryBrowserHome::fromRunningHome().level;
    const int32_t maximum = model != nullptr ? model->getValueOrDefault(kLevelMaximumValue) : 0;
    const int32_t a = model != nullptr ? model->getValueOrDefault(kLevelHighlightValueA) : 0;
    const int32_t b = model != nullptr ? model->getValueOrDefault(kLevelHighlightValueB) : 0;
    if (!levelShown_.same(levelClip, level, maximum, a, b)) {
        MovieClip* bar = levelClip->findMovieClip(homeName(kHomeLevelBar));
        TextField* text = levelClip->findTextField(kLevelTextName);
        if (bar == nullptr && text != nullptr) {
            text->setText(localizedWithValues("home.level.maximum", "Level {0}", {maximum}));
        }
        // The bar only takes its fill: the progress bar (a text-only one without the bar) is made and let go.
        ProgressBar fill(bar, text, level, level, maximum, String("home.level.value"), String(), 0.0f, 0, nullptr,
                         nullptr, kProgressBarOptions, nullptr, String());
        MovieClip* highlight = levelClip->findMovieClip(kLevelHighlightName);
        if (a == 1 || b == 1) {
            // levelHighlighted_ keeps the animation from starting over when, say, only the level
            // changes while the highlight is on. The text is therefore chosen at the moment the
            // highlight starts.
            if (!levelHighlighted_ && highlight != nullptr) {
                highlight->playForwardRange(0, highlight->getFrameCount() - 1);
                highlight->setTextFieldText(kLevelHighlightText,
                                            b == 1 ? localizedTextOr("home.level.highlight_b", "New season")
                                                   : localizedTextOr("home.level.highlight_a", "Level up"));
                // The language whose highlight text runs long takes it two points smaller.
                const Table01Data* language = getCurrentLanguage();
                TextField* label = highlight->findTextField(kLevelHighlightText);
                if (language != nullptr && label != nullptr && language->getName() == String(kSmallHighlightLanguage)) {
                    // Smaller than the layout's own size, however often the highlight comes back.
                    if (levelHighlightFont_ < 0) {
                        // A negative levelHighlightFont_ means the size has not been read yet.
                        // With a layout size of 20 the label gets 18 each time; reading the size
                        // again after the change would give 16 the second time.
                        levelHighlightFont_ = label->getFontSize();
                    }
                    label->setFontSize(levelHighlightFont_ - kSmallHighlightStep);
                }
            }
            levelHighlighted_ = true;
        } else {
            if (highlight != nullptr) {
                highlight->gotoAndStop(0);
            }
            // Clearing the flag lets the animation play again the next time either value becomes
            // 1.
            levelHighlighted_ = false;
        }
    }
    // Stays outside the comparison above because the remaining time runs down even when the level
    // values stand still.
    refreshEventTimerLabel(levelClip);
}

// Shows the seconds left of the ladder's extraC, counted from homeTimestamps[0]. With extraC 3600
// and 600 seconds elapsed, 3000 are left. Without a ladder the result is -1, which hides the
// label; 0 still shows it.
void HomeLayoutScreen::refreshEventTimerLabel(MovieClip* clip) {
    MovieClip* holder = levelChildClip(clip, kEventTimerName);
    TextField* timer = holder != nullptr ? holder->findTextField(kEventTimerText) : nullptr;
    if (timer == nullptr) {
        return;
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const RewardLadder* ladder = context != nullptr ? context->ladder.get() : nullptr;
    const MessageManager* messages = MessageManager::global();
    const int64_t elapsed = secondsSinceTicks(messages != nullptr ? messages->homeTimestamps[0] : 0);
    const int64_t left = ladder != nullptr ? int64_t{ladder->extraC} - elapsed : -1;
    const int32_t value = homeConfigValue(home != nullptr ? &home->logic() : nullptr, kEventTimerConfigValue);
    // Anything below 0 is compared as -1, so a timer that has run out is hidden once and then left
    // alone, although left keeps falling.
    if (eventTimerShown_.same(timer, std::max<int64_t>(left, -1), value, 0)) {
        return;
    }
    timer->setVisible(left >= 0);
    if (left >= 0) {
        String text = localizedTextOr("home.level.event_timer", "x{0} {1}");
        text = text.replace(String("{0}"), String::format("%d", value))
                   .replace(String("{1}"), formatTimeSpan(static_cast<int>(std::min<int64_t>(left, INT32_MAX))));
        timer->setTextFitted(text);
    }
}

Button* HomeLayoutScreen::findKind29TargetButton() const { return memberButtons_[0]; }

Button* HomeLayoutScreen::findHomeFlyTargetButton() const { return findRoleButton(kHomeCurrencyButton); }

// Starts at most one flight per call and expects the time passed since the last call in dt. A
// delay of 1.8 with steps of 1.0 goes to 0.8 and returns, then to -0.2, is set to -1, and the same
// call goes on to look for the next reward. If the settings or the popup manager are missing, the
// rewards stay stored and the next call tries again.
void HomeLayoutScreen::startPendingRewardFlight(float dt) {
    // The delay between two flights: done once its time is below 0.
    if (flightDelay_ >= 0.0f) {
        flightDelay_ -= dt;
        if (flightDelay_ >= 0.0f) {
            return;
        }
        flightDelay_ = -1.0f;
    }
    HomeSettings* settings = homeContextsReady() ? currentLinkedContext() : nullptr;
    PopupManager* popups = PopupManager::findInstance();
    if (settings == nullptr || popups == nullptr) {
        return;
    }
    struct Pending {
        int32_t value;
        int kind;
        DisplayObject* from;
    };
    // Falls back to the button's whole clip when the named child is missing, and gives null only
    // when the button or its clip is missing.
    auto namedChildOf = [this](const char* button, const char* child) -> DisplayObject* {
        Button* found = findButton(button);
        MovieClip* clip = found != nullptr ? found->getOwnerClip() : nullptr;
        DisplayObject* named = clip != nullptr ? clip->getChildByName(child) : nullptr;
        return named != nullptr ? named : clip;
    };
    const ProfileEntry* entry = selectedEntry();
    const int32_t entryKind = entryKindOf(entry);
    DisplayObject* entrySource = nullptr;
    // Entry kinds 20 to 29 fly from the map button; the others use a clip nested in the entry
    // panel, which can be null.
    if (entryKind >= 20 && entryKind <= 29) {
        entrySource = findRoleButton(kHomeMapButton);
    } else {
        MovieClip* panel = findPartChild(homeName(kHomeEntryPanel));
        entrySource = levelChildClip(levelChildClip(panel, kEntryFlightHolder), kEntryFlightSource);
    }
    Button* currency = findRoleButton(kHomeCurrencyButton);
    // The order of the rows is the priority: the first one with a positive amount flies. Each row
    // holds the settings key, the kind given to the flying item and the object it starts from.
    // Moving a row changes which reward goes first.
    const Pending order[] = {
        {4, 8, rewardTarget()},
        {23, 21, this},
        {26, 25, this},
        {3, 6, namedChildOf(homeName(kHomeCounterButton1), kFlightIconName)},
        {8, 14, entrySource},
        {10, 15, this},
        {14, 1, namedChildOf(homeName(kHomeLevelButton), kFlightIconName)},
        {27, 29, namedChildOf(homeName(kHomeCounterButton3), kFlightIconName)},
        {20, 2, currency != nullptr ? static_cast<DisplayObject*>(currency->getOwnerClip()) : nullptr},
    };
    int pendingCount = 0;
    for (const Pending& p : order) {
        if (settings->getConfigValue(p.value, 0) > 0) {
            ++pendingCount;
        }
    }
    if (pendingCount < 1) {
        return;
    }
    for (const Pending& p : order) {
        const int32_t amount = settings->getConfigValue(p.value, 0);
        if (amount > 0) {
            popups->addFlyingItem(p.from, p.kind, amount);
            // Removing the value is what marks the reward as shown; left in place, it would fly
            // again after the delay.
            settings->removeConfigValue(p.value);
            break;
        }
    }
    // pendingCount was taken before the removal, so 1 means the flight just started was the last.
    // If keys 23 and 8 are both pending, key 23 flies first and sets 1.8, then key 8 flies and
    // sets 2.0.
    flightDelay_ = pendingCount > 1 ? kFlightDelayMany : kFlightDelayOne;
}

} // namespace ql
