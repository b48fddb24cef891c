#pragma once

#include "core/ActionSequence.h"

#include <functional>
#include <memory>
#include <vector>

// Actions side by side: each step advances every action once, in the order they were added, and deletes
// each that finishes; the set is finished when none is left. Actions added while the set is stepping,
// signalled or finished join it when that ends (and start on its next step). The set is itself an action
// (it can sit in an ActionSequence).
//
// Screens also add timed steps to it: a step waits its delay, then runs for its duration, told its progress
// from 0 to 1 (a step of no duration runs once with 1). Main thread only.

namespace ql {

class ActionSet : public UiAction {
public:
    using Step = std::function<void(float progress)>;

    ActionSet();
    ~ActionSet() override;
    ActionSet(const ActionSet&) = delete;
    ActionSet& operator=(const ActionSet&) = delete;

    // Adds an action (null is ignored).
    void add(std::unique_ptr<UiAction> action);
    // Adds a timed step; a negative or non-finite delay or duration counts as 0.
    void add(float delay, float duration, Step step);
    // A timed step that starts when the last one added so far ends.
    void addAfterLast(float delay, float duration, Step step);

    bool step(float dt) override;
    // Offers the signal to every action; true when any took it.
    bool signal(int32_t code) override;
    void finish() override;

    // The per-frame step of a screen (a negative or non-finite dt counts as 0).
    void update(float dt) { step(dt); }
    // Deletes every action (when called from a step of the set, once that step ends).
    void clear();
    bool isEmpty() const { return actions_.empty() && pending_.empty(); }
    size_t size() const { return actions_.size() + pending_.size(); }

private:
    // Moves the actions added during a walk over the set into it, or clears it when that was asked.
    void settle();

    std::vector<std::unique_ptr<UiAction>> actions_;
    std::vector<std::unique_ptr<UiAction>> pending_; // added while stepping, signalling or finishing
    bool stepping_ = false;
    int walking_ = 0; // nested walks over actions_ (step, signal, finish) now running
    bool clearRequested_ = false; // clear was called during a walk
    float lastEnd_ = 0.0f; // when the last timed step added ends, from now
};

// A timed step as an action of its own: waits `delay`, then calls the step with its progress each frame
// until the progress reaches 1.
class TimedStepAction final : public UiAction {
public:
    TimedStepAction(float delay, float duration, ActionSet::Step step);
    ~TimedStepAction() override;
    bool step(float dt) override;

private:
    float delay_;
    float duration_;
    float time_ = 0.0f;
    ActionSet::Step step_;
};

} // namespace ql
