#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A section of the battle result popup drawn over its own clips: ten screen-anchored parts of one export
// (null where the export has no part of a kind) in a container made with room for the ten at the top of the popup's clip, with a
// reveal that the stage builders append to their stage and a per-frame step. The battle event's progress
// (when the result carries an event) and its reward (when the event is still incomplete) are sections.
// Main thread only.

namespace ql {

class ActionSequence;
class CompositePanel;
class HudEffectLayer;
class MovieClip;
class RewardCardBinder;
class RewardEntry;
class RewardSlotBinding;
class TextField;
struct ResultEventItem;
class ResultEventInfo;

class ResultSection {
public:
    static constexpr int kPartCount = 10;

    explicit ResultSection(CompositePanel& owner);
    virtual ~ResultSection();
    ResultSection(const ResultSection&) = delete;
    ResultSection& operator=(const ResultSection&) = delete;

    // Appends the section's reveal to a stage's sequence.
    virtual void addShowActions(ActionSequence& sequence) = 0;
    // Per frame: the frame time and the stage's scaled frame time (the base does nothing).
    virtual void update(float /*dt*/, float /*scaled*/) {}
    // Whether this is the event's reward section (the progress section answers false).
    virtual bool isRewardSection() const = 0;

    // The ten parts of the export under the container, stopped (a kind the export lacks stays null).
    void loadParts(const String& exportName);
    // The first part, in anchor order, holding a clip / a text field of that name; null when none does.
    MovieClip* findClip(const String& name) const;
    TextField* findText(const String& name) const;
    MovieClip* part(int kind) const;
    Sprite& container() { return container_; }
    CompositePanel& owner() const { return *owner_; }

private:
    CompositePanel* owner_;
    Sprite container_;
    std::vector<std::unique_ptr<MovieClip>> parts_;
};

// The running battle event's progress (shown in stage 0): a row of win marks and one of loss marks (the
// mark this battle reached plays), the event's variant, its goal and a countdown of the seconds left whose
// clip's frame follows the time running out.
class EventProgressSection final : public ResultSection {
public:
    static constexpr const char* kExport = "result_event_progress";
    // The header part (anchor kind 1) stands at the category events' label, else variant 4's, variant 3's or
    // the default one.
    static constexpr int kHeaderPart = 1;
    static constexpr const char* kCategoryLabel = "category";
    static constexpr const char* kVariant4Label = "variant_4";
    static constexpr const char* kVariant3Label = "variant_3";
    static constexpr const char* kDefaultLabel = "default";
    // Each text field is named as its key; the goal's and the variant's number go in for kCountToken, the
    // seconds left for kTimeToken.
    static constexpr const char* kGoalText = "TID_RESULT_EVENT_GOAL";
    static constexpr const char* kCountdownText = "TID_RESULT_EVENT_TIME";
    static constexpr const char* kVariantText = "TID_RESULT_EVENT_VARIANT";
    static constexpr const char* kCountToken = "<COUNT>";
    static constexpr const char* kTimeToken = "<TIME>";
    static constexpr const char* kCountdownClip = "countdown_clip";
    // The marks, by case: a category event, variant 3, variant 4, any other variant.
    static constexpr const char* kWinMarkPatterns[4] = {"win_mark_c%d", "win_mark_v3_%d", "win_mark_v4_%d",
                                                        "win_mark_%d"};
    static constexpr const char* kLossMarkPatterns[4] = {"loss_mark_c%d", "loss_mark_v3_%d", "loss_mark_v4_%d",
                                                         "loss_mark_%d"};
    // Sound rows (table 4): the outcome of an event with a goal (first, low, other) and a mark that plays.
    static constexpr const char* kGoalSounds[3] = {"result_event_first", "result_event_low", "result_event_other"};
    static constexpr const char* kMarkSound = "result_event_mark";
    static constexpr float kFadeDelay = 0.1f;
    static constexpr float kFadeTime = 0.5f;

    explicit EventProgressSection(CompositePanel& owner);
    ~EventProgressSection() override;
    // The outcome sound of an event with a goal and the marks; without a goal the section then fades away.
    // Without an event it is reported and adds nothing.
    void addShowActions(ActionSequence& sequence) override;
    // The seconds left run down; while the countdown shows, its text and clip follow them.
    void update(float dt, float scaled) override;
    bool isRewardSection() const override { return false; }
    // An event with a goal and seconds left; in a battle the device holds where the event holds the player,
    // only when table 9's switch of that mode kind is on.
    bool isCountdownVisible() const;
    float secondsLeft() const { return secondsLeft_; }
    // How many marks a row has: 3 for a category event, else 4 for variant 3, 5 for variant 4, else 3.
    static int32_t markCount(bool categoryEvent, int32_t variant);

private:
    int patternCase() const;
    void addMarks(ActionSequence& sequence, const char* const patterns[4], int32_t reached, bool playsReached);

    TextField* countdownText_ = nullptr; // in the parts
    MovieClip* countdownClip_ = nullptr;
    float totalSeconds_ = 1.0f;
    float secondsLeft_ = 0.0f;
    int32_t variant_ = 0;
};

// The event's level: the level before the battle, the target level and the level after it (when there is
// one) as rank icons, the bar between them from the start per-mille, a title, subtitle and badge, and the
// level's reward (with the item the target level unlocks) while the player is still below the target.
// The reveal (in the reward stage) fades the popup's parts and rows back, plays the section's part through
// its labels with the bar filling over the same time, and fades them in again. A level-up effect plays on
// the section's anchor once the reveal let it and every clip above the anchor shows.
class EventRewardSection final : public ResultSection {
public:
    static constexpr const char* kExport = "result_event_reward";
    // The part that carries the section (anchor kind 2) and its labels: the bar fills between the first
    // two, the reward comes in from the third.
    static constexpr int kMainPart = 2;
    static constexpr const char* kBarStartLabel = "bar_start";
    static constexpr const char* kBarEndLabel = "bar_end";
    static constexpr const char* kRewardLabel = "reward_in";
    // The title and subtitle clips hold a text field of their own name.
    static constexpr const char* kTitleName = "reward_title";
    static constexpr const char* kTitleBelowKey = "TID_RESULT_EVENT_REWARD_NEXT";
    static constexpr const char* kTitleOtherKey = "TID_RESULT_EVENT_REWARD_DONE";
    static constexpr const char* kSubtitleName = "reward_subtitle";
    static constexpr const char* kSubtitleKey = "TID_RESULT_EVENT_REWARD_HINT";
    static constexpr const char* kBadgeClip = "reward_badge";
    static constexpr const char* kBarClip = "level_bar";
    static constexpr const char* kNextBarClip = "level_bar_next";
    static constexpr const char* kBeforeIcon = "level_before_icon";
    static constexpr const char* kTargetIcon = "level_target_icon";
    static constexpr const char* kNextIcon = "level_next_icon";
    // The reward box: its reward slot, its item slot and its labels with / without an item.
    static constexpr const char* kRewardClip = "level_reward";
    static constexpr const char* kRewardSlot = "reward_slot";
    static constexpr const char* kItemSlot = "item_slot";
    static constexpr const char* kWithItemLabel = "with_item";
    static constexpr const char* kWithoutItemLabel = "without_item";
    static constexpr const char* kEffectHolder = "level_up_holder";
    static constexpr const char* kEffectAnchor = "level_up_anchor";
    // A table-4 sound row and a table-7 effect row.
    static constexpr const char* kLevelUpSound = "result_event_level_up";
    static constexpr const char* kLevelUpEffect = "result_event_level_up";
    // The reward entry's type, the slot binding's style and the item card's mode.
    static constexpr int32_t kRewardType = 17;
    static constexpr int kRewardSlotStyle = 3;
    static constexpr int32_t kItemCardMode = 2;
    // The item a level unlocks: a goal of this type whose value is the level.
    static constexpr int32_t kLevelGoalType = 2;
    static constexpr float kFadeTime = 0.5f;
    // The bar keeps its own pace when the part's range is not longer than this.
    static constexpr float kMinPacedRange = 0.1f;

    explicit EventRewardSection(CompositePanel& owner);
    ~EventRewardSection() override;
    // Without an event it is reported and adds nothing.
    void addShowActions(ActionSequence& sequence) override;
    // Starts the level-up effect once it may, and advances the section's effects.
    void update(float dt, float scaled) override;
    bool isRewardSection() const override { return true; }

    MovieClip* barClip() const { return barClip_; }
    MovieClip* nextBarClip() const { return nextBarClip_; }
    const RewardEntry* rewardEntry() const { return rewardEntry_.get(); }
    RewardSlotBinding* rewardView() const { return rewardView_.get(); }
    RewardCardBinder* itemView() const;
    // The item the target level unlocks (null: none).
    const ResultEventItem* rewardItem() const { return item_; }
    HudEffectLayer* effectLayer() const { return effectLayer_.get(); }
    MovieClip* effectAnchor() const { return effectAnchor_; }
    int32_t effectId() const { return effectId_; }
    bool effectStarted() const { return effectStarted_; }
    bool revealDone() const { return revealDone_; }
    bool effectTried() const { return effectTried_; }
    bool showsReward() const { return showsReward_; }

private:
    void showReward(const ResultEventInfo& info);
    // Every clip from the anchor up shows.
    bool anchorShown() const;
    void stopEffect();

    MovieClip* barClip_ = nullptr; // in the parts
    MovieClip* nextBarClip_ = nullptr;
    std::unique_ptr<RewardEntry> rewardEntry_;
    std::unique_ptr<RewardSlotBinding> rewardView_;
    // The item card and what it is bound to (the item's goal, its reward and its count).
    struct ItemCard;
    std::unique_ptr<ItemCard> itemView_;
    const ResultEventItem* item_ = nullptr; // one of the panel's event items
    std::unique_ptr<HudEffectLayer> effectLayer_;
    MovieClip* effectAnchor_ = nullptr;
    int32_t effectId_ = -1;
    bool effectStarted_ = false;
    bool revealDone_ = false;
    bool effectTried_ = false;
    bool showsReward_ = false;
};

} // namespace ql
