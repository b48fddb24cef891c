/*
 * Steps the web view's state from the controller record once per drawn frame, then draws the parts
 * with the visibility just set. Other code sets busy and timing through controller(); the panel
 * itself writes shown and adds to elapsed, but does not reset elapsed.
 */
#include "ui/WebViewPanel.h"

#include "ui/Button.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"

namespace ql {

WebViewPanel::WebViewPanel(IWebViewHandle* view, DisplayObject* furtherButton, MovieClip* loadingIndicator,
                           DisplayObject* backButton)
    : view_(view), further_(furtherButton), loading_(loadingIndicator), back_(backButton) {
    // The cast gives the braced list a single element type. The order here is also the child
    // order.
    for (DisplayObject* part : {further_, static_cast<DisplayObject*>(loading_), back_}) {
        if (part != nullptr) {
            addChild(part);
        }
    }
    if (loading_ != nullptr) {
        loading_->setVisible(false);
    }
}

WebViewPanel::~WebViewPanel() {
    for (DisplayObject* part : {further_, static_cast<DisplayObject*>(loading_), back_}) {
        // The parts belong to the caller and getParent() reads them, so they must outlive the
        // panel. One that has since moved to another parent is left there.
        if (part != nullptr && part->getParent() == this) {
            part->removeFromParent();
        }
    }
}

void WebViewPanel::update(float dt) {
    WebViewController& c = controller_;
    if (c.timing) {
        c.elapsed += dt;
    }
    if (loading_ != nullptr) {
        // Only the change from idle to busy rewinds the clip; doing it every busy frame would hold
        // it at its start.
        if (c.busy && !wasBusy_) {
            loading_->gotoAndStop(0);
            loading_->play();
        }
        loading_->setVisible(c.busy);
    }
    wasBusy_ = c.busy;
    if (c.shown) {
        if (c.busy || (c.timing && c.elapsed > web_view_panel::kTimingLimit)) {
            if (view_ != nullptr) {
                view_->hide();
            }
            c.shown = false;
            delay_ = web_view_panel::kShowDelay;
        }
    } else if (!c.busy && !c.timing) {
        // The delay runs only in frames that are neither busy nor timing. With frames of 0.1 s the
        // view returns in the second such frame after a hide; at first the delay is 0, so the
        // first such frame shows it.
        delay_ -= dt;
        if (delay_ <= 0.0f) {
            delay_ = 0.0f;
            if (view_ != nullptr) {
                view_->show(c.x, c.y, c.width, c.height);
            }
            c.shown = true;
        }
    }
    // The first part is kept white, whatever tint an earlier frame left on it.
    if (DisplayObject* first = getNumChildren() > 0 ? getChildAt(0) : nullptr) {
        ColorTransform colour = first->getColorTransform();
        colour.setMultiplyRgb(1.0f, 1.0f, 1.0f);
        first->setColorTransform(colour);
    }
    if (back_ != nullptr) {
        const bool canGoBack = view_ != nullptr && view_->canGoBack();
        back_->setVisible(canGoBack);
        if (back_->isButton()) {
            static_cast<Button*>(back_)->setEnabled(canGoBack);
        }
    }
    // Read after the show and hide step, so the button follows this frame's state.
    if (further_ != nullptr) {
        further_->setVisible(!c.busy && !c.shown);
    }
}

bool WebViewPanel::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                        uint32_t flags, float dt) {
    if (!context.measuring) {
        update(dt); // once per drawn frame, not again for a measuring pass
    }
    return Sprite::draw(context, parentMatrix, parentColour, flags, dt);
}

bool WebViewPanel::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    return true;
}

} // namespace ql
