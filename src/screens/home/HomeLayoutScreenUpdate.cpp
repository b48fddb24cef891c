// The home screen's per-frame rules over the popups, the stage and the room: whether the screen shows,
// which buttons stand and which are dimmed, the toggle's mode, the connection quality, the pending reward
// flights and the half-second timers.
#include "screens/home/HomeLayoutScreen.h"

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "net/MessageManager.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/home/HomeBadges.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/CheckButton.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr int kSecondFlyingKind = 14;
constexpr int kRewardFlyingKind = 12;
constexpr float kHalfSecond = 0.5f;
// The toggle's modes: the room option of configuration value 21 (an unshared room), the shared room's
// open flag.
constexpr int32_t kToggleOptionConfigId = 21;
// Both key tables are indexed by mode - 1, so the first entry belongs to mode 1 (the room option)
// and the second to mode 2 (the open flag). Mode 0 has no entry and must not reach them.
constexpr const char* kToggleOnKeys[2] = {"home.toggle_option_on", "home.toggle_open_on"};
constexpr const char* kToggleLabelKeys[2] = {"home.toggle_option", "home.toggle_open"};
constexpr const char kToggleShownLabel[] = "shown";

bool isGroupEntry(int32_t id) { return id == 16 || id == 17; }

void showIf(DisplayObject* object, bool shown) {
    if (object != nullptr) {
        object->setVisible(shown);
    }
}

} // namespace

// Walks the whole popup stack, not just its top, so a modal popup buried under a plain one still
// blocks. With check set, a modal popup counts only while it is open or idle; without it, each
// modal popup counts, whatever its state. No manager means nothing blocks.
bool HomeLayoutScreen::isAnyPopupBlocking(bool check) {
    const PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    for (int i = 0; i < popups->getPopupCount(); ++i) {
        const Popup* popup = popups->getPopupAt(i);
        if (popup != nullptr && popup->isModal() && (!check || popup->isOpenOrIdle())) {
            return true;
        }
    }
    return false;
}

bool HomeLayoutScreen::isHomeStageOpen() const {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
    // A running hint step opens the stage on its own, even with no settings to read; otherwise a
    // non-zero total score is needed.
    return getHintStep() != 0 || (progress != nullptr && progress->headValues[HomeSettings::kScoreTotal] != 0);
}

HomeLayoutScreen::TopAnswers HomeLayoutScreen::topPopupAnswers() const {
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    const int playerStage = stage();
    // The top popup is asked only above stage 1. At stage 1 the answers are {true, false, false}
    // whatever lies on top; from stage 2 on with no popup, all three are true.
    if (top == nullptr || playerStage <= 1) {
        return {true, playerStage > 1, playerStage > 1};
    }
    return {top->homeShowsMenu(), top->homeShowsBadges(), top->homeShowsGroupArea()};
}

void HomeLayoutScreen::updateScreenShown() {
    const HomeMode* home = runningHomeMode();
    const HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    // Without a holder the popups alone decide. flySecondPendingAmount reads shown_, so a stale
    // value here would hold back or release its flight at the wrong moment.
    shown_ = !isAnyPopupBlocking(true) && (holder == nullptr || holder->screenFlags[1] != 0);
}

void HomeLayoutScreen::updateStageButtons(const TopAnswers& answers, bool locked, int32_t entryId) {
    const bool open = isHomeStageOpen();
    // At stage 1 and below, part 5 is left alone rather than hidden, so it keeps the visibility it
    // already has.
    if (stage() > 1) {
        showIf(part(5), open);
    }
    const bool group = isGroupEntry(entryId);
    // The team refresh decides whether the room button may stand; a popup on top can still hide it.
    showIf(findRoleButton(kHomeRoomButton), answers.groupArea && !group && roomButton1Allowed_);
    // The two room buttons exclude each other through group: entry 16 can show only this one,
    // entry 3 only the one above.
    showIf(findRoleButton(kHomeGroupModeRoomButton), answers.groupArea && group);
    for (DisplayObject* object : {static_cast<DisplayObject*>(sideMenuButton_), static_cast<DisplayObject*>(sideMenu_)}) {
        showIf(object, answers.menu);
    }
    // Until the side menu is ready, the buttons below keep both their visibility and their
    // dimming.
    if (!isSideMenuReady()) {
        return;
    }
    const HomeMode* home = runningHomeMode();
    // Dimming follows locked alone and is set on hidden buttons too, so a button that appears
    // later already has the right look.
    auto stand = [locked](Button* button, bool visible) {
        if (button != nullptr) {
            button->setVisible(visible);
            button->setDimmed(locked, true);
        }
    };
    stand(findRoleButton(kHomeWebPageButton),
          open && isWebPageOffered(currentHomeModel(), home != nullptr ? &home->logic() : nullptr));
    stand(findRoleButton(kHomeButton5), open && !group);
    stand(findRoleButton(kHomeSocialGroupButton), open);
    stand(findRoleButton(kHomeSocialTeamButton), open);
    // The group flow's button: only with a group, and not while a room view stands on the home.
    stand(findRoleButton(kHomeGroupActionButton),
          open && GroupState::getInstance().hasLiveObject() && roomView_ == nullptr);
}

// Picks the mode afresh on each call: 0 hides the toggle, 1 shows the room option, 2 shows the
// shared room's open flag. For entry 16 in a shared room, a leader with free places gets mode 2,
// while a full room or a plain member gets 0; the same entry without a shared room gets mode 1.
void HomeLayoutScreen::updateToggleMode(float dt, int32_t entryId) {
    const HomeUiContext* context = HomeUiContext::findInstance();
    const TeamRoom* room = HomeLayoutScreen::heldRoom();
    const HomeMode* home = runningHomeMode();
    const TeamRoom::Member* own = home != nullptr ? findOwnRoomMember(room, home->playerId()) : nullptr;
    const bool leads = own != nullptr && own->isLeader;
    int mode = 0;
    if (isGroupEntry(entryId)) {
        if (context != nullptr && context->isRoomShared()) {
            const bool freePlaces = room != nullptr && !room->isFull();
            mode = freePlaces && leads ? 2 : 0;
        } else {
            mode = 1;
        }
    }
    // Read before setVisible below overwrites it: both the notice and the appearing animation need
    // to know whether the toggle was visible before this call.
    const bool wasShown = toggleArea_ != nullptr && toggleArea_->isVisible();
    const bool shown = mode == 1 || mode == 2;
    if (toggleArea_ != nullptr) {
        toggleArea_->setVisible(shown);
        toggleArea_->setInteractive(shown);
    }
    if (shown && toggle_ != nullptr) {
        const bool on = mode == 1 ? homeConfigValue(home != nullptr ? &home->logic() : nullptr, kToggleOptionConfigId) != 0
                                  : context != nullptr && context->roomFlagD();
        // The check button's state 1 stands for on and state 2 for off.
        const int state = on ? 1 : 2;
        const int before = toggle_->getCurrentState();
        // The notice is for a change from off to on in a toggle that was already visible in the
        // same mode. A toggle that has just appeared, or has moved from mode 1 to 2, takes its
        // state silently.
        if (before == 2 && state == 1 && wasShown && mode == toggleMode_ && (mode == 1 || leads)) {
            PopupManager* popups = PopupManager::findInstance();
            // With a popup on top the notice is dropped, not postponed, because the state is still
            // set below and the next call no longer finds a change.
            if (popups != nullptr && popups->getTopPopup() == nullptr) {
                popups->showFloatingTextCentred(localizedTextOr(kToggleOnKeys[mode - 1], "On"));
            }
        }
        if (before != state) {
            toggle_->setState(state);
        }
    }
    // The animation plays when the toggle appears or changes mode, but the label is set only on a
    // mode change. Hiding stores mode 0, so a toggle that comes back also gets its label again.
    if (shown && toggleArea_ != nullptr && (mode != toggleMode_ || !wasShown)) {
        if (mode != toggleMode_ && toggle_ != nullptr) {
            toggle_->setLabel(localizedTextOr(kToggleLabelKeys[mode - 1], ""));
        }
        toggleArea_->playLabelRange(kToggleHiddenLabel, kToggleShownLabel, false);
    }
    // Stored last, since the comparisons above need the mode of the previous call.
    toggleMode_ = mode;
    if (toggle_ != nullptr) {
        toggle_->update(dt);
    }
}

void HomeLayoutScreen::updateConnectionQuality() {
    const MessageManager* messages = MessageManager::global();
    // Without a message manager the latency passed is -1.
    const int32_t bars = connectionQualityBars(messages != nullptr ? messages->slowestProbeLatencyMs() : -1);
    MovieClip* clip = findPartChild(homeName(kHomeConnectionQualityClip));
    // The bar count doubles as the clip's frame index, so a negative result leaves the clip on its
    // current frame; qualityBars_ still records it.
    if (bars >= 0 && clip != nullptr) {
        clip->gotoAndStop(bars);
    }
    qualityBars_ = bars;
}

// There is room for one reward: a second call before flyPendingReward has run replaces the first
// instead of adding to it.
void HomeLayoutScreen::setPendingReward(int32_t entryId, int32_t amount) {
    pendingRewardEntry_ = entryId;
    pendingRewardAmount_ = amount;
}

void HomeLayoutScreen::flySecondPendingAmount() {
    PopupManager* popups = PopupManager::findInstance();
    // The amount waits until the screen is shown and no popup is on top, and is cleared only once
    // it has been handed over.
    if (pendingSecondAmount_ > 0 && shown_ && popups != nullptr && popups->getTopPopup() == nullptr) {
        popups->addFlyingItem(findRoleButton(kHomeEntrySelectorButton), kSecondFlyingKind, pendingSecondAmount_);
        pendingSecondAmount_ = 0;
    }
}

void HomeLayoutScreen::flyPendingReward() {
    // Entry -1 marks an empty slot, and an amount of zero or less counts as nothing to fly.
    if (pendingRewardEntry_ == -1 || pendingRewardAmount_ <= 0) {
        return;
    }
    PopupManager* popups = PopupManager::findInstance();
    Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    if (top != nullptr && top->getKind() == kEntryListKind) {
        // The entry list on top flies the reward from its card of the entry.
        if (auto* list = queryPopupInterface<EntryBrowserPopup>(top)) {
            list->flyRewardFromEntryOfKind(pendingRewardEntry_, pendingRewardAmount_);
        }
    } else if (top == nullptr && popups != nullptr) {
        const ProfileEntry* entry = selectedEntry();
        // The flight starts at the entry selector, so it fits only while that entry is selected.
        // With a reward pending for entry 5 and entry 7 selected, nothing flies.
        if (entry != nullptr && entry->getId() == pendingRewardEntry_) {
            popups->addFlyingItem(findRoleButton(kHomeEntrySelectorButton), kRewardFlyingKind, pendingRewardAmount_);
        }
    }
    refreshSelectedEntry();
    // Cleared whether or not anything flew: unlike the second pending amount, a reward that finds
    // another kind of popup on top is given up, not kept for later.
    pendingRewardEntry_ = -1;
    pendingRewardAmount_ = 0;
}

void HomeLayoutScreen::refreshButtonBadges(bool locked, bool allowed) {
    const HomeMode* home = runningHomeMode();
    const HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    const HomeBadgeCounts counts = holder != nullptr ? holder->badgeCounts : HomeBadgeCounts{};
    Button* counter = findRoleButton(kHomeCounterButton3);
    MovieClip* counterClip = counter != nullptr ? counter->getOwnerClip() : nullptr;
    const int step = getHintStep();
    // The badges are set again only when something they show changed.
    const ButtonBadgesShown shown{counterClip, counts, locked, allowed, step};
    // The clip pointer is part of the comparison, so a button whose clip was replaced gets its
    // badges set again even with equal counts. Whatever else the badges come to depend on has to
    // join this value, or its changes will not show.
    if (buttonBadgesShown_ == shown) {
        return;
    }
    buttonBadgesShown_ = shown;
    auto stopAt = [](MovieClip* clip, const char* label) {
        if (clip != nullptr && clip->getFrameIndexByLabel(label) >= 0) {
            clip->gotoAndStopAtLabel(label);
        }
    };
    // Counter button 3: its new badge, the button at its alert while the first count calls for it.
    if (counterClip != nullptr) {
        MovieClip* badge = counterClip->findMovieClip(kBadgeChildName);
        showNewBadge(badge, counts.counterThreeFirst, counts.counterThreeSecond);
        // The alert follows the counts and the hint step but not locked. A locked screen therefore
        // hides the badge below through allowed, while the button itself can still stand at its
        // alert.
        const bool alert = counts.counterThreeFirst > 0 && counts.counterThreeCheck && hintStepAllowsBadges();
        stopAt(counterClip, alert ? kHomeButtonAlertLabel : kHomeButtonNormalLabel);
        // Runs after showNewBadge so that hiding has the last word.
        if (badge != nullptr && !allowed) {
            badge->setVisible(false);
        }
    }
    // Each row gives a role with its count and its alert count. The web page button has only an
    // alert, the other three only a count.
    const struct {
        HomeRole role;
        int32_t count, alert;
    } plain[] = {{kHomeWebPageButton, 0, counts.moreEntryAlert},
                 {kHomeButton5, counts.buttonFive, 0},
                 {kHomeSocialGroupButton, counts.socialGroup, 0},
                 {kHomeSocialTeamButton, counts.socialTeam, 0}};
    for (const auto& b : plain) {
        setButtonBadge(homeName(b.role), b.count, b.alert, locked);
    }
    // The characters button: while the hints point at it, its badge stands at the alert, shown.
    Button* characters = findRoleButton(kHomeCharactersButton);
    MovieClip* charactersClip = characters != nullptr ? characters->getOwnerClip() : nullptr;
    // In steps 2 and 4 locked is not consulted, so the badge shows even on a locked screen. The
    // alert label and the visibility are set after showCountBadge so that they override what it
    // chose.
    if (step == 4 || step == 2) {
        MovieClip* badge = charactersClip != nullptr ? charactersClip->findMovieClip(kBadgeChildName) : nullptr;
        showCountBadge(badge, counts.characters, counts.charactersAlert);
        if (badge != nullptr) {
            stopAt(badge, kBadgeAlertLabel);
            badge->setVisible(true);
        }
    } else {
        stopAt(charactersClip, kHomeButtonNormalLabel);
        setButtonBadge(homeName(kHomeCharactersButton), counts.characters, counts.charactersAlert, locked);
    }
}

void HomeLayoutScreen::updateHalfSecondTimers(float dt, bool locked) {
    counterTimer_ -= dt;
    if (counterTimer_ <= 0.0f) {
        counterTimer_ = kHalfSecond;
        refreshCounters();
        const bool allowed = !locked && hintStepAllowsBadges();
        refreshButtonBadges(locked, allowed);
        if (Button* connection = findRoleButton(kHomeConnectionButton)) {
            connection->setDimmed(locked, true);
        }
        badgesAllowed_ = allowed;
    }
    entryTimer_ -= dt;
    // Strictly below zero, unlike the counter timer: at exactly zero this one waits for a further
    // frame.
    if (entryTimer_ < 0.0f) {
        entryTimer_ = kHalfSecond;
        refreshEntryTimer();
        refreshLockedButton();
    }
}

} // namespace ql
