#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/ActionSequence.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "home/TrackProgress.h"

// The views of progress along a track of the tier table: the level badge, the reward shown in a slot and
// the home screen's progress-track button. They read the home logic's tier table and progress and the
// home screen's states; none changes the model. Main thread only.

namespace ql {

class ActionSet;
class DisplayObject;
class HomeLogic;
class IndexedValueTable;
class JsonSettings;
class MovieClip;
class Sprite;

// One reward entry shown in a layout, scaled into a slot of the screen: what the popups that list rewards
// keep of an entry (it carries no clip).
class RewardViewRecord {
public:
    // The view's own size before scaling.
    static constexpr float kNaturalSize = 128.0f;

    RewardViewRecord(const RewardEntry* reward, int32_t layout) : reward(reward), layout(layout) {}

    // Puts the view into the slot (an index of its owner) and scales it to the slot's size; a size of 0 or
    // less leaves the scale at 1.
    void placeInSlot(int32_t slotIndex, float slotSize);

    const RewardEntry* reward = nullptr; // not owned; null shows an empty reward
    int32_t layout = 0;
    int32_t slot = -1;
    float scale = 1.0f;
};

// What a level badge shows: a frame of its clip, a level text, and either a sub-badge (kind 6) or two
// further texts.
struct LevelBadgeView {
    int32_t frameCount = 0;
    int32_t frame = 0;
    String text;
    bool subBadgeVisible = false;
    String subText;
    String extraTextA;
    String extraTextB;
};

// Shows level on the badge. Kind 6 reads the frame and number columns of its tier (level - 2 on track
// (6, 0), the last tier above the track's end); the other kinds show frame min(level, frames) - 1.
void showLevelBadge(const IndexedValueTable& table, int32_t kind, LevelBadgeView& badge, int32_t level);

namespace level_badge {
// The badge clip's parts: the level text, and the sub-badge child with its own text.
inline constexpr const char kLevelText[] = "level_text";
inline constexpr const char kSubBadge[] = "sub_badge";
inline constexpr const char kSubText[] = "sub_text";
} // namespace level_badge

// Shows level on a badge clip: the clip stops on the badge's frame (of its own frames), its level text
// shows the level, and its sub-badge (when it has one) shows or hides with the badge's. Missing parts are
// skipped; nothing without a clip.
void showLevelOnClip(const IndexedValueTable& table, int32_t kind, MovieClip* clip, int32_t level);

// A step of an action sequence that shows a level on a badge clip (showLevelOnClip) and is finished. The
// table and the clip are the caller's and outlive the action.
class LevelBadgeAction final : public UiAction {
public:
    LevelBadgeAction(const IndexedValueTable* table, int32_t kind, MovieClip* clip, int32_t level)
        : table_(table), kind_(kind), clip_(clip), level_(level) {}
    ~LevelBadgeAction() override;
    bool step(float dt) override;

private:
    const IndexedValueTable* table_;
    int32_t kind_;
    MovieClip* clip_;
    int32_t level_;
};

// The level-and-progress text of track (5, 0) on a player card: empty without the card's player values
// (the record's sorted values); else the base text with "Lv. <level> (<progress>/<span>)" in its place,
// progress counted from the reached tier's threshold toward the next tier (0/0 at the last tier). The
// player's points are the value under kTrack5PointsKey; no points show no level, points below the first
// tier show level 1 on the way to it.
inline constexpr int32_t kTrack5PointsKey = 21;
String formatTrack5LevelText(const IndexedValueTable& table, const std::map<int32_t, int32_t>* playerValues);

// The panel a count-up through tiers plays on: the level badges before and after a level-up, the progress
// toward the next tier and the panel's own actions at each level-up.
struct TierProgressPanel {
    LevelBadgeView before;
    LevelBadgeView after;
    int32_t shownLevel = 0;
    int32_t progressValue = 0;
    int32_t progressMaximum = 0;
    bool progressMarkerVisible = true;
    int32_t flashes = 0;
    String levelText;
    // Appends the panel's own actions for a level-up to the set (may be empty).
    std::function<void(ActionSet& actions, int32_t level)> onLevelUp;
};

struct TierTrackStart {
    int32_t kind = 0;
    int32_t startPoints = 0;
    int32_t previousLevel = 0; // kind 6: the level itself; other kinds: points whose level is shown
};

// Appends to actions a count-up of steps points on the track (kind, 0) from track.startPoints: each
// level reached plays the tier's progress, the badges show the level before and after with a flash, and
// the panel's level-up actions follow; at the end the progress toward the next tier is shown (the last tier
// hides the progress marker). Counts over kMaxTierSteps are cut there. Returns the last level shown. The
// table and the panel must outlive the actions.
inline constexpr int32_t kMaxTierSteps = 1 << 20;
int32_t buildTierProgressAnimation(const IndexedValueTable& table, ActionSet& actions, TierProgressPanel& panel,
                                   const TierTrackStart& track, int32_t steps);

// What the home screen tells the button and what the button tells the home screen back.
struct HomeTrackScreenState {
    int32_t highlightState = 0; // the home's highlight state (in)
    bool noticeFlag = false;    // the home's notice flag: cleared by the button
    int32_t noticeState = 0;    // the home's notice state: set by the button when something applies
    int32_t flying = 0;         // points still flying to the button
    int32_t topPopupKind = -1;  // kind of the top popup; -1 when none is open
};

// The home screen's progress-track button: the newest track's level, progress bars, claim labels, count
// marker and the next reward.
class ProgressTrackButton {
public:
    enum class Label { Plain, Highlighted, ClaimNow };
    enum class MarkerLabel { None, Mission, CountNotice, Count };
    static constexpr int32_t kRewardLayout = 9;
    static constexpr int32_t kBlockingPopupKind = 26;
    static constexpr float kSlotSizes[2] = {96.0f, 120.0f};
    // The reward view's own size (its square) before it is scaled to a slot.
    static constexpr float kRewardViewSize = 128.0f;
    // The setting the seen flag is kept under.
    static constexpr const char kSeenSettingName[] = "progress_track_seen";

    // settings: where the seen flag is kept (null keeps it for this button only).
    explicit ProgressTrackButton(JsonSettings* settings = nullptr);
    ~ProgressTrackButton();
    ProgressTrackButton(const ProgressTrackButton&) = delete;
    ProgressTrackButton& operator=(const ProgressTrackButton&) = delete;

    // The seen flag, read once from the settings and cached.
    bool isSeen();
    void setSeen(bool seen);

    // Shows the newest track of the logic's progress and updates the home's notice flag and state.
    void update(const HomeLogic& logic, HomeTrackScreenState& home, bool animate);
    // Back to a button not yet shown: the reward view deleted, the fallback reward cleared, the display
    // key -1 (the next showing plays no arrow) and the seen flag to be read again.
    void clear();

    // ---- what the button shows ----
    ProgressTrackButtonState state;
    bool takesTouches = true;
    Label label = Label::Plain;
    bool levelTextVisible = false;
    int32_t levelText = 0;
    bool arrowVisible = false;
    int32_t arrowPlays = 0;
    int32_t soundsPlayed = 0;
    bool markerVisible = false;
    MarkerLabel markerLabel = MarkerLabel::None;
    int32_t markerCount = 0;
    int32_t switchFrame = 0;
    // The two places the reward view goes into (the second when a claim is due or extra rewards wait); the
    // button's clip shows them. The view stands in one of them, scaled to its size.
    Sprite* rewardSlot(int32_t index) const { return rewardSlots_[index == 1 ? 1 : 0].get(); }
    // The reward view (layout kRewardLayout) made through the reward view maker (app/RewardViewMaker.h), in
    // the slot of switchFrame; null when no reward shows or no maker is installed.
    std::unique_ptr<DisplayObject> rewardView;
    // The reward the view shows (the reached tier's first reward or the fallback), while one shows.
    const RewardEntry* shownReward = nullptr;
    int32_t rewardViewsBuilt = 0;
    // The reward shown when the track has no next tier.
    RewardEntry fallbackReward;
    // The last display key; -1 until the first update, so the first showing plays no arrow.
    int32_t displayKey = -1;

private:
    // Deletes the reward view (it leaves its slot) and forgets its reward.
    void dropRewardView();

    JsonSettings* settings_ = nullptr;
    int8_t seen_ = -1; // -1 not yet read
    std::unique_ptr<Sprite> rewardSlots_[2];
};

} // namespace ql
