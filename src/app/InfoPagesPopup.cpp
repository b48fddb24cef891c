/*
 * Builds four buttons and four page sprites and keeps one sprite visible. Presses arrive in
 * onActionButton, which changes the page through stepPage and showPage or opens the help or the
 * tip.
 */
#include "app/InfoPagesPopup.h"

#include "app/AccountInfo.h"
#include "app/PopupButtons.h"
#include "ui/Button.h"
#include "core/LocalizedText.h"
#include "ui/DisplayObject.h"
#include "ui/TextBubble.h"

namespace ql {

InfoPagesPopup::InfoPagesPopup(const String& helpText) : HomeActionPopup(kKind), helpText_(helpText) {
    for (int id : {kPreviousButton, kNextButton, kHelpButton, kTipButton}) {
        addIdButton(*this, id);
    }
    for (auto& page : pages_) {
        page = std::make_unique<Sprite>();
        addChild(page.get());
    }
    // Until this runs, no sprite has been told to hide.
    showPage(0);
}

InfoPagesPopup::~InfoPagesPopup() {
    // The popup owns the sprites and the child list has only their raw pointers, so they are
    // detached while still alive.
    for (auto& page : pages_) {
        removeChild(page.get());
    }
}

int InfoPagesPopup::stepPage(int page, int step) {
    // The remainder keeps the sign of the sum: page 0 with step -1 gives -1, then 3; page 3 with
    // step 1 gives 0.
    const int next = (page + step) % kPageCount;
    return next < 0 ? next + kPageCount : next;
}

const Sprite* InfoPagesPopup::pageView(int index) const {
    return index >= 0 && index < kPageCount ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

void InfoPagesPopup::showPage(int page) {
    page_ = page;
    for (int i = 0; i < kPageCount; ++i) {
        pages_[static_cast<size_t>(i)]->setVisible(i == page_);
    }
}

void InfoPagesPopup::onActionButton(Button* button, int id) {
    switch (id) {
    case kPreviousButton:
        showPage(stepPage(page_, -1));
        return;
    case kNextButton:
        showPage(stepPage(page_, 1));
        return;
    case kHelpButton:
        // An empty text counts no request and leaves helpOpened_ as it was.
        if (!helpText_.isEmpty()) {
            ++helpRequests_;
            helpOpened_ = openHelpPage(kHelpMode, helpText_);
        }
        return;
    case kTipButton:
        lastTip_ = showTextPopupUntitled(localizedTextOr(kTipKey, kTipFallback), button, kTipAlign, kTipBubbleId,
                                         kTipShowFlags, false, false, -1.0f);
        return;
    default:
        HomeActionPopup::onActionButton(button, id);
        return;
    }
}

} // namespace ql
