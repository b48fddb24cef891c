// The reward step strip's items, its build and the claim of a step.
#include "screens/home/RewardStepStrip.h"

#include <algorithm>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomePopupActions.h"
#include "app/HomeShortcuts.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "data/RewardEntry.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/RewardLists.h"
#include "scene3d/ModelHolder.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The one set of makers, built on first use; the setter and the claim both work on it through this
// reference.
RewardStepPopups& stepPopups() {
    static RewardStepPopups popups;
    return popups;
}

// Writes home even when it returns null, so a caller may hold a home without a ladder and has to
// test the ladder itself.
const RewardLadder* runningLadder(HomeMode*& home) {
    home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->ladder.get() : nullptr;
}

} // namespace

// On false the clock keeps whatever it held, which is why refresh writes its own values for the
// case without a ladder.
bool readRewardStepClock(RewardStepClock& clock) {
    HomeMode* home = nullptr;
    const RewardLadder* ladder = runningLadder(home);
    if (ladder == nullptr) {
        return false;
    }
    clock.currentStep = ladder->currentStep();
    clock.claimedCount = ladder->claimedCount();
    clock.currentEndTime = ladder->extraC;
    clock.nextUnlockTime = ladder->extraB;
    clock.now = HomeLayoutScreen::timedRewardElapsed();
    return true;
}

// clip_ is declared before ownedClip_, so the raw pointer is read before the move empties the
// argument; with the members swapped it would be null.
RewardStepItem::RewardStepItem(int32_t step, std::unique_ptr<MovieClip> clip)
    : step_(step), clip_(clip.get()), ownedClip_(std::move(clip)) {}

// A null reward gives step 0.
RewardStepItem::RewardStepItem(const RewardLadderTier* reward, const RewardLadderTier* partner, int32_t selectedStep,
                               int32_t flag, std::unique_ptr<MovieClip> clip)
    : RewardStepItem(reward != nullptr ? reward->value : 0, std::move(clip)) {
    reward_ = reward;
    partner_ = partner;
    selectedStep_ = selectedStep;
    flag_ = flag;
}

RewardStepItem::~RewardStepItem() = default;

void RewardStepItem::attachButton(GameButton* button) {
    button_ = button;
    if (button_ != nullptr) {
        RewardStepClock clock;
        const bool known = readRewardStepClock(clock);
        // A press is wanted while the current step is unclaimed: with current step 3, item 3
        // pulses at a claimed count of 2 but not at 3. The pulse is set on attaching; refresh
        // leaves it alone.
        button_->setPulse(known && step_ == clock.currentStep && clock.claimedCount < step_);
    }
    refresh();
}

void RewardStepItem::refresh() {
    RewardStepClock clock;
    // INT32_MIN as the current step is the mark refreshWith reads as "no ladder".
    if (!readRewardStepClock(clock)) {
        // Nothing to claim without a ladder.
        clock.currentStep = INT32_MIN;
        clock.claimedCount = INT32_MIN;
    }
    refreshWith(clock);
}

void RewardStepItem::refreshWith(const RewardStepClock& clock) {
    // Widened to 64 bits so that current + 1 cannot overflow.
    const int64_t step = step_;
    const int64_t current = clock.currentStep;
    bool interactive = false;
    const char* label = reward_steps::kLockedLabel;
    if (clock.currentStep == INT32_MIN) {
        state_ = State::kLocked;
        // With current step 3 and 2 claimed, step 2 is done, 3 current, 4 next with its timer
        // hidden, and 5 locked. Once 3 are claimed, step 3 is done too and step 4 shows its wait.
        showTimer(nullptr, 0, false);
    } else if (step < current || (step == current && clock.claimedCount >= clock.currentStep)) {
        state_ = State::kDone;
        label = reward_steps::kDoneLabel;
        showTimer(nullptr, 0, false);
    } else if (step == current) {
        state_ = State::kCurrent;
        interactive = true;
        label = reward_steps::kCurrentLabel;
        showTimer(reward_steps::kEndsInKey, clock.currentEndTime - clock.now, true);
    } else if (step == current + 1) {
        state_ = State::kNext;
        label = reward_steps::kNextLabel;
        showTimer(reward_steps::kOpensInKey, clock.nextUnlockTime - clock.now, clock.claimedCount >= clock.currentStep);
    } else {
        state_ = State::kLocked;
        showTimer(nullptr, 0, false);
    }
    if (button_ != nullptr) {
        button_->setInteractive(interactive);
    }
    // clip_ stays usable after takeClip because the button then holds the same clip.
    if (clip_ != nullptr) {
        clip_->gotoAndStopAtLabel(label);
    }
}

void RewardStepItem::showTimer(const char* key, int64_t seconds, bool shown) {
    if (clip_ == nullptr) {
        return;
    }
    MovieClip* part = clip_->findMovieClip(reward_steps::kTimerPart);
    TextField* text = (part != nullptr ? part : clip_)->findTextField(reward_steps::kTimerText);
    // Hiding the child clip hides the text inside it; without that child only the text field is
    // switched, not the whole item clip.
    if (part != nullptr) {
        part->setVisible(shown);
    } else if (text != nullptr) {
        text->setVisible(shown);
    }
    if (!shown || key == nullptr || text == nullptr) {
        return;
    }
    // Clamped before narrowing: a time already passed, such as -5, shows as 0, and a huge one
    // stops at INT32_MAX.
    const int left = static_cast<int>(std::clamp<int64_t>(seconds, 0, INT32_MAX));
    // Compares addresses, not characters, so callers must pass the reward_steps constant itself
    // and not a copy of its text.
    String shownText = localizedTextOr(key, key == reward_steps::kEndsInKey ? "Ends in {0}" : "Opens in {0}");
    text->setText(shownText.replace(String("{0}"), formatTimeSpan(left)));
}

void RewardStepItem::update(float dt) {
    // Starts at 0, so the first update with a positive dt refreshes at once; after that the wait
    // restarts from a full half second.
    refreshTimer_ -= dt;
    if (refreshTimer_ < 0.0f) {
        refresh();
        refreshTimer_ = reward_steps::kRefreshSeconds;
    }
    const float alpha = clip_ != nullptr ? clip_->getAlpha() : 1.0f;
    for (ModelHolder* holder : holders_) {
        if (holder == nullptr) {
            continue;
        }
        // Saved and put back around the holder's update, so a change that update makes to the
        // transform does not last.
        const Matrix4 kept = holder->localTransform;
        for (const auto& view : holder->views) {
            if (view != nullptr) {
                view->colour.setAlpha(alpha);
            }
        }
        holder->update(dt);
        holder->localTransform = kept;
    }
}

// Moves the clips out of the items and appends to the button list without clearing it, so a second
// call on the same items would add buttons without clips.
void RewardStepStrip::build(RewardStepOwner& owner) {
    MovieClip* container = owner.stepContainer();
    if (container == nullptr) {
        return;
    }
    for (const std::unique_ptr<RewardStepItem>& item : owner.stepItems()) {
        if (item == nullptr) {
            continue;
        }
        auto button = std::make_unique<GameButton>();
        GameButton* made = button.get();
        if (std::unique_ptr<MovieClip> clip = item->takeClip()) {
            made->attachClip(std::move(clip));
        }
        made->setListener(nullptr);
        // Captured by value, so the click handler does not depend on the item still existing.
        const int32_t step = item->step();
        made->setOnClick([step] { claimRewardStep(step); });
        // Comes after the clip has moved into the button; the refresh inside still reaches it
        // through the item's raw pointer.
        item->attachButton(made);
        container->addChild(made);
        // The container got only a raw pointer, so this list has to keep the button alive while it
        // is shown. Growth of the list does not move the button itself.
        owner.stepButtons().push_back(std::move(button));
    }
}

void setRewardStepPopups(RewardStepPopups popups) { stepPopups() = std::move(popups); }

RewardStepClaim claimRewardStep(int32_t step) {
    HomeMode* home = nullptr;
    const RewardLadder* ladder = runningLadder(home);
    if (home == nullptr || ladder == nullptr) {
        return RewardStepClaim::kNone;
    }
    // The rewards come from the ladder's current step, whatever number was passed; step itself
    // only goes into the command or the step popup.
    const RewardLadderTier* record = ladder->getAt(ladder->currentStep());
    std::vector<const RewardEntry*> rewards;
    if (record != nullptr) {
        for (const auto& slot : record->slots) {
            // Empty slots are skipped, so the cases below count real rewards: three slots with one
            // empty make two.
            if (slot != nullptr && slot->reward != nullptr) {
                rewards.push_back(slot->reward.get());
            }
        }
    }
    auto gives = [home](const RewardEntry* reward) { return rewardEvaluateFor(*reward, home->logic()); };
    PopupManager* popups = PopupManager::findInstance();
    const RewardStepPopups& makers = stepPopups();
    // Two rewards of which neither can be given, no rewards, or three and more all fall through to
    // the step popup.
    if (rewards.size() == 2) {
        if (gives(rewards[0]) || gives(rewards[1])) {
            if (popups != nullptr) {
                std::unique_ptr<Popup> choice = makers.makeChoicePopup ? makers.makeChoicePopup() : makeCombinedChoicePopup(home);
                if (choice != nullptr) {
                    popups->showPopup(std::move(choice));
                }
            }
            // Names the path taken: it is returned even when there is no popup manager or the
            // maker answered null.
            return RewardStepClaim::kChoicePopup;
        }
    } else if (rewards.size() == 1 && gives(rewards[0])) {
        auto command = std::make_unique<SelectCombinedEntryCommand>();
        command->setInt(0, step);
        command->setInt(1, 0);
        command->setBool(2, false);
        home->addCommand(std::move(command));
        return RewardStepClaim::kCommand;
    }
    if (popups != nullptr) {
        std::unique_ptr<Popup> shown = makers.makeStepPopup ? makers.makeStepPopup(step) : makeCombinedEntryPopup(step, home);
        if (shown != nullptr) {
            popups->showPopup(std::move(shown), true, true, true);
        }
    }
    return RewardStepClaim::kStepPopup;
}

} // namespace ql
