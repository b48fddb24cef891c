#pragma once

// A button of the home that fades with the screen's fade value: while a popup covers the home it fades
// out, and fades back in once the home is in front again. The value is set by the screen's update; the
// widget's own per-frame step puts it on the button and lets the button take touches only while it can
// be seen at all. The button belongs to the layout. Main thread only.

namespace ql {

class Button;

class FadingWidget {
public:
    explicit FadingWidget(Button* button) : button_(button) {}

    Button* button() const { return button_; }
    // The value the next update shows, clamped to 0..1 (a NaN counts as 0).
    void setValue(float value);
    float value() const { return value_; }
    // Puts the value on the button as its alpha; a fully faded button takes no touches.
    void update(float dt);

private:
    Button* button_ = nullptr;
    float value_ = 1.0f;
};

} // namespace ql
