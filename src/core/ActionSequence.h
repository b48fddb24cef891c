#pragma once

#include <cstdint>
#include <deque>
#include <memory>

// Timed actions and the queue that runs them one after the other. An action is stepped once per frame
// with the frame time until it says it is finished; its holder then deletes it. The action kinds the
// screens use are in ui/UiActions.h, the side-by-side container in ui/ActionSet.h. Main thread only.

namespace ql {

// The operations of an action, in this order: destruction, step, signal, finish and isInstant.
class UiAction {
public:
    virtual ~UiAction();
    // Advances the action by dt seconds; true when it is finished.
    virtual bool step(float dt) = 0;
    // Offers the action an outside signal; true when it took it. The base takes none.
    virtual bool signal(int32_t code);
    // Brings the action to its end state at once. The base does nothing.
    virtual void finish();
    // Asked once step has said finished: true when what follows may run in the same frame. The base: false.
    virtual bool isInstant() const;
};

// One action after the other. A finished action is deleted; when it was instant the next one is stepped
// in the same frame with the same dt, otherwise the next one starts on the next frame. The sequence is
// itself an action: finished when no action is left.
class ActionSequence : public UiAction {
public:
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kStopAfterCurrent = 2;
    static constexpr int32_t kStopped = 3;

    ActionSequence() = default;
    ~ActionSequence() override;
    ActionSequence(ActionSequence&&) noexcept = default;
    ActionSequence& operator=(ActionSequence&&) noexcept = default;

    // Appends the action (null is ignored).
    void add(std::unique_ptr<UiAction> action);
    // Stopped: false and nothing runs. Empty: true. Otherwise steps the first action as above.
    bool step(float dt) override;
    // Offers the signal to the actions in order; the first that takes it ends the offer.
    bool signal(int32_t code) override;
    // Finishes every action held (they stay queued).
    void finish() override;
    // The current action runs to its end; then the sequence stops for good (step gives false).
    void stopAfterCurrent();

    int32_t state() const { return state_; }
    int count() const { return static_cast<int>(actions_.size()); }
    bool isEmpty() const { return actions_.empty(); }

private:
    int32_t state_ = kRunning;
    std::deque<std::unique_ptr<UiAction>> actions_;
};

// Stores a value in an int when its action runs, and is finished at once: it takes no signal, finishing it
// changes nothing (only step stores the value), and it is instant.
class SetValueAction final : public UiAction {
public:
    SetValueAction(int32_t* target, int32_t value) : target_(target), value_(value) {}
    ~SetValueAction() override;
    bool step(float dt) override;
    bool signal(int32_t code) override;
    void finish() override;
    bool isInstant() const override;

private:
    int32_t* target_;
    int32_t value_;
};

// Immediate: target := value. Otherwise the target is set to 0 at once (when the value is not 0) and an
// action that stores the value is appended to the sequence. A null target changes nothing.
void setValueNowOrLater(ActionSequence& sequence, int32_t* target, bool immediate, int32_t value);

} // namespace ql
