/*
 * Turns a button press into a picture of the popup, carried out across separate calls.
 * onButtonPressed() only sets pending_; the next visible on-screen draw() clears it, runs
 * capture() and closes the popup, while update() counts towards a close without a picture.
 * capture() measures the content or item, draws the popup through Popup::draw into a target of
 * that size and gives the pixels to the share service.
 */
#include "ui/CapturePopup.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/UiEvents.h"

namespace ql {

CapturePopup::CapturePopup(std::unique_ptr<DisplayObject> content, std::unique_ptr<Button> button, ShareService share)
    : Popup(kKind), content_(std::move(content)), share_(std::move(share)) {
    if (content_ != nullptr) {
        addChild(content_.get());
    }
    captureButton_ = addAction(std::move(button), kCaptureButtonId, nullptr);
}

// If the clip is missing, the constructor stops early: the button and item pointers stay null and
// no UI event is sent.
CapturePopup::CapturePopup(int32_t first, int32_t second, std::unique_ptr<ScalableWidget> item, ShareService share)
    : Popup(kKind, screenPopupsFile(), String(screen_popups::kCaptureExport), PanelLook()), first_(first),
      second_(second), share_(std::move(share)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    closeOnly_ = addLabelledButton("ok_btn", String());
    setPopupButtonLabel(closeOnly_, "ok_label", localizedTextOr("TID_CAPTURE_POPUP_CLOSE", "Close"));
    DisplayObject* place = clip->getChildByName("item_place");
    if (item != nullptr && place != nullptr && clip->isInstance(place)) {
        // The raw pointer is taken before the move empties `item`, and is kept only if the
        // replacement succeeds. Otherwise item_ stays null, measured() returns null and a capture
        // fails, which still closes the popup.
        ScalableWidget* shown = item.get();
        if (clip->replaceChild(place, std::move(item)) != nullptr) {
            item_ = shown;
        }
    }
    if (MovieClip* part = clip->findMovieClip("capture_part")) {
        if ((captureButton_ = adoptGameButton(*part, "capture_btn")) != nullptr) {
            setPopupButtonLabel(captureButton_, "capture_label", localizedTextOr("TID_CAPTURE_POPUP_SHARE", "Share"));
        }
        setUpPopupFields(*part);
    }
    sentUiEvent_ = sendUiEvent(String(kUiEventValue));
}

DisplayObject* CapturePopup::measured() const { return content_ != nullptr ? content_.get() : item_; }

// content_ is destroyed before the Popup base, so it is taken out of the popup's children while
// both still exist.
CapturePopup::~CapturePopup() {
    if (content_ != nullptr) {
        content_->removeFromParent();
    }
}

bool CapturePopup::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    const bool onScreen = !context.measuring && context.renderer != nullptr;
    if (onScreen) {
        // Set before the capture so that getRenderContext() also answers while the popup is drawn
        // into the target.
        drawing_ = context.renderer;
        if (pending_ && isVisible()) { // a hidden popup is captured once it shows
            pending_ = false;
            updatesWaiting_ = 0;
            captured_ = capture(context);
            // Closes whatever capture() returned; the popup is still drawn to the screen for this
            // call below.
            close();
        }
    }
    const bool drawn = Popup::draw(context, parentMatrix, parentColour, flags, dt);
    if (onScreen) {
        drawing_ = nullptr;
    }
    return drawn;
}

void CapturePopup::update(float dt) {
    Popup::update(dt);
    if (item_ != nullptr) {
        item_->update(dt);
    }
    // A press sets the count to 0, the first update makes it 1 and the second makes it 2, which
    // gives up. Drawing while hidden does not reset the count.
    if (pending_ && ++updatesWaiting_ >= 2) {
        pending_ = false;
        close();
    }
}

void CapturePopup::onButtonPressed(Button& button) {
    if (&button != captureButton_ || captureButton_ == nullptr) {
        Popup::onButtonPressed(button);
        return;
    }
    // Further presses while a capture is waiting must not restart the update count.
    if (isClosed() || pending_) {
        return;
    }
    if (captured_ || !share_) {
        close();
        return;
    }
    pending_ = true;
    updatesWaiting_ = 0;
}

bool CapturePopup::capture(const DrawContext& context) {
    BatchRenderer* screen = context.renderer;
    DisplayObject* measuredObject = measured();
    if (screen == nullptr || screen->device() == nullptr || measuredObject == nullptr) {
        debugLog("capture popup: nothing to draw with");
        return false;
    }
    // In the popup's own space (the item sits inside the popup's clip).
    const QuadRect box = measuredObject == content_.get() ? content_->getBounds() : measuredObject->getBoundsIn(this);
    const float boxWidth = box.right - box.left;
    const float boxHeight = box.bottom - box.top;
    // A box under one pixel on either side, or with a NaN side, is refused before a target is
    // made.
    if (!(boxWidth >= 1.0f) || !(boxHeight >= 1.0f)) {
        debugLog("capture popup: the content draws nothing");
        return false;
    }
    // A width of 200.3 becomes 201 pixels, and 5000 becomes 4096. Nothing is scaled to fit, so the
    // part beyond the limit falls outside the target.
    const int width = static_cast<int>(std::min(std::ceil(boxWidth), static_cast<float>(kMaxCaptureSide)));
    const int height = static_cast<int>(std::min(std::ceil(boxHeight), static_cast<float>(kMaxCaptureSide)));
    SnapshotTarget target(screen->device(), width, height, screen);
    if (!target.valid()) {
        reportError("capture popup: no target for the capture");
        return false;
    }
    // The popup's own matrix undone, then the content box moved to the target's origin.
    Matrix2x3 undo;
    // Popup::draw applies matrix_ again, which cancels against this inverse and leaves only the
    // shift. A box starting at x = -120 gives a shift of 120, so its left edge lands on 0. A
    // matrix that cannot be inverted is left in effect.
    if (!matrix_.invert(undo)) {
        undo = Matrix2x3();
    }
    Matrix2x3 shift;
    shift.tx = -box.left;
    shift.ty = -box.top;
    const Matrix2x3 parent = Matrix2x3::concat(shift, undo);
    const bool drawn = target.render(
        [&](BatchRenderer& renderer) {
            DrawContext inner;
            inner.renderer = &renderer;
            inner.viewport = {0, 0, static_cast<float>(width), static_cast<float>(height)};
            inner.glyphTexture = context.glyphTexture;
            inner.pass = context.pass;
            const ColorTransform neutral;
            // The qualified call bypasses this class's draw(), and the zero time step keeps the
            // extra drawing from advancing animations.
            Popup::draw(inner, parent, neutral, 0, 0.0f);
            while (renderer.maskDepth() > 0) {
                renderer.popMask();
            }
        },
        0);
    // Widening before the multiplication keeps the byte count in size_t: 201 x 100 pixels need
    // 80400 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    if (!drawn || !target.readPixels(pixels.data(), pixels.size())) {
        reportError("capture popup: the capture could not be read back");
        return false;
    }
    // The service runs inside the popup's draw, before close(), and receives ownership of the
    // pixel buffer.
    share_(String(kCaptureName), width, height, std::move(pixels));
    return true;
}

} // namespace ql
