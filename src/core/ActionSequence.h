#pragma once

#include <cstdint>
#include <deque>
#include <memory>

// A queue of actions run one after the other: an action runs each time the sequence is stepped until it
// says it is finished; then the next one starts.

namespace ql {

// The operations of an action, in this order: destruction, run, signal, finish and isInstant.
class SequenceAction {
public:
    virtual ~SequenceAction();
    // Does the action's work for one step; true when it is finished.
    virtual bool run() = 0;
    // Offers the action an outside signal; true when it took it. The base takes none.
    virtual bool signal(int32_t code);
    // Brings the action to its end state at once. The base does nothing.
    virtual void finish();
    // Asked once run has said finished: true when what follows may run in the same step. The base: false.
    virtual bool isInstant() const;
};

class ActionSequence {
public:
    // Appends the action (null is ignored).
    void add(std::unique_ptr<SequenceAction> action);
    // Runs the actions in order while they finish at once; the first one that does not stays first.
    // True when the sequence is empty afterwards.
    bool step();
    int count() const { return static_cast<int>(actions_.size()); }
    bool isEmpty() const { return actions_.empty(); }

private:
    std::deque<std::unique_ptr<SequenceAction>> actions_;
};

// Stores a value in an int when its action runs, and is finished at once: it takes no signal, finishing it
// changes nothing (only run stores the value), and it is instant.
class SetValueAction final : public SequenceAction {
public:
    SetValueAction(int32_t* target, int32_t value) : target_(target), value_(value) {}
    ~SetValueAction() override;
    bool run() override;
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
