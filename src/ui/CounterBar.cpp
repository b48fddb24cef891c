/*
 * Moves a counter from a start value to a target as flying items arrive, and drives a bar, its
 * text, markers, pulse and sounds from it. Each update takes the value from the source, shows it,
 * compares it with the value of the previous update to trigger the step sound and the pulse, and
 * reports whether anything is left to do. shownValue_ is the value the counting has reached and
 * displayed_ the one last written to the parts; showValue changes only the second, so it does not
 * disturb the counting.
 */
#include "ui/CounterBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/LocalizedText.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr float kPulseSeconds = 0.2f;

// Maps 0 to 1 onto the first to the last frame, rounded: with 11 frames, 0.34 gives 3.4 and so
// frame 3. The clamp keeps a value outside the bar's range on an end frame.
void setFrameFraction(MovieClip& clip, float fraction) {
    const int count = clip.getFrameCount();
    if (count <= 0) {
        return;
    }
    clip.gotoAndStop(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(count - 1))));
}

} // namespace

// A key without a localised text is used as the text itself. With 3 of 10, "Coins: %s" gives
// "Coins: 3 / 10" and "Coins" gives "Coins 3 / 10".
String formatCountText(const String& key, int value, int maximum, bool withMaximum) {
    std::string numbers = std::to_string(value);
    if (withMaximum) {
        numbers += " / " + std::to_string(maximum);
    }
    if (key.isEmpty()) {
        return String(numbers.c_str());
    }
    const String* localised = localize(key);
    std::string text = localised != nullptr ? std::string(localised->view()) : std::string(key.view());
    // The token is searched for and not passed to a formatting function, so other percent signs in
    // the text stay as they are; only the first "%s" is replaced.
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, numbers);
    } else {
        text += " " + numbers;
    }
    return String(text.c_str());
}

CounterBar::CounterBar(const ICounterSource* source, bool countUp, const Parts& parts, int startValue, int targetValue,
                       int maximum, const String& textKey, const String& stepSound, int minimum, bool withMaximum,
                       bool showAtOnce, const String& fullSound)
    : source_(source), countUp_(countUp), parts_(parts), startValue_(startValue), targetValue_(targetValue),
      maximum_(maximum), minimum_(minimum), textKey_(textKey), stepSound_(stepSound), fullSound_(fullSound),
      withMaximum_(withMaximum), shownValue_(startValue) {
    if (parts_.countText != nullptr && parts_.endMarker != nullptr) {
        if (parts_.countText->getText().isEmpty()) {
            parts_.countText->setText(String(kMeasureText));
        }
        // Both positions are taken before showValue can run below, as it places the marker
        // relative to them.
        textRight_ = parts_.countText->getBounds().right;
        markerX_ = parts_.endMarker->getX();
    }
    setMarkersVisible(false);
    if (showAtOnce) {
        showValue(startValue);
    }
}

CounterBar::CounterBar(const PopupManager* popups, int itemKind, bool countUp, const Parts& parts, int startValue,
                       int targetValue, int maximum, const String& textKey, const String& stepSound, int minimum,
                       bool withMaximum, bool showAtOnce, const String& fullSound)
    : CounterBar(static_cast<const ICounterSource*>(nullptr), countUp, parts, startValue, targetValue, maximum, textKey, stepSound, minimum, withMaximum,
                 showAtOnce, fullSound) {
    // For kSourceKind source_ stays null: update then holds the value at the start and, unless the
    // start equals the target or the maximum is 0, returns false until finish is called.
    if (itemKind != kSourceKind) {
        kindCounter_ = std::make_unique<FlyingKindCounter>(popups, itemKind);
        source_ = kindCounter_.get();
    }
}

// Without a manager nothing is pending, so a bar counting up goes straight to its target.
int FlyingKindCounter::pendingCount() const { return popups_ != nullptr ? popups_->getFlyingCount(kind_) : 0; }

int FlyingKindCounter::arrivedCount() const {
    // What arrived since the first ask: the popup manager drops an item once all of it arrived, so its own
    // arrived count does not last.
    const int pending = pendingCount();
    // A negative value means not asked yet. If the first answer is 5 and a later one 2, 3 have
    // arrived; if more items take off and 7 are pending, the result is held at 0.
    if (firstPending_ < 0) {
        firstPending_ = pending;
    }
    return std::max(firstPending_ - pending, 0);
}

void CounterBar::setMarkersVisible(bool visible) {
    if (parts_.pulseMarker != nullptr) parts_.pulseMarker->setVisible(visible);
    if (parts_.endMarker != nullptr) parts_.endMarker->setVisible(visible);
    if (parts_.barClip == nullptr) {
        return;
    }
    for (const char* name : kMarkerPartNames) {
        if (DisplayObject* part = parts_.barClip->getChildByName(name)) part->setVisible(visible);
    }
    if (MovieClip* clip = parts_.barClip->findMovieClip(kMarkerClipName)) clip->setVisible(visible);
}

// displayed_ starts at the lowest int, so the first ordinary value differs from it and is written.
void CounterBar::display(int value) {
    if (value != displayed_) {
        showValue(value); // steady frames write nothing (and make no text)
    }
}

void CounterBar::showValue(int value) {
    displayed_ = value;
    if (parts_.countText != nullptr) {
        parts_.countText->setText(formatCountText(textKey_, value, maximum_, withMaximum_));
    }
    if (parts_.barClip != nullptr) {
        // With a minimum of 10 and a maximum of 30, a value of 15 gives 5 / 20 = 0.25.
        const int span = maximum_ - minimum_;
        // An empty span (maximum = minimum) shows the bar full once the value reaches it.
        const float fraction = span != 0 ? static_cast<float>(value - minimum_) / static_cast<float>(span)
                                         : (value >= maximum_ ? 1.0f : 0.0f);
        setFrameFraction(*parts_.barClip, fraction);
        // The fill shows exactly when there is something to fill.
        if (DisplayObject* fill = parts_.barClip->getChildByName(kFillPart)) {
            fill->setVisible(value != 0);
        }
    }
    if (parts_.endMarker != nullptr && parts_.countText != nullptr) {
        // Needs the new text to be set already. The shift is worked out from the construction
        // values each time, so it does not add up: a right edge gone from 40 to 52 puts a marker
        // from 50 at 62.
        parts_.endMarker->setX(markerX_ + (parts_.countText->getBounds().right - textRight_));
    }
}

// Touches no display part; the next update shows the target, hides the markers and returns true.
void CounterBar::finish() {
    shownValue_ = targetValue_;
    finished_ = true;
}

bool CounterBar::update(float dt) {
    // A maximum of 0 hides the bar and counts as done, whatever the target is.
    if (maximum_ == 0) {
        if (parts_.barClip != nullptr) parts_.barClip->setVisible(false);
        return true;
    }
    // Returns before the code for the full part, so a finished bar, or one with nothing to count,
    // does not start that animation or its sound.
    if (startValue_ == targetValue_ || finished_) {
        setMarkersVisible(false);
        stopPulse();
        display(targetValue_);
        shownValue_ = targetValue_;
        return true;
    }
    int value = shownValue_;
    if (source_ != nullptr) {
        // Counting up from 10 to 15, 3 pending give 12, while 8 pending would give 7 and are held
        // at 10. Counting down from 15, 4 arrived give 11.
        value = countUp_ ? std::max(startValue_, targetValue_ - source_->pendingCount())
                         : startValue_ - source_->arrivedCount();
    }
    display(value);
    // While counting, the fill shows and the markers show once the value is above the start.
    if (parts_.barClip != nullptr) {
        // Has to follow display, which hides the fill when it writes a value of 0.
        if (DisplayObject* fill = parts_.barClip->getChildByName(kFillPart)) {
            fill->setVisible(true);
        }
    }
    setMarkersVisible(value > startValue_);
    const bool changed = value != shownValue_;
    if (changed && !stepSound_.isEmpty() && playSound_) {
        playSound_(stepSound_);
    }
    // Does not depend on a change, so a value already at the maximum triggers this on the first
    // update that gets here.
    if (value >= maximum_ && !fullReached_) {
        fullReached_ = true;
        if (parts_.fullPart != nullptr) {
            parts_.fullPart->setVisible(true);
            parts_.fullPart->playRange(0, parts_.fullPart->getFrameCount() - 1, MovieClip::kPlayingToEnd, false);
        }
        if (!fullSound_.isEmpty() && playSound_) {
            playSound_(fullSound_);
        }
    }
    // The step that reaches the target starts no new pulse, but one already running goes on to its
    // end.
    if (changed && value != targetValue_) {
        pulseTime_ = 0.0f; // a running pulse ends; a new one starts
    }
    if (pulseTime_ >= 0.0f && parts_.pulseMarker != nullptr) {
        pulseTime_ += dt;
        const float t = std::min(pulseTime_ / kPulseSeconds, 1.0f);
        // Five steps up and back: 1 -> 1.2 -> 1.
        const float step = std::floor(t * 5.0f) / 5.0f;
        // At t = 0.5 the step is floor(2.5) / 5 = 0.4 and the scale about 1.19.
        parts_.pulseMarker->setScale(1.0f + 0.2f * std::sin(step * 3.14159265f));
        if (t >= 1.0f) {
            stopPulse();
        }
    }
    shownValue_ = value;
    // Keeps the caller updating after the target is reached until the pulse has ended and the
    // marker is back at scale 1. Without a marker pulseTime_ does not advance, so it is left out
    // of the test.
    if (shownValue_ != targetValue_ || (pulseTime_ >= 0.0f && parts_.pulseMarker != nullptr)) {
        return false;
    }
    stopPulse();
    return true;
}

// The scale is reset only when a pulse was running, so an idle marker keeps the scale it has.
void CounterBar::stopPulse() {
    if (pulseTime_ >= 0.0f && parts_.pulseMarker != nullptr) {
        parts_.pulseMarker->setScale(1.0f);
    }
    pulseTime_ = -1.0f;
}

} // namespace ql
