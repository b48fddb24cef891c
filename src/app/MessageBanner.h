#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"

// A small native banner over the game's view: a rounded, semi-transparent black panel near the bottom of
// the root view with one line of white, centred text and an optional button. The banner only builds the
// views and keeps the panel and its owner's setting; the owner adds it to the root view, fades it in and
// takes it away. The button's action is one process-wide callback, replaced by every banner that has a
// button. On Linux the views are stand-ins that keep what was built (frames, colours, texts, the rounded
// mask), measured with the system font's stand-in metrics, so the client and its tests can look at them.
// Main thread only.

namespace ql {

// A native view as built: its frame (origin and size in points), colours, text and subviews.
struct NativeView {
    enum class Kind { kView, kTextField, kButton };
    Kind kind = Kind::kView;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // The background colour as white and alpha (no background: alpha 0), the view's own alpha.
    float backgroundWhite = 0.0f;
    float backgroundAlpha = 0.0f;
    float alpha = 1.0f;
    bool userInteraction = true;
    bool translatesAutoresizingMask = false;
    // Texts and buttons.
    String text;
    String fontName;
    float fontSize = 0.0f;
    int32_t textAlignment = 0; // 1: centred
    uint32_t textColour = 0xFF000000u;
    int32_t buttonType = 0;
    uint32_t controlEvents = 0; // the events its action answers (64: touch up inside)
    // The rounded mask of its layer: the mask layer's frame and the radius of the path round its bounds
    // (0: no mask).
    float maskX = 0.0f, maskY = 0.0f, maskWidth = 0.0f, maskHeight = 0.0f;
    float cornerRadius = 0.0f;
    NativeView* superview = nullptr;
    std::vector<std::shared_ptr<NativeView>> subviews;

    float centreX() const { return x + width * 0.5f; }
    float centreY() const { return y + height * 0.5f; }
    void setCentre(float cx, float cy) {
        x = cx - width * 0.5f;
        y = cy - height * 0.5f;
    }
    void addSubview(const std::shared_ptr<NativeView>& view);
    // Out of its superview's list (nothing without one).
    void removeFromSuperview();
    // The size a text field or button takes for its text in the system font of fontSize points.
    void sizeToFit();
};

// The view of the application window's root view controller (its size is the screen's in points).
NativeView& nativeRootView();

struct BannerRequest {
    String text;
    String buttonTitle; // empty: no button
    int32_t setting = 0;
    std::function<void()> callback;
};

class MessageBanner {
public:
    static constexpr float kTextSize = 12.0f;
    static constexpr const char* kFontName = "Helvetica-Bold";

    // Builds the panel (not added to any superview).
    explicit MessageBanner(const BannerRequest& request);

    const std::shared_ptr<NativeView>& panel() const { return panel_; }
    int32_t setting() const { return setting_; }

private:
    std::shared_ptr<NativeView> panel_;
    int32_t setting_ = 0;
};

// The banner button's action target.
class ButtonPasser {
public:
    // Calls the banner callback when one is set.
    static void buttonPassthrough();
    static void setBannerCallback(std::function<void()> callback);
    static bool hasBannerCallback();
};

} // namespace ql
