#pragma once

#include "core/ActionSequence.h"
#include "core/String.h"

#include <cstdint>
#include <functional>
#include <memory>

// The small timed actions screens animate themselves with: wait, play a range of a clip, fade, hop, count
// a number up in a text field, play a sound, call back. Each is a UiAction (core/ActionSequence.h) that a
// screen runs through an ActionSequence or an ActionSet (ui/ActionSet.h), or steps itself, and deletes
// once it has finished. Targets (display objects, text fields, clips) belong to the screen. Actions report
// nothing: a missing target makes most of them finish at once. Main thread only.

namespace ql {

class DisplayObject;
class FlyingItem;
class GameData;
class MovieClip;
class TabPage;
class TextField;

// How the actions play a sound row of table 4; installed by the game's sound side (nothing plays until
// then). With rowDelay false the row's own delay range is skipped for this one sound.
using ActionSoundPlayer = std::function<void(const GameData* soundRow, bool rowDelay)>;
void setActionSoundPlayer(ActionSoundPlayer player);
// Plays the row (nothing for null); plays the row of that name (nothing for an empty or unknown name).
void playActionSound(const GameData* soundRow, bool rowDelay = true);
void playActionSoundNamed(const String& name);

// How a count-up writes a number of seconds as days or hours; installed by the application (until then
// the number alone).
using DurationTextMaker = std::function<String(int32_t seconds)>;
void setCountUpDurationText(DurationTextMaker maker);

// A number through a text pattern of the data: each "%d" (or "%i") becomes the number, "%%" a '%', and any
// other '%' stays as it is; an empty pattern gives the number alone. No printf is handed a data pattern.
String formatCountPattern(const String& pattern, int64_t value);

// Waits: finished once the remaining time is below 0 (a 0 s delay ends on the first step with dt > 0).
class DelayAction final : public UiAction {
public:
    explicit DelayAction(float seconds);
    ~DelayAction() override;
    bool step(float dt) override;
    float remaining() const { return remaining_; }

private:
    float remaining_;
};

// Plays a range of a clip and, by default, waits until it reaches the range's end.
class ClipRangeAction final : public UiAction {
public:
    explicit ClipRangeAction(MovieClip* clip, bool resetFirst = false);
    ~ClipRangeAction() override;

    void setStartFrame(int32_t frame) { startFrame_ = frame; }
    void setEndFrame(int32_t frame) { endFrame_ = frame; }
    // The frame bearing the label (-1 without one) becomes the start or end frame; returns it.
    int32_t setStartLabel(const String& label);
    int32_t setEndLabel(const String& label);
    void setWaitForEnd(bool wait) { waitForEnd_ = wait; }
    void setReverse(bool reverse) { reverse_ = reverse; }
    void setLoop(bool loop) { loop_ = loop; }
    // Seconds after which the clip stops and the action ends (not above 0: none).
    void setTimeLimit(float seconds) { timeLimit_ = seconds; }
    // The frame the clip stops on at the time limit or when finished (-1: none).
    void setFinalFrame(int32_t frame) { finalFrame_ = frame; }

    bool step(float dt) override;
    // Shows and stops at the final frame, else the end frame, else the clip's last frame.
    void finish() override;

    int32_t startFrame() const { return startFrame_; }
    int32_t endFrame() const { return endFrame_; }
    bool started() const { return started_; }

private:
    MovieClip* clip_;
    bool started_ = false;
    bool waitForEnd_ = true;
    bool reverse_ = false;
    int32_t endFrame_ = -1;
    int32_t startFrame_ = 0;
    float timeLimit_ = -1.0f;
    float elapsed_ = 0.0f;
    int32_t finalFrame_ = -1;
    bool loop_ = false;
    bool resetFirst_;
};

// Plays a sound row once (unless finished first) and is finished, instantly.
class SoundAction final : public UiAction {
public:
    explicit SoundAction(const GameData* soundRow, bool useRowDelay = true);
    ~SoundAction() override;
    bool step(float dt) override;
    void finish() override { enabled_ = false; }
    bool isInstant() const override { return true; }

private:
    const GameData* row_;
    bool enabled_ = true;
    bool useRowDelay_;
};

// Plays a sound row when a clip shows a frame; waits while there is no clip.
class FrameSoundAction final : public UiAction {
public:
    // The frame of the label in the clip (-1 without a clip or label).
    FrameSoundAction(const GameData* soundRow, MovieClip* clip, const String& frameLabel);
    FrameSoundAction(const GameData* soundRow, MovieClip* clip, int32_t frame);
    ~FrameSoundAction() override;
    bool step(float dt) override;
    void finish() override { enabled_ = false; }
    int32_t frame() const { return frame_; }

private:
    const GameData* row_;
    bool enabled_ = true;
    MovieClip* clip_;
    int32_t frame_;
};

class SetVisibleAction final : public UiAction {
public:
    SetVisibleAction(DisplayObject* target, bool visible) : target_(target), visible_(visible) {}
    ~SetVisibleAction() override;
    bool step(float dt) override;
    bool isInstant() const override { return true; }

private:
    DisplayObject* target_;
    bool visible_;
};

class SetTextAction final : public UiAction {
public:
    SetTextAction(TextField* field, String text, bool fitted)
        : field_(field), text_(std::move(text)), fitted_(fitted) {}
    ~SetTextAction() override;
    bool step(float dt) override;
    bool isInstant() const override { return true; }

private:
    TextField* field_;
    String text_;
    bool fitted_;
};

// What a CallbackAction calls: one operation taking an int.
class ActionListener {
public:
    virtual ~ActionListener();
    virtual void onAction(int32_t argument) = 0;
};

class CallbackAction final : public UiAction {
public:
    CallbackAction(ActionListener* listener, int32_t argument) : listener_(listener), argument_(argument) {}
    ~CallbackAction() override;
    bool step(float dt) override;
    bool isInstant() const override { return true; }

private:
    ActionListener* listener_;
    int32_t argument_;
};

// Calls its callable each step until it returns true (then the callable is destroyed).
class PollAction final : public UiAction {
public:
    explicit PollAction(std::function<bool()> poll) : poll_(std::move(poll)) {}
    ~PollAction() override;
    bool step(float dt) override;

private:
    std::function<bool()> poll_;
};

// Shows the target and raises its alpha from 0 to 1; the alpha of a step is taken before its dt is added.
// kWhole shows the target with everything it holds (a sprite's show), kOwnFlag only the target's own flag,
// so that what stays hidden inside it stays hidden.
class FadeInAction final : public UiAction {
public:
    enum Shows { kWhole, kOwnFlag };
    FadeInAction(float seconds, DisplayObject* target, Shows shows = kWhole)
        : duration_(seconds), target_(target), shows_(shows) {}
    ~FadeInAction() override;
    bool step(float dt) override;

private:
    float duration_;
    DisplayObject* target_;
    Shows shows_;
    float elapsed_ = 0.0f;
};

// Lowers the alpha from 1 and hides the target once the alpha would be below 0: kWhole hides the target
// with everything it holds (a sprite's hide), kOwnFlag only the target's own flag, so that a fade in of
// its own flag brings back what it showed.
class FadeOutAction final : public UiAction {
public:
    enum Hides { kWhole, kOwnFlag };
    FadeOutAction(float seconds, DisplayObject* target, Hides hides = kWhole)
        : duration_(seconds), target_(target), hides_(hides) {}
    ~FadeOutAction() override;
    bool step(float dt) override;

private:
    float duration_;
    DisplayObject* target_;
    Hides hides_;
    float elapsed_ = 0.0f;
};

// A short dip, a hop upward and a short dip of the target's y around its y when built.
class HopAction final : public UiAction {
public:
    HopAction(DisplayObject* target, float seconds, float height);
    ~HopAction() override;
    bool step(float dt) override;
    // Steps with 1 s until it has finished.
    void runToEnd();

private:
    DisplayObject* target_;
    float duration_;
    float height_;
    float elapsed_ = 0.0f;
    float baseY_;
};

// Counts an int up (or down) in a text field over a duration, with a sound on each change of the number
// and a hop of the icon.
class CountUpAction final : public UiAction {
public:
    static constexpr float kHopSeconds = 0.2f;
    static constexpr float kHopHeight = 10.0f;
    // Display modes: the number through the format, or a number of seconds as days or hours.
    static constexpr int32_t kNumber = 0;
    static constexpr int32_t kDuration = 1;

    CountUpAction(TextField* field, DisplayObject* icon, int32_t from, int32_t to, float seconds, String format,
                  String firstSound, String laterSound, int32_t displayMode);
    ~CountUpAction() override;
    bool step(float dt) override;
    int32_t lastShown() const { return lastShown_; }

private:
    void write(int32_t value);

    TextField* field_;
    DisplayObject* icon_;
    int32_t from_;
    int32_t to_;
    float duration_;
    float elapsed_ = 0.0f;
    String format_;
    String firstSound_;
    String laterSound_;
    int32_t displayMode_;
    int32_t lastShown_;
    bool firstChangeDone_ = false;
    std::unique_ptr<HopAction> hop_;
};

// Finished once whoever made it sets its flag.
class FlagWaitAction final : public UiAction {
public:
    ~FlagWaitAction() override;
    bool step(float /*dt*/) override { return flag_; }
    void set() { flag_ = true; }
    bool isSet() const { return flag_; }

private:
    bool flag_ = false;
};

// Finished once it took a signal (the first signal offered).
class SignalWaitAction final : public UiAction {
public:
    ~SignalWaitAction() override;
    bool step(float /*dt*/) override { return taken_; }
    bool signal(int32_t code) override;

private:
    bool taken_ = false;
};

// Makes its action when first stepped (or signalled or finished), then runs it.
class DeferredAction final : public UiAction {
public:
    using Factory = std::function<std::unique_ptr<UiAction>()>;
    explicit DeferredAction(Factory factory) : factory_(std::move(factory)) {}
    ~DeferredAction() override;
    bool step(float dt) override;
    bool signal(int32_t code) override;
    void finish() override;

private:
    UiAction* made();

    Factory factory_;
    std::unique_ptr<UiAction> action_;
};

// A named mark in a sequence; does nothing.
class MarkerAction final : public UiAction {
public:
    explicit MarkerAction(String name) : name_(std::move(name)) {}
    ~MarkerAction() override;
    bool step(float /*dt*/) override { return true; }
    const String& name() const { return name_; }

private:
    String name_;
};

// Clears a paged popup's title and subtitle, lets the page fill them and refits both.
class PageHeaderAction final : public UiAction {
public:
    PageHeaderAction(TabPage* page, TextField* title, TextField* subtitle)
        : page_(page), title_(title), subtitle_(subtitle) {}
    ~PageHeaderAction() override;
    bool step(float dt) override;

private:
    TabPage* page_;
    TextField* title_;
    TextField* subtitle_;
};

// What a staged popup's sequence reaches while it runs: the page bar of its reward lines and its intro
// state (the stage it starts once the running sequence has passed the action).
class StagedPanel {
public:
    virtual ~StagedPanel();
    virtual void showPageBar() = 0;
    virtual void setIntroState(int32_t value) = 0;
    // Keeps an object a line showed (an item card's badge) until the panel lets its shown items go; the
    // base deletes it at once.
    virtual void addShownItem(std::unique_ptr<DisplayObject> item) { item.reset(); }
};

// Refreshes the panel's page bar once; finished.
class PageRefreshAction final : public UiAction {
public:
    explicit PageRefreshAction(StagedPanel* panel) : panel_(panel) {}
    ~PageRefreshAction() override;
    bool step(float dt) override;

private:
    StagedPanel* panel_;
};

// Writes its value into the panel's intro state on its first step (later steps write nothing); finished.
class PanelStateAction final : public UiAction {
public:
    explicit PanelStateAction(StagedPanel* panel, int32_t value = -1) : panel_(panel), value_(value) {}
    ~PanelStateAction() override;
    bool step(float dt) override;
    bool applied() const { return applied_; }

private:
    StagedPanel* panel_;
    int32_t value_;
    bool applied_ = false;
};

// Runs a flying item the caller keeps (and keeps alive while the action lives) until it reaches a state:
// on its first step the item's stop state becomes that state, so the popup manager leaves the item alone
// there; the action steps the item itself. Without `wait` it is finished after its first step. `finish`
// ends it without touching the item.
class FlyItemAction final : public UiAction {
public:
    explicit FlyItemAction(FlyingItem* item, int targetState = 5, bool wait = true)
        : item_(item), targetState_(targetState), wait_(wait) {}
    ~FlyItemAction() override;
    bool step(float dt) override;
    void finish() override {
        done_ = true;
        started_ = true;
    }

private:
    FlyingItem* item_;
    int targetState_;
    bool wait_;
    bool started_ = false;
    bool done_ = false;
};

} // namespace ql
