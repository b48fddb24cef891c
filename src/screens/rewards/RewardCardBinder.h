#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// Goal cards: a reward shown with the goal that earns it (reach a count, reach a rank). RewardCardBinder
// binds one goal reward to a card clip the screen already has: the reward's view, its name, the goal's
// description, the progress bar and text, and the card's running / complete / claimable state. GoalRewardRow
// is the reward part of a goal row in a data-driven panel: an item reward as its 3-D model on the item's
// stage, any other reward as its reward view. A binder never refreshes: a changed count needs a new one.
// Main thread only.

namespace ql {

class GameData;
class ModelViewportDisplay;
class MovieClip;
class RewardEntry;
class RewardItemView;

// A goal: goal types 1, 3 and 4 count up to the value; goal type 2 names a table-58 row by its ordinal in
// the value (negative: none).
struct RewardGoal {
    int32_t type = 0;
    int32_t value = 0;
};

struct GoalReward {
    const RewardGoal* goal = nullptr;
    const RewardEntry* reward = nullptr;
};

struct GoalProgress {
    const GoalReward* goalReward = nullptr;
    int32_t count = 0;
    uint8_t flag = 0;
    // The goal reward and its goal exist and the count has reached the value.
    bool isComplete() const;
};

namespace reward_card {
// The card's children.
inline constexpr const char kStateClip[] = "state";
inline constexpr const char kClaimMarker[] = "claim_marker";
inline constexpr const char kGoalIcon[] = "goal_icon";
inline constexpr const char kNameText[] = "reward_name";
inline constexpr const char kItemPlaceholder[] = "item_place";     // filled by a type-26 reward's view
inline constexpr const char kRewardPlaceholder[] = "reward_place"; // where any other reward's clip goes
inline constexpr const char kDescriptionText[] = "goal_text";
inline constexpr const char kHiddenChild[] = "new_marker";
inline constexpr const char kProgressClip[] = "progress_bar";
inline constexpr const char kProgressText[] = "progress_text";
// The state clip's labels and the card's labels.
inline constexpr const char kPlainLabel[] = "plain";
inline constexpr const char kClaimableLabel[] = "claimable";
inline constexpr const char kRewardItemLabel[] = "reward_item";
inline constexpr const char kRankGoalLabel[] = "goal_rank";
inline constexpr const char kCountGoalLabel[] = "goal_count";
// The texts: the progress (<COUNT>, <VALUE>), the goal text by goal type (<VALUE>; type 2 <NAME>), the goal
// text of a complete type-26 reward, the description by goal type and the fixed description of mode 4.
inline constexpr const char kProgressKey[] = "TID_GOAL_PROGRESS";
inline constexpr const char kGoalTextKeys[4][24] = {"TID_GOAL_TEXT_COUNT", "TID_GOAL_TEXT_RANK", "TID_GOAL_TEXT_WINS",
                                                    "TID_GOAL_TEXT_LEVEL"};
inline constexpr const char kDoneKey[] = "TID_GOAL_TEXT_DONE";
inline constexpr const char kDescriptionKeys[4][24] = {"TID_GOAL_DESC_COUNT", "TID_GOAL_DESC_RANK",
                                                       "TID_GOAL_DESC_WINS", "TID_GOAL_DESC_LEVEL"};
inline constexpr const char kFixedDescriptionKey[] = "TID_GOAL_DESC_FIXED";
inline constexpr const char kCountPlaceholder[] = "<COUNT>";
inline constexpr const char kValuePlaceholder[] = "<VALUE>";
inline constexpr const char kNamePlaceholder[] = "<NAME>";
inline constexpr int32_t kLayout = 25;
inline constexpr int32_t kRowLayout = 26;
// A goal row's children, labels and the text keys of reward types that have a name of their own.
inline constexpr const char kRowItemLabel[] = "item";
inline constexpr const char kRowOtherLabel[] = "other";
inline constexpr const char kModelArea[] = "model_area";
inline constexpr const char kModelPlaceholder[] = "model_place";
inline constexpr const char kRowTypeKeyFormat[] = "TID_GOAL_REWARD_TYPE_%d";
// The stage item a goal row's model stands on.
inline constexpr const char kRowSceneSelector[] = "stage_a";
} // namespace reward_card

// The progress of a counting goal (types 1, 3, 4): the template with the count (0 without progress) and
// the value; the empty text for any other goal type and without a goal.
String goalProgressText(const GoalReward* goalReward, const GoalProgress* progress);
// The goal's description: types 1, 3 and 4 their template with the value, type 2 its template with the
// name of the table-58 row (with `withExtra` also the row's number); another type is logged and gives the
// empty text, as does a missing goal.
String goalDescription(const RewardGoal* goal, bool withExtra);

class RewardCardBinder {
public:
    // Binds the goal reward (and its progress, or null) to the card (not owned; it outlives the binder) in
    // the caller's mode (2 and 4 never show the claim marker; 4 shows the fixed description).
    static std::unique_ptr<RewardCardBinder> create(const GoalReward* goalReward, const GoalProgress* progress,
                                                    MovieClip* card, int32_t mode);
    virtual ~RewardCardBinder();
    RewardCardBinder(const RewardCardBinder&) = delete;
    RewardCardBinder& operator=(const RewardCardBinder&) = delete;

    MovieClip* card() const { return card_; }
    RewardItemView* rewardView() const { return view_.get(); }
    int32_t mode() const { return mode_; }
    const String& goalText() const { return goalText_; }
    bool isComplete() const { return complete_; }

private:
    RewardCardBinder() = default;
    void bind(const GoalReward* goalReward, const GoalProgress* progress);

    MovieClip* card_ = nullptr;
    std::unique_ptr<RewardItemView> view_;
    int32_t mode_ = 0;
    String goalText_;
    bool complete_ = false;
};

// The reward part of a goal row: the goal reward and its progress (not owned), the model or the view it
// shows.
class GoalRewardRow {
public:
    GoalRewardRow(const GoalReward* goalReward, const GoalProgress* progress)
        : goalReward_(goalReward), progress_(progress) {}
    ~GoalRewardRow();
    GoalRewardRow(const GoalRewardRow&) = delete;
    GoalRewardRow& operator=(const GoalRewardRow&) = delete;

    // Shows the reward in the row's clip (not owned; it outlives the row), replacing what it showed.
    void showReward(MovieClip& rowClip);
    void update(float dt);

    ModelViewportDisplay* modelViewport() const { return model_.get(); }
    RewardItemView* rewardView() const { return view_.get(); }

private:
    const GoalReward* goalReward_;
    const GoalProgress* progress_;
    std::unique_ptr<ModelViewportDisplay> model_;
    std::unique_ptr<RewardItemView> view_;
};

} // namespace ql
