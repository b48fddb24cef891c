#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

namespace ql {

class BatchRenderer;

// A popup that can hand a picture of itself to a share service: pressing its capture button, once per
// popup and only when a share service is given, measures the content object, draws the popup into an
// offscreen RGBA target of that size (the content's box at its origin), reads the pixels back (rows top
// first, width x 4 bytes each) and hands them on under a fixed name. The popup then closes, also when
// nothing was captured. Other buttons behave as on any popup. Main thread.
//
// The capture needs the renderer of a draw (its device and pipelines), so a press only asks for it: the
// popup's next draw while visible takes the picture and closes the popup. An update that comes twice without a draw in
// between closes the popup without a picture, so that a popup never drawn again does not stay open.
class CapturePopup : public Popup {
public:
    static constexpr int kKind = 77;
    static constexpr int kCaptureButtonId = 1;
    static constexpr const char kCaptureName[] = "capture.png";
    // Largest side of a capture in pixels (a larger content box is captured cut to it).
    static constexpr int kMaxCaptureSide = 4096;

    // What a capture hands on: the fixed name, the size and width x height x 4 bytes of RGBA.
    using ShareService = std::function<void(const String& name, int width, int height, std::vector<uint8_t> pixels)>;

    // `content` (owned, shown as the popup's child) is what is measured; `button` (owned) is the capture
    // button. A null share service means there is none: the button only closes.
    CapturePopup(std::unique_ptr<DisplayObject> content, std::unique_ptr<Button> button, ShareService share);
    ~CapturePopup() override;

    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

    // The renderer of the draw in progress (null outside a draw on screen).
    BatchRenderer* getRenderContext() const { return drawing_; }
    bool isCapturePending() const { return pending_; }
    DisplayObject* content() const { return content_.get(); }
    Button* captureButton() const { return captureButton_; }
    bool hasCaptured() const { return captured_; }

private:
    // Draws the popup into a target of the content's size and hands the pixels on; false when nothing
    // could be captured (no renderer or device, an empty content box, a failed read).
    bool capture(const DrawContext& screen);

    std::unique_ptr<DisplayObject> content_;
    Button* captureButton_ = nullptr;
    ShareService share_;
    BatchRenderer* drawing_ = nullptr;
    bool captured_ = false;
    bool pending_ = false;
    int updatesWaiting_ = 0; // updates since the press without a draw
};

} // namespace ql
