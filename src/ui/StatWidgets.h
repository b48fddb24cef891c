#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// Small widgets of the shared popup parts (ui/PopupParts.h): a statistics line (a name and its value side
// by side) and a value slider (a thumb dragged along a track picks an integer, shown in a label whose
// background grows with the text).

namespace ql {

class GameData;

class StatLabel : public ScalableWidget {
public:
    static constexpr const char kExport[] = "stat_label";
    static constexpr const char kRangeSeparator[] = " - ";
    static constexpr const char kAside[] = " | ";

    // The value text as given.
    StatLabel(const String& name, const String& value);
    // "%d", or "%d x%d" when count is not 0.
    static std::unique_ptr<StatLabel> fromFormat(const String& name, int value, int count);
    // The formatted a, or "a - b" when b is not 0.
    static std::unique_ptr<StatLabel> fromRange(const String& name, float a, float b);
    // The formatted x, followed by " | text | " when the text is not empty.
    static std::unique_ptr<StatLabel> fromValue(const String& name, const String& text, float x);

    const String& nameText() const;
    const String& valueText() const;
    void setTwoTexts(const String& name, const String& value);
};

class ValueSlider : public ScalableWidget {
public:
    static constexpr int32_t kNone = -1000000000;
    static constexpr const char kExport[] = "value_slider";

    // The table-4 row of the sound a drag plays when it changes the value.
    static constexpr const char kSoundRow[] = "slider_tick";

    // Mode 0: only a touch on the thumb drags it; otherwise a touch anywhere on the track moves the thumb.
    // The slider of its own export (a track, a thumb and a value label in one clip).
    explicit ValueSlider(int mode = 0);
    // A slider laid over parts of a screen clip: the widget takes the track object's place in its parent
    // clip (which then owns it, as it owned the track), the track object and then the thumb and the label,
    // when they do not lie inside the track object, move into the widget where they stood. Null (reported,
    // nothing moved) when the track object is no instance of a clip or there is no thumb.
    static ValueSlider* createOnTrack(DisplayObject* trackObject, DisplayObject* thumb, MovieClip* label, int mode);
    ~ValueSlider() override;
    // Shows the object as the widget's next child and owns it (the parts the slider is made of).
    void addPart(std::unique_ptr<DisplayObject> part);
    const std::vector<DisplayObject*>& parts() const { return parts_; }
    // The table-4 row of the drag sound (null when the table lacks it: the name is played then).
    const GameData* soundRow() const { return soundRow_; }

    void setRange(int32_t minValue, int32_t maxValue);
    // Clamped to the range; the change hook hears every new value (set or dragged).
    void setValue(int32_t value);
    int32_t getValue() const { return value_; }
    // Texts shown at the ends (empty: the number) and without a value.
    void setEndTexts(const String& minText, const String& maxText) { minText_ = minText; maxText_ = maxText; updateLabel(); }
    void setOnChange(std::function<void(int32_t)> onChange) { onChange_ = std::move(onChange); }
    // The click sound played when a drag changes the value (the game button's sound by default).
    void setSound(const String& sound) { sound_ = sound; }
    void updateLabel();
    const String& labelText() const;
    float labelBackWidth() const;
    bool isDragging() const { return dragging_; }
    float thumbX() const;

    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void releaseTouch(int touchId) override;

    // Per frame: once no drag holds the thumb, the thumb and its label stand at the value's place on the
    // track (a drag let go between two steps settles on the step it took; the value is kept in the range
    // as it is set).
    void update(float dt) override;
    // The frame's update, the slider then drawn at the fade's alpha (clamped to 0 to 1; a fade that is no
    // number shows it whole): it fades in with what it belongs to.
    void updateWithFade(float dt, float fade);

private:
    struct OnTrack {};
    ValueSlider(OnTrack, int mode);
    // Construction steps 4-7 over the parts found: the thumb's travel, the sound row, the label's widths,
    // the hit rectangle and the first label.
    void setUpParts(DisplayObject* track, DisplayObject* thumb, MovieClip* label, const QuadRect& hitRect);
    // The space the thumb moves in (its parent: the own clip, or the widget when laid over parts).
    DisplayObject* thumbSpace() const;
    void placeThumb();
    void moveThumbTo(float x);
    // The change hook, when set, with the slider's current value.
    void invokeStoredCallback();

    std::function<void(int32_t)> onChange_;
    String minText_;
    String maxText_;
    String noneText_ = "-";
    String sound_; // the game button sound when made
    const GameData* soundRow_ = nullptr;
    std::vector<DisplayObject*> parts_;
    std::vector<std::unique_ptr<DisplayObject>> ownedParts_;
    DisplayObject* thumb_ = nullptr;
    MovieClip* label_ = nullptr;
    float trackLeft_ = 0.0f;
    float trackRight_ = 0.0f;
    float dragOffset_ = 0.0f;
    float dragStartX_ = 0.0f;
    float labelTextWidth_ = 0.0f;
    float labelBackWidth_ = 0.0f;
    int32_t value_ = kNone;
    int32_t minValue_ = 0;
    int32_t maxValue_ = 100;
    int touchId_ = -1;
    int mode_ = 0;
    bool dragging_ = false;
};

} // namespace ql
