#pragma once

#include "core/ActionSequence.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

// A counter shown as a bar clip (one frame per fill level) and a text of the value, animated from a start
// value to a target value: a tick sound on every change of the shown number, a hop of an icon, a marker
// kept centred beside the text, and a full part shown and played once when the maximum is reached. It is
// an action: its step is the bar's per-frame update, and it is finished once the target shows and no hop
// runs. Every display part is optional. Main thread only.

namespace ql {

class DisplayObject;
class HopAction;
class MovieClip;
class TextField;

namespace progress_bar {
// The bar clip's children: the five indicators shown while counting up, and the child shown while the
// value is not 0.
inline constexpr const char* kIndicators[5] = {"indicator_1", "indicator_2", "indicator_3", "indicator_4",
                                               "indicator_5"};
inline constexpr const char kHasValue[] = "has_value";
// The placeholder of a text template that the number replaces, and the text an empty field is given
// before its width is measured.
inline constexpr const char kPlaceholder[] = "<VALUE>";
inline constexpr const char kMeasureText[] = "0";
// Options: the low byte shows the maximum beside the value; bit 8 shows the start value at once.
inline constexpr int32_t kShowMaximum = 0x1;
inline constexpr int32_t kShowNow = 0x100;
inline constexpr float kHopSeconds = 0.2f;
inline constexpr float kHopHeight = 5.0f;
} // namespace progress_bar

class ProgressBar : public UiAction {
public:
    // textKey: a localization key of a template holding the placeholder (empty: the number alone).
    // tickSound and fullSound: sound row names of table 4 (empty: none).
    ProgressBar(MovieClip* barClip, TextField* text, int32_t start, int32_t target, int32_t maximum,
                const String& textKey, String tickSound, float seconds, int32_t minimum, DisplayObject* icon,
                DisplayObject* marker, int32_t options, MovieClip* fullPart, String fullSound);
    ~ProgressBar() override;

    // Writes the text, sets the bar (full at or above the maximum), shows the has-value child unless the
    // value is 0 and places the marker.
    void showValue(int32_t value);
    // The per-frame update; true once the animation has ended.
    bool update(float dt);
    bool step(float dt) override { return update(dt); }

    int32_t lastShown() const { return lastShown_; }
    // The unrounded value of the last update (the start value before the first).
    double value() const { return value_; }
    bool fullShown() const { return fullShown_; }
    bool hopRunning() const { return hop_ != nullptr; }

    // The frame of a bar of n frames for a fill fraction: the last frame only when full.
    static int32_t fillFrame(double fraction, int32_t frameCount);

protected:
    // For a text built from a template given as it is (not a localization key).
    struct Template {
        String text;
        String placeholder;
    };
    ProgressBar(MovieClip* barClip, TextField* text, int32_t start, int32_t target, int32_t maximum, Template tmpl,
                String tickSound, float seconds, int32_t minimum, DisplayObject* icon, DisplayObject* marker,
                int32_t options, MovieClip* fullPart, String fullSound);

private:
    void setUp(int32_t options);
    void writeText(int32_t value);
    void setFill(double value);
    void setIndicators(bool on);
    void showHasValue(bool on);
    void placeMarker();

    MovieClip* barClip_;
    TextField* text_;
    DisplayObject* icon_;
    DisplayObject* marker_;
    MovieClip* fullPart_;
    int32_t start_;
    int32_t target_;
    int32_t maximum_;
    float duration_;
    float elapsed_ = 0.0f;
    Template template_;
    String tickSound_;
    int32_t minimum_;
    int32_t lastShown_;
    bool restartHop_ = true;
    bool showMaximum_ = false;
    bool fullShown_ = false;
    String fullSound_;
    std::unique_ptr<HopAction> hop_;
    float textWidth_ = 0.0f;
    float markerX_ = 0.0f;
    double value_;
};

// The bar's count without the bar: a text (a template with a placeholder, or the number alone), a tick
// sound, a hop of the icon and a marker kept centred on the text.
class CountUpTextAction final : public ProgressBar {
public:
    CountUpTextAction(TextField* text, int32_t from, int32_t to, int32_t maximum, String textTemplate,
                      String placeholder, String tickSound, float seconds, DisplayObject* icon,
                      DisplayObject* marker, int32_t options);
    ~CountUpTextAction() override;
};

} // namespace ql
