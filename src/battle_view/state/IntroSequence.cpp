/*
 * Turns the intro's time left into clip frames, so that uneven update times skip or repeat frames
 * instead of changing its length. The constructor looks the parts up once and keeps raw pointers;
 * a part not found is passed over. Each update takes dt off remaining_, sets the main clip and its
 * companions, starts or hides the side clip, reports the end or at most one sound, and brings the
 * model views along last. The clip is held by reference and must outlive the sequence.
 */
#include "battle_view/state/IntroSequence.h"

#include <algorithm>
#include <cmath>

#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/view/EffectPlayers.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/rows/Table07Data.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

int32_t introSequenceFrameOf(float elapsed, float length, int32_t frameCount) {
    if (frameCount <= 0) {
        return 0;
    }
    const float at = elapsed * static_cast<float>(frameCount) / length;
    if (!std::isfinite(at) || at <= 0.0f) {
        return 0;
    }
    // Capping before the cast matters: converting a float beyond the int32_t range is undefined.
    return at >= static_cast<float>(frameCount - 1) ? frameCount - 1 : static_cast<int32_t>(at);
}

} // namespace

IntroSequence::IntroSequence(MovieClip& clip, HudEffectLayer* effects, float usableWidth, float usableHeight)
    : clip_(clip), usableWidth_(usableWidth), usableHeight_(usableHeight) {
    for (int32_t i = 0; i < 2; ++i) {
        companions_[i] = clip_.findMovieClip(kCompanionNames[i]);
    }
    side_ = clip_.findMovieClip(kSideClipName);
    if (side_ != nullptr) {
        side_->setVisible(false);
    }
    for (const char* name : kModelHolderNames) {
        MovieClip* holder = clip_.findMovieClip(name);
        if (holder == nullptr) {
            continue;
        }
        // The view stands where its holder is, beside it, so that only the alpha is taken over.
        ModelView entry;
        entry.holder = holder;
        entry.view = std::make_unique<Scene3DView>();
        entry.view->setPosition(holder->getX(), holder->getY());
        entry.view->setAlpha(holder->getAlpha());
        // The clip gets a plain pointer while views_ keeps ownership, so the destructor has to
        // drop the views while the clip still exists.
        clip_.addChild(entry.view.get());
        views_.push_back(std::move(entry));
    }
    // A negative index turns that sound off in update.
    firstLabelFrame_ = clip_.getFrameIndexByLabel(kFirstSoundLabel);
    secondLabelFrame_ = clip_.getFrameIndexByLabel(kSecondSoundLabel);
    if (effects != nullptr) {
        const MovieClip* anchor = clip_.findMovieClip(kEffectAnchorName);
        const Table07Data* row = findInTable7(String(kEffectRow), nullptr);
        if (const BattleEffect* glow = anchor != nullptr && row != nullptr ? effects->playAt(row, *anchor) : nullptr) {
            effectId_ = glow->value();
            ++effectsStarted_;
        }
    }
}

IntroSequence::~IntroSequence() {
    for (ModelView& entry : views_) {
        entry.view.reset(); // leaves the clip as it goes
    }
}

const Scene3DView* IntroSequence::modelView(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < views_.size() ? views_[static_cast<size_t>(i)].view.get() : nullptr;
}

// With 100 frames and 4.6 s left, 4.616666 s have passed, which gives 50.09 and so frame 50.
int32_t IntroSequence::mainFrameFor(float remaining, int32_t frameCount) {
    return introSequenceFrameOf(kLength - remaining, kLength, frameCount);
}

// With 120 frames and 3 s left, 2.983333 s of the course have passed: frame 59. Between 6 and
// 5.983333 s left the elapsed time is negative and gives frame 0.
int32_t IntroSequence::sideFrameFor(float remaining, int32_t frameCount) {
    return introSequenceFrameOf(kSideCourse - remaining, kSideCourse, frameCount);
}

IntroSequence::Step IntroSequence::update(float dt) {
    Step step;
    // The end is reported by one step only: later calls repeat the frame with lastFrame false.
    if (done_) {
        step.frame = lastFrame_;
        return step;
    }
    const float stepSeconds = dt > 0.0f && std::isfinite(dt) ? dt : 0.0f;
    remaining_ -= stepSeconds;
    const float r = remaining_;
    const int32_t frameCount = clip_.getFrameCount();
    step.frame = mainFrameFor(r, frameCount);
    lastFrame_ = step.frame;
    clip_.gotoAndStop(step.frame);
    for (MovieClip* companion : companions_) {
        if (companion == nullptr) {
            continue;
        }
        if (companion->getFrameCount() != frameCount && !step.frameMismatch) {
            step.frameMismatch = true; // reported once per frame
            ++frameMismatches_;
            reportError(String::format("intro sequence: a companion has %d frames, the sequence %d",
                                       companion->getFrameCount(), frameCount));
        }
        // A shorter companion holds its last frame: one of 80 frames stays at 79 when the sequence
        // is at 95.
        companion->gotoAndStop(std::min(step.frame, std::max(companion->getFrameCount() - 1, 0)));
    }
    if (companions_[1] != nullptr) {
        companions_[1]->setPosition(-0.5f * usableWidth_, -0.5f * usableHeight_);
    }
    if (side_ != nullptr) {
        side_->setPosition(0.5f * usableWidth_, 0.5f * usableHeight_);
        // Hiding is tested first; otherwise the hidden clip would meet the start condition again
        // on the next update.
        if (r <= kSideHideBelow) {
            side_->setVisible(false);
        } else if (r <= kSideShowFrom && !side_->isVisible()) {
            side_->setVisible(true);
            const int32_t sideFrames = side_->getFrameCount();
            side_->playRangeOnce(sideFrameFor(r, sideFrames), std::max(sideFrames - 1, 0));
            ++sideStarts_;
        }
    }
    // The end outranks the sounds, and a clip without frames ends on its first update.
    if (frameCount <= 0 || step.frame >= frameCount - 1) {
        step.lastFrame = true;
        done_ = true;
    } else if (!firstSoundPlayed_ && firstLabelFrame_ >= 0 && step.frame >= firstLabelFrame_ &&
               step.frame <= firstLabelFrame_ + kFirstSoundWindow) {
        // With the label at frame 40 the sound can start on frames 40 to 50; a step from 39 to 51
        // loses it for good.
        firstSoundPlayed_ = true;
        step.firstSound = true;
    } else if (!secondSoundPlayed_ && secondLabelFrame_ >= 0 && step.frame >= secondLabelFrame_) {
        // There is no upper bound here, so a long step only delays this sound. If both are due
        // together, it waits for the next update.
        secondSoundPlayed_ = true;
        step.secondSound = true;
    }
    for (ModelView& entry : views_) {
        entry.view->setAlpha(entry.holder->getAlpha());
        entry.view->advanceAnimation(stepSeconds);
    }
    return step;
}

} // namespace ql
