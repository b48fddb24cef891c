#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A drawn bar from one value to another within a range (a tier from its threshold to the next one's): the
// value text and its pace are a ProgressBar's, the fill a drawn shape of the value's place in the range,
// and a label beside the bar shows the change ("+N", "-N" or nothing). The change takes 0.14 s per unit,
// at most 1 s.

namespace ql {

class ProgressBar;
class TextField;

class ProgressBarView : public Sprite {
public:
    static constexpr float kSecondsPerUnit = 0.14f;
    static constexpr float kMaxSeconds = 1.0f;
    static constexpr float kWidth = 200.0f;
    static constexpr float kHeight = 16.0f;

    ProgressBarView(int32_t low, int32_t high, int32_t from, int32_t to);
    ~ProgressBarView() override;
    void update(float dt);
    float duration() const { return duration_; }
    bool isDone() const { return done_; }
    int32_t shownValue() const;
    // The part of the bar filled, 0..1 (a range of no width is full).
    float fill() const;
    const String& labelText() const;
    const String& valueText() const;
    const ProgressBar& bar() const { return *bar_; }

private:
    int32_t low_, high_, from_, to_;
    float duration_ = 0.0f;
    bool done_ = false;
    std::unique_ptr<Shape> back_, fill_;
    std::unique_ptr<TextField> value_, label_;
    std::unique_ptr<ProgressBar> bar_;
};

} // namespace ql
