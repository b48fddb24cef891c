/*
 * Turns touches into button states, label-driven animations and press reports. Touch handlers and
 * setEnabled() change state_ through setState(), which plays the matching frame range, while
 * draw() counts hold repeats and returns a finished release to normal. setup() comes before any of
 * this shows on a clip: it takes ownership of the shown object and chooses the clip that animates.
 * GameButton plugs into the same path by overriding notifyListener() and playStateAnimation(),
 * adding sound, lock, callback, idle loop and pulse. The default frame clip, the click sound and
 * the hooks are process-wide and shared by the buttons.
 */
#include "ui/Button.h"
#include "ui/DisplayTreeOps.h"

#include "core/Log.h"
#include "data/StartupChecks.h"
#include "ui/ClipFile.h"

namespace ql {

const String& IButtonListener::listenerText() const {
    static const String empty;
    return empty;
}

namespace {

constexpr const char kLabelField[] = "label";

} // namespace

Button::Button() : clipFile_(defaultClipFile()), clipExport_(defaultClipExport()) {
    interactive_ = true;
}

Button::~Button() {
    releaseClip();
}

namespace {

// A function-local static is built on first use, so a button constructed during static
// initialisation still finds a valid string.
String& defaultFile() {
    static String file;
    return file;
}

String& defaultExport() {
    static String name;
    return name;
}

} // namespace

void Button::setDefaultClip(const String& file, const String& exportName) {
    defaultFile() = file;
    defaultExport() = exportName;
}

const String& Button::defaultClipFile() {
    return defaultFile();
}

const String& Button::defaultClipExport() {
    return defaultExport();
}

// The children are detached before their owners are reset, because the child list is filled from
// plain pointers to objects that target_ and frame_ own. owner_, ownerClip and displayClip own
// nothing and are cleared last. Calling this on an empty button does no harm.
void Button::releaseClip() {
    removeAllChildren();
    frame_.reset(); // holds the target when there is one
    target_.reset();
    owner_ = nullptr;
    ownerClip = nullptr;
    displayClip = nullptr;
}

// Replaces the whole content: the old target and frame are deleted first, and a null target leaves
// the button empty. When no frame clip can be had, the target itself becomes the child and
// ownerClip, set below, stays the clip that animates.
void Button::setup(std::unique_ptr<DisplayObject> target, bool loadFrameClip) {
    releaseClip();
    target_ = std::move(target);
    if (target_ == nullptr) {
        return;
    }
    target_->removeFromParent();
    owner_ = target_.get();
    ownerClip = owner_->isMovieClip() ? static_cast<MovieClip*>(owner_) : nullptr;
    displayClip = ownerClip;
    owner_->setInteractive(true); // a sprite and its subtree; nothing for a leaf
    if (loadFrameClip && !clipFile_.isEmpty()) {
        // A file not loaded yet is loaded now only while on-demand loading is switched on.
        if (isClipFileRegistered(clipFile_)) {
            // A null result is acceptable here: takeClip() then shows the target on its own.
            takeClip(createExportedClip(clipFile_, clipExport_));
            return;
        }
        if (isOnDemandResourceLoading()) {
            if (std::unique_ptr<MovieClip> frame = createExportedClip(clipFile_, clipExport_)) {
                takeClip(std::move(frame));
                return;
            }
        }
        debugLog(String::format("button frame clip file \"%s\" is not loaded: the button shows its own clip",
                                clipFile_.c_str()));
    }
    addChild(owner_);
    reapplyState();
}

// On success the ownership chain changes: target_ moves into the frame and becomes null, while
// owner_ keeps pointing at the same object inside the frame's tree. On failure target_ keeps the
// object, and displayClip stays what setup() made it.
void Button::takeClip(std::unique_ptr<MovieClip> frame) {
    DisplayObject* placeholder = frame != nullptr && frame->getNumChildren() > 0 ? frame->getChildAt(0) : nullptr;
    if (placeholder == nullptr || !frame->isInstance(placeholder)) {
        if (frame != nullptr) {
            reportError(String::format("button frame clip \"%s\" has no place for the button's clip",
                                       clipExport_.c_str()));
        }
        addChild(owner_); // shown on its own
        reapplyState();
        return;
    }
    frame->setInteractive(true);
    // The matrix is copied before replaceChild(), because that call gives the target the
    // placeholder's matrix; afterwards the button's placement would be lost.
    frame->setMatrix(owner_->getMatrix());
    // The target takes the placeholder's place (and matrix); the placeholder goes.
    frame->replaceChild(placeholder, std::move(target_));
    frame_ = std::move(frame);
    displayClip = frame_.get();
    addChild(frame_.get());
    reapplyState();
}

void Button::reapplyState() {
    // The idle frames first (they give the hit rectangle), then the state the button was in: a disabled
    // button stays disabled, a held one shows its pressed frames on the new clip.
    const int32_t previous = state_;
    // -1 matches no state, so the setState() below passes both of its early-return tests even when
    // the button was normal or disabled.
    state_ = -1;
    setState(kNormal);
    updateHitRect();
    if (previous == kDisabled) {
        setEnabled(false);
    } else if (previous != kNormal && previous != -1) {
        setState(previous);
    }
}

// While disabled, the old bits are taken out and the new ones put in at once. Otherwise
// setEnabled(true), which clears just the current disabledFlagBits_, would leave the old ones set.
void Button::setDisabledFlagBits(uint32_t bits) {
    if (state_ == kDisabled) {
        flags_ &= ~disabledFlagBits_;
        disabledFlagBits_ = bits;
        flags_ |= bits;
    } else {
        disabledFlagBits_ = bits;
    }
}

void Button::setText(const String& text) {
    caption_ = text;
    if (MovieClip* c = ownerClip) {
        c->setTextFieldText(kLabelField, text);
    }
}

const char* Button::getStateStartLabel(int32_t state) {
    switch (state) {
    case kNormal: return "up";
    case kPressed: return "down";
    case kReleased: return "release";
    case kDisabled: return "disabled";
    default: return nullptr;
    }
}

const char* Button::getStateEndLabel(int32_t state) {
    switch (state) {
    case kNormal: return "up_end";
    case kPressed: return "down_end";
    case kReleased: return "release_end";
    case kDisabled: return "disabled_end";
    default: return nullptr;
    }
}

// Resolves a state to a frame range. If "up" is frame 0, "up_end" is 9 and there is no "down",
// pressing plays 0 to 9; with "down" at 10 but no "down_end", the clip stops on 10. Without any
// usable start label the clip is left as it is.
void Button::playStateAnimation(MovieClip* c, int32_t state) {
    if (c == nullptr) {
        return;
    }
    const int s0 = c->getFrameIndexByLabel(getStateStartLabel(kNormal));
    const int e0 = c->getFrameIndexByLabel(getStateEndLabel(kNormal));
    int s = s0;
    int e = e0;
    if (state != kNormal) {
        s = c->getFrameIndexByLabel(getStateStartLabel(state));
        e = c->getFrameIndexByLabel(getStateEndLabel(state));
        // Start and end fall back as a pair, so a normal start is not combined with another
        // state's end.
        if (s == -1) {
            s = s0;
            e = e0;
        }
    }
    if (s == -1) {
        return;
    }
    if (e == -1) {
        c->gotoAndStop(s);
    } else {
        c->playRange(s, e, MovieClip::kPlaying, false);
    }
}

// Disabled is sticky: no state request gets out of it, and setEnabled(true) has to overwrite
// state_ first.
void Button::setState(int32_t state) {
    if (state == state_ || state_ == kDisabled) {
        return;
    }
    state_ = state;
    playStateAnimation(clip(), state);
}

void Button::setEnabled(bool enabled) {
    if (enabled) {
        flags_ &= ~disabledFlagBits_;
        if (state_ == kDisabled) {
            // Steps out of the disabled state by hand, since setState() refuses to leave it.
            state_ = -1;
            setState(kNormal);
        }
    } else if (state_ != kDisabled) {
        flags_ |= disabledFlagBits_;
        state_ = kNormal; // leaves the current state so the disabled one is applied
        setState(kDisabled);
        state_ = kDisabled;
    }
}

// Takes the bounds of the content as it stands now. setState() does not call this, so pressed
// frames of another size keep the rectangle measured on the idle frames; call it again after
// changing the content's size.
void Button::updateHitRect() {
    DisplayObject* shown = displayClip != nullptr ? displayClip : owner_;
    if (shown == nullptr) {
        clearHitRect();
        return;
    }
    setHitRect(shown->getBounds(), true);
}

void Button::setRepeatOnHold(bool repeat, float delay, float interval) {
    repeatOnHold_ = repeat;
    holdDelay_ = delay;
    holdRepeatInterval_ = interval;
}

void Button::notifyListener() {
    ++presses_;
    if (listener_ != nullptr) {
        listener_->onButtonPressed(*this);
    }
}

bool Button::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                  uint32_t flags, float dt) {
    // Hold repeat.
    const bool held = isEnabled() && repeatOnHold_ && touchId_ != -1 && (pendingTouchMask_ & touchBit(touchId_)) != 0;
    // With the default delay of 0.6 and interval of 0.1, the first repeat comes after 0.6 s and
    // the next ones 0.1 s apart. The timer restarts from zero, so one frame fires at most one
    // press and any overshoot is dropped. A frame with dt of 0 leaves the timer untouched.
    if (held && dt > 0.0f) {
        holdTime_ += dt;
        const float due = holdRepeatCount_ == 0 ? holdDelay_ : holdRepeatInterval_;
        if (holdTime_ >= due) {
            ++holdRepeatCount_;
            // Written directly instead of through setState(), so a repeat does not start the
            // release animation. The touchId_ test further down keeps the state from returning to
            // normal while the finger is still down.
            state_ = kReleased;
            // The listener runs in the middle of the draw, and members are used after it, so the
            // button must outlive this call.
            notifyListener();
            holdTime_ = 0.0f;
        }
    } else if (!held) {
        holdTime_ = 0.0f;
    }
    const bool drew = Sprite::draw(context, parentMatrix, parentColour, flags, dt);
    MovieClip* c = clip();
    // Checked after Sprite::draw(), which advances the clip, so a release animation ending in this
    // frame returns to normal at once. Without a clip there is nothing to wait for.
    if (state_ == kReleased && (c == nullptr || c->getPlayState() == MovieClip::kStopped) && touchId_ == -1) {
        setState(kNormal);
    }
    if (loopStateAnimation_ && c != nullptr && c->getPlayState() == MovieClip::kStopped) {
        playStateAnimation(c, state_);
    }
    return drew;
}

// A disabled button records no touch and keeps its state, but still passes the event to Sprite and
// returns true.
bool Button::onTouchBegin(const TouchEvent& event) {
    if (isEnabled()) {
        setState(kPressed);
        touchId_ = event.touchId;
        holdTime_ = 0.0f;
        holdRepeatCount_ = 0;
    }
    Sprite::onTouchBegin(event);
    return true;
}

// Restores the pressed look when the touch that pressed the button slides back onto it; other
// touches do not match touchId_.
void Button::markTouchPending(int touchId) {
    Sprite::markTouchPending(touchId);
    if (touchId == touchId_) {
        setState(kPressed);
    }
}

// Sliding off shows the normal state but keeps touchId_, which is how markTouchPending()
// recognises the touch on its return. A release animation already under way is left to finish.
void Button::clearTouchPending(int touchId) {
    Sprite::clearTouchPending(touchId);
    if (state_ != kReleased) {
        setState(kNormal);
    }
}

bool Button::onTouchEnd(const TouchEvent& event) {
    // Read before the base class handles the end of the touch, as that may drop the pending bit.
    const bool wasDown = isTouchDown(event.touchId);
    Sprite::onTouchEnd(event);
    touchId_ = -1;
    if (wasDown && isEnabled() && !(repeatOnHold_ && holdRepeatCount_ > 0)) {
        // The state changes before the hook and the listener run, so both see kReleased.
        setState(kReleased);
        if (releaseHook_) {
            onReleased();
        }
        notifyListener();
    }
    return true;
}

// Forgets the touch without reporting a press.
void Button::releaseTouch(int touchId) {
    Sprite::releaseTouch(touchId);
    touchId_ = -1;
}

} // namespace ql

#include <algorithm>
#include <cmath>

#include "ui/PartsAnimator.h"

namespace ql {

namespace {

std::function<void(const String&)>& soundHook() {
    static std::function<void(const String&)> hook;
    return hook;
}

std::function<void(const String&)>& messageHook() {
    static std::function<void(const String&)> hook;
    return hook;
}

constexpr float kPulseSpeed = 7.0f;
// A disabled game button shows its disabled frames only: it marks itself with the caller's bit, not the
// grey look of a plain button.
constexpr uint32_t kGameButtonDisabledBits = RenderFlag::kFlag16;
constexpr float kPulseDelay = 0.3f;

} // namespace

namespace {

String& gameButtonSound() {
    static String sound;
    return sound;
}

} // namespace

const String& getGameButtonSound() {
    return gameButtonSound();
}

void setGameButtonSound(const String& sound) {
    gameButtonSound() = sound;
}

void playButtonSound(const String& sound) {
    if (!sound.isEmpty() && soundHook()) {
        soundHook()(sound);
    }
}

// reset() empties clickSound, so the process-wide sound has to be taken after it.
GameButton::GameButton() {
    reset();
    walkMark = -2; // the text-scaling walk recognises buttons by this mark
    clickSound = getGameButtonSound();
    setDisabledFlagBits(kGameButtonDisabledBits);
}

// The animator works on the button's clip, which ~Button deletes after this body has run, so it is
// reset while the clip still exists.
GameButton::~GameButton() {
    reset();
    if (partsAnimator_ != nullptr) {
        partsAnimator_->reset();
    }
}

// The previous animator is dropped even when there is no clip and the result is null. The new one
// is bound to the clip of this moment, so replace it again after another setup().
PartsAnimator* GameButton::replacePartsAnimator(GameButton& button, const Table52Data* row) {
    if (button.partsAnimator_ != nullptr) {
        button.partsAnimator_->reset();
        button.partsAnimator_.reset();
    }
    if (button.clip() == nullptr) {
        return nullptr;
    }
    button.partsAnimator_ = std::make_unique<PartsAnimator>(row, button.clip(), false);
    return button.partsAnimator_.get();
}

PartsAnimator* GameButton::replacePartsAnimator(GameButton& button, const ClipFile* file, const String& exportName) {
    if (button.partsAnimator_ != nullptr) {
        button.partsAnimator_->reset();
        button.partsAnimator_.reset();
    }
    if (button.clip() == nullptr) {
        return nullptr;
    }
    button.partsAnimator_ = std::make_unique<PartsAnimator>(file, exportName, button.clip(), false);
    return button.partsAnimator_.get();
}

// Writes fields and touches no clip, which lets the constructor call it before setup() has
// supplied a target.
void GameButton::reset() {
    pressOnEnter = false;
    clickSound = String();
    labelScaleX = 0.0f;
    labelScaleY = 0.0f;
    labelYKnown = false;
    labelY = 0.0f;
    idleLoop = false;
    noStateAnimation = false;
    lockedMessage = String();
    lastLabelText = String();
    locked = false;
    pulseOn = false;
    pulseTime = 0.0f;
    pulseStopTime = 0.0f;
    pulseScales = true;
    pulseFrozen = false;
    intTag_ = -1;
}

void GameButton::setSoundHook(std::function<void(const String&)> hook) {
    soundHook() = std::move(hook);
}

void GameButton::setMessageHook(std::function<void(const String&)> hook) {
    messageHook() = std::move(hook);
}

void GameButton::setLocked(bool isLocked, const String& message, bool dim) {
    lockedMessage = message;
    locked = isLocked;
    setDisabledRecursive(this, isLocked); // the whole button dims, a tinted label turning grey
    DisplayObject::setDimmed(isLocked, dim);
}

void GameButton::setPulse(bool on, int duration, bool scales, float phase) {
    // Repeating the same value leaves the clock alone, so this can be called every frame without
    // restarting the pulse.
    if (on != pulseOn) {
        pulseTime = phase * kPulseSpeed;
        if (duration >= 1) {
            // A duration of 2 stops at (2 + 0.3) * 7 = 16.1. The phase counts towards that:
            // starting at 0.5 sets the clock to 3.5, leaving 12.6 units, or 1.8 s.
            pulseStopTime = (static_cast<float>(duration) + kPulseDelay) * kPulseSpeed;
        }
    }
    pulseOn = on;
    pulseScales = scales;
    if (!on) {
        endPulse();
    }
}

// Sets the scale to exactly 1 and the added colour to zero, not to values saved earlier, so a
// target with a scale of its own does not get it back.
void GameButton::endPulse() {
    pulseOn = false;
    if (DisplayObject* t = target()) {
        t->setScale(1.0f);
        t->colorTransform().setAddRgb(0, 0, 0);
    }
}

TextField* GameButton::findLabelField() const {
    MovieClip* owner = getOwnerClip();
    if (owner == nullptr) {
        return nullptr;
    }
    TextField* field = owner->findTextField(kLabelName);
    return field != nullptr ? field : owner->findTextField(kLabelNameAlt);
}

void GameButton::setLabel(const String& text, bool shrink) {
    TextField* field = findLabelField();
    if (field == nullptr) {
        // The text is lost; the log says which field the button's clip lacks.
        debugLog(String::format("button label text not set: the clip has no text field \"%s\"", kLabelName));
        return;
    }
    // The first call remembers the field's y and later calls put it back before setting text, so a
    // shift made while fitting one label does not carry over to the next.
    if (labelYKnown) {
        field->setY(labelY);
    } else {
        labelY = field->getY();
        labelYKnown = true;
    }
    // Copied before setText() so the old and new contents can be compared. A field that already
    // shows "OK" is still fitted on the first setLabel("OK"), because lastLabelText is empty then;
    // a second identical call skips the fitting.
    const String before = field->getText();
    field->setText(text);
    if (!(before == field->getText()) || !(lastLabelText == text)) {
        field->setTextFitted(text);
        lastLabelText = text;
    }
    if (shrink) {
        field->setAlignShrink();
    }
}

// Looks at direct children in order and takes the first match, whereas findLabelField() prefers
// "label" over "title". "label" must match whole, ignoring case, but "title" is a prefix:
// "title_2" matches and "label2" does not.
bool findButtonLabelScale(MovieClip* clip, float& scaleX, float& scaleY) {
    if (clip == nullptr) {
        return false;
    }
    for (int i = 0; i < clip->getNumChildren(); ++i) {
        DisplayObject* child = clip->getChildAt(i);
        if (child == nullptr || !child->isTextField()) {
            continue;
        }
        const String name = instanceNameOf(*child);
        if (name.equalsIgnoreCase(GameButton::kLabelName) || name.startsWith(GameButton::kLabelNameAlt)) {
            scaleX = child->getScaleX();
            scaleY = child->getScaleY();
            return true;
        }
    }
    return false;
}

bool GameButton::captureLabelScale() {
    return findButtonLabelScale(getOwnerClip(), labelScaleX, labelScaleY);
}

void GameButton::setIdleLoop(bool on) {
    idleLoop = on;
    // Switches a button at rest to the new range immediately; in other states the flag takes
    // effect on the return to normal.
    if (getState() == kNormal) {
        playStateAnimation(clip(), kNormal);
    }
}

// Hides the static Button function of the same name and does not override it:
// Button::playStateAnimation() keeps using the plain labels, which is why the idle range is
// handled separately below.
const char* GameButton::getStateStartLabel(int32_t state) const {
    if (noStateAnimation) {
        return "";
    }
    return state == kNormal && idleLoop ? kIdleStartLabel : Button::getStateStartLabel(state);
}

const char* GameButton::getStateEndLabel(int32_t state) const {
    if (noStateAnimation) {
        return "";
    }
    return state == kNormal && idleLoop ? kIdleEndLabel : Button::getStateEndLabel(state);
}

void GameButton::playStateAnimation(MovieClip* c, int32_t state) {
    // Cleared on every state change and set again just for the idle case, so a pressed or released
    // range plays once. While it is set, Button::draw() calls this method again whenever the clip
    // stops.
    setLoopStateAnimation(false);
    if (noStateAnimation || c == nullptr) {
        return;
    }
    if (state == kNormal && idleLoop) {
        const int s = c->getFrameIndexByLabel(kIdleStartLabel);
        const int e = c->getFrameIndexByLabel(kIdleEndLabel);
        if (s == -1) {
            // Without an idle label the normal range is played, and the flag set below makes that
            // one repeat instead.
            Button::playStateAnimation(c, state);
        } else if (e == -1) {
            c->gotoAndStop(s);
        } else {
            c->playRange(s, e, MovieClip::kPlaying, false);
        }
        setLoopStateAnimation(true);
        return;
    }
    Button::playStateAnimation(c, state);
}

bool GameButton::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) {
    if (pulseOn && !pulseFrozen && dt > 0.0f) {
        // The step is capped at 0.018 * 7 = 0.126, so a long frame cannot make the pulse jump. At
        // 30 frames per second the pulse therefore runs slower than real time.
        pulseTime += std::min(dt, 0.018f) * kPulseSpeed;
        if (pulseTime > kPulseDelay) {
            // Just past the delay w is 1, giving scale 1.04 and glow 0.2. A quarter turn later,
            // near a clock of 1.87, w is 2: scale 1.08 and glow 0.4.
            const float w = std::sin(pulseTime - kPulseDelay) + 1.0f; // 0 .. 2
            if (DisplayObject* t = target()) {
                if (pulseScales) {
                    t->setScale(1.0f + 0.04f * w);
                }
                t->colorTransform().setAddRgb(0.2f * w, 0.2f * w, 0.2f * w);
            }
            // Tested after the look was applied, so endPulse() has the last word and no pulse
            // scale remains on the target.
            if (pulseStopTime > 0.0f && pulseTime > pulseStopTime) {
                endPulse();
            }
        }
    }
    return Button::draw(context, parentMatrix, parentColour, flags, dt);
}

// An endless pulse stays on while touched and holds the scale and glow of its last frame.
bool GameButton::onTouchBegin(const TouchEvent& event) {
    pulseTime = 0.0f;
    pulseFrozen = true;
    if (pulseStopTime > 0.0f && pulseOn) {
        endPulse();
    }
    return Button::onTouchBegin(event);
}

bool GameButton::onTouchMove(const TouchEvent& event) {
    // From -pi/2 the clock needs about 1.87 units, roughly 0.27 s, to pass the delay, so the pulse
    // resumes a moment after the touch.
    pulseTime = -1.5707964f;
    pulseFrozen = false;
    Button::onTouchMove(event);
    return false;
}

bool GameButton::onTouchEnd(const TouchEvent& event) {
    pulseTime = -1.5707964f;
    pulseFrozen = false;
    return Button::onTouchEnd(event);
}

void GameButton::markTouchPending(int touchId) {
    Button::markTouchPending(touchId);
    // The base call reacts to the button's own touch; this adds the others. setState() still
    // refuses while the button is disabled.
    if (pressOnEnter && getState() != kPressed) {
        setState(kPressed);
    }
}

// Reached from a release, from each hold repeat and from press(). The sound comes first, so a
// locked button is heard too. A locked press or one answered by onClick_ does not reach
// Button::notifyListener(), so neither the listener nor pressCount() learns of it.
void GameButton::notifyListener() {
    playButtonSound(clickSound);
    if (locked) {
        if (!lockedMessage.isEmpty() && messageHook()) {
            messageHook()(lockedMessage);
        }
        return;
    }
    if (onClick_) {
        onClick_();
    } else {
        Button::notifyListener();
    }
}

GameButton* replaceChildWithGameButton(MovieClip& owner, DisplayObject* child, const char* name, bool resetColour) {
    auto button = std::make_unique<GameButton>();
    // Ownership moves into the owner's tree on the next line, so a plain pointer is kept for the
    // setup and the result.
    GameButton* raw = button.get();
    std::unique_ptr<DisplayObject> shown = owner.replaceChild(child, std::move(button));
    if (shown == nullptr) {
        return nullptr;
    }
    // The button has taken over the child's placement, so the child goes to the identity;
    // otherwise a child at x = 100 would be offset twice and appear at 200.
    shown->setMatrix(Matrix2x3());
    if (resetColour) {
        shown->setColorTransform(ColorTransform());
    }
    raw->setName(String(name));
    raw->setup(std::move(shown));
    return raw;
}

} // namespace ql
