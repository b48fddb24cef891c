#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/MovieClip.h"

// A button: a sprite that shows a display object (usually a clip with state animations), takes touches
// and reports completed presses to its listener.
//
// States: 0 normal, 1 pressed, 2 released, -1000 disabled. Each state plays the frames between its start
// and end labels in the content clip (the normal state's labels stand in for a state without its own; a
// missing end label stops on the start frame). A press completes when the pressing touch ends while it
// still lies over the button; with repeatOnHold, holding the touch fires repeated presses (first after
// holdDelay, then every holdRepeatInterval) and the release then fires none.

namespace ql {

class Button;
class ClipFile;
class PartsAnimator;
class Table52Data;

class IButtonListener {
public:
    virtual ~IButtonListener() = default;
    // A text that names the listener (a widget's export name, a button's name); empty by default.
    virtual const String& listenerText() const;
    virtual void onButtonPressed(Button& button) = 0;
};

class Button : public Sprite {
public:
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kPressed = 1;
    static constexpr int32_t kReleased = 2;
    static constexpr int32_t kDisabled = -1000;

    Button();
    ~Button() override;

    bool isButton() const override { return true; }

    // Shows `target` (owned from now on): it becomes the button's child and its clip, when it is one,
    // plays the state animations; the hit rectangle follows its bounds. With `loadFrameClip` and a default
    // frame clip set (setDefaultClip) whose file is loaded, the target is wrapped in that frame clip: the
    // frame takes the target's matrix, the target takes the place of the frame's first child, and the
    // frame plays the state animations. A frame clip file that is not loaded is noted and the target shows
    // on its own. The frame clip is the process-wide one as it was when the button was constructed.
    void setup(std::unique_ptr<DisplayObject> target, bool loadFrameClip = false);
    // Binds an existing clip as the button's content (setup with that clip).
    void attachClip(std::unique_ptr<MovieClip> clip, bool loadFrameClip = false) {
        setup(std::move(clip), loadFrameClip);
    }
    // Setup on the child the button was created on (check buttons then show their flag).
    virtual void setupOnChild(std::unique_ptr<DisplayObject> child, bool loadFrameClip) {
        setup(std::move(child), loadFrameClip);
    }
    DisplayObject* target() const { return owner_; }
    // The clip that shows the state: the frame clip when one was loaded, else the target when it is a clip.
    MovieClip* clip() const { return displayClip; }
    // The target when it is a clip (its labels and texts), also inside a frame clip.
    MovieClip* getOwnerClip() const { return ownerClip; }
    MovieClip* getDisplayClip() const { return displayClip; }
    // Deletes the target and the frame clip.
    void releaseClip();
    // The process-wide frame clip of buttons set up with loadFrameClip (an empty file: none).
    static void setDefaultClip(const String& file, const String& exportName);
    static const String& defaultClipFile();
    static const String& defaultClipExport();
    // The frame clip this button loads on setup (the process-wide one copied at construction).
    const String& getClipFile() const { return clipFile_; }
    const String& getClipExport() const { return clipExport_; }
    // Flag bits the button sets on itself while disabled (the dimmed look by default).
    void setDisabledFlagBits(uint32_t bits);
    uint32_t getDisabledFlagBits() const { return disabledFlagBits_; }
    // While set, the state animation plays again each time the display clip stops.
    void setLoopStateAnimation(bool loop) { loopStateAnimation_ = loop; }

    void setListener(IButtonListener* listener) { listener_ = listener; }
    IButtonListener* getListener() const { return listener_; }
    void setName(const String& name) { name_ = name; }
    const String& getName() const { return name_; }
    // While set (the default), a completed press runs onReleased before the listener hears of it.
    void setReleaseHook(bool hook) { releaseHook_ = hook; }
    // Sets the text of the clip's text field named "label"; the button keeps it as its caption (also when it
    // shows no clip).
    void setText(const String& text);
    const String& caption() const { return caption_; }

    // Touch `touchId` went down on the button and still lies over it (a touch that slid off has lost its
    // bit): only such a touch clicks the button when it ends.
    bool isTouchDown(int touchId) const { return (getPendingTouchMask() & touchBit(touchId)) != 0; }
    int32_t getState() const { return state_; }
    // Ignored when equal to the current state or while disabled.
    void setState(int32_t state);
    void setEnabled(bool enabled);
    bool isEnabled() const { return state_ != kDisabled; }
    void updateHitRect();

    void setRepeatOnHold(bool repeat, float delay = 0.6f, float interval = 0.1f);
    int holdRepeatCount() const { return holdRepeatCount_; }
    int pressCount() const { return presses_; }
    // The press action, as after a touch that began and ended on the button (a scripted press).
    void press() { notifyListener(); }

    static const char* getStateStartLabel(int32_t state);
    static const char* getStateEndLabel(int32_t state);

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void markTouchPending(int touchId) override;
    void clearTouchPending(int touchId) override;
    void releaseTouch(int touchId) override;

protected:
    virtual void onReleased() {}
    virtual void notifyListener();
    virtual void playStateAnimation(MovieClip* clip, int32_t state);

private:
    void takeClip(std::unique_ptr<MovieClip> frame);
    void reapplyState();

    std::unique_ptr<DisplayObject> target_; // the target when no frame clip holds it
    std::unique_ptr<MovieClip> frame_;      // the loaded frame clip (it owns the target then)
    DisplayObject* owner_ = nullptr;
    MovieClip* ownerClip = nullptr;
    MovieClip* displayClip = nullptr;
    bool loopStateAnimation_ = false;
    IButtonListener* listener_ = nullptr;
    String name_;
    String caption_;
    String clipFile_;
    String clipExport_;
    int32_t state_ = kNormal;
    int touchId_ = -1;
    uint32_t disabledFlagBits_ = RenderFlag::kDisabled;
    float holdTime_ = 0.0f;
    float holdDelay_ = 0.6f;
    float holdRepeatInterval_ = 0.1f;
    int holdRepeatCount_ = 0;
    int presses_ = 0;
    bool repeatOnHold_ = false;
    bool releaseHook_ = true;
};

} // namespace ql

namespace ql {

// The game's button: a click callback instead of the listener when set, a locked state that answers
// presses with a message, a click sound, a pulsing highlight, an idle loop, and the label text it was given.
//
// The pulse clock runs 7 units per second (at most 0.018 s of frame time per frame). Past 0.3 the clip
// glows (additive 0 .. 0.4) and, with pulseScales, grows (1 .. 1.08) on a sine; a timed pulse stops once
// the clock passes (duration + 0.3) x 7 and puts scale and glow back. A touch freezes the pulse (a timed
// one ends at once); a move or the release restarts the clock at -pi/2.
class GameButton : public Button {
public:
    // The label fields a game button writes into, in the order they are looked for.
    static constexpr const char* kLabelName = "label";
    static constexpr const char* kLabelNameAlt = "title";
    // The idle range state 0 plays (and keeps replaying) with idleLoop.
    static constexpr const char* kIdleStartLabel = "idle";
    static constexpr const char* kIdleEndLabel = "idle_end";

    GameButton();
    ~GameButton() override;
    // Back to the state after construction without a sound; the click callback stays.
    void reset();

    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    // Locked buttons are dimmed (alpha 0.7 when `dim`) and answer presses with `message` (shown through
    // the message hook); they still press and play their sound.
    void setLocked(bool locked, const String& message = String(), bool dim = true);
    bool isLocked() const { return locked; }
    // The sound played on every press (empty: silence), through the sound hook. Buttons start with the
    // process-wide game-button sound (getGameButtonSound).
    GameButton& setSound(const String& sound) {
        clickSound = sound;
        return *this;
    }
    const String& getSound() const { return clickSound; }
    // Process-wide hooks: how sounds play and how a locked button's message shows (none by default).
    static void setSoundHook(std::function<void(const String&)> hook);
    static void setMessageHook(std::function<void(const String&)> hook);
    // Pulsing highlight for `duration` seconds (below 1: endless, keeping an earlier stop time), starting
    // at `phase` seconds into the pulse; `scales` also grows the clip a little. The same `on` again changes
    // only `scales`; switching off puts the clip's scale and glow back.
    void setPulse(bool on, int duration = 0, bool scales = true, float phase = 0.0f);
    bool isPulsing() const { return pulseOn; }
    float getPulseTime() const { return pulseTime; }
    bool isPulseFrozen() const { return pulseFrozen; }
    // Shows `text` in the label field ("label", else "title"): the field keeps the y it had before the
    // first label text; a text that differs from what the field shows, or from the last label text, is
    // fitted to the box; `shrink` adds the shrink-to-fit alignment. Nothing without a label field.
    void setLabel(const String& text, bool shrink = false);
    void setLabelText(const String& text) { setLabel(text, false); }
    const String& getLastLabelText() const { return lastLabelText; }
    const String& markedName() const { return getName(); }
    // Any touch that enters the button shows it pressed, not only the one that pressed it.
    void setPressOnEnter(bool on) { pressOnEnter = on; }
    void setPressOnAnyTouch(bool any) { setPressOnEnter(any); }
    // State 0 plays the idle range and replays it whenever it stops.
    void setIdleLoop(bool on);
    bool hasIdleLoop() const { return idleLoop; }
    // No state animation at all (every state label empty).
    void setNoStateAnimation(bool on) { noStateAnimation = on; }
    const char* getStateStartLabel(int32_t state) const;
    const char* getStateEndLabel(int32_t state) const;
    // Replaces the button's parts animator (the previous one reset and deleted) by one for the row over the
    // button's clip, owned by the button. Null without a clip.
    static PartsAnimator* replacePartsAnimator(GameButton& button, const Table52Data* row);
    static PartsAnimator* replacePartsAnimator(GameButton& button, const ClipFile* file, const String& exportName);
    PartsAnimator* getPartsAnimator() const { return partsAnimator_.get(); }
    // The label field's scale (0 until captured; captured when the button is made and after a content-scale
    // pass). False without a label field.
    bool captureLabelScale();
    // Stores the look (style) byte and puts the button back to its normal state.
    void setStyleAndReset(uint8_t style) {
        style_ = style;
        setState(kNormal);
    }
    uint8_t getStyle() const { return style_; }
    // A number the button's owner keeps on it (slot buttons: their index); -1 (no tag) when made.
    void setIntTag(int32_t tag) { intTag_ = tag; }
    int32_t getIntTag() const { return intTag_; }
    float getLabelScaleX() const { return labelScaleX; }
    float getLabelScaleY() const { return labelScaleY; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void markTouchPending(int touchId) override;

protected:
    void notifyListener() override;
    void playStateAnimation(MovieClip* clip, int32_t state) override;

private:
    void endPulse();
    TextField* findLabelField() const;

    bool pressOnEnter = false;
    std::function<void()> onClick_;
    bool locked = false;
    String lockedMessage;
    String lastLabelText;
    String clickSound;
    float labelScaleX = 0.0f;
    float labelScaleY = 0.0f;
    bool labelYKnown = false;
    float labelY = 0.0f;
    bool idleLoop = false;
    bool noStateAnimation = false;
    bool pulseOn = false;
    float pulseTime = 0.0f;
    float pulseStopTime = 0.0f;
    bool pulseScales = true;
    bool pulseFrozen = false;
    std::unique_ptr<PartsAnimator> partsAnimator_;
    uint8_t style_ = 0;
    int32_t intTag_ = -1;
};

// The game button ScalableWidget::createCallbackButton makes: made for a data pointer (the widget), marked
// -3 for the tree walks (which treat it as a game button), its press running the callable stored with
// setOnClick. Two values (-1,000,000,000 at start), a flag byte and a text the owner keeps with it.
class CallbackButton : public GameButton {
public:
    static constexpr int kWalkMark = -3;
    static constexpr float kUnsetValue = -1000000000.0f;

    explicit CallbackButton(void* data = nullptr) : data_(data) { walkMark = kWalkMark; }
    ~CallbackButton() override {
        valueA = valueB = kUnsetValue;
        flag = 0;
        text = String();
    }
    void* data() const { return data_; }

    float valueA = kUnsetValue;
    float valueB = kUnsetValue;
    uint8_t flag = 0;
    String text;

private:
    void* data_;
};

// The sound every new game button plays on a click (empty until the game sets it: silence).
const String& getGameButtonSound();
void setGameButtonSound(const String& sound);
// The x and y scale of the first text field child of `clip` named as a button label ("label", or a name
// starting with "title"); false (the scales untouched) when there is none or no clip.
bool findButtonLabelScale(MovieClip* clip, float& scaleX, float& scaleY);
// Plays a button's click sound through the game button's sound hook (nothing for an empty name or
// without a hook).
void playButtonSound(const String& sound);
// A game button put in the place of `child`, a child of `owner`: the button takes the child's name and
// shows the child at its own origin (with `resetColour` the child also drops its colour transform). Null,
// with nothing changed, when `child` is not an instance of `owner`.
GameButton* replaceChildWithGameButton(MovieClip& owner, DisplayObject* child, const char* name,
                                       bool resetColour = false);

} // namespace ql

namespace ql {

// A game button that also listens to buttons (item cards whose parts are buttons): it names itself by its
// button name; presses reported through the listener interface go to the forward handler, when one is
// set, and change nothing otherwise.
class ListeningGameButton : public GameButton, public IButtonListener {
public:
    const String& listenerText() const override { return getName(); }
    void onButtonPressed(Button& button) override {
        if (forward_) {
            forward_(button);
        }
    }
    void setForward(std::function<void(Button&)> forward) { forward_ = std::move(forward); }

private:
    std::function<void(Button&)> forward_;
};

} // namespace ql
