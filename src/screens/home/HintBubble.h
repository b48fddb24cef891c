#pragma once

#include <memory>

#include "core/String.h"
#include "ui/DisplayObjectWatch.h"

// The hint bubble of the popup manager: one bubble at a time over an anchor widget, in the floating-text
// layer. Its export follows where the anchor is on the screen, and its text part is kept inside the
// usable screen's width.

namespace ql {

class DisplayObject;
class MovieClip;
class PopupManager;

class HintBubble {
public:
    // The exports: A for an anchor at the left edge (centre x below kLeftEdge), B and C for an anchor in
    // the lower part (top below kLowerPart of the usable height; B right of the middle, C left of it), D
    // elsewhere; E when the placement is not chosen.
    static constexpr const char* kExports[5] = {"hint_bubble_a", "hint_bubble_b", "hint_bubble_c", "hint_bubble_d",
                                                "hint_bubble_e"};
    static constexpr float kLeftEdge = 75.0f;
    static constexpr float kLowerPart = 0.3f;
    static constexpr const char* kTextPart = "text_part";
    static constexpr const char* kTextField = "text";
    static constexpr int kLayer = 4;

    explicit HintBubble(PopupManager& popups) : popups_(popups) {}
    ~HintBubble();
    HintBubble(const HintBubble&) = delete;
    HintBubble& operator=(const HintBubble&) = delete;

    // show false: the bubble goes. Otherwise, for an anchor other than the last one, the old bubble goes
    // and a new one is placed at the anchor's centre with the text (its text part hidden for an empty
    // text); the same anchor again changes nothing.
    void show(DisplayObject* anchor, bool show, const String& text, bool choosePlacement);
    // The export index for an anchor's stage bounds (0..3 for A..D).
    static int exportFor(float left, float top, float right, float bottom);

    MovieClip* bubble() const { return bubble_.get(); }
    // The anchor of the bubble shown; null once that anchor was destroyed.
    const DisplayObject* anchor() const { return anchor_.get(); }
    int shownExport() const { return shownExport_; }

private:
    void remove();

    PopupManager& popups_;
    std::unique_ptr<MovieClip> bubble_;
    DisplayObjectWatch anchor_; // not owned; compared only
    int shownExport_ = -1;
};

} // namespace ql
