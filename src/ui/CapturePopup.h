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
    // The popup of an item with two values, on the screen popups' capture export: it keeps the values, a
    // labelled button only closes it, `item` takes the place of the "item_place" instance (at its display
    // index) and is what is measured, the capture button is a game button adopted from "capture_part"
    // with a localised label; the fields are set up and the UI event kUiEventValue is sent.
    static constexpr const char kUiEventValue[] = "capture_popup";
    CapturePopup(int32_t first, int32_t second, std::unique_ptr<ScalableWidget> item, ShareService share);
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
    // The item of the two-value popup (owned by its clip; null for the other form or a clip without the place).
    ScalableWidget* item() const { return item_; }
    Button* closeOnlyButton() const { return closeOnly_; }
    int32_t firstValue() const { return first_; }
    int32_t secondValue() const { return second_; }
    bool sentUiEvent() const { return sentUiEvent_; }
    bool hasCaptured() const { return captured_; }

private:
    // Draws the popup into a target of the content's size and hands the pixels on; false when nothing
    // could be captured (no renderer or device, an empty content box, a failed read).
    bool capture(const DrawContext& screen);

    // What is measured: the content, else the item.
    DisplayObject* measured() const;

    std::unique_ptr<DisplayObject> content_;
    ScalableWidget* item_ = nullptr;
    Button* closeOnly_ = nullptr;
    int32_t first_ = 0;
    int32_t second_ = 0;
    bool sentUiEvent_ = false;
    Button* captureButton_ = nullptr;
    ShareService share_;
    BatchRenderer* drawing_ = nullptr;
    bool captured_ = false;
    bool pending_ = false;
    int updatesWaiting_ = 0; // updates since the press without a draw
};

} // namespace ql
