#pragma once

#include <cstdint>
#include <memory>

// The progress preview over the home screen's pulsing button: the bar of the player's progress along the
// tier track (6, 0) with its tier clip, the reward of the step after the best one reached, and the reward
// of the claimed step, which pulses, until every reached step is claimed. Points still flying to the
// screen (flying items of kind 4) and the configuration's value 4 are held back from the bar until they
// land. Made by the home screen with its layout, refreshed every frame. Main thread only.

namespace ql {

class DisplayObject;
class MovieClip;
class RewardItemView;
class TextField;
struct TierRow;

namespace progress_preview {
inline constexpr const char kBarClip[] = "preview_bar";
inline constexpr const char kTierClip[] = "preview_tier";
// The tier clip's two texts: the step shown and the next one.
inline constexpr const char kTierStepText[] = "tier_step";
inline constexpr const char kTierNextText[] = "tier_next";
// The clip's text field made non-interactive, and the fields the reward views fit into (the first in the
// preview's clip, the second in the bar clip).
inline constexpr const char kCaptionText[] = "preview_caption";
inline constexpr const char kNextPlace[] = "next_reward_place";
inline constexpr const char kClaimedPlace[] = "claimed_reward_place";
// The bar clip's labels: every reached step claimed, or a step left to claim.
inline constexpr const char kAllClaimedLabel[] = "all_claimed";
inline constexpr const char kToClaimLabel[] = "to_claim";
inline constexpr const char kTierUpSound[] = "progress_tier_up";
inline constexpr const char kStepSound[] = "progress_step";
inline constexpr int32_t kRewardLayout = 9;
inline constexpr int kPendingFlyingKind = 4;
inline constexpr int32_t kPendingConfigValue = 4;
inline constexpr int32_t kTrackKind = 6;
} // namespace progress_preview

class ProgressPreview {
public:
    // The values reset, then a forced refresh.
    explicit ProgressPreview(MovieClip* clip);
    ~ProgressPreview();
    ProgressPreview(const ProgressPreview&) = delete;
    ProgressPreview& operator=(const ProgressPreview&) = delete;

    // Both reward views go and every value starts again.
    void reset();
    // The bar, tier clip and reward views from the running home's progress; without force nothing happens
    // while the progress value is the one last shown.
    void refresh(bool force);
    // A refresh without force; the claimed-step reward then pulses about its kept scale.
    void update(float dt);

    MovieClip* clip() const { return clip_; }
    int32_t shownValue() const { return shownValue_; }
    int32_t tierCodeBelow() const { return tierBelow_; }
    int32_t tierCodeShown() const { return tierShown_; }
    int32_t stepShown() const { return stepShown_; }
    RewardItemView* nextView() const { return nextView_.get(); }
    int32_t nextRewardId() const { return nextRewardId_; }
    RewardItemView* claimedView() const { return claimedView_.get(); }
    int32_t claimedRewardId() const { return claimedRewardId_; }
    float claimedScale() const { return claimedScale_; }
    // What the refreshes did: full refreshes run, tier-ups and step sounds played.
    int refreshes() const { return refreshes_; }
    int tierUps() const { return tierUps_; }
    int stepSounds() const { return stepSounds_; }

private:
    // A reward view of the tier's first reward, scaled to fit the field and placed just above it in the
    // field's parent, aligned to it; null when the view cannot be made.
    std::unique_ptr<RewardItemView> makeFittedView(const TierRow& tier, TextField* field, float* scale);

    MovieClip* clip_ = nullptr; // not owned
    int32_t shownValue_ = 0;
    int32_t tierBelow_ = -1;
    int32_t tierShown_ = -1;
    int32_t stepShown_ = -1;
    std::unique_ptr<RewardItemView> nextView_;
    int32_t nextRewardId_ = -1;
    std::unique_ptr<RewardItemView> claimedView_;
    float claimedScale_ = 1.0f;
    float time_ = 0.0f;
    int32_t claimedRewardId_ = -1;
    int refreshes_ = 0;
    int tierUps_ = 0;
    int stepSounds_ = 0;
};

// The step of the tier track (6, 0) the points reach: the position of the last tier (track order) whose
// threshold is at most the points, -1 when none is reached; the tier at a step (null outside the track).
int32_t progressStepFor(int32_t points);
const TierRow* progressTierAt(int32_t step);
// A tier's code: its frame column x 10 + its number column (-1 without a tier).
int32_t progressTierCode(const TierRow* tier);

} // namespace ql
