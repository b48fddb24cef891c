#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The reward step strip: a row of numbered steps of the home's timed reward (the context's reward ladder,
// home/HomeContext.h) that unlock one after another. Each step is an item with its clip, a game button over
// that clip (made by the strip, owned by the owner's container clip) and the 3D model holders its clip
// shows; a press claims the step. The popup that shows a strip owns its items and the container and calls
// RewardStepStrip::build once and RewardStepItem::update every frame. Main thread only.

namespace ql {

class GameButton;
class ModelHolder;
class MovieClip;
class Popup;
struct RewardLadder;
struct RewardLadderTier;

namespace reward_steps {
// The item clip's labels by its state, and its timer text (a child clip's field or the clip's own).
inline constexpr const char kDoneLabel[] = "done";
inline constexpr const char kCurrentLabel[] = "current";
inline constexpr const char kNextLabel[] = "next";
inline constexpr const char kLockedLabel[] = "locked";
inline constexpr const char kTimerPart[] = "step_timer";
inline constexpr const char kTimerText[] = "step_timer_text";
// The timer texts: the current step's time left, the wait until the next one unlocks ({0}: the time).
inline constexpr const char kEndsInKey[] = "home.reward_steps.ends_in";
inline constexpr const char kOpensInKey[] = "home.reward_steps.opens_in";
inline constexpr float kRefreshSeconds = 0.5f;
} // namespace reward_steps

// The strip's reading of the context's ladder: the current step, the claimed count and the two times (in
// whole seconds since the home data came, as the ladder keeps them), and now on that clock.
struct RewardStepClock {
    int32_t currentStep = 0;
    int32_t claimedCount = 0;
    int64_t currentEndTime = 0;
    int64_t nextUnlockTime = 0;
    int64_t now = 0;
};
// The running home's ladder read at this moment (false without a home, a context or a ladder).
bool readRewardStepClock(RewardStepClock& clock);

class RewardStepItem {
public:
    enum class State { kDone, kCurrent, kNext, kLocked };

    // The item of step `step` over its clip (the button made by the strip takes the clip over).
    RewardStepItem(int32_t step, std::unique_ptr<MovieClip> clip);
    // The item of a tier of the step record (its step is the tier's value): `partner` the tier shown with
    // it (null: none), `selectedStep` which of the record's first two steps is the current one (-1:
    // neither), `flag` the owner's flag for new items.
    RewardStepItem(const RewardLadderTier* reward, const RewardLadderTier* partner, int32_t selectedStep, int32_t flag,
                   std::unique_ptr<MovieClip> clip);
    ~RewardStepItem();
    RewardStepItem(const RewardStepItem&) = delete;
    RewardStepItem& operator=(const RewardStepItem&) = delete;

    int32_t step() const { return step_; }
    const RewardLadderTier* reward() const { return reward_; }
    const RewardLadderTier* partner() const { return partner_; }
    int32_t selectedStep() const { return selectedStep_; }
    int32_t flag() const { return flag_; }
    // The item's clip (held by the item until a button takes it, then by the button).
    MovieClip* getClip() const { return clip_; }
    std::unique_ptr<MovieClip> takeClip() { return std::move(ownedClip_); }
    GameButton* button() const { return button_; }
    // The model holders the item's clip shows (not owned): each follows the clip's alpha.
    std::vector<ModelHolder*>& modelHolders() { return holders_; }
    float refreshTimer() const { return refreshTimer_; }
    State state() const { return state_; }

    // Keeps the button (not owned); it pulses while this is the current step and it is not claimed; then
    // refresh.
    void attachButton(GameButton* button);
    // The state from the running home's ladder (refreshWith; no ladder: locked).
    void refresh();
    // Below the current step (or the current one once claimed): done, not interactive. The current one
    // unclaimed: interactive, its timer with the time left. The next: not interactive, its timer hidden
    // until the current step is claimed, then the wait until it unlocks. Later steps: locked.
    void refreshWith(const RewardStepClock& clock);
    // The timer counts down by dt and refreshes every half second; then each model holder keeps its
    // transform, takes the clip's alpha and advances by dt.
    void update(float dt);

private:
    void showTimer(const char* key, int64_t seconds, bool shown);

    int32_t step_;
    const RewardLadderTier* reward_ = nullptr;
    const RewardLadderTier* partner_ = nullptr;
    int32_t selectedStep_ = -1;
    int32_t flag_ = 0;
    MovieClip* clip_ = nullptr;
    std::unique_ptr<MovieClip> ownedClip_;
    float refreshTimer_ = 0.0f;
    GameButton* button_ = nullptr;
    std::vector<ModelHolder*> holders_;
    State state_ = State::kLocked;
};

// What a strip needs of the popup that shows it: its items in order, the clip the buttons go into and
// the list that keeps the buttons (a sprite never owns its children).
class RewardStepOwner {
public:
    virtual ~RewardStepOwner() = default;
    virtual std::vector<std::unique_ptr<RewardStepItem>>& stepItems() = 0;
    virtual MovieClip* stepContainer() = 0;
    virtual std::vector<std::unique_ptr<GameButton>>& stepButtons() = 0;
};

namespace RewardStepStrip {
// For each item in order: a new game button takes the item's clip, has no listener, claims the item's
// step when pressed (claimRewardStep), is attached to the item and goes into the owner's container. An
// owner without a container gets no buttons.
void build(RewardStepOwner& owner);
} // namespace RewardStepStrip

// The outcome of a claim.
enum class RewardStepClaim { kNone, kChoicePopup, kCommand, kStepPopup };
// The popups a claim opens: the reward choice popup and the step popup of a step number. An empty maker
// stands for the home's own: the ladder overview (kind 132) and the entry popup of the step's tier (kind
// 162, app/HomePopupActions.h). A maker may answer null: nothing opens.
struct RewardStepPopups {
    std::function<std::unique_ptr<Popup>()> makeChoicePopup;
    std::function<std::unique_ptr<Popup>(int32_t step)> makeStepPopup;
};
void setRewardStepPopups(RewardStepPopups popups);
// Claims `step` against the context's record of the current step: with two rewards, either one that the
// home can give opens the choice popup (as it is: not centred, not forced); with one such reward home
// command 550 (step, 0, false) is queued; otherwise the step popup shows forced (centred, over a backing). kNone without a running home or a ladder.
RewardStepClaim claimRewardStep(int32_t step);

} // namespace ql
