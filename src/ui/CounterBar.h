#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "core/String.h"
#include "ui/MovieClip.h"

// A bar that counts flying items as they arrive: its clip's frame shows the fill between the minimum and
// the maximum, its text shows the value (with the maximum unless told otherwise). Counting up, the value
// is the target less the items still flying (never below the start); counting down it is the start less
// the items that arrived. A step sound plays on every change, a pulse marker pulses, and once the value
// reaches the maximum the full part shows and its sound plays, once.

namespace ql {

// Where the counter learns how many items are still flying and how many arrived.
class ICounterSource {
public:
    virtual ~ICounterSource() = default;
    virtual int pendingCount() const = 0;
    virtual int arrivedCount() const = 0;
};

class PopupManager;

// The popup manager's flying items of one kind as a counter's source: the amount still flying, and the
// amount that arrived since the source was first asked.
class FlyingKindCounter : public ICounterSource {
public:
    FlyingKindCounter(const PopupManager* popups, int kind) : popups_(popups), kind_(kind) {}
    int pendingCount() const override;
    int arrivedCount() const override;
    int kind() const { return kind_; }

private:
    const PopupManager* popups_;
    int kind_;
    mutable int firstPending_ = -1;
};

class CounterBar {
public:
    // The item kind that counts through a source of the caller's instead of the popup manager's items.
    static constexpr int kSourceKind = 30;
    // The child of the bar clip that shows the fill.
    static constexpr const char kFillPart[] = "fill";
    // Written into an empty count text that has an end marker, so that the text measured at the start
    // holds a number.
    static constexpr const char kMeasureText[] = "0";
    struct Parts {
        MovieClip* barClip = nullptr;
        TextField* countText = nullptr;
        DisplayObject* pulseMarker = nullptr;
        DisplayObject* endMarker = nullptr;
        MovieClip* fullPart = nullptr;
    };
    // The display parts stay their owners'; they must outlive the counter bar. With both a count text and
    // an end marker, the count text's right edge and the marker's x are remembered at construction (an
    // empty count text is given kMeasureText first): every shown value moves the marker by as much as the
    // text's right edge moved since, so it keeps the place the clip gave it beside the text.
    CounterBar(const ICounterSource* source, bool countUp, const Parts& parts, int startValue, int targetValue,
               int maximum, const String& textKey = String(), const String& stepSound = String(), int minimum = 0,
               bool withMaximum = true, bool showAtOnce = false, const String& fullSound = String());

    // Counting the popup manager's flying items of `itemKind` (kSourceKind: nothing to count; use the
    // constructor with a source).
    CounterBar(const PopupManager* popups, int itemKind, bool countUp, const Parts& parts, int startValue,
               int targetValue, int maximum, const String& textKey = String(), const String& stepSound = String(),
               int minimum = 0, bool withMaximum = true, bool showAtOnce = false, const String& fullSound = String());
    int itemKind() const { return kindCounter_ != nullptr ? kindCounter_->kind() : kSourceKind; }
    // Sounds are played through this (none by default).
    void setSoundPlayer(std::function<void(const String&)> player) { playSound_ = std::move(player); }

    // One frame; true once there is nothing more to do (the target shown and no pulse running).
    bool update(float dt);
    void finish();
    void showValue(int value);
    // The pulse and end markers, and (when the bar clip exists) its four marker parts and its marker
    // sub-clip, by the names below.
    void setMarkersVisible(bool visible);
    static constexpr const char* kMarkerPartNames[4] = {"marker_1", "marker_2", "marker_3", "marker_4"};
    static constexpr const char kMarkerClipName[] = "marker_clip";

    int shownValue() const { return shownValue_; }
    bool fullReached() const { return fullReached_; }

private:
    void stopPulse();
    // showValue unless the value is the one shown.
    void display(int value);

    std::unique_ptr<FlyingKindCounter> kindCounter_; // the source of the item-kind form
    const ICounterSource* source_;
    bool countUp_;
    Parts parts_;
    int startValue_;
    int targetValue_;
    int maximum_;
    int minimum_;
    String textKey_;
    String stepSound_;
    String fullSound_;
    bool withMaximum_;
    int shownValue_;
    int displayed_ = std::numeric_limits<int>::min(); // the value the parts show
    float textRight_ = 0.0f; // the count text's right edge (its parent's space) at construction
    float markerX_ = 0.0f;   // the end marker's x at construction
    bool fullReached_ = false;
    bool finished_ = false;
    float pulseTime_ = -1.0f; // < 0: no pulse running
    std::function<void(const String&)> playSound_;
};

// The count text: "value / maximum" (or the value alone), after the localised text of `key` when given
// ("%s" in that text stands for the numbers; otherwise they follow it after a space).
String formatCountText(const String& key, int value, int maximum, bool withMaximum);

} // namespace ql
