#pragma once

#include <functional>
#include <vector>

// A set of timed actions that a screen advances once per frame: each waits its delay, then runs for its
// duration, told its progress from 0 to 1 (an action of no duration runs once with 1). Actions added while
// the set advances start on the next frame. Main thread only.

namespace ql {

class ActionSet {
public:
    using Step = std::function<void(float progress)>;

    // Adds an action; a negative or non-finite delay or duration counts as 0.
    void add(float delay, float duration, Step step);
    // A sequence: each action starts when the one before it ended.
    void addAfterLast(float delay, float duration, Step step);
    void update(float dt);
    void clear() { actions_.clear(); pending_.clear(); }
    bool isEmpty() const { return actions_.empty() && pending_.empty(); }
    size_t size() const { return actions_.size() + pending_.size(); }

private:
    struct Action {
        float delay = 0.0f;
        float duration = 0.0f;
        float time = 0.0f;
        Step step;
        bool done = false;
    };
    std::vector<Action> actions_;
    std::vector<Action> pending_;
    bool updating_ = false;
    float lastEnd_ = 0.0f; // when the last added action ends, from now
};

} // namespace ql
