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

class StagedPanel;

// What a progress line shows: a current and a maximum value, up to two items (the first one held is shown
// with its count) and a counter kept for a line without an item.
struct ProgressSource {
    // An item the line can show: it fills the clip and returns the object that shows it (owned by
    // whoever keeps the line's shown items; null when it made none).
    class Item {
    public:
        virtual ~Item();
        virtual std::unique_ptr<DisplayObject> showIn(MovieClip& clip) = 0;
        virtual int32_t count() const = 0;
        // What is on its way besides the count, and the amount that completes the item.
        virtual int32_t pending() const { return 0; }
        virtual int32_t maximum() const { return 0; }
    };
    int32_t current = 0;
    int32_t maximum = 0;
    Item* items[2] = {nullptr, nullptr}; // not owned
    int32_t fallbackCount = 0;
    // The fallback counter's row: whether there is one, and its maximum.
    bool hasFallbackRow = false;
    int32_t fallbackMaximum = 0;
    Item* firstItem() const { return items[0] != nullptr ? items[0] : items[1]; }
    // The first item (else the second) is complete when its count and pending amount together reach its
    // maximum; with neither, the fallback counter when it reached its row's maximum; false without any.
    bool isComplete() const;
};

// Shows a progress line on its clip at once: hides the waiting child of the header sub-clip, shows the
// current and maximum values on the clip's bar and value text, shows the first item the source holds (the
// panel keeps what it returns) with its count written fitted through the count format, hides the loading
// child; finished. The source and the item stay the caller's and must outlive the action.
class ShowProgressAction final : public UiAction {
public:
    static constexpr const char* kHeader = "header";
    static constexpr const char* kHeaderWaiting = "waiting";
    static constexpr const char* kBar = "progress_bar";
    static constexpr const char* kValueText = "progress_text";
    static constexpr const char* kCountText = "count_text";
    static constexpr const char* kCountFormat = "x%d";
    static constexpr const char* kLoading = "loading";

    ShowProgressAction(StagedPanel* panel, MovieClip* clip, const ProgressSource* source)
        : panel_(panel), clip_(clip), source_(source) {}
    ~ShowProgressAction() override;
    bool step(float dt) override;

private:
    StagedPanel* panel_;
    MovieClip* clip_;
    const ProgressSource* source_;
};

} // namespace ql
