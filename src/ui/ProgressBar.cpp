/*
 * Animates a counter on a bar clip and a text, and shows a finished progress line in one step.
 * Construction stores the parts, measures the marker's reference position and may show the start
 * value; each update then advances the elapsed time, derives one value from it and feeds that to
 * text, fill, sounds, hop and marker. The display parts are borrowed pointers and must outlive the
 * action, while the running hop is owned. CountUpTextAction reuses all this without a bar, and
 * ShowProgressAction builds a temporary ProgressBar just for what its constructor draws.
 */
#include "ui/ProgressBar.h"

#include "core/LocalizedText.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ql {

namespace {

// Turns NaN, infinity and negative values into 0. Used for the duration and each dt, it keeps
// elapsed_ from running backwards or becoming NaN, which would stop the animation from ending.
float sane(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

String templateOfKey(const String& key) {
    if (key.length() == 0) {
        return String();
    }
    const String* text = localize(key);
    // An untranslated key becomes the template itself, so the key's text shows on screen.
    return text != nullptr ? *text : key;
}

} // namespace

ProgressBar::ProgressBar(MovieClip* barClip, TextField* text, int32_t start, int32_t target, int32_t maximum,
                         const String& textKey, String tickSound, float seconds, int32_t minimum, DisplayObject* icon,
                         DisplayObject* marker, int32_t options, MovieClip* fullPart, String fullSound)
    : ProgressBar(barClip, text, start, target, maximum, Template{templateOfKey(textKey), String(progress_bar::kPlaceholder)},
                  std::move(tickSound), seconds, minimum, icon, marker, options, fullPart, std::move(fullSound)) {}

ProgressBar::ProgressBar(MovieClip* barClip, TextField* text, int32_t start, int32_t target, int32_t maximum,
                         Template tmpl, String tickSound, float seconds, int32_t minimum, DisplayObject* icon,
                         DisplayObject* marker, int32_t options, MovieClip* fullPart, String fullSound)
    : barClip_(barClip), text_(text), icon_(icon), marker_(marker), fullPart_(fullPart), start_(start),
      target_(target), maximum_(maximum), duration_(sane(seconds)), template_(std::move(tmpl)),
      tickSound_(std::move(tickSound)), minimum_(minimum), lastShown_(start), fullSound_(std::move(fullSound)),
      value_(start) {
    setUp(options);
}

void ProgressBar::setUp(int32_t options) {
    // Any bit of the low byte turns the maximum on, not just kShowMaximum.
    showMaximum_ = (options & 0xFF) != 0;
    // An empty field would give a reference width of 0 and push the marker off by half of the
    // first number's width.
    if (text_ != nullptr && marker_ != nullptr && text_->getText().length() == 0) {
        text_->setText(String(progress_bar::kMeasureText));
    }
    // Only the marker uses the width.
    if (marker_ != nullptr) {
        // Measured before showValue writes the start value: the marker's offset is relative to the
        // text the field held at construction.
        textWidth_ = text_ != nullptr ? text_->measureTextWidth() : 0.0f;
        markerX_ = marker_->getX();
    }
    setIndicators(false);
    if ((options & progress_bar::kShowNow) != 0) {
        showValue(start_);
    }
}

ProgressBar::~ProgressBar() {
    hop_.reset();
    barClip_ = nullptr;
    text_ = nullptr;
    icon_ = nullptr;
    marker_ = nullptr;
    fullPart_ = nullptr;
}

int32_t ProgressBar::fillFrame(double fraction, int32_t frameCount) {
    if (frameCount <= 0) {
        return -1;
    }
    // A fraction that is not finite counts as empty, which also keeps NaN out of the integer cast.
    const double x = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const auto c = static_cast<int32_t>(x * (frameCount - 1) + 0.5);
    // Rounding may reach the last frame too early. With 101 frames, 0.996 rounds to 100 and is
    // held at 99 until the fraction is 1. The c > 0 test keeps a one-frame bar at frame 0 instead
    // of -1.
    if (x < 1.0 && c > 0 && c == frameCount - 1) {
        return frameCount - 2;
    }
    return c;
}

void ProgressBar::writeText(int32_t value) {
    if (text_ == nullptr) {
        return;
    }
    const String number = showMaximum_ ? String::format("%d/%d", value, maximum_) : String::format("%d", value);
    if (template_.text.length() == 0) {
        text_->setText(number);
        return;
    }
    // A template with no placeholder set is shown as it stands, without the number.
    text_->setText(template_.placeholder.length() > 0 ? template_.text.replace(template_.placeholder, number)
                                                      : template_.text);
}

void ProgressBar::setFill(double value) {
    if (barClip_ == nullptr) {
        return;
    }
    // Computed in double so that far-apart limits cannot overflow int32_t. When the range is empty
    // or reversed there is nothing to divide by, and the bar is either full or empty.
    const double span = static_cast<double>(maximum_) - minimum_;
    const double fraction = span > 0.0 ? (value - minimum_) / span : (value >= maximum_ ? 1.0 : 0.0);
    const int32_t frame = fillFrame(fraction, barClip_->getFrameCount());
    if (frame >= 0) {
        barClip_->gotoAndStop(frame);
    }
}

void ProgressBar::setIndicators(bool on) {
    if (barClip_ == nullptr) {
        return;
    }
    for (const char* name : progress_bar::kIndicators) {
        if (DisplayObject* part = barClip_->getChildByName(name)) {
            part->setVisible(on);
        }
    }
}

void ProgressBar::showHasValue(bool on) {
    if (barClip_ == nullptr) {
        return;
    }
    if (DisplayObject* part = barClip_->getChildByName(progress_bar::kHasValue)) {
        part->setVisible(on);
    }
}

void ProgressBar::placeMarker() {
    if (marker_ == nullptr) {
        return;
    }
    const float width = text_ != nullptr ? text_->measureTextWidth() : 0.0f;
    // Half the change in width, counted from the original x so that repeated calls do not add up:
    // a text growing from 10 to 30 moves the marker 10 to the left.
    marker_->setX(markerX_ + (textWidth_ - width) * 0.5f);
}

void ProgressBar::showValue(int32_t value) {
    writeText(value);
    if (value >= maximum_) {
        if (barClip_ != nullptr && barClip_->getFrameCount() > 0) {
            barClip_->gotoAndStop(barClip_->getFrameCount() - 1);
        }
    } else {
        setFill(value);
    }
    showHasValue(value != 0);
    placeMarker();
}

bool ProgressBar::update(float dt) {
    // A maximum of 0 means there is nothing to measure against: the bar is hidden and the action
    // ends without touching the text.
    if (maximum_ == 0) {
        if (barClip_ != nullptr) {
            barClip_->setVisible(false);
        }
        return true;
    }
    // With nothing to count, the target shows at once and no sound, hop or full part is started.
    if (start_ == target_) {
        setIndicators(false);
        showValue(target_);
        return true;
    }
    elapsed_ += sane(dt);
    // From 0 to 10 in 1 second, 0.25 seconds gives 2.5. The duration test comes before the
    // division, so a duration of 0 goes straight to the target.
    const double v = elapsed_ > duration_ || !(duration_ > 0.0f)
                         ? static_cast<double>(target_)
                         : start_ + (static_cast<double>(target_) - start_) * elapsed_ / duration_;
    value_ = v;
    // The text drops the fraction while the bar keeps it: at 2.5 the text says 2 and the fill
    // stands at 2.5. Counting down from 10, the number turns to 9 as soon as the value falls below
    // 10.
    const auto shown = static_cast<int32_t>(v);
    writeText(shown);
    setFill(v);
    showHasValue(true);
    // fullShown_ limits this to one time per bar, although later updates may still be at the
    // maximum.
    if (v >= maximum_ && !fullShown_) {
        fullShown_ = true;
        if (fullPart_ != nullptr) {
            fullPart_->setVisible(true);
            fullPart_->play();
        }
        playActionSoundNamed(fullSound_);
    }
    setIndicators(start_ < target_);
    // One tick per update, however many numbers were passed: a jump from 2 to 5 sounds once.
    const bool changed = shown != lastShown_;
    if (changed) {
        playActionSoundNamed(tickSound_);
    }
    // Reaching the target does not start another hop, which would delay the end. restartHop_ is
    // true at first, so the first update starts a hop even if the number has not changed.
    if ((changed && shown != target_) || restartHop_) {
        if (hop_ != nullptr) {
            // The old hop is completed before it is replaced, so the new one does not begin from
            // the middle of a jump.
            hop_->runToEnd();
            hop_.reset();
        }
        if (icon_ != nullptr) {
            hop_ = std::make_unique<HopAction>(icon_, progress_bar::kHopSeconds, progress_bar::kHopHeight);
            // A new hop takes its first step here, and the else branch below steps an older one,
            // so a hop advances once per update.
            if (hop_->step(dt)) {
                hop_.reset();
            }
        }
    } else if (hop_ != nullptr && hop_->step(dt)) {
        hop_.reset();
    }
    lastShown_ = shown;
    restartHop_ = false;
    placeMarker();
    // The time may be up while a hop is still running; the action then continues until the icon
    // has landed.
    if (elapsed_ > duration_ && hop_ == nullptr) {
        setIndicators(false);
        return true;
    }
    return false;
}

// The null bar clip makes the fill, indicator and has-value steps return early; text, tick, hop
// and marker work as in the base class.
CountUpTextAction::CountUpTextAction(TextField* text, int32_t from, int32_t to, int32_t maximum, String textTemplate,
                                     String placeholder, String tickSound, float seconds, DisplayObject* icon,
                                     DisplayObject* marker, int32_t options)
    : ProgressBar(nullptr, text, from, to, maximum, Template{std::move(textTemplate), std::move(placeholder)},
                  std::move(tickSound), seconds, 0, icon, marker, options, nullptr, String()) {}

CountUpTextAction::~CountUpTextAction() = default;

ProgressSource::Item::~Item() = default;

bool ProgressSource::isComplete() const {
    if (const Item* item = firstItem()) {
        // Added in 64 bits so that count and pending cannot overflow: 7 held and 3 pending
        // complete a maximum of 10. While an item is present the fallback counter is not
        // consulted.
        return static_cast<int64_t>(item->count()) + item->pending() >= item->maximum();
    }
    return hasFallbackRow && fallbackCount >= fallbackMaximum;
}

ShowProgressAction::~ShowProgressAction() = default;

bool ShowProgressAction::step(float /*dt*/) {
    // Each path returns true, so the action finishes on its first step even when it has no clip or
    // source.
    if (clip_ == nullptr || source_ == nullptr) {
        return true;
    }
    if (MovieClip* header = clip_->findMovieClip(kHeader)) {
        header->setChildVisible(kHeaderWaiting, false);
    }
    {
        // A bar of no duration: the values show as it is built; it is not kept.
        ProgressBar bar(clip_->findMovieClip(kBar), clip_->findTextField(kValueText), source_->current,
                        source_->current, source_->maximum, String(), String(), 0.0f, 0, nullptr, nullptr,
                        progress_bar::kShowMaximum | progress_bar::kShowNow, nullptr, String());
    }
    if (ProgressSource::Item* item = source_->firstItem()) {
        // Called even without a panel, because the item also fills the clip. If no panel takes the
        // returned object, it is destroyed at the end of this block.
        std::unique_ptr<DisplayObject> shown = item->showIn(*clip_);
        if (shown != nullptr && panel_ != nullptr) {
            panel_->addShownItem(std::move(shown));
        }
        clip_->setTextFieldTextFitted(kCountText, formatCountPattern(String(kCountFormat), item->count()));
    }
    clip_->setChildVisible(kLoading, false);
    return true;
}

} // namespace ql
