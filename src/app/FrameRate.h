#pragma once


// The process-wide frame-rate record: the frame rate the frame driver aims for and the three presets the
// modes choose from (menu, home, battle). Its values live in the render device's pacing record
// (FramePacing), so that the platform view paces by the preset the modes select. Main thread only.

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

    double current() const;
    double preset(int index) const;
    float interval() const;
    // Back to 60 frames per second everywhere.
    void reset();
};

} // namespace ql
