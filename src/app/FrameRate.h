#pragma once

#include <array>

// The process-wide frame-rate record: the frame rate the frame driver aims for and the three presets the
// modes choose from (menu, home, battle). Main thread only.

namespace ql {

class FrameRate {
public:
    static constexpr int kPresetCount = 3;

    static FrameRate& instance();

    // current = the preset, interval = 1 / current. An index outside 0..2 is reported and ignored.
    void selectPreset(int index);
    // Sets a preset's value (frames per second, above 0); the current rate changes only when it is
    // selected again. An index outside 0..2 or a value not above 0 is reported and ignored.
    void setPreset(int index, double framesPerSecond);

    double current() const { return current_; }
    double preset(int index) const { return index >= 0 && index < kPresetCount ? presets_[index] : 0.0; }
    float interval() const { return interval_; }
    // Back to 60 frames per second everywhere.
    void reset();

private:
    double current_ = 60.0;
    std::array<double, kPresetCount> presets_{60.0, 60.0, 60.0};
    float interval_ = 1.0f / 60.0f;
};

} // namespace ql
