/*
 * Puts up to three clips of one export family into named slots of a host clip and shows or hides
 * them as a group. Building fills parts_, a group of given clips fills givenParts_, and part()
 * covers both, so play works on either. play acts on the clips directly or builds a sequence in
 * running_, which moves only when update is called. Given clips are borrowed, so they must stay
 * alive for as long as play or update can reach them.
 */
#include "ui/PartsAnimator.h"

#include "core/ActionSequence.h"
#include "core/Log.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table52Data.h"
#include "ui/ActionSet.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TweenAction.h"
#include "ui/UiActions.h"

namespace ql {

namespace {

// Made on first use, so it can be installed from other static initialisers in whatever order they
// run. It starts as an empty function, which queueRowSound tests for before calling.
PartsSoundQueue& soundQueue() {
    static PartsSoundQueue queue;
    return queue;
}

} // namespace

void setPartsSoundQueue(PartsSoundQueue queue) { soundQueue() = std::move(queue); }

PartsAnimator::PartsAnimator(const ClipFile* file, const String& exportName, MovieClip* host, bool shownAtOnce)
    : host_(host), root_(host) {
    build(file, exportName, shownAtOnce);
}

// Builds and attaches nothing: parts_ and host_ stay empty, and the clips stay wherever the caller
// has placed them.
PartsAnimator::PartsAnimator(DisplayObject* root, std::array<MovieClip*, kPartCount> parts, const Table52Data* row)
    : row_(row), root_(root), givenParts_(parts) {}

PartsAnimator::PartsAnimator(const Table52Data* row, MovieClip* host, bool shownAtOnce)
    : row_(row), host_(host), root_(host) {
    if (row == nullptr) {
        return;
    }
    const ClipFile* file = findClipFile(row->getClipFile(), row->getClipExport().c_str());
    build(file, row->getClipExport(), shownAtOnce);
}

// The slots were given raw pointers, so the owned parts leave them here before the unique_ptrs
// delete the clips.
PartsAnimator::~PartsAnimator() {
    reset();
}

std::unique_ptr<PartsAnimator> PartsAnimator::construct(const Table52Data* row, MovieClip* host, bool shownAtOnce) {
    return std::make_unique<PartsAnimator>(row, host, shownAtOnce);
}

// For the export "gem" this looks for "gem_back", "gem" and "gem_front", in that order. A null
// file or host or an empty name returns before the report; only a usable request that yields no
// part is logged.
void PartsAnimator::build(const ClipFile* file, const String& exportName, bool shownAtOnce) {
    if (file == nullptr || host_ == nullptr || exportName.isEmpty()) {
        return;
    }
    int shown = 0;
    for (int i = 0; i < kPartCount; ++i) {
        MovieClip* slot = host_->findMovieClip(kSlotNames[i]);
        const String name = exportName + kPartSuffixes[i];
        if (slot == nullptr || !file->hasExport(name.c_str())) {
            continue;
        }
        std::unique_ptr<MovieClip> part = file->instantiateExport(name.c_str());
        if (part == nullptr) {
            continue;
        }
        const int frames = part->getFrameCount();
        if (shownAtOnce) {
            part->gotoAndStop(frames > 0 ? frames - 1 : 0);
        } else {
            // A negative index for the label falls back to frame 0. With the label on frame 3 of a
            // 12-frame clip, frames 3 to 11 play.
            const int show = part->getFrameIndexByLabel(kShowLabel);
            part->playRangeOnce(show >= 0 ? show : 0, frames > 0 ? frames - 1 : 0);
        }
        // Moving the unique_ptr does not move the clip itself, so the slot's pointer stays valid
        // after the next line.
        slot->addChild(part.get());
        parts_[static_cast<size_t>(i)] = std::move(part);
        ++shown;
    }
    if (shown == 0) {
        reportError(String::format("no part of %s could be shown in its clip", exportName.c_str()));
    }
}

PartsAnimator& PartsAnimator::reset() {
    for (auto& part : parts_) {
        if (part != nullptr) {
            part->removeFromParent();
            part.reset();
        }
    }
    givenParts_ = {nullptr, nullptr, nullptr};
    running_.reset();
    row_ = nullptr;
    host_ = nullptr;
    root_ = nullptr;
    return *this;
}

MovieClip* PartsAnimator::part(int index) const {
    if (index < 0 || index >= kPartCount) {
        return nullptr;
    }
    const size_t i = static_cast<size_t>(index);
    return parts_[i] != nullptr ? parts_[i].get() : givenParts_[i];
}

void PartsAnimator::play(int32_t mode, bool withSound, float delaySeconds) {
    mode_ = mode;
    const bool delayed = delaySeconds > 0.0f; // false for NaN as well
    ActionSet* set = nullptr;
    // For modes 0 and 2 without a delay set stays null, which tells animatePart to act on the clip
    // now instead of adding actions.
    if (delayed || mode == kAnimatedShow || mode == kAnimatedHide) {
        running_ = std::make_unique<ActionSequence>();
        auto parts = std::make_unique<ActionSet>();
        // Taken before ownership passes to running_, so the set can still be filled in the loop
        // below.
        set = parts.get();
        if (delayed) {
            running_->add(std::make_unique<DelayAction>(delaySeconds));
        }
        running_->add(std::move(parts));
    }
    for (int i = 0; i < kPartCount; ++i) {
        animatePart(part(i), mode, set);
    }
    if (withSound) {
        queueRowSound();
    }
}

// The return to scale 1 and the first frame happens during this call, even when play has a delay:
// only the actions in the set wait for it.
void PartsAnimator::animatePart(MovieClip* part, int32_t mode, ActionSet* set) {
    if (part == nullptr) {
        return;
    }
    part->setScale(1.0f);
    part->resetToFirstFrame();
    if (mode == kShownAtOnce) {
        const int label = part->getFrameIndexByLabel(kShownLabel);
        part->gotoAndStop(label > 0 ? label : part->getFrameCount() - 1);
        // The frame is already set above, so the part only adds an empty sequence to keep one
        // entry per part.
        if (set != nullptr) {
            set->add(std::make_unique<ActionSequence>());
        }
        return;
    }
    // From play, only mode 2 without a delay gets here; modes 1 and 3 come with a set.
    if (set == nullptr) {
        part->playAllOnce();
        return;
    }
    auto sequence = std::make_unique<ActionSequence>();
    if (mode == kAnimatedHide) {
        auto hide = std::make_unique<ActionSet>();
        part->setScale(1.0f);
        hide->add(std::make_unique<TweenAction>(static_cast<int32_t>(TweenProperty::kScale), kHideSeconds, part, 1.0f,
                                                kHideScale, false, tween_easing::kQuadratic, tween_easing::kOut));
        hide->add(std::make_unique<FadeOutAction>(kHideSeconds, part));
        sequence->add(std::move(hide));
    } else {
        // Takes mode 1, mode 2 with a delay, and also a mode value outside the enum.
        auto clip = std::make_unique<ClipRangeAction>(part, true);
        clip->setStartFrame(0);
        clip->setEndFrame(-1);
        clip->setTimeLimit(-1.0f);
        clip->setFinalFrame(-1);
        clip->setWaitForEnd(true);
        clip->setReverse(false);
        clip->setLoop(false);
        sequence->add(std::move(clip));
    }
    set->add(std::move(sequence));
}

void PartsAnimator::update(float dt) {
    if (running_ != nullptr && running_->step(dt)) {
        running_.reset();
    }
}

// Called straight from play, so the sound is queued when play is called and does not wait for the
// delay.
void PartsAnimator::queueRowSound() const {
    if (row_ == nullptr || soundQueue() == nullptr) {
        return;
    }
    const Table04Data* sound = row_->sound.get();
    if (sound != nullptr) {
        soundQueue()(sound, row_->getInt1());
    }
}

// Counts the parts built and owned here; given clips are not included.
int PartsAnimator::partCount() const {
    int count = 0;
    for (const auto& part : parts_) {
        count += part != nullptr ? 1 : 0;
    }
    return count;
}

} // namespace ql
