/*
 * Draws a small view of the player's progress along a tier track into a clip it does not own.
 * refresh() reads the running home's values, holds back points still pending, turns the rest into
 * a step with progressStepFor(), and from that step sets the bar, the tier clip, the sounds and
 * the two reward views. The tier code found by one refresh is acted on by the next, so tierBelow_,
 * tierShown_ and stepShown_ carry state between calls. update() runs once a frame: an unforced
 * refresh first, then the pulse of the claimed view.
 */
#include "screens/home/ProgressPreview.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "data/rows/Table39Data.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace pp = progress_preview;

namespace {

// The pulse of the claimed-step reward: its scale swings by this much at this rate (radians a second).
constexpr float kPulseAmplitude = 0.07f;
constexpr float kPulseRate = 7.0f;

// The track is looked up again at each call and no pointer to it is kept here. Without a running
// home it is null, which progressStepFor() turns into -1 and progressTierAt() into a null tier.
const TierTrack* progressTrack() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? home->logic().getTierTable().findTrack(pp::kTrackKind, 0) : nullptr;
}

const HomeSettings* linkedContext() {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    return context != nullptr ? context->getLinkedContext() : nullptr;
}

// A step's reward identity: its tier row (Int1 of a tier row is its track's kind, the same for every step).
int32_t rewardIdOf(const TierRow* tier) {
    return tier != nullptr && tier->row != nullptr ? tier->row->getGlobalId() : -1;
}

void playSound(const char* name) { SoundManager::instance().playNamedSound(String(name)); }

// The bar's fill: how far the points are from the reached step's threshold towards the next one (the
// whole bar past the last step).
void fillBar(MovieClip* bar, int32_t shown, int32_t step) {
    // With thresholds 100 and 200, 150 points and step 0, the fraction is (150 - 100) / 100 = 0.5,
    // and a fill of 21 frames goes to frame 10. At step -1 there is no reached tier, so the bar
    // runs from 0 to the first threshold. Two equal thresholds give a span of 0, which fills the
    // bar instead of dividing by zero.
    MovieClip* fill = bar != nullptr ? bar->findMovieClip("preview_fill") : nullptr;
    if (fill == nullptr || fill->getFrameCount() < 1) {
        return;
    }
    const TierRow* reached = progressTierAt(step);
    const TierRow* next = progressTierAt(step + 1);
    float fraction = 1.0f;
    if (next != nullptr) {
        const double from = reached != nullptr ? reached->threshold : 0.0;
        const double span = static_cast<double>(next->threshold) - from;
        fraction = span > 0.0 ? static_cast<float>(std::clamp((shown - from) / span, 0.0, 1.0)) : 1.0f;
    }
    fill->gotoAndStop(static_cast<int>(std::lround(fraction * static_cast<float>(fill->getFrameCount() - 1))));
}

void setNumber(MovieClip* clip, const char* name, int32_t value) {
    if (TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr) {
        field->setText(String::format("%d", value));
    }
}

} // namespace

// The loop does not stop at the first threshold above the points, so the last match wins even in
// an unsorted track: thresholds 0, 100, 50 with 60 points give step 2.
int32_t progressStepFor(int32_t points) {
    const TierTrack* track = progressTrack();
    int32_t step = -1;
    if (track != nullptr) {
        for (size_t i = 0; i < track->tiers.size(); ++i) {
            if (track->tiers[i]->threshold <= points) {
                step = static_cast<int32_t>(i);
            }
        }
    }
    return step;
}

// Callers pass step - 2, step + 1 and the like without checking them first; the range test here is
// what makes those offsets valid, and a null result means there is no such step.
const TierRow* progressTierAt(int32_t step) {
    const TierTrack* track = progressTrack();
    if (track == nullptr || step < 0 || static_cast<size_t>(step) >= track->tiers.size()) {
        return nullptr;
    }
    return track->tiers[static_cast<size_t>(step)];
}

// Frame column 3 and number column 2 give 32. refresh() compares these codes with <, so a higher
// frame column outranks any number column as long as the number column stays below 10.
int32_t progressTierCode(const TierRow* tier) {
    const auto* row = tier != nullptr ? dynamic_cast<const Table39Data*>(tier->row) : nullptr;
    return row != nullptr ? row->getFrameColumn() * 10 + row->getNumberColumn() : -1;
}

ProgressPreview::ProgressPreview(MovieClip* clip) : clip_(clip) {
    reset();
    refresh(true);
}

ProgressPreview::~ProgressPreview() { reset(); }

// Each clip leaves its parent before its view is destroyed, so the layout drops the reward even
// though the preview's own clip lives on. The ids go back to -1 so that the next refresh builds
// both views again. The counters refreshes_, tierUps_ and stepSounds_ keep their values.
void ProgressPreview::reset() {
    for (std::unique_ptr<RewardItemView>* view : {&nextView_, &claimedView_}) {
        if (*view != nullptr && (*view)->clip() != nullptr) {
            (*view)->clip()->removeFromParent();
        }
        view->reset();
    }
    shownValue_ = 0;
    tierBelow_ = -1;
    tierShown_ = -1;
    stepShown_ = -1;
    nextRewardId_ = -1;
    claimedRewardId_ = -1;
    claimedScale_ = 1.0f;
    time_ = 0.0f;
}

std::unique_ptr<RewardItemView> ProgressPreview::makeFittedView(const TierRow& tier, TextField* field, float* scale) {
    std::unique_ptr<RewardItemView> view = RewardItemView::create(tier.reward, pp::kRewardLayout, nullptr);
    MovieClip* shown = view != nullptr ? view->clip() : nullptr;
    Sprite* parent = field != nullptr ? field->getParent() : nullptr;
    // Without a field or a parent the view is returned unplaced and unscaled, and *scale is left
    // as it was.
    if (shown == nullptr || parent == nullptr) {
        return view;
    }
    // The clip must be in the parent before it is measured, since both rectangles are taken in the
    // parent's space.
    parent->addChildAt(shown, parent->getChildIndex(field) + 1);
    const QuadRect own = shown->getBoundsIn(parent);
    const QuadRect place = field->getBoundsIn(parent);
    const float width = own.right - own.left;
    const float height = own.bottom - own.top;
    float fit = 1.0f;
    if (width > 0.0f && height > 0.0f) {
        // The smaller ratio keeps the whole reward inside the field: 200 x 100 in a 50 x 50 field
        // gives min(0.5, 0.25) = 0.25, so 50 x 25. Empty bounds keep a fit of 1.
        fit = std::min((place.bottom - place.top) / height, (place.right - place.left) / width);
    }
    shown->setScale(fit);
    // Scaling moves the edges, so the bounds are measured again before centring. The shift is half
    // the difference of the edge sums: a field from 20 to 70 and a clip from 10 to 60 give (90 -
    // 70) / 2 = 10.
    const QuadRect scaled = shown->getBoundsIn(parent);
    shown->setPosition(shown->getX() + (place.left + place.right - scaled.left - scaled.right) * 0.5f,
                       shown->getY() + (place.top + place.bottom - scaled.top - scaled.bottom) * 0.5f);
    if (scale != nullptr) {
        *scale = fit;
    }
    return view;
}

void ProgressPreview::refresh(bool force) {
    const HomeSettings* progress = linkedContext();
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const PopupManager* popups = PopupManager::findInstance();
    const int32_t value = progress != nullptr ? progress->headValues[HomeSettings::kScoreTotal] : 0;
    int32_t best = progress != nullptr ? progress->headValues[HomeSettings::kBestScoreTotal] : 0;
    // Summed in 64 bits and clamped afterwards, so two large amounts cannot overflow int32_t.
    const int64_t pendingWide = int64_t{popups != nullptr ? popups->getFlyingAmountOfKind(pp::kPendingFlyingKind, PopupManager::kAnyFlyingCategory) : 0} +
                                (context != nullptr ? context->getConfigValue(pp::kPendingConfigValue, 0) : 0);
    const int32_t pending = static_cast<int32_t>(std::clamp<int64_t>(pendingWide, INT32_MIN, INT32_MAX));
    if (force) {
        // Only a forced refresh stores the shown value, with the pending points taken off. With
        // value 100 and pending 20 it is 80, so an unforced refresh at value 100 passes the
        // equality test below and redraws.
        shownValue_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} - pending, INT32_MIN, INT32_MAX));
    } else if (value == shownValue_) {
        return;
    }
    ++refreshes_;
    if (clip_ == nullptr) {
        return;
    }
    if (TextField* caption = clip_->findTextField(pp::kCaptionText)) {
        caption->setInteractive(false);
    }
    MovieClip* bar = clip_->findMovieClip(pp::kBarClip);
    MovieClip* tierClip = clip_->findMovieClip(pp::kTierClip);

    bool tierUp = false;
    // tierBelow_ still holds the code from the previous refresh here. The first code that is not
    // -1 is taken over silently with the clip at frame 0; only a later, higher code plays the clip
    // and the sound.
    if (tierShown_ == -1) {
        tierShown_ = tierBelow_;
        if (tierClip != nullptr) {
            tierClip->gotoAndStop(0);
        }
    } else if (tierShown_ < tierBelow_) {
        tierShown_ = tierBelow_;
        if (tierClip != nullptr) {
            tierClip->playRangeOnce(0, std::max(0, tierClip->getFrameCount() - 1));
        }
        playSound(pp::kTierUpSound);
        ++tierUps_;
        tierUp = true;
    }

    // A negative pending amount counts as 0 here, so the bar never shows more points than the
    // player has.
    const int32_t shown = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} - std::max(pending, 0), INT32_MIN, INT32_MAX));
    best = std::max(best, shown);
    const int32_t step = progressStepFor(shown);
    fillBar(bar, shown, step);
    setNumber(tierClip, pp::kTierStepText, step + 1);
    setNumber(tierClip, pp::kTierNextText, step + 2);
    // A tier-up replaces the step sound of the same refresh. No sound plays while stepShown_ is
    // -1, which covers both the first refresh and the move from no step to step 0. A jump over
    // several steps plays it once.
    if (!tierUp && stepShown_ != -1 && step > stepShown_) {
        playSound(pp::kStepSound);
        ++stepSounds_;
    }
    stepShown_ = step;
    // The code is taken two steps below the shown one, so step 5 reads tier 3. Below step 2 there
    // is no such tier and the old code stays.
    if (const TierRow* below = progressTierAt(step - 2)) {
        tierBelow_ = progressTierCode(below);
    }

    const int32_t bestStep = progressStepFor(best);
    const TierRow* next = progressTierAt(bestStep + 1);
    const int32_t claimedStep = progress != nullptr ? progress->headValues[HomeSettings::kKind6Progress] : 0;
    const TierRow* claimed = progressTierAt(claimedStep - 1);
    // The id comparison keeps the view from being rebuilt on each redraw. Past the last step next
    // is null and the existing view stays.
    if (next != nullptr && rewardIdOf(next) != nextRewardId_) {
        if (nextView_ != nullptr && nextView_->clip() != nullptr) {
            nextView_->clip()->removeFromParent();
        }
        nextView_ = makeFittedView(*next, clip_->findTextField(pp::kNextPlace), nullptr);
        nextRewardId_ = rewardIdOf(next);
    }
    // claimedStep counts from 1, so its tier is at claimedStep - 1. With bestStep 3, a value of 4
    // points at tier 3, which is reached and still to claim; a value of 5 gives 3 >= 3 and the bar
    // shows the all-claimed label. This return leaves an existing claimedView_ in place.
    if (claimedStep - 2 >= bestStep) {
        if (bar != nullptr && bar->getFrameIndexByLabel(pp::kAllClaimedLabel) >= 0) {
            bar->gotoAndStopAtLabel(pp::kAllClaimedLabel);
        }
        return;
    }
    if (bar != nullptr && bar->getFrameIndexByLabel(pp::kToClaimLabel) >= 0) {
        bar->gotoAndStopAtLabel(pp::kToClaimLabel);
    }
    const int32_t claimedId = rewardIdOf(claimed);
    if (claimed != nullptr && claimedId != rewardIdOf(next) && claimedId != claimedRewardId_) {
        if (claimedView_ != nullptr && claimedView_->clip() != nullptr) {
            claimedView_->clip()->removeFromParent();
        }
        claimedView_ = makeFittedView(*claimed, bar != nullptr ? bar->findTextField(pp::kClaimedPlace) : nullptr,
                                      &claimedScale_);
        claimedRewardId_ = claimedId;
    }
}

void ProgressPreview::update(float dt) {
    refresh(false);
    if (claimedView_ != nullptr && claimedView_->clip() != nullptr) {
        time_ += dt;
        // The scale is set outright, not multiplied, so the swing is the same for any fit: a kept
        // scale of 0.5 moves between 0.43 and 0.57.
        claimedView_->clip()->setScale(claimedScale_ + std::sin(kPulseRate * time_) * kPulseAmplitude);
    }
}

} // namespace ql
