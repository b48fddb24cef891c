/*
 * Builds a message banner as a small tree of views: a translucent panel holding a text and, if a
 * title is given, a button. Sizes are estimated from character counts, and the panel is then
 * placed relative to the root view's bottom edge. The button's action lives in one process-wide
 * slot that ButtonPasser calls. The constructor does not attach the panel to the root view.
 */
#include "app/MessageBanner.h"

#include <algorithm>
#include <cmath>

#include "core/Utf8.h"

namespace ql {

namespace {

// The slot is shared by the whole process, so a later banner with a button replaces the callback
// of an earlier one.
std::function<void()>& bannerCallback() {
    static std::function<void()> callback;
    return callback;
}

// The system font's stand-in metrics: 0.6 of the size a character, 1.2 of it a line.
float standInTextWidth(const String& text, float size) {
    // Characters are counted rather than bytes, so multi-byte text is not measured too wide. Ten
    // characters at size 17 give 102.
    const int characters = countUtf8Characters(reinterpret_cast<const uint8_t*>(text.c_str()), text.length());
    return std::ceil(size * static_cast<float>(std::max(characters, 0)) * 3.0f / 5.0f);
}
float standInLineHeight(float size) { return std::ceil(size * 6.0f / 5.0f); }

} // namespace

void NativeView::addSubview(const std::shared_ptr<NativeView>& view) {
    if (view == nullptr || view.get() == this) return;
    // Detaching first keeps a view in one parent's list at a time; adding it again to the same
    // parent moves it to the end.
    view->removeFromSuperview();
    view->superview = this;
    subviews.push_back(view);
}

void NativeView::removeFromSuperview() {
    if (superview == nullptr) return;
    auto& list = superview->subviews;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<NativeView>& v) { return v.get() == this; }),
               list.end());
    superview = nullptr;
}

// Text, kind and font size must be set before this call. Ten characters at size 17 measure 102 by
// 21 as plain text and 114 by 33 as a button.
void NativeView::sizeToFit() {
    const float size = fontSize > 0.0f ? fontSize : 17.0f;
    const float padding = kind == Kind::kButton ? 12.0f : 0.0f; // a system button's insets
    width = standInTextWidth(text, size) + padding;
    height = standInLineHeight(size) + (kind == Kind::kButton ? 12.0f : 0.0f);
}

NativeView& nativeRootView() {
    static NativeView root;
    return root;
}

MessageBanner::MessageBanner(const BannerRequest& request) : setting_(request.setting) {
    // The root's size is read once here, so a later change of it does not move this banner.
    const NativeView& root = nativeRootView();
    panel_ = std::make_shared<NativeView>();
    panel_->backgroundWhite = 0.0f;
    panel_->backgroundAlpha = 0.7f;

    auto text = std::make_shared<NativeView>();
    text->kind = NativeView::Kind::kTextField;
    text->translatesAutoresizingMask = true;
    text->textAlignment = 1;
    text->userInteraction = false;
    text->textColour = 0xFFFFFFFFu;
    text->fontName = kFontName;
    text->fontSize = kTextSize;
    text->text = request.text;
    text->sizeToFit();
    const float tw = text->width;
    const float th = text->height;

    std::shared_ptr<NativeView> button;
    float bw = 0.0f;
    float gap = 0.0f;
    // Without a title the stored callback is left alone, and bw and gap stay 0 in the layout
    // below.
    if (!request.buttonTitle.isEmpty()) {
        ButtonPasser::setBannerCallback(request.callback);
        button = std::make_shared<NativeView>();
        button->kind = NativeView::Kind::kButton;
        button->buttonType = 1;
        button->backgroundWhite = 0.0f;
        button->backgroundAlpha = 0.9f;
        button->controlEvents = 64;
        button->text = request.buttonTitle;
        button->fontSize = kTextSize;
        button->sizeToFit();
        bw = button->width;
        panel_->addSubview(button);
        gap = 9.0f;
    }

    // With tw 102 and bw 114 the panel is 102 + 18 + 9 + 114 + 18 = 261 wide; without a button it
    // is 138.
    const float W = tw + 18.0f + gap + bw + 18.0f;
    const float H = th + 18.0f;
    panel_->x = 0.0f;
    panel_->y = 0.0f;
    panel_->width = W;
    panel_->height = H;
    // The centre lies two panel heights above the root's bottom edge, which leaves one and a half
    // heights free beneath the panel.
    panel_->setCentre(root.width * 0.5f, root.height - 2.0f * H);
    // The rounded mask: a layer over the root view's bounds whose path rounds the panel's bounds.
    panel_->maskX = 0.0f;
    panel_->maskY = 0.0f;
    panel_->maskWidth = root.width;
    panel_->maskHeight = root.height;
    panel_->cornerRadius = 8.0f;
    panel_->alpha = 0.0f; // its owner fades it in

    // In the 261 wide example the text covers 18 to 120 and the button 129 to 243, leaving the gap
    // of 9 between them.
    text->setCentre(tw * 0.5f + 18.0f, H * 0.5f);
    if (button) button->setCentre(W - (bw * 0.5f + 18.0f), H * 0.5f);
    panel_->addSubview(text);
}

void ButtonPasser::buttonPassthrough() {
    // With no callback stored, a press does nothing.
    if (const std::function<void()>& callback = bannerCallback()) callback();
}

void ButtonPasser::setBannerCallback(std::function<void()> callback) { bannerCallback() = std::move(callback); }

bool ButtonPasser::hasBannerCallback() { return static_cast<bool>(bannerCallback()); }

} // namespace ql
